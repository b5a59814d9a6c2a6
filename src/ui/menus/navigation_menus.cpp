/*
 * Fills the Go, Bookmarks, History, Subscriptions, Services and Help menus from frame.state. The
 * functions choose labels, checkmarks and greying from that state without changing it, and submit
 * rows through menu_row and its relatives, so a pick leaves as a UiCommand with a text argument.
 * Calls such as middle_open, item_tooltip and GetItemRectMin take no row as an argument: they
 * concern the item drawn last, and so have to come after their row and before the next one.
 */
#include <string>

#include <fmt/format.h>

#include "foundation/text.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/menus/bookmark_menus.h"
#include "ui/menus/main_menus.h"
#include "ui/menus/menu_rows.h"
#include "ui/menus/shared_menu_items.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// An empty entry stands for a separator: its label is null, and menu_row draws a line for a null
// label. Code that walks example_entries() meets these entries too and has to allow for them.
constexpr ExampleEntry kExamples[] = {
    {"Welcome", "welcome.md"},
    {"Keyboard reference", "help.md"},
    {},
    {"Feature tour (every block kind)", "tour.md"},
    {"TeX math", "math.md"},
    {"Sound (audio links)", "sound.md"},
    {"Video (video links)", "video.md"},
    {},
    {"Services (every protocol and host directory)", "services.md"},
    {"Directory (links and feeds)", "directory.md"},
    {"Finger (public hosts)", "finger.md"},
    {"Usenet (news servers)", "usenet.md"},
    {"Books and long reads", "books.md"},
    {"History of hypertext", "hypertext.md"},
    {"Feeds (RSS / Atom)", "feeds.md"},
    {"Nostr discussions", "nostr-sample.md"},
    {},
    {"Gemini gemtext", "gemini-sample.gmi"},
    {"Org-mode", "sample.org"},
    {"Semantic format (XML)", "semantic.xml"},
    {"Sample (S-expression, read-only)", "sample.sexp"},
    {"Reply panel demo (XML)", "reply-demo.xml"},
    {"Quote links demo (XML)", "quotes-demo.xml"},
};

}  // namespace

// The span points at a constant array with static lifetime, so callers may keep it.
std::span<const ExampleEntry> example_entries()
{
    return kExamples;
}

namespace {

void back_and_forward_items(Frame& frame)
{
    menu_row(frame, {"Back", Back, "Alt+Left", "back"}, {.enabled = frame.state.can_go_back});
    menu_row(frame, {"Forward", Forward, "Alt+Right", "forward"}, {.enabled = frame.state.can_go_forward});
}

// "Play" stays enabled while speech is inactive, because the toggle is also the way to start it.
// Seeking and stopping need active speech. All four rows share one command and differ in the
// argument, where "-10" and "30" are the seconds to move.
void speech_items(Frame& frame)
{
    const bool active = frame.state.speech_active;
    menu_row(frame, {frame.state.speech_playing ? "Pause" : "Play", SpeechControl}, {.arg = "toggle"});
    menu_row(frame, {"Back 10 s", SpeechControl}, {.arg = "-10", .enabled = active});
    menu_row(frame, {"Forward 30 s", SpeechControl}, {.arg = "30", .enabled = active});
    menu_row(frame, {"Stop", SpeechControl}, {.arg = "stop", .enabled = active});
}

// The rows come in two tables because the speed submenu sits between them, and a MenuLine can hold
// a row or a separator but not a submenu. The video rows are greyed rather than hidden when the
// media has no picture, so the menu keeps its shape.
void sound_items(Frame& frame)
{
    const UiState& state = frame.state;
    const bool video = state.media_has_video;
    menu_rows(frame, {
                         {{state.media_playing ? "Pause" : "Play", Play}},
                         {{"Back 10 s", MediaSeek}, {.arg = "-10"}},
                         {{"Forward 30 s", MediaSeek}, {.arg = "30"}},
                         kSeparator,
                         {{"A-B Markers", ABMarkers}, {.checked = state.media_ab_markers}},
                         {{state.media_ab_markers ? "Loop Section" : "Loop", LoopFile},
                          {.checked = state.media_loop}},
                     });
    speed_menu(frame, state.media_speed);
    menu_rows(frame, {
                         {{"Fullscreen Video", FullscreenVideo},
                          {.checked = state.video_fullscreen, .enabled = video}},
                         {{"Hide Player Controls", HidePlayerControls, "H"},
                          {.checked = state.player_controls_hidden, .enabled = video}},
                         kSeparator,
                         {{"Stop", Stop}},
                     });
}

// Draws one feed, by its title or, if that is empty, by its address. The label may be shortened,
// but the commands get the full source.url. The caller has to set an ID scope first, since two
// feeds can have the same title.
void subscription_item(Frame& frame, const SubscriptionItem& source)
{
    std::string label = menu_label(first_nonempty({source.title, source.url}));
    // The four leading spaces leave room for the unread dot. A feed "News" with 3 new entries
    // becomes "    News (3 new)", and with none it stays "News".
    if (source.new_count > 0)
        label = fmt::format("    {} ({} new)", label, source.new_count);
    menu_choice(frame, label, OpenSubscription, {.arg = source.url});
    middle_open(frame, source.url, OpenSubscriptionItem);
    if (source.new_count > 0) {
        // The rectangle is that of the row drawn last, so no other item may be submitted in
        // between. The dot's centre lies 12 scaled pixels from the row's left edge and halfway
        // down its height.
        const ImVec2 corner = ImGui::GetItemRectMin();
        draw_unread_dot(frame, corner.x + frame.px(12), corner.y + ImGui::GetItemRectSize().y / 2);
    }
}

}  // namespace

// Paints on the draw list of the current ImGui window, so it has to be called while the window
// that holds the row is still being filled. x and y are the centre in screen coordinates; they are
// used as given, and only the radius is scaled here.
void draw_unread_dot(const Frame& frame, float x, float y)
{
    ImGui::GetWindowDrawList()->AddCircleFilled({x, y}, frame.px(3.5F), IM_COL32(240, 130, 20, 255));
}

void outline_item(Frame& frame)
{
    menu_row(frame, {"Heading Outline", ToggleOutline, "Ctrl+Shift+O", "outline"},
             {.checked = frame.state.show_outline});
}

void page_surroundings_items(Frame& frame)
{
    const UiState& state = frame.state;
    menu_rows(
        frame,
        {
            {{"Backlinks", ToggleBacklinks, "Ctrl+Alt+B", "backlinks"}, {.checked = state.show_backlinks}},
            {{"Site Map", ToggleSiteMap, "Ctrl+Alt+M", "sitemap"}, {.checked = state.show_site_map}},
            {{"Related Sites", ToggleRelatedSites, nullptr, "related"},
             {.checked = state.show_related_panel}},
            {{"Page Navigation", PageNavigation, "Ctrl+Alt+P", "navigation"},
             {.checked = state.show_page_navigation}},
        });
}

// Runs from moves between pages, through the panels around a page, to speech and sound. The table
// ends with a separator because the outline row and the hint below it are drawn outside the table.
void go_menu(Frame& frame)
{
    const UiState& state = frame.state;
    back_and_forward_items(frame);
    menu_rows(frame, {
                         // In a document that takes edits, Alt+Up moves the block.
                         {{"Up", Up, state.browsing ? "Alt+Up" : nullptr, "up"},
                          {.enabled = !state.up_address.empty()}},
                         {{"Home", Home, "Alt+Home", "home"}},
                         {{"Definition", GoToDefinition, "F12"}},
                         kSeparator,
                         {{"Previous Page in Site", PreviousPageInSite, "Alt+PgUp"}},
                         {{"Next Page in Site", NextPageInSite, "Alt+PgDn"}},
                         kSeparator,
                     });
    outline_item(frame);
    ImGui::TextDisabled("  Ctrl+Alt+O docks outline | body");
    page_surroundings_items(frame);
    // One row serves two commands: with the bar hidden it sends ShowSearchBar, with the bar shown
    // it is checked and sends ToggleSearchBar.
    const bool searching = state.search_bar_shown;
    menu_rows(frame, {
                         {{"Search Bar", searching ? ToggleSearchBar : ShowSearchBar, "Ctrl+K", "find"},
                          {.checked = searching}},
                         {{"History", ShowHistory, "Ctrl+Shift+H", "history"},
                          {.checked = state.show_history_panel}},
                         kSeparator,
                         {{"Read Aloud from Caret", ReadAloudFromHere}},
                     });
    // These two submenus are greyed as a whole: speech while its panel is hidden, sound while no
    // media is loaded. Their rows are not submitted then, so speech_items and sound_items need not
    // test for it.
    filled_submenu(frame, "Text to Speech", speech_items, state.show_speech_panel);
    filled_submenu(frame, "Sound", sound_items, state.media_loaded);
}

void bookmarks_menu(Frame& frame)
{
    const UiState& state = frame.state;
    // The selection changes the wording only; both texts go with BookmarkSelection. A page already
    // bookmarked here offers removal instead, whether or not something is selected.
    const char* add = state.has_selection ? "Bookmark Selection" : "Bookmark This Page";
    const MenuRow toggle = state.page_bookmarked_here
                               ? MenuRow{"Remove Bookmark", RemovePageBookmark, "Ctrl+Shift+B"}
                               : MenuRow{add, BookmarkSelection, "Ctrl+Shift+B"};
    menu_row(frame, toggle, {.enabled = state.has_path});
    menu_row(frame, {"Bookmark Reading Position", BookmarkReadingPosition}, {.enabled = state.has_path});
    menu_row(frame, {"Show Bookmarks…", ShowBookmarks}, {.checked = state.show_bookmarks_panel});
    // A folder without bookmarks still counts, so the level is drawn as soon as either list has an
    // entry. With both empty, no separator is left hanging at the end.
    if (!state.bookmarks.empty() || !state.bookmark_folders.empty()) {
        ImGui::Separator();
        bookmark_menu_level(frame, "");
    }
}

void history_menu(Frame& frame)
{
    const UiState& state = frame.state;
    back_and_forward_items(frame);
    menu_row(frame, {"Show History…", ShowHistory, "Ctrl+Shift+H"}, {.checked = state.show_history_panel});
    menu_row(frame, {"Copy Snapshot Address", CopyAddress},
             {.arg = state.snapshot_address, .enabled = !state.snapshot_address.empty()});
    if (!state.recent_addresses.empty())
        ImGui::Separator();
    for (int index = 0; const std::string& address : state.recent_addresses) {
        // The position serves as the ID, because ImGui otherwise derives it from the label. Two
        // long addresses that differ only in the middle can be shortened to the same label and
        // would then clash.
        const IdScope id(index++);
        // Only the label is shortened; the command gets the whole address.
        menu_choice(frame, menu_label(address), Navigate, {.arg = address});
        middle_open(frame, address);
    }
}

void subscriptions_menu(Frame& frame)
{
    const UiState& state = frame.state;
    const MenuRow toggle = state.page_subscribed ? MenuRow{"Unsubscribe current page", Unsubscribe}
                                                 : MenuRow{"Subscribe to current page", Subscribe};
    // A subscribed page keeps the row enabled even when it is not subscribable, so that a
    // subscription can always be ended. Otherwise the page has to be subscribable.
    menu_row(frame, toggle,
             {.arg = state.page_address, .enabled = state.page_subscribed || state.page_subscribable});
    menu_row(frame, {"Show Subscriptions…", ShowSubscriptions}, {.checked = state.show_subscriptions_panel});
    menu_row(frame, {"Refresh All", RefreshSubscriptions}, {.enabled = !state.subscriptions.empty()});
    if (!state.subscriptions.empty())
        ImGui::Separator();
    for (int index = 0; const SubscriptionItem& source : state.subscriptions) {
        const IdScope id(index++);
        subscription_item(frame, source);
    }
}

// Lists the services in the order of the state. A heading is stored with the first service of its
// group, so it is drawn just before that row, and services with an empty heading continue the
// group above.
void services_menu(Frame& frame)
{
    for (const UiService& service : frame.state.services) {
        if (!service.heading.empty())
            ImGui::SeparatorText(service.heading.c_str());
        menu_row(frame,
                 {service.label.c_str(), service.example ? OpenExample : GoToAddress, nullptr, service.icon},
                 {.arg = service.address, .enabled = service.enabled});
        // For an example the address is the argument of OpenExample rather than of GoToAddress, so
        // it is not offered to middle_open as an address.
        if (!service.example)
            middle_open(frame, service.address);
        // Disabled items do not count as hovered in ImGui by default. The second flag lets a
        // greyed service show its tooltip as well.
        item_tooltip(service.tooltip, ImGuiHoveredFlags_DelayShort | ImGuiHoveredFlags_AllowWhenDisabled);
    }
    ImGui::Separator();
    menu_row(frame, {"Open URL…", FocusAddressBar, "Ctrl+L", "site-web"});
}

void help_menu(Frame& frame)
{
    menu_rows(frame,
              {
                  {{"Keyboard Reference", Help, "F1"}, {.checked = frame.state.show_keyboard_reference}},
                  {{"Help Panel", ToggleHelpPanel, "Shift+F1"}, {.checked = frame.state.show_help_panel}},
                  kSeparator,
                  {{"Format Reference (FORMAT.md)", FormatReference, nullptr, "format"}},
                  kSeparator,
              });
    if (const MenuScope menu = submenu("Examples")) {
        // The empty entries of kExamples need no special case here: their null label makes
        // menu_row draw the separator.
        for (const ExampleEntry& example : kExamples)
            menu_row(frame, {example.label, OpenExample}, {.arg = example.file});
        ImGui::Separator();
        menu_row(frame, {"Diff demo (v1 | v2, marks on)", DiffDemo});
    }
    ImGui::Separator();
    menu_row(frame, {"About quorvel", About});
}

}  // namespace quorvel::chrome
