#include "app/reading/sheet_view.h"

#include <algorithm>
#include <cmath>

#include "app/gallery/gallery_view.h"
#include "app/hypertext/view_address.h"
#include "app/reading/sheet_view_steps.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/pane.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "hypertext/locator.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr double kSheetMargin = 16;
constexpr double kSheetGap = 12;
constexpr double kZoomStep = 1.25;
/// A zoom this near to 1 is taken for 1.
constexpr double kZoomSnap = 0.04;
constexpr double kDefaultThumb = 200;
/// Turns that follow each other faster than this are one turn that a wheel or a key repeated.
constexpr Ticks kTurnRepeat = 140;

double view_height(const Pane& pane)
{
    return static_cast<double>(std::max(1, pane.view_h));
}

/// The box of a page in the layout, if it has one.
const PositionedImage* page_box(const Pane& pane, int page)
{
    const auto& images = pane.sheet.layout.images;
    if (page < 0 || static_cast<std::size_t>(page) >= images.size())
        return nullptr;
    return &images[static_cast<std::size_t>(page)];
}

int page_count(const Pane& pane)
{
    return static_cast<int>(pane.sheet.pages.size());
}

SheetMemory record_to_remember(const App& app, const Pane& pane)
{
    const SheetViewState& sheet = pane.sheet;
    SheetMemory record{sheet.settings, std::max(0, sheet_current(app, pane))};
    if (sheet.settings.mode == SheetMode::Grid) {
        record.settings.mode = sheet.saved_mode;
        record.settings.fit = sheet.saved_fit;
        record.settings.zoom = sheet.saved_zoom;
    }
    return record;
}

void remember_view(App& app, Pane& pane)
{
    SheetViewState& sheet = pane.sheet;
    if (!sheet.laid_out || sheet.memory_key.empty() || sheet.pending_page != kNoSheet || sheet.pressed)
        return;
    const SheetMemory record = record_to_remember(app, pane);
    if (record == sheet.remembered)
        return;
    sheet.remembered = record;
    app.sheet_memories.remember(sheet.memory_key, record, now_ticks());
}

/// What a view of a new document starts from: the defaults, or how it was read last time.
void start_reading(App& app, Pane& pane)
{
    SheetViewState& sheet = pane.sheet;
    sheet.settings = default_sheet_settings(sheet_pages_comic(sheet.pages));
    sheet.memory_key = parse_locator(pane_address(app, pane)).page;
    sheet.remembered = {sheet.settings, 0};
    if (const SheetMemory* memory = app.sheet_memories.find(sheet.memory_key)) {
        sheet.settings = memory->settings;
        sheet.remembered = *memory;
        if (memory->page >= 1 && memory->page < page_count(pane))
            sheet.pending_page = memory->page;
    }
}

/// Brings `no_page_nodes` up to date with the nodes that changed since it was last, which the first time are
/// all of them.
void note_page_nodes(SheetViewState& sheet, const Document& doc)
{
    const bool first = sheet.seen.table.size() == 0;
    bool page_seen = false;
    if (first) {
        // Every node is new: the kinds alone are read, at the speed of memory rather than a trip a piece.
        page_seen = doc.nodes.holds_kind(NodeKind::Page);
        sheet.seen.table = doc.nodes;
    } else {
        doc.nodes.catch_up(sheet.seen, [&](std::size_t index) {
            page_seen = page_seen || doc.nodes.kind(index) == NodeKind::Page;
        });
    }
    sheet.no_page_nodes = (first || sheet.no_page_nodes) && !page_seen;
}

void bring_pages_up_to_date(App& app, Pane& pane, const DocBuffer& buffer)
{
    SheetViewState& sheet = pane.sheet;
    // A navigation within the same buffer shows another document, which is remembered under its own address.
    if (sheet.built_for != pane.buffer || sheet.built_path != buffer.path) {
        sheet = {};
        sheet.built_for = pane.buffer;
        sheet.built_path = buffer.path;
    }
    const Document& doc = buffer.doc;
    if (sheet.stamp == doc.stamp())
        return;
    // Finding the pages reads the whole of a document of sections and headings alone, at every letter, though
    // only a page can make it a sheet.
    note_page_nodes(sheet, doc);
    const bool first = sheet.pages.empty();
    if (!sheet.no_page_nodes)
        sheet.pages = sheet_pages(doc);
    sheet.stamp = doc.stamp();
    if (first && !sheet.pages.empty())
        start_reading(app, pane);
    if (sheet.grid_pick >= page_count(pane))
        sheet.grid_pick = kNoSheet;
}

bool settings_changed(const Pane& pane, int width, int height)
{
    const SheetViewState& sheet = pane.sheet;
    return sheet.settings != sheet.last || width != sheet.last_vw || height != sheet.last_vh;
}

void place_after_layout(App& app, Pane& pane, bool same)
{
    SheetViewState& sheet = pane.sheet;
    if (sheet.pending_page != kNoSheet) {
        show_sheet_page(app, pane, sheet.pending_page);
    } else if (sheet.hold.page != kNoSheet) {
        if (const PositionedImage* box = page_box(pane, sheet.hold.page)) {
            pane.scroll_y = box->y + sheet.hold.fy * box->h - sheet.hold_vy;
            sheet.scroll_x = box->x + sheet.hold.fx * box->w - sheet.hold_vx;
            clamp_sheet_scroll(app, pane);
            const auto slot_index =
                static_cast<std::size_t>(sheet.layout.page_slot[static_cast<std::size_t>(sheet.hold.page)]);
            const SheetSlot& slot = sheet.layout.slots[slot_index];
            const bool one_screen =
                sheet.settings.mode == SheetMode::Single || sheet.settings.mode == SheetMode::Spread;
            if (one_screen && view_height(pane) + 0.5 >= slot.h)
                pane.scroll_y = slot.y;
        }
    } else if (!same) {
        sheet.scroll_x = std::max(0.0, (sheet.layout.width - sheet_usable_width(pane)) / 2);
        clamp_sheet_scroll(app, pane);
        return;
    }
    sheet.pending_page = kNoSheet;
    sheet.hold.page = kNoSheet;
    clamp_sheet_scroll(app, pane);
}

}  // namespace

double sheet_usable_width(const Pane& pane)
{
    const int width = pane.paged_live || pane.scrollbar_left ? pane.view_w : pane.view_w - kSbW;
    return static_cast<double>(std::max(1, width));
}

bool pane_sheet_doc(App& app, Pane& pane)
{
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    if (!buffer || buffer->placeholder) {
        pane.sheet.is_sheet = false;
        return false;
    }
    bring_pages_up_to_date(app, pane, *buffer);
    SheetViewState& sheet = pane.sheet;
    sheet.is_sheet = !sheet.pages.empty() && pane.cut_node == kNoNode && !pane_gallery(pane);
    if (sheet.is_sheet)
        remember_view(app, pane);
    return sheet.is_sheet;
}

bool layout_sheet_pane(App& app, Pane& pane)
{
    SheetViewState& sheet = pane.sheet;
    const bool same = sheet.laid_out && pane.layout_buf == pane.buffer;
    sheet.laid_out = false;
    if (!sheet.is_sheet || sheet.built_for != pane.buffer)
        return false;
    const double width = sheet_usable_width(pane);
    const double height = view_height(pane);
    const int whole_width = static_cast<int>(width);
    const int whole_height = static_cast<int>(height);
    if (same && sheet.hold.page == kNoSheet && sheet.pending_page == kNoSheet &&
        settings_changed(pane, whole_width, whole_height)) {
        sheet.laid_out = true;  // the hold is measured on the layout before
        hold_sheet_point(pane, width / 2, sheet.settings.mode == SheetMode::Scroll ? height / 2 : 0);
        sheet.laid_out = false;
    }

    pane.paged = false;
    pane.paged_live = false;
    const SheetGeometry geometry{
        .view_width = width,
        .view_height = height,
        .margin = kSheetMargin,
        .gap = kSheetGap,
        .label = sheet.settings.mode == SheetMode::Grid ? static_cast<double>(app.ui_font.height() + 8) : 0.0,
    };
    const Document& doc = buf(app, pane.buffer).doc;
    sheet.layout = layout_sheets(doc, sheet.pages, sheet.settings, geometry);
    pane.layout = sheet.layout;
    pane.layout_buf = pane.buffer;
    sheet.laid_out = true;
    sheet.last = sheet.settings;
    sheet.last_vw = whole_width;
    sheet.last_vh = whole_height;
    place_after_layout(app, pane, same);
    return true;
}

int sheet_bar_h(const App& app, const Pane& pane)
{
    const int width = pane.view_w + (pane.scrollbar_left ? kSbW : 0);
    if (width <= 0 || !pane.sheet.is_sheet || app.chrome_hidden || app.media_fullscreen)
        return 0;
    return static_cast<int>(std::lroundf(app.ui_scale * 26 + 6));
}

int sheet_current(const App&, const Pane& pane)
{
    const SheetViewState& sheet = pane.sheet;
    if (!sheet.laid_out || sheet.pages.empty())
        return kNoSheet;
    if (sheet.settings.mode == SheetMode::Grid && sheet.grid_pick >= 0)
        return std::min(sheet.grid_pick, page_count(pane) - 1);
    return sheet_current_page(sheet.layout, pane.scroll_y, view_height(pane));
}

void sheet_zoom(App& app, Pane& pane, int steps, double x, double y)
{
    if (pane.sheet.laid_out)
        zoom_sheets(app, pane, steps, x, y);
}

void clamp_sheet_scroll(App& app, Pane& pane)
{
    pane.scroll_y = std::clamp(pane.scroll_y, 0.0, std::max(0.0, pane_max_scroll(app, pane)));
    const double room = std::max(0.0, pane.sheet.layout.width - sheet_usable_width(pane));
    pane.sheet.scroll_x = std::clamp(pane.sheet.scroll_x, 0.0, room);
}

void show_sheet_page(App& app, Pane& pane, int page)
{
    if (pane.sheet.pages.empty())
        return;
    page = std::clamp(page, 0, page_count(pane) - 1);
    pane.scroll_y = sheet_page_scroll(pane.sheet.layout, page, kSheetMargin);
    if (const PositionedImage* box = page_box(pane, page))
        pane.sheet.scroll_x = box->x + box->w / 2 - sheet_usable_width(pane) / 2;
    clamp_sheet_scroll(app, pane);
}

void turn_sheets(App& app, Pane& pane, int delta)
{
    SheetViewState& sheet = pane.sheet;
    if (!sheet.laid_out || sheet.pages.empty())
        return;
    const double height = view_height(pane);
    if (sheet.settings.mode == SheetMode::Grid) {
        const int page = std::clamp(sheet_current(app, pane) + delta, 0, page_count(pane) - 1);
        sheet.grid_pick = page;
        const SheetSlot& row =
            sheet.layout
                .slots[static_cast<std::size_t>(sheet.layout.page_slot[static_cast<std::size_t>(page)])];
        if (pane.scroll_y > row.y)
            pane.scroll_y = row.y;
        if (row.y + row.h > pane.scroll_y + height)
            pane.scroll_y = row.y + row.h - height;
        clamp_sheet_scroll(app, pane);
        return;
    }
    const int current = std::max(0, sheet_current_page(sheet.layout, pane.scroll_y, height));
    if (sheet.settings.mode == SheetMode::Scroll) {
        show_sheet_page(app, pane, current + delta);
        return;
    }
    const int slots = static_cast<int>(sheet.layout.slots.size());
    const int slot =
        std::clamp(sheet.layout.page_slot[static_cast<std::size_t>(current)] + delta, 0, slots - 1);
    show_sheet_page(app, pane, sheet.layout.slots[static_cast<std::size_t>(slot)].first);
}

void scroll_or_turn(App& app, Pane& pane, double dy, bool repeat_guard)
{
    SheetViewState& sheet = pane.sheet;
    const SheetMode mode = sheet.settings.mode;
    if (mode == SheetMode::Scroll || mode == SheetMode::Grid) {
        pane.scroll_y += dy;
        clamp_sheet_scroll(app, pane);
        return;
    }
    const int index = sheet_slot_at(sheet.layout, pane.scroll_y + 0.5);
    if (index == kNoSheet)
        return;
    const double height = view_height(pane);
    const SheetSlot& slot = sheet.layout.slots[static_cast<std::size_t>(index)];
    const double top = slot.y;
    const double bottom = std::max(top, slot.y + slot.h - height);
    const bool forward = dy > 0;
    if (forward ? pane.scroll_y < bottom - 0.5 : pane.scroll_y > top + 0.5) {
        pane.scroll_y = std::clamp(pane.scroll_y + dy, top, bottom);
        return;
    }
    const Ticks now = now_ticks();
    if (repeat_guard && static_cast<Ticks>(now - app.last_page_turn) <= kTurnRepeat)
        return;
    app.last_page_turn = now;
    const int next = index + (forward ? 1 : -1);
    if (next < 0 || next >= static_cast<int>(sheet.layout.slots.size()))
        return;
    const SheetSlot& target = sheet.layout.slots[static_cast<std::size_t>(next)];
    pane.scroll_y = forward ? target.y : std::max(target.y, target.y + target.h - height);
    clamp_sheet_scroll(app, pane);
}

void hold_sheet_point(Pane& pane, double vx, double vy)
{
    SheetViewState& sheet = pane.sheet;
    if (!sheet.laid_out)
        return;
    const double cx = vx + sheet.scroll_x;
    const double cy = vy + pane.scroll_y;
    int page = sheet_page_at(sheet.layout, cx, cy);
    if (page == kNoSheet)
        page = sheet_current_page(sheet.layout, pane.scroll_y, view_height(pane));
    const PositionedImage* box = page_box(pane, page);
    if (!box || box->w <= 0 || box->h <= 0)
        return;
    sheet.hold = {page, (cx - box->x) / box->w, (cy - box->y) / box->h};
    sheet.hold_vx = vx;
    sheet.hold_vy = vy;
}

void set_sheet_mode(App& app, Pane& pane, SheetMode mode)
{
    SheetViewState& sheet = pane.sheet;
    int current = kNoSheet;
    if (sheet.laid_out && !sheet.pages.empty())
        current = sheet.settings.mode == SheetMode::Grid && sheet.grid_pick >= 0
                      ? std::min(sheet.grid_pick, page_count(pane) - 1)
                      : sheet_current_page(sheet.layout, pane.scroll_y, view_height(pane));
    const SheetFit fit_for_mode = mode == SheetMode::Scroll ? SheetFit::Width : SheetFit::Page;
    if (mode == SheetMode::Grid) {
        sheet.saved_mode = sheet.settings.mode;
        sheet.saved_fit = sheet.settings.fit;
        sheet.saved_zoom = sheet.settings.zoom;
        sheet.grid_pick = current;
    } else if (sheet.settings.mode == SheetMode::Grid && mode == sheet.saved_mode) {
        sheet.settings.fit = sheet.saved_fit;
        sheet.settings.zoom = sheet.saved_zoom;
    } else {
        sheet.settings.fit = fit_for_mode;
    }
    sheet.settings.mode = mode;
    sheet.pending_page = current;
    app.relayout = true;
}

void zoom_sheets(App& app, Pane& pane, int steps, double x, double y)
{
    hold_sheet_point(pane, x - static_cast<double>(pane.view_x), y - static_cast<double>(pane.view_y));
    SheetSettings& settings = pane.sheet.settings;
    const double factor = std::pow(kZoomStep, static_cast<double>(steps));
    if (settings.mode == SheetMode::Grid) {
        settings.thumb =
            steps == 0 ? kDefaultThumb : std::clamp(settings.thumb * factor, kMinSheetThumb, kMaxSheetThumb);
    } else if (steps != 0) {
        double scale = settings.zoom;
        const PositionedImage* box = page_box(pane, sheet_current(app, pane));
        if (box && box->page_width > 0)
            scale = box->w / static_cast<double>(box->page_width);
        settings.fit = SheetFit::Zoom;
        settings.zoom = std::clamp(scale * factor, kMinSheetZoom, kMaxSheetZoom);
        if (std::abs(settings.zoom - 1) <= kZoomSnap)
            settings.zoom = 1;
    } else {
        settings.fit = settings.mode == SheetMode::Scroll ? SheetFit::Width : SheetFit::Page;
    }
    app.relayout = true;
}

}  // namespace quorvel::app
