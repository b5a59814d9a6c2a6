#include "app/reading/paged_window.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <ranges>

#include "app/reading/reading_state.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_index.h"
#include "layout/glyph_runs.h"
#include "layout/layout_engine.h"
#include "layout/spread_band.h"

namespace quorvel::app {
namespace {

/// Where the pages `pages` place the caret, or else the top of the block that holds it.
std::optional<double> caret_y_in(const Document& doc, const LayoutResult& pages, const Caret& caret,
                                 double height)
{
    if (const CaretScreenPos pos = caret_screen_pos(pages, caret, 0, height); pos.valid)
        return pos.y;
    if (const std::optional<LayoutBox> box = enclosing_block_box(doc, pages, caret.node))
        return box->y;
    return std::nullopt;
}

/// Where the pages `pages` place a line of the block `node`, or else a picture or a rule of its own.
std::optional<double> own_place_in(const LayoutResult& pages, NodeId node)
{
    for (const LineStart& line : pages.line_starts)
        if (line.node == node)
            return line.y;
    for (const PositionedImage& image : pages.images)
        if (image.node == node && !image.in_link)
            return image.y;
    for (const LayoutBox& rule : pages.rules)
        if (rule.node == node)
            return rule.y;
    return std::nullopt;
}

SpreadBand band_of(const PagedView& view, const PagedWindow& window)
{
    const auto columns = static_cast<std::size_t>(std::max(1, view.map().columns));
    const auto first_spread = static_cast<double>(window.first_page / columns);
    const auto end_spread = static_cast<double>((window.end_page + columns - 1) / columns);
    return {first_spread * view.spread_height, end_spread * view.spread_height};
}

template <typename Items, typename Item = std::ranges::range_value_t<Items>>
std::vector<Item> reaching(const Items& items, const SpreadBand& band)
{
    std::vector<Item> kept;
    for (const Item& item : items)
        if (band.reached_by(item))
            kept.push_back(item);
    return kept;
}

/// The stretch of glyph numbers from the first glyph that stands in the band to the last: the glyphs of a
/// row of cells that a page cuts come cell by cell, so a few of another page may stand between.
std::pair<std::size_t, std::size_t> glyphs_standing_in(const LayoutResult& whole, const SpreadBand& band)
{
    std::size_t first = whole.glyphs.size();
    std::size_t end = 0;
    for (std::size_t number = 0; number < whole.glyphs.size(); ++number)
        if (band.holds(whole.glyphs[number].y)) {
            first = std::min(first, number);
            end = number + 1;
        }
    return first < end ? std::pair(first, end) : std::pair(std::size_t{0}, std::size_t{0});
}

}  // namespace

LayoutResult pages_of(const LayoutResult& whole, const PagedView& view, PagedWindow& window)
{
    const SpreadBand band = band_of(view, window);
    LayoutResult cut;
    cut.fonts = whole.fonts;
    cut.styles = whole.styles;
    cut.node_styles = whole.node_styles;
    cut.links = whole.links;
    const auto [first, end] = glyphs_standing_in(whole, band);
    window.first_glyph = static_cast<std::uint32_t>(first);
    cut.glyphs.assign(whole.glyphs.begin() + static_cast<std::ptrdiff_t>(first),
                      whole.glyphs.begin() + static_cast<std::ptrdiff_t>(end));
    for (const LineStart& line : whole.line_starts)
        if (band.holds(line.y))
            cut.line_starts.push_back(line);
    for (const PositionedImage& image : whole.images)
        if (band.reached_by(image))
            cut.images.push_back(image);
    for (const PositionedMath& formula : whole.math)
        if (band.holds(formula.y))
            cut.math.push_back(formula);
    for (const LayoutBox& box : whole.boxes)
        if (band.reached_by(box))
            cut.boxes.push_back(box);
    for (const auto list : kPagedBoxLists)
        cut.*list = reaching(whole.*list, band);
    for (const auto list : kPagedRoleBoxLists)
        cut.*list = reaching(whole.*list, band);
    for (const ColumnHandle& handle : whole.column_handles)
        if (band.reached_by(handle))
            cut.column_handles.push_back(handle);
    if (whole.notice_box.h > 0 && band.reached_by(whole.notice_box))
        cut.notice_box = whole.notice_box;
    cut.height = whole.height;
    cut.partial = true;
    cut.band_top = band.top;
    cut.band_bottom = band.bottom;
    cut.generation = fresh_generation();
    index_glyphs(cut);
    return cut;
}

std::optional<double> caret_y_in_window(const LayoutResult& window, const Caret& caret, double height,
                                        std::uint32_t first_glyph, std::uint32_t glyph_count)
{
    if (caret.node == kNoNode)
        return std::nullopt;
    const std::vector<GlyphRun> runs = glyphs_of_node(window, caret.node);
    const bool own_glyph = std::ranges::any_of(runs, [&](const GlyphRun& run) {
        for (std::uint32_t number = run.first; number < run.end; ++number)
            if (window.glyphs[number].span == caret.span && window.glyphs[number].offset == caret.offset)
                return true;
        return false;
    });
    // Beside its own glyph's place the caret takes that of the glyph before it, or of its block, which are
    // those of the whole pages only where the whole block stands within the window; a block without glyphs
    // has a line of its own, which stands in one place.
    const bool from_first = first_glyph == 0;
    const bool to_last = first_glyph + window.glyphs.size() == glyph_count;
    const bool whole_within = !runs.empty() && (runs.front().first > 0 || from_first) &&
                              (runs.back().end < window.glyphs.size() || to_last);
    const bool own_line = runs.empty() && line_start_at_or_before(window, caret).has_value();
    if (!own_glyph && !whole_within && !own_line)
        return std::nullopt;
    const CaretScreenPos pos = caret_screen_pos(window, caret, 0, height);
    return pos.valid ? std::optional(pos.y) : std::nullopt;
}

LayoutResult WholePages::place_window(const PagedView& view, PagedWindow& window) const
{
    return pages_of(pages_, view, window);
}

std::optional<double> WholePages::caret_y(const Document& doc, const Caret& caret, double height) const
{
    return caret_y_in(doc, pages_, caret, height);
}

std::optional<double> WholePages::own_place_y(NodeId node) const
{
    return own_place_in(pages_, node);
}

std::optional<LayoutBox> WholePages::block_box(NodeId node) const
{
    return quorvel::block_box(pages_, node);
}

std::optional<LayoutBox> WholePages::nearest_shown_block(const Document& doc, NodeId node) const
{
    return quorvel::nearest_shown_block(doc, pages_, node);
}

LayoutResult ColumnPages::place_window(const PagedView& /*view*/, PagedWindow& window) const
{
    return quorvel::place_window(column_, map_, spec_, window.first_page, window.end_page, window.first_glyph,
                                 &cut_);
}

LayoutResult ColumnPages::place_window_after(PagedWindow& window, const LayoutResult& shown) const
{
    return quorvel::place_window(column_, map_, spec_, window.first_page, window.end_page, window.first_glyph,
                                 &cut_, &shown);
}

LayoutResult ColumnPages::spreads_showing(double top, double bottom) const
{
    const std::size_t columns = static_cast<std::size_t>(std::max(1, map_.columns));
    const std::size_t pages = map_.pages.size();
    const std::size_t first = page_at(map_, top);
    const std::size_t last = page_at(map_, bottom);
    // A box that begins just above a page's top begins on the page before, which a page more takes in.
    const std::size_t first_page = (first > 0 ? first - 1 : 0) / columns * columns;
    const std::size_t end_page = std::min((last + 2 + columns - 1) / columns * columns, pages);
    std::uint32_t first_glyph = 0;
    return quorvel::place_window(column_, map_, spec_, first_page, end_page, first_glyph, &cut_);
}

std::optional<double> ColumnPages::caret_y(const Document& doc, const Caret& caret, double height) const
{
    const std::optional<LayoutBox> block = enclosing_block_box(doc, column_, caret.node);
    if (!block)
        return std::nullopt;
    return caret_y_in(doc, spreads_showing(block->y, block->y + std::max(0.0, block->h)), caret, height);
}

std::optional<double> ColumnPages::own_place_y(NodeId node) const
{
    // The band of the column where the first of them stands, whose pages show it as the whole pages do.
    std::optional<std::pair<double, double>> band;
    for (const LineStart& line : column_.line_starts)
        if (line.node == node) {
            band = {line.y, line.y};
            break;
        }
    if (!band)
        for (const PositionedImage& image : column_.images)
            if (image.node == node && !image.in_link) {
                band = {image.y, image.y + image.h};
                break;
            }
    if (!band)
        for (const LayoutBox& rule : column_.rules)
            if (rule.node == node) {
                band = {rule.y, rule.y + rule.h};
                break;
            }
    if (!band)
        return std::nullopt;
    return own_place_in(spreads_showing(band->first, band->second), node);
}

std::optional<LayoutBox> ColumnPages::block_box(NodeId node) const
{
    const std::optional<LayoutBox> box = quorvel::block_box(column_, node);
    if (!box)
        return std::nullopt;
    return quorvel::block_box(spreads_showing(box->y, box->y + std::max(0.0, box->h)), node);
}

std::optional<LayoutBox> ColumnPages::nearest_shown_block(const Document& doc, NodeId node) const
{
    const std::optional<LayoutBox> box = quorvel::nearest_shown_block(doc, column_, node);
    if (!box)
        return std::nullopt;
    // The pages show the block that the column shows nearest, and its first piece stands on them here.
    return quorvel::nearest_shown_block(doc, spreads_showing(box->y, box->y + std::max(0.0, box->h)), node);
}

}  // namespace quorvel::app
