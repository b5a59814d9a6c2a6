#pragma once

#include <string>

namespace quorvel::app {

struct App;
struct Pane;

/// How many bookmarks point into the view's page.
int bookmarks_in_page(App& app, Pane& pane);

/// Finds the marked passages of the view anew, if something has changed.
void update_bookmark_marks(App& app, Pane& pane);
void update_annotation_marks(App& app, Pane& pane);

/// Selects the passage of an annotation.
void select_annotation(App& app, int view, const std::string& annotation_id);

}  // namespace quorvel::app
