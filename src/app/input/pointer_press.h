#pragma once

namespace quorvel::app {

struct AnnotationMark;
struct App;

/// Takes a press of the left button at a point of the window.
void pointer_left_down(App& app, int x, int y, bool chrome_wants_mouse);

/// Selects an annotated passage and shows it in the Annotations window, as a press on its icon does.
void open_annotation(App& app, int view, const AnnotationMark& mark);

/// Takes hold of the divider between the tiles, at a point that lies on it.
void tile_split_press(App& app, int x, int y);

}  // namespace quorvel::app
