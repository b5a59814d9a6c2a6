#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "document/node.h"

namespace quorvel {

/// The deepest heading level that has an element word of its own.
inline constexpr int kMaxHeadingLevel = 6;
/// The deepest level that a heading nested by the editor takes.
inline constexpr int kDeepestHeadingLevel = 9;

/// Whether the kind is one of the two kinds of heading.
constexpr bool is_heading_kind(NodeKind kind)
{
    return kind == NodeKind::NumberedHeading || kind == NodeKind::Heading;
}

/// Whether blocks of this kind take inline text.
bool accepts_inline(NodeKind kind);

/// What an element word stands for: "ol" is a list of level 1, "h3" a numbered heading of level 3.
struct BlockKind {
    NodeKind kind = NodeKind::Paragraph;
    int level = 0;

    bool operator==(const BlockKind&) const = default;
};

/// The element word of a kind at a level, such as "p", "h2" or "th"; empty for a value that is no kind.
std::string_view block_tag(NodeKind kind, int level = 0);
std::string_view block_tag(NodeView node);

/// The kind and level that an element word stands for.
std::optional<BlockKind> block_kind(std::string_view tag);

/// The element word of an inline kind, such as "em" or "a"; empty for a value that is no kind.
std::string_view inline_tag(InlineKind kind);

/// The inline kind that an element word stands for.
std::optional<InlineKind> inline_kind(std::string_view tag);

/// A mark bit and its word.
struct MarkName {
    Marks mark = 0;
    std::string_view name;
};

inline constexpr std::array<MarkName, 3> kMarkNames{{
    {kMarkStrong, "strong"},
    {kMarkEm, "em"},
    {kMarkStrike, "strike"},
}};

/// The mark that runs of this kind have whether or not its bit is set; 0 for most kinds.
constexpr Marks implied_mark(InlineKind kind)
{
    switch (kind) {
    case InlineKind::Strong: return kMarkStrong;
    case InlineKind::Em: return kMarkEm;
    case InlineKind::Strike: return kMarkStrike;
    default: return 0;
    }
}

/// The marks that a run shows: its bits, and the one that its kind implies.
inline Marks effective_marks(const InlineSpan& span)
{
    return span.marks | implied_mark(span.kind);
}

}  // namespace quorvel
