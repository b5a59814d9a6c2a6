#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

// What the line-oriented formats have in common.

namespace quorvel {

/// How many containers and lists a reader opens inside one another. Deeper text stays at this level.
inline constexpr std::size_t kMaxNestingDepth = 200;

/// The byte at `at`, or NUL past the end.
constexpr char byte_at(std::string_view text, std::size_t at)
{
    return at < text.size() ? text[at] : '\0';
}

/// The bytes from `begin` up to, but without, `end`.
constexpr std::string_view between(std::string_view text, std::size_t begin, std::size_t end)
{
    return text.substr(begin, end - begin);
}

/// How often `byte` stands at the start of the text.
constexpr std::size_t run_length(std::string_view text, char byte)
{
    const std::size_t end = text.find_first_not_of(byte);
    return end == std::string_view::npos ? text.size() : end;
}

/// Removes a leading "[ ]", "[x]" or "[X]" and the blanks after it. Answers the item's label, or nothing.
std::string_view take_task_box(std::string_view& text);

/// Adds a line to the body of a verbatim block. Empty lines at the start of a body are dropped.
void append_body_line(std::string& body, std::string_view line);

/// The text with blanks for its line feeds and carriage returns.
std::string on_one_line(std::string_view text);

/// The text with `guard` before every line that passes the test.
std::string guard_lines(std::string_view text, std::string_view guard, bool (*needs_guard)(std::string_view));

/// Ends the last line of `out`, unless it is ended.
void end_line(std::string& out);

/// Leaves `out` empty or ending in an empty line.
void end_block(std::string& out);

/// A footnote divided into what its definition can hold and what must follow it.
struct FootnoteContent {
    std::vector<NodeView> running_text;  ///< The nodes whose own spans make up the definition.
    std::vector<NodeId> blocks;
};

FootnoteContent footnote_content(const Document& doc, NodeView footnote);

/// Whether the node has spans to write, which the bare link of an image is not.
bool has_text(NodeView node);

}  // namespace quorvel
