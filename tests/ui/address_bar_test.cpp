/*
 * Checks the address field, its suggestions, the search field and the indicators beside the
 * address by driving the window chrome with keys and pointer moves. Each interface test sets up
 * the shared state, sends input, and compares the choices that come back, each a command with its
 * text. The first tests call the ranking and shortening functions directly, without a window.
 * Input sent after a request for focus follows a settle, so that the field has the keyboard before
 * text arrives.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "chrome_fixture.h"
#include "ui/bars/url_suggestions.h"
#include "ui/core/help_topics.h"
#include "ui/core/labels.h"

namespace quorvel::test {
namespace {

using enum UiCommand;

// Reduces the suggestions to their addresses, in order. The limit of 8 equals the length of the
// longest list used here, so a missing row was rejected and not cut off.
std::vector<std::string> ranked(std::string_view query, const std::vector<UrlBarSuggestion>& candidates)
{
    std::vector<std::string> urls;
    for (const UrlBarSuggestion& row : chrome::urlbar_suggestions(query, candidates, 8))
        urls.push_back(row.url);
    return urls;
}

TEST(UrlSuggestions, RankByWhereTheQueryStandsAndThenByKind)
{
    const std::vector<UrlBarSuggestion> candidates = {
        {"x://a/cat"},
        {"x://b", "A cat"},
        {"x://cat"},
        {"x://c", "Cats"},
        {"CAT.md"},
        {"x://dog", "Dog"},
        {"x://cat/tab", "", SuggestionKind::Tab},
        {"", "cat"},
    };
    // The query is matched without its outer white space and without regard to case. The Dog row
    // drops out for want of a match, and the row with an empty address drops out although its
    // title matches. A match inside a title or a path comes after those at a start.
    EXPECT_EQ(ranked(" Cat\t", candidates),
              (std::vector<std::string>{"x://cat/tab", "CAT.md", "x://c", "x://cat", "x://b", "x://a/cat"}));
}

TEST(UrlSuggestions, ListAnAddressOnceByItsFirstMatch)
{
    // The first row shares the address but doesn't match, so it must not use up the address. The
    // second gives the label, and the third is dropped as a repeat.
    const std::vector<UrlBarSuggestion> candidates = {{"u", "dog"}, {"u", "cat one"}, {"u", "cat two"}};
    const auto rows = chrome::urlbar_suggestions("cat", candidates, 8);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows.front().label, "cat one");
}

TEST(ElideMiddle, ShortensOnlyWhatGetsShorterAndKeepsCharactersWhole)
{
    // The count is in bytes, and the ellipsis takes three in UTF-8. Seven letters would become 2 +
    // 3 + 2 = 7 bytes, no gain, while eight do get shorter. In the last line the second byte from
    // each end falls inside an é, so the whole é goes.
    EXPECT_EQ(chrome::elide_middle("abcdefg", 2), "abcdefg");
    EXPECT_EQ(chrome::elide_middle("abcdefgh", 2), "ab…gh");
    EXPECT_EQ(chrome::elide_middle("aébcdéz", 2), "a…z");
}

// Gives each test a page address, two suggestions and the place of the address field.
class AddressBarTest : public ChromeTest {
protected:
    AddressBarTest()
    {
        state.focused_address = "file:/page";
        state.url_candidates = [] {
            // The open tab must come back as SelectTabByIndex with its index 3, the plain address
            // as GoToAddress, so the choice tells which row was taken.
            return std::vector<UrlBarSuggestion>{{"file:/notes-open", "", SuggestionKind::Tab, 3},
                                                 {"file:/notes-old"}};
        };
        field = find("##urlbar", {300, 0}, {0, 8});
    }

    // Leaves the field focused with the text typed, so a test can go on with more keys.
    void enter_text(const std::string& text)
    {
        ui.focus_url_bar();
        settle();
        type(text);
    }

    // A point in the first suggestion, 50 below the point found in the field. It means something
    // only while the list is open.
    SDL_FPoint first_row() const { return {field.x, field.y + 50}; }

    SDL_FPoint field{};
};

TEST_F(AddressBarTest, TypingReplacesTheAddressAndSurvivesAChangeOfPage)
{
    // The page changes between two bursts of typing. If the field took up the new address, Return
    // would not give the joined "notes".
    enter_text("no");
    state.focused_address = "file:/elsewhere";
    type("tes");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "notes"}}));
    EXPECT_FALSE(ui.want_capture_keyboard());
}

TEST_F(AddressBarTest, TheFieldsCursorIsWaitedForOnlyWhileItBlinks)
{
    EXPECT_FALSE(ui.text_cursor_steady_ms());
    enter_text("no");
    // Just after a key the cursor shows for 1.1 s before it first hides.
    const std::optional<int> steady = ui.text_cursor_steady_ms();
    ASSERT_TRUE(steady);
    // The lower limit leaves room for time spent since the last key, and the upper one allows a
    // millisecond over the 1.1 s.
    EXPECT_GT(*steady, 600);
    EXPECT_LE(*steady, 1101);
    key(SDLK_ESCAPE);
    EXPECT_FALSE(ui.text_cursor_steady_ms());
}

TEST_F(AddressBarTest, AskingForItAgainWhileTypingBringsBackThePagesAddress)
{
    // The second request finds the field already focused and must still throw away what was typed.
    enter_text("junk");
    ui.focus_url_bar();
    settle();
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "file:/page"}}));
}

TEST_F(AddressBarTest, ArrowKeysChooseASuggestion)
{
    // One Down takes the first row. In the second round Up comes before any row was chosen, and
    // the Down after it must end on the second row.
    enter_text("notes");
    key(SDLK_DOWN);
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{SelectTabByIndex, "3"}}));
    enter_text("notes");
    key(SDLK_UP);
    key(SDLK_DOWN);
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "file:/notes-old"}}));
}

TEST_F(AddressBarTest, AsksForTheCandidatesOnlyWhenWhatWasTypedChanges)
{
    // Counts the calls. Typing may cause more than one, so only a least number is required, but
    // frames without new text must add none.
    int asked = 0;
    state.url_candidates = [&asked] {
        ++asked;
        return std::vector<UrlBarSuggestion>{{"file:/notes-old"}};
    };
    settle();
    EXPECT_EQ(asked, 0);
    enter_text("no");
    const int after_typing = asked;
    EXPECT_GE(after_typing, 1);
    settle();
    EXPECT_EQ(asked, after_typing);
    EXPECT_EQ(click(first_row()), (Choices{{GoToAddress, "file:/notes-old"}}));
}

TEST_F(AddressBarTest, OnlyAMovingPointerHighlightsASuggestion)
{
    // The pointer already rests where the first row will appear. Opening the list under it must
    // not choose that row, so Return still uses the typed text; a move of 5 then chooses it.
    move_to(first_row());
    enter_text("old");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "old"}}));
    enter_text("old");
    move_to({first_row().x + 5, first_row().y});
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "file:/notes-old"}}));
}

TEST_F(AddressBarTest, ClickingASuggestionOpensIt)
{
    // Choosing a row ends the editing, so the text is entered again before the middle click.
    enter_text("old");
    EXPECT_EQ(click(first_row()), (Choices{{GoToAddress, "file:/notes-old"}}));
    enter_text("old");
    EXPECT_EQ(click(first_row(), SDL_BUTTON_MIDDLE), (Choices{{OpenLinkInNewTab, "file:/notes-old"}}));
}

TEST_F(AddressBarTest, AnAddressTooLongForTheFieldIsUsedWhole)
{
    // The address has 6 + 3,000 characters. Both Return and the menu must hand it on uncut.
    state.focused_address = "file:/" + std::string(3000, 'x');
    ui.focus_url_bar();
    settle();
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, state.focused_address}}));
    click(field, SDL_BUTTON_RIGHT);
    EXPECT_EQ(pick("Open Address"), (Choices{{GoToAddress, state.focused_address}}));
}

TEST_F(AddressBarTest, PastingFromTheMenuResumesEditingAtTheCursor)
{
    // The cursor stands between ö and z after the Left key. The paste loses its line break and
    // gives öéz, and the y lands after the é, which shows that the menu kept the cursor's place.
    SDL_SetClipboardText("é\n");
    enter_text("öz");
    key(SDLK_LEFT);
    click(field, SDL_BUTTON_RIGHT);
    pick("Paste");
    type("y");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "öéyz"}}));
}

TEST_F(AddressBarTest, SeveralFeedsOpenAMenuThatShowsTheirTitlesUncut)
{
    // In a label, ## starts a part that isn't shown, so the menu puts a zero-width space after
    // each # of the title. Otherwise the item would read just "C".
    state.page_feeds = {{"feed:1", ""}, {"feed:2", "C## news"}};
    click(find("Feeds##url_feed", {kWidth - 1, field.y + 8}, {-8, 0}));
    EXPECT_EQ(pick("C#\u200B#\u200B news"), (Choices{{OpenPageFeed, "feed:2"}}));
}

TEST_F(AddressBarTest, TheSearchFieldRunsItsTextAndHidesOnEscape)
{
    // Escape does nothing while the bar is shown without focus; it hides the bar only from inside
    // the field.
    state.search_bar_shown = true;
    EXPECT_EQ(key(SDLK_ESCAPE), Choices{});
    ui.focus_search();
    settle();
    type("cats");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{RunSearch, "cats"}}));
    ui.focus_search();
    settle();
    EXPECT_EQ(key(SDLK_ESCAPE), (Choices{{ToggleSearchBar, ""}}));
}

// Shift+F1 over an indicator explains it by its own name, and by the topic of the command it runs where one
// exists.
TEST_F(AddressBarTest, EveryIndicatorIsExplainedByItsNameAndByTheTopicOfItsCommand)
{
    state.reader_available = state.page_has_headings = state.page_has_navigation = state.site_map_available =
        true;
    state.alternate_view_address = "https://example.org/";
    state.page_feeds = {{"feed:1", "News"}};
    std::set<std::string> labels;
    // Sweeps leftwards from the window's edge to the field in steps of 4. An indicator is met
    // several times, and the set keeps its label once.
    for (float x = kWidth - 1; x > field.x; x -= 4) {
        move_to({x, field.y + 8});
        const std::string& label = ui.hovered_item().label;
        if (label.find("##url_") != std::string::npos && !label.ends_with("##url_go"))
            labels.insert(label);
    }
    // Five indicators are in the table of topics below; the sixth is for the feed.
    ASSERT_EQ(labels.size(), 6u) << "each indicator is met";

    // Tries the keys of a label in their order and returns the first topic found, or null when
    // none has one.
    const auto topic_of = [](const std::string& label) -> const UiHelpTopic* {
        for (const std::string& key : ui_help_keys(label))
            if (const UiHelpTopic* topic = find_ui_help(key))
                return topic;
        return nullptr;
    };
    const std::pair<std::string_view, std::string_view> topics[] = {
        {"##url_reader", "reader mode"},  {"##url_outline", "heading outline"},
        {"##url_nav", "page navigation"}, {"##url_sitemap", "site map"},
        {"##url_native", "native view"},
    };
    for (const std::string& label : labels) {
        EXPECT_FALSE(ui_help_visible_label(label).empty()) << label;
        const auto known =
            std::ranges::find_if(topics, [&](const auto& row) { return label.ends_with(row.first); });
        if (known != std::end(topics)) {
            // Checked first, because two missing topics would compare as equal null pointers in
            // the next line.
            EXPECT_NE(find_ui_help(known->second), nullptr) << known->second;
            EXPECT_EQ(topic_of(label), find_ui_help(known->second)) << label;
        }
    }
}

// With the bars hidden, a key that asks for the address or the search field brings the tool bar for as long
// as the field is used, and what is typed reaches the field.
TEST_F(AddressBarTest, WithTheBarsHiddenTheFieldsComeForAsLongAsTheyAreUsed)
{
    // Both ways of reaching a field are tried in turn, and each must give the room at the top back
    // after Return.
    state.chrome_hidden = true;
    state.search_bar_shown = true;
    settle();
    EXPECT_EQ(result.top_height, 0);
    enter_text("notes");
    EXPECT_GT(result.top_height, 0);
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{GoToAddress, "notes"}}));
    settle();
    EXPECT_EQ(result.top_height, 0);

    ui.focus_search();
    settle();
    type("cats");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{RunSearch, "cats"}}));
    settle();
    EXPECT_EQ(result.top_height, 0);
}

}  // namespace
}  // namespace quorvel::test
