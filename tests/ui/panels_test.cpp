#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui_internal.h>

#include "chrome_fixture.h"
#include "foundation/text.h"
#include "services/search/catalog_credentials.h"
#include "store/bookmark_folders.h"
#include "support/scoped_user_dirs.h"

namespace quorvel::test {
namespace {

using enum UiCommand;

class PanelsTest : public ChromeTest {
protected:
    static constexpr Rect kPanel{0, 120, 400, 640};

    SDL_FPoint locate(std::string_view label)
    {
        for (float x = 20; x < kWidth; x += 35) {
            try {
                return find(label, {x, kPanel.y}, {0, 12});
            } catch (const std::runtime_error&) {
                continue;
            }
        }
        throw std::runtime_error("nothing is labelled " + std::string(label));
    }

    Choices push(std::string_view label) { return click(locate(label)); }

    static ImGuiWindow* bookmarks_list()
    {
        for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
            if (std::string_view(window->Name).find("##bookmarks_list") != std::string_view::npos &&
                window->Active)
                return window;
        throw std::runtime_error("no bookmarks list");
    }

    /// The bookmarks panel's pixels but for its scroll bar, whose length is reckoned until the list is
    /// measured.
    std::vector<Rgba> bookmarks_panel_pixels()
    {
        const SoftwareCanvas& canvas = paint();
        std::vector<Rgba> pixels;
        const Rect& panel = state.bookmarks_panel_rect;
        for (int y = panel.y; y < panel.y + panel.h; ++y)
            for (int x = panel.x; x < panel.x + panel.w - 24; ++x)
                pixels.push_back(canvas.pixel(x, y));
        return pixels;
    }

    /// Clicks down the bookmarks panel's first rows until the filter takes the keys.
    void focus_bookmarks_filter()
    {
        for (float y = static_cast<float>(kPanel.y) + 4; y < static_cast<float>(kPanel.y) + 120; y += 4) {
            click({static_cast<float>(state.bookmarks_panel_rect.w) - 30, y});
            settle();
            if (ImGui::GetIO().WantTextInput)
                return;
        }
        throw std::runtime_error("the filter took no keys");
    }

    /// The frame of a letter typed, alone, which leaves what it asks for to the frames after it.
    void letter_frame(const std::string& letter)
    {
        SDL_Event event{};
        event.text.type = SDL_EVENT_TEXT_INPUT;
        event.text.text = letter.c_str();
        ui.process_event(event);
        ui.begin_frame(state);
        ui.prepare_render();
    }

    void open_own_sheet(const std::string& source)
    {
        state.show_style_manager = true;
        state.style_manager_rect = kPanel;
        state.styles = {{.name = "mine", .path = dirs.write("mine.qss", source), .user_owned = true},
                        {.name = "plain"}};
        state.applied_style = "mine";
    }

    ScopedUserDirs dirs;
};

TEST_F(PanelsTest, EveryPanelAndDialogOpensWithNothingToShowAtEitherScale)
{
    struct Shown {
        bool UiState::*flag;
        Rect UiState::*rect;
    };
    constexpr Shown kPanels[] = {
        {&UiState::show_styles_panel, &UiState::styles_panel_rect},
        {&UiState::show_style_manager, &UiState::style_manager_rect},
        {&UiState::show_bookmarks_panel, &UiState::bookmarks_panel_rect},
        {&UiState::show_subscriptions_panel, &UiState::subscriptions_panel_rect},
        {&UiState::show_annotations_panel, &UiState::annotations_panel_rect},
        {&UiState::show_context_panel, &UiState::context_panel_rect},
        {&UiState::show_related_panel, &UiState::related_panel_rect},
        {&UiState::show_nostr_explorer, &UiState::nostr_explorer_rect},
        {&UiState::show_lemmy_explorer, &UiState::lemmy_explorer_rect},
        {&UiState::show_matrix_explorer, &UiState::matrix_explorer_rect},
        {&UiState::show_certificates_panel, &UiState::certificates_panel_rect},
        {&UiState::show_identities_panel, &UiState::identities_panel_rect},
        {&UiState::show_reply_editor, &UiState::reply_editor_rect},
    };
    for (const float scale : {1.0F, 2.0F}) {
        rescale(scale);
        for (const auto& [flag, rect] : kPanels) {
            state = {};
            state.*flag = true;
            state.*rect = kPanel;
            EXPECT_EQ(settle(), Choices{}) << scale;
            EXPECT_GT(paint().ink({kPanel.x, kPanel.y, kPanel.w, kPanel.h}), 0) << scale;
        }
        for (bool UiState::*dialog :
             {&UiState::show_preferences, &UiState::show_credentials, &UiState::show_download_prompt}) {
            state = {};
            state.*dialog = true;
            EXPECT_EQ(settle(), Choices{}) << scale;
        }
    }
}

TEST_F(PanelsTest, ADialogTallerThanTheWindowLeavesTheMenusInReach)
{
    rescale(2);
    for (bool UiState::*dialog : {&UiState::show_preferences, &UiState::show_credentials}) {
        state = {};
        state.*dialog = true;
        settle();
        click(find("File", {4, 12}, {6, 0}));
        EXPECT_TRUE(ui.popup_open());
        key(SDLK_ESCAPE);
    }
}

TEST_F(PanelsTest, StyleEditsSurviveClicksOnSheetsAndClosing)
{
    open_own_sheet("(stylesheet)");
    push("● mine");
    EXPECT_EQ(push("Save"), (Choices{{SaveStyle, "mine\n(stylesheet)"}}));

    push("##style_source");
    key(SDLK_END);
    type(";x");
    key(SDLK_ESCAPE);
    push("  plain");
    state.show_style_manager = false;
    settle();
    state.show_styles_panel = true;
    state.styles_panel_rect = kPanel;
    EXPECT_EQ(push("  plain"), (Choices{{ApplyStyle, "plain"}}));
    state.show_styles_panel = false;
    state.show_style_manager = true;
    EXPECT_EQ(push("Save changes"), (Choices{{SaveStyle, "mine\n(stylesheet);x"}}));
}

TEST_F(PanelsTest, ASheetThatCannotBeLoadedWholeCannotBeSaved)
{
    open_own_sheet(std::string(70000, ';'));
    EXPECT_EQ(push("Save"), Choices{});
}

TEST_F(PanelsTest, MarkupGoesInAtTheCursor)
{
    state.show_reply_editor = true;
    state.reply_editor_rect = kPanel;
    state.reply_serial = 1;
    settle();
    type("ab");
    key(SDLK_LEFT);
    EXPECT_EQ(push("Bold"), (Choices{{SetReplyText, "a****b"}}));
    EXPECT_EQ(type("x"), (Choices{{SetReplyText, "a**x**b"}}));
}

TEST_F(PanelsTest, ANoteIsSavedToTheAnnotationItWasTypedFor)
{
    state.show_annotations_panel = true;
    state.annotations_panel_rect = kPanel;
    state.annotations = {{.id = "one", .source = "local", .kind = "note", .selected = true},
                         {.id = "two", .source = "local", .kind = "note", .note = "other"}};
    push("##edit_annotation_note");
    Choices saved = type("typed");
    std::swap(state.annotations[0].selected, state.annotations[1].selected);
    // On a slow machine the pause has saved it already.
    if (saved.empty())
        saved = settle();
    EXPECT_EQ(saved, (Choices{{SaveNote, "one\ntyped"}}));
}

TEST_F(PanelsTest, EnterAnswersTheDownloadPromptWithTheFocusedButton)
{
    state.show_download_prompt = true;
    settle();
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{BeginDownload, ""}}));
    key(SDLK_LEFT);
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{PickDownloadFolder, ""}}));
    EXPECT_EQ(key(SDLK_ESCAPE), (Choices{{CancelDownload, ""}}));
}

TEST_F(PanelsTest, ANewFolderGoesIntoThePickedOne)
{
    state.show_bookmarks_panel = true;
    state.bookmarks_panel_rect = kPanel;
    const std::vector<std::string> folders = {"a"};
    state.bookmark_folders = folders;
    const SDL_FPoint folder = locate("a  (0)");
    click({200, folder.y});
    push("New Folder");
    type(" b / c ");
    EXPECT_EQ(key(SDLK_RETURN), (Choices{{CreateBookmarkFolder, "a/b/c"}}));
}

TEST_F(PanelsTest, AnOpenedFolderShowsItsContentsBelowItAmongManyRows)
{
    state.show_bookmarks_panel = true;
    state.bookmarks_panel_rect = kPanel;
    const std::vector<std::string> folders = {"a", "a/b"};
    std::vector<Bookmark> bookmarks = {{.address = "deep", .title = "Deep", .folder = "a/b"}};
    for (int page = 0; page < 5000; ++page)
        bookmarks.push_back({.address = "p" + std::to_string(page), .title = "Page " + std::to_string(page)});
    state.bookmarks = bookmarks;
    state.bookmark_folders = folders;

    // A folder opens by its arrow, at the left end of its row.
    const auto open_folder = [&](std::string_view label) {
        const SDL_FPoint row = find(label, {0, locate(label).y}, {2, 0});
        click({row.x + 6, row.y});
        return row;
    };
    const SDL_FPoint outer = open_folder("a  (1)");
    const SDL_FPoint inner = open_folder("b  (1)");
    EXPECT_GT(inner.y, outer.y);
    EXPECT_GT(inner.x, outer.x);
    EXPECT_EQ(push("Deep"), (Choices{{GoToAddress, "deep"}}));
    EXPECT_EQ(push("Page 0"), (Choices{{GoToAddress, "p0"}}));
    EXPECT_GT(locate("Page 0").y, locate("Deep").y);
}

// The list measures its rows only down to the view and reckons the rest, and its filter finds its rows a
// slice a frame; once they have settled, what it draws is what a list made afresh and measured whole draws at
// the same scroll, through letters typed and erased in the filter, folders opened, scrolls, drags to the
// end, widths and bookmarks added and removed, with second lines that wrap to different heights. While it
// settles it asks for frames, and it asks for none at rest.
TEST_F(PanelsTest, TheBookmarksListDrawsWhatAListBuiltWholeDrawsOnceItSettles)
{
    state.show_bookmarks_panel = true;
    state.bookmarks_panel_rect = kPanel;
    // Paths long enough to wrap, as a filtered row shows its folder on its second line.
    const std::string shelf = "Shelf of the long and winding list of pages to read";
    const std::vector<std::string> folders = {
        shelf, shelf + "/and a second level whose name goes on and on past the width of the panel"};
    std::vector<Bookmark> bookmarks;
    std::mt19937 random(87);
    const auto next = [&](std::uint32_t below) { return static_cast<std::uint32_t>(random() % below); };
    const auto made = [&](int page) {
        std::string quote;
        for (std::uint32_t word = next(2) * next(160); word > 0; --word)
            quote += "quoted ";
        const std::string in[] = {"", folders[0], folders[1]};
        return Bookmark{.address = "p" + std::to_string(page),
                        .title = "Page " + std::to_string(page),
                        .quote = quote,
                        .folder = in[next(3)]};
    };
    // More than the slice of a letter's frame looks at, for all letters but the first, which every address
    // holds, so that a filter settles over frames.
    for (int page = 0; page < 20'000; ++page)
        bookmarks.push_back(made(page));
    state.bookmarks = bookmarks;
    state.bookmark_folders = folders;
    ++state.bookmark_generation;
    settle();

    const auto list_window = [] { return bookmarks_list(); };
    const auto drawn = [&] { return bookmarks_panel_pixels(); };
    int settling_frames = 0;
    const auto settled = [&] {
        settle();
        for (int frame = 0; ui.settling(); ++frame) {
            ASSERT_LT(frame, 10'000) << "the list does not settle";
            settle();
        }
        // At rest it asks for no frames.
        settle();
        ASSERT_FALSE(ui.settling());
    };
    const auto focus_filter = [&] { focus_bookmarks_filter(); };
    // Anywhere down the list, as a part of a thousand of its length.
    const auto scroll_to_part = [&](std::uint32_t part) {
        ImGui::SetScrollY(list_window(), list_window()->ScrollMax.y * static_cast<float>(part) / 1000);
    };
    const auto open_folder = [&](std::string_view label) {
        const SDL_FPoint folder = find(label, {0, locate(label).y}, {2, 0});
        click({folder.x + 6, folder.y});
        settle();
    };

    open_folder("Shelf of");
    focus_filter();
    int typed = 0;
    bool to_end = false;
    bool kept_still = false;
    for (int step = 0; step < 40; ++step) {
        switch (next(8)) {
        case 0:
        case 1:
        case 7:
            if (typed < 4) {
                // The frame of the letter alone, which leaves the search to the frames it asks for.
                letter_frame(std::string(1, "page"[typed++]));
                settling_frames += ui.settling() ? 1 : 0;
                break;
            }
            [[fallthrough]];
        case 2:
            if (typed > 0) {
                key(SDLK_BACKSPACE);
                --typed;
            } else {
                // The inner folder opened or closed, from the top of the tree, where it shows.
                ImGui::SetScrollY(list_window(), 0);
                settle();
                open_folder("and a second");
                focus_filter();
            }
            break;
        case 3:
            scroll_to_part(next(1000));
            kept_still = true;
            break;
        case 4:
            // A drag of the scroll bar to its end at a new width, where the view stays while the rows
            // above it are measured again.
            state.bookmarks_panel_rect.w = 300 + static_cast<int>(next(200));
            ImGui::SetScrollY(list_window(), 1e9f);
            to_end = true;
            break;
        case 5:
            // Resized while scrolled down, where the rows above the view place it.
            state.bookmarks_panel_rect.w = 300 + static_cast<int>(next(200));
            scroll_to_part(next(1000));
            kept_still = true;
            break;
        case 6: {
            const auto at = static_cast<std::ptrdiff_t>(next(static_cast<std::uint32_t>(bookmarks.size())));
            if (next(2) == 0)
                bookmarks.insert(bookmarks.begin() + at, made(100'000 + step));
            else
                bookmarks.erase(bookmarks.begin() + at);
            state.bookmarks = bookmarks;
            ++state.bookmark_generation;
            break;
        }
        }
        // A view left still shows the same rows in the same places while the heights above it settle.
        const std::vector<Rgba> meanwhile = kept_still ? drawn() : std::vector<Rgba>{};
        settled();
        if (std::exchange(kept_still, false)) {
            EXPECT_TRUE(drawn() == meanwhile) << "step " << step;
        }
        if (std::exchange(to_end, false)) {
            EXPECT_EQ(list_window()->Scroll.y, list_window()->ScrollMax.y) << "step " << step;
        }
        const float scroll = list_window()->Scroll.y;
        const std::vector<Rgba> reckoned = drawn();
        // The lists given anew make the panel list its rows afresh; they are then measured to the end.
        ++state.bookmark_generation;
        settled();
        ImGui::SetScrollY(list_window(), 1e9f);
        settled();
        if (scroll > list_window()->ScrollMax.y)
            continue;
        ImGui::SetScrollY(list_window(), scroll);
        settled();
        ASSERT_EQ(list_window()->Scroll.y, scroll) << step;
        EXPECT_TRUE(drawn() == reckoned) << "step " << step << " filter " << typed << " scroll " << scroll;
        if (!ImGui::GetIO().WantTextInput)
            focus_filter();
    }
    EXPECT_GT(settling_frames, 0);
}

// A letter that nearly every bookmark holds: its frame shows the rows in view as the list shows them once its
// search is done, and looks no further down the list than those rows, leaving the rest to the frames after.
TEST_F(PanelsTest, ALettersFrameSearchesOnlyForTheRowsInView)
{
    state.show_bookmarks_panel = true;
    state.bookmarks_panel_rect = kPanel;
    const std::vector<std::string> folders = {"Shelf of pages to read"};
    std::vector<Bookmark> bookmarks;
    for (int page = 0; page < 50'000; ++page)
        bookmarks.push_back({.address = "p" + std::to_string(page),
                             .title = "Page " + std::to_string(page),
                             .folder = page % 3 == 0 ? "" : folders[0]});
    state.bookmarks = bookmarks;
    state.bookmark_folders = folders;
    ++state.bookmark_generation;
    settle();
    focus_bookmarks_filter();

    letter_frame("p");
    EXPECT_TRUE(ui.settling());
    const ImGuiWindow* list = bookmarks_list();
    // How far down the rows found reach, as the frame drew them.
    const auto reach = [&] { return list->DC.CursorMaxPos.y - list->DC.CursorStartPos.y; };
    // A little past the view's bottom, not thousands of rows down.
    EXPECT_LT(reach(), 10 * list->Size.y);
    const std::vector<Rgba> shown = bookmarks_panel_pixels();
    for (int frame = 0; ui.settling(); ++frame) {
        ASSERT_LT(frame, 10'000) << "the filter's search does not end";
        settle();
    }
    // Every bookmark found, at a line or more each.
    EXPECT_GT(reach(), 500 * list->Size.y);
    EXPECT_TRUE(bookmarks_panel_pixels() == shown);
}

// "Move To" lists every folder that can take what is moved, in tree order, though it makes only the rows in
// sight: the menu scrolls through all of them, and a folder's own subtree is left out wherever it stands.
TEST_F(PanelsTest, MoveToScrollsThroughEveryFolderThatCanTakeWhatIsMoved)
{
    state.show_bookmarks_panel = true;
    state.bookmarks_panel_rect = kPanel;
    std::vector<std::string> named = {"a"};
    for (int shelf = 0; shelf < 750; ++shelf) {
        const std::string number = std::to_string(10'000 + shelf).substr(1);
        named.push_back(concat({"m/p", number, "/q", number}));
        named.push_back(concat({"n/r", number, "/t", number}));
    }
    const std::vector<std::string> folders = bookmark_folder_list({}, named);
    ASSERT_EQ(folders.size(), std::size_t{3003});
    const std::vector<Bookmark> bookmarks = {{.address = "x", .title = "Loose"}};
    state.bookmarks = bookmarks;
    state.bookmark_folders = folders;
    ++state.bookmark_generation;

    const auto open_move_to = [&](const std::string& row) {
        click(locate(row), SDL_BUTTON_RIGHT);
        pick("Move To");
        settle();
        return ImGui::GetCurrentContext()->OpenPopupStack.back().Window;
    };
    const auto pick_at_end = [&](const std::string& row, std::string_view label) {
        ImGui::SetScrollY(open_move_to(row), 1e9f);
        settle();
        return pick(label);
    };

    EXPECT_GE(open_move_to("Loose")->ContentSize.y, 3004 * ImGui::GetTextLineHeight());
    EXPECT_EQ(pick("Top Level"), Choices{});
    open_move_to("Loose");
    EXPECT_EQ(pick("a"), (Choices{{MoveBookmark, "x\na"}}));
    EXPECT_EQ(pick_at_end("Loose", "      t0749"), (Choices{{MoveBookmark, "x\nn/r0749/t0749"}}));

    // A folder cannot go into itself or below it; the rows after its subtree follow on from those before.
    const struct {
        std::string moved, other, last;
    } moves[] = {{"a", "m", "n/r0749/t0749"}, {"m", "a", "n/r0749/t0749"}, {"n", "a", "m/p0749/q0749"}};
    for (const auto& [moved, other, last] : moves) {
        const std::string row = moved + "  (0)";
        open_move_to(row);
        EXPECT_THROW(pick(moved), std::runtime_error) << moved;
        key(SDLK_ESCAPE);
        key(SDLK_ESCAPE);
        open_move_to(row);
        EXPECT_EQ(pick(other), (Choices{{MoveBookmarkFolder, concat({moved, "\n", other, "/", moved})}}));
        EXPECT_EQ(pick_at_end(row, "      " + last.substr(last.rfind('/') + 1)),
                  (Choices{{MoveBookmarkFolder, concat({moved, "\n", last, "/", moved})}}))
            << moved;
    }
}

TEST_F(PanelsTest, AKeyIsDeletedInTwoStepsAndASwitchedTabIsNotReported)
{
    const std::string account(64, 'a');
    state.show_identities_panel = true;
    state.chrome_hidden = true;
    state.identities_panel_rect = {0, 0, kWidth, kHeight};
    state.nostr_accounts = {{account, "Ann"}};
    state.selected_account = account;
    state.keys_with_secret = {account};
    settle();
    state.identity_tab = IdentitySection::Nostr;
    EXPECT_EQ(settle(), Choices{});
    EXPECT_EQ(push("Delete key…"), Choices{});
    EXPECT_EQ(push("Delete key for good"), (Choices{{DeleteNostrKey, account}}));
}

TEST(CatalogCredentials, AreStoredOnlyWhenValidAndRemovedWhenEmpty)
{
    const ScopedUserDirs dirs;
    const auto typed = parse_catalog_credentials_command("id\n\nk=1\n\n\n\n\n\n\n");
    ASSERT_TRUE(typed);
    ASSERT_TRUE(save_catalog_credentials(*typed));
    EXPECT_EQ(load_catalog_credentials().values, typed->values);
    EXPECT_FALSE(save_catalog_credentials({{"has blank"}}));
    EXPECT_FALSE(parse_catalog_credentials_command("too\nfew"));
    ASSERT_TRUE(save_catalog_credentials({}));
    EXPECT_TRUE(load_catalog_credentials().empty());
}

}  // namespace
}  // namespace quorvel::test
