/*
 * Turns keys, clicks, drags and the wheel into changes to a pane's gallery state or into
 * navigation. Zooming, panning and stepping alter that state in place, while opening an item,
 * going up and returning to the grid build an address and hand it to navigate_pane. Handlers first
 * ask pane_gallery or pane_image_view, directly or through a helper, whether the state applies. A
 * drag starts on pointer down, moves by the difference between motion events and ends on pointer
 * up. The input handlers return whether they used the event.
 */
#include "app/gallery/gallery_view.h"

#include <algorithm>
#include <utility>

#include <SDL3/SDL_keycode.h>
#include <SDL3/SDL_video.h>

#include "app/gallery/gallery_geometry.h"
#include "app/hypertext/view_address.h"
#include "app/input/cursor_and_blink.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/pane.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "hypertext/block_selectors.h"
#include "typeset/images/image_cache.h"

namespace quorvel::app {
namespace {

constexpr float kZoomStep = 1.25f;
constexpr float kMinZoom = 0.02f;
constexpr float kMaxZoom = 64;
/// A zoom this little above the fit snaps back to it.
constexpr float kSnap = 1.001f;

// Zoom 0 stands for the fit, so the picture follows later changes in the view's size. Any drag
// ends too.
void reset_to_fit(GalleryView& gallery)
{
    gallery.zoom = 0;
    gallery.pan_x = 0;
    gallery.pan_y = 0;
    gallery.dragging = false;
}

void zoom_about_centre(App& app, int view, float factor)
{
    const Rect area = picture_area(app, app.panes[view]);
    gallery_zoom(app, view, factor, static_cast<float>(area.x) + static_cast<float>(area.w) * 0.5f,
                 static_cast<float>(area.y) + static_cast<float>(area.h) * 0.5f);
}

void show_natural_size(App& app, int view)
{
    Pane& pane = app.panes[view];
    const Image* image = loaded_image(app, pane);
    if (!image)
        return;
    reset_to_fit(pane.gallery);
    // After the reset, gallery_zoom starts from the fit, so a factor of 1 / fit lands on 1: a fit
    // of 0.4 times 2.5. With a fit of 1 or more the reset alone already shows the natural size.
    if (const float fit = fit_scale(picture_area(app, pane), *image); fit < 1)
        zoom_about_centre(app, view, 1 / fit);
}

void gallery_grid(App& app, int view)
{
    Pane& pane = app.panes[view];
    if (!pane_image_view(pane))
        return;
    Locator locator = parse_locator(pane_address(app, pane));
    if (locator.cuts.empty() || locator.cuts.back().kind != SelectorKind::Item)
        return;
    // The item moves from the cuts to the point, so apply_gallery_locator shows the grid scrolled
    // to the picture just left. It must be moved out before pop_back destroys it.
    locator.point = std::move(locator.cuts.back());
    locator.cuts.pop_back();
    navigate_pane(app, view, format_locator(locator));
}

void gallery_up(App& app, int view)
{
    Pane& pane = app.panes[view];
    std::string target = gallery_up_address(app, pane);
    // The address is empty for a grid, which has no current picture, so the plain locator is taken
    // one level up instead.
    if (target.empty()) {
        Locator locator = parse_locator(pane_address(app, pane));
        if (!locator_up(locator))
            return;
        target = format_locator(locator);
    }
    navigate_pane(app, view, target);
}

void take_pointer(App& app, int view)
{
    focus_view(app, view);
    app.key_focus = KeyFocus::Document;
}

constexpr KeyHint kPictureKeyHints[] = {
    {"\u2190/\u2192", "step", {SDLK_LEFT, SDLK_RIGHT}},
    {"wheel / pinch / + \u2212", "zoom", {SDLK_PLUS, SDLK_MINUS}},
    {"0", "fit", {SDLK_0}},
    {"1", "100%", {SDLK_1}},
    {"drag", "pan"},
    {"g", "grid", {SDLK_G}},
    {"Esc", "page", {SDLK_ESCAPE}},
};

bool image_key(App& app, int view, std::uint32_t key, bool shift)
{
    const int count = static_cast<int>(app.panes[view].gallery.items.size());
    const int current = app.panes[view].gallery.current;
    switch (key) {
    case SDLK_ESCAPE:
    case SDLK_Q: gallery_up(app, view); break;
    case SDLK_SPACE: gallery_step(app, view, shift ? -1 : 1, true); break;
    case SDLK_N:
    case SDLK_PAGEDOWN:
    case SDLK_RIGHT:
    case SDLK_DOWN: gallery_step(app, view, 1, true); break;
    case SDLK_P:
    case SDLK_BACKSPACE:
    case SDLK_PAGEUP:
    case SDLK_LEFT:
    case SDLK_UP: gallery_step(app, view, -1, true); break;
    case SDLK_HOME: gallery_step(app, view, -current, false); break;
    // Adding the whole count overshoots and is clamped, since wrap is off: item 3 of 10 goes to
    // 13, then to 9. Home subtracts the current index and lands on 0.
    case SDLK_END: gallery_step(app, view, count, false); break;
    case SDLK_PLUS:
    // On a US keyboard plus is Shift with the equals key, so zooming in works with or without
    // Shift.
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: zoom_about_centre(app, view, kZoomStep); break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: zoom_about_centre(app, view, 1 / kZoomStep); break;
    case SDLK_0:
    case SDLK_KP_0: reset_to_fit(app.panes[view].gallery); break;
    case SDLK_1:
    case SDLK_KP_1: show_natural_size(app, view); break;
    case SDLK_F:
        SDL_SetWindowFullscreen(app.window, (SDL_GetWindowFlags(app.window) & SDL_WINDOW_FULLSCREEN) == 0);
        break;
    case SDLK_G: gallery_grid(app, view); break;
    default: return false;
    }
    return true;
}

}  // namespace

// The state can outlast the page it was made for. It counts only if the pane still has the same
// buffer and its derived document was made from that buffer.
GalleryView* pane_gallery(Pane& pane)
{
    const GalleryView& gallery = pane.gallery;
    const bool live = gallery.buffer != kNoBuffer && gallery.buffer == pane.buffer && pane.view_doc &&
                      pane.view_doc_buf == gallery.buffer;
    return live ? &pane.gallery : nullptr;
}

// The cast only lets pane_gallery take the pane, which it does not change. When this returns true,
// current is a valid index into items, and callers rely on that.
bool pane_image_view(const Pane& pane)
{
    const GalleryView* gallery = pane_gallery(const_cast<Pane&>(pane));
    return gallery && gallery->current >= 0 && std::cmp_less(gallery->current, gallery->items.size());
}

// The cuts name the block that holds the pictures. The item number is not checked here;
// apply_gallery_locator falls back to the grid for one it cannot find.
void open_gallery_item(App& app, int view, std::vector<Selector> cuts, int item)
{
    Locator locator = parse_locator(pane_address(app, app.panes[view]));
    if (locator.page.empty())
        return;
    locator.cuts = std::move(cuts);
    locator.cuts.push_back({SelectorKind::Gallery});
    locator.cuts.push_back({SelectorKind::Item, gallery_item_value(item)});
    // The old point belongs to the address being left.
    locator.point.reset();
    focus_view(app, view);
    navigate_pane(app, view, format_locator(locator));
}

// Steps without navigating: the locator and the current history entry are rewritten, so paging
// through many pictures adds no entries.
void gallery_step(App& app, int view, int delta, bool wrap)
{
    Pane& pane = app.panes[view];
    if (!pane_image_view(pane) || pane.locator.cuts.empty() ||
        pane.locator.cuts.back().kind != SelectorKind::Item)
        return;
    GalleryView& gallery = pane.gallery;
    const long long count = static_cast<long long>(gallery.items.size());
    const long long target = static_cast<long long>(gallery.current) + delta;
    // The remainder can be negative, so the count is added before the second one: from item 0 of
    // 5, a step of -1 gives (5 - 1) % 5 = 4.
    const auto next =
        static_cast<int>(wrap ? (count + target % count) % count : std::clamp(target, 0LL, count - 1));
    if (next == gallery.current)
        return;
    // Taken before the locator changes, because the history entry still holds the old address and
    // is rewritten only if it matches.
    const std::string old = pane_address(app, pane);
    reset_to_fit(gallery);
    gallery.current = next;
    pane.locator.cuts.back().value = gallery_item_value(next);
    if (NavHistoryEntry* entry = view_nav(app, view).current_entry(); entry && entry->address == old)
        entry->address = pane_address(app, pane);
}

// Scales about the point (x, y), so the part of the picture under it stays put until clamp_pan has
// to pull an edge back.
void gallery_zoom(App& app, int view, float factor, float x, float y)
{
    Pane& pane = app.panes[view];
    const Image* image = loaded_image(app, pane);
    if (!image)
        return;
    GalleryView& gallery = pane.gallery;
    const Rect area = picture_area(app, pane);
    const float fit = fit_scale(area, *image);
    // The same capped fit that display_scale uses, so the first zoom step starts from the size on
    // screen.
    const float base_fit = fit > 1 ? 1 : fit;
    const float base = gallery.zoom > 0 ? gallery.zoom : base_fit;
    const float zoom = std::clamp(base * factor, kMinZoom, kMaxZoom);
    // Zooming out stops at the fit: with a fit of 0.5, a zoom of 0.6 divided by 1.25 is 0.48 and
    // becomes the fit again.
    if (zoom <= base_fit * kSnap) {
        reset_to_fit(gallery);
        return;
    }
    const float centre_x = static_cast<float>(area.x) + static_cast<float>(area.w) * 0.5f;
    const float centre_y = static_cast<float>(area.y) + static_cast<float>(area.h) * 0.5f;
    const float ratio = zoom / base;
    // With the centre at 400, no pan, x at 500 and a ratio of 1.25, the pan is 100 - 125 = -25.
    // The picture's centre moves to 375, and the spot once 100 to its right is now 125 to its
    // right, still at 500.
    gallery.pan_x = (x - centre_x) - (x - (centre_x + gallery.pan_x)) * ratio;
    gallery.pan_y = (y - centre_y) - (y - (centre_y + gallery.pan_y)) * ratio;
    gallery.zoom = zoom;
    clamp_pan(gallery, area, *image, zoom);
}

// A picture at its fit does not pan, and the result is then false.
bool gallery_pan(App& app, int view, float dx, float dy)
{
    Pane& pane = app.panes[view];
    const Image* image = loaded_image(app, pane);
    if (!image || pane.gallery.zoom <= 0)
        return false;
    pane.gallery.pan_x += dx;
    pane.gallery.pan_y += dy;
    clamp_pan(pane.gallery, picture_area(app, pane), *image, pane.gallery.zoom);
    return true;
}

bool gallery_pointer_down(App& app, int view, int x, int y, int button)
{
    if (view < 0 || view >= kViewCount)
        return false;
    if (button == 1 && grid_up_at(app, x, y) == view) {
        take_pointer(app, view);
        gallery_up(app, view);
        return true;
    }
    Pane& pane = app.panes[view];
    if (!pane_image_view(pane) || !in_view(pane, x, y))
        return false;
    take_pointer(app, view);
    // Other buttons over a picture take the focus and count as used, but do nothing more here.
    if (button != 1)
        return true;
    switch (zone_at(app, pane, x, y)) {
    case GalleryZone::Next: gallery_step(app, view, 1, true); break;
    case GalleryZone::Previous: gallery_step(app, view, -1, true); break;
    case GalleryZone::GridButton: gallery_grid(app, view); break;
    case GalleryZone::Up: gallery_up(app, view); break;
    case GalleryZone::Image:
        // A drag begins even at the fit, where gallery_pan ignores the movement.
        pane.gallery.dragging = true;
        pane.gallery.drag_x = x;
        pane.gallery.drag_y = y;
        break;
    }
    return true;
}

// A running drag is handled before any hit test, so it goes on when the pointer leaves the view.
bool gallery_pointer_motion(App& app, int x, int y)
{
    for (int view : live_views(app)) {
        GalleryView& gallery = app.panes[view].gallery;
        if (!pane_image_view(app.panes[view]) || !gallery.dragging)
            continue;
        // The exchange stores the new position and yields the last one, so each event pans by its
        // own step: from 100 to 112 gives 12.
        const int dx = x - std::exchange(gallery.drag_x, x);
        const int dy = y - std::exchange(gallery.drag_y, y);
        gallery_pan(app, view, static_cast<float>(dx), static_cast<float>(dy));
        return true;
    }
    if (image_view_at(app, x, y) != kNoView || grid_up_at(app, x, y) != kNoView) {
        clear_interaction_hover(app);
        return true;
    }
    return false;
}

bool gallery_pointer_up(App& app)
{
    bool any = false;
    for (int view : live_views(app))
        any |= std::exchange(app.panes[view].gallery.dragging, false);
    return any;
}

bool gallery_wheel(App& app, int view, int x, int y, int wheel_y)
{
    if (wheel_y == 0 || view < 0 || over_float_chrome(app, x, y) || image_view_at(app, x, y) != view)
        return false;
    // Only the sign of the wheel counts, so an event of 3 zooms by the same step as an event of 1.
    gallery_zoom(app, view, wheel_y > 0 ? kZoomStep : 1 / kZoomStep, static_cast<float>(x),
                 static_cast<float>(y));
    return true;
}

bool gallery_key(App& app, std::uint32_t keycode, bool ctrl, bool alt, bool shift)
{
    const int view = app.focus;
    if (ctrl || alt || !pane_gallery(app.panes[view]))
        return false;
    // A grid takes only a plain Escape and leaves the other keys to the caller.
    if (!pane_image_view(app.panes[view])) {
        if (keycode != SDLK_ESCAPE || shift)
            return false;
        gallery_up(app, view);
        return true;
    }
    if (!image_key(app, view, keycode, shift))
        return false;
    // Letter keys such as N and G also bring a text event in SDL, so the flag is set for keys the
    // picture has used.
    app.swallow_text = true;
    return true;
}

std::span<const KeyHint> picture_key_hints()
{
    return kPictureKeyHints;
}

std::string gallery_image_at(App& app, Pane& pane, int x, int y)
{
    if (!pane_image_view(pane))
        return {};
    const Rect area = picture_area(app, pane);
    if (!area.contains(x, y))
        return {};
    // Until the picture is loaded its rectangle is unknown, and the whole area counts as the
    // picture.
    if (const Image* image = loaded_image(app, pane);
        image && !picture_rect(pane.gallery, area, *image).contains(x, y))
        return {};
    return pane.gallery.items[static_cast<std::size_t>(pane.gallery.current)].url;
}

// Tests the grid strip, the view and the zones in the order of gallery_pointer_down, so the help
// matches what a click would do.
const char* gallery_help_key(App& app, int view, int x, int y)
{
    if (view < 0 || view >= kViewCount)
        return nullptr;
    if (grid_up_at(app, x, y) == view)
        return "@gallery-up";
    const Pane& pane = app.panes[view];
    if (!pane_image_view(pane) || !in_view(pane, x, y))
        return nullptr;
    switch (zone_at(app, pane, x, y)) {
    case GalleryZone::Up: return "@gallery-up";
    case GalleryZone::Next: return "@gallery-next";
    case GalleryZone::GridButton: return "@gallery-grid";
    case GalleryZone::Previous: return "@gallery-prev";
    case GalleryZone::Image: return "@gallery-image";
    }
    return nullptr;
}

std::string gallery_up_address(App& app, Pane& pane)
{
    if (!pane_image_view(pane))
        return {};
    Locator locator = parse_locator(pane_address(app, pane));
    if (!locator_up(locator))
        return {};
    const Document& doc = buf(app, pane.buffer).doc;
    const NodeId node = pane.gallery.items[static_cast<std::size_t>(pane.gallery.current)].node;
    // With no cuts left the target is the whole page, so a point at the picture's node is added to
    // open the page there. The node belongs to the source document, not to the gallery page.
    if (locator.cuts.empty() && node != kNoNode && doc.has(node))
        locator.point = node_selector(doc, node, &pane.anchors);
    return format_locator(locator);
}

// Handles an address shown as a picture that turned out to be a page: each view showing it alone
// goes to the page instead.
void gallery_image_was_page(App& app, const std::string& address)
{
    for (int view : live_views(app)) {
        Pane& pane = app.panes[view];
        if (!pane_image_view(pane) ||
            pane.gallery.items[static_cast<std::size_t>(pane.gallery.current)].url != address)
            continue;
        NavHistory& history = view_nav(app, view);
        if (const NavHistoryEntry* entry = history.current_entry();
            entry && entry->address == pane_address(app, pane)) {
            // The picture's entry is dropped before navigating: with A, picture, B and current 1,
            // A and B remain and current is 0, so going back does not return to the picture.
            history.entries.erase(history.entries.begin() + history.current);
            --history.current;
        }
        navigate_pane(app, view, address);
    }
}

}  // namespace quorvel::app
