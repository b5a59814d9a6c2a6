#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Points and rectangles are measured from the left of the page and the top of the view.

namespace quorvel::app {

struct AnnotationMark;
struct App;
struct BookmarkMark;
struct Pane;

struct MarginIcon {
    std::size_t index = 0;  ///< Of its mark, in the view's list.
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
};

/// Whether the view's marks were found for its present buffer and layout.
bool bookmark_marks_fresh(const Pane& pane);
bool annotation_marks_fresh(const Pane& pane);

std::vector<MarginIcon> bookmark_icons(App& app, Pane& pane);
std::vector<MarginIcon> annotation_icons(App& app, Pane& pane);

/// The mark whose icon is under the point, or null.
const BookmarkMark* bookmark_icon_at(App& app, Pane& pane, double x, double y);
const AnnotationMark* annotation_icon_at(App& app, Pane& pane, double x, double y);

/// Selects the passage of the bookmark with this address.
void select_bookmark(App& app, int view, const std::string& address);

}  // namespace quorvel::app
