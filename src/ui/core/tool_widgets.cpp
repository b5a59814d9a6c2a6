/*
 * Draws the small controls that tool bars, menus and address fields are built from, on top of
 * ImGui. Buttons and menus share flat_button, which shows an icon when the frame has one and a
 * short text otherwise; a click or a pick is passed on through frame.choose, or opens the popup of
 * a menu. The hover, tooltip and middle-click helpers ask ImGui about the last item submitted, so
 * they have to be called right after the item they are about, before another one takes its place.
 */
#include "ui/core/tool_widgets.h"

#include <algorithm>
#include <span>
#include <string>

#include <imgui_internal.h>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "ui/core/hover_capture.h"
#include "ui/core/icons.h"
#include "ui/core/skin.h"
#include "ui/core/theme.h"

namespace quorvel::chrome {
namespace {

constexpr float kIconSide = 28;
constexpr float kIconPadding = 4;
constexpr float kToolSpacing = 2;

/// What a button reads when its icon is missing.
struct ShortLabel {
    std::string_view icon;
    std::string_view text;
};

constexpr ShortLabel kButtonLabels[] = {
    {"back", "◀"},         {"forward", "▶"},       {"reload", "⟳"},
    {"stop", "✕"},         {"bookmark", "★"},      {"bookmark-outline", "☆"},
    {"join", "Join"},      {"history", "Hist"},    {"downloads", "DL"},
    {"edit", "Edit"},      {"native", "Native"},   {"reader", "Reader"},
    {"linespacing", "≡↕"}, {"measure", "▣|"},      {"format", "Aa▾"},
    {"insert", "+▾"},      {"view", "View▾"},      {"lists", "List▾"},
    {"lock", "Lock"},      {"lock-open", "Unlk"},  {"new", "New"},
    {"open", "Open"},      {"save", "Save"},       {"undo", "Undo"},
    {"redo", "Redo"},      {"cut", "Cut"},         {"copy", "Copy"},
    {"paste", "Paste"},    {"bold", "B"},          {"italic", "I"},
    {"link", "Link"},      {"find", "Find"},       {"code", "Code"},
    {"list", "List"},      {"structure", "Struct"}};

// These stand without an arrow because kMenuRule appends one: "format" reads "Aa ▾" on a menu, but
// takes the ready "Aa▾" of the other table on a plain button.
constexpr ShortLabel kMenuLabels[] = {
    {"format", "Aa"},      {"insert", "+"},   {"view", "View"},  {"lists", "List"}, {"structure", "Struct"},
    {"list", "List"},      {"code", "Aa"},    {"table", "+"},    {"h1", "H"},       {"outline", "Outline"},
    {"linespacing", "Sp"}, {"measure", "Me"}, {"style", "Style"}};

struct LabelRule {
    std::span<const ShortLabel> labels;
    std::size_t help_bytes;  ///< How much of the tooltip serves where the icon has no label.
    std::string_view suffix;
};

constexpr LabelRule kButtonRule{kButtonLabels, 8, ""};
constexpr LabelRule kMenuRule{kMenuLabels, 10, " ▾"};

// A label from the rule's table wins, then the tooltip up to its first " (", then the id. With the
// help "Print page (Ctrl+P)" and no label for the icon, the text is first reduced to "Print page"
// and then cut by the rule's limit of 8 or 10 bytes. A tooltip without a bracket is taken whole
// before that cut, since find then returns npos.
std::string_view short_text(const ToolFace& face, const LabelRule& rule)
{
    if (const auto found = std::ranges::find(rule.labels, face.icon, &ShortLabel::icon);
        found != rule.labels.end())
        return found->text;
    return face.help.empty() ? face.id : utf8_cut(face.help.substr(0, face.help.find(" (")), rule.help_bytes);
}

bool flat_button(const Frame& frame, const ToolFace& face, const LabelRule& rule, ToolOptions options)
{
    // A disabled button is not shown as toggled, even if the caller asks for both.
    const bool on = options.enabled && options.toggled;
    const DisabledScope disabled(!options.enabled);
    StyleScope style;
    push_toolbar_button_style(style, on);
    bool clicked = false;
    if (SDL_Texture* texture = frame.icons.find(face.icon)) {
        style.var(ImGuiStyleVar_FramePadding, {frame.px(kIconPadding), frame.px(kIconPadding)});
        clicked = ImGui::ImageButton(std::string(face.id).c_str(), texture,
                                     {frame.px(kIconSide), frame.px(kIconSide)}, {0, 0}, {1, 1}, {},
                                     {1, 1, 1, options.enabled ? 1 : 0.4F});
    } else {
        // ImGui takes the identity of the button from "###" onwards, so the visible text can
        // change without making it another button.
        const std::string label = concat({short_text(face, rule), rule.suffix, "###", face.id});
        // A width of 0 fits the text. The height is 28 + 2 * 4 = 36 units, which is what the icon
        // and its padding take up in the other branch, so buttons with and without icons line up.
        clicked = ImGui::Button(label.c_str(), {0, frame.px(kIconSide + 2 * kIconPadding)});
    }
    draw_toolbar_hover_face(on);
    return clicked;
}

// Marks the last item with a triangle pointing down. Offsets count left and up from its lower
// right corner: 6 units wide, 4 high, with the tip 3 above the edge.
void draw_drop_down_mark(const Frame& frame)
{
    const auto from_corner = [&](float x, float y) {
        return ImGui::GetItemRectMax() - ImVec2(x, y) * frame.scale;
    };
    ImGui::GetWindowDrawList()->AddTriangleFilled(from_corner(9, 7), from_corner(3, 7), from_corner(6, 3),
                                                  packed(theme::kPalette.shadow));
}

void draw_go_arrow(const ImRect& rect, bool hovered, bool held)
{
    // The arrow follows the shorter side: in a field of 30 by 20 the size is 11.2, and the tip
    // lies about 5.8 to the right of the centre.
    const float size = std::min(rect.GetWidth(), rect.GetHeight()) * 0.56F;
    // While held, the arrow shifts by one pixel to look pressed.
    const ImVec2 centre = rect.GetCenter() + (held ? ImVec2(1, 1) : ImVec2());
    const ImVec2 top = centre + ImVec2(-0.42F, -0.5F) * size;
    const ImVec2 tip = centre + ImVec2(0.52F, 0) * size;
    const ImVec2 bottom = centre + ImVec2(-0.42F, 0.5F) * size;
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddTriangleFilled(top, tip, bottom, packed(hovered ? Rgba(92, 184, 60) : Rgba(74, 160, 44)));
    // A faint white over the upper half gives the arrow its sheen; it has to come after the green
    // and before the outline.
    list.AddTriangleFilled(top, tip, {top.x, centre.y}, packed({255, 255, 255, 60}));
    list.AddTriangle(top, tip, bottom, packed({46, 94, 30}));
}

}  // namespace

bool tool_button(Frame& frame, const ToolFace& face, UiCommand command, ToolOptions options)
{
    const bool clicked = flat_button(frame, face, kButtonRule, options);
    if (clicked)
        frame.choose(command);
    // The tooltip also appears on a disabled button, because item_tooltip allows disabled items by
    // default.
    describe_item(face.id, face.help);
    ImGui::SameLine(0, kToolSpacing);
    return clicked;
}

PopupScope tool_menu(const Frame& frame, const ToolFace& face)
{
    // OpenPopup and BeginPopup have to be given this same name at the same level of the ID stack,
    // or the menu would not open.
    const std::string popup = concat({"##menu_", face.id});
    if (flat_button(frame, face, kMenuRule, {}))
        ImGui::OpenPopup(popup.c_str());
    // Without an icon the label already ends in the arrow of kMenuRule, so a mark here would be a
    // second one.
    if (frame.icons.find(face.icon))
        draw_drop_down_mark(frame);
    describe_item(face.id, face.help);
    ImGui::SameLine(0, kToolSpacing);
    // SameLine moves the cursor but not the last item, so the rectangle is still that of the
    // button and the menu opens along its lower left edge. If the popup is closed, BeginPopup
    // discards this position, which therefore does not reach a later window.
    ImGui::SetNextWindowPos({ImGui::GetItemRectMin().x, ImGui::GetItemRectMax().y}, ImGuiCond_Appearing);
    return PopupScope(ImGui::BeginPopup(popup.c_str()));
}

bool menu_item_with_icon(const Frame& frame, const MenuEntry& entry)
{
    SDL_Texture* texture = frame.icons.find(entry.icon);
    // The blanks reserve the column that the icon is drawn over.
    const bool picked = ImGui::MenuItemEx(entry.label, texture ? "    " : nullptr, entry.shortcut,
                                          entry.checked, entry.enabled);
    // A row scrolled out of sight gets no image.
    if (texture && ImGui::IsItemVisible()) {
        const float side = 1.05F * ImGui::GetFontSize();
        // Centres the icon in the height of the row: with a font of 20 the side is 21, and in a
        // row of 24 it starts 1.5 below the top.
        const ImVec2 corner = ImGui::GetItemRectMin() + ImVec2(1, (ImGui::GetItemRectSize().y - side) / 2);
        ImGui::GetWindowDrawList()->AddImage(texture, corner, corner + ImVec2(side, side), {0, 0}, {1, 1},
                                             entry.enabled ? IM_COL32_WHITE : packed({160, 160, 160, 150}));
    }
    return picked;
}

bool menu_command(Frame& frame, const MenuEntry& entry, UiCommand command, std::string_view arg)
{
    const bool picked = menu_item_with_icon(frame, entry);
    if (picked)
        frame.choose(command, arg);
    return picked;
}

bool go_button(const char* id, const ImRect& rect, std::string_view help)
{
    // The rectangle is given in screen coordinates and no size is reported to the layout, so the
    // cursor stays where it was. A clipped button returns early, undrawn and unclickable.
    const ImGuiID item = ImGui::GetID(id);
    if (!ImGui::ItemAdd(rect, item))
        return false;
    bool hovered = false;
    bool held = false;
    const bool clicked = ImGui::ButtonBehavior(rect, item, &hovered, &held);
    if (hovered || held)
        draw_hot_face(rect, held);
    draw_go_arrow(rect, hovered, held);
    describe_item(id, help);
    return clicked;
}

void same_line_if_fits(const char* label)
{
    // The content region is relative to the window while the item rectangle is on the screen,
    // hence the added window position.
    const float room =
        ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x - ImGui::GetItemRectMax().x;
    // What follows "##" in a label is not drawn, so it is not measured either. A text of 80 with a
    // padding of 4 and a spacing of 8 needs 80 + 8 + 8 = 96.
    if (room >= button_width(std::string_view(label, ImGui::FindRenderedTextEnd(label))) +
                    ImGui::GetStyle().ItemSpacing.x)
        ImGui::SameLine();
}

bool released_over_item(ImGuiMouseButton button)
{
    return ImGui::IsMouseReleased(button) && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
}

bool middle_open(Frame& frame, std::string_view url, UiCommand command)
{
    // Unlike released_over_item, this ignores disabled items, as IsItemHovered does without flags.
    if (url.empty() || !ImGui::IsMouseReleased(ImGuiMouseButton_Middle) || !ImGui::IsItemHovered())
        return false;
    frame.choose(command, url);
    return true;
}

void item_tooltip(std::string_view text, ImGuiHoveredFlags flags)
{
    // The length is passed along because a view need not end in a zero, and the fixed format keeps
    // percent signs in the text from being read as conversions.
    if (!text.empty() && ImGui::IsItemHovered(flags))
        ImGui::SetTooltip("%.*s", static_cast<int>(text.size()), text.data());
}

void describe_item(std::string_view key, std::string_view help)
{
    // An empty help shows no tooltip, yet is still handed to note_hover_help with its key.
    item_tooltip(help);
    note_hover_help(key, help);
}

void draw_text(ImVec2 position, Rgba color, std::string_view text)
{
    if (!text.empty())
        ImGui::GetWindowDrawList()->AddText(position, packed(color), text.data(), text.data() + text.size());
}

float text_width(std::string_view text)
{
    // Counts "##" and what follows it, as draw_text also draws it; a caller with an ImGui label
    // cuts that off first.
    return text.empty() ? 0 : ImGui::CalcTextSize(text.data(), text.data() + text.size()).x;
}

float button_width(std::string_view text)
{
    return text_width(text) + 2 * ImGui::GetStyle().FramePadding.x;
}

float padding_for_height(float height)
{
    // ImGui makes a framed item as high as its font plus twice the padding. For a height of 30 and
    // a font of 16 this gives 7; a height below the font gives 0 rather than a negative padding.
    return std::max((height - ImGui::GetFontSize()) / 2, 0.0F);
}

}  // namespace quorvel::chrome
