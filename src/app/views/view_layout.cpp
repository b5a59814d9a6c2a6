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
#include "app/shell/frame_loop.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/text_zoom.h"
#include "app/views/view_layout_internal.h"
#include "app/views/view_modes.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "foundation/paths.h"
#include "layout/layout_work.h"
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
    /// What a key that looks far down the document asks of a view in pages: every piece of its column
    /// measured, none left on an estimate since its width stepped.
    Measured,
    /// A band in which every row of a long table is settled and every long cell's lines are broken, which the
    /// view's own layouts leave to the frames after them: it tells where a line far down a long cell lies.
    RowsSettled,
};

/// How many spreads below the one in sight a view in pages whose width steps lays out: a page key turns to
/// them before the rest is measured.
constexpr double kSpreadsMeasuredBelow = 3;
/// A block of a column of pages costs a share more than one below the band of a scrolling view: it is set in
/// glyphs, which the pieces hold, and the pages are cut again after it. A key need not wait for a share,
/// which gives way to it, so the share is as large as keeps a frame of it within a few tens of milliseconds
/// beside a split: each share also takes over every piece before it and cuts the pages again.
constexpr std::size_t kBlocksOfPagesAsBlocksOfAView = 2;

/// How much of its column a view in pages measures where not all of it: while its width steps, and until all
/// that a step estimated is measured, the pages in sight, those above them and a few spreads below, and
/// once input pauses (`Pane::settles_estimates`) a share more a layout. The pages in sight are those of the
/// place the view keeps, and of the caret, which the view may be brought to.
std::optional<PagesMeasured> measured_in_pages(const App& app, const Pane& pane, const LayoutResult& earlier,
                                               int columns, double width, Reach reach)
{
    const bool stepped =
        pane.pages.column && pane.layout_buf == pane.buffer && pane.pages.page_spec.column_pitch != width;
    if (reach == Reach::Measured || !(stepped || earlier.settles_later))
        return std::nullopt;
    const bool keeps_place = pane.anchor.valid && pane.anchor.buffer == pane.buffer;
    return PagesMeasured{
        .through = {keeps_place ? pane.anchor.caret.node : kNoNode, pane.sel.active.node},
        .beyond = kSpreadsMeasuredBelow * columns * std::max(1, pane.view_h),
        .blocks = pane.settles_estimates ? app.blocks_measured_in_a_frame / kBlocksOfPagesAsBlocksOfAView : 0,
        // A key, or a new size of the window, that comes meanwhile has its turn before the rest of the share.
        .input_waits = [] { return input_waits() || resize_waits(); },
    };
}

/// A layout that placed, or stepped over a run at a time, more blocks than this hands the next too little.
constexpr std::size_t kMostBlocksNotHandedOn = 4096;

/// How many of the boxes that a layout placed outside runs lie out of its band, counting no further than
/// past `most`: those in the band, as the cells of a wide row in sight are, every layout of the band places
/// again, whatever the one before handed on.
std::size_t boxes_beside_runs_out_of_band(const LayoutResult& layout, std::size_t most)
{
    const LayoutBoxes& boxes = layout.boxes;
    const bool whole = layout.band_top == 0 && layout.band_bottom == 0;
    std::size_t out = 0;
    std::size_t from = 0;
    const auto count_up_to = [&](std::size_t end) {
        if (from >= end)
            return;
        for (const LayoutBoxes::Kept& box : boxes.whole(from, end))
            if (whole || box.y + box.h <= layout.band_top || box.y >= layout.band_bottom)
                ++out;
    };
    for (const BoxRun& run : boxes.runs()) {
        if (out > most)
            return out;
        count_up_to(run.first);
        from = std::max<std::size_t>(from, run.end);
    }
    count_up_to(boxes.size());
    return out;
}

/// Whether a layout placed so many boxes outside runs and out of its band, or stepped over so many runs one
/// at a time, that the next one, taking over only what earlier layouts stepped over alike, would do all of
/// that again.
bool hands_on_little(const LayoutResult& layout, std::size_t runs_stepped)
{
    if (layout.rough)
        return false;
    if (runs_stepped > kMostBlocksNotHandedOn / 32)
        return true;
    std::size_t in_runs = 0;
    for (const BoxRun& run : layout.boxes.runs())
        in_runs += run.end - std::min(run.first, run.end);
    const std::size_t beside_runs = layout.boxes.size() - std::min(in_runs, layout.boxes.size());
    return beside_runs > kMostBlocksNotHandedOn &&
           boxes_beside_runs_out_of_band(layout, kMostBlocksNotHandedOn) > kMostBlocksNotHandedOn;
}

/// A column of pages that laid out more of its pieces than this, and took none over, was laid out whole,
/// as F8 lays it out.
constexpr std::size_t kMostPiecesNotHandedOn = 256;

/// Whether a layout of a column of pages was one of the whole column, given what the engine did before it:
/// it took none of its pieces over where they stood, and its room holds the rows of its tables as runs of
/// their own, which the next layout would let go of and take every piece over one by one. Laid out once
/// more when input pauses, it hands a letter pieces that it takes over a stretch at a time.
bool column_laid_out_whole(const LayoutWork& work, const LayoutWork& before)
{
    return work.pieces_taken_over == before.pieces_taken_over &&
           work.pieces_laid_out - before.pieces_laid_out > kMostPiecesNotHandedOn;
}

/// How many lines of long cells a frame that settles a table's rows breaks to measure them: about a
/// millisecond's worth, so that a letter typed meanwhile waits no longer than for that.
constexpr std::size_t kLinesMeasuredInAFrame = 1'000;

void run_engine(App& app, Pane& pane, LayoutViewport viewport, Reach reach = Reach::Whole, HeldRow held = {},
                std::optional<Caret> caret_line = std::nullopt)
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
    request.caret_line = caret_line;
    const bool settles = std::exchange(pane.settles_rows, false) || reach == Reach::RowsSettled;
    request.band_rows_first = !settles;
    // Rows are settled in two steps: their cells measured at their new rooms first, a long cell's measure
    // going on over as many frames as it takes, each breaking a bounded number of its lines, and then the
    // long cells' lines below the band.
    request.cells_to_band =
        reach != Reach::RowsSettled && settles && (!pane.settles_cells || pane.layout.cells_unsettled);
    if (request.cells_to_band)
        request.measure_lines = kLinesMeasuredInAFrame;
    pane.settles_cells = request.cells_to_band;
    // Pages cut to another size hold nothing where the new ones will, whose index takes nothing over.
    const bool cut_anew = pane.paged_live && !cut_as_before(pane, columns, request.width);
    if (pane.paged_live)
        request.pages = ColumnOfPages{
            .column_pitch = request.width,
            .measured = measured_in_pages(app, pane, earlier, columns, request.width, reach),
        };

    const Document& doc = doc_of(app, pane);
    const bool of_another_document = pane.layout_buf != pane.buffer;
    // The layout before is let go of once the pages are cut: where it was pages too, the new ones take over
    // the index of the glyphs that stand where they stood.
    const LayoutWork before = app.layout.work();
    LayoutResult spent = std::exchange(earlier, app.layout.layout(doc, request));
    // The window of pages in sight is kept until the new one is placed, which tells the glyphs it shares.
    const LayoutResult shown =
        whole || column ? std::exchange(pane.layout, std::move(earlier)) : LayoutResult{};
    pane.layout_buf = pane.buffer;
    const bool settles_later = pane.layout.settles_later;
    const std::uint32_t glyphs_estimated = pane.layout.glyphs_estimated;
    pane.lays_out_again = pane.paged_live
                              ? settles_later || column_laid_out_whole(app.layout.work(), before)
                              : settles_later || hands_on_little(pane.layout, app.layout.work().runs_stepped -
                                                                                  before.runs_stepped);
    note_page_facts(app, pane, doc);
    if (pane.paged_live) {
        paginate_pane(app, pane, columns, request.width, cut_anew ? nullptr : &spent,
                      column && !cut_anew ? &shown : nullptr);
        // The pages say what their column does: a view that estimated some of it measures the rest, and
        // counts what it estimated among the glyphs of its pages.
        pane.layout.settles_later = settles_later;
        pane.layout.glyphs_estimated = glyphs_estimated;
    }
    app.layout.recycle(std::move(spent));
    // The lines of a column of a document the view no longer shows, kept with the room of the pieces, hold
    // that document's glyphs for nothing: the room is kept for the next letter of the document shown.
    if (of_another_document)
        app.layout.let_go_of_room_of_pieces();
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

/// The offset that a page key takes the view to is not yet whole pixels: a pixel more keeps to its side.
constexpr double kPageAheadMargin = kBandEdge + 1;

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

/// Lays the view out; in pages, with `reach` as far as its column is measured.
void layout_view_reaching(App& app, Pane& pane, Reach reach)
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
        run_engine(app, pane, viewport, first_screen ? Reach::FirstScreen : reach,
                   holds_row ? row_to_hold(app, pane) : HeldRow{});
        if (holds_row)
            pane.scroll_y += pane.layout.band_top - viewport.band_top();
    } catch (const std::exception& error) {
        std::cerr << "pane layout failed: " << error.what() << '\n';
        pane.layout = {};
        pane.pages.column.reset();
    }
}

}  // namespace

void layout_view(App& app, Pane& pane)
{
    layout_view_reaching(app, pane, Reach::Whole);
}

bool leaves_band(const Pane& pane, double margin)
{
    const LayoutResult& layout = pane.layout;
    if (pane.paged_live)
        return !holds_spreads_around(pane, nearest_spread(pane));
    return layout.partial && reaches_beyond(pane, pane.scroll_y, margin, layout.band_top, layout.band_bottom);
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
        // Every view of the buffer follows the outline from these counts.
        buffer.outline = std::move(job->tally.outline);
        for (Pane& pane : app.panes) {
            if (pane.buffer != buffer.id)
                continue;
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
        // A column of pages hands on all its pieces at once.
        if (!pane.layout.settles_later && !pane.paged_live)
            handed_on.push_back(view);
        // A share lays out whole the blocks it measures, which the letters step over in runs: laid out once
        // more as they lay it out, the view leaves the next letter all of its flow to take over at once,
        // and the marks on its scrollbar as they stand, rather than every run below the share one at a time.
        else if (!pane.paged_live)
            layout_in_place(app, pane);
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
        // them, is paged again: its place is found only in its pages, as it is in those that its width
        // stepped into only once they are measured.
        if (!has_own_pages(pane) || pane.layout.settles_later)
            layout_view_reaching(app, pane, Reach::Measured);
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

void lay_out_settled_band_at(App& app, Pane& pane, double y, const Caret& caret)
{
    if (pane.paged_live || pane.sheet.is_sheet)
        return;
    try {
        run_engine(app, pane, viewport_from(pane, std::max(0.0, y - usable_view_h(pane) / 2)),
                   Reach::RowsSettled, {}, caret);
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
