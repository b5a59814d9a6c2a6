/*
 * Exercises the file that keeps Nostr signing keys, through put, list and remove on a directory
 * and through parse and serialize on plain text. Each key holds exactly one secret, either plain
 * or encrypted, and is identified by its public key. Put checks the key before it touches the
 * file, then reads the old contents, so a file that cannot be read stops the write. The tests work
 * in temporary directories and compare messages and file contents.
 */
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/text.h"
#include "services/nostr/key_store.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using test::TempDir;

const std::string kA(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

// The secret can be overridden, which the tests use to try the limits of its shape.
NostrKey plain(const std::string& pubkey, std::string nsec = "nsec1plain")
{
    return {.pubkey = pubkey, .created = "2026-12-28", .nsec = std::move(nsec)};
}

NostrKey encrypted(const std::string& pubkey)
{
    return {.pubkey = pubkey, .ncryptsec = "ncryptsec1locked", .created = "2026-12-28"};
}

std::vector<std::string> pubkeys(const std::vector<NostrKey>& keys)
{
    std::vector<std::string> out;
    for (const NostrKey& key : keys)
        out.push_back(key.pubkey);
    return out;
}

// Builds one entry as file text; passing an empty or double secret gives the malformed variants.
std::string entry(std::string_view pubkey, std::string_view secret = R"((nsec "nsec1x"))")
{
    return concat({"(key (pubkey \"", pubkey, "\") ", secret, ")\n"});
}

TEST(NostrKeyStore, StartsEmptyAndWritesAnOwnerOnlyFileWithItsWarning)
{
    const TempDir dir;
    // A missing file is an empty store and not a failure, so the message must be left as it was.
    std::string error = "stale";
    EXPECT_TRUE(nostr_keys_list(dir.path("state"), &error).empty());
    EXPECT_EQ(error, "stale");

    ASSERT_TRUE(nostr_keys_put(dir.path("state"), plain(kA), &error)) << error;
    const std::string text = dir.read("state/nostr-keys");
    EXPECT_TRUE(text.starts_with("; quorvel Nostr signing keys: NIP-49 encrypted (ncryptsec), each\n"));
    EXPECT_TRUE(text.ends_with(concat({"(key\n  (pubkey \"", kA,
                                       "\")\n  (created \"2026-12-28\")\n  (nsec "
                                       "\"nsec1plain\"))\n"})));
    // The permission bits must be exactly 0600, read and write for the owner alone.
    struct stat status {};
    ASSERT_EQ(::stat(dir.path("state/nostr-keys").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.names("state"), std::vector<std::string>{"nostr-keys"});
}

TEST(NostrKeyStore, ReplacesAKeyInItsPlaceAndRemovesByExactKey)
{
    const TempDir dir;
    for (const NostrKey& key : {plain(kA), encrypted(kB), plain(kC)})
        ASSERT_TRUE(nostr_keys_put(dir.path(), key));
    // Replaces the whole entry at its old position: the plain secret is gone and the order of the
    // keys stays the same.
    ASSERT_TRUE(nostr_keys_put(dir.path(), encrypted(kA)));
    const std::vector<NostrKey> keys = nostr_keys_list(dir.path());
    EXPECT_EQ(pubkeys(keys), (std::vector<std::string>{kA, kB, kC}));
    EXPECT_EQ(keys[0], encrypted(kA));

    std::string error;
    // Removal compares the text exactly, so the same key in capitals is not found.
    EXPECT_FALSE(nostr_keys_remove(dir.path(), ascii_upper(kB), &error));
    EXPECT_EQ(error, "no such key");
    EXPECT_TRUE(nostr_keys_remove(dir.path(), kB, &error));
    EXPECT_EQ(pubkeys(nostr_keys_list(dir.path())), (std::vector<std::string>{kA, kC}));
}

TEST(NostrKeyStore, RefusesMalformedKeysBeforeReadingTheFile)
{
    const TempDir dir;
    // This file is itself malformed. Had put read it first, the message would name the file
    // instead of saying "malformed key".
    dir.write("nostr-keys", "(key)");
    NostrKey both = plain(kA);
    both.ncryptsec = "ncryptsec1x";
    // In turn: capitals, 63 digits, both secrets, no secret, and each secret prefix without its
    // final "1".
    for (const NostrKey& key : {plain(ascii_upper(kA)), plain(kA.substr(1)), both, NostrKey{.pubkey = kA},
                                plain(kA, "nsec"), NostrKey{.pubkey = kA, .ncryptsec = "ncryptsec"}}) {
        std::string error;
        EXPECT_FALSE(nostr_keys_put(dir.path(), key, &error));
        EXPECT_EQ(error, "malformed key") << key.pubkey << key.nsec << key.ncryptsec;
    }
    std::string error;
    EXPECT_FALSE(nostr_keys_put("", plain(kA), &error));
    EXPECT_EQ(error, "no state directory to keep the key in");
    EXPECT_FALSE(nostr_keys_remove("", kA, &error));
    EXPECT_EQ(error, "no state directory");
}

TEST(NostrKeyStore, AcceptsTheShortestSecretsOfEachShape)
{
    const TempDir dir;
    // The prefix up to and including the "1" is enough; the store does not check what follows it.
    EXPECT_TRUE(nostr_keys_put(dir.path(), plain(kA, "nsec1")));
    EXPECT_TRUE(nostr_keys_put(dir.path(), NostrKey{.pubkey = kB, .ncryptsec = "ncryptsec1"}));
}

TEST(NostrKeyStore, NeverWritesOverAFileItCannotRead)
{
    // A repeated key, an entry without a secret, one without fields, one with a 63-digit key and
    // one with both secrets.
    for (const std::string& text :
         {entry(kA) + entry(kA), entry(kA, ""), std::string("(key)"), entry(kA.substr(1)),
          entry(kA, R"((nsec "nsec1x") (ncryptsec "ncryptsec1x"))")}) {
        const TempDir dir;
        dir.write("nostr-keys", text);
        std::string error;
        EXPECT_TRUE(nostr_keys_list(dir.path(), &error).empty());
        EXPECT_TRUE(error.starts_with(dir.path("nostr-keys") + ": ")) << error;
        // Neither adding a different key nor removing a listed one may go ahead, or the contents
        // that could not be parsed would be lost.
        EXPECT_FALSE(nostr_keys_put(dir.path(), plain(kB), &error));
        EXPECT_FALSE(nostr_keys_remove(dir.path(), kA, &error));
        EXPECT_EQ(dir.read("nostr-keys"), text);
    }
    std::string error;
    nostr_keys_parse(entry(kA) + entry(kA), &error);
    EXPECT_EQ(error, "key aaaaaaaaaaaaaaaa… listed twice");
    nostr_keys_parse("(key (created \"x\") (nsec \"nsec1x\"))", &error);
    EXPECT_EQ(error, "malformed key entry");

    const TempDir dir;
    EXPECT_FALSE(nostr_keys_put(dir.unwritable_path(), plain(kB), &error));
    EXPECT_TRUE(error.starts_with("cannot create the state directory: ")) << error;
    // A directory in the place of the file exists but cannot be read, which must not be mistaken
    // for an empty store.
    std::filesystem::create_directory(dir.path("nostr-keys"));
    EXPECT_FALSE(nostr_keys_put(dir.path(), plain(kB), &error));
    EXPECT_EQ(error, "cannot read " + dir.path("nostr-keys"));
}

TEST(NostrKeyStore, SkipsCommentsStrayBracketsAndForeignForms)
{
    // Line endings are mixed on purpose, and the stray bracket, the foreign form and the unknown
    // colour field must leave the one key intact.
    const std::string text = concat({"; a comment\r\n\n) (other 1)\r\n(key (pubkey \"", kA,
                                     "\") (colour \"red\") (created \"then\") (nsec \"nsec1x\"))\r\n"});
    const auto keys = nostr_keys_parse(text);
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, (std::vector<NostrKey>{{.pubkey = kA, .created = "then", .nsec = "nsec1x"}}));
}

TEST(NostrKeyStore, ReadsBackWhatItWrites)
{
    // Quotes, backslashes and line breaks in both text fields test that escaping and reading are
    // exact inverses.
    const std::vector<NostrKey> keys{
        {.pubkey = kA, .created = "a \"quoted\" back\\slash\nline", .nsec = "nsec1\"odd\\\n"}, encrypted(kB)};
    EXPECT_EQ(nostr_keys_parse(nostr_keys_serialize(keys)), keys);
}

}  // namespace
}  // namespace quorvel
