#pragma once

#include <cstdint>
#include <string>

#include "app/views/style_state.h"

namespace quorvel::app {

// A step is one pixel of body text and two of headings. A `view` that is no slot means the focused one.

struct App;
struct Pane;

/// What is zoomed. The help and hover help windows count as one.
enum class ZoomTarget : std::uint8_t { View, Context, Help };

/// The name under which the view's site keeps its steps.
std::string zoom_site_key(App& app, const Pane& pane);
int view_zoom(App& app, const Pane& pane);
int panel_zoom(const App& app, ZoomTarget target);
int target_zoom(App& app, ZoomTarget target, int view);
/// What the zoom keys act on.
ZoomTarget zoom_key_target(const App& app);

int zoom_percent_of(App& app, ZoomTarget target, int view);
/// Names all that shares the target's zoom.
std::string zoom_owner_label(App& app, ZoomTarget target, int view);
/// Flashes both in the status line.
void show_zoom(App& app, ZoomTarget target, int view);

void zoom_in_target(App& app, ZoomTarget target, int view, int delta);
void reset_zoom(App& app, ZoomTarget target, int view);
void set_zoom_scope(App& app, ZoomScope scope);
void load_site_zooms(App& app);

/// The shared sizes moved by a number of steps, within their bounds.
ZoomSizes zoomed_sizes(const FontsState& fonts, int steps);
/// Gives fonts these sizes, as a style scales them.
void set_styled_sizes(FontSet& fonts, ZoomSizes sizes, const DocStyle& style);
/// The fonts for a number of steps, loaded on first use.
FontSet& zoom_fonts(App& app, int steps);
FontSet& view_fonts(App& app, const Pane& pane);
FontSet& panel_fonts(App& app, ZoomTarget target);
/// Brings the zoomed fonts in line with the style: their sizes, and on `reload` their faces.
void refresh_zoom_fonts(App& app, bool reload);

/// While it lives, the layout engine uses other fonts. Scopes do not nest.
class FontScope {
public:
    FontScope(App& app, FontSet& fonts);
    FontScope(const FontScope&) = delete;
    FontScope& operator=(const FontScope&) = delete;
    ~FontScope();

private:
    App& app_;
};

}  // namespace quorvel::app
