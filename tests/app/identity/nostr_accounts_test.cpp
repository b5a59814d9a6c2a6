/*
 * Exercises the Nostr account commands, note and reply posting where no signing backend and no
 * local database are available, so many of the expected results are precise refusals. SetUp stores
 * one plain and one encrypted key and loads them with a refresh. Commands go through one helper
 * that returns the error left for the panel, while the status line is checked separately. Where a
 * test needs an unlocked account or a finished publish, it puts that state into the app directly,
 * since the commands cannot produce it here.
 */
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <SDL3/SDL_clipboard.h>

#include "app/app_fixture.h"
#include "app/identity/nostr_compose.h"
#include "app/identity/nostr_key_commands.h"
#include "app/identity/nostr_refresh.h"
#include "foundation/bech32.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/nostr/key_store.h"
#include "services/nostr/secret_keys.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

using enum UiCommand;

const std::string kPlainKey(64, 'a');
const std::string kLockedKey(64, 'b');
constexpr std::string_view kNoSigning =
    "This build cannot sign Nostr events (no secp256k1: OpenSSL or libsecp256k1)";

// Builds a string with the prefix, length and first byte of an encrypted key and filler for the
// rest. That is enough for it to be stored, listed and recognised as an ncryptsec.
std::string well_formed_ncryptsec()
{
    std::vector<std::uint8_t> bytes(91, 5);
    bytes[0] = 2;
    return bech32_encode_bytes("ncryptsec", bytes);
}

class NostrAccounts : public AppFixture {
protected:
    void SetUp() override
    {
        start_with("text\n");
        const std::vector<NostrKey> keys{
            {.pubkey = kPlainKey, .created = "2026-01-01", .nsec = nostr_nsec(std::string(64, '1'))},
            {.pubkey = kLockedKey, .ncryptsec = well_formed_ncryptsec(), .created = "2026-01-02"}};
        dirs.write("state/nostr-keys", nostr_keys_serialize(keys));
        // The key file is written after the app has started, so a refresh is needed to bring the
        // keys into the app.
        refresh_nostr_identities(app());
    }

    /// Runs a command and answers what it left for the panel.
    const std::string& run(UiCommand command, const std::string& argument = {})
    {
        // Clearing the status first means that an empty status afterwards proves the command said
        // nothing. The error is left as it was, so an empty result after an earlier failure also
        // shows that the command cleared it. The result refers to the live field and changes with
        // the next command.
        app().status_text.clear();
        nostr_command(app(), command, argument);
        return app().identity_error;
    }

    const std::string& status() { return app().status_text; }
};

TEST_F(NostrAccounts, SplitsArgumentsAtTheFirstLineFeed)
{
    using Halves = std::pair<std::string, std::string>;
    EXPECT_EQ(split_arg(""), (Halves{"", ""}));
    EXPECT_EQ(split_arg("one"), (Halves{"one", ""}));
    // Only the first line feed separates; later ones stay in the second half, so that a name or
    // password after it is not cut short.
    EXPECT_EQ(split_arg("one\ntwo\nthree"), (Halves{"one", "two\nthree"}));
}

TEST_F(NostrAccounts, ReadsTheStoredKeysWithoutKeepingPlainSecrets)
{
    ASSERT_EQ(app().nostr_keys.size(), 2u);
    // The plain secret is blanked in the app's copy, while the ncryptsec is kept because the panel
    // offers it as a backup.
    EXPECT_EQ(app().nostr_keys[0].nsec, "");
    EXPECT_EQ(app().nostr_keys[1].ncryptsec, well_formed_ncryptsec());
    EXPECT_TRUE(app().nostr_unlocked.pubkeys().empty()) << "no key can be derived to prove the secret";
    EXPECT_EQ(app().nostr_active, "");
}

TEST_F(NostrAccounts, SayWhyTheStoreCannotBeRead)
{
    dirs.write("state/nostr-keys", "(key (pubkey \"x\"))");
    // A refresh adds its message on a new line below an error that is already there. Refreshing
    // twice must not add it twice, so the expected text has the store's message once.
    app().identity_error = "An earlier failure";
    refresh_nostr_identities(app());
    refresh_nostr_identities(app());
    EXPECT_TRUE(app().nostr_keys.empty());
    EXPECT_EQ(app().identity_error,
              "An earlier failure\n" + dirs.path("state/nostr-keys") + ": malformed key entry");
    // Deleting from a store that cannot be parsed fails with the same reason.
    EXPECT_EQ(run(DeleteNostrKey, kPlainKey),
              "Key not deleted: " + dirs.path("state/nostr-keys") + ": malformed key entry");
}

TEST_F(NostrAccounts, SayWhyAWatchedAccountIsNotSaved)
{
    // The key is in upper case with spaces around it. That the complaint is about the database
    // shows that the key itself was accepted after trimming.
    EXPECT_EQ(run(SaveNostrAccount, "label\n  " + ascii_upper(kPlainKey) + " "),
              "The local Nostr database is not available");
    EXPECT_EQ(status(), "No Nostr account saved: The local Nostr database is not available");
    // One digit short gives 63 digits. The key is checked before the database, otherwise the
    // message would be the one above.
    EXPECT_EQ(run(SaveNostrAccount, "\n" + kPlainKey.substr(1)),
              "Not a Nostr public key (npub1… or 64 hex digits)");
    set_no_save(true);
    // With saving off, a valid key is turned down for that reason and the database is not
    // mentioned.
    EXPECT_EQ(run(SaveNostrAccount, "\n" + kPlainKey), "--no-save: Nostr accounts are not saved");
}

TEST_F(NostrAccounts, RefuseToKeepKeysWithoutASignatureBackend)
{
    EXPECT_EQ(run(CreateNostrKey, "me\npassword"), kNoSigning);
    EXPECT_EQ(status(), concat({"No account created: ", kNoSigning}));
    // An import takes three parts: label, key and password. The nsec is valid and only padded with
    // blanks, so the refusal comes from the backend and not from the key's form.
    EXPECT_EQ(run(ImportNostrKey, "me\n " + nostr_nsec(std::string(64, '1')) + "\t\n"), kNoSigning);
    EXPECT_EQ(status(), concat({"No key imported: ", kNoSigning}));
    EXPECT_EQ(run(SetNostrPassword, kLockedKey + "\nnew"), kNoSigning);
    EXPECT_EQ(status(), concat({"Password not changed: ", kNoSigning}));
    EXPECT_EQ(dirs.read("state/nostr-keys"), nostr_keys_serialize(nostr_keys_list(state_dir())));
}

TEST_F(NostrAccounts, UnlockOnlyWhatTheBackendCouldOpen)
{
    // Three different failures: the plain key has no ncryptsec to open, the locked one has the
    // right form but nothing to decrypt it with, and the last account has no stored key at all.
    EXPECT_EQ(run(UnlockNostrKey, kPlainKey + "\npw"), "Not unlocked: not an ncryptsec1… key");
    EXPECT_EQ(run(UnlockNostrKey, kLockedKey + "\npw"),
              "Not unlocked: this build cannot decrypt keys (no secp256k1 crypto backend)");
    EXPECT_EQ(run(UnlockNostrKey, std::string(64, 'c') + "\npw"), "No signing key for this account");
    EXPECT_EQ(run(LockNostrKey, kPlainKey), "This key has no password: set one to lock it");
    // Locking a key that is not unlocked is no error and leaves no message.
    EXPECT_EQ(run(LockNostrKey, kLockedKey), "");
    EXPECT_EQ(status(), "");
}

TEST_F(NostrAccounts, DeleteAStoredKeyEvenWithoutSaving)
{
    set_no_save(true);
    // The account cannot be forgotten while its signing key is stored, so the order is fixed:
    // delete the key, then forget the account.
    EXPECT_EQ(run(ForgetNostrAccount, kPlainKey), "Delete its signing key first");
    EXPECT_EQ(run(DeleteNostrKey, kPlainKey), "");
    EXPECT_EQ(status(), "Deleted the signing key; the account is watch-only now");
    EXPECT_EQ(nostr_keys_list(state_dir()).size(), 1u);
    EXPECT_EQ(run(DeleteNostrKey, kPlainKey), "Key not deleted: no such key");
    // With the key gone, the command gets past that first check and fails at removing the account
    // itself.
    EXPECT_EQ(run(ForgetNostrAccount, kPlainKey), "Nostr account not removed");
    EXPECT_EQ(status(), "Nostr account not removed");
}

TEST_F(NostrAccounts, PostOnlyAsAnUnlockedAccount)
{
    app().nostr_active = kPlainKey;
    // The unlock check comes before the text is looked at: even a blank note gets this answer,
    // whereas the blank note further down, posted with the key unlocked, gets none.
    EXPECT_EQ(run(PostNostrNote, "   "), "Unlock the active account to post");
    EXPECT_EQ(run(PublishNostrInbox), "Unlock the active account first");
    // Copying the secret of an account that is not unlocked does nothing and says nothing.
    EXPECT_EQ(run(CopyNostrSecret, kPlainKey), "");
    EXPECT_EQ(status(), "");

    std::string secret(64, '1');
    // Puts the secret straight into the session's unlocked keys, as the unlock command cannot
    // succeed here.
    app().nostr_unlocked.keep(kPlainKey, secret);
    EXPECT_EQ(run(PostNostrNote, " \t\r\n"), "");
    EXPECT_EQ(run(PostNostrNote, "hello"), "Nostr needs a build with -DQUORVEL_NOSTR=ON");
    EXPECT_EQ(run(PublishNostrInbox), "Nostr needs a build with -DQUORVEL_NOSTR=ON");
    // While a publish is pending, a second post is dropped without a message. The same text gave
    // an error just above, so the empty result shows that it never got that far.
    app().nostr_note_post.pending = std::make_shared<NostrPublishShared>();
    EXPECT_EQ(run(PostNostrNote, "hello"), "");
}

TEST_F(NostrAccounts, CopiesTheSecretOfAnUnlockedAccount)
{
    std::string secret(64, '1');
    app().nostr_unlocked.keep(kPlainKey, secret);
    EXPECT_EQ(run(CopyNostrSecret, kPlainKey), "");
    EXPECT_EQ(status(), "Copied the secret key (nsec); anyone with it can post as you");
    char* copied = SDL_GetClipboardText();
    // The clipboard gets the nsec form and not the raw hex that the session holds.
    EXPECT_EQ(std::string_view(copied), nostr_nsec(std::string(64, '1')));
    // SDL hands over a string that the caller must release with SDL_free.
    SDL_free(copied);

    run(LockNostrKey, kLockedKey);
    // Selecting an account needs no unlocked key; it works right after the lock command.
    run(SelectNostrAccount, kLockedKey);
    EXPECT_EQ(app().nostr_selected, kLockedKey);
}

// Puts a completed publish into the post, with one relay result per answer, as if the relays had
// replied. The next update_nostr_post then collects it.
void finish(NostrPost& post, std::vector<bool> answers, std::string error = {}, std::string id = {})
{
    auto shared = std::make_shared<NostrPublishShared>();
    for (const bool accepted : answers)
        shared->results.push_back({.relay = "wss://r", .accepted = accepted});
    shared->error = std::move(error);
    shared->event_id = std::move(id);
    shared->done = true;
    post.pending = std::move(shared);
}

TEST_F(NostrAccounts, CollectFinishedPublishesByWhatTheRelaysSaid)
{
    NostrPost& reply = app().nostr_reply_post;
    app().reply_text = "typed";
    // Nothing is pending yet, so the update must leave the status line alone.
    update_nostr_post(app());
    EXPECT_EQ(status(), "");

    // One acceptance is enough for success: with answers no, yes, no the status reads 1 of 3, and
    // the error text is passed over. Success counts the publish, takes over the event id and
    // empties the reply box.
    finish(reply, {false, true, false}, "one relay timed out", "id1");
    update_nostr_post(app());
    EXPECT_EQ(status(), "Reply posted to 1 of 3 relays");
    EXPECT_EQ(reply.published, 1u);
    EXPECT_EQ(reply.event_id, "id1");
    EXPECT_EQ(app().reply_text, "");
    EXPECT_FALSE(reply.pending);

    app().reply_text = "again";
    // With no answers and no error the general reason is used; the next case has an error text,
    // which replaces it.
    finish(reply, {});
    update_nostr_post(app());
    EXPECT_EQ(status(), "Not posted: no relay took it");
    finish(reply, {false}, "refused");
    update_nostr_post(app());
    EXPECT_EQ(status(), "Not posted: refused");
    // A failed publish keeps the earlier count and event id, and the typed text stays so that it
    // can be sent again.
    EXPECT_EQ(reply.published, 1u);
    EXPECT_EQ(reply.event_id, "id1");
    EXPECT_EQ(app().reply_text, "again");

    // Notes and replies have separate posts, and the wording follows the one that finished.
    finish(app().nostr_note_post, {true, true});
    update_nostr_post(app());
    EXPECT_EQ(status(), "Note posted to 2 of 2 relays");
}

TEST_F(NostrAccounts, SendRepliesOnlyToNostrMessages)
{
    app().reply_page = "nostr:note1xyz";
    app().reply_label = std::string(64, 'e');
    // Only blanks and a line feed count as no reply, and this is found before anything about Nostr
    // support.
    app().reply_text = "  \n";
    send_reply(app());
    EXPECT_EQ(status(), "Enter a reply before sending");
    app().reply_text = "hello";
    send_reply(app());
    EXPECT_EQ(status(), "Not sent: this build has no Nostr");
    EXPECT_EQ(app().reply_text, "hello");

    // The label counts as a message id only in lower-case hex. In upper case the reply is no
    // longer a Nostr one and takes the mockup path.
    app().reply_label = ascii_upper(app().reply_label);
    EXPECT_FALSE(reply_is_nostr(app()));
    send_reply(app());
    EXPECT_EQ(status(), "Reply mockup: not sent (no account connected)");
    // A private recipient makes it a Nostr reply again, although the label still does not qualify.
    app().reply_private = kPlainKey;
    EXPECT_TRUE(reply_is_nostr(app()));

    UiState state;
    reply_ui_state(app(), state);
    EXPECT_FALSE(state.reply_nostr) << "the box is closed";
    // The box keeps the result of the last Nostr attempt; the mockup reply sent afterwards changed
    // the status line but not this.
    EXPECT_EQ(state.reply_result, "Not sent: this build has no Nostr");
    app().tool(WindowKind::Reply).open = true;
    reply_ui_state(app(), state);
    EXPECT_TRUE(state.reply_nostr);
    EXPECT_EQ(state.reply_error, "this build has no Nostr");
}

}  // namespace
}  // namespace quorvel::app
