/*
 * Draws the accounts tab anew each frame, from the page's author down to the details of the
 * selected account. What it shows comes from UiState, which it only reads; a press goes out
 * through frame.offer as a command, often with several fields joined by newlines. The tab object
 * keeps what must outlast a frame: half-typed text, the form in use and confirmations that are
 * pending. Forms that take a password or secret key build the command first and wipe the field
 * after it, and that order must stay. KeyStatus decides which controls an account gets.
 */
#include "ui/panels/nostr_accounts_tab.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/panels/trust_widgets.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

constexpr std::string_view kUnencryptedWarning =
    "The key is kept unencrypted (only the file's permissions guard it): no unlocking, but anyone who can "
    "read your files can post as this account.";

constexpr Confirmation kSecretCopy{
    "Copy nsec…", "The nsec is the plain secret key: anyone who sees it can post as you, for good.",
    "Copy nsec", "Cancel"};
constexpr Confirmation kKeyDeletion{"Delete key…",
                                    "Without a backup key the account is lost for good: nobody can post as "
                                    "it again. It stays here as watch-only.",
                                    "Delete key for good", "Keep"};

// What can be done with a key here, worked out from three lists in the state. A key that is in
// none of them gives {false, true, false}: a watch-only account.
struct KeyStatus {
    bool has_secret = false;
    // True for a key that is not listed as being without a password, hence for a watch-only key
    // too. Look at has_secret as well where that matters.
    bool has_password = false;
    // Posting, the inbox, copying the nsec and changing the password wait for this, not for
    // has_secret. It has its own list: a key without a password counts as unlocked only if that
    // list names it.
    bool unlocked = false;
};

KeyStatus key_status(const UiState& state, const std::string& key)
{
    const auto in = [&](const std::vector<std::string>& keys) { return std::ranges::count(keys, key) > 0; };
    return {in(state.keys_with_secret), !in(state.keys_without_password), in(state.unlocked_keys)};
}

// Null when no saved account has this key. The pointer leads into state.nostr_accounts, so it is
// good only while that list stays unchanged; look it up again in each frame instead of keeping it.
const NostrLocalIdentity* find_account(const UiState& state, const std::string& key)
{
    const auto found = std::ranges::find(state.nostr_accounts, key, &NostrLocalIdentity::pubkey);
    return found == state.nostr_accounts.end() ? nullptr : &*found;
}

bool secret_input(const Frame& frame, const char* id, std::span<char> buffer, const char* hint,
                  ImGuiInputTextFlags flags = 0)
{
    // The masking flag is added to the caller's flags, so unlock_form can still ask for
    // EnterReturnsTrue.
    return text_input(id, buffer, short_field_width(frame), hint, flags | ImGuiInputTextFlags_Password);
}

/// Whether the two are one password. Warns when they are not.
bool passwords_agree(const PasswordPair& password)
{
    const bool same = password.first.text() == password.again.text();
    // Silent until the second field has text, or the warning would show as soon as the first one
    // is begun.
    if (!same && !password.again.empty())
        warning_text("The passwords differ.");
    // Two empty fields are equal but make no password. "abc" and "" give false in silence, "abc"
    // and "ab" give false with the warning, "abc" twice gives true.
    return same && !password.first.empty();
}

void page_author(Frame& frame)
{
    const UiState& state = frame.state;
    if (state.page_author.empty())
        return;
    const NostrLocalIdentity* account = find_account(state, state.page_author);
    dim_text("This page: " + (account ? account->label : "an author not saved here"));
    // There is nothing to offer when the author is saved already or nothing may be saved.
    if (account || state.identity_no_save)
        return;
    // The newline in front stands for an empty label: SaveNostrAccount takes the label, then the
    // key, as in watch_form and profile_controls.
    if (next_button("Save this author"))
        frame.offer(SaveNostrAccount, "\n" + state.page_author);
    item_tooltip("Keep the page's author as a watch-only account.");
}

// Shows the field only for an active account whose key is unlocked. The early returns leave `note`
// alone, so a half-written text is still there after a lock and unlock.
void note_form(Frame& frame, FieldText<4096>& note)
{
    const UiState& state = frame.state;
    const NostrLocalIdentity* account = find_account(state, state.active_account);
    if (!account) {
        dim_text("Create or import an account to post.");
        return;
    }
    if (const KeyStatus key = key_status(state, account->pubkey); !key.unlocked) {
        dim_text(key.has_secret ? concat({"Unlock ", account->label, " below to post as it."})
                                : account->label + " is watch-only: it cannot post.");
        return;
    }
    dim_text("Post a note as " + account->label);
    text_area("##nostr_note", note, 4.5F * ImGui::GetTextLineHeight());
    // The note is not cleared on the press: nostr_accounts_tab does that when post_count changes,
    // so the text survives a post that does not change the count. The button is greyed out while a
    // post is under way, which keeps a second press from sending the note again.
    if (button(state.posting ? "Posting…" : "Post", !state.posting && !is_blank(note.text(), " \t\r\n")))
        frame.offer(PostNostrNote, note.text());
    item_tooltip("Signs the note and sends it to public relays; a posted note cannot be taken back.");
}

void post_outcome(Frame& frame)
{
    const UiState& state = frame.state;
    if (state.post_status.empty())
        return;
    wrapped_text(state.post_status);
    // Left out, not greyed out, until a post has been counted and none is under way.
    if (!state.posting && !state.posted_note.empty() && state.post_count != 0 && next_button("View note"))
        frame.offer(GoToAddress, state.posted_note);
    // Relays answer one by one, so a single note can have both accepted and failed lines.
    for (const NostrPublishResult& answer : state.post_relays) {
        std::string line = answer.relay + (answer.accepted ? "  ok" : "  failed");
        append_separated(line, ": ", answer.message);
        if (answer.accepted)
            dim_text(line);
        else
            warning_text(line);
    }
}

// Needed for creating and importing keys. A watch-only account holds no secret, so watch_form asks
// only whether saving is allowed.
bool can_store_keys(const UiState& state)
{
    return state.can_sign && !state.identity_no_save;
}

// The box is shared by the new-key and import forms and sets one flag, so the choice carries over
// when the mode changes.
void no_password_checkbox(NewAccountForm& form)
{
    ImGui::Checkbox("No password", &form.no_password);
    item_tooltip(kUnencryptedWarning);
}

void new_key_form(Frame& frame, NewAccountForm& form)
{
    no_password_checkbox(form);
    if (!form.no_password) {
        secret_input(frame, "##nostr_pw", form.password.first, "Password");
        secret_input(frame, "##nostr_pw2", form.password.again, "Password again");
    }
    // With the box ticked the passwords are not compared, so fields that are out of sight cannot
    // raise a warning or hold back the button.
    const bool complete = form.no_password || passwords_agree(form.password);
    if (button("Create account", complete && can_store_keys(frame.state))) {
        // Text typed before the box was ticked is still in the hidden fields, so an empty password
        // is sent in its place.
        frame.offer(CreateNostrKey,
                    join({form.label.text(), form.no_password ? "" : form.password.first.text()}, "\n"));
        form.label.clear();
        form.password = {};
    }
    item_tooltip(form.no_password
                     ? "Makes a new key pair, kept here without a password."
                     : "Makes a new key pair. The password encrypts the key here; it cannot be recovered.");
}

void import_form(Frame& frame, NewAccountForm& form)
{
    secret_input(frame, "##nostr_import", form.secret_key, "nsec1… or ncryptsec1…");
    // Found anywhere in the text, so a space pasted in front does not matter. It is looked up anew
    // each frame, and the form changes as soon as such a key is pasted.
    const bool encrypted = contains(form.secret_key.text(), "ncryptsec1");
    if (!encrypted)
        no_password_checkbox(form);
    // An ncryptsec needs its password even if the box was ticked earlier, as the box is then
    // hidden. An nsec needs one only while the box is clear.
    const bool needs_password = encrypted || !form.no_password;
    if (needs_password) {
        secret_input(frame, "##nostr_import_pw", form.password.first, "Password");
        item_tooltip("An ncryptsec's own password, or a new one to encrypt an nsec with.");
    }
    const std::string_view password = needs_password ? form.password.first.text() : "";
    const bool complete = !form.secret_key.empty() && !(needs_password && password.empty());
    if (button("Import key##do", complete && can_store_keys(frame.state))) {
        // Three parts in a fixed order: label, secret key, password. The join copies them, so the
        // fields can be wiped right after.
        frame.offer(ImportNostrKey, join({form.label.text(), form.secret_key.text(), password}, "\n"));
        form.label.clear();
        form.secret_key.clear();
        form.password = {};
    }
}

void watch_form(Frame& frame, NewAccountForm& form)
{
    text_input("##nostr_new_key", form.public_key, short_field_width(frame), "npub1… or hex key");
    if (button("Save account", !form.public_key.empty() && !frame.state.identity_no_save)) {
        frame.offer(SaveNostrAccount, join({form.label.text(), form.public_key.text()}, "\n"));
        form.label.clear();
        form.public_key.clear();
    }
}

void new_account_form(Frame& frame, NewAccountForm& form)
{
    using Mode = NewAccountForm::Mode;
    // The index of the clicked button is cast to Mode, so the labels must stand in the order of
    // the enumerators.
    if (const auto mode =
            radio_buttons({"New key", "Import key", "Watch only"}, static_cast<std::size_t>(form.mode)))
        form.mode = static_cast<Mode>(*mode);
    text_input("##nostr_new_label", form.label, short_field_width(frame), "Label");
    switch (form.mode) {
    case Mode::NewKey: new_key_form(frame, form); break;
    case Mode::ImportKey: import_form(frame, form); break;
    case Mode::WatchOnly: watch_form(frame, form); break;
    }
}

// The order of the tests matters: a key without a password says so whether or not it is unlocked.
// A watch-only key passes the first test, since has_password is true for it, and ends with no
// remark.
std::string_view key_remark(KeyStatus key)
{
    if (!key.has_password)
        return "  (no password)";
    if (key.unlocked)
        return "  (unlocked)";
    return key.has_secret ? "  (locked)" : "";
}

void account_list(Frame& frame, bool details_follow)
{
    const UiState& state = frame.state;
    // One row to spare and at least four: 2 accounts give max(3, 4) = 4 rows, 10 give 11.
    const auto rows = static_cast<float>(std::max<std::size_t>(state.nostr_accounts.size() + 1, 4));
    const float whole = rows * ImGui::GetTextLineHeightWithSpacing() + 2 * ImGui::GetStyle().WindowPadding.y;
    // With details below, the list may take 35% of the height that is left, otherwise 60%, but
    // never less than 80 scaled pixels. If 400 are left at scale 1, that is 140 or 240.
    const float room =
        std::max((details_follow ? 0.35F : 0.6F) * ImGui::GetContentRegionAvail().y, frame.px(80));
    // The smaller of the two heights: a short list leaves no gap below it, and a long one scrolls.
    const ChildScope list =
        begin_panel_list("##nostr_identity_list", {0, std::min(whole, room)}, ImGuiChildFlags_Border);
    if (!list)
        return;
    for (const auto& [key, label] : state.nostr_accounts) {
        const std::string text = concat({label, key_remark(key_status(state, key)),
                                         key == state.active_account ? "  (active)" : "",
                                         key == state.page_author ? "  (this page)" : ""});
        selecting_row(frame, text, key, state.selected_account, SelectNostrAccount);
    }
}

void profile_controls(Frame& frame, AccountForms& forms, const NostrLocalIdentity& account)
{
    // Fills the field only when another account is selected. Doing it in every frame would undo
    // the person's typing at once.
    if (std::exchange(forms.labelled, account.pubkey) != account.pubkey)
        forms.label.set(account.label);
    text_input("##nostr_rename", forms.label, short_field_width(frame));
    // Saving under a known public key is how a label is changed. An empty or unchanged label
    // leaves the button greyed out.
    if (next_button("Rename", !forms.label.empty() && forms.label.text() != account.label &&
                                  !frame.state.identity_no_save))
        frame.offer(SaveNostrAccount, join({forms.label.text(), account.pubkey}, "\n"));

    const std::string npub = nostr_bech32("npub", account.pubkey);
    detail_row("Public key", npub);
    if (button("View profile"))
        frame.offer(GoToAddress, "nostr:" + npub);
    if (next_button("Copy npub"))
        copy_to_clipboard(npub);
}

void inbox_controls(Frame& frame)
{
    if (next_button("Messages"))
        frame.offer(GoToAddress, "nostr:messages");
    item_tooltip("Direct messages to this account (NIP-17), decrypted with its key.");
    if (next_button("Publish inbox", !frame.state.publishing_inbox))
        frame.offer(PublishNostrInbox);
    item_tooltip("Tell other clients where to send you direct messages: a public kind-10050 list of your "
                 "publish relays. An existing list is kept.");
    wrapped_text(frame.state.inbox_status);
}

void unlock_form(Frame& frame, PasswordText& password, const std::string& key)
{
    wrapped_text("Signing key: locked");
    const bool entered =
        secret_input(frame, "##nostr_unlock_pw", password, "Password", ImGuiInputTextFlags_EnterReturnsTrue);
    // The button comes first in the condition so that it is drawn even in the frame where Enter is
    // pressed. The last test is for Enter, which can arrive while the field is empty.
    if ((next_button("Unlock", !password.empty()) || entered) && !password.empty()) {
        frame.offer(UnlockNostrKey, join({key, password.text()}, "\n"));
        // Must come before the wipe and in the same ID scope as the field: the ID is hashed with
        // the account's key from account_details.
        abandon_typing("##nostr_unlock_pw");
        password.clear();
    }
}

void lock_controls(Frame& frame, AccountForms& forms, const std::string& key, KeyStatus status)
{
    // Tested before `unlocked`, because without a password there is nothing to lock or unlock and
    // neither control is offered.
    if (!status.has_password) {
        dim_text("Signing key: no password");
        item_tooltip(kUnencryptedWarning);
    } else if (!status.unlocked) {
        unlock_form(frame, forms.unlock_password, key);
    } else {
        dim_text("Signing key: unlocked for this session");
        if (button("Lock")) {
            frame.offer(LockNostrKey, key);
            // Otherwise a copy still waiting for its confirmation would show up again at the next
            // unlock.
            forms.pending_secret_copy.clear();
        }
    }
    // Opens password_form for this key alone, with empty fields, so nothing typed for another
    // account is carried over.
    if (status.unlocked && next_button(status.has_password ? "Change password…" : "Set password…")) {
        forms.changing_password = key;
        forms.new_password = {};
    }
}

void password_form(Frame& frame, AccountForms& forms, const std::string& key, KeyStatus status)
{
    const bool saving = !frame.state.identity_no_save;
    secret_input(frame, "##nostr_new_pw", forms.new_password.first, "New password");
    secret_input(frame, "##nostr_new_pw2", forms.new_password.again, "New password again");
    // passwords_agree stands first so that its warning is drawn even when nothing can be saved.
    const bool set = button("Set password", passwords_agree(forms.new_password) && saving);
    bool remove = false;
    if (status.has_password) {
        remove = next_button("Remove password", saving);
        item_tooltip(kUnencryptedWarning);
    }
    // One command serves both buttons: an empty password after the key means that the key is to be
    // kept without one.
    if (set || remove)
        frame.offer(SetNostrPassword, join({key, set ? forms.new_password.first.text() : ""}, "\n"));
    // Cancel is named first so that it is still drawn in the frame where another button is
    // pressed. Each of the three closes the form and wipes both fields, after the command above
    // has taken its copy.
    if (next_button("Cancel##pw") || set || remove) {
        forms.changing_password.clear();
        forms.new_password = {};
    }
}

void secret_key_controls(Frame& frame, AccountForms& forms, const std::string& key, KeyStatus status)
{
    lock_controls(frame, forms, key, status);
    if (forms.changing_password == key)
        password_form(frame, forms, key, status);
    if (!frame.state.backup_key.empty()) {
        if (next_button("Copy backup key"))
            copy_to_clipboard(frame.state.backup_key);
        item_tooltip("The encrypted key (ncryptsec1…). Keep it somewhere safe; with its password it restores "
                     "the account anywhere.");
    }
    // Copying needs the unlocked key; deleting, below, is offered for a locked one too, so an
    // account with a forgotten password can still be cleared away.
    if (status.unlocked && confirmed(kSecretCopy, key, forms.pending_secret_copy))
        frame.offer(CopyNostrSecret, key);
    if (confirmed(kKeyDeletion, key, forms.pending_key_deletion))
        frame.offer(DeleteNostrKey, key);
}

void account_details(Frame& frame, AccountForms& forms, const NostrLocalIdentity& account)
{
    const std::string& key = account.pubkey;
    // Sets the widgets of one account apart from those of the next, so that focus and typing do
    // not pass over when the selection changes.
    const IdScope id(key);
    const KeyStatus status = key_status(frame.state, key);
    const bool active = key == frame.state.active_account;
    const bool saving = !frame.state.identity_no_save;

    profile_controls(frame, forms, account);
    if (next_button(active ? "Active" : "Make active", !active && saving))
        frame.offer(ActivateNostrAccount, key);
    item_tooltip("The account notes are posted as.");
    if (active && status.unlocked)
        inbox_controls(frame);
    // An account goes in two steps: deleting its key makes it watch-only, and only then can it be
    // removed.
    if (next_button("Remove", !status.has_secret && saving))
        frame.offer(ForgetNostrAccount, key);
    item_tooltip(status.has_secret ? "Delete its signing key first."
                                   : "Forget the label here; the account itself is not touched.");
    if (status.has_secret) {
        ImGui::Separator();
        secret_key_controls(frame, forms, key, status);
    }
}

void accounts(Frame& frame, AccountForms& forms)
{
    if (frame.state.nostr_accounts.empty()) {
        dim_text("No Nostr accounts yet.");
        return;
    }
    const NostrLocalIdentity* selected = find_account(frame.state, frame.state.selected_account);
    account_list(frame, selected != nullptr);
    if (selected)
        account_details(frame, forms, *selected);
    else
        dim_text("Select an account to see it.");
}

}  // namespace

void nostr_accounts_tab(Frame& frame, NostrAccountsTab& tab)
{
    const UiState& state = frame.state;
    // True once for each change of the count. It must run before note_form, which would otherwise
    // draw the sent text again.
    if (std::exchange(tab.seen_post_count, state.post_count) != state.post_count) {
        abandon_typing("##nostr_note");
        tab.note.clear();
    }
    wrapped_text("A Nostr account is a key pair. With its secret key here (kept encrypted by a password, or "
                 "without one) you post as it; without, it is watch-only.");
    if (!state.can_sign)
        dim_text("This build cannot sign (no secp256k1 library): accounts are watch-only.");
    if (state.identity_no_save)
        dim_text("--no-save: no accounts can be saved.");
    warning_text(state.identity_notice);
    page_author(frame);
    ImGui::Separator();
    note_form(frame, tab.note);
    post_outcome(frame);
    ImGui::Separator();
    new_account_form(frame, tab.new_account);
    ImGui::Separator();
    accounts(frame, tab.selected);
}

}  // namespace quorvel::chrome
