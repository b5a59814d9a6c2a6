/*
 * Carries out the panel's commands on Gemini identities and passes the Nostr ones on.
 * `identity_command` picks a handler, which changes the identity store, lets `report` show a
 * failure and read the list again and, where open pages are affected, has `reload_scope` fetch
 * them. The order matters: pages are fetched after the store has changed, so that they go out
 * under the new choice. Handlers that act on the focused page do nothing when it is not a Gemini
 * page.
 */
#include "app/identity/gemini_identity_commands.h"

#include <algorithm>

#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/identity/identities_panel.h"
#include "app/identity/nostr_key_commands.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/smallnet/gemini_identity_store.h"
#include "services/smallnet/gemini_scope.h"
#include "services/smallnet/smallnet_address.h"

namespace quorvel::app {
namespace {

// The store calls are made in a no-save run too and get this as a flag, so the handlers need no
// second path.
bool persist()
{
    return !no_save();
}

/// The address of the focused page when it is a Gemini page; empty otherwise.
std::string gemini_page(App& app)
{
    if (!view_live(app, app.focus))
        return {};
    const std::string& address = path_of(app, focused_pane(app));
    return is_gemini_url(address) ? address : std::string();
}

// Closes the panel only when it already shows the Nostr section; open on the Gemini one, it turns
// to Nostr instead.
void toggle_nostr_accounts(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Identities);
    if (window.open && app.identity_section == IdentitySection::Nostr)
        close_window(app, window);
    else
        show_identities(app, IdentitySection::Nostr);
}

void stop_using_on_page(App& app)
{
    const std::string page = gemini_page(app);
    if (page.empty())
        return;
    std::string error;
    const bool ok = gemini_identity_stop_using(state_dir(), persist(), page, &error);
    if (!report(app, ok, error, "Identity kept"))
        return;
    flash_status(app, "This page goes out without a certificate now");
    reload_scope(app, gemini_scope_of_page(page));
}

void drop_scope(App& app, const std::string& argument)
{
    const auto [sha256, scope] = split_arg(argument);
    std::string error;
    const bool ok = gemini_identity_drop_scope(state_dir(), persist(), sha256, scope, &error);
    if (report(app, ok, error, "Scope kept"))
        reload_scope(app, scope);
}

void rename_identity(App& app, const std::string& argument)
{
    const auto [sha256, name] = split_arg(argument);
    if (name.empty())
        return;
    std::string error;
    const bool ok = gemini_identity_rename(state_dir(), persist(), sha256, name, &error);
    report(app, ok, error, "Identity not renamed");
}

void delete_identity(App& app, const std::string& sha256)
{
    // The pages it went out on are fetched again without it, so its scopes are kept before it goes.
    std::vector<std::string> scopes;
    for (const GeminiIdentity& identity : app.gemini_identities) {
        if (identity.sha256 == sha256)
            scopes = identity.uses;
    }
    std::string error;
    const bool ok = gemini_identity_remove(state_dir(), persist(), sha256, &error);
    if (!report(app, ok, error, "Identity not deleted"))
        return;
    // The selection holds a fingerprint, not a position, so it must be cleared by hand once its
    // identity is gone; another selection stays.
    if (app.gemini_identity_selected == sha256)
        app.gemini_identity_selected.clear();
    flash_status(app, "Deleted the identity; its accounts are gone for good");
    for (const std::string& scope : scopes)
        reload_scope(app, scope);
}

/// A command that applies an identity to the focused Gemini page, or to its whole site.
enum class Reach { Site, Page };

// Site and page differ only in the scope worked out from the focused address; with no Gemini page
// in focus nothing is applied.
void use_on_page(App& app, const std::string& sha256, Reach reach)
{
    const std::string page = gemini_page(app);
    if (!page.empty())
        use_identity(app, sha256,
                     reach == Reach::Site ? gemini_scope_of_site(page) : gemini_scope_of_page(page));
}

}  // namespace

void identity_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case ShowNostrAccounts: toggle_nostr_accounts(app); break;
    case ShowIdentitySection:
        app.identity_section = argument == "nostr" ? IdentitySection::Nostr : IdentitySection::Gemini;
        app.identity_error.clear();
        break;
    case SelectIdentity: app.gemini_identity_selected = argument; break;
    case CreateIdentity: create_identity(app, argument); break;
    case CreateIdentityForSite:
        // An empty fingerprint means that no identity was made, and then there is nothing to
        // apply; `create_identity` has already shown why.
        if (const std::string sha256 = create_identity(app, argument); !sha256.empty())
            use_on_page(app, sha256, Reach::Site);
        break;
    case UseIdentityOnSite: use_on_page(app, argument, Reach::Site); break;
    case UseIdentityOnPage: use_on_page(app, argument, Reach::Page); break;
    case StopUsingIdentity: stop_using_on_page(app); break;
    case DropIdentityScope: drop_scope(app, argument); break;
    case RenameIdentity: rename_identity(app, argument); break;
    case DeleteIdentity: delete_identity(app, argument); break;
    default:
        // The comparison relies on the enumerators from `SaveNostrAccount` to `PublishNostrInbox`
        // standing together in the enum: a command placed between them goes to the Nostr handler,
        // and one outside the range ends here without effect.
        if (command >= SaveNostrAccount && command <= PublishNostrInbox)
            nostr_command(app, command, argument);
        break;
    }
}

std::string create_identity(App& app, std::string name)
{
    // A client certificate and its key pair need a TLS library, which this build does not carry.
    const bool named = !trimmed(name, kBlanks).empty();
    // A blank name gets its own reason, since that is the one the person can act on; both cases
    // end in a failure and an empty fingerprint.
    report(app, false, named ? "this build has no TLS support" : "give the identity a name",
           "No identity created");
    return {};
}

void use_identity(App& app, const std::string& sha256, const std::string& scope)
{
    if (sha256.empty() || scope.empty())
        return;
    std::string error;
    const bool ok = gemini_identity_use(state_dir(), persist(), sha256, scope, &error);
    if (!report(app, ok, error, "Identity not used"))
        return;
    flash_status(app, "Identity used for " + scope);
    reload_scope(app, scope);
}

void reload_scope(App& app, const std::string& scope)
{
    if (scope.empty())
        return;
    for (const int view : live_views(app)) {
        // A view may stop being live while earlier ones are fetched, so each is checked again on
        // its turn.
        if (!view_live(app, view))
            continue;
        const std::string address = path_of(app, app.panes[view]);
        if (!is_gemini_url(address) || !gemini_scope_covers(scope, address))
            continue;
        // Without this the fetch could be answered by the copy got under the earlier identity.
        forget_cached_page(app, address);
        start_fetch(app, FetchPurpose::Navigate, view, address);
    }
}

}  // namespace quorvel::app
