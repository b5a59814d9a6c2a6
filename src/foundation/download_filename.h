#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// Makes any text the name of one visible file: valid UTF-8 of 1 to 180 bytes, without slashes, backslashes,
/// colons or controls.
std::string safe_name(std::string_view name);

/// The `safe_name` for a response: from its Content-Disposition value, or else from the end of its address.
std::string download_filename(std::string_view address, std::string_view content_disposition);

}  // namespace quorvel
