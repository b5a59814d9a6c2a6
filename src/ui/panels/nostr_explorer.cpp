/*
 * Draws the explorer of cached people, events and groups, one page of one mode at a time. The
 * mode, the page and the rows come from UiState; clicks and edits go out through frame.choose, and
 * the new rows show once the state has changed. The explorer object holds nothing but the text of
 * two fields. results draws the rows of any of the three kinds through the result_row overload for
 * their type, and address_row gives them a common way to be opened.
 */
#include "ui/panels/nostr_explorer.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/nostr/nostr_ref.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/menus/menu_rows.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

/// Notes, group messages, threads and comments.
constexpr int kReadableKinds[] = {1, 9, 11, 1111};
constexpr std::size_t kLongestPreview = 110;

void statistics(const NostrCacheStats& seen)
{
    wrapped_text(
        fmt::format("Observed: {} events, {} notes, {} people", seen.events, seen.notes, seen.people));
    dim_text(fmt::format("{} profiles, {} relays (local sample)", seen.profiles, seen.relays));
    // The hash-only figure is the remainder: 120 events with 45 signed give 75. It relies on
    // signed_events being part of events; the legacy count is shown beside it and not subtracted.
    dim_text(fmt::format("{} signed, {} hash-only, {} legacy unverified", seen.signed_events,
                         seen.events - seen.signed_events, seen.legacy_events));
    dim_text(fmt::format("{} relay-scoped NIP-29 groups observed", seen.groups));
}

void search_controls(Frame& frame, NostrExplorer& explorer)
{
    // True at every edit, so the catalogue follows the typing. The Refresh button sends a
    // different command, without the text.
    if (text_input("##nostr_search", explorer.search, width_before_button("Refresh")))
        frame.choose(NostrRefreshCatalogue, explorer.search.text());
    if (next_button("Refresh"))
        frame.choose(NostrRefresh);

    // The order must match both the labels below and the values of NostrExplorerMode: the mode
    // picks the lit button, and the index of the clicked one picks the command. The click does not
    // change the mode here; the state has to do that.
    constexpr UiCommand kModeCommands[] = {NostrPeople, NostrEvents, NostrGroups};
    if (const auto mode =
            radio_buttons({"People", "Events", "Groups"}, static_cast<std::size_t>(frame.state.nostr_mode)))
        frame.choose(kModeCommands[*mode]);
}

void discovery_controls(Frame& frame, NostrExplorer& explorer)
{
    dim_text("Discover automatically, or specify a group relay:");
    text_input("##nostr_group_relay", explorer.group_relay, width_before_button("Discover"),
               "relay host or wss:// URL (optional)");
    if (next_button("Discover")) {
        // The address alone asks for the general scan; a relay is added after an "@", so "host"
        // gives "nostr:groups@host".
        std::string address = "nostr:groups";
        append_separated(address, "@", explorer.group_relay.text());
        frame.choose(GoToAddress, address);
    }
    item_tooltip("Empty: scan known NIP-29 hosts and relays from public group lists.\n"
                 "A hostname is enough for a specific relay (TLS is always used).");
}

void paging(Frame& frame)
{
    const UiState& state = frame.state;
    if (button("Previous", state.nostr_page > 0))
        frame.choose(NostrPrevious);
    ImGui::SameLine();
    // Pages count from 0 in the state and from 1 on the screen, so Previous is greyed out on "Page
    // 1".
    ImGui::Text("Page %d", state.nostr_page + 1);
    // Whether more follows is kept for each mode, so nostr_more needs an entry for every value of
    // the mode.
    if (next_button("Next", state.nostr_more[static_cast<std::size_t>(state.nostr_mode)]))
        frame.choose(NostrNext);
}

/// Without an address it is greyed out.
void address_row(Frame& frame, const std::string& label, const std::string& address)
{
    if (list_row(label, false, address.empty() ? ImGuiSelectableFlags_Disabled : 0))
        frame.choose(GoToAddress, address);
    middle_open(frame, address);
}

// Without a name, the first `digits` characters of the key and an ellipsis stand in: 14 for a
// person, 12 for the author of an event. A key shorter than that is shown whole.
std::string name_or_key(const std::string& name, std::string_view key, std::size_t digits)
{
    return name.empty() ? concat({key.substr(0, digits), kEllipsis}) : name;
}

void result_row(Frame& frame, const NostrCachedPerson& person)
{
    // The popup below has the same name in every row, so without this scope all rows would share
    // one menu.
    const IdScope id(person.pubkey);
    const bool checked = person.verification == NostrVerification::Signed;
    const std::string address = "nostr:" + nostr_bech32("npub", person.pubkey);
    address_row(frame,
                fmt::format("{}  ·  {} notes{}", name_or_key(person.name, person.pubkey, 14), person.notes,
                            checked ? " [sig]" : ""),
                address);
    item_tooltip(fmt::format("{}\n{} unique events observed\n{}\n{}", person.pubkey, person.events,
                             person.about,
                             checked ? "Profile signature checked" : "Profile not signature verified"));
    // The menu belongs to the last item drawn, so this has to follow the row.
    if (const PopupScope menu{ImGui::BeginPopupContextItem("##nostr_person_sub")})
        menu_row(frame, {"Subscribe to author", Subscribe}, {address});
}

void result_row(Frame& frame, const NostrCachedEvent& event)
{
    const IdScope id(event.id);
    // Line breaks in the excerpt become spaces before it is shortened, which keeps the event on a
    // single row.
    const std::string label = fmt::format(
        "{} kind {} · {} · {}", event.verification == NostrVerification::Signed ? "[sig]" : "[hash]",
        event.kind, name_or_key(event.author_name, event.author, 12),
        elide_bytes(replace_bytes(event.excerpt, "\r\n", ' '), kLongestPreview));
    // Other kinds get an empty address, which address_row greys out: an event of kind 7 is listed
    // and has its tooltip but cannot be opened.
    const bool readable = std::ranges::count(kReadableKinds, event.kind) > 0;
    address_row(frame, label, readable ? "nostr:" + nostr_bech32("note", event.id) : "");
    item_tooltip(join({event.id, event.author}, "\n"));
}

// Both views point at string literals, so a GroupTrust may outlive the group it was made from.
struct GroupTrust {
    std::string_view mark;
    std::string_view explanation;
};

// Goes from the strongest evidence to the weakest, and the first match wins: a group that is both
// authenticated by its relay and signed shows "[relay]". A signature alone says nothing of who
// runs the relay, hence the second wording.
GroupTrust group_trust(const NostrCachedGroup& group)
{
    if (group.relay_authenticated)
        return {"[relay]", "Relay master: event signature matches NIP-11 self (verified HTTPS)"};
    if (group.verification == NostrVerification::Signed)
        return {"[sig]", "Event signature valid; relay master not authenticated"};
    return {group.verification == NostrVerification::HashOnly ? "[hash]" : "[?]",
            "Relay master not authenticated (signature unverified)"};
}

void result_row(Frame& frame, const NostrCachedGroup& group)
{
    // A group's id is unique only on its relay, so both make up the scope. Two relays that each
    // have a group "chat" would otherwise share a row ID and a menu.
    const IdScope relay(group.relay);
    const IdScope id(group.id);
    const GroupTrust trust = group_trust(group);
    const std::string address = nostr_group_ref(group.relay, group.id);
    // Each word but the last brings its own space, so a private and closed group reads "private
    // closed" and an open one leaves an empty line in the tooltip.
    const std::string access = concat({group.is_private ? "private " : "", group.hidden ? "hidden " : "",
                                       group.restricted ? "restricted " : "", group.closed ? "closed" : ""});
    address_row(frame,
                fmt::format("{} {} · {} messages · {}", trust.mark, first_nonempty({group.name, group.id}),
                            group.messages, group.relay),
                address);
    item_tooltip(fmt::format("Group: {}\nRelay: {}\nParent: {}\n{}\n{} unique group events\n{}\n{}", group.id,
                             group.relay, first_nonempty({group.parent, "(root/unknown)"}), group.about,
                             group.events, access, trust.explanation));
    // A group without an address has nothing to subscribe to. The test comes first, so no popup is
    // begun for it.
    if (const PopupScope menu{!address.empty() && ImGui::BeginPopupContextItem("##nostr_group_sub")})
        menu_row(frame, {"Subscribe to group", Subscribe}, {address});
}

// Overload resolution picks the result_row for the element type, so a new kind of result needs an
// overload of its own. An empty list shows the hint for its mode instead.
template <typename Row>
void results(Frame& frame, const std::vector<Row>& rows, std::string_view when_empty)
{
    const ChildScope list = begin_panel_list("##nostr_results");
    if (!list)
        return;
    if (rows.empty())
        wrapped_text(when_empty);
    for (const Row& row : rows)
        result_row(frame, row);
}

}  // namespace

void nostr_explorer(Frame& frame, NostrExplorer& explorer)
{
    const UiState& state = frame.state;
    statistics(state.nostr_stats);
    search_controls(frame, explorer);
    // Groups are searched for by relay, so this mode has the discovery field where the other two
    // have a single button for recent notes.
    if (state.nostr_mode == NostrExplorerMode::Groups)
        discovery_controls(frame, explorer);
    else if (button("Fetch recent"))
        frame.choose(GoToAddress, "nostr:recent");
    paging(frame);
    ImGui::Separator();

    switch (state.nostr_mode) {
    case NostrExplorerMode::People:
        results(frame, state.nostr_people,
                "No matching public keys cached yet. Fetch recent notes, or open an npub1 / note1 address.");
        break;
    case NostrExplorerMode::Events:
        results(frame, state.nostr_events,
                "No matching cached events. Only events downloaded by this client appear here.");
        break;
    case NostrExplorerMode::Groups:
        results(frame, state.nostr_groups,
                "No NIP-29 groups cached yet. Use Discover to scan known group relays, or enter a specific "
                "host.");
        break;
    }
}

}  // namespace quorvel::chrome
