#pragma once

#include <optional>

#include "app/shell/ids.h"
#include "document/caret.h"
#include "typeset/fonts/font.h"

namespace quorvel::app {

// A view is laid out only in a band around what it shows, and a reading anchor keeps its place meanwhile.

struct App;
struct Pane;
struct ViewAnchor;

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

/// Takes the reading anchor for the next layout, unless one is waiting or the view is at its top.
void keep_view(App& app, Pane& pane);
/// Has each view of a buffer but the focused one keep the text at its top through a change that the focused
/// view makes to it, as lines added or taken out above that text would move it.
void keep_other_views(App& app, BufferId buffer);
/// Takes the anchor of each view shown for a change to the chrome, the settings or the style, which leave
/// its text as it was: the place to keep, as through a change of size or zoom.
void keep_views(App& app);
/// Takes the text at the top of each view shown as the place to keep from now on, for a change to the text
/// that it shows (folds, another revision, reader mode, the page's regions moved to the panel), in which
/// the place that the changes before kept may no longer stand.
void keep_views_afresh(App& app);
/// Takes the anchor for a zoom step or a change of the view's size: the place to keep, unless one is waiting.
void keep_view_through_change(App& app, Pane& pane);
/// The place that a change of the view's size or zoom keeps, and that a page the view leaves keeps: the
/// place that the changes before kept while the reader has not moved the view since, else the text at the
/// top.
ViewAnchor place_to_keep(App& app, Pane& pane);
/// For a switch of what the view shows of its document, such as reader mode or pages: back before the reader
/// moves, the view is to return to the place that the switch before kept, which the text now at its top may
/// not hold. True when it is to.
bool back_to_kept_place(App& app, Pane& pane);
/// Whether the view stands where its kept place left it: a page turned, a scroll, a click, a link followed
/// or an edit each choose a new place.
bool at_kept_place(App& app, const Pane& pane);
/// The place that a view keeps through a change of its size, shown or not: the text at its top; in pages
/// the caret while it is on the spread shown, else the first text of the spread. None at the top of the
/// document, where the view stays.
ViewAnchor text_at_top(App& app, Pane& pane);
/// The place that both tiles of a new split keep, and a page handed to the other tile: the caret's line
/// while it is in sight, else the text at the top. None at the top of the document with the caret out of
/// sight.
ViewAnchor place_in_sight(App& app, Pane& pane);
/// The anchor at a point of the view's document area.
ViewAnchor view_anchor_at(App& app, Pane& pane, double x, double y);
/// The document y of a caret's line, or else of the nearest block around it that is laid out.
std::optional<double> caret_doc_y(App& app, Pane& pane, const Caret& caret);

/// Forgets the measured heights of a block and of those around it.
void invalidate_height_around(App& app, Pane& pane, NodeId node);
/// Forgets all measured heights in the views of a buffer.
void drop_height_hints_for_buf(App& app, BufferId buffer);

}  // namespace quorvel::app
