#include "layout/highlight_rects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "document/tree_walk.h"

namespace quorvel {
namespace {

constexpr double kMinRectWidth = 2;

/// Neighbouring glyphs of one line that one range covers.
struct Run {
    const Selection* range = nullptr;
    std::uint32_t next_glyph = 0;
    double left = 0;
    double right = 0;
    double baseline = 0;
    GlyphExtent extent{};
};

/// The rectangles over the glyphs of a band. `range_at` names the range that covers a place, or null.
template <typename RangeAt>
std::vector<SelRect> rects_over(const LayoutResult& layout, Band band, double scroll,
                                std::span<const GlyphExtent> extents, RangeAt range_at)
{
    if (extents.empty())
        return {};
    std::vector<Run> runs;
    for (std::uint32_t number : glyphs_in_band(layout, band)) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        const Selection* range = glyph.node == kNoNode ? nullptr : range_at(place_of(glyph));
        if (!range)
            continue;
        if (runs.empty() || runs.back().range != range || runs.back().next_glyph != number ||
            std::abs(runs.back().baseline - glyph.y) >= kHalfPixel)
            runs.push_back({.range = range, .left = glyph.x, .baseline = glyph.y});

        Run& run = runs.back();
        const PositionedGlyph* next = next_on_line(layout, number);
        const GlyphExtent extent = extent_of(extents, glyph.role);
        run.next_glyph = number + 1;
        run.right = next ? next->x : glyph.x + glyph_width(glyph);
        run.extent = {std::max(run.extent.ascent, extent.ascent),
                      std::max(run.extent.descent, extent.descent)};
    }

    std::vector<SelRect> rects;
    for (const Run& run : runs)
        rects.push_back({run.left, run.baseline - run.extent.ascent - scroll,
                         std::max(kMinRectWidth, run.right - run.left),
                         run.extent.ascent + run.extent.descent});
    return rects;
}

/// Orders the carets of one block as they stand, and those of different blocks arbitrarily.
auto caret_key(Caret caret)
{
    return std::tuple(caret.node, caret.span, caret.offset);
}

/// The child indices that lead from the root to a node, which sort in document order, a node before those
/// below it; none for a node that is not in the tree.
std::optional<std::vector<std::size_t>> tree_path(const Document& doc, NodeId id)
{
    std::vector<std::size_t> path;
    while (id != doc.root) {
        const std::optional<std::size_t> index = child_index(doc, id);
        if (!doc.has(id) || !index)
            return std::nullopt;
        path.push_back(*index);
        id = doc.get(id).parent;
    }
    std::ranges::reverse(path);
    return path;
}

/// Tells whether a place lies between two carets. A node between them is placed in the tree when it is
/// asked for, which a band does for its few blocks, whose glyphs come together, so that a selection of a
/// long document costs what the band shows, not a walk of every block up to its end.
class SelectedPlaces {
public:
    SelectedPlaces(const Document& doc, CaretRange range)
        : doc_(doc), range_(range), start_(tree_path(doc, range.start.node)),
          end_(tree_path(doc, range.end.node))
    {
    }

    bool contains(Caret place) const
    {
        const bool in_first = place.node == range_.start.node;
        const bool in_last = place.node == range_.end.node;
        if (!in_first && !in_last)
            return lies_between(place.node);
        return (!in_first || caret_key(range_.start) <= caret_key(place)) &&
               (!in_last || caret_key(place) < caret_key(range_.end));
    }

private:
    bool lies_between(NodeId id) const
    {
        if (id == asked_)
            return answer_;
        asked_ = id;
        const auto path = tree_path(doc_, id);
        answer_ = path && start_ && end_ && *start_ < *path && *path < *end_;
        return answer_;
    }

    const Document& doc_;
    CaretRange range_;
    std::optional<std::vector<std::size_t>> start_;
    std::optional<std::vector<std::size_t>> end_;
    mutable NodeId asked_ = kNoNode;
    mutable bool answer_ = false;
};

}  // namespace

std::vector<SelRect> selection_rects(const Document& doc, const LayoutResult& layout,
                                     const Selection& selection, double scroll,
                                     std::span<const GlyphExtent> extents, Band band)
{
    if (selection.empty())
        return {};
    const SelectedPlaces selected(doc, ordered_range(doc, selection));
    return rects_over(layout, band, scroll, extents,
                      [&](Caret place) { return selected.contains(place) ? &selection : nullptr; });
}

std::vector<SelRect> find_highlight_rects(const LayoutResult& layout, std::span<const Selection> matches,
                                          const Selection& current, double scroll,
                                          std::span<const GlyphExtent> extents, Band band)
{
    // Matches never overlap, so the current one is left out where a place is looked up. Those of a search
    // come in order, and only others are copied to be put in order.
    const auto start_of = [](const Selection& match) { return caret_key(match.anchor); };
    std::vector<Selection> ordered;
    if (!std::ranges::is_sorted(matches, {}, start_of)) {
        ordered.assign(matches.begin(), matches.end());
        std::ranges::sort(ordered, {}, start_of);
        matches = ordered;
    }
    if (std::ranges::all_of(matches, [&](const Selection& match) { return match == current; }))
        return {};

    return rects_over(layout, band, scroll, extents, [&](Caret place) -> const Selection* {
        const auto after = std::ranges::upper_bound(matches, caret_key(place), {}, start_of);
        if (after == matches.begin())
            return nullptr;
        const Selection& match = *std::prev(after);
        return caret_key(place) < caret_key(match.active) && !(match == current) ? &match : nullptr;
    });
}

}  // namespace quorvel
