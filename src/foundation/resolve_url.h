#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The address that a link names on the page at `base`. A link with a scheme of its own, and any link on a
/// base without "://", is only trimmed of blanks. Nothing is decoded or folded.
std::string resolve_url(std::string_view base, std::string_view reference);

}  // namespace quorvel
