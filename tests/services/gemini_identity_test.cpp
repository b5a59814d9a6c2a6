/*
 * Exercises the Gemini client-certificate identities from the bottom up: scope strings first, then
 * the text format, then the store in a directory, and last the choice of an identity for an
 * address. The store tests pass a directory and a flag that says whether saving is allowed, and
 * compare what the listing returns with what the file holds. Scopes tie the layers together, since
 * an identity's uses are scope strings and the lookup picks among them. The steps inside a store
 * test build on one another, so their order matters.
 */
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/text.h"
#include "services/service_fixture.h"
#include "services/smallnet/gemini_identity_store.h"
#include "services/smallnet/gemini_scope.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using test::read_test_file;
using test::TempDir;
using test::write_test_file;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// Two distinct digests of 64 lowercase hex digits, the shape the parser and the store accept.
const std::string kA(64, 'a');
const std::string kB(64, 'b');

// Leaves the saved flag at its default; the listing, not this helper, decides whether an entry
// counts as saved.
GeminiIdentity identity(const std::string& sha256, std::string name, std::vector<std::string> uses = {})
{
    return {.sha256 = sha256,
            .name = std::move(name),
            .created = "2026-12-01",
            .certificate = "-----CERT-----",
            .key = "-----KEY-----",
            .uses = std::move(uses)};
}

// Flattens the fields under test into one string per identity, such as "Bo (session): " for an
// unsaved one without uses. Uses are joined by a blank, so an empty use shows up as an extra
// blank.
std::vector<std::string> names_and_uses(const std::vector<GeminiIdentity>& identities)
{
    std::vector<std::string> rows;
    for (const GeminiIdentity& each : identities)
        rows.push_back(concat({each.name, each.saved ? "" : " (session)", ": ", join(each.uses, " ")}));
    return rows;
}

TEST(GeminiScope, NormalisesPagesAndSites)
{
    // One address carries everything that normalising removes: capitals in the host, the default
    // port 1965, a query and a fragment. The page scope keeps the path and the site scope cuts it
    // back to "/".
    const std::string_view address = "gemini://Host.Example:1965/a/b?q=1#f";
    EXPECT_EQ(gemini_scope_of_page(address), "gemini://host.example/a/b");
    EXPECT_EQ(gemini_scope_of_site(address), "gemini://host.example/");
    // A port other than 1965 stays, and a missing path becomes "/".
    EXPECT_EQ(gemini_scope_of_page("gemini://h:1966"), "gemini://h:1966/");
    // The colons inside the brackets belong to the IPv6 host; only the one after them starts the
    // port.
    EXPECT_EQ(gemini_scope_of_page("gemini://[::1]:7/x"), "gemini://[::1]:7/x");
    // An empty scope is the answer for another scheme, a bare host and empty text.
    for (std::string_view other : {"gopher://h/1", "https://h/", "h", ""})
        EXPECT_TRUE(gemini_scope_of_page(other).empty()) << other;
}

TEST(GeminiScope, CoversThePathsBelowItsOwn)
{
    // Coverage ends at a path segment, so "/app" covers "/app/x" but not "/apple", and "/app/"
    // does not cover "/app" itself. Both sides are normalised first: "/app/../other" counts as
    // "/other" and so falls outside "/app/". An empty scope covers nothing.
    const struct {
        std::string_view scope;
        std::string_view address;
        bool covered;
    } cases[] = {
        {"gemini://h/app", "gemini://h/app", true},
        {"gemini://h/app", "gemini://h/app/x", true},
        {"gemini://h/app", "gemini://h/apple", false},
        {"gemini://h/app/", "gemini://h/app", false},
        {"gemini://h/app/", "gemini://h/app/x?y", true},
        {"gemini://h/", "gemini://H:1965/anything", true},
        {"gemini://h:1966/", "gemini://h/x", false},
        {"gemini://[::1]/", "gemini://[::1]/x", true},
        {"gemini://H/app?q", "gemini://h/app/x", true},
        {"gemini://h/app/", "gemini://h/app/../other", false},
        {"gemini://h/app/../other/", "gemini://h/other/x", true},
        {"gemini://h/app/", "gemini://h/app/./x", true},
        {"", "gemini://h/", false},
        {"gemini://h/", "gopher://h/", false},
    };
    for (const auto& [scope, address, covered] : cases)
        EXPECT_EQ(gemini_scope_covers(scope, address), covered) << scope << " " << address;
}

TEST(GeminiIdentities, WriteTheirFileAndReadItBack)
{
    // Quotes, a backslash, control characters and an empty use must survive the escaping, as must
    // the line breaks and the two-byte UTF-8 character in the key below.
    GeminiIdentity odd = identity(kA, "say \"hi\"\\\t\n\r", {"gemini://h/", ""});
    odd.created = "\"\\";
    odd.key = "line one\nline two\r\n\xC3\xA9";
    const std::vector<GeminiIdentity> identities = {odd, identity(kB, "")};
    const std::string text = gemini_identities_serialize(identities);
    EXPECT_THAT(
        text,
        StartsWith("; quorvel Gemini identities: client certificates and their PRIVATE KEYS.\n"
                   "; Whoever has this file can log in as you. Keep it private.\n(identity\n  (sha256 \""));
    // With no identities only the two warning lines remain, 73 and 60 bytes long with their line
    // breaks.
    EXPECT_EQ(gemini_identities_serialize({}).size(), 133u);
    const auto read = gemini_identities_parse(text, nullptr);
    ASSERT_TRUE(read);
    // The indexing below needs both entries, so a wrong count ends the test here.
    ASSERT_EQ(read->size(), 2u);
    EXPECT_EQ((*read)[0].name, odd.name);
    EXPECT_EQ((*read)[0].created, odd.created);
    EXPECT_EQ((*read)[0].key, odd.key);
    EXPECT_EQ((*read)[0].uses, odd.uses);
    EXPECT_EQ((*read)[1].sha256, kB);
}

TEST(GeminiIdentities, ReadAHandWrittenFileAndSkipWhatTheyDoNotKnow)
{
    // Before the real entry come a stray bracket, a foreign form and a list whose head is a quoted
    // string, which does not count as an identity. Inside the entry, the unknown field, the loose
    // word and the valueless sha256 change nothing.
    const auto read = gemini_identities_parse(
        concat({"; mine\n) (other 1) \"identity\" (\"identity\" (sha256 x))\n", "(identity (sha256 ", kA,
                ") (name Ada) (use \"gemini://h/\") (use (nested)) (colour red) odd (sha256) (certificate c) "
                "(key k))"}),
        nullptr);
    ASSERT_TRUE(read);
    // The trailing blank is the second use: "(use (nested))" has no text value and is read as an
    // empty string.
    EXPECT_THAT(names_and_uses(*read), ElementsAre("Ada (session): gemini://h/ "));

    // An entry without fields, one with a short digest and one with a digest in capitals each make
    // the whole parse fail.
    const std::string_view faults[] = {
        "(identity)", "(identity (sha256 abc) (certificate c) (key k))",
        "(identity (sha256 AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA) "
        "(certificate c) (key k))"};
    for (std::string_view fault : faults) {
        std::string error;
        EXPECT_FALSE(gemini_identities_parse(fault, &error)) << fault;
        EXPECT_EQ(error, "malformed identity entry") << fault;
    }
    // The same digest twice fails the whole text, even though each entry is valid alone. The
    // message shows the first 16 digits.
    const std::string once = concat({"(identity (sha256 ", kA, ") (certificate c) (key k))"});
    std::string error;
    EXPECT_FALSE(gemini_identities_parse(once + once, &error));
    EXPECT_EQ(error, "identity aaaaaaaaaaaaaaaa\u2026 listed twice");
}

TEST(GeminiIdentities, KeepTheStoreInAnOwnerOnlyFile)
{
    const TempDir state;
    const std::string file = state.path("deeper/gemini-identities");
    const std::string dir = state.path("deeper");
    // The directory does not exist yet, which reads as an empty store; the first saving add
    // creates it.
    EXPECT_TRUE(gemini_identities_list(dir, nullptr).empty());
    ASSERT_TRUE(gemini_identity_add(dir, true, identity(kA, "Ada"), nullptr));
    ASSERT_TRUE(gemini_identity_add(dir, true, identity(kB, "Bo", {"gemini://h/"}), nullptr));
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Nothing but the store itself remains in the directory after two writes.
    EXPECT_THAT(state.names("deeper"), ElementsAre("gemini-identities"));

    std::string error;
    // The digest alone decides what a duplicate is, so a new name does not help.
    EXPECT_FALSE(gemini_identity_add(dir, true, identity(kA, "again"), &error));
    EXPECT_EQ(error, "this certificate is already an identity");
    EXPECT_FALSE(gemini_identity_add(dir, true, identity("abc", "short"), &error));
    EXPECT_EQ(error, "incomplete identity");

    EXPECT_TRUE(gemini_identity_use(dir, true, kA, "gemini://H/page?q", nullptr));
    // This scope belonged to Bo and moves to Ada, because a scope has one holder at a time. That
    // is why Bo's row below has no uses, and no name either after the rename.
    EXPECT_TRUE(gemini_identity_use(dir, true, kA, "gemini://h/", nullptr));
    EXPECT_TRUE(gemini_identity_rename(dir, true, kB, "", nullptr));
    EXPECT_THAT(names_and_uses(gemini_identities_list(dir, nullptr)),
                ElementsAre("Ada: gemini://h/ gemini://h/page", ": "));
    EXPECT_EQ(gemini_identity_for_url(dir, "gemini://h/page/x")->sha256, kA);

    EXPECT_TRUE(gemini_identity_stop_using(dir, true, "gemini://h/other", nullptr));
    // Dropping a scope the identity does not hold still succeeds.
    EXPECT_TRUE(gemini_identity_drop_scope(dir, true, kA, "gemini://nowhere/", nullptr));
    EXPECT_THAT(names_and_uses(gemini_identities_list(dir, nullptr)),
                ElementsAre("Ada: gemini://h/page", ": "));
    EXPECT_TRUE(gemini_identity_remove(dir, true, kA, nullptr));
    EXPECT_FALSE(gemini_identity_remove(dir, true, kA, &error));
    EXPECT_EQ(error, "no such identity");
    EXPECT_FALSE(gemini_identity_use(dir, true, kB, "gopher://h/", &error));
    EXPECT_EQ(error, "not a gemini:// address");
    // Reads the file itself rather than the listing, to show that only Bo's entry is left on disk.
    EXPECT_EQ(gemini_identities_parse(read_test_file(file), nullptr)->size(), 1u);
}

TEST(GeminiIdentities, NeverOverwriteAStoreThatCannotBeRead)
{
    const TempDir state;
    // The entry lacks its certificate, so the store cannot be parsed.
    const std::string text = concat({"(identity (sha256 ", kA, ") (key k))"});
    const std::string file = state.write("gemini-identities", text);
    std::string error;
    EXPECT_TRUE(gemini_identities_list(state.path(), &error).empty());
    EXPECT_EQ(error, file + ": malformed identity entry");
    // Emptied so that the next message is known to come from the add and not from the listing.
    error.clear();
    EXPECT_FALSE(gemini_identity_add(state.path(), true, identity(kB, "Bo"), &error));
    EXPECT_EQ(error, file + ": malformed identity entry");
    // Even a change that would not be saved is refused while the file is unreadable.
    EXPECT_FALSE(gemini_identity_stop_using(state.path(), false, "gemini://h/", nullptr));
    EXPECT_EQ(read_test_file(file), text);
}

TEST(GeminiIdentities, KeepChangesInMemoryOnceNothingMaySave)
{
    const TempDir state;
    ASSERT_TRUE(gemini_identity_add(state.path(), true, identity(kA, "Ada"), nullptr));
    const std::string saved = state.read("gemini-identities");
    ASSERT_TRUE(gemini_identity_add(state.path(), false, identity(kB, "Bo"), nullptr));
    // Saving is allowed again here, yet the file stays as it was: after one unsaved change, later
    // ones for this directory remain in memory too.
    ASSERT_TRUE(gemini_identity_rename(state.path(), true, kA, "Ada L.", nullptr));
    EXPECT_THAT(names_and_uses(gemini_identities_list(state.path(), nullptr)),
                ElementsAre("Ada L.: ", "Bo (session): "));
    EXPECT_EQ(state.read("gemini-identities"), saved);

    std::string error;
    EXPECT_FALSE(gemini_identity_add("", true, identity(kA, "nowhere"), &error));
    EXPECT_THAT(error, StartsWith("cannot create the state directory: "));
    // Without saving, no directory is needed. The digest used above is accepted because changes in
    // memory are kept per directory.
    EXPECT_TRUE(gemini_identity_add("", false, identity(kA, "in memory"), nullptr));
    EXPECT_THAT(names_and_uses(gemini_identities_list("", nullptr)), ElementsAre("in memory (session): "));
}

TEST(GeminiIdentities, ChooseTheMostSpecificScope)
{
    // The longest covering scope wins, across identities and within one. For "/x/y/1" the
    // candidates are "/", "/x" and "/x/y", so "page" is chosen; where "same" and "later" tie, the
    // earlier one is.
    const std::vector<GeminiIdentity> identities = {
        identity(kA, "site", {"gemini://h/", "gemini://h/x"}),
        identity(kB, "page", {"gemini://h/x/y"}),
        identity(std::string(64, 'c'), "same", {"gemini://h/x/z"}),
        identity(std::string(64, 'd'), "later", {"gemini://h/x/z"}),
    };
    EXPECT_EQ(gemini_identity_for(identities, "gemini://h/x/y/1")->name, "page");
    EXPECT_EQ(gemini_identity_for(identities, "gemini://h/x/1")->name, "site");
    EXPECT_EQ(gemini_identity_for(identities, "gemini://h/x/z")->name, "same");
    EXPECT_EQ(gemini_identity_scope_for(identities[0], "gemini://h/x/1"), "gemini://h/x");
    EXPECT_EQ(gemini_identity_for(identities, "gemini://other/"), nullptr);
    EXPECT_EQ(gemini_identity_for(identities, "gemini://h/x/../elsewhere")->name, "site");
    EXPECT_EQ(gemini_identity_scope_for(identities[0], "gemini://h/x/../elsewhere"), "gemini://h/");
}

}  // namespace
}  // namespace quorvel
