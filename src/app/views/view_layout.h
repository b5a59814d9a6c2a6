#pragma once

#include "app/shell/ids.h"
#include "document/caret.h"
#include "typeset/fonts/font.h"

namespace quorvel::app {

// A view is laid out only in a band around what it shows, and keeps its place meanwhile (`view_places.h`).

struct App;
struct Pane;

/// The height that a view counts as having when it is scrolled: never very small.
double usable_view_h(const Pane& pane);
/// The regular font of the view's layout.
const Font& body_font(const App& app, const Pane& pane);

/// Places the windows and the tiles, and lays out every live view.
void layout_panes(App& app);
/// Whether a view shows a layout of its first screen alone, which is to be made in full in the next frame.
bool shows_first_screen(const App& app);
/// Lays out in full, before any input of the frame reads them, the views whose layout served only their
/// first screen.
void finish_first_screens(App& app);
/// Whether a view's layout gave a long table's rows in its band the heights that a change gave them, and
/// left others with those they had.
bool leaves_rows_out(const App& app);
/// Lays out again, with every row's height, the views whose layouts left some out.
void settle_rows_left_out(App& app);
/// Whether a view's layout could hand the next one none of its blocks where they lie.
bool hands_on_little(const App& app);
/// Lays out once more the views whose layouts could hand the next one none of their blocks, so that the
/// layout of a letter takes over those of this one, as a letter's takes over the one before. Answers
/// whether it laid any out.
bool lay_out_again_to_hand_on(App& app);

/// Hands each first count of a long document that is done to its buffer and to the views that show it,
/// whose page facts are then found again.
void take_first_page_counts(App& app);
/// Lays out the whole of a view's document at once. A paged view is laid out whole already, and is laid out
/// again only where its pages were dropped.
void force_full_pane_layout(App& app, Pane& pane);
/// Lays out the band of a view's document that a view centred on `y` shows, unless the view is paged.
void lay_out_band_at(App& app, Pane& pane, double y);
/// The same with every row of a long table given the height its columns give it, which the view's own
/// layouts leave to later frames: the layout then says where `caret`'s line lies, though it sets in glyphs
/// only the band's. A long cell whose text was measured whole at its room breaks only the lines of the band
/// and down to the caret from the places its measure kept; any other has all its lines broken.
void lay_out_settled_band_at(App& app, Pane& pane, double y, const Caret& caret);
/// Asks for a layout when the view has been scrolled near the edge of its band.
void ensure_virtual_layout(App& app, Pane& pane);

/// Once input has paused for this long after keys that only moved a view, as a reader's page keys do, the
/// page that the next such key would show is made ready: while a key repeats, each frame moves the view,
/// and a page made ready would mostly be thrown away.
inline constexpr Ticks kCalmBeforePageAheadMs = 100;
/// Whether a page is to be made ready ahead of the view now: keys alone last moved it, as a reader pages
/// on, input has paused since, and it scrolls through a document.
bool awaits_page_ahead(const App& app, const Pane& pane);
/// Whether the band that the view has laid out holds the view scrolled to `scroll`, with the margin that a
/// layout keeps around it.
bool band_holds(const Pane& pane, double scroll);
/// Lays out again the band around each view that awaits a page ahead, keeping it where it stands, where
/// that page would come near the edge of the band it has: the key would lay the band out again and find
/// the page made ready from the layout before.
void lay_out_bands_ahead(App& app);

/// Forgets the measured heights of a block and of those around it.
void invalidate_height_around(App& app, Pane& pane, NodeId node);
/// Forgets all measured heights in the views of a buffer.
void drop_height_hints_for_buf(App& app, BufferId buffer);

}  // namespace quorvel::app
