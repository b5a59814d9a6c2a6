#pragma once

#include "foundation/rect.h"

// Where the parts of a gallery view lie, shared by its input and its drawing. Points are in window pixels.

namespace quorvel {
struct Image;
}

namespace quorvel::app {

struct App;
struct GalleryView;
struct Pane;

enum class GalleryZone { Image, Up, Previous, Next, GridButton };

/// The room for the picture, above the lines of its caption and key hints.
Rect picture_area(const App& app, const Pane& pane);

/// Whether a window point lies in the view.
bool in_view(const Pane& pane, int x, int y);

/// The scale at which the whole picture fits its area, which may enlarge it.
float fit_scale(const Rect& area, const Image& image);

/// The scale at which the image is shown: its zoom, else the fit that never enlarges.
float display_scale(const GalleryView& gallery, const Rect& area, const Image& image);

Rect picture_rect(const GalleryView& gallery, const Rect& area, const Image& image);

/// Keeps a zoomed picture from being pushed off its area.
void clamp_pan(GalleryView& gallery, const Rect& area, const Image& image, float scale);

/// The width of the bands at the sides that step through the pictures.
int side_band_width(const Pane& pane);
/// The height of the strip at the top that goes up.
int up_strip_height(const App& app, const Pane& pane);
Rect grid_button(const App& app, const Pane& pane);
/// The middle half of the top of a grid, which goes up.
Rect grid_up_strip(const App& app, const Pane& pane);

GalleryZone zone_at(const App& app, const Pane& pane, int x, int y);

/// The picture of the single-picture view, once it is loaded.
const Image* loaded_image(App& app, Pane& pane);

/// The view that shows one picture under a point, or `kNoView`.
int image_view_at(App& app, int x, int y);
/// The view whose grid has its up strip under a point, or `kNoView`.
int grid_up_at(App& app, int x, int y);

}  // namespace quorvel::app
