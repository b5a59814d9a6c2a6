#pragma once

#include <string_view>

#include <imgui_internal.h>

#include "ui/core/frame.h"
#include "ui/core/imgui_scopes.h"
#include "ui/core/text_field.h"

// What the address bar and the search field have in common.
namespace quorvel::chrome {

// Design sizes.
inline constexpr float kFieldBoxHeight = 32;
inline constexpr float kLeadingIconSide = 20;
inline constexpr float kLeadingIconRoom = 30;
inline constexpr float kGoButtonRoom = 26;

/// Draws the box that holds a field and its buttons.
void draw_field_box(const ImRect& box);

/// Makes the next field invisible in its box but for its text, which is indented by `left_padding`.
void push_boxed_field_style(StyleScope& style, const ImRect& box, float left_padding);

/// The corner of the icon at the start of a box.
ImVec2 leading_icon_corner(const Frame& frame, const ImRect& box);

/// A button under that icon, lit while it is touched or `lit`; true when it is clicked.
bool leading_icon_button(const Frame& frame, const char* id, const ImRect& box, bool lit = false);

/// The place of the go button at the end of a box.
ImRect go_button_rect(const Frame& frame, const ImRect& box);

/// Empty when the clipboard holds no text.
std::string_view clipboard_text();

/// The entries "Cut", "Copy", "Paste" and "Select All"; true when one was picked.
bool clipboard_items(const Frame& frame, TextField& field);

}  // namespace quorvel::chrome
