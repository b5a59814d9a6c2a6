/*
 * Draws the address field with its leading icon, indicators, Go button and context menu, and
 * handles what is typed or picked there. Each frame `draw_address_bar` first brings the field up
 * to date with the page, then draws it, and submits on Enter or Go. `draw_url_suggestions` draws
 * the list separately, at the place the bar has recorded. Both work on one `AddressBar`, whose
 * `synced` address is what the field was last set to show. Navigation is not done here but handed
 * to the frame as commands.
 */
#include "ui/bars/address_bar.h"

#include <algorithm>
#include <utility>

#include "ui/bars/address_indicators.h"
#include "ui/bars/engine_tile.h"
#include "ui/bars/field_box.h"
#include "ui/core/clipboard_offer.h"
#include "ui/core/icons.h"
#include "ui/core/skin.h"
#include "ui/core/theme.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

// `OpenPopup`, `IsPopupOpen` and `BeginPopup` must all use this id in the same window, since ImGui
// combines it with the current id stack.
constexpr const char* kContextMenu = "##url_context";
constexpr float kNarrowestField = 40;

// Sets the field and `synced` together; `typed_address` and `follow_page` compare against `synced`
// to tell an edit or a new page.
void show_address(AddressBar& bar, std::string address)
{
    bar.synced = std::move(address);
    bar.field.set_text(bar.synced);
}

/// What the field says; the whole of an address that is too long for it, as long as it is unedited.
std::string typed_address(const AddressBar& bar)
{
    return bar.field.holds(bar.synced) ? bar.synced : std::string(bar.field.text());
}

/// The field follows the page while nobody is working in it.
void follow_page(const UiState& state, AddressBar& bar)
{
    const bool menu_open = ImGui::IsPopupOpen(kContextMenu);
    // True only in the first frame after the menu has closed. The exchange has to run every frame
    // to keep `menu_open` current.
    const bool menu_closed = std::exchange(bar.menu_open, menu_open) && !menu_open;
    // A request for focus comes first and replaces even text that is being edited. The exchange
    // makes it count once.
    if (std::exchange(bar.focus_request, false)) {
        show_address(bar, state.focused_address);
        bar.field.select_all();
        bar.field.focus();
    } else if (menu_closed && bar.menu_interrupted_editing && ImGui::IsKeyPressed(ImGuiKey_Escape, false)) {
        // Escape closes only the menu: whoever was editing when it opened goes on editing.
        bar.field.focus();
    } else if (state.focused_address != bar.synced && !bar.field.editing() && !menu_open) {
        // A page change during editing or with the menu open is not lost: the addresses still
        // differ in later frames, so it is shown once both are over.
        show_address(bar, state.focused_address);
    }
}

void finish_editing(AddressBar& bar, std::string address)
{
    show_address(bar, std::move(address));
    bar.suggestions.close();
    // Takes the keyboard away from the field, so that `follow_page` can update it again.
    ImGui::ClearActiveID();
}

void take_suggestion(Frame& frame, AddressBar& bar, const SuggestionPick& pick)
{
    // A tab that is already open is selected by its index, whatever `new_tab` says.
    if (pick.row.kind == SuggestionKind::Tab)
        frame.choose(UiCommand::SelectTabByIndex, std::to_string(pick.row.tab));
    else
        frame.choose(pick.new_tab ? UiCommand::OpenLinkInNewTab : UiCommand::GoToAddress, pick.row.url);
    finish_editing(bar, pick.row.url);
}

void submit(Frame& frame, AddressBar& bar)
{
    // A highlighted row takes precedence over the text: with the third row highlighted, Enter
    // takes `rows[2]`, not the letters typed.
    if (const SuggestionList& list = bar.suggestions; list.highlighted) {
        take_suggestion(frame, bar, {list.rows[*list.highlighted]});
    } else {
        frame.choose(UiCommand::GoToAddress, typed_address(bar));
        finish_editing(bar, typed_address(bar));
    }
}

void update_suggestions(const UiState& state, AddressBar& bar, bool fresh_input)
{
    SuggestionList& list = bar.suggestions;
    const std::string_view text = bar.field.text();
    if (text.empty()) {
        list.close();
        return;
    }
    // Only fresh input opens the list, so after Escape it stays closed until the text changes or
    // editing starts anew.
    list.open |= fresh_input;
    if (!list.open)
        return;
    // Text that is all selected is about to be replaced, so it is no query.
    if (fresh_input || !list.highlighted)
        list.rank(bar.field.selection().size() == text.size() ? "" : text, state.url_candidates);
    if (ImGui::IsKeyPressed(ImGuiKey_DownArrow))
        list.highlight_next();
    if (ImGui::IsKeyPressed(ImGuiKey_UpArrow))
        list.highlight_previous();
}

/// True when Enter was pressed.
bool address_field(const Frame& frame, AddressBar& bar, const ImRect& rect, bool asked_for)
{
    const bool was_editing = bar.field.editing();
    // A copy, because drawing the field may change the text that a view refers to.
    const std::string before(bar.field.text());
    StyleScope style;
    push_boxed_field_style(style, rect, 0);
    ImGui::SetCursorScreenPos(rect.Min);
    ImGui::SetNextItemWidth(rect.GetWidth());
    // The history flag keeps Up and Down from moving the focus out of the field.
    const bool entered =
        bar.field.draw("##urlbar", ImGuiInputTextFlags_AutoSelectAll | ImGuiInputTextFlags_CallbackHistory);
    style.restore();

    if (bar.field.editing())
        update_suggestions(frame.state, bar, asked_for || !was_editing || bar.field.text() != before);
    // Uses the state from before the draw, as ImGui ends editing on Escape while it draws the
    // field. It follows the update above, so that closing has the last word.
    if (was_editing && ImGui::IsKeyPressed(ImGuiKey_Escape))
        bar.suggestions.close();
    if (released_over_item(ImGuiMouseButton_Right)) {
        bar.suggestions.close();
        // Kept for `follow_page`, which needs it once the menu has closed.
        bar.menu_interrupted_editing = bar.field.editing();
        ImGui::OpenPopup(kContextMenu);
    }
    if (!bar.suggestions.open)
        item_tooltip("Location — URL or path · Ctrl+L · ↑↓ suggestions · Enter opens",
                     ImGuiHoveredFlags_DelayNormal);
    return entered;
}

void gemini_identity_button(Frame& frame, const ImRect& box)
{
    const UiState& state = frame.state;
    if (leading_icon_button(frame, "##site_identity", box))
        frame.offer(UiCommand::ShowCertificates, state.gemini_cert_host);
    describe_item("##site_identity", state.gemini_cert_summary);

    // Decides both the icon and the letter that stands in when the icon is not found.
    const bool changed = state.gemini_cert_state == GeminiCertState::Changed;
    const ImVec2 corner = leading_icon_corner(frame, box);
    if (SDL_Texture* icon = frame.icons.find(changed ? "gemini-changed" : "gemini"))
        draw_icon(icon, corner, frame.px(kLeadingIconSide));
    else
        draw_text(corner + ImVec2(4, 2) * frame.scale, theme::kPalette.text, changed ? "!" : "G");
}

/// False when the page has nothing to show there.
bool draw_leading_icon(Frame& frame, const ImRect& box)
{
    // The first match wins: Gemini identity, the site's own icon, a search engine's tile, then a
    // named icon. The result also sets how far the text is indented.
    const UiState& state = frame.state;
    const ImVec2 corner = leading_icon_corner(frame, box);
    const float side = frame.px(kLeadingIconSide);
    if (state.gemini_cert_state != GeminiCertState::NotGemini)
        gemini_identity_button(frame, box);
    else if (state.site_icon)
        draw_icon(state.site_icon, corner, side);
    else if (const UiSearchEngine* engine = find_engine(state, state.page_search_engine))
        draw_engine_tile(corner, side, engine);
    else if (SDL_Texture* icon = frame.icons.find(state.site_icon_name))
        draw_icon(icon, corner, side);
    else
        return false;
    return true;
}

void context_menu(Frame& frame, AddressBar& bar)
{
    const UiState& state = frame.state;
    if (clipboard_items(frame, bar.field))
        bar.field.focus();
    ImGui::Separator();
    // Read after the clipboard items, so that it includes what they have just changed in the
    // field.
    const std::string address = typed_address(bar);
    if (menu_item_with_icon(frame, {.label = "Copy Address", .icon = "link", .enabled = !address.empty()}))
        ImGui::SetClipboardText(address.c_str());
    menu_command(frame, {.label = "Open Address", .icon = "open", .enabled = !address.empty()},
                 UiCommand::GoToAddress, address);
    if (menu_item_with_icon(frame,
                            {.label = "Paste and Go", .icon = "forward", .enabled = clipboard_has_text()}))
        frame.choose(UiCommand::GoToAddress, clipboard_text());
    menu_command(frame,
                 {.label = "Open in Browser", .icon = "site-web", .enabled = !state.browser_address.empty()},
                 UiCommand::OpenInBrowser);
    // The bookmark commands below are offered only for a page with a path.
    if (!state.has_path)
        return;
    ImGui::Separator();
    if (state.page_bookmarked)
        menu_command(frame, {"Remove Page Bookmark", "bookmark"}, UiCommand::RemovePageBookmark);
    else
        menu_command(frame, {"Bookmark This Page", "bookmark-outline"}, UiCommand::BookmarkThisPage);
}

}  // namespace

void draw_address_bar(Frame& frame, AddressBar& bar, LanguagesField& languages, ImRect box)
{
    if (frame.state.modified) {
        draw_text(box.Min + ImVec2(0, padding_for_height(box.GetHeight())), theme::kPalette.text_dim, "*");
        box.Min.x += text_width("*") + 2;
    }
    const float buttons_width = address_indicators_width(frame) + frame.px(kGoButtonRoom);
    // May widen the box beyond what the caller gave: with the left edge at 10 and 100 for the
    // buttons, the right edge is at least 150.
    box.Max.x = std::max(box.Max.x, box.Min.x + buttons_width + kNarrowestField);
    bar.suggestions.corner = {box.Min.x, box.Max.y + frame.px(2)};
    bar.suggestions.width = box.GetWidth();

    // Must be read before `follow_page`, which clears the request; it opens the suggestions even
    // if the field was already being edited.
    const bool asked_for = bar.focus_request;
    follow_page(frame.state, bar);
    draw_field_box(box);
    const float text_left = box.Min.x + frame.px(draw_leading_icon(frame, box) ? kLeadingIconRoom : 6);
    // Keeps the width at 1 or more, since ImGui gives zero and negative item widths other
    // meanings.
    const float text_right = std::max(box.Max.x - buttons_width, text_left + 1);
    const bool entered = address_field(frame, bar, {text_left, box.Min.y, text_right, box.Max.y}, asked_for);
    if (const PopupScope popup{ImGui::BeginPopup(kContextMenu)})
        context_menu(frame, bar);
    draw_address_indicators(frame, languages, {text_right, box.Min.y});
    // The button stands first because `||` would skip drawing it in the frame where Enter is
    // pressed.
    if (go_button("##url_go", go_button_rect(frame, box), "Go to the address (Enter)") || entered)
        submit(frame, bar);
}

// Belongs after `draw_address_bar` in a frame, which sets the corner and width of the list.
void draw_url_suggestions(Frame& frame, AddressBar& bar)
{
    if (frame.state.chrome_hidden)
        bar.suggestions.close();
    if (const auto pick = draw_suggestion_list(frame, bar.suggestions, bar.field.editing()))
        take_suggestion(frame, bar, *pick);
}

}  // namespace quorvel::chrome
