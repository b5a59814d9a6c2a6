#pragma once

#include <optional>

#include "app/shell/ids.h"
#include "document/caret.h"

namespace quorvel::app {

// A view keeps its place across layouts by a reading anchor: a caret and how far below the view's top its
// line stands. A change of size, zoom or text takes one, and the next layout brings the line back there.

struct App;
struct Pane;
struct ViewAnchor;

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

}  // namespace quorvel::app
