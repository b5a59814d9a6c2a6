/*
 * Fills the identities panel and the address bar's identity mark from the focused page, the Gemini
 * identity list and the Nostr account state. The Gemini list is held in `app` as last read from
 * the store; `refresh_identities` replaces it, which ends the life of pointers into it, and the
 * first Gemini page that is asked about loads it. `identity_ui_state` works out the page's kind,
 * finds the identity in use, lets the section follow the page, and fills the lists only for an
 * open panel.
 */
#include "app/identity/identities_panel.h"

#include <cstdio>

#include "app/chrome_state/state_areas.h"
#include "app/commands/command_steps.h"
#include "app/fetch/fetch_shared.h"
#include "app/identity/nostr_refresh.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/nostr/nostr_ref.h"
#include "services/nostr/secret_keys.h"
#include "services/smallnet/gemini_identity_store.h"
#include "services/smallnet/gemini_scope.h"
#include "services/smallnet/smallnet_address.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

/// The address of a live view, or empty.
std::string view_address(App& app, int view)
{
    return view_live(app, view) ? path_of(app, app.panes[view]) : std::string();
}

IdentityPageKind kind_of_page(std::string_view address)
{
    if (is_gemini_url(address))
        return IdentityPageKind::Gemini;
    if (is_nostr_ref(address))
        return IdentityPageKind::Nostr;
    return IdentityPageKind::Other;
}

/// Turns to the section of the page's kind once, when the person arrives at a page of that kind.
void follow_page(App& app, IdentityPageKind kind)
{
    // Acting only on a change of kind leaves the person free to switch sections: on a Gemini page
    // turned to Nostr by hand, the next call finds the same kind as before and changes nothing.
    // Passing through a page of another kind resets this, so coming back turns the section again.
    if (kind == IdentityPageKind::Gemini && app.identity_page_kind != kind)
        app.identity_section = IdentitySection::Gemini;
    if (kind == IdentityPageKind::Nostr && app.identity_page_kind != kind)
        app.identity_section = IdentitySection::Nostr;
    app.identity_page_kind = kind;
}

void fill_nostr_accounts(App& app, UiNostrAccountsState& ui, IdentityPageKind page,
                         const std::string& address)
{
    ui.selected_account = app.nostr_selected;
    ui.can_sign = nostr_signing_available();
    for (const NostrKey& key : app.nostr_keys) {
        ui.keys_with_secret.push_back(key.pubkey);
        if (key.ncryptsec.empty())
            ui.keys_without_password.push_back(key.pubkey);
        if (key.pubkey == app.nostr_selected)
            ui.backup_key = key.ncryptsec;
    }
    ui.unlocked_keys = app.nostr_unlocked.pubkeys();

    const NostrPost& note = app.nostr_note_post;
    ui.posting = note.pending != nullptr;
    ui.post_status = note.status;
    ui.post_relays = note.results;
    ui.post_count = note.published;
    ui.posted_note = note.event_id.empty() ? std::string() : "nostr:" + nostr_bech32("note", note.event_id);
    ui.publishing_inbox = app.nostr_inbox_post.pending != nullptr;
    ui.inbox_status = app.nostr_inbox_post.status;
    ui.page_author = page == IdentityPageKind::Nostr ? nostr_decode_pubkey(address).value_or("") : "";
}

// Several identities may have a scope that covers the page, but `this_page` marks just the one
// that goes out with it.
IdentityRow identity_row(const GeminiIdentity& identity, const std::string& page,
                         const GeminiIdentity* in_use)
{
    return {.fingerprint = identity.sha256,
            .name = identity.name,
            .created = identity.created,
            .scopes = identity.uses,
            .active_scope = page.empty() ? std::string() : gemini_identity_scope_for(identity, page),
            .this_page = in_use && in_use->sha256 == identity.sha256,
            .saved = identity.saved};
}

void fill_gemini_identities(App& app, UiIdentitiesState& ui, const GeminiIdentity* in_use)
{
    const std::string& page = ui.gemini_page;
    ui.selected_identity = app.gemini_identity_selected;
    ui.identity_notice = app.identity_error;
    ui.identity_no_save = no_save();
    ui.gemini_site = page.empty() ? std::string() : gemini_scope_of_site(page);
    ui.gemini_page_scope = page.empty() ? std::string() : gemini_scope_of_page(page);
    // A server's request is shown only on the page that it was made for. The empty check is needed
    // because, before the first request, both addresses are empty on a page of another kind and
    // would compare equal.
    const bool asked_here = !page.empty() && page == app.cert_request_address;
    ui.identity_request = asked_here ? app.cert_request_status : 0;
    ui.identity_request_server = asked_here ? app.cert_request_message : std::string();
    for (const GeminiIdentity& identity : app.gemini_identities)
        ui.gemini_identities.push_back(identity_row(identity, page, in_use));
}

}  // namespace

void refresh_identities(App& app)
{
    app.identity_error.clear();
    app.gemini_identities = gemini_identities_list(state_dir(), &app.identity_error);
    // Set even when the read failed, so that `pane_gemini_identity` does not read the store again
    // on each call.
    app.gemini_identities_loaded = true;
}

bool report(App& app, bool ok, const std::string& error, const std::string& what)
{
    if (!ok)
        flash_status(app, concat({what, ": ", error}));
    // The read clears `identity_error`, so the reason of a failed command lives in the status line
    // alone; `identity_error` then tells of this read.
    refresh_identities(app);
    return ok;
}

const GeminiIdentity* pane_gemini_identity(App& app, int view)
{
    const std::string address = view_address(app, view);
    if (!is_gemini_url(address))
        return nullptr;
    if (!app.gemini_identities_loaded)
        refresh_identities(app);
    return gemini_identity_for(app.gemini_identities, address);
}

void show_identities(App& app, IdentitySection section)
{
    app.identity_section = section;
    open_tool_window(app, WindowKind::Identities);
    refresh_identities(app);
    refresh_nostr_identities(app);
    if (const GeminiIdentity* identity = pane_gemini_identity(app, app.focus))
        app.gemini_identity_selected = identity->sha256;
}

void show_identities(App& app)
{
    const IdentityPageKind kind = kind_of_page(view_address(app, app.focus));
    // Recorded here so that the next `follow_page` sees no arrival and does not turn the section a
    // second time.
    app.identity_page_kind = kind;
    if (kind == IdentityPageKind::Gemini)
        app.identity_section = IdentitySection::Gemini;
    else if (kind == IdentityPageKind::Nostr)
        app.identity_section = IdentitySection::Nostr;
    show_identities(app, app.identity_section);
}

void note_gemini_identity(App& app, const FetchJob& job)
{
    const FetchShared& shared = *job.shared;
    const int status = shared.cert_request.status;
    if (status == 0 || (job.purpose != FetchPurpose::Navigate && job.purpose != FetchPurpose::BackgroundTab))
        return;
    // After a redirect the request belongs to the page that asked, not to the one first fetched,
    // and the panel compares it with the focused page's address.
    app.cert_request_address = shared.final_address.empty() ? job.address : shared.final_address;
    app.cert_request_status = status;
    app.cert_request_message = shared.error;
    app.identity_section = IdentitySection::Gemini;
    std::fprintf(stderr, "gemini: %s asks for a client certificate (status %d)\n",
                 app.cert_request_address.c_str(), status);
    show_identities(app);
}

void identity_ui_state(App& app, UiState& state)
{
    const std::string address = view_address(app, app.focus);
    const IdentityPageKind kind = kind_of_page(address);
    // Both parts start afresh since the lists below are appended to; without this they would grow
    // with each call.
    static_cast<UiIdentitiesState&>(state) = {};
    static_cast<UiNostrAccountsState&>(state) = {};
    state.show_identities_panel = place_panel(app, WindowKind::Identities, state.identities_panel_rect);
    state.gemini_page = kind == IdentityPageKind::Gemini ? address : std::string();
    const GeminiIdentity* in_use = state.gemini_page.empty() ? nullptr : pane_gemini_identity(app, app.focus);
    state.page_identity = in_use ? in_use->name : std::string();
    // `cert_ui_state` rewrites the summary each time it runs, so the addition does not pile up as
    // long as that call comes first.
    if (in_use && !state.gemini_cert_summary.empty())
        state.gemini_cert_summary += " · identity: " + in_use->name;
    // Comes before the tab is copied, so that arrival at a page shows in the same pass, and runs
    // with the panel closed too.
    follow_page(app, kind);
    state.identity_tab = app.identity_section;
    state.nostr_accounts = app.nostr_identities;
    state.active_account = app.nostr_active;
    if (!state.show_identities_panel)
        return;
    fill_nostr_accounts(app, state, kind, address);
    fill_gemini_identities(app, state, in_use);
}

}  // namespace quorvel::app
