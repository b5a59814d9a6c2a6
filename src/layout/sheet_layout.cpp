/*
 * Turns a document's page images into positioned boxes, as a grid of thumbnails or as rows of
 * pages, and answers scroll and hit questions about the result. The layout functions append pages
 * in their given order, so one page number indexes both `images` and `page_slot`, and the queries
 * rely on that. A slot has to be pushed before its pages, since a page records the latest slot.
 * Heading boxes come last because they read the finished slots and height.
 */
#include "layout/sheet_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>

#include "document/tree_walk.h"
#include "foundation/numbers.h"
#include "layout/glyph_geometry.h"

namespace quorvel {
namespace {

constexpr double kMinCellHeight = 24;

/// The width of a grid cell for its height: about that of a sheet of paper.
constexpr double kCellAspect = 0.78;

/// The top bit keeps these apart from the generations of the layout engine.
std::uint64_t next_generation()
{
    static std::uint64_t generation = std::uint64_t{1} << 63;
    // Raised before it is returned, so the first layout gets 2^63 + 1 and later ones differ from
    // it.
    return ++generation;
}

// The floor of 1 keeps a strongly shrunken page visible: 0.3 becomes 1, not 0.
double whole_pixels(double length)
{
    return std::max(std::round(length), 1.0);
}

// Keeps the page's proportions, so 800 by 1000 at height 500 gives 400. The page's height must not
// be zero.
double width_at_height(const SheetPage& page, double height)
{
    return static_cast<double>(page.width) * height / static_cast<double>(page.height);
}

std::span<const SheetPage> pages_of(std::span<const SheetPage> pages, SheetGroup group)
{
    return pages.subspan(static_cast<std::size_t>(group.first), static_cast<std::size_t>(group.count));
}

/// Adds the next page to the latest slot.
void add_page(SheetLayout& out, const SheetPage& page, LayoutBox place)
{
    place.node = page.node;
    out.boxes.push_back(place);
    out.images.push_back({.node = page.node,
                          .x = place.x,
                          .y = place.y,
                          .w = place.w,
                          .h = place.h,
                          .src = page.src,
                          .page_width = page.width,
                          .page_height = page.height});
    out.page_slot.push_back(static_cast<int>(out.slots.size()) - 1);
}

/// A page centred in its cell, standing on the cell's bottom edge.
LayoutBox thumbnail_in(const LayoutBox& cell, const SheetPage& page)
{
    // The tighter side sets the scale. In a cell of 78 by 100, a page of 200 by 100 gets min(1,
    // 0.39), becomes 78 by 39 and starts 61 below the cell's top.
    const auto width = static_cast<double>(page.width);
    const auto height = static_cast<double>(page.height);
    const double scale = std::min(cell.h / height, cell.w / width);
    const double w = whole_pixels(width * scale);
    const double h = whole_pixels(height * scale);
    return {.x = cell.x + std::round((cell.w - w) / 2), .y = cell.y + cell.h - h, .w = w, .h = h};
}

void lay_out_grid(SheetLayout& out, std::span<const SheetPage> pages, double thumb, const SheetGeometry& view)
{
    LayoutBox cell{.y = view.margin, .h = std::max(thumb, kMinCellHeight)};
    cell.w = std::round(kCellAspect * cell.h);
    const double pitch = cell.w + view.gap;
    const double row_height = cell.h + view.label + view.gap;

    // The last column has no gap after it, hence the one added to the room. With width 400, margin
    // 20, gap 10 and pitch 88, 370 / 88 leaves room for 4 columns. A view too narrow for one still
    // gets one, and the layout then grows wider than the view.
    out.columns = std::max(1, saturate<int>((view.view_width - 2 * view.margin + view.gap) / pitch));
    const double content = static_cast<double>(out.columns) * pitch - view.gap;
    out.width = std::max(content + 2 * view.margin, view.view_width);

    const auto total = static_cast<int>(pages.size());
    // Steps by the count of the slot just pushed, which is at least 1, so the loop ends: 10 pages
    // in 4 columns give rows of 4, 4 and 2.
    for (int first = 0; first < total; first += out.slots.back().count) {
        const SheetGroup row{first, std::min(out.columns, total - first)};
        // Starting half a gap early with the full row height makes the slots meet, so no position
        // between two rows falls outside both.
        out.slots.push_back({row.first, row.count, cell.y - view.gap / 2, row_height});
        cell.x = std::max(std::floor((view.view_width - content) / 2), view.margin);
        for (const SheetPage& page : pages_of(pages, row)) {
            add_page(out, page, thumbnail_in(cell, page));
            cell.x += pitch;
        }
        cell.y += row_height;
    }
    out.height = cell.y - view.gap + view.margin;
}

/// A group of pages brought to one height and scaled for the view.
struct Row {
    SheetGroup group;
    // Already rounded to whole pixels, in page order; `width` is their sum.
    std::vector<double> page_widths{};
    double width = 0;
    double height = 0;
};

double row_scale(double width, double height, const SheetSettings& settings, const SheetGeometry& view)
{
    if (settings.fit == SheetFit::Zoom)
        return settings.zoom;
    // The floors of 1 keep the scale positive when the margins use up the view. `height` has no
    // such floor and must be positive.
    const double to_width = std::max(view.view_width - 2 * view.margin, 1.0) / std::max(width, 1.0);
    const double to_height = std::max(view.view_height - 2 * view.margin, 1.0) / height;
    return settings.fit == SheetFit::Page ? std::min(to_width, to_height) : to_width;
}

Row scaled_row(std::span<const SheetPage> all, SheetGroup group, const SheetSettings& settings,
               const SheetGeometry& view)
{
    const std::span<const SheetPage> pages = pages_of(all, group);
    // The first page sets the common height, so a group must not be empty. Pages of 600 by 800 and
    // 500 by 400 become 600 and 1000 wide at height 800.
    const auto height = static_cast<double>(pages.front().height);
    double width = 0;
    for (const SheetPage& page : pages)
        width += width_at_height(page, height);
    const double scale = row_scale(width, height, settings, view);

    Row row{.group = group, .height = whole_pixels(scale * height)};
    for (const SheetPage& page : pages)
        row.page_widths.push_back(whole_pixels(scale * width_at_height(page, height)));
    // Sums the rounded widths, not the exact ones, so that pages placed side by side fill the row
    // exactly: two of 100.5 take 202, not 201.
    row.width = std::reduce(row.page_widths.begin(), row.page_widths.end());
    return row;
}

void place_row(SheetLayout& out, std::span<const SheetPage> pages, const Row& row, double top, bool rtl)
{
    const double left = std::round((out.width - row.width) / 2);
    auto width = row.page_widths.begin();
    double used = 0;
    for (const SheetPage& page : pages_of(pages, row.group)) {
        // Right to left, the first page takes the right end: with widths 300 and 500 in a row of
        // 800, the pages start at 500 and 0.
        const double x = left + (rtl ? row.width - used - *width : used);
        add_page(out, page, {.x = x, .y = top, .w = *width, .h = row.height});
        used += *width++;
    }
}

void lay_out_rows(SheetLayout& out, std::span<const SheetPage> pages, const SheetSettings& settings,
                  const SheetGeometry& view)
{
    // All rows are measured before one is placed, because centring needs the final width, which
    // the widest row may raise.
    std::vector<Row> rows;
    out.width = std::max(2 * view.margin, view.view_width);
    for (SheetGroup group : sheet_groups(pages, settings)) {
        rows.push_back(scaled_row(pages, group, settings, view));
        out.width = std::max(out.width, rows.back().width + 2 * view.margin);
    }

    const bool scrolls = settings.mode == SheetMode::Scroll;
    const double outer_margin = scrolls ? view.margin : 0;
    double y = outer_margin;
    for (const Row& row : rows) {
        // Outside scroll mode each slot fills at least the view and holds its own margins. With a
        // view height of 600 and margin 20, a row of 400 gets a slot of 600 and inset 100; a row
        // of 590 gets 630 and 20.
        const double slot_height =
            scrolls ? row.height : std::max(row.height + 2 * view.margin, view.view_height);
        const double inset = scrolls ? 0 : std::max(std::round((slot_height - row.height) / 2), view.margin);
        out.slots.push_back({row.group.first, row.group.count, y, slot_height});
        place_row(out, pages, row, y + inset, settings.rtl);
        out.height = y + slot_height + outer_margin;
        y += slot_height + (scrolls ? view.gap : 0);
    }
}

const SheetSlot& slot_of(const SheetLayout& layout, std::size_t page)
{
    return layout.slots[static_cast<std::size_t>(layout.page_slot[page])];
}

/// Gives each heading and section a flat box at the page that follows it, so that the outline leads there.
void add_heading_boxes(SheetLayout& out, const Document& doc, std::span<const SheetPage> pages)
{
    // Pages are matched in one pass, so they must come in document order and be reachable through
    // sections alone; a page not met holds the cursor, and later headings would all lead to it.
    // Headings after the last page lead to the bottom.
    std::size_t next_page = 0;
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        const bool pages_left = next_page < pages.size();
        if (node.kind == NodeKind::Heading || node.kind == NodeKind::Section)
            out.boxes.push_back(
                {.node = node.id, .y = pages_left ? slot_of(out, next_page).y : out.height, .w = out.width});
        else if (pages_left && node.id == pages[next_page].node)
            ++next_page;
        if (node.kind != NodeKind::Doc && node.kind != NodeKind::Section)
            walk.skip_children();
    }
}

}  // namespace

SheetLayout layout_sheets(const Document& doc, std::span<const SheetPage> pages,
                          const SheetSettings& settings, const SheetGeometry& geometry)
{
    SheetGeometry view = geometry;
    view.view_width = std::max(view.view_width, 1.0);
    view.view_height = std::max(view.view_height, 1.0);

    SheetLayout out;
    out.generation = next_generation();
    if (settings.mode == SheetMode::Grid)
        lay_out_grid(out, pages, settings.thumb, view);
    else
        lay_out_rows(out, pages, settings, view);
    add_heading_boxes(out, doc, pages);
    out.band_bottom = out.height;
    return out;
}

int sheet_slot_at(const SheetLayout& layout, double y)
{
    if (layout.slots.empty())
        return kNoSheet;
    // Needs slots in ascending `y`. Finds the first slot starting below the position and steps
    // back one, so a gap counts to the slot above it, and positions before the first slot give 0.
    const auto below = std::ranges::upper_bound(layout.slots, y, {}, &SheetSlot::y);
    return std::max(static_cast<int>(below - layout.slots.begin()) - 1, 0);
}

int sheet_current_page(const SheetLayout& layout, double scroll, double view_height)
{
    if (layout.images.empty())
        return kNoSheet;
    const double probe = scroll + view_height / 3;
    std::size_t page = 0;
    // Pages of one row share a bottom edge, so this stops at the first page of the row that
    // reaches past the probe, or at the last page when none does.
    while (page + 1 < layout.images.size() && layout.images[page].y + layout.images[page].h <= probe)
        ++page;
    return layout.columns > 1 ? static_cast<int>(page) : slot_of(layout, page).first;
}

double sheet_page_scroll(const SheetLayout& layout, int page, double offset)
{
    if (page < 0 || page >= std::ssize(layout.images))
        return 0;
    const PositionedImage& image = layout.images[static_cast<std::size_t>(page)];
    const SheetSlot& slot = slot_of(layout, static_cast<std::size_t>(page));
    // A page filling its slot scrolls to its own top less `offset`; a smaller one shows its whole
    // slot. The result is never negative.
    return std::max(image.h + kHalfPixel >= slot.h ? image.y - offset : slot.y, 0.0);
}

int sheet_page_at(const SheetLayout& layout, double x, double y)
{
    const auto hit = std::ranges::find_if(layout.images, [=](const PositionedImage& image) {
        // Right and bottom edges are excluded, so a point where two pages touch belongs to the
        // later one.
        return image.x <= x && x < image.x + image.w && image.y <= y && y < image.y + image.h;
    });
    return hit == layout.images.end() ? kNoSheet : static_cast<int>(hit - layout.images.begin());
}

}  // namespace quorvel
