#include "app/reading/paged_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <SDL3/SDL_render.h>

#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/pane.h"
#include "app/views/text_zoom.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "document/text_queries.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_index.h"
#include "layout/glyph_runs.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr int kMinPageBarHeight = 18;
constexpr int kPageBarHeight = 24;
constexpr int kMaxPageColumns = 3;
/// A page column is set at least this many body-font sizes wide.
constexpr int kEmsPerPageColumn = 34;
constexpr double kMinPageMargin = 8;
/// Room left below the last block of the long column, which no page needs.
constexpr double kContentEndSlack = 24;
constexpr int kGlyphsPerLocation = 128;
constexpr double kEndless = std::numeric_limits<double>::infinity();

double vertical_margin(const App& app)
{
    return app.layout.settings.margin_y;
}

unsigned last_spread(const Pane& pane)
{
    return std::max(spread_count(pane), 1u) - 1;
}

/// Calls `visit` with the place of each picture and rule that shows a block without text, which has no
/// glyph to keep, and with the line of each block that shows no glyph, such as an empty paragraph.
template <typename Visit>
void for_each_textless_block(const LayoutResult& layout, Visit&& visit)
{
    for (const LineStart& line : layout.line_starts)
        visit(PagePlace{{line.node, line.span, line.offset}, line.x, line.y});
    for (const PositionedImage& image : layout.images)
        if (image.node != kNoNode && !image.in_link)
            visit(PagePlace{{image.node, 0, 0}, image.x, image.y});
    for (const LayoutBox& rule : layout.rules)
        if (rule.node != kNoNode)
            visit(PagePlace{{rule.node, 0, 0}, rule.x, rule.y});
}

PagePlace page_place_of(const PositionedGlyph& glyph)
{
    return {{glyph.node, glyph.span, glyph.offset}, glyph.x, glyph.y};
}

std::size_t columns_of(const Pane& pane)
{
    return static_cast<std::size_t>(std::max(1, pane.pages.map().columns));
}

/// Whether the view's layout holds the pages of the spreads [first, end).
bool holds_spreads(const Pane& pane, unsigned first, unsigned end)
{
    if (!pane.pages.column)
        return true;
    const std::size_t pages = pane.pages.map().pages.size();
    const PagedWindow& window = pane.pages.window;
    return window.first_page <= std::min(first * columns_of(pane), pages) &&
           std::min(end * columns_of(pane), pages) <= window.end_page;
}

PagedWindow window_of_spreads(const Pane& pane, unsigned first, unsigned end)
{
    const std::size_t pages = pane.pages.map().pages.size();
    return {std::min(first * columns_of(pane), pages), std::min(end * columns_of(pane), pages)};
}

/// Calls `visit` with a layout that holds the pages of the spreads [first, end), and the number among all
/// the pages' glyphs of its first: the view's own where its window holds them, else one that the column
/// places.
template <typename Visit>
void with_spreads(const Pane& pane, unsigned first, unsigned end, Visit&& visit)
{
    if (holds_spreads(pane, first, end)) {
        visit(pane.layout, pane.pages.column ? pane.pages.window.first_glyph : 0u);
        return;
    }
    PagedWindow window = window_of_spreads(pane, first, end);
    const LayoutResult placed = pane.pages.column->place_window(pane.pages, window);
    visit(placed, window.first_glyph);
}

/// The spreads that a window around a spread holds: that one and one on each side.
std::pair<unsigned, unsigned> spreads_around(const Pane& pane, unsigned spread)
{
    const unsigned count = std::max(spread_count(pane), 1u);
    spread = std::min(spread, count - 1);
    return {spread > 0 ? spread - 1 : 0, std::min(spread + 2, count)};
}

/// The page that a place lies on, counted over all spreads.
std::size_t page_number_of(const Pane& pane, const PagePlace& place)
{
    const auto columns = std::max(1, pane.pages.spread_columns);
    const double pitch = pane.pages.column_pitch;
    const int column = pitch > 0 ? std::clamp(static_cast<int>(place.x / pitch), 0, columns - 1) : 0;
    return static_cast<std::size_t>(spread_at(pane, place.y)) * static_cast<std::size_t>(columns) +
           static_cast<std::size_t>(column);
}

/// Whether one place comes before another in the order of reading: by page, then down the page. A picture
/// is taken by its top and text by its baseline, so a picture above a line comes first and one below after.
bool reads_before(const Pane& pane, const PagePlace& a, const PagePlace& b)
{
    return std::pair(page_number_of(pane, a), a.y) < std::pair(page_number_of(pane, b), b.y);
}

/// What the reader is at is the first line that stands wholly in sight, or a picture or a rule above it
/// whose top is in sight: a line cut off by the top edge of a scrolled view was read already, and would
/// otherwise bring back the page before. In pages it is what the spread's first page opens with.
void keep_reading_place(App& app, Pane& pane)
{
    if (pane.anchor.valid || pane.scroll_y <= 0 || pane.layout_buf != pane.buffer)
        return;
    const auto keep = [&](const PagePlace& place) {
        pane.anchor = {pane.buffer, place.caret, place.y - pane.scroll_y, true};
    };
    if (pane.paged_live) {
        if (const std::optional<PagePlace> opening = spread_opening(pane))
            keep(*opening);
        return;
    }
    const double top = pane.scroll_y + static_cast<double>(body_font(app, pane).ascender());
    const auto& glyphs = pane.layout.glyphs;
    const auto first =
        std::ranges::find_if(glyphs, [top](const PositionedGlyph& glyph) { return glyph.y >= top; });
    const double line = first != glyphs.end() ? first->y : std::numeric_limits<double>::infinity();
    std::optional<PagePlace> above;
    for_each_textless_block(pane.layout, [&](const PagePlace& place) {
        if (place.y >= pane.scroll_y && place.y < line && (!above || place.y < above->y))
            above = place;
    });
    if (above)
        keep(*above);
    else
        pane.anchor = view_anchor_at(app, pane, 0, first != glyphs.end() ? first->y - pane.scroll_y : 0);
}

}  // namespace

const PageMap& PagedView::map() const
{
    if (const auto* const pages = dynamic_cast<const ColumnPages*>(column.get()))
        return pages->cut().map;
    return whole_map;
}

bool pane_paged(const App& app, const Pane& pane)
{
    if (pane.sheet.is_sheet)
        return false;
    return pane.paged.value_or(app.view_settings.paged);
}

void set_paged(App& app, Pane& pane, bool on)
{
    if (on == pane_paged(app, pane)) {
        pane.paged = on;
        return;
    }
    // The line that holds the place in one mode begins before it in the other, which is set at another width.
    if (!back_to_kept_place(app, pane))
        keep_reading_place(app, pane);
    pane.kept_place = {.anchor = pane.anchor};
    pane.paged = on;
    pane.height_hints.clear();
    app.relayout = true;
    flash_status(app, on ? "Paged reading: PgDn / PgUp or click the page edges" : "Scrolling");
}

int page_bar_h(const App& app)
{
    return std::max(kMinPageBarHeight, scaled(kPageBarHeight, app.ui_scale));
}

int pane_page_columns(App& app, Pane& pane)
{
    if (app.view_settings.page_columns > 0)
        return std::min(app.view_settings.page_columns, kMaxPageColumns);
    const int em = std::max(1, view_fonts(app, pane).pick(FontRole::regular).size());
    return std::clamp(pane.view_w / (kEmsPerPageColumn * em), 1, kMaxPageColumns);
}

void paginate_pane(App& app, Pane& pane, int columns, double column_pitch, const LayoutResult* earlier,
                   const LayoutResult* shown)
{
    const double margin = vertical_margin(app);
    const PageSpec spec{
        .page_height = static_cast<double>(std::max(1, pane.view_h)),
        .margin_top = std::max(margin, kMinPageMargin),
        .margin_bottom = std::max(margin, kMinPageMargin),
        .columns = columns,
        .column_pitch = column_pitch,
        .content_top = margin,
        .content_bottom = pane.layout.height - margin - kContentEndSlack,
        .extents = app.renderer.glyph_extents(pane.layout),
        .ui_scale = app.ui_scale,
    };
    // The pages cut before the edit, from the column `earlier`, which the new cut keeps what it can of.
    const std::shared_ptr<PagedColumn> before = std::move(pane.pages.column);
    pane.pages.page_spec = spec;
    pane.paged_live = true;
    pane.pages.spread_columns = columns;
    pane.pages.column_pitch = column_pitch;
    pane.pages.spread_height = spec.page_height;
    if (!app.pages_in_windows) {
        pane.layout = paginate(std::move(pane.layout), spec, pane.pages.whole_map, earlier);
        pane.pages.window = {0, pane.pages.map().pages.size(), 0};
        return;
    }
    // The pages are cut from the column and only the spreads around the one in sight are placed: the column
    // keeps the glyphs, in its pieces, and the rest of the pages are placed from it as they are asked for.
    auto* const cut_before = dynamic_cast<ColumnPages*>(before.get());
    // The new cut spends the cut before, which goes with the column before unless another still holds it.
    std::optional<PageCut> lent;
    if (cut_before && earlier && before.use_count() > 1)
        lent = cut_before->cut();
    const std::optional<CutBefore> from =
        cut_before && earlier ? std::optional<CutBefore>(CutBefore{*earlier, cut_before->spec(),
                                                                   lent ? *lent : cut_before->cut_to_spend()})
                              : std::nullopt;
    PageCut cut = cut_pages(pane.layout, spec, from ? &*from : nullptr);
    pane.pages.whole_map = {};
    const auto column = std::make_shared<ColumnPages>(std::move(pane.layout), std::move(cut), spec);
    pane.pages.column = column;
    const auto [first, end] = spreads_around(pane, nearest_spread(pane));
    pane.pages.window = window_of_spreads(pane, first, end);
    // The lines of the window that stand as the window before showed them, before what was edited and after
    // it, are indexed and drawn as they were, which is what the picture's print reads of them.
    pane.layout = shown ? column->place_window_after(pane.pages.window, *shown)
                        : column->place_window(pane.pages, pane.pages.window);
}

bool holds_spreads_around(const Pane& pane, unsigned spread)
{
    const auto [first, end] = spreads_around(pane, spread);
    return holds_spreads(pane, first, end);
}

bool hold_spreads_around(Pane& pane, unsigned spread)
{
    if (!pane.paged_live || holds_spreads_around(pane, spread))
        return false;
    const auto [first, end] = spreads_around(pane, spread);
    pane.pages.window = window_of_spreads(pane, first, end);
    pane.layout = pane.pages.column->place_window(pane.pages, pane.pages.window);
    return true;
}

std::optional<double> paged_caret_y(const Document& doc, const Pane& pane, const Caret& caret, double height)
{
    if (!pane.pages.column) {
        if (const CaretScreenPos pos = caret_screen_pos(pane.layout, caret, 0, height); pos.valid)
            return pos.y;
        if (const std::optional<LayoutBox> box = enclosing_block_box(doc, pane.layout, caret.node))
            return box->y;
        return std::nullopt;
    }
    if (const std::optional<double> y = caret_y_in_window(
            pane.layout, caret, height, pane.pages.window.first_glyph, pane.pages.map().glyph_count))
        return y;
    return pane.pages.column->caret_y(doc, caret, height);
}

std::optional<LayoutBox> paged_block_box(const Pane& pane, NodeId node)
{
    return pane.pages.column ? pane.pages.column->block_box(node) : block_box(pane.layout, node);
}

std::optional<LayoutBox> paged_nearest_shown_block(const Document& doc, const Pane& pane, NodeId node)
{
    return pane.pages.column ? pane.pages.column->nearest_shown_block(doc, node)
                             : nearest_shown_block(doc, pane.layout, node);
}

double spread_scroll(const Pane& pane, unsigned spread)
{
    return static_cast<double>(spread) * pane.pages.spread_height;
}

unsigned spread_count(const Pane& pane)
{
    const std::size_t pages = pane.pages.map().pages.size();
    const auto columns = static_cast<std::size_t>(std::max(1, pane.pages.map().columns));
    return static_cast<unsigned>((pages + columns - 1) / columns);
}

unsigned spread_at(const Pane& pane, double y)
{
    if (!pane.paged_live || pane.pages.spread_height <= 0)
        return 0;
    const double spread = std::floor(std::max(y / pane.pages.spread_height, 0.0));
    return std::min(static_cast<unsigned>(std::min(spread, 4e9)), last_spread(pane));
}

unsigned nearest_spread(const Pane& pane)
{
    if (pane.pages.spread_height <= 0)
        return 0;
    const double spread = std::roundf(pane.scroll_y / pane.pages.spread_height);
    return static_cast<unsigned>(std::clamp(spread, 0.0, 4e9));
}

std::optional<PagePlace> spread_opening(const Pane& pane)
{
    const std::vector<PageBand>& pages = pane.pages.map().pages;
    if (!pane.paged_live || pages.empty())
        return std::nullopt;
    const unsigned spread = nearest_spread(pane);
    const std::size_t first_page =
        std::min(static_cast<std::size_t>(std::max(1, pane.pages.spread_columns)) * spread, pages.size() - 1);
    const auto on_first_page = [&](const PagePlace& place) {
        return page_number_of(pane, place) == first_page;
    };
    std::optional<PagePlace> opening;
    const auto consider = [&](const PagePlace& place) {
        if (on_first_page(place) && (!opening || reads_before(pane, place, *opening)))
            opening = place;
    };
    const unsigned first_spread = static_cast<unsigned>(first_page / columns_of(pane));
    with_spreads(pane, first_spread, first_spread + 1,
                 [&](const LayoutResult& layout, std::uint32_t glyph_base) {
                     // A page without glyphs names the first glyph of the page before it, so the scan passes
                     // over those.
                     const std::vector<PositionedGlyph>& glyphs = layout.glyphs;
                     const double bottom = spread_scroll(pane, spread) + pane.pages.spread_height;
                     const std::size_t from =
                         pages[first_page].first_glyph - std::min(glyph_base, pages[first_page].first_glyph);
                     for (std::size_t i = from; i < glyphs.size() && glyphs[i].y < bottom; ++i)
                         if (glyphs[i].node != kNoNode && on_first_page(page_place_of(glyphs[i]))) {
                             opening = page_place_of(glyphs[i]);
                             break;
                         }
                     for_each_textless_block(layout, consider);
                 });
    return opening;
}

std::optional<PagePlace> last_shown(const Pane& pane)
{
    if (!pane.paged_live)
        return std::nullopt;
    std::optional<PagePlace> last;
    const auto consider = [&](const PagePlace& place) {
        if (!last || reads_before(pane, *last, place))
            last = place;
    };
    // The last place stands on the last spread that shows any, which a window of pages asks for back from
    // the end, a spread at a time.
    const auto last_on = [&](unsigned first, unsigned end) {
        const double lowest = pane.pages.column ? spread_scroll(pane, first) : -kEndless;
        const double beyond = pane.pages.column ? spread_scroll(pane, end) : kEndless;
        const auto on = [&](double y) { return lowest <= y && y < beyond; };
        with_spreads(pane, first, end, [&](const LayoutResult& layout, std::uint32_t) {
            const std::vector<PositionedGlyph>& glyphs = layout.glyphs;
            if (const auto glyph = std::ranges::find_if(
                    glyphs.rbegin(), glyphs.rend(),
                    [&](const PositionedGlyph& each) { return each.node != kNoNode && on(each.y); });
                glyph != glyphs.rend())
                last = page_place_of(*glyph);
            for_each_textless_block(layout, [&](const PagePlace& place) {
                if (on(place.y))
                    consider(place);
            });
        });
    };
    if (!pane.pages.column)
        last_on(0, spread_count(pane));
    for (unsigned spread = spread_count(pane); pane.pages.column && !last && spread > 0; --spread)
        last_on(spread - 1, spread);
    return last;
}

unsigned spread_showing(const Pane& pane, const Caret& caret, double y)
{
    std::optional<double> shown;
    if (pane.pages.column)
        shown = pane.pages.column->own_place_y(caret.node);
    else
        for_each_textless_block(pane.layout, [&](const PagePlace& place) {
            if (!shown && place.caret.node == caret.node)
                shown = place.y;
        });
    return spread_at(pane, shown.value_or(y));
}

std::optional<Caret> spread_landing(const Document& doc, const Pane& pane, double y)
{
    if (!pane.paged_live)
        return std::nullopt;
    const unsigned spread = nearest_spread(pane);
    const double top = spread_scroll(pane, spread);
    const double bottom = top + pane.pages.spread_height;
    std::optional<PagePlace> nearest;
    std::optional<PagePlace> after;
    std::optional<PagePlace> before;
    const auto consider = [&](const PagePlace& place) {
        if (place.y >= bottom) {
            if (!after || reads_before(pane, place, *after))
                after = place;
        } else if (place.y < top) {
            if (!before || reads_before(pane, *before, place))
                before = place;
        } else if (!nearest || std::abs(place.y - y) < std::abs(nearest->y - y)) {
            nearest = place;
        }
    };
    // The places of one spread, as the view's layout or its column holds them; the first spread reaches up
    // and the last down without end, as the spread at a point does.
    const unsigned count = spread_count(pane);
    const auto places_on = [&](unsigned each) {
        const double lowest = each == 0 ? -kEndless : spread_scroll(pane, each);
        const double beyond = each + 1 >= count ? kEndless : spread_scroll(pane, each + 1);
        const auto consider_on = [&](const PagePlace& place) {
            if (lowest <= place.y && place.y < beyond)
                consider(place);
        };
        with_spreads(pane, each, each + 1, [&](const LayoutResult& layout, std::uint32_t) {
            // The glyphs of a block come together, so that its kind is looked up once for all of them.
            NodeId block = kNoNode;
            bool holds_text = false;
            for (const std::uint32_t number : glyphs_in_band(layout, {lowest, beyond})) {
                const PositionedGlyph& glyph = layout.glyphs[number];
                if (glyph.node != block) {
                    block = glyph.node;
                    holds_text = block != kNoNode && is_text_node_kind(doc.get(block).kind);
                }
                if (holds_text)
                    consider_on(page_place_of(glyph));
            }
            // The lines of blocks without text, such as an empty paragraph, are places of text as well.
            for (const LineStart& line : layout.line_starts)
                consider_on({{line.node, line.span, line.offset}, line.x, line.y});
        });
    };
    // A spread that shows no text, as one of pictures alone, has the caret land on the first text after it,
    // else the last before it: the spreads beside it are read one at a time until one shows text.
    places_on(spread);
    for (unsigned next = spread + 1; !nearest && !after && next < count; ++next)
        places_on(next);
    for (unsigned earlier = spread; !nearest && !after && !before && earlier > 0; --earlier)
        places_on(earlier - 1);
    const std::optional<PagePlace> landing = nearest ? nearest : after ? after : before;
    return landing ? std::optional(landing->caret) : std::nullopt;
}

void page_goto_spread(App&, Pane& pane, unsigned spread)
{
    if (!pane.paged_live)
        return;
    pane.scroll_y = spread_scroll(pane, std::min(spread, last_spread(pane)));
    hold_spreads_around(pane, nearest_spread(pane));
}

bool page_turn(App&, Pane& pane, int delta)
{
    if (!pane.paged_live)
        return false;
    const auto current = static_cast<long long>(nearest_spread(pane));
    const auto target = static_cast<unsigned>(
        std::clamp<long long>(current + delta, 0, static_cast<long long>(last_spread(pane))));
    if (target == current)
        return false;
    pane.scroll_y = spread_scroll(pane, target);
    hold_spreads_around(pane, target);
    return true;
}

PageStatus page_status(const Pane& pane)
{
    PageStatus status;
    const std::vector<PageBand>& pages = pane.pages.map().pages;
    if (!pane.paged_live || pages.empty())
        return status;
    const int count = static_cast<int>(std::min<std::size_t>(pages.size(), 1'000'000'000));
    const long long columns = std::max(1, pane.pages.spread_columns);
    const int first = static_cast<int>(std::min<long long>(columns * nearest_spread(pane), count - 1));
    status.first_page = first + 1;
    status.last_page = static_cast<int>(std::min<long long>(first + columns, count));
    status.page_count = count;
    status.location =
        static_cast<int>(pages[static_cast<std::size_t>(first)].first_glyph / kGlyphsPerLocation) + 1;
    // While the pages settle, their glyphs below what is measured are those of the estimate.
    const std::uint64_t glyphs = std::uint64_t{pane.pages.map().glyph_count} +
                                 (pane.layout.settles_later ? pane.layout.glyphs_estimated : 0);
    status.location_count = static_cast<int>(glyphs / kGlyphsPerLocation) + 1;
    status.percent = static_cast<int>(static_cast<long long>(status.last_page) * 100 / count);
    return status;
}

void arrow_glyph(SDL_Renderer* renderer, const Rect& rect, bool right, Rgba color, std::uint8_t alpha)
{
    const int cx = rect.x + rect.w / 2;
    const int cy = rect.y + rect.h / 2;
    const int size = std::min(rect.w, rect.h);
    const int arm = size < 20 ? 4 : size / 4;
    const int depth = right ? arm / 2 : -(arm / 2);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, alpha);
    for (int shift : {0, 1}) {
        const auto x = [shift](int at) { return static_cast<double>(at + shift); };
        SDL_RenderLine(renderer, x(cx - depth), static_cast<double>(cy - arm), x(cx + depth),
                       static_cast<double>(cy));
        SDL_RenderLine(renderer, x(cx + depth), static_cast<double>(cy), x(cx - depth),
                       static_cast<double>(cy + arm));
    }
}

}  // namespace quorvel::app
