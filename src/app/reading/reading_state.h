#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/reading/paged_window.h"
#include "app/shell/ids.h"
#include "document/document.h"
#include "document/footnote_index.h"
#include "foundation/rect.h"
#include "foundation/rgba.h"
#include "layout/footnote_columns.h"
#include "layout/glyph_index.h"
#include "layout/layout_result.h"
#include "layout/layout_settings.h"
#include "layout/paginator.h"
#include "layout/sheet_layout.h"
#include "layout/sheet_memories.h"

namespace quorvel::app {

/// Where the parts of the bar below a paged view lie, computed afresh whenever it is asked about.
struct BarGeom {
    Rect bar;
    Rect prev_button;
    Rect next_button;
    Rect track;
    Rect page_label;  ///< Of no width where the label is left out, as `loc_label`.
    Rect loc_label;

    bool operator==(const BarGeom&) const = default;
};

/// All that the bar below a paged view shows: its parts, its two labels, which of its buttons can turn the
/// pages and has the pointer over it, and where its marker stands.
struct PageBarLook {
    BarGeom geom;
    std::string page_text;
    std::string loc_text;
    bool back = false;
    bool back_hot = false;
    bool on = false;
    bool on_hot = false;
    int marker_x = 0;
    bool dragged = false;

    bool operator==(const PageBarLook&) const = default;
};

/// The bar as it was last drawn, so that a frame in which it shows the same draws nothing of it.
struct PageBarPicture {
    PageBarLook look;
    std::uint64_t number = 0;  ///< Anew whenever the look changes.
};

/// How a view is cut into pages, while `Pane::paged_live` is set.
struct PagedView {
    int spread_columns = 1;
    double column_pitch = 0;
    double spread_height = 1;  ///< The scroll distance from one spread to the next.
    /// The pages where they are cut whole; where `column` holds the pages, the map of its cut is read.
    PageMap whole_map;
    PageSpec page_spec;  ///< The geometry that the pages were cut to.
    /// While set, the view's layout holds `window` of the pages alone, and the rest is asked of the column.
    std::shared_ptr<PagedColumn> column;
    PagedWindow window;
    PageBarPicture bar;

    /// The pages: those that the column was cut into, where it holds them, else `whole_map`.
    const PageMap& map() const;
};

/// A point of a page image, in fractions of its box.
struct SheetPoint {
    int page = kNoSheet;
    double fx = 0;
    double fy = 0;
};

/// A view of a document that consists of page images.
struct SheetViewState {
    BufferId built_for = kNoBuffer;
    std::string built_path;   ///< The buffer's address then; a navigation in the same buffer changes it.
    Stamp stamp = ~Stamp{0};  ///< Of the document from which `pages` was made.
    std::vector<SheetPage> pages;
    /// The nodes as `pages` last looked at them, and whether none of them was a page: then only an edit that
    /// makes or changes one can give the document pages, and one that does not is not walked again.
    SeenStamps seen;
    bool no_page_nodes = false;
    bool is_sheet = false;
    bool laid_out = false;

    SheetSettings settings;
    /// What leaving the grid returns to.
    SheetMode saved_mode = SheetMode::Single;
    SheetFit saved_fit = SheetFit::Page;
    double saved_zoom = 1;
    int grid_pick = kNoSheet;

    SheetLayout layout;
    SheetSettings last;  ///< With the size below, what `layout` was made for.
    int last_vw = -1;
    int last_vh = -1;
    double scroll_x = 0;
    int pending_page = kNoSheet;  ///< To show at the next layout.
    SheetPoint hold;              ///< To keep at the view point below through the next layout.
    double hold_vx = 0;
    double hold_vy = 0;

    std::string memory_key;
    SheetMemory remembered;

    SheetPoint pinch;
    double pinch_base = 1;
    double swipe_dx = 0;  ///< The part of a touch pan that scrolling did not take.
    double swipe_dy = 0;
    bool pressed = false;
    bool dragging = false;
    int last_x = 0;
    int last_y = 0;
    int press_x = 0;
    int press_y = 0;
};

/// Where the strip of a view is to be drawn in this frame, placed before the view's document was drawn.
struct PlacedStrip {
    Rect rect;                  ///< The view's, in the window.
    std::optional<int> height;  ///< None where no strip is drawn.
};

/// All that the pixels of a strip drawn in the window depend on, so that a frame that finds the strip drawn
/// the frame before as it would draw it now, and nothing drawn over it since, leaves it as it is.
struct StripLook {
    Rect rect;  ///< The view's, in the window.
    int top = 0;
    int height = 0;
    std::uint64_t arranged = 0;  ///< The strip's `FootnoteOverlay::arranged` when it was drawn.
    std::size_t hovered = 0;
    NodeId hovered_link = kNoNode;  ///< With its span, where the pointer is on a link in the strip.
    std::uint32_t hovered_span = 0;
    std::array<Rgba, 4> colors{};  ///< The page's ground and ink, the notes' ground and the mark's.
    double ui_scale = 0;

    bool operator==(const StripLook&) const = default;
};

/// The references in sight whose notes the document holds, with the band of the line that each stands on.
struct VisibleNotes {
    std::vector<std::string> keys;
    std::vector<Band> lines;
};

/// The references that a frame found in sight, and what it found them in: a frame of the same layout, band
/// and notes takes them as they stand, and one of a new layout asks the notes only of the keys it did not
/// meet in the same order before.
struct SeenReferences {
    std::uint64_t generation = 0;  ///< Of the layout; 0 for none.
    Band band;
    std::uint64_t note_changes = 0;  ///< Of the index of notes by label.
    /// The key of each reference in the order of their lines, and whether it names a note.
    std::vector<std::string> met;
    std::vector<bool> named;
    VisibleNotes notes;
};

/// The strip of footnotes at the foot of a view.
struct FootnoteOverlay {
    std::uint64_t generation = 0;  ///< With the width, that of the layout it was built for.
    int layout_width = 0;
    std::vector<std::string> keys;
    FootnoteColumns strip;
    /// What the strip was laid out from besides its keys and width, so that a layout of the document after
    /// an edit that left its notes as they were keeps it: the document as it stood, the fonts and the
    /// engine's settings; and whether the look of documents has changed since.
    Document source;
    const FontSet* fonts = nullptr;
    int body_size = 0;
    LayoutSettings settings;
    bool look_changed = true;
    /// The notes of the document shown, by label, kept up to date from what each edit changed.
    FootnoteIndex notes;
    SeenReferences seen;
    double top = 0;     ///< As last drawn, from the top of the view.
    double height = 0;  ///< 0 while no strip is shown.
    double strip_width = 0;
    std::optional<PlacedStrip> placed;
    /// Counts the strips laid out and the arrangements of their columns.
    std::uint64_t arranged = 0;
    /// The strip as the window shows it, and the frame of the window's copies that drew it there.
    std::optional<StripLook> drawn;
    std::uint64_t drawn_frame = 0;
};

struct ReadingState {
    SheetMemoryStore sheet_memories;
    Ticks last_page_turn = 0;
    int page_drag = kNoView;  ///< The view whose page marker is being dragged.
    /// Whether paged views hold a window of spreads around the one in sight, placed from the column that
    /// their pages are cut from, rather than all their pages.
    bool pages_in_windows = true;
};

}  // namespace quorvel::app
