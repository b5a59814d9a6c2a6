/*
 * Follows a search from typed words to the address that opens, then covers the user's own engines
 * and the reasons given when an address can't be fetched. A typed line is first split into engine
 * and words, and the result is turned into a target with the same engine list. User engines are
 * parsed from a file, joined to the built-in ones and saved back. Tests that touch user
 * directories create a ScopedUserDirs before anything else, and it has to live until they end.
 */
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/user_dirs.h"
#include "services/remote_addresses.h"
#include "services/remote_fetch_support.h"
#include "services/search/search_ref.h"
#include "services/search/user_engine_file.h"
#include "services/service_fixture.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using test::Mapping;
using testing::ElementsAre;
using testing::StartsWith;

TEST(Search, TurnsTypedWordsIntoThePageToOpen)
{
    const auto& engines = builtin_engines();
    // The first word picks the engine and "?" picks the default passed in, here wiby. Runs of
    // spaces count as one, so "dark  matter" gives two arXiv terms. Mastodon joins the words into
    // one tag, while GitHub encodes each + as %2B. An unknown keyword, or a known one without
    // words, gives an empty target.
    const Mapping cases[] = {
        {"ax dark  matter",
         "feed:https://export.arxiv.org/api/query?search_query=all:dark+AND+all:matter&max_results=50"},
        {"gh c++ json", "github:search?q=c%2B%2B%20json"},
        {"mt open source", "mastodon:mastodon.social/tags/opensource"},
        {"? cats", "https://wiby.me/?q=cats"},
        {"w cats", ""},
        {"nosuch cats", ""},
        {"ax", ""},
    };
    for (const auto& [typed, target] : cases)
        EXPECT_EQ(search_target(search_from_keyword(typed, engines, "wiby"), engines), target) << typed;
    EXPECT_EQ(engine_for_address("https://DE.wikipedia.org/wiki/Uhr", engines), "wikipedia-de");
    // A site must match a whole host or follow a dot; a bare comparison of endings would take this
    // host for arxiv.org.
    EXPECT_EQ(engine_for_address("https://notarxiv.org/", engines), "");
}

TEST(UserEngines, DropOnlyWhatIsWrong)
{
    std::vector<std::string> errors;
    // A bad id or url costs the whole engine, but a bad property costs only itself: b survives
    // with the default kind and colour. Its badge is the first character of the name, Ü, not the
    // first byte. #000 is refused here although parse_hex_color reads it, as 0 means no colour.
    const auto engines = parse_engines(R"((engine Bad) (engine a (url "https://x/%s%s"))
        (engine b (name "Über") (url "https://x/%s") (kind what) (color #000) (enabled off) (site x.org ()) (size 1)))",
                                       &errors);
    EXPECT_THAT(engines, ElementsAre(SearchEngine{.id = "b",
                                                  .name = "Über",
                                                  .badge = "Ü",
                                                  .url = "https://x/%s",
                                                  .sites = {"x.org"},
                                                  .enabled = false}));
    EXPECT_THAT(errors, ElementsAre(StartsWith("engine id must"), StartsWith("engine a: url needs"),
                                    "engine b: unknown kind what", "engine b: color needs #rrggbb, not #000",
                                    "engine b: unknown property size"));
}

TEST(UserEngines, JoinTheBuiltInOnesAndAreNeverLostToASave)
{
    const test::ScopedUserDirs dirs;
    const SearchEngine mine{
        .id = "mine", .name = "A \"b\"", .badge = "A", .url = "https://x/%s", .space = "", .sites = {"x"}};
    ASSERT_EQ(load_engines().size(), 53u);
    EXPECT_FALSE(user_engines_stamp());
    // The same id is saved twice, so the second save must replace the first: 53 built-in engines
    // and one of the user's make 54, not 55.
    ASSERT_TRUE(save_user_engine({.id = "mine", .url = "https://old/%s"}, nullptr));
    // What was made from the engines is kept under the stamp, so each save must tell in it.
    const std::optional<FileStamp> first = user_engines_stamp();
    ASSERT_TRUE(save_user_engine(mine, nullptr));
    // Both stamps are checked for a value first, since an empty one would also differ from the
    // first.
    EXPECT_TRUE(first && user_engines_stamp() && user_engines_stamp() != first);
    EXPECT_EQ(load_engines().size(), 54u);
    // User engines come after the built-in ones, and the quotes in the name must survive being
    // written and read.
    EXPECT_EQ(load_engines().back(), mine);

    const std::string path = user_path(DirKind::UserData, "search.sexp");
    // A directory in the file's place makes reading fail. The save must then give up, because
    // writing without the old content would lose the other engines.
    ASSERT_TRUE(remove_file(path) && ensure_dir(path));
    std::string error;
    EXPECT_FALSE(save_user_engine(mine, &error));
    EXPECT_THAT(error, StartsWith("cannot read"));
}

TEST(RemoteFetch, SaysWhatEachAddressWouldNeed)
{
    const test::ScopedUserDirs dirs;
    const Mapping cases[] = {
        {"gemini://", "gemini:// needs TLS"},
        {"news:a.b", "Usenet needs"},
        {"hn:", "Hacker News needs"},
        {"digg:", "Forums need"},
        {"git:x", "Repository services"},
        {"https://x.org/feed", "RSS / Atom"},
        {"https://standardebooks.org/ebooks", "Ebook downloads"},
        {"media:wikidata:Q1", "media records require"},
        {"media:wikidata:1", "invalid media record"},
        {"search:nosuch:a", "unknown search engine"},
        {"search:hn:a", "this search needs HTTPS"},
        {"search:arxiv:a", "RSS / Atom"},
        {"search:wiby:a", "Web pages need"},
        {"https://x.org/", "Web pages need"},
        {"note1.md", "not a remote URL"},
        {"", "not a remote URL"},
    };
    for (const auto& [address, expected] : cases) {
        std::string reason;
        EXPECT_FALSE(app::remote_fetch_supported(address, &reason));
        EXPECT_THAT(reason, StartsWith(std::string(expected))) << address;
        // Only three addresses are not opened in the program. An ordinary web page is among them,
        // while the feed on the same host is not.
        EXPECT_EQ(app::is_in_app_remote_url(address), !is_one_of(address, {"https://x.org/", "note1.md", ""}))
            << address;
    }
    EXPECT_TRUE(app::remote_fetch_supported("snap:" + std::string(32, 'a') + "/https://x.org/"));
}

}  // namespace
}  // namespace quorvel
