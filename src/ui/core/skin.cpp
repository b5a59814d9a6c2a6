/*
 * Gives the chrome its look through Dear ImGui: the font atlas, the style's sizes and colours, and
 * small drawings laid over buttons. The loading and theme functions work on the current context's
 * global atlas and style, so a context must exist before they run. The drawing functions add to
 * the current window's draw list, and those for bevels and hover frames read the state and
 * rectangle of the last item, so they must directly follow the button they decorate.
 */
#include "ui/core/skin.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <SDL3/SDL_render.h>
#include <fmt/format.h>
#include <imgui_internal.h>

#include "foundation/console.h"
#include "typeset/fonts/font.h"
#include "typeset/fonts/font_discovery.h"
#include "ui/core/theme.h"

namespace quorvel::chrome {
namespace {

using theme::kPalette;

// clang-format off
constexpr ImWchar kRanges[] = {
    0x0020, 0x024F,  // Latin
    0x0370, 0x052F,  // Greek and Cyrillic
    0x1E00, 0x1EFF,  // More Latin
    0x2010, 0x205E,  // Punctuation
    0x2190, 0x21FF,  // Arrows
    0x2212, 0x2212,  // −
    0x2260, 0x2265,  // ≠ ≡ ≤ ≥
    0x25A0, 0x25FF,  // Geometric shapes
    0x2605, 0x2606,  // ★ ☆
    0x26A0, 0x26A0,  // ⚠
    0x2713, 0x2717,  // ✓ ✕ ✗
    0x27F3, 0x27F3,  // ⟳
    0,
};
// clang-format on

constexpr Rgba kBrightAccent{106, 168, 232};

// Laid over Dear ImGui's light colours by `apply_classic_theme`; a colour that is not listed here
// keeps its light value.
constexpr std::pair<ImGuiCol, Rgba> kColors[] = {
    {ImGuiCol_Text, kPalette.text},
    {ImGuiCol_TextDisabled, kPalette.text_dim},
    {ImGuiCol_WindowBg, kPalette.face_light},
    {ImGuiCol_ChildBg, kPalette.face},
    {ImGuiCol_PopupBg, {250, 249, 247}},
    {ImGuiCol_Border, kPalette.frame},
    {ImGuiCol_BorderShadow, {}},
    {ImGuiCol_FrameBg, kPalette.field},
    {ImGuiCol_FrameBgHovered, {240, 246, 252}},
    {ImGuiCol_FrameBgActive, {224, 236, 248}},
    {ImGuiCol_TitleBg, kPalette.title_idle_top},
    {ImGuiCol_TitleBgActive, kPalette.title_top},
    {ImGuiCol_TitleBgCollapsed, kPalette.face_dark},
    {ImGuiCol_MenuBarBg, kPalette.face_light},
    {ImGuiCol_ScrollbarBg, kPalette.track},
    {ImGuiCol_ScrollbarGrab, kPalette.thumb_bottom},
    {ImGuiCol_ScrollbarGrabHovered, {126, 159, 185}},
    {ImGuiCol_ScrollbarGrabActive, kPalette.thumb_border},
    {ImGuiCol_CheckMark, kPalette.accent},
    {ImGuiCol_SliderGrab, kPalette.accent},
    {ImGuiCol_SliderGrabActive, kBrightAccent},
    {ImGuiCol_Button, kPalette.face_light},
    {ImGuiCol_ButtonHovered, kPalette.light},
    {ImGuiCol_ButtonActive, kPalette.face_dark},
    {ImGuiCol_Header, kPalette.face_dark},
    {ImGuiCol_HeaderHovered, {192, 216, 240}},
    {ImGuiCol_HeaderActive, kPalette.accent},
    {ImGuiCol_Separator, kPalette.frame},
    {ImGuiCol_SeparatorHovered, kPalette.accent},
    {ImGuiCol_SeparatorActive, kBrightAccent},
    {ImGuiCol_ResizeGrip, kPalette.shadow},
    {ImGuiCol_ResizeGripHovered, kBrightAccent},
    {ImGuiCol_ResizeGripActive, kPalette.accent},
    {ImGuiCol_Tab, {220, 224, 222}},
    {ImGuiCol_TabHovered, kPalette.light},
    {ImGuiCol_TabActive, kPalette.face_light},
    {ImGuiCol_TabUnfocused, kPalette.face_dark},
    {ImGuiCol_TabUnfocusedActive, kPalette.face_light},
    {ImGuiCol_TableHeaderBg, kPalette.face_dark},
    {ImGuiCol_TableBorderStrong, kPalette.frame},
    {ImGuiCol_TableBorderLight, {200, 198, 194}},
    {ImGuiCol_TextSelectedBg, {74, 144, 217, 90}},
    {ImGuiCol_NavHighlight, kPalette.accent},
};

/// Dear ImGui asserts on a file that it cannot read, so FreeType tries it first.
bool add_font(const FontFace& face, float pixels)
{
    // The trial font is a temporary and takes whole pixels, so 13.5 is tried as 13; the atlas
    // below gets the exact size.
    if (!Font().load(face, static_cast<int>(pixels), nullptr))
        return false;
    ImFontConfig config;
    // A font file may hold several faces, and this picks the one that was found.
    config.FontNo = face.index;
    config.OversampleH = 2;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    // The atlas's texture holds the glyphs' rows and no more, rather than as many as the next power of two.
    atlas.Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    // The atlas keeps a pointer to the ranges rather than a copy, so they must outlive the build,
    // as the static table does. A null font skips the build and counts as failure.
    return atlas.AddFontFromFileTTF(face.path.c_str(), pixels, &config, kRanges) && atlas.Build();
}

// Reports the outcome itself; on false the caller has to put a default font in place.
bool add_ui_font(float pixels)
{
    const FontFace face = ui_font_face(false);
    if (face.empty()) {
        console_line(stderr, "No DejaVu/Vera/Liberation Sans found — using ImGui default\n");
        return false;
    }
    if (!add_font(face, pixels)) {
        console_line(stderr, "UI font load failed: {} — using ImGui default\n", face.path);
        return false;
    }
    console_line(stderr, "menu font: {} @ {} px\n", face.path, pixels);
    return true;
}

// The lines are inset from the last item's rectangle and stop short of its corners, which leaves
// room for the outer border and its rounding.
void draw_inner_bevel(bool sunken)
{
    constexpr float kSmallest = 12;
    const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    // At 12 pixels a line still runs from 3 to 8; much below that its ends would meet or cross.
    if (rect.GetWidth() < kSmallest || rect.GetHeight() < kSmallest)
        return;
    // Light falls from above and the left: a raised face is light there and dark opposite, and a
    // sunken one swaps the two. GetColorU32 also applies the style's alpha, so the bevel fades
    // with its button.
    const ImU32 upper = ImGui::GetColorU32(packed(sunken ? kPalette.shadow : kPalette.light));
    const ImU32 lower = ImGui::GetColorU32(packed(sunken ? kPalette.light : kPalette.shadow));
    const auto [min, max] = rect;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddLine({min.x + 3, min.y + 1.5F}, {max.x - 4, min.y + 1.5F}, upper);
    list.AddLine({min.x + 1.5F, min.y + 3}, {min.x + 1.5F, max.y - 4}, upper);
    list.AddLine({min.x + 3, max.y - 2}, {max.x - 4, max.y - 2}, lower);
    list.AddLine({max.x - 2, min.y + 3}, {max.x - 2, max.y - 4}, lower);
}

}  // namespace

void load_ui_fonts(float pixels)
{
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!add_ui_font(pixels)) {
        // A font that was added but failed to build would still be in the atlas. Clearing it makes
        // the default font the first, which is the one taken below.
        atlas.Clear();
        atlas.AddFontDefault();
        atlas.Build();
    }
    ImFont& font = *atlas.Fonts.front();
    // The code point lies outside `kRanges`, so without this empty glyph of no advance it would
    // show as the fallback character. It has to follow the build, which starts each font's glyphs
    // anew.
    font.AddGlyph(nullptr, kZeroWidthSpace, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The glyph came after the build, so the table that maps characters to glyphs must be made
    // again.
    font.BuildLookupTable();
}

void apply_classic_theme()
{
    // Has to come first, since it sets all the colours and would undo those from `kColors`. The
    // sizes below are assigned outright, so a repeated call brings them back to scale 1.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = {8, 8};
    style.FramePadding = {8, 5};
    style.ItemSpacing = {7, 6};
    style.ItemInnerSpacing = {5, 4};
    style.ScrollbarSize = 14;
    style.GrabMinSize = 16;
    style.WindowRounding = style.ScrollbarRounding = 0;
    style.ChildRounding = style.GrabRounding = style.TabRounding = 2;
    style.FrameRounding = style.PopupRounding = 3;
    style.WindowBorderSize = style.FrameBorderSize = style.PopupBorderSize = style.TabBorderSize = 1;
    for (const auto& [name, color] : kColors)
        style.Colors[name] = as_vec4(color);
}

ImVec2 icon_size(SDL_Texture* texture, float box)
{
    ImVec2 size;
    // A texture that cannot be measured or has no extent takes the whole square, which also avoids
    // dividing by zero.
    if (!SDL_GetTextureSize(texture, &size.x, &size.y) || size.x <= 0 || size.y <= 0)
        return {box, box};
    // The longer side fills the box and the ratio is kept: 64 by 32 in a box of 16 is scaled by
    // 0.25 to 16 by 8. Smaller textures are enlarged likewise.
    return size * (box / std::max(size.x, size.y));
}

void draw_icon(SDL_Texture* texture, ImVec2 corner, float box)
{
    const ImVec2 size = icon_size(texture, box);
    // Half the room left over goes before the picture: 16 by 8 in a box of 16 moves down by 4.
    // Flooring starts it on a whole pixel, as an odd remainder would blur it.
    const ImVec2 min = ImFloor(corner + (ImVec2(box, box) - size) / 2);
    ImGui::GetWindowDrawList()->AddImage(texture, min, min + size);
}

void draw_cross(ImVec2 centre, float reach, float thickness)
{
    // Lines are drawn half a pixel further down and right than they are given.
    centre -= ImVec2(0.5F, 0.5F);
    // Each arm is drawn through the centre to both sides, so two lines make the cross.
    for (const ImVec2 arm : {ImVec2(reach, reach), ImVec2(reach, -reach)})
        ImGui::GetWindowDrawList()->AddLine(centre - arm, centre + arm, packed(kPalette.text), thickness);
}

void draw_button_inner_bevel()
{
    draw_inner_bevel(ImGui::IsItemActive());
}

void push_toolbar_button_style(StyleScope& style, bool on)
{
    // At rest a button that is off is fully transparent and the bar shows through; one that is on
    // keeps its dark face under the pointer too. With no border from the style, the frame is left
    // to `draw_toolbar_hover_face`.
    style.color(ImGuiCol_Button, on ? kPalette.face_dark : kPalette.face_light.with_alpha(0))
        .color(ImGuiCol_ButtonHovered, on ? kPalette.face_dark : kPalette.light)
        .color(ImGuiCol_ButtonActive, kPalette.face_dark)
        .var(ImGuiStyleVar_FrameBorderSize, 0.0F);
}

void draw_toolbar_hover_face(bool pressed)
{
    // `pressed` draws the sunken frame even when the pointer is elsewhere, and sunken wins over
    // hovered.
    const bool sunken = pressed || ImGui::IsItemActive();
    if (!sunken && !ImGui::IsItemHovered())
        return;
    constexpr ImVec2 kHalfPixel{0.5F, 0.5F};
    const ImU32 color = ImGui::GetColorU32(packed(sunken ? kPalette.shadow_dark : kPalette.frame));
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin() + kHalfPixel,
                                        ImGui::GetItemRectMax() - kHalfPixel, color,
                                        ImGui::GetStyle().FrameRounding);
    draw_inner_bevel(sunken);
}

void draw_hot_face(const ImRect& rect, bool held)
{
    // Taken from the style in force, so button colours pushed before the call apply here too.
    const ImU32 color = ImGui::GetColorU32(held ? ImGuiCol_ButtonActive : ImGuiCol_ButtonHovered);
    ImGui::GetWindowDrawList()->AddRectFilled(rect.Min, rect.Max, color, ImGui::GetStyle().FrameRounding);
}

}  // namespace quorvel::chrome
