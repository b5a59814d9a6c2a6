/*
 * Carries out the commands of the Lemmy, Matrix and Nostr explorers and passes identity commands
 * on to identity_command. The explorers' state lives in App: a command checks or trims its
 * argument, then stores it there. Lemmy and Matrix changes stop at that state, apart from
 * additions to their server directories, while the Nostr commands handled here also refresh the
 * catalogue after the state is set.
 */
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/identity/gemini_identity_commands.h"
#include "app/identity/nostr_refresh.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/lemmy_directory.h"
#include "services/fediverse/matrix_address.h"
#include "services/fediverse/matrix_directory.h"

namespace quorvel::app {
namespace {

// Counted in bytes, not characters: letters that take two bytes each in UTF-8 reach the limit at
// 100.
constexpr std::size_t kMaxFilterBytes = 200;

/// Both explorers have four tabs, which the chrome names by one digit.
template <typename Tab>
void choose_tab(Tab& tab, std::string_view digit)
{
    // Other text leaves the tab unchanged, so the cast sees only 0 to 3 and front() never meets an
    // empty string. For "2", '2' - '0' gives 2.
    if (is_one_of(digit, {"0", "1", "2", "3"}))
        tab = static_cast<Tab>(digit.front() - '0');
}

void add_lemmy_instance(App& app, std::string_view text)
{
    const std::string host = lemmy_instance_host(text);
    if (host.empty()) {
        flash_status(app, "Enter a valid Lemmy instance hostname");
        return;
    }
    // The directory and the current choice both get the host that lemmy_instance_host returned,
    // not the typed text, so an added instance is also the selected one.
    lemmy_directory_add_instance(host);
    app.lemmy_instance = host;
    flash_status(app, "Added Lemmy instance " + host);
}

/// Takes a server's name or its web address.
bool choose_matrix_server(App& app, std::string_view text)
{
    text = trimmed(text);
    // The scheme has to go before the cut at the first slash, or the cut would leave just
    // "https:". After that, "name/room" becomes "name".
    consume_prefix_ci(text, "https://");
    const std::string name = matrix_server_name(before_any(text, "/"));
    if (name.empty()) {
        flash_status(app, "Enter a valid Matrix server name");
        return false;
    }
    app.matrix_server = name;
    return true;
}

void add_matrix_server(App& app, std::string_view text)
{
    // On failure the message has already been shown and the current server kept, so there is
    // nothing left to do.
    if (!choose_matrix_server(app, text))
        return;
    matrix_directory_add_server(app.matrix_server);
    flash_status(app, "Added Matrix server " + app.matrix_server);
}

void show_nostr_page(App& app, int page)
{
    // NostrPrevious on page 0 asks for page -1, which becomes 0; the catalogue is refreshed even
    // then.
    app.nostr_page = std::max(page, 0);
    refresh_nostr_catalogue(app);
}

void show_nostr_list(App& app, NostrExplorerMode list)
{
    // The list is set before the page is shown, so that the refresh works on the new list, from
    // its first page.
    app.nostr_kind = list;
    show_nostr_page(app, 0);
}

bool is_identity_command(UiCommand command)
{
    using enum UiCommand;
    // The two ranges depend on the order in which UiCommand declares its values. A command
    // declared between either pair of ends counts as an identity command and never reaches the
    // switch in run_explorer_command.
    return command == ShowNostrAccounts || (command >= ShowIdentitySection && command <= DeleteIdentity) ||
           (command >= SaveNostrAccount && command <= PublishNostrInbox);
}

}  // namespace

bool run_explorer_command(App& app, UiCommand command, const std::string& argument)
{
    if (is_identity_command(command)) {
        identity_command(app, command, argument);
        return true;
    }

    using enum UiCommand;
    switch (command) {
    case LemmySetTab: choose_tab(app.lemmy_tab, argument); break;
    case LemmySetFilter: app.lemmy_filter = utf8_cut(argument, kMaxFilterBytes); break;
    case LemmySetInstance:
        // Unlike LemmyAddInstance, an unusable host is ignored without a message and the directory
        // is not touched.
        if (const std::string host = lemmy_instance_host(argument); !host.empty())
            app.lemmy_instance = host;
        break;
    case LemmyAddInstance: add_lemmy_instance(app, argument); break;
    case LemmySort:
        if (is_one_of(argument, {"Hot", "New", "Active", "TopDay", "TopWeek"}))
            app.lemmy_sort = argument;
        break;
    case LemmyThisServer: flip(app.lemmy_this_server); break;

    case MatrixSetTab: choose_tab(app.matrix_tab, argument); break;
    case MatrixSetFilter: app.matrix_filter = utf8_cut(argument, kMaxFilterBytes); break;
    case MatrixSetServer: choose_matrix_server(app, argument); break;
    case MatrixAddServer: add_matrix_server(app, argument); break;

    case NostrRefreshCatalogue:
        app.nostr_query = argument;
        show_nostr_page(app, 0);
        break;
    case NostrPeople: show_nostr_list(app, NostrExplorerMode::People); break;
    case NostrEvents: show_nostr_list(app, NostrExplorerMode::Events); break;
    case NostrGroups: show_nostr_list(app, NostrExplorerMode::Groups); break;
    case NostrRefresh: refresh_nostr_catalogue(app); break;
    case NostrPrevious: show_nostr_page(app, app.nostr_page - 1); break;
    case NostrNext:
        // The page advances only if the current list is marked as having more; otherwise 0 is
        // added and the same page is refreshed. The list's enum value serves as the index into
        // nostr_more.
        show_nostr_page(app,
                        app.nostr_page + (app.nostr_more[static_cast<std::size_t>(app.nostr_kind)] ? 1 : 0));
        break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
