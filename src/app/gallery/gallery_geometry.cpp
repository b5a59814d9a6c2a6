/*
 * Turns a pane's view rectangle into the places where the gallery's picture, bands, strip and
 * button lie, and answers which of them a point hits. A picture goes from picture_area through
 * display_scale to picture_rect, while clamp_pan limits the offset that picture_rect adds. Hit
 * tests start from the view under the point and then check what that view shows. Sizes are raised
 * to at least 1, so tiny views still give usable rectangles.
 */
#include "app/gallery/gallery_geometry.h"

#include <algorithm>

#include "app/gallery/gallery_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/central_area.h"
#include "app/views/pane.h"
#include "app/windows/window_pointer.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr int kMargin = 16;
constexpr int kGridButton = 36;
constexpr int kGridButtonInset = 8;
// Compared after scaling, so this floor stays 32 window pixels at each UI scale.
constexpr int kMinUpStrip = 32;
constexpr int kUpStrip = 44;
/// A view wider than this gets side bands of an eighth of its width, and a narrower one 40 pixels.
constexpr int kWideView = 327;
constexpr int kNarrowBand = 40;

Rect view_rect(const Pane& pane)
{
    return {pane.view_x, pane.view_y, std::max(1, pane.view_w), std::max(1, pane.view_h)};
}

/// The view under a point, unless a floating window's frame is there.
int view_under(App& app, int x, int y)
{
    if (over_float_chrome(app, x, y))
        return kNoView;
    return pane_at(app, static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

bool in_view(const Pane& pane, int x, int y)
{
    return Rect{pane.view_x, pane.view_y, pane.view_w, pane.view_h}.contains(x, y);
}

// The smaller ratio wins, so neither side overflows: a 1600 by 900 image in an 800 by 600 area
// gives min(0.5, 0.67) = 0.5. The image's sides must not be zero, which loaded_image ensures.
float fit_scale(const Rect& area, const Image& image)
{
    return std::min(static_cast<float>(area.w) / static_cast<float>(image.width),
                    static_cast<float>(area.h) / static_cast<float>(image.height));
}

Rect picture_area(const App& app, const Pane& pane)
{
    const Rect view = view_rect(pane);
    const int margin = scaled(kMargin, app.ui_scale);
    const int lines = 2 * app.ui_font.height();
    return {view.x + margin, view.y + margin, std::max(1, view.w - 2 * margin),
            std::max(1, view.h - 2 * margin - lines)};
}

float display_scale(const GalleryView& gallery, const Rect& area, const Image& image)
{
    if (gallery.zoom > 0)
        return gallery.zoom;
    return std::min(fit_scale(area, image), 1.0f);
}

Rect picture_rect(const GalleryView& gallery, const Rect& area, const Image& image)
{
    const float scale = display_scale(gallery, area, image);
    const float width = static_cast<float>(image.width) * scale;
    const float height = static_cast<float>(image.height) * scale;
    return {static_cast<int>(static_cast<float>(area.x) + static_cast<float>(area.w) * 0.5f + gallery.pan_x -
                             width * 0.5f),
            static_cast<int>(static_cast<float>(area.y) + static_cast<float>(area.h) * 0.5f + gallery.pan_y -
                             height * 0.5f),
            std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height))};
}

// The pan may reach half of what sticks out on each axis: 1000 pixels at scale 2 in an area 800
// wide allow -600 to 600. An axis that fits has a reach of 0 and stays centred.
void clamp_pan(GalleryView& gallery, const Rect& area, const Image& image, float scale)
{
    const float reach_x =
        std::max(0.0f, (static_cast<float>(image.width) * scale - static_cast<float>(area.w)) * 0.5f);
    const float reach_y =
        std::max(0.0f, (static_cast<float>(image.height) * scale - static_cast<float>(area.h)) * 0.5f);
    gallery.pan_x = std::clamp(gallery.pan_x, -reach_x, reach_x);
    gallery.pan_y = std::clamp(gallery.pan_y, -reach_y, reach_y);
}

int side_band_width(const Pane& pane)
{
    if (pane.view_w <= 5)
        return 1;
    const int width = std::max(1, pane.view_w);
    // A third of the width is the upper limit, so some middle is left: a view 90 wide gets 30, one
    // 300 wide gets 40, and one 800 wide gets 100.
    return std::min(width / 3, pane.view_w > kWideView ? width / 8 : kNarrowBand);
}

int up_strip_height(const App& app, const Pane& pane)
{
    return std::min(std::max(1, pane.view_h), std::max(kMinUpStrip, scaled(kUpStrip, app.ui_scale)));
}

Rect grid_button(const App& app, const Pane& pane)
{
    const int size = scaled(kGridButton, app.ui_scale);
    const int inset = scaled(kGridButtonInset, app.ui_scale);
    return {pane.view_x + std::max(1, pane.view_w) - inset - size, pane.view_y + inset, size, size};
}

Rect grid_up_strip(const App& app, const Pane& pane)
{
    int width = pane.view_w;
    if (!pane.paged_live && !pane.scrollbar_left)
        width -= kSbW;
    width = std::max(1, width);
    // Offset and width both use the same rounded quarter, which keeps the strip centred: a width
    // of 800 gives 200 to 600.
    return {pane.view_x + width / 4, pane.view_y, std::max(1, width - 2 * (width / 4)),
            up_strip_height(app, pane)};
}

// The order settles overlaps: the button beats the Next band and the top strip in its corner, and
// the bands beat the strip. A point outside also yields Image, so callers test in_view first.
GalleryZone zone_at(const App& app, const Pane& pane, int x, int y)
{
    if (!in_view(pane, x, y))
        return GalleryZone::Image;
    if (grid_button(app, pane).contains(x, y))
        return GalleryZone::GridButton;
    const int band = side_band_width(pane);
    if (x - pane.view_x < band)
        return GalleryZone::Previous;
    if (x - pane.view_x >= std::max(1, pane.view_w) - band)
        return GalleryZone::Next;
    if (y < pane.view_y + up_strip_height(app, pane))
        return GalleryZone::Up;
    return GalleryZone::Image;
}

const Image* loaded_image(App& app, Pane& pane)
{
    // This check also makes the index into items below valid.
    if (!pane_image_view(pane))
        return nullptr;
    const GalleryItem& item = pane.gallery.items[static_cast<std::size_t>(pane.gallery.current)];
    const Image* image = app.images.get(item.url, base_of(app, pane));
    return image->ok && image->width > 0 && image->height > 0 ? image : nullptr;
}

int image_view_at(App& app, int x, int y)
{
    const int view = view_under(app, x, y);
    if (view == kNoView || !pane_image_view(app.panes[view]) || !in_view(app.panes[view], x, y))
        return kNoView;
    return view;
}

int grid_up_at(App& app, int x, int y)
{
    const int view = view_under(app, x, y);
    if (view == kNoView)
        return kNoView;
    Pane& pane = app.panes[view];
    // A live gallery that shows no single picture is showing its grid.
    if (!pane_gallery(pane) || pane_image_view(pane) || !grid_up_strip(app, pane).contains(x, y))
        return kNoView;
    return view;
}

}  // namespace quorvel::app
