#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// A saved address with a few words about it. Any field but the address may be empty.
struct Bookmark {
    std::string address;  ///< Locator text: a page address that may carry a cut and a point.
    std::string title;
    std::string quote;   ///< A short passage from the place.
    std::string at;      ///< The day it was made, as "2031-04-09".
    std::string folder;  ///< A normalised folder path; empty for the top level.
    std::string snap;    ///< The id of the page snapshot that it pins against pruning.

    bool operator==(const Bookmark&) const = default;
};

/// The address, then a tab and "key=value" for each field that has a value. Always one line: tabs and line
/// breaks become spaces in a value, and are percent-encoded in the address, as is a leading "#".
std::string format_bookmark_line(const Bookmark& bookmark);

/// Reads one line without its terminator, passing over unknown fields. Absent for a blank or a comment.
std::optional<Bookmark> parse_bookmark_line(std::string_view line);

/// What menus and panels call a bookmark: its title and its quote, or else its address.
std::string bookmark_label(const Bookmark& bookmark);

}  // namespace quorvel
