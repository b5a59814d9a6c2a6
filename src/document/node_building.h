#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// The largest width or height of an inline image, in pixels.
inline constexpr int kMaxInlineImageSize = 4096;

/// An image run. The sizes are clamped; 0 means not given.
InlineSpan inline_image(SharedString src, SharedString alt, int width = 0, int height = 0);

/// A math run, set in display style or within the line.
InlineSpan inline_math(SharedString tex, bool display);

/// A link run. With an empty text it is the bare link that an image node may hold.
InlineSpan inline_link(std::string_view text, SharedString href);

/// Whether `token` is exactly one of the words of `rel`, which blanks and tabs separate.
bool rel_has(std::string_view rel, std::string_view token);

/// The address that an image node links to, or null unless its one span is a bare link.
const SharedString* image_link_href(NodeView node);

/// The heading that is a thread's first child, or `kNoNode`.
NodeId thread_title(const Document& doc, NodeId thread);

/// Sets a thread's title, or removes it when `title` is empty. Answers the heading, or `kNoNode`.
NodeId set_thread_title(Document& doc, NodeId thread, std::string_view title);

/// Appends, in document order, the nodes of the tree that hold spans which a writer would drop.
void collect_unwritten_spans(const Document& doc, bool (*writes_spans)(NodeView), std::vector<NodeId>& out);

/// One of the letters l, c, r and d for each column, from words ("left, right") or TeX letters ("|l|r|").
std::string canonical_cols(std::string_view columns);

/// "top", "middle", "bottom" or "baseline" for any of their usual spellings, else empty.
std::string canonical_valign(std::string_view value);

/// A table's `frame`, one of "void", "above", "below", "hsides", "vsides", "lhs", "rhs" and "box" in any
/// case, with "border" read as "box"; empty for anything else.
std::string table_frame_word(std::string_view value);

/// A table's `rules`, one of "none", "groups", "rows", "cols" and "all" in any case; empty for anything else.
std::string table_rules_word(std::string_view value);

/// A table's width, 1 to 100, from "full" or a percentage such as "12.5%"; 0 for anything else.
int table_width_percent(std::string_view value);

}  // namespace quorvel
