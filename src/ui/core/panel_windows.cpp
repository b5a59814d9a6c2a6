/*
 * Ties each panel layer to an ImGui window name, and uses that name to begin, stack, hit-test and
 * draw the layer's windows. A panel begins under its layer's name, and once the frame is finished
 * its draw lists are found again by their owner's name and drawn apart from the others.
 * begin_panel also leaves a mark in the window's storage, which begin_panel_list reads for lists
 * begun inside it. Drawing a layer or asking for its cover needs the draw data that ImGui::Render
 * leaves behind.
 */
#include "ui/core/panel_windows.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <ranges>
#include <utility>
#include <vector>

#include <SDL3/SDL_render.h>
#include <imgui_internal.h>

#include "foundation/text.h"
#include "ui/core/draw_list_pictures.h"
#include "ui/core/imgui_sdl_bridge.h"
#include "ui/core/skin.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using theme::kPalette;

// Indexed by the value of UiPanelLayer, so the names must stand in the order of its enumerators.
// Main has the empty name, since a window with a name not listed here counts as Main.
constexpr std::array kPanelWindowNames = {
    "",
    "##find_bar",
    "##edit_bar",
    "##reply_editor",
    "##bookmarks_panel_body",
    "##subscriptions_panel_body",
    "##styles_panel_body",
    "##style_manager_body",
    "##annotation_panel_body",
    "##context_panel_body",
    "##nostr_explorer_body",
    "##lemmy_explorer_body",
    "##certificates_body",
    "##cookies_body",
    "##identities_body",
    "##related_sites_body",
    "##matrix_explorer_body",
};
// Catches a layer added without a name, but not two names in the wrong order. It relies on
// kLastPanelLayer being the last enumerator: MatrixExplorer is 16, which asks for 17 names.
static_assert(kPanelWindowNames.size() == static_cast<std::size_t>(kLastPanelLayer) + 1);

constexpr int kPanelInset = 3;

/// Set in the storage of a panel's window while it lies in the left dock.
constexpr ImGuiID kLeftEdgeKey = 1;

void fill_gradient(const ImRect& rect, Rgba top, Rgba bottom)
{
    ImGui::GetWindowDrawList()->AddRectFilledMultiColor(rect.Min, rect.Max, packed(top), packed(top),
                                                        packed(bottom), packed(bottom));
}

void draw_title_background(const ImRect& bar, const theme::TintColors& tint, bool focused)
{
    // One pixel stays free at the left, top and right, but not at the bottom, where the edge line
    // closes the bar.
    const ImRect inner(bar.Min + ImVec2(1, 1), bar.Max - ImVec2(1, 0));
    fill_gradient(inner, focused ? tint.top : tint.idle_top, focused ? tint.bottom : tint.idle_bottom);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(inner.Min, {inner.Max.x, inner.Min.y + 1}, packed(kPalette.light));
    list.AddRectFilled({inner.Min.x, inner.Max.y - 1}, inner.Max,
                       packed(focused ? tint.edge : kPalette.shadow));
}

bool close_button(const Frame& frame, const ImRect& zone)
{
    ImGuiWindow& window = *ImGui::GetCurrentWindow();
    const ImGuiID id = window.GetID("##panel_close");
    bool hovered = false;
    bool held = false;
    // The button belongs to the layer that ImGui uses for title bars and menus. The main layer has
    // to be restored afterwards, or the dialog's contents would be navigated as part of the bar.
    window.DC.NavLayerCurrent = ImGuiNavLayer_Menu;
    // Without this flag, keyboard navigation could start on the close button when the dialog
    // appears.
    ImGui::ItemAdd(zone, id, nullptr, ImGuiItemFlags_NoNavDefaultFocus);
    const bool pressed = ImGui::ButtonBehavior(zone, id, &hovered, &held);
    ImGui::RenderNavHighlight(zone, id, ImGuiNavHighlightFlags_TypeThin);
    window.DC.NavLayerCurrent = ImGuiNavLayer_Main;

    const ImVec2 size(frame.whole_px(20), frame.whole_px(20));
    // Adding a half before the floor rounds to the nearest whole pixel: in a zone 29 wide, a face
    // of 20 starts at 14.5 - 10 + 0.5 = 5.
    const ImVec2 corner = ImFloor(zone.GetCenter() - size / 2 + ImVec2(0.5F, 0.5F));
    const ImRect face(corner, corner + size);
    fill_gradient(face, held ? kPalette.face_dark : kPalette.light,
                  hovered && !held ? kPalette.face_light : kPalette.face_dark);
    window.DrawList->AddRect(face.Min, face.Max, packed(kPalette.frame));
    draw_cross(face.GetCenter(), frame.whole_px(4), 1);
    return pressed;
}

/// Paints over ImGui's own title bar, and tells whether the close button was pressed.
bool dialog_title_bar(const Frame& frame, const char* title, const theme::TintColors& tint)
{
    const ImRect bar = ImGui::GetCurrentWindow()->TitleBarRect();
    const bool focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
    const float text_left = bar.Min.x + bar.GetHeight();
    // The title bar lies outside the clip rectangle of the window's contents, so this one replaces
    // it instead of being intersected with it.
    ImGui::PushClipRect(bar.Min, bar.Max, false);
    draw_title_background(bar, tint, focused);
    const bool closed = close_button(frame, {bar.Min, {text_left, bar.Max.y}});
    draw_text({text_left + frame.whole_px(4), bar.Min.y + padding_for_height(bar.GetHeight())},
              focused ? tint.text : kPalette.text_dim, title);
    ImGui::PopClipRect();
    return closed;
}

}  // namespace

const char* panel_window_name(UiPanelLayer layer)
{
    return kPanelWindowNames[static_cast<std::size_t>(layer)];
}

UiPanelLayer ui_panel_layer(std::string_view window_name)
{
    // A child window's name starts with its parent's and a "/", so "##find_bar/list" is looked up
    // as "##find_bar" and lands in the same layer as its panel.
    const auto found = std::ranges::find(kPanelWindowNames, before_any(window_name, "/"));
    return found == kPanelWindowNames.end() ? UiPanelLayer::Main
                                            : static_cast<UiPanelLayer>(found - kPanelWindowNames.begin());
}

void place_next_window(const Rect& rect)
{
    ImGui::SetNextWindowPos({static_cast<float>(rect.x), static_cast<float>(rect.y)});
    ImGui::SetNextWindowSize({static_cast<float>(rect.w), static_cast<float>(rect.h)});
}

// The values hold for as long as the caller's scope does, so it has to live until the window has
// begun. ImGui would otherwise enlarge a thin bar to its usual least window size.
void push_bar_window_style(StyleScope& style, ImVec2 padding)
{
    style.var(ImGuiStyleVar_WindowBorderSize, 0.0F)
        .var(ImGuiStyleVar_WindowMinSize, {1, 1})
        .var(ImGuiStyleVar_WindowPadding, padding);
}

void fill_window_band(float top, float height, Rgba color)
{
    const ImVec2 min = ImGui::GetWindowPos() + ImVec2(0, top);
    const ImVec2 max = min + ImVec2(ImGui::GetWindowWidth(), height);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    // Replaces the current clip rectangle, which may leave out the window's padding, so that the
    // band reaches both sides.
    list.PushClipRect(min, max);
    list.AddRectFilled(min, max, packed(color));
    list.PopClipRect();
}

WindowScope begin_panel(const Frame& frame, UiPanelLayer layer, const Rect& client)
{
    Rect rect{client.x + kPanelInset, client.y + kPanelInset, std::max(client.w - 2 * kPanelInset, 1),
              std::max(client.h - 2 * kPanelInset, 1)};
    const bool left_edge = frame.state.left_edge_panels.contains(layer);
    StyleScope style;
    if (left_edge) {
        // The right edge stays where it was while the left one moves to the screen's: a client at
        // x 4 and 200 wide gives a panel from 7 to 201, which becomes 0 to 201.
        rect = {0, rect.y, rect.right(), rect.h};
        style.var(ImGuiStyleVar_WindowBorderSize, 0.0F);
    }
    place_next_window(rect);
    const bool visible =
        ImGui::Begin(panel_window_name(layer), nullptr, kFixedWindow | ImGuiWindowFlags_NoBackground);
    // Written in every frame, also when false, so that a panel moved out of the left dock loses
    // the mark.
    ImGui::GetStateStorage()->SetBool(kLeftEdgeKey, left_edge);
    return WindowScope(visible);
}

ChildScope begin_panel_list(const char* id, ImVec2 size, ImGuiChildFlags child_flags,
                            ImGuiWindowFlags window_flags)
{
    const ImGuiWindow& window = *ImGui::GetCurrentWindow();
    // The mark is on the panel's root window, so a list nested in a child finds it too. A window
    // with a vertical scrollbar of its own keeps its list in place.
    if (window.RootWindow->StateStorage.GetBool(kLeftEdgeKey) && !window.ScrollbarY) {
        const ImVec2 cursor = ImGui::GetCursorScreenPos();
        const float left = window.InnerClipRect.Min.x;
        // The width grows by as much as the start moves left, which keeps the right edge: with the
        // cursor at 8, the clip edge at 0 and 180 available, the list is 188 wide.
        size.x = std::max((size.x > 0 ? size.x : ImGui::GetContentRegionAvail().x) + cursor.x - left, 1.0F);
        ImGui::SetCursorScreenPos({left, cursor.y});
    }
    return ChildScope(ImGui::BeginChild(id, size, child_flags, window_flags));
}

WindowScope begin_panel_dialog(const Frame& frame, const char* title, bool& open, theme::Tint tint,
                               ImGuiWindowFlags flags)
{
    StyleScope style;
    style
        .var(ImGuiStyleVar_FramePadding,
             {ImGui::GetStyle().FramePadding.x, padding_for_height(frame.whole_px(28))})
        .color(ImGuiCol_WindowBg, kPalette.face)
        .color(ImGuiCol_Text, {});
    // ImGui is given no flag to clear, so it adds no close button of its own. The frame in which
    // the button is pressed still returns the window as visible.
    const bool visible = ImGui::Begin(title, nullptr, flags | ImGuiWindowFlags_NoCollapse);
    // ImGui derives the bar's height from the padding in force, so that stays until the bar is painted.
    if (visible && dialog_title_bar(frame, title, theme::title_tint(tint)))
        open = false;
    return WindowScope(visible);
}

void stack_panels(std::span<const UiPanelLayer> order)
{
    // A panel's depth is its place in the order. Main windows and panels that are not listed share
    // the depth after the last: with three panels listed, these have 0 to 2 and all the rest 3.
    const auto depth = [order](const ImGuiWindow* window) {
        const UiPanelLayer layer = ui_panel_layer(window->Name);
        return (layer == UiPanelLayer::Main ? order.end() : std::ranges::find(order, layer)) - order.begin();
    };
    // Each window's depth is found once, and in most frames the windows lie in their order already.
    ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
    std::vector<std::pair<std::ptrdiff_t, ImGuiWindow*>> placed;
    placed.reserve(static_cast<std::size_t>(windows.Size));
    for (ImGuiWindow* const window : windows)
        placed.emplace_back(depth(window), window);
    const auto by_depth = &std::pair<std::ptrdiff_t, ImGuiWindow*>::first;
    if (std::ranges::is_sorted(placed, {}, by_depth))
        return;
    // ImGui keeps its windows from back to front. The sort must be stable, so that windows of
    // equal depth, such as a panel and its children, keep their order among themselves.
    std::ranges::stable_sort(placed, {}, by_depth);
    std::ranges::copy(placed | std::views::values, windows.begin());
}

std::optional<WindowHit> window_at(ImVec2 point)
{
    const ImVector<ImGuiWindow*>& windows = ImGui::GetCurrentContext()->Windows;
    // Runs from the front window to the back, so the first hit is the topmost. That may be a child
    // window, hence the popup flag is read from its root.
    for (int index = windows.Size - 1; index >= 0; --index) {
        const ImGuiWindow& window = *windows[index];
        // The window that ImGui begins on its own for every frame holds no chrome, though it counts as
        // active until the frame ends.
        const bool takes_mouse = window.Active && !window.Hidden && !window.IsFallbackWindow &&
                                 !(window.Flags & ImGuiWindowFlags_NoMouseInputs);
        if (takes_mouse && window.OuterRectClipped.Contains(point))
            return WindowHit{ui_panel_layer(window.Name),
                             (window.RootWindow->Flags & ImGuiWindowFlags_Popup) != 0};
    }
    return std::nullopt;
}

std::vector<Rect> ui_layer_cover(SDL_Renderer* renderer, UiPanelLayer layer)
{
    std::vector<Rect> cover;
    const ImDrawData* whole = ImGui::GetDrawData();
    // Without a bridge's pictures every list is painted as it comes, and a fill's edges are SDL's to round.
    if (!whole || !ImGui::GetIO().BackendRendererUserData || whole->DisplaySize.x <= 0 ||
        whole->DisplaySize.y <= 0)
        return cover;
    for (const ImDrawList* list : whole->CmdLists)
        if (ui_panel_layer(list->_OwnerName ? list->_OwnerName : "") == layer)
            if (const std::optional<SDL_Rect> area = imgui_sdl3::ListPictures::cover(*whole, *list, renderer))
                cover.push_back({area->x, area->y, area->w, area->h});
    return cover;
}

void render_ui_layer(SDL_Renderer* renderer, UiPanelLayer layer, WindowCopies* copies,
                     const PanelGround* ground)
{
    const ImDrawData* whole = ImGui::GetDrawData();
    if (!whole)
        return;
    // The frame's own view, with only this layer's lists, counted as they are added.
    ImDrawData part;
    part.Valid = whole->Valid;
    part.DisplayPos = whole->DisplayPos;
    part.DisplaySize = whole->DisplaySize;
    part.FramebufferScale = whole->FramebufferScale;
    part.OwnerViewport = whole->OwnerViewport;
    // Only pointers to the lists are added, so the finished frame still owns them. A list without
    // an owner's name counts as Main.
    for (ImDrawList* list : whole->CmdLists)
        if (ui_panel_layer(list->_OwnerName ? list->_OwnerName : "") == layer)
            part.AddDrawList(list);
    imgui_sdl3::render(part, renderer, copies, ground);
}

}  // namespace quorvel::chrome
