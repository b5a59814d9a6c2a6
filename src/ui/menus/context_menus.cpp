/*
 * Draws the menus that open at the pointer, called anew for each frame. A request holds the point
 * at which a menu should open; it is used up when the popup is opened, and from then on ImGui's
 * own popup state keeps the menu alive. While a popup is open, its rows are rebuilt from the
 * frame's UI state, and each row carries a command, often with a text argument that tells the
 * receiver which entry was meant. Menus about a bookmark, visit, revision, download, speech or
 * medium also check that their subject still exists, and close themselves when it does not.
 */
#include "ui/menus/context_menus.h"

#include <optional>
#include <string>

#include "foundation/text.h"
#include "ui/core/ui_state.h"
#include "ui/menus/bookmark_menus.h"
#include "ui/menus/media_menu.h"
#include "ui/menus/menu_rows.h"
#include "ui/menus/page_context_menu.h"
#include "ui/menus/shared_menu_items.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

constexpr const char* kMediaMenu = "##media_menu";

// Turns a pending request into an open popup exactly once. The request is cleared at the end; left
// in place, it would open the popup again on the next frame, and the user could not dismiss it.
void open_on_request(const char* id, std::optional<MenuPoint>& request)
{
    if (!request)
        return;
    // ImGui applies this to the next window begun, so the popup has to begin before another window
    // does. With the Appearing condition the point counts only on the frame in which the popup
    // shows up.
    ImGui::SetNextWindowPos({request->x, request->y}, ImGuiCond_Appearing);
    ImGui::OpenPopup(id);
    request.reset();
}

// Opening and beginning share one id and must run at the same level of ImGui's ID stack, because
// the popup is looked up by the hash of both. The result tests true only while the popup is open.
PopupScope popup(const char* id, std::optional<MenuPoint>& request)
{
    open_on_request(id, request);
    return PopupScope{ImGui::BeginPopup(id)};
}

/// `fill` answers false when the menu's subject is gone.
void subject_popup(Frame& frame, const char* id, std::optional<MenuPoint>& request, bool (*fill)(Frame&))
{
    // `fill` runs only for an open popup. The scope lives until the end of the `if`, so the close
    // call still falls between begin and end, where ImGui knows which popup is the current one.
    if (const PopupScope menu = popup(id, request); menu && !fill(frame))
        ImGui::CloseCurrentPopup();
}

void tile_items(Frame& frame)
{
    const UiState& state = frame.state;
    // Split tiles are independent when they are neither linked as a trail nor compared. With
    // `split` and `trail_tiles` both set, only the trail row of these three is checked, provided
    // no comparison is on.
    const bool independent = state.split && !state.trail_tiles && !state.compare_tiles;
    const MenuRowState of_split{.enabled = state.split};
    // Stacking changes only the wording of the two join rows: "Join Top" still sends JoinKeepLeft,
    // and "Join Bottom" still sends JoinKeepRight.
    menu_rows(frame,
              {
                  {{"Independent tiles", SplitIndependent}, {.checked = independent}},
                  {{"Trail (linked navigation)", EnterTileTrail}, {.checked = state.trail_tiles}},
                  {{"Compare tiles", CompareTwoDocuments},
                   {.checked = state.compare_tiles, .enabled = state.can_compare_tiles}},
                  kSeparator,
                  {{"Side by side", SideBySide}, {.checked = !state.stacked}},
                  {{"Stacked", Stacked}, {.checked = state.stacked}},
                  kSeparator,
                  {{"Swap Panes", SwapPanes}, of_split},
                  {{state.stacked ? "Join Top (keep top)" : "Join Left (keep left)", JoinKeepLeft}, of_split},
                  {{state.stacked ? "Join Bottom (keep bottom)" : "Join Right (keep right)", JoinKeepRight},
                   of_split},
              });
}

bool bookmark_items(Frame& frame)
{
    const UiState& state = frame.state;
    const std::string& address = state.menu_bookmark_address;
    if (address.empty())
        return false;
    menu_title(state.menu_bookmark_label);
    menu_row(frame, {"Select Passage", SelectBookmark}, {address});
    menu_row(frame, {"Go to Bookmark", GoToAddress}, {address});
    // The same command as the row above, but with the cut address, so the argument alone makes the
    // difference.
    menu_row(frame, {"Show Only This", GoToAddress}, {state.menu_bookmark_cut_address});
    menu_row(frame, {"Copy Address", CopyAddress}, {address});
    bookmark_move_menu(frame, {address, state.menu_bookmark_folder});
    ImGui::Separator();
    menu_row(frame, {"Remove Bookmark", RemovePageBookmark}, {address});
    menu_row(frame, {"Show Bookmarks…", ShowBookmarks}, {.checked = state.show_bookmarks_panel});
    return true;
}

bool history_items(Frame& frame)
{
    const UiState& state = frame.state;
    if (state.menu_history_address.empty())
        return false;
    // Only the label depends on `menu_history_steps`. The row sends "open-other" in both cases, so
    // whoever handles it has to make the same distinction.
    const char* other_way = state.menu_history_steps ? "Open as New Visit" : "Go Back to This Visit";
    menu_title(state.menu_history_label);
    menu_rows(frame, {
                         {{"Open", HistoryAction, "Enter"}, {"open"}},
                         {{"Open in New Tab", HistoryAction, "Ctrl+Enter"}, {"open-tab"}},
                         {{other_way, HistoryAction, "Shift+Enter"},
                          {.arg = "open-other", .enabled = state.menu_history_has_visit}},
                         {{"Copy Address", HistoryAction}, {"copy"}},
                         kSeparator,
                         {{"Remove from History", HistoryAction, "Delete"}, {"remove"}},
                     });
    return true;
}

bool revision_items(Frame& frame)
{
    const UiState& state = frame.state;
    if (!state.menu_revision)
        return false;
    if (state.menu_revision_other_selected)
        menu_row(frame, {"Compare with selected revision", CompareWithRevision}, {"compare"});
    // Both labels send "select", which makes the row a toggle: the handler decides from the
    // current selection whether to set or clear it.
    const char* select =
        state.menu_revision_selected ? "Clear comparison selection" : "Select for comparison";
    menu_row(frame, {select, CompareWithRevision}, {"select"});
    return true;
}

bool download_items(Frame& frame)
{
    const UiState& state = frame.state;
    // Either a name or a link is enough to keep the menu, so a download that has a link but no
    // name yet does not close it.
    if (state.menu_download_name.empty() && state.menu_download_link.empty())
        return false;
    const auto action = [&](const char* label, std::string_view word, bool enabled) {
        menu_row(frame, {label, DownloadAction}, {.arg = word, .enabled = enabled});
    };
    const bool exists = state.menu_download_exists;
    menu_title(state.menu_download_name);
    // A running download offers cancelling in place of the open actions, and further down it loses
    // "Remove from List" too.
    if (state.menu_download_running) {
        action("Cancel Download", "cancel", true);
    } else {
        action("Open", "open", exists);
        action("Open in New Tab", "open-tab", exists);
        action("Open with System Application", "system", exists);
        action("Open Containing Folder", "folder", exists);
    }
    ImGui::Separator();
    action("Copy Path", "copy-path", exists);
    action("Copy Download Link", "copy-url", !state.menu_download_link.empty());
    if (!state.menu_download_running) {
        ImGui::Separator();
        action("Remove from List", "forget", true);
    }
    return true;
}

bool speech_items(Frame& frame)
{
    const UiState& state = frame.state;
    const bool addressed = !state.menu_speech_address.empty();
    const bool titled = !state.menu_speech_title.empty();
    if (!addressed && !titled)
        return false;
    const char* show = state.menu_speech_text_shown ? "Show the Spoken Text" : "Show Page and Follow";
    menu_title(first_nonempty({state.menu_speech_title, state.menu_speech_address}));
    menu_row(frame, {show, SpeechAction}, {.arg = "show", .enabled = addressed});
    ImGui::Separator();
    menu_row(frame, {"Copy Address", SpeechAction}, {.arg = "copy-url", .enabled = addressed});
    menu_row(frame, {"Copy Title", SpeechAction}, {.arg = "copy-title", .enabled = titled});
    return true;
}

void media_popup(Frame& frame, std::optional<MenuPoint>& request, MenuPoint& anchor)
{
    // Has to come before the request is cleared in the next step. Without a new request the
    // previous anchor stays, so the list of voices can be placed again on later frames.
    anchor = request.value_or(anchor);
    open_on_request(kMediaMenu, request);
    // Runs after the opening call, so its position replaces the one set there, and before the
    // popup begins, so that it applies to that window. The request is empty by the time
    // `subject_popup` sees it, which is why the popup is not opened twice.
    if (media_menu_lists_voices(frame.state) && ImGui::IsPopupOpen(kMediaMenu))
        place_voice_menu(frame.state, anchor);
    subject_popup(frame, kMediaMenu, request, media_menu_items);
}

void panel_zoom_items(Frame& frame, const ZoomMenuTarget& panel)
{
    if (!panel.link.empty()) {
        menu_row(frame, {"Open in Current Tab", OpenInCurrentTab}, {panel.link});
        menu_row(frame, {"Open in New Tab", panel.link_is_image ? OpenImageInTab : OpenLinkInNewTab},
                 {panel.link});
        ImGui::Separator();
    }
    zoom_items(frame, panel.target, panel.percent);
}

}  // namespace

void context_menus(Frame& frame, MenuRequests& requests, ContextMenus& menus)
{
    using enum PointMenu;
    if (const PopupScope menu = popup("##tile_menu", requests.at(Tile)))
        tile_items(frame);
    subject_popup(frame, "##bookmark_menu", requests.at(Bookmark), bookmark_items);
    subject_popup(frame, "##history_menu", requests.at(History), history_items);
    subject_popup(frame, "##revision_menu", requests.at(Revision), revision_items);
    subject_popup(frame, "##download_menu", requests.at(Download), download_items);
    subject_popup(frame, "##speech_menu", requests.at(Speech), speech_items);
    media_popup(frame, requests.at(Media), menus.media_anchor);
    if (const PopupScope menu = popup("##doc_context", requests.at(Page)))
        page_context_items(frame);
    // The target is read on each frame that the menu is open, not just on the first, so it must
    // stay valid after the request point has been cleared.
    if (const PopupScope menu = popup("##panel_zoom_menu", requests.at(Zoom)))
        panel_zoom_items(frame, requests.zoom_target);
    if (const PopupScope menu = popup("##document_window_menu", requests.at(Window)))
        menu_row(frame, {"Move Window to Tab", MoveWindowToTab}, {std::to_string(requests.window_id)});
}

}  // namespace quorvel::chrome
