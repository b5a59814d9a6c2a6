#pragma once

#include <span>
#include <vector>

#include "layout/layout_result.h"
#include "layout/sheet_model.h"

namespace quorvel {

/// The view in which sheets are laid out, in pixels.
struct SheetGeometry {
    double view_width = 0;
    double view_height = 0;
    double margin = 16;
    double gap = 12;   ///< Between scrolled pages, and between thumbnails.
    double label = 0;  ///< The height of the caption under a thumbnail.
};

/// One band of the layout: a page, a spread or a row of thumbnails.
struct SheetSlot {
    int first = 0;  ///< Its first page.
    int count = 0;
    double y = 0;
    double h = 0;
};

/// Pages at whole pixels. Picture k of the result is page k; its boxes are of pages, headings and sections.
struct SheetLayout : LayoutResult {
    std::vector<SheetSlot> slots;  ///< From the top down.
    std::vector<int> page_slot;    ///< The slot of each page.
    double width = 0;              ///< At least that of the view.
    int columns = 1;               ///< Of the grid.
};

inline constexpr int kNoSheet = -1;

/// Lays out the `sheet_pages` of a document.
SheetLayout layout_sheets(const Document& doc, std::span<const SheetPage> pages,
                          const SheetSettings& settings, const SheetGeometry& geometry);

/// The last slot that begins at or above `y`, else the first; `kNoSheet` without slots.
int sheet_slot_at(const SheetLayout& layout, double y);

/// The page a third of the way down the view, or the first of its spread; `kNoSheet` without pages.
int sheet_current_page(const SheetLayout& layout, double scroll, double view_height);

/// The scroll position that shows a page: `offset` above one that fills its slot, else the top of the slot.
double sheet_page_scroll(const SheetLayout& layout, int page, double offset);

/// The page whose picture holds a point, or `kNoSheet`.
int sheet_page_at(const SheetLayout& layout, double x, double y);

}  // namespace quorvel
