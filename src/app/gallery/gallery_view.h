#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/input/key_hints.h"
#include "hypertext/locator.h"

// Points are in window pixels. A handler answers whether it took the event.

namespace quorvel::app {

struct App;
struct GalleryView;
struct Pane;

/// The view's gallery, or null when it shows none.
GalleryView* pane_gallery(Pane& pane);

/// Whether it shows one picture of its gallery.
bool pane_image_view(const Pane& pane);

/// Opens one picture, counted from 0, of the gallery of the block that `cuts` narrow to.
void open_gallery_item(App& app, int view, std::vector<Selector> cuts, int item);

void gallery_step(App& app, int view, int delta, bool wrap);
void gallery_zoom(App& app, int view, float factor, float x, float y);
bool gallery_pan(App& app, int view, float dx, float dy);

bool gallery_pointer_down(App& app, int view, int x, int y, int button);
bool gallery_pointer_motion(App& app, int x, int y);
bool gallery_pointer_up(App& app);
bool gallery_wheel(App& app, int view, int x, int y, int wheel_y);
bool gallery_key(App& app, std::uint32_t keycode, bool ctrl, bool alt, bool shift);

/// What the line under a picture names, with the keys that `gallery_key` takes for it.
std::span<const KeyHint> picture_key_hints();

/// The address of the picture under a point; empty for none.
std::string gallery_image_at(App& app, Pane& pane, int x, int y);

/// The help topic of what is under a point, or null.
const char* gallery_help_key(App& app, int view, int x, int y);

/// One level up from a single picture; empty for any other view.
std::string gallery_up_address(App& app, Pane& pane);

/// Deals with an address that was taken for a picture and turned out to be a page.
void gallery_image_was_page(App& app, const std::string& address);

}  // namespace quorvel::app
