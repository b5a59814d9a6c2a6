#pragma once

#include <string>
#include <string_view>

// Org has no escapes in running text, so a line of it that the reader would drop gets a zero-width space
// before it. Lines of code have Org's own escape, a comma.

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

/// The lines of a quote with a guard before each that would end it, or that running text would guard.
std::string guard_org_quote(std::string_view body);

/// Lines of code with Org's own escape, a comma, before each that would read as a heading or a keyword
/// within the block, or that begins with commas before those.
std::string escape_org_code(std::string_view code);

/// A line of code without that comma.
std::string without_org_code_escape(std::string_view line);

/// A link's description with a guard after each "]" that could otherwise close the link: one before
/// another "]" or at the end.
std::string guard_org_description(std::string_view description);

/// A link's description without those guards.
std::string without_org_description_guards(std::string_view description);

/// The line of code without the guard that it may have been given before code had Org's escapes.
std::string_view without_org_guard(std::string_view line);

/// The line of running text without the guard that it may have been given.
std::string_view without_org_text_guard(std::string_view line);

/// The text of an item without the guard before what would read as a check box.
std::string_view without_org_task_box_guard(std::string_view text);

}  // namespace quorvel
