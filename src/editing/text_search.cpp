/*
 * Searching works on folded code points: needle and block text pass through the same one-for-one
 * folding, so an index found in the folded text names the same character in the document.
 * BlockText holds the text of a block across its spans and turns indices into selections and back.
 * The two directional searches walk a list of blocks rotated to begin at the caret, while
 * find_ranges goes through the document in order. Replacing gathers its matches first, overwrites
 * them without disturbing span indices, and merges spans at the end.
 */
#include "editing/text_search.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "editing/block_text.h"
#include "editing/span_surgery.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

// Also fits searches in a string view, whose npos is the same largest size_t.
constexpr std::size_t kNowhere = std::u32string::npos;

/// Code points that fold by a fixed distance: all from `first` to `last`, or every second one where capitals
/// and small letters alternate.
struct Folding {
    char32_t first;
    char32_t last;
    // What `first` folds to. The others keep their distance from it: C lies two after A and so
    // gives c, two after a.
    char32_t folded_first;
    // With 2, only even distances from `first` fold: U+1E00 becomes U+1E01, while U+1E01 itself,
    // at distance 1, stays as it is.
    char32_t stride = 1;
};

/// In ascending order.
constexpr Folding kFoldings[] = {
    {U'A', U'Z', U'a'},
    {0x00A0, 0x00A0, U' '},
    {U'À', U'Ö', U'à'},
    {U'Ø', U'Þ', U'ø'},
    {U'Ā', U'Į', U'ā', 2},
    {U'İ', U'İ', U'i'},
    {U'Ĳ', U'Ķ', U'ĳ', 2},
    {U'Ĺ', U'Ň', U'ĺ', 2},
    {U'Ŋ', U'Ŷ', U'ŋ', 2},
    {U'Ÿ', U'Ÿ', U'ÿ'},
    {U'Ź', U'Ž', U'ź', 2},
    // Greek
    {0x0386, 0x0386, 0x03AC},
    {0x0388, 0x038A, 0x03AD},
    {0x038C, 0x038C, 0x03CC},
    {0x038E, 0x038F, 0x03CD},
    {0x0391, 0x03A1, 0x03B1},
    {0x03A3, 0x03AB, 0x03C3},
    {0x03C2, 0x03C2, 0x03C3},
    // Cyrillic
    {0x0400, 0x040F, 0x0450},
    {0x0410, 0x042F, 0x0430},
    {0x0460, 0x0480, 0x0461, 2},
    // Latin Extended Additional
    {0x1E00, 0x1E94, 0x1E01, 2},
    {0x1EA0, 0x1EFE, 0x1EA1, 2},
};

}  // namespace

// Gives exactly one code point for each one, on which all conversion between folded indices and
// carets rests.
char32_t fold_code_point(char32_t code_point)
{
    for (const Folding& folding : kFoldings) {
        // Whatever lies below this entry lies below all later ones, so an entry added out of order
        // could hide those after it. It also keeps the subtraction that follows from wrapping
        // below zero.
        if (code_point < folding.first)
            break;
        if (const char32_t step = code_point - folding.first;
            code_point <= folding.last && step % folding.stride == 0)
            return folding.folded_first + step;
    }
    return code_point;
}

namespace {

BlockText folded_block(const Document& doc, NodeId id)
{
    return BlockText(doc.get(id), fold_code_point);
}

/// The blocks to search, turned so that the first is the caret's own or else the next after the caret.
std::vector<NodeId> blocks_from(const Document& doc, Caret caret, std::span<const NodeId> skip)
{
    std::vector<NodeId> blocks = text_nodes_except(doc, skip);
    // The binary search relies on the blocks being in document order. It finds the first that does
    // not come before the caret's node.
    const auto start = std::ranges::partition_point(
        blocks, [&](NodeId id) { return caret_cmp(doc, {.node = id}, {.node = caret.node}) < 0; });
    // With blocks 1 to 4 and the caret in 3 the order becomes 3, 4, 1, 2. If every block precedes
    // the caret, the list stays as it is and the search starts over from the top.
    std::ranges::rotate(blocks, start);
    return blocks;
}

std::optional<Selection> match_at(const BlockText& block, std::size_t index, std::u32string_view needle)
{
    return index == kNowhere ? std::nullopt : std::optional(block.select(index, needle.size()));
}

// The limit applies to the vector as a whole, including matches from earlier blocks. Each search
// resumes behind the last match, so aa is found twice in aaaa, at 0 and 2. The needle must not be
// empty, or the position would never advance.
void collect_matches(const BlockText& block, std::u32string_view needle, std::size_t limit,
                     std::vector<Selection>& matches)
{
    for (std::size_t at = block.text().find(needle); at != kNowhere && matches.size() < limit;
         at = block.text().find(needle, at + needle.size()))
        matches.push_back(block.select(at, needle.size()));
}

// Both end spans count, hence the 1 added: a match from span 1 to span 3 covers three spans. The
// anchor must not lie behind the active end.
bool is_replaceable(NodeView node, const Selection& match)
{
    const InlineSpansView spans =
        InlineSpansView(node.spans).subspan(match.anchor.span, match.active.span - match.anchor.span + 1);
    return std::ranges::none_of(spans, is_object);
}

/// Leaves every span at its index, and answers the end of the new text.
/// Where a caret in a block that holds matches lies once they are replaced, in code points from the block's
/// start; nothing for a caret in no such block.
std::optional<std::size_t> index_after_replacing(const Document& doc, std::span<const Selection> matches,
                                                 std::string_view replacement, Caret caret)
{
    if (!doc.has(caret.node) || std::ranges::none_of(matches, [&](const Selection& match) {
            return match.anchor.node == caret.node;
        }))
        return std::nullopt;
    const BlockText block(doc.get(caret.node));
    const std::size_t index = block.index_of(caret);
    const std::size_t length = utf8_length(replacement);
    // All indices refer to the old text, and only the differences add up. With the caret at 7 and
    // a replacement of length 1, a match from 2 to 5 moves it to 5; a further match from 6 to 9
    // contains the caret, takes off 1 and adds 1, and leaves it at 5, the end of the second
    // replacement.
    std::size_t moved = index;
    for (const Selection& match : matches) {
        if (match.anchor.node != caret.node)
            continue;
        const std::size_t first = block.index_of(match.anchor);
        const std::size_t end = block.index_of(match.active);
        if (end <= index)
            moved = moved + length - (end - first);
        else if (first < index)
            moved = moved - (index - first) + length;
    }
    return moved;
}

// Does not merge spans, because selections still waiting to be overwritten refer to them by index.
Caret overwrite(Node& node, Selection match, std::string_view replacement)
{
    // Typed before the old text goes, so that a link that is replaced whole stays a link.
    const std::uint32_t start = match.anchor.offset;
    insert_in_span(node, match.anchor, replacement);
    // The insertion pushed the old text along. For a match from 2 to 5 and four new letters the
    // anchor moves to 6 and the end to 9, so 6 to 9 is erased. An end in another span has not
    // moved.
    if (match.active.span == match.anchor.span)
        match.active.offset += match.anchor.offset - start;
    erase_range_in_node(node, {match.anchor, match.active});
    return match.anchor;
}

}  // namespace

std::u32string fold_text(std::string_view text)
{
    std::u32string folded = utf8_code_points(text);
    std::ranges::transform(folded, folded.begin(), fold_code_point);
    return folded;
}

std::optional<Selection> find_next(const Document& doc, std::string_view needle, Caret from,
                                   std::span<const NodeId> skip)
{
    const std::u32string wanted = fold_text(needle);
    const std::vector<NodeId> blocks = blocks_from(doc, from, skip);
    // An empty needle matches nothing, and an empty list would make the remainder below divide by
    // zero.
    if (wanted.empty() || blocks.empty())
        return std::nullopt;

    // One pass more than there are blocks comes back to what lies before the caret in its own.
    for (std::size_t pass = 0; pass <= blocks.size(); ++pass) {
        const NodeId id = blocks[pass % blocks.size()];
        const BlockText block = folded_block(doc, id);
        // Only the first pass starts at the caret. With three blocks, pass 3 returns to the
        // caret's block and reads it from the beginning.
        const std::size_t start = pass == 0 && id == from.node ? block.index_of(from) : 0;
        if (const auto match = match_at(block, block.text().find(wanted, start), wanted))
            return match;
    }
    return std::nullopt;
}

std::optional<Selection> find_prev(const Document& doc, std::string_view needle, Caret from,
                                   std::span<const NodeId> skip)
{
    const std::u32string wanted = fold_text(needle);
    const std::vector<NodeId> blocks = blocks_from(doc, from, skip);
    if (wanted.empty() || blocks.empty())
        return std::nullopt;

    if (blocks.front() == from.node) {
        const BlockText own = folded_block(doc, from.node);
        // Cutting the text off at the caret leaves out a match that merely begins before it.
        const std::u32string_view before = std::u32string_view(own.text()).substr(0, own.index_of(from));
        if (const auto match = match_at(own, before.rfind(wanted), wanted))
            return match;
    }
    // Backwards through the rotated list comes first the block before the caret's, and last the
    // caret's own, now searched whole for matches beyond the caret.
    for (auto id = blocks.rbegin(); id != blocks.rend(); ++id) {
        const BlockText block = folded_block(doc, *id);
        if (const auto match = match_at(block, block.text().rfind(wanted), wanted))
            return match;
    }
    return std::nullopt;
}

std::vector<Selection> find_ranges(const Document& doc, std::string_view needle, std::size_t limit,
                                   std::span<const NodeId> skip)
{
    const std::u32string wanted = fold_text(needle);
    std::vector<Selection> matches;
    for (const NodeId id : text_nodes_except(doc, skip)) {
        if (wanted.empty() || matches.size() >= limit)
            break;
        collect_matches(folded_block(doc, id), wanted, limit, matches);
    }
    return matches;
}

std::vector<Caret> find_all(const Document& doc, std::string_view needle, std::size_t limit,
                            std::span<const NodeId> skip)
{
    std::vector<Caret> starts;
    std::ranges::transform(find_ranges(doc, needle, limit, skip), std::back_inserter(starts),
                           &Selection::anchor);
    return starts;
}

// An empty needle is turned down, as it would otherwise equal any empty selection. The selection
// may run backwards.
bool is_match(const Document& doc, std::string_view needle, const Selection& selection)
{
    if (needle.empty() || selection.anchor.node != selection.active.node)
        return false;
    const auto [start, end] = ordered_range(doc, selection);
    const BlockText block = folded_block(doc, start.node);
    const std::size_t first = block.index_of(start);
    // Length counts as well as content: with Cats selected, the needle cat does not match.
    return block.text().compare(first, block.index_of(end) - first, fold_text(needle)) == 0;
}

// Going forward from the start of a selected match would find that same match again, since
// find_next accepts one that begins at the caret.
Caret find_origin(const Document& doc, const Selection& selection, SearchDirection direction)
{
    const CaretRange range = ordered_range(doc, selection);
    return direction == SearchDirection::Forward ? range.end : range.start;
}

bool replace_match(Document& doc, Selection& match, std::string_view replacement)
{
    const auto [start, end] = ordered_range(doc, match);
    const BlockText block(doc.get(start.node));
    const std::size_t first = block.index_of(start);
    if (start.node != end.node || first == block.index_of(end))
        return false;
    // Selected anew by index, so that the spans checked and overwritten are those `select` gives
    // for these characters, however the selection's ends were placed.
    const Selection characters = block.select(first, block.index_of(end) - first);
    if (!is_replaceable(doc.get(start.node), characters))
        return false;

    // Opened for editing only after every refusal, so a refused replacement leaves the document
    // untouched.
    Node& node = doc.edit(start.node);
    Caret caret = overwrite(node, characters, replacement);
    compact_spans(node, caret, doc.swept_runs);
    match = selection_at(caret);
    return true;
}

std::size_t replace_all(Document& doc, std::string_view needle, std::string_view replacement,
                        std::span<const NodeId> skip)
{
    // Only fills the parameter of the overload below; where it ends up is dropped.
    Caret nowhere;
    return replace_all(doc, needle, replacement, nowhere, skip);
}

std::size_t replace_all(Document& doc, std::string_view needle, std::string_view replacement, Caret& caret,
                        std::span<const NodeId> skip)
{
    std::vector<Selection> matches = find_ranges(doc, needle, std::numeric_limits<std::size_t>::max(), skip);
    // Dropped before the caret's new index is worked out, since matches that stay must not shift
    // it.
    std::erase_if(matches,
                  [&](const Selection& match) { return !is_replaceable(doc.get(match.anchor.node), match); });
    const std::optional<std::size_t> caret_index = index_after_replacing(doc, matches, replacement, caret);

    // From the last to the first, and compacted only then, so that no match moves before its turn.
    for (auto match = matches.rbegin(); match != matches.rend(); ++match)
        overwrite(doc.edit(match->anchor.node), *match, replacement);
    for (const Selection& match : matches)
        compact_spans(doc.edit(match.anchor.node));
    // Turned back into a caret only now, when merging has settled the spans.
    if (caret_index)
        caret = BlockText(doc.get(caret.node)).caret_before(*caret_index);
    return matches.size();
}

}  // namespace quorvel
