#include "layout/footnote_marks.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>
#include <utility>

#include "document/subtree_copy.h"
#include "document/text_queries.h"
#include "foundation/string_map.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

/// The labels, in lower case, of the footnotes that meet a band.
StringSet notes_in_view(const Document& doc, const LayoutResult& layout, Band band)
{
    StringSet labels;
    layout.boxes.visit_near(band.top, band.bottom, [&](const LayoutBox& box) {
        if (box.y <= band.bottom && band.top <= box.y + box.h && doc.get(box.node).kind == NodeKind::Footnote)
            labels.insert(ascii_lower(doc.get(box.node).label()));
    });
    return labels;
}

/// The keys that glyphs refer to, read through the node of the glyph before where it is the same, as the
/// references of a paragraph are.
class ReferencedKeys {
public:
    explicit ReferencedKeys(const Document& doc) : doc_(doc) {}

    /// Empty where the glyph's run is not of a footnote reference.
    std::string_view of(const PositionedGlyph& glyph)
    {
        if (glyph.node != node_) {
            node_ = glyph.node;
            spans_ = doc_.get(glyph.node).spans;
        }
        return glyph.span < spans_.size() ? spans_[glyph.span].href().view() : std::string_view();
    }

private:
    const Document& doc_;
    NodeId node_ = kNoNode;
    NodeRuns spans_{};
};

/// The marks' places by their keys, in a table of open slots at least twice as many as the marks can be,
/// so that a band of many references makes no room for each.
class MarksByKey {
public:
    explicit MarksByKey(std::size_t most) : slots_(std::bit_ceil(2 * most + 1), kFree) {}

    /// The slot of `key`: the place of its mark among `marks`, or free where it has none yet.
    std::uint32_t& slot(std::string_view key, const std::vector<FootnoteMark>& marks)
    {
        const std::size_t mask = slots_.size() - 1;
        std::size_t at = std::hash<std::string_view>{}(key)&mask;
        while (slots_[at] != kFree && marks[slots_[at]].key != key)
            at = (at + 1) & mask;
        return slots_[at];
    }

    static constexpr std::uint32_t kFree = std::numeric_limits<std::uint32_t>::max();

private:
    std::vector<std::uint32_t> slots_;
};

/// The strip for when none spares every line: the notes of the references that lie safely above it.
StripFit crowded_fit(std::span<const double> lowest_bottoms, std::span<const double> heights, StripRoom room)
{
    const auto at_risk = std::ranges::upper_bound(lowest_bottoms, room.view_bottom - room.max_height);
    const auto safe = static_cast<std::size_t>(at_risk - lowest_bottoms.begin());
    if (safe == 0)
        return {lowest_bottoms.size(), heights[lowest_bottoms.size()]};
    return {safe, std::min(room.max_height, heights[safe])};
}

}  // namespace

std::vector<FootnoteMark> visible_footnote_marks(const Document& doc, const LayoutResult& layout, Band band)
{
    std::vector<FootnoteMark> marks;
    const std::vector<std::uint32_t> references = footnote_refs_in_band(layout, band);
    // The glyphs of one reference come one after another: the first of them stands for all.
    std::pair<NodeId, std::uint32_t> last_reference{kNoNode, 0};
    ReferencedKeys keys(doc);
    MarksByKey mark_of_key(references.size());
    for (std::uint32_t number : references) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (glyph.node == kNoNode)
            continue;
        if (std::exchange(last_reference, {glyph.node, glyph.span}) == std::pair{glyph.node, glyph.span})
            continue;
        const std::string_view key = keys.of(glyph);
        if (key.empty())
            continue;
        if (std::uint32_t& known = mark_of_key.slot(key, marks); known == MarksByKey::kFree) {
            known = static_cast<std::uint32_t>(marks.size());
            marks.push_back({std::string(key), glyph.y, number});
        } else if (FootnoteMark& mark = marks[known]; glyph.y < mark.y) {
            mark.y = glyph.y;
            mark.glyph = number;
        }
    }
    if (!marks.empty()) {
        const StringSet shown = notes_in_view(doc, layout, band);
        if (!shown.empty())
            std::erase_if(marks,
                          [&](const FootnoteMark& mark) { return shown.contains(ascii_lower(mark.key)); });
    }
    return marks;
}

std::vector<std::string> visible_footnote_keys(const Document& doc, const LayoutResult& layout, Band band)
{
    std::vector<std::string> keys;
    for (FootnoteMark& mark : visible_footnote_marks(doc, layout, band))
        keys.push_back(std::move(mark.key));
    return keys;
}

std::vector<NodeId> footnotes_named(const Document& doc, std::span<const std::string> keys,
                                    const FootnoteIndex* notes)
{
    std::vector<NodeId> found;
    for (const std::string& key : keys)
        if (const NodeId note = notes ? notes->find(doc, key) : find_footnote(doc, key); note != kNoNode)
            found.push_back(note);
    return found;
}

Document extract_footnotes(const Document& doc, std::span<const std::string> keys, std::vector<NodeId>* ids,
                           const FootnoteIndex* notes_by_label)
{
    Document notes;
    const NodeId root = notes.create(NodeKind::Doc);
    for (const NodeId note : footnotes_named(doc, keys, notes_by_label)) {
        copy_subtree(doc, note, notes, root);
        if (ids)
            ids->push_back(note);
    }
    return notes;
}

StripFit fit_footnote_strip(std::span<const Band> lines, std::span<const double> heights, StripRoom room)
{
    if (lines.empty() || heights.size() < 2)
        return {};
    const std::size_t notes = std::min(lines.size(), heights.size() - 1);

    std::vector<double> lowest_bottoms;  // Of each line and those before it.
    for (const Band& line : lines.first(notes))
        lowest_bottoms.push_back(lowest_bottoms.empty() ? line.bottom
                                                        : std::max(lowest_bottoms.back(), line.bottom));

    for (std::size_t count = notes; count > 0; --count) {
        const double to_cover_rest = count == notes ? 0 : room.view_bottom - lines[count].top;
        const double height = std::max(heights[count], to_cover_rest);
        if (height <= std::min(room.max_height, room.view_bottom - lowest_bottoms[count - 1]))
            return {count, height};
    }
    return crowded_fit(lowest_bottoms, heights, room);
}

namespace {

/// The best setting of some first items in columns up to one: how tall its tallest column is, and where its
/// last column begins.
struct Setting {
    double tallest = std::numeric_limits<double>::max();
    std::size_t last_start = 0;
};

/// The best place in [`from`, `to`) for the last column to begin, where the items before it are set as
/// `earlier` tells and the last column then holds `total` less the sum before its start. As items are not
/// negative, the earlier columns grow taller and the last one shorter the later it begins, so the best start
/// lies where they cross, which halving finds; of starts that set it alike, the first is taken, so that
/// earlier columns end as early as they can.
Setting best_last_start(std::span<const Setting> earlier, std::span<const double> sums, double total,
                        std::size_t from, std::size_t to)
{
    const auto last_column = [&](std::size_t start) { return total - sums[start]; };
    std::size_t low = from;
    std::size_t high = to;
    while (low < high) {  // The first start at which the earlier columns are as tall as the last, or taller.
        const std::size_t middle = low + (high - low) / 2;
        if (earlier[middle].tallest >= last_column(middle))
            high = middle;
        else
            low = middle + 1;
    }
    Setting best;
    if (low < to)
        best = {earlier[low].tallest, low};
    if (low == from || last_column(low - 1) > best.tallest)
        return best;
    // Before the crossing the last column is the tallest, and the same from the first start that sets it so.
    const double tallest = last_column(low - 1);
    std::size_t first = from;
    for (std::size_t end = low - 1; first < end;) {
        const std::size_t middle = first + (end - first) / 2;
        if (last_column(middle) <= tallest)
            end = middle;
        else
            first = middle + 1;
    }
    return {tallest, first};
}

}  // namespace

std::vector<std::vector<std::size_t>> balance_columns_of_every_count(std::span<const double> between,
                                                                     std::span<const double> last,
                                                                     std::size_t columns)
{
    const std::size_t items = between.size();
    std::vector<double> sums(items + 1);
    std::partial_sum(between.begin(), between.end(), sums.begin() + 1);

    // best[c][end] is the best setting of the first `end` items in the columns up to c, each item as tall as
    // `between` tells, as it is in every count of more items.
    const std::size_t most = std::min(columns, items);
    std::vector<std::vector<std::size_t>> every(items + 1);
    if (most == 0)
        return every;
    std::vector best(most, std::vector<Setting>(items + 1));
    for (std::size_t end = 1; end <= items; ++end)
        best[0][end].tallest = sums[end];
    for (std::size_t column = 1; column < most; ++column)
        for (std::size_t end = column + 1; end <= items; ++end)
            best[column][end] = best_last_start(best[column - 1], sums, sums[end], column, end);

    // Of each count, only the column that holds its last item, as tall as `last` tells, is set anew.
    for (std::size_t count = 1; count <= items; ++count) {
        const std::size_t used = std::min(columns, count);
        std::vector<std::size_t>& starts = every[count];
        starts.resize(used);
        if (used > 1)
            starts[used - 1] =
                best_last_start(best[used - 2], sums, sums[count - 1] + last[count - 1], used - 1, count)
                    .last_start;
        for (std::size_t column = used - 1; column > 1; --column)
            starts[column - 1] = best[column - 1][starts[column]].last_start;
    }
    return every;
}

std::vector<std::size_t> balance_columns(std::span<const double> heights, std::size_t columns)
{
    return balance_columns_of_every_count(heights, heights, columns).back();
}

}  // namespace quorvel
