/*
 * Draws the two panels that browse the locally stored Lemmy and Matrix directories. Both follow
 * one pattern: counts and a server combo on top, then controls to filter, choose a kind and ask
 * servers for more, then the matching rows. Templates do the shared parts, while overloads of
 * is_listed and entry_row supply what differs between the two entry types. Typed text lives in the
 * explorer structs, but the filter, kind and server in force come from the UI state. Changes go
 * out as commands on the frame, so the list follows the state and not the text field.
 */
#include "ui/panels/directory_explorers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/text.h"
#include "services/common/hosts.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/matrix_address.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/menus/menu_rows.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// Limits the rows drawn in one frame. Matches past it are still counted, for the note under the
// list.
constexpr std::size_t kMostRows = 250;
constexpr const char* kFilterHint = "Filter observed entries…";
// These strings are shown in the combo and also go unchanged into the sort parameter of the feed
// request, so they must be spelled as the server expects them.
constexpr std::string_view kLemmySorts[] = {"Hot", "Active", "New", "TopDay", "TopWeek"};

/// In both directories, the first of the four kinds is the server.
template <typename Entry>
std::array<std::size_t, 4> count_kinds(const std::vector<Entry>& directory)
{
    // A kind's number is its slot: entries of kinds 0, 1, 1 and 3 give {1, 2, 0, 1}. A kind beyond
    // the fourth makes at() throw instead of writing outside the array.
    std::array<std::size_t, 4> counts{};
    for (const Entry& entry : directory)
        ++counts.at(static_cast<std::size_t>(entry.kind));
    return counts;
}

// Lists just the servers of a directory. The member pointer says which string identifies one,
// because Lemmy servers go by their name and Matrix servers by their id; that string is shown,
// compared with the current choice and sent with the command.
template <typename Entry>
void server_combo(Frame& frame, const char* id, const std::vector<Entry>& directory, std::string Entry::*name,
                  const std::string& current, UiCommand select)
{
    ImGui::SetNextItemWidth(kFullWidth);
    const ComboScope combo{ImGui::BeginCombo(id, current.c_str())};
    if (!combo)
        return;
    for (const Entry& entry : directory) {
        // A value-initialised kind is the one numbered 0, the server, so this works for both enums
        // without naming either.
        if (entry.kind != decltype(entry.kind){})
            continue;
        if (list_row(entry.*name, entry.*name == current))
            frame.choose(select, entry.*name);
        // Makes the combo open with the current server in view, however long the list is.
        if (entry.*name == current)
            ImGui::SetItemDefaultFocus();
    }
}

// Sends the position of the clicked button as a decimal string, so the labels must stand in the
// order of the enum: a click on "Communities" sends "1".
template <typename Kind>
void kind_buttons(Frame& frame, std::initializer_list<const char*> labels, Kind current, UiCommand select)
{
    if (const auto kind = radio_buttons(labels, static_cast<std::size_t>(current)))
        frame.choose(select, std::to_string(*kind));
}

// The filter is looked for as one piece, not word by word, and a hit in one of the texts is
// enough. An empty filter lets everything through.
bool passes_filter(std::string_view filter, std::initializer_list<std::string_view> texts)
{
    return filter.empty() ||
           std::ranges::any_of(texts, [&](std::string_view text) { return contains_ci(text, filter); });
}

/// A title, followed by the name if that is something else.
std::string titled(const std::string& title, std::string_view name)
{
    std::string text = title;
    if (title != name)
        append_separated(text, " · ", name);
    return text;
}

// Gives the end of a row, such as " · 12 members" for 12. A count of zero gives an empty string,
// so the row shows no number at all.
std::string counted(std::int64_t count, std::string_view unit)
{
    return count == 0 ? "" : fmt::format(" · {} {}", count, unit);
}

bool is_listed(const UiState& state, const LemmyDirectoryEntry& entry)
{
    // Servers never count as elsewhere. Otherwise "This server" would empty the Servers tab of all
    // but the selected one and leave no other to pick.
    const bool elsewhere = entry.kind != LemmyEntryKind::Instance && entry.host != state.lemmy_instance;
    return entry.kind == state.lemmy_mode && !(state.lemmy_this_server && elsewhere) &&
           passes_filter(state.lemmy_filter, {entry.title, entry.name, entry.host});
}

bool is_listed(const UiState& state, const MatrixDirectoryEntry& entry)
{
    return entry.kind == state.matrix_mode &&
           passes_filter(state.matrix_filter, {entry.topic, entry.name, entry.id});
}

void entry_row(Frame& frame, const LemmyDirectoryEntry& entry)
{
    // Indexed by the kind, in the order server, community, person, post. A new kind needs a unit
    // here, or the lookup runs past the end.
    constexpr std::string_view kUnits[] = {"points", "subscribers", "posts", "points"};
    const std::string title = titled(entry.title, entry.name);
    const std::string count = counted(entry.count, kUnits[static_cast<std::size_t>(entry.kind)]);
    // A click on a server selects it for later requests, while a click on another kind of entry
    // opens its address. The early return also keeps servers from getting the Subscribe menu.
    if (entry.kind == LemmyEntryKind::Instance) {
        if (list_row(title + count, entry.name == frame.state.lemmy_instance))
            frame.choose(LemmySetInstance, entry.name);
        item_tooltip("Select this server for feed, community and search actions");
        return;
    }
    if (list_row(concat({title, " · ", entry.host, count})))
        frame.choose(GoToAddress, entry.ref);
    item_tooltip(entry.ref);
    // The kind is tested first, so no menu is ever begun for a post. The popup's fixed name does
    // not clash between rows, because results() puts each row in an id scope of its own.
    if (const PopupScope menu{entry.kind != LemmyEntryKind::Post &&
                              ImGui::BeginPopupContextItem("##lemmy_sub")})
        menu_row(frame, {"Subscribe", Subscribe}, {entry.ref});
}

void entry_row(Frame& frame, const MatrixDirectoryEntry& entry)
{
    const std::string text = titled(entry.name, entry.id) + counted(entry.count, "members");
    if (entry.kind == MatrixEntryKind::Server) {
        if (list_row(text, entry.id == frame.state.matrix_server))
            frame.choose(MatrixSetServer, entry.id);
        // The first click of a double-click has already selected the server by then, so opening
        // comes on top of selecting.
        if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
            frame.choose(GoToAddress, entry.ref);
        item_tooltip("Select for Room directory; double-click opens it");
        return;
    }
    if (list_row(text))
        frame.choose(GoToAddress, entry.ref);
    if (const WrappedTooltip tooltip{30}) {
        wrapped_text(entry.ref);
        wrapped_text(entry.topic);
    }
}

// Draws the matching entries in directory order, with overload resolution choosing is_listed and
// entry_row by the entry type. It comes last in both panels, after the controls.
template <typename Entry>
void results(Frame& frame, const char* id, const std::vector<Entry>& directory, std::string_view when_empty)
{
    ImGui::Separator();
    const ChildScope list = begin_panel_list(id);
    if (!list)
        return;
    std::size_t matches = 0;
    for (const Entry& entry : directory) {
        // The count goes up for matches alone, and goes on after the limit: with 300 matches, 250
        // rows are drawn and the note says "first 250 of 300".
        if (is_listed(frame.state, entry) && ++matches <= kMostRows) {
            // Two entries may show the same text, so the ref tells their rows apart.
            const IdScope row(entry.ref);
            entry_row(frame, entry);
        }
    }
    if (matches == 0)
        wrapped_text(when_empty);
    if (matches > kMostRows)
        dim_text(fmt::format("Showing first {} of {} matches. Narrow the filter to find more.", kMostRows,
                             matches));
}

void lemmy_filter_controls(Frame& frame, LemmyExplorer& explorer)
{
    // A negative width ends the field that far from the right edge, which leaves room for the
    // checkbox and its label.
    const float beside = ImGui::GetFrameHeight() + button_width("This server");
    // The rows are matched against the filter in the state, so typing has no effect on them until
    // this command has been carried out.
    if (text_input("##lemmy_filter", explorer.filter, -beside, kFilterHint))
        frame.choose(LemmySetFilter, explorer.filter.text());
    ImGui::SameLine();
    if (checkbox("This server", frame.state.lemmy_this_server))
        frame.choose(LemmyThisServer);
    item_tooltip("Filter discovered communities, people and posts to the selected server");
    kind_buttons(frame, {"Servers", "Communities", "People", "Posts"}, frame.state.lemmy_mode, LemmySetTab);
}

void lemmy_actions(Frame& frame, std::string_view filter)
{
    const UiState& state = frame.state;
    const DisabledScope disabled(!state.lemmy_supported);
    // Requests travel as ordinary navigation: with the sort "Hot", "Feed" goes to
    // post/list?limit=25&sort=Hot under the API path of the selected instance.
    const auto ask = [&](std::string_view request) {
        frame.choose(GoToAddress, concat({"lemmy:", state.lemmy_instance, "/api/v3/", request}));
    };
    if (button("Feed"))
        ask("post/list?limit=25&sort=" + state.lemmy_sort);
    if (next_button("Find communities"))
        ask("community/list?limit=50&sort=Active");
    if (next_button("Federated peers"))
        ask("federated_instances");
    // The search button exists just while there is something to search for. Its SameLine stays
    // inside the branch, so that without it the sort combo starts the row.
    if (!filter.empty()) {
        // The words are typed freely, and an unescaped "&" among them would end the q parameter
        // early.
        if (button("Search server"))
            ask(concat({"search?q=", lemmy_query_escape(filter), "&type_=All&limit=50"}));
        ImGui::SameLine();
    }
    ImGui::SetNextItemWidth(frame.px(114));
    if (const ComboScope combo{ImGui::BeginCombo("Feed sort", state.lemmy_sort.c_str())}) {
        for (const std::string_view sort : kLemmySorts) {
            if (list_row(sort, sort == state.lemmy_sort))
                frame.choose(LemmySort, sort);
        }
    }
}

void lemmy_new_instance_controls(Frame& frame, LemmyExplorer& explorer)
{
    text_input("##lemmy_add_instance", explorer.new_instance, kFullWidth, "Add server hostname or URL");
    if (button("Add instance"))
        frame.choose(LemmyAddInstance, explorer.new_instance.text());
    if (next_button("Directory"))
        frame.choose(GoToAddress, concat({"https://", hosts::kLemmyProject, "/instances"}));
    item_tooltip(concat({"The official Lemmy server directory, at ", hosts::kLemmyProject}));
}

void matrix_directory_buttons(Frame& frame, std::string_view filter)
{
    const UiState& state = frame.state;
    // Empty words open the whole directory of the selected server; otherwise they become the query
    // of the address.
    const auto open_directory = [&](std::string_view words) {
        MatrixRef directory;
        directory.kind = MatrixRefKind::Directory;
        directory.id = state.matrix_server;
        directory.q = words;
        frame.choose(GoToAddress, format_matrix_ref(directory));
    };
    if (button("Room directory", state.matrix_supported))
        open_directory("");
    if (filter.empty())
        return;
    if (next_button("Search directory", state.matrix_supported))
        open_directory(filter);
    item_tooltip(state.matrix_has_token ? "Search this server's room directory for the filter words"
                                        : "Directory search needs an access token (Credentials)");
}

/// Empty when the text can only be the name of a server.
std::string typed_matrix_address(std::string_view text)
{
    // The order matters: a complete matrix: address is taken as it stands, then the leading sign
    // marks an id, and what is left is tried as a link. A bare server name gives no address, which
    // matrix_open_controls takes as a server to add.
    if (starts_with_ci(text, "matrix:"))
        return std::string(text);
    return starts_with_any(text, {"!", "#", "@"}) ? matrix_ref_for_id(text) : matrix_ref_from_url(text);
}

void matrix_open_controls(Frame& frame, MatrixExplorer& explorer)
{
    const std::string hint =
        concat({"#room:server, @user:server, ", hosts::kMatrixPermalinks, " link or server"});
    const bool entered = text_input("##matrix_open", explorer.to_open, width_before_button("Open"),
                                    hint.c_str(), ImGuiInputTextFlags_EnterReturnsTrue);
    const std::string_view text = trimmed(explorer.to_open.text());
    // The button has to come first in the condition. With "entered" in front, pressing Enter would
    // skip the call and the button would be missing for that frame.
    if (!(next_button("Open") || entered) || text.empty())
        return;
    if (const std::string address = typed_matrix_address(text); !address.empty())
        frame.choose(GoToAddress, address);
    else
        frame.choose(MatrixAddServer, text);
}

}  // namespace

void lemmy_explorer(Frame& frame, LemmyExplorer& explorer)
{
    const UiState& state = frame.state;
    // The names rely on the order of the kinds. The counts cover the whole directory, whatever the
    // filter or the selected tab.
    const auto [servers, communities, people, posts] = count_kinds(state.lemmy_directory);
    dim_text(fmt::format("{} servers · {} communities · {} people · {} posts", servers, communities, people,
                         posts));
    item_tooltip("Public read-only catalogue stored locally; no login required");
    server_combo(frame, "##lemmy_instance", state.lemmy_directory, &LemmyDirectoryEntry::name,
                 state.lemmy_instance, LemmySetInstance);
    item_tooltip("API instance for Feed, Communities, Search and Peer discovery");
    lemmy_filter_controls(frame, explorer);
    lemmy_actions(frame, explorer.filter.text());
    lemmy_new_instance_controls(frame, explorer);
    results(frame, "##lemmy_results", state.lemmy_directory,
            state.lemmy_mode == LemmyEntryKind::Instance
                ? "No matching instances. Add a server or discover federated peers."
                : "No cached matches yet. Browse a server feed, search it, or find communities to collect "
                  "public names and posts.");
}

void matrix_explorer(Frame& frame, MatrixExplorer& explorer)
{
    const UiState& state = frame.state;
    const auto [servers, rooms, spaces, people] = count_kinds(state.matrix_directory);
    dim_text(fmt::format("{} servers · {} rooms · {} spaces · {} people", servers, rooms, spaces, people));
    item_tooltip("Public names seen in Matrix responses, stored locally");
    server_combo(frame, "##matrix_server", state.matrix_directory, &MatrixDirectoryEntry::id,
                 state.matrix_server, MatrixSetServer);
    item_tooltip("Server whose public room directory Room directory opens");
    // These buttons are drawn above the filter field, so they work with its text as it stood
    // before this frame's typing. The Lemmy panel draws its filter first and sees the new text at
    // once.
    matrix_directory_buttons(frame, explorer.filter.text());
    matrix_open_controls(frame, explorer);
    if (text_input("##matrix_filter", explorer.filter, kFullWidth, kFilterHint))
        frame.choose(MatrixSetFilter, explorer.filter.text());
    kind_buttons(frame, {"Servers", "Rooms", "Spaces", "People"}, state.matrix_mode, MatrixSetTab);
    if (!state.matrix_has_token) {
        dim_text("Anonymous: rooms show their summary only.");
        if (next_button("Credentials…"))
            frame.choose(Credentials);
        item_tooltip(
            "An access token for your homeserver shows room messages and space contents (read-only)");
    }
    results(frame, "##matrix_results", state.matrix_directory,
            state.matrix_mode == MatrixEntryKind::Server
                ? "No matching servers. Type a server name above and press Open."
                : "Nothing collected yet. Open a room directory, a room or a profile to collect public "
                  "rooms, spaces and people.");
}

}  // namespace quorvel::chrome
