/*
 * Runs the same kind of account commands with a fake Nostr backend and account cache, so that
 * creating, importing, unlocking and re-encrypting keys can succeed. Results are checked in
 * several places that must agree: the key store on disk, the app's active, selected and unlocked
 * accounts, and the accounts held by the fake. Tests that need a store the commands would not
 * produce write keys into it directly and then refresh the app.
 */
#include <string>
#include <string_view>
#include <vector>

#include "app/app_fixture.h"
#include "app/identity/nostr_key_commands.h"
#include "app/identity/nostr_refresh.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "services/nostr/key_store.h"
#include "services/nostr/secret_keys.h"
#include "support/fake_nostr.h"

// The key commands as they run where a secp256k1 backend and the local cache are at hand.

namespace quorvel::app {
namespace {

using enum UiCommand;
using test::fake_public_key;

// The account that belongs to this secret is whatever fake_public_key derives from it; a key
// stored under another public key is therefore a mismatch.
const std::string kSecret(64, '7');

class NostrKeys : public AppFixture {
protected:
    void SetUp() override { start_with("text\n"); }

    const std::string& run(UiCommand command, const std::string& argument = {})
    {
        // An empty status is restored before each command, so that a message checked afterwards
        // must come from that command. The returned error is the app's live field and is
        // overwritten by later commands.
        app().status_text.clear();
        nostr_command(app(), command, argument);
        return app().identity_error;
    }

    const std::string& status() { return app().status_text; }

    // Lists the store anew at each call, so it shows what was really kept and not the app's copy,
    // in which plain secrets are blanked.
    std::vector<NostrKey> stored() { return nostr_keys_list(state_dir()); }

    // As a member it is in place before SetUp runs and goes away with the fixture, so accounts and
    // counters start afresh in each test.
    test::ScopedFakeNostr fake;
};

TEST_F(NostrKeys, ACreatedKeyIsKeptUnlockedActiveAndSelected)
{
    EXPECT_EQ(run(CreateNostrKey, "Me\nsecret words"), "");
    EXPECT_EQ(status(), "Created a Nostr account; copy its backup key now");
    ASSERT_EQ(stored().size(), 1u);
    const NostrKey key = stored()[0];
    // With a password only the encrypted form may reach the store; the plain field has to stay
    // empty.
    EXPECT_TRUE(key.ncryptsec.starts_with("ncryptsec1"));
    EXPECT_EQ(key.nsec, "");
    EXPECT_EQ(app().nostr_active, key.pubkey);
    EXPECT_EQ(app().nostr_selected, key.pubkey);
    EXPECT_EQ(app().nostr_unlocked.pubkeys(), std::vector<std::string>{key.pubkey});
    EXPECT_EQ(fake.accounts, (std::vector<NostrLocalIdentity>{{key.pubkey, "Me"}}));

    // Label and password are both empty here. The key is then stored as a plain nsec, and the
    // account gets a short label made from its public key.
    EXPECT_EQ(run(CreateNostrKey, "\n"), "");
    EXPECT_EQ(status(), "Created a Nostr account without a password; back up its nsec now");
    EXPECT_TRUE(stored()[1].nsec.starts_with("nsec1"));
    EXPECT_EQ(fake.accounts[1].label, nostr_short_label(stored()[1].pubkey));
}

TEST_F(NostrKeys, ImportsAnNsecOnceAndAnNcryptsecWithItsPassword)
{
    const std::string pubkey = fake_public_key(kSecret);
    // The tab and the space around the key are trimmed before it is decoded.
    EXPECT_EQ(run(ImportNostrKey, "Old\n\t" + nostr_nsec(kSecret) + " \n"), "");
    EXPECT_EQ(status(), "Imported the Nostr key");
    EXPECT_EQ(stored()[0].pubkey, pubkey);
    // The second import is refused because the account already has a stored key, whatever label
    // comes with it.
    EXPECT_EQ(run(ImportNostrKey, "Old\n" + nostr_nsec(kSecret) + "\n"),
              "This account has its key here already");
    EXPECT_EQ(status(), "No key imported: This account has its key here already");

    const std::string other(64, '8');
    const std::string encrypted = nostr_ncryptsec_encrypt(other, "pw", 16, 2);
    // An encrypted key needs the third part of the argument. Leaving the password empty and giving
    // a wrong one have separate messages.
    EXPECT_EQ(run(ImportNostrKey, "\n" + encrypted + "\n"), "Enter the key's password");
    EXPECT_EQ(run(ImportNostrKey, "\n" + encrypted + "\nbad"),
              "Cannot open the key: the password does not open this key");
    EXPECT_EQ(run(ImportNostrKey, "\n" + encrypted + "\npw"), "");
    EXPECT_EQ(stored()[1].ncryptsec, encrypted) << "an ncryptsec is kept as it came";
    // A public key is not accepted in place of a secret one.
    EXPECT_EQ(run(ImportNostrKey, "\nnpub1abc\n"), "Not a secret key (nsec1… or ncryptsec1…)");
}

TEST_F(NostrKeys, UnlocksLocksAndChangesPasswords)
{
    run(CreateNostrKey, "Me\npw");
    const std::string pubkey = app().nostr_active;
    EXPECT_EQ(run(LockNostrKey, pubkey), "");
    EXPECT_FALSE(app().nostr_unlocked.contains(pubkey));
    // Changing the password encrypts the secret anew, so the key must be unlocked first; the
    // stored ncryptsec alone will not do.
    EXPECT_EQ(run(SetNostrPassword, pubkey + "\nnew"), "Unlock the key first");
    EXPECT_EQ(status(), "Password not changed: Unlock the key first");
    EXPECT_EQ(run(UnlockNostrKey, pubkey + "\nwrong"), "Not unlocked: the password does not open this key");
    EXPECT_EQ(run(UnlockNostrKey, pubkey + "\npw"), "");
    EXPECT_EQ(status(), "Unlocked the Nostr account for this session");

    // An empty new password is a valid choice: the key is then stored as a plain nsec, and can no
    // longer be locked.
    EXPECT_EQ(run(SetNostrPassword, pubkey + "\n"), "");
    EXPECT_EQ(status(), "The key is kept without a password now");
    EXPECT_TRUE(stored()[0].nsec.starts_with("nsec1"));
    EXPECT_EQ(run(LockNostrKey, pubkey), "This key has no password: set one to lock it");
    // This works without unlocking again because the key stayed unlocked through the previous
    // change.
    EXPECT_EQ(run(SetNostrPassword, pubkey + "\nnewer"), "");
    EXPECT_EQ(status(), "Changed the key's password; copy its new backup key");
    // Opening the stored key with the new password proves that it was really encrypted again.
    EXPECT_EQ(nostr_ncryptsec_decrypt(stored()[0].ncryptsec, "newer").has_value(), true);
    EXPECT_TRUE(app().nostr_unlocked.contains(pubkey));
}

TEST_F(NostrKeys, RefusesAStoredKeyOfAnotherAccount)
{
    // The password is right, but the secret derives another public key than the entry claims.
    // Unlocking must compare the two, or the app would sign for an account with a foreign key.
    const NostrKey wrong{.pubkey = std::string(64, 'c'),
                         .ncryptsec = nostr_ncryptsec_encrypt(kSecret, "pw", 16, 2)};
    ASSERT_TRUE(nostr_keys_put(state_dir(), wrong));
    refresh_nostr_identities(app());
    EXPECT_EQ(run(UnlockNostrKey, wrong.pubkey + "\npw"), "The stored key belongs to another account");
    EXPECT_FALSE(app().nostr_unlocked.contains(wrong.pubkey));
}

TEST_F(NostrKeys, RefreshUnlocksPlainKeysThatProveTheirAccount)
{
    const std::string pubkey = fake_public_key(kSecret);
    ASSERT_TRUE(nostr_keys_put(state_dir(), {.pubkey = pubkey, .nsec = nostr_nsec(kSecret)}));
    // The same secret is stored under a public key that it does not derive. This entry must stay
    // locked, while the first one unlocks without a password.
    ASSERT_TRUE(nostr_keys_put(state_dir(), {.pubkey = std::string(64, 'd'), .nsec = nostr_nsec(kSecret)}));
    refresh_nostr_identities(app());
    EXPECT_EQ(app().nostr_unlocked.pubkeys(), std::vector<std::string>{pubkey});
    // Plain secrets are blanked in the app's list for both entries, including the one that failed
    // the proof.
    for (const NostrKey& key : app().nostr_keys)
        EXPECT_EQ(key.nsec, "");
    EXPECT_EQ(fake.additions, 2) << "both unlisted keys are offered";
    EXPECT_EQ(fake.accounts.size(), 2u);
    EXPECT_EQ(app().nostr_identities.size(), 2u);
    EXPECT_EQ(app().nostr_active, pubkey) << "the first identity, as the cache names none";

    // An active account named by the cache takes precedence over the one the app had. The
    // additions stay at 2, since both accounts are listed by now and need not be offered again.
    fake.active = std::string(64, 'd');
    app().nostr_active = std::string(64, 'e');
    refresh_nostr_identities(app());
    EXPECT_EQ(app().nostr_active, std::string(64, 'd'));
    EXPECT_EQ(fake.additions, 2);
}

TEST_F(NostrKeys, SavesRenamesActivatesAndForgetsWatchedAccounts)
{
    const std::string pubkey(64, 'f');
    // The key is given as an npub but kept and selected as hex.
    EXPECT_EQ(run(SaveNostrAccount, "Friend\n" + nostr_bech32("npub", pubkey)), "");
    EXPECT_EQ(status(), "Saved Nostr account Friend");
    EXPECT_EQ(app().nostr_selected, pubkey);
    // The same account in hex form is recognised, so this is a rename. The empty label falls back
    // to the short form of the key.
    EXPECT_EQ(run(SaveNostrAccount, "\n" + pubkey), "");
    EXPECT_EQ(status(), "Renamed Nostr account " + nostr_short_label(pubkey));

    EXPECT_EQ(run(ActivateNostrAccount, pubkey), "");
    EXPECT_EQ(app().nostr_active, pubkey);
    // Forgetting an account that is both active and selected has to clear both, so that neither
    // names an account that is gone.
    EXPECT_EQ(run(ForgetNostrAccount, pubkey), "");
    EXPECT_EQ(status(), "Removed the Nostr account (only its local label)");
    EXPECT_EQ(app().nostr_active, "");
    EXPECT_EQ(app().nostr_selected, "");
    EXPECT_TRUE(fake.accounts.empty());
}

TEST_F(NostrKeys, KeepsNoKeyWithoutSaving)
{
    set_no_save(true);
    // Creation is refused outright when saving is off, because the new key would be lost with the
    // session.
    EXPECT_EQ(run(CreateNostrKey, "Me\npw"), "--no-save: a signing key could not be kept");
    EXPECT_TRUE(stored().empty());
}

}  // namespace
}  // namespace quorvel::app
