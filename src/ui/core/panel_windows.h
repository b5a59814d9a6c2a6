#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/rect.h"
#include "layout/drawing/window_copies.h"
#include "ui/core/frame.h"
#include "ui/core/imgui_scopes.h"
#include "ui/core/panel_layer.h"
#include "ui/core/theme.h"

struct SDL_Renderer;

namespace quorvel::chrome {

/// A window without decoration that stays where it is put.
inline constexpr ImGuiWindowFlags kFixedWindow = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                                 ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                                 ImGuiWindowFlags_NoSavedSettings;

/// A fixed window that does not scroll either.
inline constexpr ImGuiWindowFlags kBarWindow =
    kFixedWindow | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse;

/// The name of a panel layer's window. Names that go on from it with "/" are in the layer too.
const char* panel_window_name(UiPanelLayer layer);

UiPanelLayer ui_panel_layer(std::string_view window_name);

/// Puts the next window on a rectangle.
void place_next_window(const Rect& rect);

/// Makes the next window as plain as a bar: no border, no least size, and this padding.
void push_bar_window_style(StyleScope& style, ImVec2 padding);

/// Fills a band across the whole of the current window, `top` pixels below its upper edge.
void fill_window_band(float top, float height, Rgba color);

/// Begins a layer's window just inside the client area of the tool window that holds it.
[[nodiscard]] WindowScope begin_panel(const Frame& frame, UiPanelLayer layer, const Rect& client);

/// Begins a list in a panel. In the left dock it reaches the edge of the screen, where it is easiest to hit.
[[nodiscard]] ChildScope begin_panel_list(const char* id, ImVec2 size = {}, ImGuiChildFlags child_flags = 0,
                                          ImGuiWindowFlags window_flags = 0);

/// Begins a dialog that looks like a floating window. Its close button clears `open`.
[[nodiscard]] WindowScope begin_panel_dialog(const Frame& frame, const char* title, bool& open,
                                             theme::Tint tint, ImGuiWindowFlags flags = 0);

/// Sends the panels behind all other windows, the first of them backmost.
void stack_panels(std::span<const UiPanelLayer> order);

struct WindowHit {
    UiPanelLayer layer = UiPanelLayer::Main;
    bool popup = false;
};

/// The topmost window that takes the mouse at a point.
std::optional<WindowHit> window_at(ImVec2 point);

/// Draws the windows of one layer of the finished frame, on the ground when it is given.
void render_ui_layer(SDL_Renderer* renderer, UiPanelLayer layer, WindowCopies* copies,
                     const PanelGround* ground = nullptr);

/// The parts of the target that drawing a layer of the finished frame will paint over whole.
std::vector<Rect> ui_layer_cover(SDL_Renderer* renderer, UiPanelLayer layer);

}  // namespace quorvel::chrome
