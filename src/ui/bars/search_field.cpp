/*
 * Draws the search field with its engine tile, its two popup menus and its go button, and turns
 * what the user does into commands. draw_search_field looks up the chosen engine, which may be
 * null, and hands it to the tile and the field. The tile and a right click only open popups by
 * name; the menus are then drawn later in the same frame, at the same ID level. The typed text
 * stays in the caller's TextField.
 */
#include "ui/bars/search_field.h"

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "ui/bars/engine_tile.h"
#include "ui/bars/field_box.h"
#include "ui/core/clipboard_offer.h"
#include "ui/core/labels.h"
#include "ui/core/settings_fields.h"
#include "ui/core/theme.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

constexpr const char* kEngineMenu = "##search_engines";
constexpr const char* kContextMenu = "##search_context";

/// The green plus that says the page offers an engine of its own.
void draw_offer_badge(const Frame& frame, ImVec2 tile_corner)
{
    const float radius = frame.px(5);
    // The centre lies 0.4 radii inside the tile's lower right corner, so the badge sticks out by
    // 0.6 radii: with a radius of 5 that is 2 inside and 3 outside.
    const float offset = frame.px(kLeadingIconSide) - 0.4F * radius;
    const ImVec2 centre = tile_corner + ImVec2(offset, offset);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddCircleFilled(centre, radius, packed({60, 150, 60}));
    list.AddCircle(centre, radius, IM_COL32_WHITE, 0, frame.scale);
    // AddLine shifts its points by half a pixel, which AddCircle's centre does not get. Taking it
    // off here keeps the plus centred in the badge.
    const ImVec2 crossing = centre - ImVec2(0.5F, 0.5F);
    for (const ImVec2 arm : {ImVec2(0.55F * radius, 0), ImVec2(0, 0.55F * radius)})
        list.AddLine(crossing - arm, crossing + arm, IM_COL32_WHITE, std::max(frame.px(1.4F), 1.0F));
}

void engine_tile_button(const Frame& frame, const ImRect& box, const UiSearchEngine* engine)
{
    if (leading_icon_button(frame, "##search_engine_tile", box, ImGui::IsPopupOpen(kEngineMenu)))
        ImGui::OpenPopup(kEngineMenu);
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("Search engine: %s · click to change", engine ? engine->name.c_str() : "none");
    const ImVec2 corner = leading_icon_corner(frame, box);
    draw_engine_tile(corner, frame.px(kLeadingIconSide), engine);
    if (!frame.state.offered_search_engines.empty())
        draw_offer_badge(frame, corner);
}

void offered_engine_items(Frame& frame)
{
    int index = 0;
    for (const PageOffer& offer : frame.state.offered_search_engines) {
        // The ID comes from the position, so two offers with the same title remain separate items.
        const IdScope scope(index++);
        const std::string label = concat({"Add “", literal_label(offer.title), "”"});
        menu_command(frame, {.label = label.c_str(), .enabled = !frame.state.engine_add_running},
                     UiCommand::AddSearchEngineFrom, offer.url);
        item_tooltip("The page offers this search engine\n" + offer.url, ImGuiHoveredFlags_DelayNormal);
    }
    if (index > 0)
        ImGui::Separator();
}

void engine_row(Frame& frame, const UiSearchEngine& engine)
{
    const IdScope scope(engine.id);
    const float height = ImGui::GetTextLineHeight() + frame.px(4);
    // Taken before the Selectable, which moves the cursor on. The tile and the name are then
    // painted over the row from this corner, so the whole row reacts to the mouse.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    if (ImGui::Selectable("##engine", engine.id == frame.state.search_engine_id, 0, {0, height}))
        frame.choose(UiCommand::SelectSearchEngine, engine.id);
    draw_engine_tile(corner, height, &engine);
    draw_text(corner + ImVec2(height + ImGui::GetStyle().ItemSpacing.x, padding_for_height(height)),
              theme::kPalette.text,
              engine.keyword.empty() ? engine.name : concat({engine.name, "   (", engine.keyword, ")"}));
}

void engine_menu(Frame& frame, const ImRect& box)
{
    const ImVec2 anchor(box.Max.x, box.Max.y + frame.px(2));
    // The pivot {1, 0} puts the menu's top right corner at the anchor, so it hangs below the box
    // and grows to the left. Its size is limited to what lies left of and below the anchor: an
    // anchor at (600, 62) in a viewport 700 high allows 600 by 638. The lower limit of 1 keeps the
    // maximum positive when no room is left.
    ImGui::SetNextWindowPos(anchor, ImGuiCond_Always, {1, 0});
    ImGui::SetNextWindowSizeConstraints(
        {}, ImMax(ImVec2(anchor.x, ImGui::GetMainViewport()->Size.y - anchor.y), {1, 1}));
    const PopupScope popup(ImGui::BeginPopup(kEngineMenu));
    if (!popup)
        return;
    offered_engine_items(frame);
    if (const MenuScope menu{ImGui::BeginMenu("Choose engines")})
        search_engine_checkboxes(frame);
    ImGui::Separator();
    // Engines that are switched off appear under "Choose engines" but get no row here.
    for (const UiSearchEngine& engine : frame.state.search_engines)
        if (engine.enabled)
            engine_row(frame, engine);
    ImGui::TextDisabled("A keyword in the address bar (Ctrl+L) picks\nits engine, as in “w hypertext”.");
}

void context_menu(Frame& frame, TextField& field)
{
    const PopupScope popup(ImGui::BeginPopup(kContextMenu));
    if (!popup)
        return;
    if (clipboard_items(frame, field))
        field.focus();
    if (menu_item_with_icon(frame, {.label = "Clear", .icon = "stop", .enabled = !field.text().empty()})) {
        field.set_text("");
        field.focus();
    }
    ImGui::Separator();
    if (menu_item_with_icon(frame,
                            {.label = "Paste and Search", .icon = "find", .enabled = clipboard_has_text()})) {
        // The clipboard replaces the whole text of the field first, and the command then takes the
        // text back from the field, so what is searched for is also what is shown.
        field.set_text(clipboard_text());
        frame.offer(UiCommand::RunSearch, field.text());
    }
}

bool query_field(Frame& frame, TextField& field, const ImRect& box, const UiSearchEngine* engine)
{
    // Tested before the field is drawn, because ImGui's input box itself reacts to Escape by
    // ending the editing. Key repeat is off, so holding Escape down does not toggle the bar again
    // and again.
    if (field.editing() && ImGui::IsKeyPressed(ImGuiKey_Escape, false))
        frame.choose(UiCommand::ToggleSearchBar);

    const float indent = frame.px(kLeadingIconRoom);
    StyleScope style;
    push_boxed_field_style(style, box, 0);
    ImGui::SetCursorScreenPos(box.Min + ImVec2(indent, 0));
    ImGui::SetNextItemWidth(box.GetWidth() - indent - frame.px(kGoButtonRoom));
    const std::string hint = "Search " + (engine ? engine->name : "") + " …";
    const bool entered = field.draw("##searchfield", 0, hint.c_str());
    // Refers to the item drawn last, so it has to follow the field directly.
    if (released_over_item(ImGuiMouseButton_Right))
        ImGui::OpenPopup(kContextMenu);
    return entered;
}

}  // namespace

void draw_search_field(Frame& frame, TextField& field, const ImRect& box)
{
    const UiSearchEngine* engine = find_engine(frame.state, frame.state.search_engine_id);
    draw_field_box(box);
    engine_tile_button(frame, box, engine);
    const bool entered = query_field(frame, field, box, engine);
    context_menu(frame, field);
    engine_menu(frame, box);
    // The button stands left of the || so that it is drawn in each frame. With the operands
    // swapped, pressing Enter would skip it for that frame.
    if (go_button("##search_go", go_button_rect(frame, box), "Search (Enter)") || entered)
        frame.choose(UiCommand::RunSearch, field.text());
}

}  // namespace quorvel::chrome
