#pragma once

#include <imgui.h>

#include "ui/core/imgui_scopes.h"

struct ImRect;
struct SDL_Texture;

namespace quorvel::chrome {

/// Has no width in the chrome's font.
inline constexpr ImWchar kZeroWidthSpace = 0x200B;

/// Loads the chrome's font, or Dear ImGui's own, and tells standard error which.
void load_ui_fonts(float pixels);

/// Sets the chrome's sizes and colours, at scale 1.
void apply_classic_theme();

/// The size at which a texture fits a square.
ImVec2 icon_size(SDL_Texture* texture, float box);

/// Draws a texture fitted into the middle of a square.
void draw_icon(SDL_Texture* texture, ImVec2 corner, float box);

/// The cross on a close button, which reaches that far from its centre.
void draw_cross(ImVec2 centre, float reach, float thickness);

/// Bevels the button that was just drawn.
void draw_button_inner_bevel();

/// Makes buttons flat, and dark if they stand for something that is `on`.
void push_toolbar_button_style(StyleScope& style, bool on);

/// Frames the flat button that was just drawn, if it is under the pointer or `pressed`.
void draw_toolbar_hover_face(bool pressed);

/// Fills a rectangle with the colour of a button that is hovered or `held`.
void draw_hot_face(const ImRect& rect, bool held);

}  // namespace quorvel::chrome
