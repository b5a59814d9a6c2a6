#pragma once

#include <cstdint>
#include <optional>

#include "document/caret.h"
#include "document/document.h"
#include "foundation/rect.h"
#include "foundation/rgba.h"
#include "layout/layout_result.h"

// A spread is one row of pages that are shown together.

struct SDL_Renderer;

namespace quorvel::app {

struct App;
struct Pane;

/// Whether the view is read page by page, by its own choice or by default.
bool pane_paged(const App& app, const Pane& pane);
void set_paged(App& app, Pane& pane, bool on);

int page_bar_h(const App& app);

/// How many pages the view's next layout sets side by side.
int pane_page_columns(App& app, Pane& pane);

/// Cuts the view's fresh layout into pages; `earlier` is the view's pages before, if it was paged, and
/// `shown` the window of them that it showed, if it held one.
void paginate_pane(App& app, Pane& pane, int columns, double column_pitch,
                   const LayoutResult* earlier = nullptr, const LayoutResult* shown = nullptr);

/// The scroll offset at which a spread begins, and the spread at an offset.
double spread_scroll(const Pane& pane, unsigned spread);
unsigned spread_at(const Pane& pane, double y);

void page_goto_spread(App& app, Pane& pane, unsigned spread);

/// Turns by spreads. True when the view moved.
bool page_turn(App& app, Pane& pane, int delta);

/// What the page bar tells of the spread in sight. Pages and locations count from 1.
struct PageStatus {
    int first_page = 1;
    int last_page = 1;
    int page_count = 1;
    int location = 1;  ///< A location is a run of 128 glyphs.
    int location_count = 1;
    int percent = 0;  ///< Of the pages read, up to the last one in sight.

    bool operator==(const PageStatus&) const = default;
};

PageStatus page_status(const Pane& pane);

/// The spread nearest to the view's offset, and the number of spreads.
unsigned nearest_spread(const Pane& pane);
unsigned spread_count(const Pane& pane);

/// A place on the pages that the reader's place is kept by: one of text, or a block without text, as a
/// picture or a rule is, at its top.
struct PagePlace {
    Caret caret;
    double x = 0;
    double y = 0;
};

/// What the first page of the spread nearest to the view's offset opens with, in the order of reading:
/// its first text, picture or rule. None on a page that shows none of them.
std::optional<PagePlace> spread_opening(const Pane& pane);
/// The last text, picture or rule of the pages.
std::optional<PagePlace> last_shown(const Pane& pane);
/// The spread that shows a caret's block, whose line is at `y`: the block's own picture or rule, which a
/// block without text is shown by, decides; the box around it may begin at the foot of the page before.
unsigned spread_showing(const Pane& pane, const Caret& caret, double y);

/// Where the caret lands on the spread in sight, when the reader turns to it by a page key: the place of text
/// on it whose line is nearest to `y`, the first on a tie. A spread that shows no text, as one of a picture
/// alone, gives the first place after it, or the last before it at the end. None where the pages hold no
/// text. Only the text of blocks that hold text counts: a stretch's label is drawn as text, but is none of
/// its own.
std::optional<Caret> spread_landing(const Document& doc, const Pane& pane, double y);

/// Whether the view's layout holds the pages of the spread and of those beside it.
bool holds_spreads_around(const Pane& pane, unsigned spread);
/// Has the view's layout hold the spread and those beside it, where it holds a window of its pages that does
/// not. True when the window moved.
bool hold_spreads_around(Pane& pane, unsigned spread);

/// Where the caret's line stands on the view's pages, else the top of its block, wherever the window is.
std::optional<double> paged_caret_y(const Document& doc, const Pane& pane, const Caret& caret, double height);
/// The first piece of a block's box on the view's pages, wherever the window is.
std::optional<LayoutBox> paged_block_box(const Pane& pane, NodeId node);
/// The box of the block nearest to a node that the view's pages show, for a node that they hide.
std::optional<LayoutBox> paged_nearest_shown_block(const Document& doc, const Pane& pane, NodeId node);

/// A chevron of two-pixel strokes, centred in the rectangle.
void arrow_glyph(SDL_Renderer* renderer, const Rect& rect, bool right, Rgba color, std::uint8_t alpha);

}  // namespace quorvel::app
