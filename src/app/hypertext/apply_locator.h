#pragma once

#include "document/document.h"
#include "hypertext/locator.h"
#include "hypertext/resolve_locator.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Makes a view show the cuts and the point of a locator, within the page that it already has.
void apply_locator(App& app, int view, Locator locator);

/// Resolves a locator in the document of a view's buffer, and says in the status line what it had to drop.
ResolvedLocator resolve_for_view(App& app, Pane& pane, Locator& locator);

/// Makes a locator, without its page, that of a view which is to show a document derived from its buffer's.
void show_derived_document(App& app, Pane& pane, Document doc, Locator locator);

/// Has a view whose whole document has changed begin at its top.
void restart_view(App& app, Pane& pane);

/// Scrolls to a place, even one that no caret can stand at, and leaves the selection alone.
void scroll_place_to_top(App& app, Pane& pane, const Caret& place);

/// Resolves the view's locator again after its document has changed.
void refresh_pane_locator(App& app, Pane& pane);

/// Has the passages that a view's locator points at follow the edits of its document since they were found:
/// they are found again, as the locator names them now, or are none once it names none. The locator itself
/// keeps all of its selectors, so that an undo brings back what the edit took.
void follow_point_ranges(App& app, Pane& pane);

}  // namespace quorvel::app
