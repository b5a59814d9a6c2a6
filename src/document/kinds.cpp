/*
 * Translates between node or inline kinds and their element words through constant tables. A kind
 * is looked up by its position in a table and a word by a linear search. For blocks, a short table
 * of words that also tell a level is asked before the table of kinds, in both directions. Values
 * outside the tables give an empty word or false, and unknown words give `nullopt`.
 */
#include "document/kinds.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {
namespace {

// What a block of a kind takes; `Blocks` also covers kinds such as `Rule`, and means no more here
// than that inline text is refused.
enum class Holds { Blocks, Text };

struct KindRow {
    NodeKind kind;
    std::string_view tag;
    Holds holds;
};

// Rows follow the order of `NodeKind`, one for each kind, since `row_of` uses the kind's value as
// the index. A row left out would leave a zeroed one at the end, which breaks the order asserted
// below.
constexpr std::array<KindRow, kNodeKindCount> kKinds{{
    {NodeKind::Doc, "doc", Holds::Blocks},
    {NodeKind::NumberedHeading, "h1", Holds::Text},
    {NodeKind::Heading, "h", Holds::Text},
    {NodeKind::Article, "article", Holds::Blocks},
    {NodeKind::Section, "section", Holds::Blocks},
    {NodeKind::Paragraph, "p", Holds::Text},
    {NodeKind::List, "ul", Holds::Blocks},
    {NodeKind::ListItem, "li", Holds::Text},
    {NodeKind::Image, "image", Holds::Blocks},
    {NodeKind::Stretch, "stretch", Holds::Blocks},
    {NodeKind::Columns, "columns", Holds::Blocks},
    {NodeKind::Column, "column", Holds::Blocks},
    {NodeKind::Quote, "quote", Holds::Text},
    {NodeKind::Rule, "hr", Holds::Blocks},
    {NodeKind::Include, "include", Holds::Blocks},
    {NodeKind::CodeBlock, "codeblock", Holds::Text},
    {NodeKind::Note, "note", Holds::Text},
    {NodeKind::DefList, "deflist", Holds::Blocks},
    {NodeKind::Term, "term", Holds::Text},
    {NodeKind::Def, "def", Holds::Text},
    {NodeKind::Figure, "figure", Holds::Blocks},
    {NodeKind::Caption, "caption", Holds::Text},
    {NodeKind::Biblio, "biblio", Holds::Blocks},
    {NodeKind::Ref, "ref", Holds::Text},
    {NodeKind::Table, "table", Holds::Blocks},
    {NodeKind::Row, "tr", Holds::Blocks},
    {NodeKind::Cell, "td", Holds::Text},
    {NodeKind::Thread, "thread", Holds::Blocks},
    {NodeKind::Message, "message", Holds::Text},
    {NodeKind::Footnote, "footnote", Holds::Blocks},
    {NodeKind::Collection, "collection", Holds::Blocks},
    {NodeKind::Chrome, "chrome", Holds::Blocks},
    {NodeKind::Aside, "aside", Holds::Blocks},
    {NodeKind::Page, "page", Holds::Blocks},
    {NodeKind::Summary, "summary", Holds::Blocks},
    {NodeKind::Metadata, "metadata", Holds::Text},
    {NodeKind::Infobox, "infobox", Holds::Blocks},
    {NodeKind::Properties, "properties", Holds::Blocks},
    {NodeKind::Property, "property", Holds::Blocks},
    {NodeKind::Name, "name", Holds::Text},
    {NodeKind::Value, "value", Holds::Text},
}};
static_assert(std::ranges::is_sorted(kKinds, {}, &KindRow::kind), "the table is indexed by kind");

struct LevelTag {
    BlockKind block;
    std::string_view tag;
};

/// The words that tell a level as well as a kind.
constexpr auto kLevelTags = std::to_array<LevelTag>({
    {{NodeKind::NumberedHeading, 1}, "h1"},
    {{NodeKind::NumberedHeading, 2}, "h2"},
    {{NodeKind::NumberedHeading, 3}, "h3"},
    {{NodeKind::NumberedHeading, 4}, "h4"},
    {{NodeKind::NumberedHeading, 5}, "h5"},
    {{NodeKind::NumberedHeading, 6}, "h6"},
    {{NodeKind::List, kOrderedList}, "ol"},
    {{NodeKind::Cell, kHeaderCell}, "th"},
});

// In the order of `InlineKind`: the position is the kind's value, and `inline_kind` casts it back.
constexpr std::array<std::string_view, kInlineKindCount> kInlineTags{
    "text", "em", "strong", "strike", "a", "code", "cite", "fnref", "img", "math",
};

// The row of a kind, or null for a value beyond the table, which callers must test for.
const KindRow* row_of(NodeKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < kKinds.size() ? &kKinds[index] : nullptr;
}

}  // namespace

bool accepts_inline(NodeKind kind)
{
    const KindRow* row = row_of(kind);
    return row && row->holds == Holds::Text;
}

std::string_view block_tag(NodeKind kind, int level)
{
    // Kind and level must both match. A list at `kOrderedList` gives "ol", while one at level 0 is
    // not found here and takes "ul" from its row.
    const auto leveled = std::ranges::find(kLevelTags, BlockKind{kind, level}, &LevelTag::block);
    if (leveled != kLevelTags.end())
        return leveled->tag;
    const KindRow* row = row_of(kind);
    return row ? row->tag : std::string_view();
}

std::string_view block_tag(NodeView node)
{
    return block_tag(node.kind, node.level);
}

std::optional<BlockKind> block_kind(std::string_view tag)
{
    // The order matters for "h1", which stands in both tables: here it gives level 1, where the
    // row of its kind would give level 0.
    if (const auto leveled = std::ranges::find(kLevelTags, tag, &LevelTag::tag); leveled != kLevelTags.end())
        return leveled->block;
    // A word found here carries no level, so "ul" and "td" come back with level 0. The comparison
    // is exact, so "UL" is unknown.
    if (const auto row = std::ranges::find(kKinds, tag, &KindRow::tag); row != kKinds.end())
        return BlockKind{row->kind};
    return std::nullopt;
}

std::string_view inline_tag(InlineKind kind)
{
    const auto index = static_cast<std::size_t>(kind);
    return index < kInlineTags.size() ? kInlineTags[index] : std::string_view();
}

std::optional<InlineKind> inline_kind(std::string_view tag)
{
    const auto found = std::ranges::find(kInlineTags, tag);
    if (found == kInlineTags.end())
        return std::nullopt;
    // "a" stands at position 4, so it gives the inline kind whose value is 4.
    return static_cast<InlineKind>(found - kInlineTags.begin());
}

}  // namespace quorvel
