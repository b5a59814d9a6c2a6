#pragma once

#include <string>
#include <string_view>

// Org has no escapes, so a line of text that the reader would drop gets a zero-width space before it.

namespace quorvel {

/// Whether the line, without its indentation, is a comment or begins with "#+".
bool is_org_comment_or_keyword(std::string_view line);

/// Running text with a guard before each line that would read as a comment, a keyword, a drawer, or as
/// the start of a heading, an item, a table, a rule or a footnote.
std::string guard_org_text(std::string_view text);

/// Text whose first line follows a marker, as a footnote's label: only the later lines are guarded.
std::string guard_org_following_lines(std::string_view text);

/// The text of an item that is no task, guarded also where it begins like a check box.
std::string guard_org_item_text(std::string_view text);

/// The body of a block with a guard before each line that would end it.
std::string guard_org_body(std::string_view body);

/// A link's description with a guard after each "]", which could otherwise close the link.
std::string guard_org_description(std::string_view description);

/// A link's description without those guards.
std::string without_org_description_guards(std::string_view description);

/// The line of a block's body without the guard that it may have been given.
std::string_view without_org_guard(std::string_view line);

/// The line of running text without the guard that it may have been given.
std::string_view without_org_text_guard(std::string_view line);

/// The text of an item without the guard before what would read as a check box.
std::string_view without_org_task_box_guard(std::string_view text);

}  // namespace quorvel
