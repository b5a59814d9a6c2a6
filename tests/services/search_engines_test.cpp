/*
 * Checks the table of built-in search engines and the small functions that judge an engine: its
 * badge colour, whether it is on, and which kinds are known or answered in JSON. The first test
 * walks the real table, so a change to the built-in engines shows up here. The others build small
 * engines of their own, where a field left out keeps its default. No state is shared between the
 * tests, so they can run in any order.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/search/search_engines.h"

namespace quorvel {
namespace {

TEST(SearchEngines, StartWithFiftyThreeThatSayWhereTheyAsk)
{
    const std::vector<SearchEngine>& engines = builtin_engines();
    ASSERT_EQ(engines.size(), 53u);
    std::vector<std::string> off;
    for (const SearchEngine& engine : engines) {
        EXPECT_TRUE(is_engine_id(engine.id));
        EXPECT_TRUE(is_search_kind(engine.kind)) << engine.id;
        // Equal first and last positions rule out a second placeholder but also hold when there is
        // none, so the next check is needed to make it exactly one.
        EXPECT_EQ(engine.url.find("%s"), engine.url.rfind("%s")) << engine.id;
        EXPECT_NE(engine.url.find("%s"), std::string::npos) << engine.id;
        // A web template is a secure address; any other names a service of the program itself.
        const bool web = engine.url.starts_with("https://");
        EXPECT_TRUE(web || engine.kind == "page") << engine.id;
        // Zero stands for no colour set, which leaves the choice to engine_color.
        EXPECT_EQ(engine.color, 0u);
        if (!engine.enabled) {
            off.push_back(engine.id);
            EXPECT_FALSE(engine.note.empty());
        } else {
            EXPECT_EQ(engine.note, "");
        }
    }
    EXPECT_THAT(off, testing::UnorderedElementsAre("igdb", "rawg", "tmdb-movie", "tmdb-tv", "discogs",
                                                   "googlebooks", "loc-books", "loc-newspapers", "loc-films",
                                                   "loc-music", "reddit"));
    EXPECT_EQ(find_engine(engines, "reddit")->note, "blocked (HTTP 403), RSS feeds discontinued");
}

TEST(SearchEngines, HaveABadgeColourOfTheirOwnOrOneFromTheirId)
{
    struct Case {
        std::string_view id;
        std::uint32_t color;
    };
    // The list type is spelled out because a nested brace list gives a range-for nothing to deduce
    // from. Even an empty id must give a colour.
    for (const Case c : std::initializer_list<Case>{{"", 0xB1B247},
                                                    {"abc", 0x5B47B2},
                                                    {"example", 0x9F47B2},
                                                    {"my-engine", 0x47B247},
                                                    {"bi", 0xB2B247},
                                                    {"wikipedia", 0x3A3D40}})
        EXPECT_EQ(engine_color(SearchEngine{.id = std::string{c.id}}), c.color) << c.id;
    // A colour set on the engine wins over the one its id would give.
    EXPECT_EQ(engine_color(SearchEngine{.id = "wikipedia", .color = 0x123456}), 0x123456u);

    struct Hex {
        std::string_view text;
        std::optional<std::uint32_t> color;
    };
    // Three digits are doubled one by one, so #ABC becomes AABBCC. Black is a real result of 0 and
    // differs from nullopt. The sign in "#+12345" must be refused although the text has the right
    // length.
    for (const Hex c : std::initializer_list<Hex>{{"#ABC", 0xAABBCC},
                                                  {"abcdef", 0xABCDEF},
                                                  {"#000", 0},
                                                  {"12345", std::nullopt},
                                                  {"#12345g", std::nullopt},
                                                  {"#", std::nullopt},
                                                  {"", std::nullopt},
                                                  {"#+12345", std::nullopt}})
        EXPECT_EQ(parse_hex_color(c.text), c.color) << c.text;
}

TEST(SearchEngines, AreOnAsThePersonSays)
{
    const SearchEngine on_by_default{.id = "a"};
    const SearchEngine off_by_default{.id = "b", .enabled = false};
    const std::vector<std::string> on_ids = {"a", "b"};
    const std::vector<std::string> off_ids = {"a"};
    EXPECT_FALSE(engine_on(on_by_default, on_ids, off_ids)) << "the list of those off wins";
    // Being listed as on beats a default of off; with neither list naming the engine, its default
    // decides.
    EXPECT_TRUE(engine_on(off_by_default, on_ids, {}));
    EXPECT_FALSE(engine_on(off_by_default, {}, {}));
    EXPECT_TRUE(engines_on({}, on_ids, off_ids).empty());
    const std::vector<SearchEngine> both = {off_by_default, on_by_default};
    // The result keeps the order of the engines passed in, not that of the ids: b stays before a.
    EXPECT_EQ(engines_on(both, on_ids, {}), both);

    for (std::string_view kind : {"tmdb", "anilist-manga", "wikipedia", "freeserp"})
        EXPECT_TRUE(is_json_search_kind(kind)) << kind;
    // "page" and "feed" are valid kinds without a JSON answer, "tmdb-movie" is an engine id and
    // not a kind, and the match minds case.
    for (std::string_view kind : {"page", "feed", "tmdb-movie", "Wikipedia", "rss", ""})
        EXPECT_FALSE(is_json_search_kind(kind)) << kind;
    EXPECT_TRUE(is_search_kind("feed"));
    EXPECT_FALSE(is_search_kind("rss"));
}

}  // namespace
}  // namespace quorvel
