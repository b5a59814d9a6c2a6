#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvel::app {

struct App;
struct Pane;

/// Which bookmarks, by their place in the list, point into a place of `page`: found once for each
/// generation of the bookmarks and each page, so that a change to the page reads only these.
const std::vector<std::size_t>& bookmarks_into(App& app, const std::string& page);

/// How many bookmarks point into the view's page.
int bookmarks_in_page(App& app, Pane& pane);

/// Finds the marked passages of the view anew, if something has changed.
void update_bookmark_marks(App& app, Pane& pane);
void update_annotation_marks(App& app, Pane& pane);

/// Selects the passage of an annotation.
void select_annotation(App& app, int view, const std::string& annotation_id);

}  // namespace quorvel::app
