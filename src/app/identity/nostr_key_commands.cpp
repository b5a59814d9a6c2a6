/*
 * Carries out the identities panel's Nostr commands on the stored keys, the account list and the
 * secrets unlocked for this run. nostr_command clears `identity_error` and passes the argument to
 * one handler, which splits it at line feeds where it has several fields and leaves the reason for
 * a failure in `identity_error`. Creating and importing a key both end in nostr_keep_key, which
 * stores the record before it touches the account list. Handlers that change stored accounts or
 * keys finish with refresh_nostr_identities, which replaces `app.nostr_keys` and
 * `app.nostr_identities`, so pointers into those lists must not be used after it.
 */
#include "app/identity/nostr_key_commands.h"

#include <algorithm>

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_error.h>

#include "app/identity/nostr_refresh.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "foundation/civil_time.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "foundation/wipe.h"
#include "services/nostr/local_cache.h"
#include "services/nostr/secret_keys.h"

namespace quorvel::app {
namespace {

// Left in `identity_error` by post_note and publish_inbox when the active account is unlocked and
// nothing else stands in the way.
constexpr std::string_view kNoRelayClient = "Nostr needs a build with -DQUORVEL_NOSTR=ON";
constexpr int kKeyStrength = 16;
constexpr int kKeySecurity = 2;

// Null when no key is stored for the account. The pointer leads into `app.nostr_keys` and dies
// when a refresh replaces that list.
const NostrKey* stored_key(const App& app, std::string_view pubkey)
{
    const auto found = std::ranges::find(app.nostr_keys, pubkey, &NostrKey::pubkey);
    return found == app.nostr_keys.end() ? nullptr : &*found;
}

// Null when the account is not listed; otherwise valid until `app.nostr_identities` is read again.
const NostrLocalIdentity* listed_account(const App& app, std::string_view pubkey)
{
    const auto found = std::ranges::find(app.nostr_identities, pubkey, &NostrLocalIdentity::pubkey);
    return found == app.nostr_identities.end() ? nullptr : &*found;
}

// The date is in UTC, so a key made late in the evening west of Greenwich can carry the next day's
// date.
std::string today()
{
    return format_utc_time(unix_now(), "%Y-%m-%d");
}

/// Leaves the failure in the panel and shows it after the command's prefix.
void report_failure(App& app, std::string_view prefix)
{
    flash_status(app, concat({prefix, app.identity_error}));
}

// The argument is a label, a line feed and a public key. Without a line feed the whole text counts
// as the label, the key is empty and the command fails as an invalid key.
void save_watched_account(App& app, const std::string& argument)
{
    auto [label, key_text] = split_arg(argument);
    std::string pubkey = nostr_decode_pubkey(key_text).value_or("");
    // Sixty-four hex digits are accepted beside the encoded form. They are lowered because
    // accounts are compared as exact strings, so "AB…" and "ab…" would otherwise be two accounts.
    if (const std::string_view bare = trimmed(key_text, kBlanks); pubkey.empty() && is_hex64(bare))
        pubkey = ascii_lower(bare);
    if (label.empty() && !pubkey.empty())
        label = nostr_short_label(pubkey);

    // The order matters: the last condition is itself the write, so it runs only for a valid key
    // and when saving is allowed.
    if (pubkey.empty())
        app.identity_error = "Not a Nostr public key (npub1… or 64 hex digits)";
    else if (no_save())
        app.identity_error = "--no-save: Nostr accounts are not saved";
    else if (!nostr_add_watch_identity(label, pubkey))
        app.identity_error = "The local Nostr database is not available";
    if (!app.identity_error.empty()) {
        report_failure(app, "No Nostr account saved: ");
        return;
    }
    // Looked up before the refresh, because afterwards the new account is listed too and every
    // save would be reported as a renaming.
    const bool known = listed_account(app, pubkey) != nullptr;
    refresh_nostr_identities(app);
    app.nostr_selected = pubkey;
    // Looked up anew, since the refresh has replaced the list. The label shown is the one read
    // back, or nothing when the account is not listed.
    const NostrLocalIdentity* account = listed_account(app, pubkey);
    flash_status(app, concat({known ? "Renamed Nostr account " : "Saved Nostr account ",
                              account ? std::string_view(account->label) : ""}));
}

// A key that is not listed is ignored without a message. The account in memory changes only after
// the choice has been saved, so a failed save leaves the earlier account active.
void activate_account(App& app, const std::string& pubkey)
{
    if (!listed_account(app, pubkey))
        return;
    if (nostr_set_active_local_identity(pubkey))
        app.nostr_active = pubkey;
    else
        flash_status(app, "Active Nostr account not saved");
}

void forget_account(App& app, const std::string& pubkey)
{
    // An account whose key is still stored would come straight back, because
    // refresh_nostr_identities adds a listing for each stored key that lacks one.
    if (stored_key(app, pubkey)) {
        app.identity_error = "Delete its signing key first";
        return;
    }
    if (!nostr_remove_local_identity(pubkey)) {
        app.identity_error = "Nostr account not removed";
        flash_status(app, app.identity_error);
        return;
    }
    // Both may name the removed account. The refresh below then chooses another active account,
    // while the selection stays empty.
    for (std::string* chosen : {&app.nostr_active, &app.nostr_selected}) {
        if (*chosen == pubkey)
            chosen->clear();
    }
    refresh_nostr_identities(app);
    flash_status(app, "Removed the Nostr account (only its local label)");
}

// The argument is a label, a line feed and a password. The password may be empty, and the key is
// then stored in plain form.
void create_account(App& app, const std::string& argument)
{
    auto [label, password] = split_arg(argument);
    std::string secret;
    // The guards are set up before the secret is generated, so it is wiped on each way out.
    // nostr_keep_key receives a copy and guards that one itself.
    const WipedOnExit wiped_secret(secret);
    const WipedOnExit wiped_password(password);
    app.identity_error = nostr_key_blocker();
    if (app.identity_error.empty()) {
        secret = nostr_generate_secret();
        if (secret.empty())
            app.identity_error = "No random key available";
    }
    // When keeping the key fails, nostr_keep_key has already left its reason in `identity_error`,
    // which the report below shows.
    if (app.identity_error.empty() && nostr_keep_key(app, label, secret, password, "")) {
        flash_status(app, password.empty()
                              ? "Created a Nostr account without a password; back up its nsec now"
                              : "Created a Nostr account; copy its backup key now");
        return;
    }
    report_failure(app, "No account created: ");
}

/// The secret of an nsec or of an ncryptsec that the password opens; empty, with the reason, otherwise.
std::string imported_secret(App& app, const std::string& key_text, const std::string& password,
                            std::string& encrypted)
{
    // An nsec needs no password to be read. A password given with it is used later, by
    // nostr_keep_key, to encrypt the key for the store.
    if (!is_ncryptsec(key_text)) {
        std::optional<std::string> secret = nostr_decode_nsec(key_text);
        if (!secret) {
            app.identity_error = "Not a secret key (nsec1… or ncryptsec1…)";
            return {};
        }
        return std::move(*secret);
    }
    if (password.empty()) {
        app.identity_error = "Enter the key's password";
        return {};
    }
    std::string reason;
    std::optional<std::string> secret = nostr_ncryptsec_decrypt(key_text, password, &reason);
    if (!secret) {
        app.identity_error = "Cannot open the key: " + reason;
        return {};
    }
    // Handed back only after the password has opened it, so that nostr_keep_key stores this very
    // text instead of encrypting the secret again.
    encrypted = key_text;
    return std::move(*secret);
}

// The argument has three fields: "Work", a line feed, the key, a line feed and the password. The
// first split takes "Work" and the second takes the key. Further line feeds stay in the password,
// because each split stops at the first one.
void import_key(App& app, const std::string& argument)
{
    auto [label, rest] = split_arg(argument);
    auto [untrimmed, password] = split_arg(rest);
    // This text still holds both the key and the password, so it is wiped as soon as they are
    // split. The untrimmed key is wiped likewise once its trimmed copy exists.
    nostr_wipe(rest);
    std::string key_text(trimmed(untrimmed, kBlanks));
    nostr_wipe(untrimmed);
    const WipedOnExit wiped_key_text(key_text);
    const WipedOnExit wiped_password(password);
    std::string secret;
    const WipedOnExit wiped_secret(secret);
    std::string encrypted;

    app.identity_error = nostr_key_blocker();
    if (app.identity_error.empty())
        secret = imported_secret(app, key_text, password, encrypted);
    if (app.identity_error.empty() && nostr_keep_key(app, label, secret, password, encrypted)) {
        flash_status(app, "Imported the Nostr key");
        return;
    }
    report_failure(app, "No key imported: ");
}

/// Keeps the unlocked secret of a stored key anew under another password, or under none.
std::string rekey(App& app, const std::string& pubkey, const std::string& password)
{
    // A locked key cannot be changed: its secret is taken from memory, not from the store. Both
    // pointers stay valid here because nothing below refreshes the lists or forgets the secret.
    const std::string* secret = app.nostr_unlocked.find(pubkey);
    const NostrKey* stored = stored_key(app, pubkey);
    if (!stored || !secret)
        return "Unlock the key first";
    NostrKey record;
    const WipedOnExit wiped_record(record.nsec);
    if (!nostr_key_record(record, pubkey, *secret, password))
        return "The key could not be encrypted";
    // nostr_key_record stamps today's date; the key keeps the date on which it was first stored.
    record.created = stored->created;
    std::string reason;
    if (!nostr_keys_put(state_dir(), record, &reason))
        return "Key not saved: " + reason;
    return {};
}

// The argument is the public key, a line feed and the new password. An empty password is a valid
// choice and stores the key in plain form.
void change_password(App& app, const std::string& argument)
{
    auto [pubkey, password] = split_arg(argument);
    const WipedOnExit wiped_password(password);
    app.identity_error = nostr_key_blocker();
    if (app.identity_error.empty())
        app.identity_error = rekey(app, pubkey, password);
    if (!app.identity_error.empty()) {
        report_failure(app, "Password not changed: ");
        return;
    }
    // Brings the new record into `app.nostr_keys`, from which unlock_key takes the encrypted text.
    // The secret itself stays unlocked.
    refresh_nostr_identities(app);
    flash_status(app, password.empty() ? "The key is kept without a password now"
                                       : "Changed the key's password; copy its new backup key");
}

// The argument is the public key, a line feed and the password. The password is wiped on the early
// return and again right after the decryption, before the result is looked at.
void unlock_key(App& app, const std::string& argument)
{
    auto [pubkey, password] = split_arg(argument);
    const NostrKey* stored = stored_key(app, pubkey);
    if (!stored) {
        nostr_wipe(password);
        app.identity_error = "No signing key for this account";
        return;
    }
    std::string reason;
    std::optional<std::string> secret = nostr_ncryptsec_decrypt(stored->ncryptsec, password, &reason);
    nostr_wipe(password);
    if (!secret) {
        app.identity_error = "Not unlocked: " + reason;
        return;
    }
    // The password can open a record that is filed under the wrong account. Without this check its
    // secret would be kept under that account's public key.
    if (nostr_pubkey_of(*secret) != pubkey) {
        nostr_wipe(*secret);
        app.identity_error = "The stored key belongs to another account";
        return;
    }
    nostr_lock(app, pubkey);
    // Takes the secret over and leaves `*secret` empty, so nothing remains to wipe here.
    app.nostr_unlocked.keep(pubkey, *secret);
    flash_status(app, "Unlocked the Nostr account for this session");
}

void lock_key(App& app, const std::string& pubkey)
{
    // A key without a password would be unlocked again by the next refresh, so locking it could
    // not last.
    if (const NostrKey* stored = stored_key(app, pubkey); stored && stored->ncryptsec.empty()) {
        app.identity_error = "This key has no password: set one to lock it";
        return;
    }
    nostr_lock(app, pubkey);
}

void delete_key(App& app, const std::string& pubkey)
{
    std::string reason;
    if (!nostr_keys_remove(state_dir(), pubkey, &reason)) {
        app.identity_error = "Key not deleted: " + reason;
        return;
    }
    // The secret is dropped only after the stored key is gone, so a failed deletion leaves the
    // account unlocked as it was.
    nostr_lock(app, pubkey);
    refresh_nostr_identities(app);
    flash_status(app, "Deleted the signing key; the account is watch-only now");
}

// Does nothing for a locked account, and leaves no message.
void copy_secret(App& app, const std::string& pubkey)
{
    const std::string* secret = app.nostr_unlocked.find(pubkey);
    if (!secret)
        return;
    std::string nsec = nostr_nsec(*secret);
    const bool copied = SDL_SetClipboardText(nsec.c_str());
    // Wiped before the result is tested, so that a failed copy leaves no nsec behind either. SDL
    // keeps its own copy of clipboard text.
    nostr_wipe(nsec);
    // Nobody may believe that a key is backed up when it is not.
    if (!copied) {
        app.identity_error = SDL_GetError();
        return;
    }
    flash_status(app, "Copied the secret key (nsec); anyone with it can post as you");
}

// Ignored while a note is in flight. Otherwise it leaves a message: a locked active account is
// named first, and blank text leaves none.
void post_note(App& app, const std::string& text)
{
    if (app.nostr_note_post.pending)
        return;
    if (!app.nostr_unlocked.contains(app.nostr_active))
        app.identity_error = "Unlock the active account to post";
    else if (!is_blank(text, kXmlSpaces))
        app.identity_error = kNoRelayClient;
}

void publish_inbox(App& app)
{
    if (app.nostr_inbox_post.pending)
        return;
    app.identity_error =
        app.nostr_unlocked.contains(app.nostr_active) ? kNoRelayClient : "Unlock the active account first";
}

}  // namespace

// Only the first line feed splits: "a\nb\nc" gives "a" and "b\nc", which lets import_key split the
// rest again. Without one, the whole text comes first and the second part is empty.
std::pair<std::string, std::string> split_arg(const std::string& argument)
{
    const std::size_t newline = argument.find('\n');
    if (newline == std::string::npos)
        return {argument, {}};
    return {argument.substr(0, newline), argument.substr(newline + 1)};
}

void nostr_command(App& app, UiCommand command, const std::string& argument)
{
    // Handlers test this text for emptiness to tell whether they may go on, so a message left by
    // an earlier command would make them fail.
    app.identity_error.clear();
    using enum UiCommand;
    switch (command) {
    case SaveNostrAccount: save_watched_account(app, argument); break;
    case ActivateNostrAccount: activate_account(app, argument); break;
    // The key is taken as given, without a look at the account list, and nothing is saved.
    case SelectNostrAccount: app.nostr_selected = argument; break;
    case ForgetNostrAccount: forget_account(app, argument); break;
    case CreateNostrKey: create_account(app, argument); break;
    case ImportNostrKey: import_key(app, argument); break;
    case SetNostrPassword: change_password(app, argument); break;
    case UnlockNostrKey: unlock_key(app, argument); break;
    case LockNostrKey: lock_key(app, argument); break;
    case DeleteNostrKey: delete_key(app, argument); break;
    case CopyNostrSecret: copy_secret(app, argument); break;
    case PostNostrNote: post_note(app, argument); break;
    case PublishNostrInbox: publish_inbox(app); break;
    default: break;
    }
}

bool nostr_keep_key(App& app, std::string label, std::string secret, const std::string& password,
                    std::string encrypted)
{
    const WipedOnExit wiped_secret(secret);
    // Derived before anything is stored, and used for each step below; keeping the secret near the
    // end empties `secret`.
    const std::string pubkey = nostr_pubkey_of(secret);
    if (pubkey.empty()) {
        app.identity_error = "Not a valid secret key";
        return false;
    }
    // Refusing a duplicate keeps an import from replacing a stored key, and with it the password
    // that opens it.
    if (stored_key(app, pubkey)) {
        app.identity_error = "This account has its key here already";
        return false;
    }
    NostrKey record;
    const WipedOnExit wiped_record(record.nsec);
    // An imported ncryptsec is stored unchanged, so the password that opened it stays the valid
    // one. Otherwise the record is made from the secret and the password.
    if (!encrypted.empty()) {
        record = {.pubkey = pubkey, .ncryptsec = std::move(encrypted), .created = today()};
    } else if (!nostr_key_record(record, pubkey, secret, password)) {
        app.identity_error = "The key could not be encrypted";
        return false;
    }
    std::string reason;
    if (!nostr_keys_put(state_dir(), record, &reason)) {
        app.identity_error = reason.empty() ? "The key could not be encrypted" : reason;
        return false;
    }
    // A key added to an account that was only watched keeps that account's label; a new account
    // gets the shortened public key.
    if (label.empty()) {
        const NostrLocalIdentity* account = listed_account(app, pubkey);
        label = account ? account->label : nostr_short_label(pubkey);
    }
    nostr_add_watch_identity(label, pubkey);
    nostr_set_active_local_identity(pubkey);
    app.nostr_active = pubkey;
    // Kept before the refresh, which then finds the account unlocked and need not decode a plain
    // key again.
    app.nostr_unlocked.keep(pubkey, secret);
    app.nostr_selected = pubkey;
    refresh_nostr_identities(app);
    return true;
}

bool nostr_key_record(NostrKey& record, const std::string& pubkey, const std::string& secret,
                      const std::string& password)
{
    // Assigning a new record would drop the old text without wiping it. Exactly one of the two
    // forms is filled below, and an empty result means that the encoding failed.
    nostr_wipe(record.nsec);
    record = {.pubkey = pubkey, .created = today()};
    if (!password.empty())
        record.ncryptsec = nostr_ncryptsec_encrypt(secret, password, kKeyStrength, kKeySecurity);
    else
        record.nsec = nostr_nsec(secret);
    return !record.nsec.empty() || !record.ncryptsec.empty();
}

// The first obstacle found is the one reported. Callers assign the result to `identity_error`, so
// an empty one also lets them go on.
std::string nostr_key_blocker()
{
    if (!nostr_signing_available())
        return "This build cannot sign Nostr events (no secp256k1: OpenSSL or libsecp256k1)";
    if (no_save())
        return "--no-save: a signing key could not be kept";
    if (state_dir().empty())
        return "No state directory to keep the key in";
    return {};
}

// Only the copy in memory goes; the stored record stays. An account that is not unlocked is left
// as it is.
void nostr_lock(App& app, const std::string& pubkey)
{
    app.nostr_unlocked.forget(pubkey);
}

}  // namespace quorvel::app
