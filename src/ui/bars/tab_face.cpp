/*
 * Paints the background of one tab: a vertical fade in ImGui's tab shape and, on the current tab,
 * a raised edge and a coloured line along the top. draw_tab_face gets the colours from colors_of,
 * which weighs the tab's flags against each other, and passes them to the drawing helpers.
 * Everything goes to the current window's draw list, so later shapes cover earlier ones.
 */
#include "ui/bars/tab_face.h"

#include <algorithm>
#include <span>

#include <imgui_internal.h>

#include "ui/core/imgui_scopes.h"
#include "ui/core/state/bars_state.h"
#include "ui/core/theme.h"

namespace quorvel::chrome {
namespace {

using theme::kPalette;
using theme::mix;

constexpr float kOverline = 2;
constexpr float kFadeToShadow = 0.45F;
constexpr float kDegree = IM_PI / 180;

struct TabColors {
    Rgba plain;
    Rgba hovered;
    Rgba current;
    Rgba overline;
};

TabColors colors_of(const UiTab& tab)
{
    const auto skin = [](ImGuiCol name) { return unpacked(ImGui::GetColorU32(name)); };
    TabColors colors{skin(ImGuiCol_Tab), skin(ImGuiCol_TabHovered), skin(ImGuiCol_TabActive),
                     kPalette.title_bottom};
    // An editable tab keeps its own colours even if it belongs to a service. A service colour of 0
    // means that there is none.
    if (tab.editable) {
        colors = {kPalette.tab_edit, kPalette.tab_edit_hover, kPalette.tab_edit_selected,
                  kPalette.tab_edit_overline};
    } else if (tab.service_color != 0) {
        const Rgba service = Rgba::from_rgb(tab.service_color);
        colors = {mix(kPalette.face_dark, service, 0.18F), mix(kPalette.face_light, service, 0.22F),
                  mix(kPalette.face, service, 0.14F), service};
    }
    // Applied last, so it wins over both cases above, but the current tab's colour and overline
    // stay as they were.
    if (tab.fresh) {
        colors.plain = kPalette.tab_fresh;
        colors.hovered = kPalette.tab_fresh_hover;
    }
    return colors;
}

/// ImGui's tab shape, with its flat fill turned into a gradient.
void shade_tab_fade(const ImRect& rect, Rgba top, Rgba bottom)
{
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // Kept as an index, because adding vertices may move the buffer and leave a pointer dangling.
    const int first = list.VtxBuffer.Size;
    ImGui::TabItemBackground(&list, rect, 0, packed(top));
    // Only vertices added by this call and painted in the fill colour are changed, so a border in
    // another colour keeps it. The share of the bottom colour grows with the height: in a
    // rectangle from 10 to 30, a vertex at 15 gets 0.25. Saturating catches the smoothed rim,
    // which lies slightly outside the rectangle.
    for (ImDrawVert& vertex : std::span(list.VtxBuffer.begin() + first, list.VtxBuffer.end()))
        if (const Rgba color = unpacked(vertex.col); color.rgb() == top.rgb())
            vertex.col =
                packed(mix(color, bottom, ImSaturate((vertex.pos.y - rect.Min.y) / rect.GetHeight())));
}

/// Light on the left and the top, dark on the right.
void draw_raised_edge(const Frame& frame, const ImRect& rect)
{
    const float width = std::max(frame.scale, 1.0F);
    const float inset = 1.5F * width;
    const float left = rect.Min.x + inset;
    const float right = rect.Max.x - inset;
    // At scale 1 this is 2.5 below the rectangle's top, so the stroke covers 2 to 3 and lies under
    // the overline, which spans 1 to 3 and is painted afterwards.
    const float top = rect.Min.y + 1 + (width + frame.px(kOverline)) / 2;
    // The limit of 0 keeps the arcs valid on tabs too narrow for a corner: with a width of 2 and
    // an inset of 1.5, half the inner width would be -0.5.
    const float radius = std::max(std::min((right - left) / 2, ImGui::GetStyle().TabRounding - inset), 0.0F);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.PathLineTo({left, rect.Max.y});
    list.PathArcTo({left + radius, top + radius}, radius, 180 * kDegree, 270 * kDegree);
    list.PathArcTo({right - radius, top + radius}, radius, 270 * kDegree, 300 * kDegree);
    // Stroking also empties the path, so the dark part starts afresh at 300 degrees, a third of
    // the way round the right corner.
    list.PathStroke(packed(kPalette.light), 0, width);
    list.PathArcTo({right - radius, top + radius}, radius, 300 * kDegree, 360 * kDegree);
    list.PathLineTo({right, rect.Max.y});
    list.PathStroke(packed(kPalette.shadow), 0, width);
}

}  // namespace

void draw_tab_face(const Frame& frame, const UiTab& tab, const ImRect& rect, TabLook look)
{
    const TabColors colors = colors_of(tab);
    if (look != TabLook::Current) {
        const Rgba color = look == TabLook::Hovered ? colors.hovered : colors.plain;
        shade_tab_fade(rect, color, mix(color, kPalette.shadow, kFadeToShadow));
        return;
    }
    shade_tab_fade(rect, kPalette.light, colors.current);
    draw_raised_edge(frame, rect);
    const ImVec2 corner = rect.Min + ImVec2(1, 1);
    ImGui::GetWindowDrawList()->AddRectFilled(corner, {rect.Max.x - 1, corner.y + frame.px(kOverline)},
                                              packed(colors.overline), frame.px(kOverline),
                                              ImDrawFlags_RoundCornersTop);
}

}  // namespace quorvel::chrome
