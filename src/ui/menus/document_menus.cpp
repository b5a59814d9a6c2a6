/*
 * Fills the File, Edit, Format, View, Layout and Panels menus of the menu bar. The bar calls these
 * functions through its table while the menu in question is open, so they submit rows into a menu
 * that has already begun and leave ending it to the caller. Labels, ticks and availability are
 * worked out from the frame's UI state on each call, and nothing is remembered here between
 * frames. Choosing a row yields a command; several rows share one command and differ only in label
 * or argument, so a changed argument has to be matched where the command is handled.
 */
#include <string>

#include <fmt/format.h>

#include "services/common/hosts.h"
#include "ui/core/ui_state.h"
#include "ui/menus/main_menus.h"
#include "ui/menus/menu_rows.h"
#include "ui/menus/shared_menu_items.h"
#include "ui/menus/view_menu_items.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// Offers the source modes as a submenu that depends on a focused address. Each row compares the
// one current mode with its own, so no two of them can be checked together.
void source_menu(Frame& frame)
{
    const MenuScope menu = submenu("View Source", !frame.state.focused_address.empty());
    if (!menu)
        return;
    const UiSourceMode mode = frame.state.source_mode;
    menu_row(frame, {"Rendered Document", RenderedDocument}, {.checked = mode == UiSourceMode::Rendered});
    ImGui::Separator();
    menu_row(frame, {"Raw Source", RawSource}, {.checked = mode == UiSourceMode::Raw});
    menu_row(frame, {"XML", XmlSource}, {.checked = mode == UiSourceMode::Xml});
}

void page_columns_items(Frame& frame)
{
    // The position of a label is also the value sent: "Fit the width" sends "0" and "2 columns",
    // third in the list, sends "2". Reordering the labels or inserting one in the middle would
    // change what the others mean.
    int columns = 0;
    for (const char* label : {"Fit the width", "1 column", "2 columns", "3 columns"}) {
        menu_row(frame, {label, SetPageColumns},
                 {std::to_string(columns), frame.state.page_columns == columns});
        ++columns;
    }
}

void image_width_items(Frame& frame)
{
    for (const int percent : kImageWidthSteps) {
        // The label carries the percent sign but the argument does not: a step of 50 would read
        // "50%" and send "50". The tick compares whole numbers, so a width that is not among the
        // steps leaves the list without a tick.
        menu_choice(frame, fmt::format("{}%", percent), SetImageWidth,
                    {std::to_string(percent), frame.state.image_width == percent});
    }
}

/// What is on can always be switched off, even where it could not be switched on.
MenuRowState switch_state(bool on, bool available)
{
    // With `on` true and `available` false, the row is checked and can still be chosen, which is
    // the way to switch it off. With both false it is greyed out, and with only `available` true
    // it is unchecked and can be chosen.
    return {.checked = on, .enabled = on || available};
}

}  // namespace

void file_menu(Frame& frame)
{
    const UiState& state = frame.state;
    // A stored document swaps rows instead of greying them: Save and "Revert to Saved" disappear,
    // and "View current revision" takes their place.
    const bool stored = state.stored_document;
    // Saving and exporting depend on an address, while reloading and reverting depend on
    // `has_path`. The two are separate conditions and can differ for the same document.
    const bool addressed = !state.focused_address.empty();
    // Two rows send OpenEditableDocument, but one requires `stored` and the other its opposite, so
    // they are not shown together. A revision view that is not stored gets "Open editable
    // document"; a stored document gets "View current revision", whether or not it is a revision
    // view.
    menu_rows(
        frame,
        {
            {{"New Document", NewDocument, "Ctrl+N", "new"}},
            {{"Open…", OpenFile, "Ctrl+O", "open"}},
            {{"Open URL…", FocusAddressBar, "Ctrl+L", "find"}},
            {{"New Tab", NewTab, "Ctrl+T", "new"}},
            {{"Close Tab", CloseTab, "Ctrl+W", "stop"}},
            kSeparator,
            {{"Open in Window…", OpenInWindow, nullptr, "open"}},
            {{"Pop Out to Window", PopOutToWindow, "Ctrl+Shift+P", "split"}},
            {{"Move Window to Tab", MoveWindowToTab, "Ctrl+Shift+P", "split"},
             {.enabled = state.can_move_window_to_tab}},
            kSeparator,
            {{"Save", Save, "Ctrl+S", "save"}, {.enabled = addressed, .shown = !stored}},
            {{"Edit local copy", EditLocalCopy}, {.enabled = state.can_edit_local_copy}},
            {{"View current revision", OpenEditableDocument}, {.shown = stored}},
            {{"Open editable document", OpenEditableDocument}, {.shown = state.revision_view && !stored}},
            {{"View original", ViewOriginal}, {.enabled = state.has_origin}},
            {{"Export a copy…", ExportACopy, "Ctrl+Shift+S", "save"}, {.enabled = addressed}},
            {{"Export as XML…", ExportAsXML}, {.enabled = addressed}},
            {{"Export as Markdown…", ExportAsMarkdown}, {.enabled = addressed}},
            kSeparator,
            {{"Reload", Reload, "Ctrl+R / F5"}, {.enabled = state.has_path}},
            {{"Force Reload", ForceReload, "Ctrl+Shift+R / Shift+F5"}, {.enabled = state.has_path}},
            {{"Revert to Saved", RevertToSaved},
             {.enabled = state.has_path && state.modified, .shown = !stored}},
            {{"Drafts", Drafts}},
            {{"Local documents", LocalDocuments}},
            {{"Document revisions…", ShowRevisions, nullptr, "revisions"}, {.enabled = state.has_revisions}},
            kSeparator,
            {{"Quit", Quit, "Ctrl+Q", "stop"}},
        });
}

void edit_menu(Frame& frame)
{
    const UiState& state = frame.state;
    // The rows come in two batches because the block entries between them are added by a function
    // shared with other menus, which cannot stand inside a list of rows.
    menu_rows(frame, {
                         {{"Undo", Undo, "Ctrl+Z", "undo"}},
                         {{"Redo", Redo, "Ctrl+Y", "redo"}},
                         kSeparator,
                         {{"Cut", Cut, "Ctrl+X", "cut"}, {.enabled = state.has_selection}},
                         {{"Copy", Copy, "Ctrl+C", "copy"}, {.enabled = state.has_selection}},
                         // In a document that takes edits, Ctrl+Shift+U unwraps the stretch.
                         {{"Copy Page URL", CopyPageURL, state.browsing ? "Ctrl+Shift+U" : nullptr, "link"}},
                         {{"Copy Web Page URL", CopyWebPageURL, nullptr, "link"},
                          {.enabled = !state.web_page_address.empty()}},
                         {{"Paste", Paste, "Ctrl+V", "paste"}},
                         {{"Select Block", SelectBlock}},
                         {{"Select All", SelectAll, "Ctrl+Shift+A"}},
                     });
    menu_block_items(frame);
    // Begins with a separator to set the search rows off from the block entries submitted just
    // before.
    menu_rows(frame, {
                         kSeparator,
                         {{"Find…", Find, "Ctrl+F", "find"}},
                         {{"Replace…", Replace, "Ctrl+H", "replace"}},
                         {{"Replace All", ReplaceAll, "Ctrl+Shift+Enter", "replace"}},
                         kSeparator,
                         {{"Preferences…", Preferences}},
                         {{"Credentials…", Credentials}},
                     });
}

// The bar's table marks this menu as one that edits, so it is left out while the page is only
// being browsed. No check for that is needed here.
void format_menu(Frame& frame)
{
    menu_format_items(frame);
    ImGui::Separator();
    filled_submenu(frame, "Structure", menu_structure_items);
}

void view_menu(Frame& frame)
{
    const UiState& state = frame.state;
    // The rows below hold only a pointer into this text, so the string has to be a named local
    // that outlives the call. On an archived page the label offers the way back, though the
    // command stays the same.
    const std::string archive =
        state.archived_view ? "Live Page" : fmt::format("Old Version ({})", hosts::kWayback);
    // The second row names the view that choosing it would lead to, not the present one, and needs
    // an address for that other view.
    menu_rows(
        frame,
        {
            {{"Tab Bar", ToggleTabBar}, {.checked = state.show_tab_bar}},
            {{state.native_view ? "Web Page View" : "Native View", NativeView, nullptr, "native"},
             {.enabled = !state.alternate_view_address.empty()}},
            {{archive.c_str(), OldVersion, nullptr, "archive"}, {.enabled = !state.archive_address.empty()}},
            {{"Reader Mode", ReaderMode, "F9"}, switch_state(state.reader_mode, state.reader_available)},
        });
    // Both rows send the same command; only the argument, "full" or "summaries", tells them apart.
    if (const MenuScope menu = submenu("Summaries", state.has_stretchtext)) {
        menu_row(frame, {"All Full Texts", AllFullTexts}, {.arg = "full"});
        menu_row(frame, {"All Summaries", AllFullTexts}, {.arg = "summaries"});
    }
    source_menu(frame);
    // "Lock Document" is checked when a document could be edited but is only being browsed. With
    // `editable` true and `browsing` false it is unchecked and can be chosen; with `editable`
    // false it is unchecked and greyed out, even though the page is being browsed.
    menu_rows(
        frame,
        {
            {{"Image Gallery", ImageGallery, "Ctrl+Alt+I"}, switch_state(state.gallery, state.has_path)},
            kSeparator,
            {{"Focus current section", FocusCurrentSection, "Ctrl+Alt+F"}, {.checked = state.focus_section}},
            {{"Structure Highlight", StructureHighlight, "Ctrl+Shift+L"},
             {.checked = state.structure_highlight}},
            {{"Lock Document", LockDocument, "F2"},
             {.checked = state.editable && state.browsing, .enabled = state.editable}},
            {{"Fullscreen", ToggleFullscreen, "F11"}},
            kSeparator,
        });
    zoom_items(frame, "", state.zoom_percent);
    filled_submenu(frame, "Zoom Applies To", zoom_scope_items);
    // These ticks mirror settings directly and carry no condition of availability.
    menu_rows(frame,
              {
                  {{"Footnote overlay", FootnoteOverlay}, {.checked = state.footnote_overlay}},
                  {{"Bookmarks in the page", BookmarksInThePage}, {.checked = state.bookmark_marks}},
                  {{"Headings on the scrollbar", HeadingsOnTheScrollbar}, {.checked = state.heading_ticks}},
                  {{"Make web addresses clickable", MakeWebAddressesClickable},
                   {.checked = state.autolink_web_addresses}},
                  {{"Show images of image addresses", ShowImagesOfImageAddresses},
                   {.checked = state.image_address_pictures}},
              });
}

void layout_menu(Frame& frame)
{
    const UiState& state = frame.state;
    // The same rule as in the tile menu at the pointer, and it has to stay the same, or the two
    // menus would disagree about which arrangement is checked. The rows there send other commands
    // under these labels, so a change to one menu does not reach the other.
    const bool independent = state.split && !state.trail_tiles && !state.compare_tiles;
    menu_row(frame, {"Paged Reading", PagedReading, "F8"}, {.checked = state.paged});
    // The number of columns matters only to paged reading, so the submenu depends on the switch
    // above it.
    filled_submenu(frame, "Page columns", page_columns_items, state.paged);
    filled_submenu(frame, "Collection", menu_collection_items, state.has_collection);
    menu_rows(frame, {
                         kSeparator,
                         {{"Independent tiles", IndependentTiles, "Ctrl+\\"}, {.checked = independent}},
                         {{"Trail (linked navigation)", TrailTiles}, {.checked = state.trail_tiles}},
                         {{"Side by side", SideBySide}, {.checked = !state.stacked}},
                         {{"Stacked", Stacked}, {.checked = state.stacked}},
                         {{"Compare tiles", CompareTiles, "Ctrl+Shift+D"},
                          {.checked = state.compare_tiles, .enabled = state.can_compare_tiles}},
                         kSeparator,
                     });
    filled_submenu(frame, "Line spacing", fill_line_spacing_items);
    filled_submenu(frame, "Margins", fill_margins_items);
    filled_submenu(frame, "Text width", fill_measure_items);
    filled_submenu(frame, "Image width", image_width_items);
    menu_row(frame, {"Automatic list columns", AutomaticListColumns}, {.checked = state.list_columns});
    menu_row(frame, {"Justify lines", JustifyLines}, {.checked = state.justify});
    fill_style_menus(frame);
}

void panels_menu(Frame& frame)
{
    const UiState& state = frame.state;
    // Nostr accounts have no panel of their own here: the row stands for the identities panel with
    // its Nostr section in front. In that case both this row and "Identities" are checked; with
    // another section in front, only "Identities" is.
    const bool accounts = state.show_identities_panel && state.identity_tab == IdentitySection::Nostr;
    // Passes each panel through `switch_state`, so a panel that is open can be closed even after
    // its condition has failed. Rows that give no condition count as available.
    const auto item = [&](const MenuRow& row, bool open, bool available = true) {
        menu_row(frame, row, switch_state(open, available));
    };
    item({"Vertical Tabs", ToggleVerticalTabs}, state.vertical_tabs);
    item({"Keyboard Reference", Help, "F1", "keyboard"}, state.show_keyboard_reference);
    item({"Help Panel", ToggleHelpPanel, "Shift+F1", "help"}, state.show_help_panel);
    ImGui::Separator();
    outline_item(frame);
    page_surroundings_items(frame);
    item({"History", ShowHistory, "Ctrl+Shift+H", "history"}, state.show_history_panel);
    item({"Downloads", ShowDownloads, nullptr, "downloads"}, state.show_downloads_panel);
    item({"Media", ToggleMediaPanel, nullptr, "media"}, state.show_media_panel);
    item({"Text to Speech", ToggleSpeechPanel}, state.show_speech_panel);
    item({"Subscriptions", ShowSubscriptions, nullptr, "subscriptions"}, state.show_subscriptions_panel);
    item({"Certificates", ShowCertificates, nullptr, "certificates"}, state.show_certificates_panel);
    item({"Identities", ShowIdentities, nullptr, "identities"}, state.show_identities_panel);
    item({"Style Sheets", ShowStyleSheets, nullptr, "style"}, state.show_styles_panel);
    item({"Manage Style Sheets", ManageStyleSheets, nullptr, "style-manager"}, state.show_style_manager);
    item({"Annotations", ShowAnnotations, nullptr, "annotations"}, state.show_annotations_panel);
    item({"Context", ShowContext, nullptr, "context"}, state.show_context_panel);
    // If the document loses its revisions while this panel is open, the row stays usable until the
    // panel is closed, and is greyed out after that.
    item({"Document revisions", ShowRevisions, nullptr, "revisions"}, state.show_revisions_panel,
         state.has_revisions);
    ImGui::Separator();
    item({"Nostr Explorer", ShowNostrExplorer, nullptr, "site-nostr"}, state.show_nostr_explorer);
    item({"Lemmy Explorer", ShowLemmyExplorer, nullptr, "lemmy"}, state.show_lemmy_explorer,
         state.lemmy_supported);
    item({"Matrix Explorer", ShowMatrixExplorer, nullptr, "matrix"}, state.show_matrix_explorer,
         state.matrix_supported);
    item({"Nostr Accounts", ShowNostrAccounts, nullptr, "nostr-accounts"}, accounts);
}

}  // namespace quorvel::chrome
