#include "app/views/view_layout.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <optional>
#include <utility>
#include <vector>

#include "app/discovery/page_panel.h"
#include "app/drawing/pane_drawing.h"
#include "app/gallery/gallery_style_scope.h"
#include "app/hypertext/pane_locator.h"
#include "app/reading/paged_view.h"
#include "app/reading/sheet_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/text_zoom.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "foundation/paths.h"
#include "layout/glyph_runs.h"
#include "layout/page_chrome.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr double kMinColumnWidth = 40;
constexpr int kMinPagedHeight = 120;
constexpr double kMinBandMargin = 800;
constexpr double kBandMarginInViews = 1.5;
/// How near to the edge of its band a view may come.
constexpr double kBandEdge = 64;
constexpr int kMaxAnchorAttempts = 4;

/// The band of a view whose top is at `top`.
LayoutViewport viewport_from(const Pane& pane, double top)
{
    const double height = usable_view_h(pane);
    return {top, top + height, std::max(kBandMarginInViews * height, kMinBandMargin)};
}

LayoutViewport viewport_of(const Pane& pane)
{
    return viewport_from(pane, pane.scroll_y);
}

double column_width(const Pane& pane, int columns)
{
    const int gutter = pane.paged_live ? 0 : kSbLayoutGutter - (pane.scrollbar_left ? kSbW : 0);
    return std::max(kMinColumnWidth,
                    static_cast<double>(pane.view_w - gutter) / static_cast<double>(columns));
}

LayoutRequest request_for(App& app, Pane& pane)
{
    const DocBuffer& buffer = buf(app, pane.buffer);
    // The buffer's folds and overlays name its own nodes, not those of a gallery or a source view.
    const bool own_document = &doc_of(app, pane) == &buffer.doc;
    return {
        .base_path = base_of(app, pane),
        .height_hints = pane.paged_live ? nullptr : &pane.height_hints,
        .estimate_unmeasured = !pane.paged_live,
        .folded_sections = folded_sections_of(app, pane),
        .folds = own_document ? &buffer.folds : nullptr,
        .collection_views = &app.collection_views,
        .code_overlays = own_document ? &buffer.code_overlays : nullptr,
        .cut = pane_cut(app, pane),
        .web_content = !pane.paged_live && is_web_url(content_file(buffer)),
        .hide_chrome = pane_reader(app, pane),
        .chrome_in_panel = app.page_chrome_in_panel,
        .anchors = &pane.anchors,
    };
}

void note_page_facts(App& app, Pane& pane, const Document& doc)
{
    if (pane.facts.stamp == doc.stamp())
        return;
    // The buffer's own document is counted once for every view of it and for its quote marks; a long one
    // first apart, until which it is taken to have no blocks of note.
    DocBuffer& buffer = buf(app, pane.buffer);
    const PageKinds* kinds = &doc == &buffer.doc ? counted_page_kinds(buffer) : &pane.page_kinds.count(doc);
    const int regions = kinds ? kinds->chrome_regions : 0;
    pane.facts = {doc.stamp(), regions, regions > 0 ? page_nav_regions(doc) : 0, kinds && kinds->headings};
}

/// Whether the view's layout is pages of the geometry that the next ones are to have.
bool cut_as_before(const Pane& pane, int columns, double column_pitch)
{
    const PageSpec& spec = pane.pages.page_spec;
    return pane.layout_buf == pane.buffer && pane.pages.spread_columns == columns &&
           spec.columns == columns && spec.column_pitch == column_pitch &&
           spec.page_height == static_cast<double>(std::max(1, pane.view_h));
}

/// How much of a document a layout of a view must place.
enum class Reach {
    Whole,
    /// The first screen of a document that the view has not measured yet, shown at its top, needs the blocks
    /// down to the end of its band alone; the rest follows in the next frame.
    FirstScreen,
};

/// A layout that placed, or stepped over a run at a time, more blocks than this hands the next too little.
constexpr std::size_t kMostBlocksNotHandedOn = 4096;

/// Whether a layout placed so many boxes outside runs, or stepped over so many runs one at a time, that the
/// next one, taking over only what earlier layouts stepped over alike, would do all of that again.
bool hands_on_little(const LayoutResult& layout, std::size_t runs_stepped)
{
    std::size_t in_runs = 0;
    for (const BoxRun& run : layout.boxes.runs())
        in_runs += run.end - std::min(run.first, run.end);
    const std::size_t beside_runs = layout.boxes.size() - std::min(in_runs, layout.boxes.size());
    return !layout.rough &&
           (beside_runs > kMostBlocksNotHandedOn || runs_stepped > kMostBlocksNotHandedOn / 32);
}

/// How many lines of long cells a frame that settles a table's rows breaks to measure them: about a
/// millisecond's worth, so that a letter typed meanwhile waits no longer than for that.
constexpr std::size_t kLinesMeasuredInAFrame = 1'000;

void run_engine(App& app, Pane& pane, LayoutViewport viewport, Reach reach = Reach::Whole, HeldRow held = {})
{
    const GalleryStyleScope style(app, pane);
    const FontScope fonts(app, view_fonts(app, pane));
    const int columns = pane.paged_live ? pane_page_columns(app, pane) : 1;
    LayoutRequest request = request_for(app, pane);
    request.width = column_width(pane, columns);
    request.viewport = viewport;
    // A view that holds a window of its pages lays its column out again from the column they were cut
    // from, whose pieces hold the glyphs, or from all the pages where it holds them whole.
    auto* const whole = pane.paged_live ? dynamic_cast<WholePages*>(pane.pages.column.get()) : nullptr;
    auto* const column = pane.paged_live ? dynamic_cast<ColumnPages*>(pane.pages.column.get()) : nullptr;
    LayoutResult& earlier = whole ? whole->pages() : column ? column->column() : pane.layout;
    request.earlier = &earlier;
    request.view = static_cast<std::uint32_t>(&pane - app.panes.data());
    request.rough_tail = reach == Reach::FirstScreen;
    // While the view changes, as its width steps, it lays out the band alone; once input pauses, all that it
    // estimated so is measured.
    request.estimate_holders = !pane.paged_live && !pane.settles_estimates;
    if (request.estimate_unmeasured && pane.settles_estimates)
        request.measure_blocks = app.blocks_measured_in_a_frame;
    request.held_row = std::move(held);
    const bool settles = std::exchange(pane.settles_rows, false);
    request.band_rows_first = !settles;
    // Rows are settled in two steps: their cells measured at their new rooms first, a long cell's measure
    // going on over as many frames as it takes, each breaking a bounded number of its lines, and then the
    // long cells' lines below the band.
    request.cells_to_band = settles && (!pane.settles_cells || pane.layout.cells_unsettled);
    if (request.cells_to_band)
        request.measure_lines = kLinesMeasuredInAFrame;
    pane.settles_cells = request.cells_to_band;
    // Pages cut to another size hold nothing where the new ones will, whose index takes nothing over.
    const bool cut_anew = pane.paged_live && !cut_as_before(pane, columns, request.width);
    if (pane.paged_live)
        request.pages = ColumnOfPages{.column_pitch = request.width};

    const Document& doc = doc_of(app, pane);
    // The layout before is let go of once the pages are cut: where it was pages too, the new ones take over
    // the index of the glyphs that stand where they stood.
    const std::size_t runs_stepped = app.layout.work().runs_stepped;
    LayoutResult spent = std::exchange(earlier, app.layout.layout(doc, request));
    if (whole || column)
        pane.layout = std::move(earlier);
    pane.layout_buf = pane.buffer;
    pane.lays_out_again =
        !pane.paged_live && (pane.layout.settles_later ||
                             hands_on_little(pane.layout, app.layout.work().runs_stepped - runs_stepped));
    note_page_facts(app, pane, doc);
    if (pane.paged_live)
        paginate_pane(app, pane, columns, request.width, cut_anew ? nullptr : &spent);
    app.layout.recycle(std::move(spent));
}

/// The row of a long table that a view keeps where it stands through its next layout: that of the text the
/// view keeps at its place, where it keeps one; else the caret's, where the caret is in sight there, so that
/// what is typed stays where it is; else the row at the view's top.
HeldRow row_to_hold(App& app, Pane& pane)
{
    const double top = pane.scroll_y;
    if (pane.anchor.valid)
        return pane.layout.boxes.row_at(top + pane.anchor.offset, top);
    if (const std::optional<double> caret = caret_doc_y(app, pane, pane.sel.active);
        caret && *caret >= top && *caret < top + usable_view_h(pane))
        if (HeldRow row = pane.layout.boxes.row_at(*caret, top); row.rows)
            return row;
    return pane.layout.boxes.row_at(top);
}

void layout_view(App& app, Pane& pane)
{
    Document& doc = doc_of(app, pane);
    // A caret with no selection is counted once, as counting may read all of a long paragraph.
    if (!pane.sel_checked.holds(doc, pane.sel)) {
        const bool collapsed = pane.sel.anchor == pane.sel.active;
        ensure_valid_caret(doc, pane.sel.active);
        if (collapsed)
            pane.sel.anchor = pane.sel.active;
        else
            ensure_valid_caret(doc, pane.sel.anchor);
        pane.sel_checked = {doc.stamp(), doc.root, pane.sel};
    }
    if (layout_sheet_pane(app, pane))
        return;
    pane.paged_live = pane_paged(app, pane) && pane.view_h >= kMinPagedHeight;
    if (!pane.paged_live)
        pane.pages.column.reset();
    // A place to keep, or a view scrolled down, needs the blocks above and below it where they lie. A view
    // laid out again in its first frame, as the chrome finds its own height, still shows its first screen.
    const bool first_screen = !pane.paged_live && (pane.height_hints.empty() || pane.layout.rough) &&
                              pane.scroll_y == 0 && !pane.anchor.valid;
    // Where the rows above a row of a long table move, as a letter that moves its columns moves them, the
    // view goes with that row: with the row of the text it keeps at its place, where it keeps one, as a view
    // of a document edited in another does, which then finds that text where the row has taken it.
    const bool holds_row = !pane.paged_live && !first_screen &&
                           (!pane.anchor.valid || pane.anchor.buffer == pane.buffer) &&
                           pane.layout_buf == pane.buffer && pane.scroll_y > 0;
    const LayoutViewport viewport = pane.paged_live ? LayoutViewport{} : viewport_of(pane);
    try {
        run_engine(app, pane, viewport, first_screen ? Reach::FirstScreen : Reach::Whole,
                   holds_row ? row_to_hold(app, pane) : HeldRow{});
        if (holds_row)
            pane.scroll_y += pane.layout.band_top - viewport.band_top();
    } catch (const std::exception& error) {
        std::cerr << "pane layout failed: " << error.what() << '\n';
        pane.layout = {};
        pane.pages.column.reset();
    }
}

/// Whether the view's layout is the pages of its buffer: they are never less than a page tall.
bool has_own_pages(const Pane& pane)
{
    return pane.layout_buf == pane.buffer && pane.layout.height > 0;
}

/// Whether the view at `scroll`, grown by `margin` at both ends, reaches beyond the band from `top` to
/// `bottom`.
bool reaches_beyond(const Pane& pane, double scroll, double margin, double top, double bottom)
{
    return scroll - margin < top || scroll + usable_view_h(pane) + margin > bottom;
}

/// Whether the view, grown by `margin` at both ends, reaches beyond what is laid out.
/// The offset that a page key takes the view to is not yet whole pixels: a pixel more keeps to its side.
constexpr double kPageAheadMargin = kBandEdge + 1;

bool leaves_band(const Pane& pane, double margin)
{
    const LayoutResult& layout = pane.layout;
    if (pane.paged_live)
        return !holds_spreads_around(pane, nearest_spread(pane));
    return layout.partial && reaches_beyond(pane, pane.scroll_y, margin, layout.band_top, layout.band_bottom);
}

/// Where the anchor's line now lies, and how far below the top of the view it is to stand.
struct AnchorSpot {
    double y = 0;
    double offset = 0;
};

std::optional<AnchorSpot> anchor_spot(App& app, Pane& pane, const ViewAnchor& anchor)
{
    // A view that has grown shorter still shows the line.
    const double lowest = usable_view_h(pane) - static_cast<double>(body_font(app, pane).height());
    if (const std::optional<double> y = caret_doc_y(app, pane, anchor.caret))
        return AnchorSpot{*y, std::min(anchor.offset, std::max(0.0, lowest))};
    // What was read is hidden now, as page chrome is in reader mode: the nearest block left comes to the top.
    const Document& doc = doc_of(app, pane);
    if (const std::optional<LayoutBox> block = pane.paged_live
                                                   ? paged_nearest_shown_block(doc, pane, anchor.caret.node)
                                                   : nearest_shown_block(doc, pane.layout, anchor.caret.node))
        return AnchorSpot{block->y, 0};
    return std::nullopt;
}

/// The scroll offset that puts a line at a height in the view. A block stepped over adds its height in
/// another order than one laid out, and so may stand a few billionths of a pixel elsewhere: a view that comes
/// as near to its end stands at it.
double scroll_to_spot(App& app, const Pane& pane, const AnchorSpot& spot)
{
    constexpr double kSliver = 1e-6;
    const double max_scroll = pane_max_scroll(app, pane);
    const double scroll = std::clamp(spot.y - spot.offset, 0.0, max_scroll);
    return max_scroll - scroll < kSliver ? max_scroll : scroll;
}

void restore_anchor(App& app, Pane& pane, const ViewAnchor& anchor)
{
    for (int attempt = 0; attempt < kMaxAnchorAttempts; ++attempt) {
        const std::optional<AnchorSpot> spot = anchor_spot(app, pane, anchor);
        if (!spot)
            return;
        if (pane.paged_live) {
            // A window of pages is placed again around the spread, without laying anything out.
            pane.scroll_y = spread_scroll(pane, spread_showing(pane, anchor.caret, spot->y));
            hold_spreads_around(pane, nearest_spread(pane));
            return;
        }
        pane.scroll_y = scroll_to_spot(app, pane, *spot);
        if (!leaves_band(pane, 0))
            return;
        layout_view(app, pane);
    }
}

bool same_place(const ViewAnchor& a, const ViewAnchor& b)
{
    return a.valid && b.valid && a.buffer == b.buffer && a.caret == b.caret;
}

/// Where the layout that brought the view to its kept place left it, which tells later whether it moved.
void note_landing(App& app, Pane& pane)
{
    KeptPlace& place = pane.kept_place;
    if (place.landed || !same_place(place.anchor, pane.anchor))
        return;
    place.landed = true;
    place.scroll_y = pane.scroll_y;
    place.sel = pane.sel;
    place.stamp = doc_of(app, pane).stamp();
}

/// The caret's anchor while its line is on the spread shown.
ViewAnchor caret_on_spread(App& app, Pane& pane)
{
    const Caret caret = pane.sel.active;
    if (const std::optional<double> y = caret_doc_y(app, pane, caret);
        y && spread_showing(pane, caret, *y) == nearest_spread(pane))
        return {pane.buffer, caret, *y - pane.scroll_y, true};
    return {};
}

/// The anchor of the text at the top. Pages cut anew begin elsewhere, and what one page showed may then
/// lie on two: in pages it is the caret while it is on the spread shown, for the reader or what moved the
/// view put it there (a match found, a link's target, a click), else what the spread opens with, text or a
/// picture: the point at the spread's top edge lies as near to the last line of the spread before. On the
/// last spread that is the last of the pages, so that the last page stays the last however the pages are cut
/// again, with what was written there.
ViewAnchor top_anchor(App& app, Pane& pane)
{
    if (pane.paged_live && pane.layout_buf == pane.buffer) {
        if (const ViewAnchor caret = caret_on_spread(app, pane); caret.valid)
            return caret;
        if (const std::optional<PagePlace> place =
                nearest_spread(pane) + 1 >= spread_count(pane) ? last_shown(pane) : spread_opening(pane))
            return {pane.buffer, place->caret, place->y - pane.scroll_y, true};
    }
    return view_anchor_at(app, pane, 0, 0);
}

void layout_in_place(App& app, Pane& pane)
{
    layout_view(app, pane);
    if (const double max_scroll = pane_max_scroll(app, pane);
        pane.layout.partial && !pane.paged_live && pane.scroll_y > max_scroll) {
        pane.scroll_y = max_scroll;
        layout_view(app, pane);
    }
    if (pane.anchor.valid && pane.anchor.buffer == pane.buffer) {
        restore_anchor(app, pane, pane.anchor);
        note_landing(app, pane);
    }
    pane.anchor.valid = false;
}

void refill_orphaned_tiles(App& app)
{
    for (int tile : {kMainView, kSplitView})
        if (!app.tabs.empty() && !find_buf(app, app.panes[tile].buffer))
            app.panes[tile].buffer = app.tabs.front();
}

}  // namespace

bool back_to_kept_place(App& app, Pane& pane)
{
    if (pane.anchor.valid || !at_kept_place(app, pane))
        return false;
    pane.anchor = pane.kept_place.anchor;
    return true;
}

bool at_kept_place(App& app, const Pane& pane)
{
    const KeptPlace& place = pane.kept_place;
    return place.landed && place.anchor.valid && place.anchor.buffer == pane.buffer &&
           pane.layout_buf == pane.buffer && place.scroll_y == pane.scroll_y && place.sel == pane.sel &&
           place.stamp == doc_of(app, pane).stamp();
}

double usable_view_h(const Pane& pane)
{
    constexpr int kMinHeight = 80;
    return static_cast<double>(std::max(pane.view_h, kMinHeight));
}

const Font& body_font(const App& app, const Pane& pane)
{
    const FontSet& fonts = pane.layout.fonts ? *pane.layout.fonts : app.fonts;
    return fonts.pick(FontRole::regular);
}

void take_first_page_counts(App& app)
{
    for (DocBuffer& buffer : app.buffers) {
        if (!buffer.first_counts || !buffer.first_counts->finished())
            continue;
        const std::shared_ptr<CountJob<PageTallies>> job = std::exchange(buffer.first_counts, {});
        buffer.kinds = std::move(job->tally.kinds);
        // Each view of the buffer follows the outline from these counts: the last one given them takes
        // them over, and only the views before it are given copies.
        Pane* last = nullptr;
        for (Pane& pane : app.panes)
            if (pane.buffer == buffer.id)
                last = &pane;
        for (Pane& pane : app.panes) {
            if (pane.buffer != buffer.id)
                continue;
            if (&pane == last)
                pane.section_memo.outline = std::move(job->tally.outline);
            else
                pane.section_memo.outline = job->tally.outline;
            pane.facts.stamp = 0;
            note_page_facts(app, pane, doc_of(app, pane));
        }
    }
}

void layout_panes(App& app)
{
    place_windows(app);
    refill_orphaned_tiles(app);
    place_centre_rows(app);
    for (int view : live_views(app)) {
        Pane& pane = app.panes[view];
        if (DocBuffer* buffer = find_buf(app, pane.buffer))
            buffer->unseen = false;
        // Lines broken at another width, or pages cut to another height, would show other text at the same
        // offset: the text at the top stays there, wherever the caret is.
        const bool new_width = std::exchange(pane.laid_w, pane.view_w) != pane.view_w;
        const bool new_height = std::exchange(pane.laid_h, pane.view_h) != pane.view_h;
        if (new_width || (new_height && pane.paged_live))
            keep_view_through_change(app, pane);
        layout_in_place(app, pane);
    }
    app.relayout = false;
    refresh_diff(app);
}

bool shows_first_screen(const App& app)
{
    return std::ranges::any_of(live_views(app), [&](int view) { return app.panes[view].layout.rough; });
}

void finish_first_screens(App& app)
{
    if (!shows_first_screen(app))
        return;
    // A view whose layout is no longer taken for a first screen is laid out in full.
    for (int view : live_views(app))
        app.panes[view].layout.rough = false;
    app.relayout = true;
    relayout_if_needed(app);
}

bool leaves_rows_out(const App& app)
{
    return std::ranges::any_of(live_views(app),
                               [&](int view) { return app.panes[view].layout.rows_left_out; });
}

void settle_rows_left_out(App& app)
{
    if (!leaves_rows_out(app))
        return;
    // Each view stays on the row it holds, as it did through the change.
    for (int view : live_views(app)) {
        Pane& pane = app.panes[view];
        pane.settles_rows = pane.layout.rows_left_out;
    }
    app.relayout = true;
    relayout_if_needed(app);
}

bool hands_on_little(const App& app)
{
    return std::ranges::any_of(live_views(app), [&](int view) { return app.panes[view].lays_out_again; });
}

bool lay_out_again_to_hand_on(App& app)
{
    if (!hands_on_little(app))
        return false;
    // Only the views that hand on little are laid out again: the others' layouts, as those beside a split in
    // pages are, already hand on all they hold, and would be made again alike. Of those whose layouts
    // estimated what they would measure at rest, one a frame measures a share of it, so that a key pressed
    // meanwhile waits for no more than that share.
    std::vector<int> views;
    bool settling = false;
    for (int view : live_views(app)) {
        const Pane& pane = app.panes[view];
        if (!pane.lays_out_again || (pane.layout.settles_later && std::exchange(settling, true)))
            continue;
        views.push_back(view);
    }
    // Twice, as a view's layouts take turns in two rooms: the first steps over what the one before measured,
    // a run at a time, and the second takes that over and leaves the first's room, as large as a layout of
    // the view now fills, for the letter's layout to write in. A view that measures what it estimated keeps
    // the text at its top where it stands, and has its second turn once it has measured all of it.
    std::vector<int> handed_on;
    for (int view : views) {
        Pane& pane = app.panes[view];
        if (pane.layout.settles_later)
            keep_view(app, pane);
        pane.settles_estimates = true;
        layout_in_place(app, pane);
        pane.settles_estimates = false;
        if (!pane.layout.settles_later)
            handed_on.push_back(view);
    }
    for (int view : handed_on) {
        Pane& pane = app.panes[view];
        pane.settles_estimates = true;
        layout_in_place(app, pane);
        pane.settles_estimates = false;
        // The layouts just made hand on what the next can take over, though the first of them stepped over
        // runs one at a time: the layout it took over from held none. Room that they leave mostly empty, as
        // the first look's, is given back now, not at the next key.
        pane.lays_out_again = false;
        app.layout.fit_room_for_boxes(pane.layout);
    }
    refresh_diff(app);
    return true;
}

void force_full_pane_layout(App& app, Pane& pane)
{
    if (pane.sheet.is_sheet)
        return;
    if (pane.paged_live) {
        // Pages are laid out whole. A view whose pages were dropped, as a jump to a place in the page drops
        // them, is paged again: its place is found only in its pages.
        if (!has_own_pages(pane))
            layout_view(app, pane);
        return;
    }
    try {
        run_engine(app, pane, {});
    } catch (const std::exception& error) {
        std::cerr << "force full layout failed: " << error.what() << '\n';
    }
}

void lay_out_band_at(App& app, Pane& pane, double y)
{
    if (pane.paged_live) {
        hold_spreads_around(pane, spread_at(pane, y));
        return;
    }
    if (pane.sheet.is_sheet)
        return;
    try {
        run_engine(app, pane, viewport_from(pane, std::max(0.0, y - usable_view_h(pane) / 2)));
    } catch (const std::exception& error) {
        std::cerr << "band layout failed: " << error.what() << '\n';
    }
}

void ensure_virtual_layout(App& app, Pane& pane)
{
    if (pane.paged_live) {
        hold_spreads_around(pane, nearest_spread(pane));
        return;
    }
    if (!leaves_band(pane, kBandEdge))
        return;
    // An anchor from an earlier step of the same frame would take this step back.
    pane.anchor.valid = false;
    keep_view(app, pane);
    app.relayout = true;
}

bool awaits_page_ahead(const App& app, const Pane& pane)
{
    return pane.moved_by_keys_alone && now_ticks() - app.last_event >= kCalmBeforePageAheadMs &&
           !pane.paged_live && !pane.sheet.is_sheet;
}

bool band_holds(const Pane& pane, double scroll)
{
    const LayoutResult& layout = pane.layout;
    return !layout.partial ||
           !reaches_beyond(pane, scroll, kPageAheadMargin, layout.band_top, layout.band_bottom);
}

void lay_out_bands_ahead(App& app)
{
    for (const int view : {kMainView, kSplitView}) {
        Pane& pane = app.panes[view];
        // The spread ahead that is painted before it is turned to stands in the window of pages.
        if (pane.paged_live && !(view == kSplitView && !app.split) && pane.layout_buf == pane.buffer)
            hold_spreads_around(pane, nearest_spread(pane));
        if ((view == kSplitView && !app.split) || app.relayout || pane.layout.rough ||
            !awaits_page_ahead(app, pane))
            continue;
        const std::optional<double> scroll = page_ahead_scroll(app, pane);
        const LayoutViewport around = viewport_of(pane);
        if (!scroll || band_holds(pane, *scroll) ||
            reaches_beyond(pane, *scroll, kPageAheadMargin, around.band_top(), around.band_bottom()))
            continue;
        keep_view(app, pane);
        app.relayout = true;
    }
}

void keep_view(App& app, Pane& pane)
{
    if (!pane.anchor.valid)
        pane.anchor = text_at_top(app, pane);
}

ViewAnchor text_at_top(App& app, Pane& pane)
{
    return pane.scroll_y > 0 ? top_anchor(app, pane) : ViewAnchor{};
}

void keep_views(App& app)
{
    for (int view : live_views(app))
        keep_view_through_change(app, app.panes[view]);
}

void keep_other_views(App& app, BufferId buffer)
{
    for (const int view : live_views(app))
        if (view != app.focus && app.panes[view].buffer == buffer)
            keep_view(app, app.panes[view]);
}

void keep_views_afresh(App& app)
{
    for (int view : live_views(app)) {
        Pane& pane = app.panes[view];
        keep_view(app, pane);
        pane.kept_place = {.anchor = pane.anchor};
    }
}

void keep_view_through_change(App& app, Pane& pane)
{
    if (!pane.anchor.valid)
        pane.anchor = place_to_keep(app, pane);
    pane.kept_place = {.anchor = pane.anchor};
}

ViewAnchor place_to_keep(App& app, Pane& pane)
{
    // Taken again from the text at the top, the place would creep a line at each change: the line that holds
    // it at one width or zoom begins before it at another.
    return at_kept_place(app, pane) ? pane.kept_place.anchor : text_at_top(app, pane);
}

ViewAnchor place_in_sight(App& app, Pane& pane)
{
    if (pane.layout_buf != pane.buffer)
        return {};
    const Caret caret = pane.sel.active;
    if (const std::optional<double> y = caret_doc_y(app, pane, caret);
        y && *y >= pane.scroll_y && *y < pane.scroll_y + static_cast<double>(pane.view_h))
        return {pane.buffer, caret, *y - pane.scroll_y, true};
    return text_at_top(app, pane);
}

ViewAnchor view_anchor_at(App& app, Pane& pane, double x, double y)
{
    if (pane.layout_buf != pane.buffer)
        return {};
    const std::optional<Caret> caret = nearest_caret(pane.layout, x, y + pane.scroll_y);
    const std::optional<double> caret_y = caret ? caret_doc_y(app, pane, *caret) : std::nullopt;
    if (!caret_y)
        return {};
    return {pane.buffer, *caret, *caret_y - pane.scroll_y, true};
}

std::optional<double> caret_doc_y(App& app, Pane& pane, const Caret& caret)
{
    const auto height = static_cast<double>(body_font(app, pane).size());
    if (pane.paged_live)
        return paged_caret_y(doc_of(app, pane), pane, caret, height);
    if (const CaretScreenPos pos = caret_screen_pos(pane.layout, caret, 0, height); pos.valid)
        return pos.y;
    if (const std::optional<LayoutBox> box = enclosing_block_box(doc_of(app, pane), pane.layout, caret.node))
        return box->y;
    return std::nullopt;
}

void invalidate_height_around(App& app, Pane& pane, NodeId node)
{
    pane.height_hints.forget(doc_of(app, pane), node);
}

void drop_height_hints_for_buf(App& app, BufferId buffer)
{
    for (Pane& pane : app.panes)
        if (pane.buffer == buffer)
            pane.height_hints.clear();
}

}  // namespace quorvel::app
