#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The markup of a page that links to what is in a folder. With a `datadir:` address as the title, the
/// links are such addresses too.
std::string directory_listing(const std::string& dir, std::string_view title);

/// Whether the address can stand in a markup link as it is.
bool is_linkable_path(std::string_view address);

/// Outside text as a markup code span on one line.
std::string markup_code_span(std::string_view text);

}  // namespace quorvel
