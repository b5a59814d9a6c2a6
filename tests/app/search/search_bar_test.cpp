/*
 * Drives the app's search engine functions through a started fixture and checks what they leave
 * behind: the status text, the list of all engines and of those that are on, the view settings,
 * and the state built for the chrome. Engines come from the built-in list and from search.sexp in
 * the user data directory, which a test may write before start() or have written by an addition.
 * Additions run here without a thread or the network: a result object is placed in the app and
 * polled by hand.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/chrome_state/build_ui_state.h"
#include "app/search/engine_additions.h"
#include "app/search/search_bar.h"
#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/user_dirs.h"
#include "services/search/user_engine_file.h"
#include "ui/core/ui_state.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The query takes the place of %s. The entry names no sites and does not say whether it is on.
constexpr std::string_view kOwnEngine =
    R"((engine "recipes" (name "Recipes") (url "https://recipes.test/?q=%s")))";

class SearchBar : public AppFixture {
protected:
    // The text is cleared first, so an empty result means that the action said nothing, not that
    // an earlier message was left standing.
    std::string status_after(auto&& action)
    {
        app().status_text.clear();
        action();
        return app().status_text;
    }

    // ASSERT_TRUE needs a void function, and its failure leaves only this helper, not the test
    // that called it.
    static void write_engine_file(std::string_view text)
    {
        ASSERT_TRUE(write_file_atomic(user_path(DirKind::UserData, "search.sexp"), text));
    }

    /// Hands over an engine as a thread that read its description would.
    void finish_addition(std::optional<SearchEngine> engine, std::string error = {})
    {
        // The result is filled in while done is still unset, so the first poll meets a complete
        // but unfinished addition and must leave it alone. Only the second poll, after done is
        // set, may take it.
        auto add = std::make_shared<SearchEngineAdd>();
        add->engine = std::move(engine);
        add->error = std::move(error);
        app().engine_add = add;
        poll_search_engine_adds(app());
        EXPECT_TRUE(app().engine_add) << "a pending addition stays until it is done";
        add->done = true;
        // Placed again so that the second poll has an addition to take even if the first one
        // dropped it.
        app().engine_add = add;
        poll_search_engine_adds(app());
        EXPECT_FALSE(app().engine_add);
    }

    /// How the chrome lists an engine now: absent, or in its menu or not.
    std::optional<bool> in_chrome_menu(std::string_view id)
    {
        UiState built;
        build_ui_state(app(), built);
        const auto found = std::ranges::find(built.search_engines, id, &UiSearchEngine::id);
        // An engine that is not listed gives nullopt, which equals neither true nor false, so a
        // missing engine fails both kinds of expectation.
        return found == built.search_engines.end() ? std::nullopt : std::optional(found->enabled);
    }

    // The name is the same for every id, so messages say "Offered" throughout, and the site lets a
    // page on offered.test be matched to the engine.
    static SearchEngine offered(std::string id, std::string url)
    {
        return {.id = std::move(id), .name = "Offered", .url = std::move(url), .sites = {"offered.test"}};
    }
};

TEST_F(SearchBar, StartsWithTheBuiltInEnginesAndThoseOfTheFile)
{
    // The counts are written to stderr during start(), so the capture has to begin before it. Of
    // the 53 engines 11 are off until the user turns them on.
    testing::internal::CaptureStderr();
    start();
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("search: 53 engines, 42 on, in use wikipedia\n"));

    write_engine_file(kOwnEngine);
    // A second start reads the file just written: 53 + 1 engines and 42 + 1 on, so an engine of
    // the file is on without any setting.
    testing::internal::CaptureStderr();
    start();
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                testing::HasSubstr("search: 54 engines, 43 on, in use wikipedia\n"));
    // Engines of the file come after the built-in ones.
    EXPECT_EQ(app().search_engines.back().name, "Recipes");
}

TEST_F(SearchBar, PutsEnginesIntoTheMenuAndTakesThemOut)
{
    start();
    ViewSettings& settings = app().view_settings;
    EXPECT_EQ(status_after([&] { toggle_search_engine(app(), "hn"); }),
              "Hacker News: removed from the search menu");
    // The settings hold only departures from an engine's default: "hn" is on by default, so
    // turning it off lists it in search_off.
    EXPECT_THAT(settings.search_off, ElementsAre("hn"));
    EXPECT_FALSE(find_engine(app().active_engines, "hn"));
    EXPECT_EQ(in_chrome_menu("hn"), false);

    EXPECT_EQ(status_after([&] { toggle_search_engine(app(), "hn"); }), "Hacker News: in the search menu");
    // Back at its default the engine is in neither list; it is not added to search_on.
    EXPECT_THAT(settings.search_off, IsEmpty());
    EXPECT_THAT(settings.search_on, IsEmpty());
    EXPECT_EQ(in_chrome_menu("hn"), true);

    // "rawg" is off by default, so the chrome lists it as disabled, and turning it on is the
    // departure that search_on records.
    EXPECT_EQ(in_chrome_menu("rawg"), false);
    EXPECT_EQ(status_after([&] { toggle_search_engine(app(), "rawg"); }), "RAWG games: in the search menu");
    EXPECT_THAT(settings.search_on, ElementsAre("rawg"));
    EXPECT_TRUE(find_engine(app().active_engines, "rawg"));
    EXPECT_EQ(in_chrome_menu("rawg"), true);
    EXPECT_EQ(status_after([&] { toggle_search_engine(app(), "no-such-engine"); }), "");
}

TEST_F(SearchBar, UsesTheChosenEngineWhileItIsOn)
{
    start();
    EXPECT_EQ(status_after([&] { select_search_engine(app(), "hn"); }), "Search engine: Hacker News");
    EXPECT_EQ(search_engine_id(app()), "hn");

    // Turning off the chosen engine changes which one is used but not the stored choice.
    toggle_search_engine(app(), "hn");
    EXPECT_EQ(search_engine_id(app()), "wikipedia") << "the first engine that is on";
    EXPECT_EQ(app().view_settings.search_engine, "hn") << "the choice is kept";

    EXPECT_EQ(status_after([&] { select_search_engine(app(), "rawg"); }), "") << "an engine that is off";
    EXPECT_EQ(app().view_settings.search_engine, "hn");

    // The lists are emptied by hand to reach the last fallbacks: first the choice is looked up
    // among all engines, then nothing is left to name and the id is empty.
    app().active_engines.clear();
    EXPECT_EQ(search_engine_id(app()), "hn") << "with none on, the choice among all engines";
    app().search_engines.clear();
    EXPECT_EQ(search_engine_id(app()), "");
}

TEST_F(SearchBar, ShowsAndHidesTheBar)
{
    start();
    show_search_bar(app());
    EXPECT_TRUE(app().search_bar_shown);
    toggle_search_bar(app());
    EXPECT_FALSE(app().search_bar_shown);
    // One call both shows the hidden bar and chooses the engine.
    search_site(app(), "hn");
    EXPECT_TRUE(app().search_bar_shown);
    EXPECT_EQ(search_engine_id(app()), "hn");
    EXPECT_EQ(status_after([&] { search_site(app(), "hn"); }), "") << "already in use";
}

TEST_F(SearchBar, RunsQueriesAndTypedSearches)
{
    start();
    // A query of blanks alone counts as empty.
    EXPECT_EQ(status_after([&] { run_search(app(), "  "); }), "Type something to search for");
    EXPECT_NE(status_after([&] { run_search(app(), "red cats"); }), "Type something to search for");

    // The first word picks the engine and the rest becomes the query, its spaces turned into plus
    // signs.
    EXPECT_EQ(search_from_location(app(), "hn red cats"), "search:hn:red+cats");
    EXPECT_EQ(search_from_location(app(), "rw doom"), "") << "RAWG is off";
    EXPECT_EQ(search_from_location(app(), "readme.md"), "");

    // A location that names a file is opened, even when it reads as a search.
    const std::filesystem::path before = std::filesystem::current_path();
    // Typed names are looked up from the working directory, so "w notes" finds the file there,
    // while "w other notes" finds none and remains a search.
    std::filesystem::current_path(dirs.path());
    ASSERT_TRUE(write_file_atomic(dirs.path() + "/w notes", "x"));
    EXPECT_EQ(search_from_location(app(), "w notes"), "");
    EXPECT_EQ(search_from_location(app(), "w other notes"), "search:wikipedia:other+notes");
    // The working directory belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(before);
}

TEST_F(SearchBar, SaysThatAddingEnginesNeedsTheWeb)
{
    start();
    EXPECT_EQ(status_after([&] { add_search_engine_from(app(), ""); }), "");
    EXPECT_EQ(status_after([&] { add_search_engine_from(app(), "https://a.test/os.xml"); }),
              "Adding search engines needs a build with web support");
    // A pending addition is reported ahead of the lack of web support, so the same call now gives
    // another message.
    app().engine_add = std::make_shared<SearchEngineAdd>();
    EXPECT_EQ(status_after([&] { add_search_engine_from(app(), "https://a.test/os.xml"); }),
              "Still reading a search engine description");
}

TEST_F(SearchBar, KeepsThePreferredLanguages)
{
    start();
    EXPECT_EQ(status_after([&] {
                  set_preferred_languages(app(), {"de", "en"});
              }),
              "Languages: de, en (reload a page to apply)");
    EXPECT_THAT(app().view_settings.languages, ElementsAre("de", "en"));
    EXPECT_EQ(status_after([&] { set_preferred_languages(app(), {}); }), "Languages: default (en-US, en)");
}

TEST_F(SearchBar, AddsAnOfferedEngineUnderAnIdOfItsOwn)
{
    start();
    EXPECT_EQ(status_after([&] { finish_addition(std::nullopt, "timed out"); }),
              "Cannot add the search engine: timed out");

    // The offered id "wikipedia" is taken by a built-in engine with another address, so the new
    // one becomes "wikipedia-2". A leftover search_off entry for that id would hide it, and adding
    // has to remove the entry.
    app().view_settings.search_off = {"wikipedia-2"};
    EXPECT_EQ(status_after([&] { finish_addition(offered("wikipedia", "https://offered.test/?q=%s")); }),
              "Added search engine Offered");
    EXPECT_EQ(app().search_engines.size(), 54u);
    EXPECT_EQ(app().search_engines.back().id, "wikipedia-2");
    EXPECT_EQ(in_chrome_menu("wikipedia-2"), true);
    EXPECT_EQ(app().view_settings.search_engine, "wikipedia-2");
    EXPECT_THAT(app().view_settings.search_off, IsEmpty());
    EXPECT_EQ(search_engine_id(app()), "wikipedia-2");

    // The same engine again takes the place of the first.
    finish_addition(offered("wikipedia-2", "https://offered.test/?q=%s"));
    // In the app the repeated id replaces its engine, so the count stays at 53 + 1, while the file
    // holds an entry for each addition.
    EXPECT_EQ(app().search_engines.size(), 54u);
    EXPECT_EQ(parse_engines(read_file(user_path(DirKind::UserData, "search.sexp")).bytes).size(), 2u);
}

TEST_F(SearchBar, KeepsAnEngineForTheSessionWhenTheFileCannotHoldIt)
{
    start();
    set_no_save(true);
    EXPECT_EQ(status_after([&] { finish_addition(offered("offered-test", "https://offered.test/?q=%s")); }),
              "Added search engine Offered for this session (no user data directory to save in)");
    EXPECT_EQ(app().search_engines.back().id, "offered-test");
    EXPECT_EQ(in_chrome_menu("offered-test"), true);
    EXPECT_EQ(search_engine_id(app()), "offered-test");
    // Saving is turned on again because the next part needs the addition to reach the file.
    set_no_save(false);

    // A list left open by hand swallows what is written after it.
    write_engine_file("(engine \"broken\" (url \"https://broken.test/?q=%s\")");
    // The engine list above lacks its closing parenthesis, so the new entry lands inside it and is
    // not found when the file is read back. The engine is still added and chosen for the session.
    EXPECT_EQ(status_after([&] { finish_addition(offered("later", "https://later.test/?q=%s")); }),
              "Added search engine Offered for this session (search.sexp does not give it back)");
    EXPECT_TRUE(find_engine(app().search_engines, "later"));
    EXPECT_EQ(search_engine_id(app()), "later");
}

TEST_F(SearchBar, WhatTheChromeKeepsOfAPageFollowsTheEngines)
{
    start();
    const auto shown = [&] {
        UiState built;
        build_ui_state(app(), built);
        return built;
    };
    // A search opens on the web where its engine says, once there is such an engine.
    buffer().path = "search:offered-test:cats";
    // No engine has this id yet, so there is no address to open.
    EXPECT_EQ(shown().web_page_address, "");
    finish_addition(offered("offered-test", "https://offered.test/?q=%s"));
    EXPECT_EQ(shown().web_page_address, "https://offered.test/?q=cats");

    // The site's engine is offered beside the address while it is in the menu.
    buffer().path = "https://offered.test/page";
    // The page's host matches the site listed by offered().
    EXPECT_EQ(shown().site_search_engine, "offered-test");
    toggle_search_engine(app(), "offered-test");
    EXPECT_EQ(shown().site_search_engine, "");
    toggle_search_engine(app(), "offered-test");
    EXPECT_EQ(shown().site_search_engine, "offered-test");
}

}  // namespace
}  // namespace quorvel::app
