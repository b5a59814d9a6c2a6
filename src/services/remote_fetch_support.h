#pragma once

#include <string>
#include <string_view>

namespace quorvel::app {

/// Whether this build can fetch the address, which without a transport is true only of a snapshot.
/// If not, `reason` is told what it would need.
bool remote_fetch_supported(std::string_view address, std::string* reason = nullptr);

/// A page of the Standard Ebooks catalogue, or one that stands for an EPUB file.
bool is_ebook_url(std::string_view address);

}  // namespace quorvel::app
