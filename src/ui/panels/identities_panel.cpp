/*
 * Draws the panel for managing identities, with one tab for Gemini client certificates and one for
 * Nostr accounts. The tab choice is kept in step with the UI state in both directions. The Gemini
 * tab goes from general to particular: what the page asks for, creating an identity, the list,
 * then the details of the selected one. Edits in progress stay in the panel structs, and what the
 * user decides is offered to the program as commands on the frame.
 */
#include "ui/panels/identities_panel.h"

#include <algorithm>

#include "foundation/text.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/panels/trust_widgets.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

constexpr int kCertificateRequired = 60;
constexpr int kCertificateNotAuthorised = 61;

constexpr Confirmation kDeletion{
    "Delete…", "Deleting loses the accounts it is for, for good: no server can link a new identity to them.",
    "Delete for good", "Keep"};

// Called for a nonzero status. One that is neither of the two named gets the general wording, so a
// new code still produces a message.
std::string_view request_text(int status)
{
    switch (status) {
    case kCertificateRequired: return "This page asks for an identity.";
    case kCertificateNotAuthorised: return "This page does not accept the identity you sent.";
    default: return "This page did not accept the identity you sent.";
    }
}

void introduction(const UiState& state)
{
    if (state.identity_request == 0) {
        wrapped_text("A Gemini identity is a client certificate. A server knows you by it, like an account; "
                     "it is only sent where you chose to use it.");
        return;
    }
    warning_text(request_text(state.identity_request));
    if (!state.identity_request_server.empty())
        wrapped_text("Server: " + state.identity_request_server);
}

void page_identity(Frame& frame)
{
    const std::string& name = frame.state.page_identity;
    dim_text(concat({"This page: ", first_nonempty({name, "no identity"})}));
    if (name.empty())
        return;
    if (next_button("Stop using here"))
        frame.offer(StopUsingIdentity);
    item_tooltip("This page and what is below it go out without a certificate.");
}

void creation_controls(Frame& frame, FieldText<65>& name)
{
    // Shared by both creation buttons, which differ in label and command. Emptying the field after
    // the offer also disables them until another name is typed, so a second click does not create
    // a twin.
    const auto create = [&](const char* label, UiCommand command) {
        if (next_button(label, !name.empty())) {
            frame.offer(command, name.text());
            name.clear();
        }
    };
    text_input("##identity_new", name, short_field_width(frame), "Name of a new identity");
    // Without a Gemini page there is no site to tie the identity to, so just the plain button is
    // left.
    if (!frame.state.gemini_page.empty()) {
        create("Create for this site", CreateIdentityForSite);
        item_tooltip("Make a new certificate and use it on " + frame.state.gemini_site);
    }
    create("Create", CreateIdentity);
}

void identity_list(Frame& frame, bool details_follow)
{
    const ChildScope list = begin_master_list(frame, "##identity_list", details_follow);
    if (!list)
        return;
    for (const IdentityRow& identity : frame.state.gemini_identities) {
        // An unsaved identity in use here reads, for example, "work  (this page)  session only".
        // The fingerprint and not this text identifies the row, so equal names do no harm.
        const std::string text = concat({identity.name, identity.this_page ? "  (this page)" : "",
                                         identity.saved ? "" : "  session only"});
        selecting_row(frame, text, identity.fingerprint, frame.state.selected_identity, SelectIdentity);
    }
}

void scope_controls(Frame& frame, const IdentityRow& identity)
{
    const UiState& state = frame.state;
    if (!state.gemini_page.empty()) {
        // Disabled when the site is already the scope in force, and likewise for the page below.
        // An identity used on the whole site can still be narrowed to the page, and the other way
        // round.
        if (button("Use on this site", identity.active_scope != state.gemini_site))
            frame.offer(UseIdentityOnSite, identity.fingerprint);
        item_tooltip(state.gemini_site);
        if (next_button("Use on this page", identity.active_scope != state.gemini_page_scope))
            frame.offer(UseIdentityOnPage, identity.fingerprint);
        item_tooltip(state.gemini_page_scope + " and below");
    }
    dim_text(identity.scopes.empty() ? "Not used anywhere." : "Used on:");
    for (const std::string& scope : identity.scopes) {
        // All these buttons are labelled "x", so the scope has to supply the id that tells them
        // apart.
        const IdScope id(scope);
        // The command takes one string, so the fingerprint and the scope are joined by a line
        // break, as renaming does with the new name.
        if (button("x"))
            frame.offer(DropIdentityScope, join({identity.fingerprint, scope}, "\n"));
        item_tooltip("Stop using it here");
        ImGui::SameLine();
        wrapped_text(scope);
    }
}

void identity_details(Frame& frame, GeminiIdentitiesTab& tab, const IdentityRow& identity)
{
    const IdScope id(identity.fingerprint);
    // Runs when another identity is selected, not in each frame, or typing in the name field would
    // be undone at once. Clearing the pending deletion keeps a confirmation begun for one identity
    // from staying open when the user comes back to it.
    if (tab.named != identity.fingerprint) {
        tab.named = identity.fingerprint;
        tab.name.set(identity.name);
        tab.pending_deletion.clear();
    }
    text_input("##identity_rename", tab.name, short_field_width(frame));
    // The name must be non-empty and changed. After a successful rename the two are equal, and the
    // button goes grey by itself.
    if (next_button("Rename", !tab.name.empty() && tab.name.text() != identity.name))
        frame.offer(RenameIdentity, join({identity.fingerprint, tab.name.text()}, "\n"));
    if (!identity.created.empty())
        dim_text("Created " + identity.created);
    scope_controls(frame, identity);
    fingerprint_row("SHA-256", identity.fingerprint);
    if (button("Copy fingerprint"))
        copy_to_clipboard(identity.fingerprint);
    if (confirmed(kDeletion, identity.fingerprint, tab.pending_deletion))
        frame.offer(DeleteIdentity, identity.fingerprint);
}

void gemini_tab(Frame& frame, GeminiIdentitiesTab& tab)
{
    const UiState& state = frame.state;
    const bool on_gemini_page = !state.gemini_page.empty();
    introduction(state);
    if (on_gemini_page)
        page_identity(frame);
    if (state.identity_no_save)
        dim_text("--no-save: identities last for this session only.");
    warning_text(state.identity_notice);
    ImGui::Separator();
    creation_controls(frame, tab.new_name);
    ImGui::Separator();
    if (state.gemini_identities.empty()) {
        dim_text("No identities yet.");
        return;
    }
    // The selection may name an identity that is no longer in the list. Nothing is found then, and
    // the hint is shown in place of the details.
    const auto selected =
        std::ranges::find(state.gemini_identities, state.selected_identity, &IdentityRow::fingerprint);
    identity_list(frame, selected != state.gemini_identities.end());
    if (selected != state.gemini_identities.end())
        identity_details(frame, tab, *selected);
    else
        dim_text(on_gemini_page ? "Select an identity to use it here." : "Select an identity to see it.");
}

void section_tabs(Frame& frame, IdentitiesPanel& panel)
{
    // A difference means that the section was changed from outside the tab bar. A click sets
    // panel.shown itself, so the state must name the same section by the next frame, or the tab is
    // pulled back.
    const bool forced = panel.shown != frame.state.identity_tab;
    if (forced) {
        panel.shown = frame.state.identity_tab;
        // ImGui may report the old tab as open for a moment after being told to select another.
        // With 2 set here, this frame and the next are ignored, and the one after that can take a
        // click again.
        panel.settling_frames = 2;
    }
    const TabBarScope tabs{ImGui::BeginTabBar("##identity_tabs")};
    if (!tabs)
        return;
    const auto tab = [&](const char* title, IdentitySection section, std::string_view name) {
        const TabItemScope open{ImGui::BeginTabItem(
            title, nullptr, forced && panel.shown == section ? ImGuiTabItemFlags_SetSelected : 0)};
        // An open tab that differs from the shown one counts as the user's click once the bar has
        // settled. Without that wait, the old tab would be taken for a click and undo the change
        // from outside.
        if (open && panel.settling_frames == 0 && panel.shown != section) {
            panel.shown = section;
            frame.offer(ShowIdentitySection, name);
        }
    };
    tab("Gemini", IdentitySection::Gemini, "gemini");
    tab("Nostr", IdentitySection::Nostr, "nostr");
    panel.settling_frames = std::max(panel.settling_frames - 1, 0);
}

}  // namespace

void identities_panel(Frame& frame, IdentitiesPanel& panel)
{
    // Goes first because it may change panel.shown, which picks the content drawn below in the
    // same frame.
    section_tabs(frame, panel);
    if (panel.shown == IdentitySection::Nostr)
        nostr_accounts_tab(frame, panel.nostr);
    else
        gemini_tab(frame, panel.gemini);
}

}  // namespace quorvel::chrome
