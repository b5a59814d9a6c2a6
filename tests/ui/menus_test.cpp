/*
 * Drives the chrome's menus as a user would and checks the commands that come out. The tests fill
 * the fixture's shared state, ask the ui for a menu by its title or for a context menu at a point,
 * and let it settle; then they find labels by moving across the window, click them, and compare
 * the choices returned. The order matters: the state must be set before the frames that draw the
 * menu, and the popup stack may be read only once a menu is open.
 */
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <imgui_internal.h>

#include "chrome_fixture.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "support/build_tree.h"

namespace quorvel::test {
namespace {

using enum UiCommand;
using MenusTest = ChromeTest;

TEST_F(MenusTest, OpensTheRequestedMenuAndChoosesItsEntry)
{
    // A hundred and one characters long, so the entry is picked by how it begins, while the choice
    // must still carry the whole address.
    state.recent_addresses = {"gemini://example.org/" + std::string(80, 'a')};
    const struct {
        const char* menu;
        const char* entry;
        Choice choice;
    } cases[] = {
        {"File", "Quit", {Quit, ""}},
        {"Edit", "Preferences", {Preferences, ""}},
        {"Panels", "Downloads", {ShowDownloads, ""}},
        {"Go", "Search Bar", {ShowSearchBar, ""}},
        {"History", "gemini://", {Navigate, state.recent_addresses.front()}},
    };
    for (const auto& [menu, entry, choice] : cases) {
        ui.request_menu(menu);
        EXPECT_EQ(pick(entry), Choices{choice}) << menu;
    }
}

TEST_F(MenusTest, GathersTheMenusThatDoNotFitUnderOneTitle)
{
    // At twice the scale the titles no longer fit in the window's width, which brings up the "»"
    // title.
    rescale(2);
    settle();
    const SDL_FPoint more = find("»", {4, 12}, {6, 0});
    EXPECT_GT(more.x, kWidth / 2);
    ui.request_menu("Help");
    settle();
    EXPECT_TRUE(ui.popup_open());
    // Help is now a row in the menu under "»", so the search goes down from that title; a click on
    // the row opens Help's own entries.
    const SDL_FPoint help = find("Help", {more.x, 40}, {0, 6});
    click(help);
    EXPECT_EQ(pick("Help Panel"), (Choices{{ToggleHelpPanel, ""}}));
}

TEST_F(MenusTest, AsksForTheIconsOfOnlyTheBookmarksThatItShows)
{
    const std::vector<Bookmark> bookmarks = {{.address = "file:/top", .title = "Top"},
                                             {.address = "file:/deep", .title = "Deep", .folder = "Shelf"}};
    const std::vector<std::string> folders = {"Shelf"};
    state.bookmarks = bookmarks;
    state.bookmark_folders = folders;
    std::set<std::size_t> asked;
    state.bookmark_icon_at = [&asked](std::size_t index) {
        asked.insert(index);
        return nullptr;
    };
    ui.request_menu("Bookmarks");
    settle();
    // Top has index 0; Deep, index 1, lies in a folder that is still closed. A set, since the same
    // icon may be asked for in more than one frame.
    EXPECT_EQ(asked, std::set<std::size_t>{0});
    EXPECT_EQ(pick("Top"), (Choices{{GoToAddress, "file:/top"}}));
}

TEST_F(MenusTest, TheBookmarksMenuFollowsEachChangeOfTheLists)
{
    // Each list as the application hands it on, with a new generation: the menu shows the newest 40 of a
    // folder, and what it shows of a list comes from that list alone.
    const auto shelf_of = [](std::string_view stem, int count) {
        // With "Page" and 45 this gives "Page 00" to "Page 44" in the folder and "Page on top"
        // outside it. The zero keeps "Page 4" from also being the beginning of "Page 40"; the
        // addresses go without it, as in "file:/Page5".
        std::vector<Bookmark> bookmarks;
        for (int index = 0; index < count; ++index)
            bookmarks.push_back({.address = concat({"file:/", stem, std::to_string(index)}),
                                 .title = concat({stem, index < 10 ? " 0" : " ", std::to_string(index)}),
                                 .folder = "Shelf"});
        bookmarks.push_back({.address = concat({"file:/", stem}), .title = concat({stem, " on top"})});
        return bookmarks;
    };
    // Of 45 pages the newest 40 are numbers 5 to 44, so "Page 05" is the oldest shown and "Page
    // 04" the first left out. The second list has the same size and shape, so only its contents
    // tell it from the first, and "Page 05" must be gone. The third is short and is checked by its
    // entry outside the folder alone.
    const struct {
        std::vector<Bookmark> bookmarks;
        std::string pick;
        std::string address;
        std::string left_out;
    } lists[] = {{shelf_of("Page", 45), "Page 05", "file:/Page5", "Page 04"},
                 {shelf_of("Moved", 45), "Moved 05", "file:/Moved5", "Page 05"},
                 {shelf_of("Moved", 3), "Moved on top", "file:/Moved", ""}};
    const std::vector<std::string> folders = {"Shelf"};
    for (const auto& [bookmarks, pick_label, address, left_out] : lists) {
        state.bookmarks = bookmarks;
        state.bookmark_folders = folders;
        ++state.bookmark_generation;
        ui.request_menu("Bookmarks");
        settle();
        const ImRect menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window->Rect();
        if (pick_label.ends_with("on top")) {
            EXPECT_EQ(pick(pick_label), (Choices{{GoToAddress, address}}));
            continue;
        }
        click(find("Shelf", {menu.GetCenter().x, menu.Min.y}, {0, 8}));
        settle();
        EXPECT_EQ(pick(pick_label), (Choices{{GoToAddress, address}})) << pick_label;
        // The choice closed the menu, so it is opened again to look for the label left out. The
        // rectangle taken before still serves to find the folder's row.
        ui.request_menu("Bookmarks");
        settle();
        click(find("Shelf", {menu.GetCenter().x, menu.Min.y}, {0, 8}));
        settle();
        EXPECT_THROW(pick(left_out), std::runtime_error) << left_out;
        // The failed pick leaves the folder's submenu and the menu open, and each Escape closes
        // one of them.
        key(SDLK_ESCAPE);
        key(SDLK_ESCAPE);
    }
}

TEST_F(MenusTest, ASheetWithoutADisplayNameIsListedByItsName)
{
    state.styles = {{.name = "default", .display_name = "Default"}, {.name = "plain"}, {.name = "#dark"}};
    state.applied_style = "default";
    ui.request_menu("Layout");
    const SDL_FPoint sheets = find("Style sheet", {200, 40}, {0, 6});
    click(sheets);
    EXPECT_EQ(pick("plain"), (Choices{{ApplyStyle, "plain"}}));
    ui.request_menu("Layout");
    click(find("Style sheet", {200, 40}, {0, 6}));
    // The name's own "#" must show in the label and come back in the choice.
    EXPECT_EQ(pick("#"), (Choices{{ApplyStyle, "#dark"}}));
}

TEST_F(MenusTest, ShowAKeyBesideAnEntryOnlyWhereTheKeyDoesWhatTheEntryDoes)
{
    // Ctrl+Shift+U and Alt+Up copy the address and go up on a page that takes no edits, and unwrap and move
    // the block in a document that does.
    const struct {
        const char* menu;
        const char* entry;
        bool keyed_on_pages;
    } cases[] = {
        {"Edit", "Copy Page URL", true},
        {"Go", "Up", true},
        {"Edit", "Move Block Up", false},
    };
    for (const auto& [menu, entry, keyed_on_pages] : cases) {
        for (const bool browsing : {true, false}) {
            state.browsing = browsing;
            state.up_address = "file:/";
            ui.request_menu(menu);
            settle();
            const ImRect box = ImGui::GetCurrentContext()->OpenPopupStack.back().Window->Rect();
            const SDL_FPoint row = find(entry, {box.GetCenter().x, box.Min.y}, {0, 4});
            // The search left the pointer on the row; in the corner it casts no highlight on the
            // pixels to be counted.
            move_to({kWidth - 4, kHeight - 4});
            const SoftwareCanvas& canvas = paint();
            // The keys stand in a column of their own after the labels; the pointer found the row's top edge.
            const SDL_Rect keys{static_cast<int>(box.GetCenter().x), static_cast<int>(row.y) + 2,
                                static_cast<int>(box.GetWidth() / 2) - 6,
                                static_cast<int>(ImGui::GetTextLineHeight()) - 2};
            // The strip's first pixel stands for the background, so a pixel of another colour
            // means that a key is drawn.
            const Rgba ground = canvas.pixel(keys.x, keys.y);
            const bool keyed = canvas.count(keys, [ground](Rgba color) { return color != ground; }) > 0;
            // "Move Block Up" has false in the table: on a page, true == false expects no key; in
            // a document, false == false expects one.
            EXPECT_EQ(keyed, browsing == keyed_on_pages)
                << entry << (browsing ? " on a page" : " in a document");
            key(SDLK_ESCAPE);
        }
    }
}

/// The menus and their entries that the shipped pages send the reader to: "*Entry* in the Menu menu" and
/// "the Menu menu".
std::vector<std::pair<std::string, std::string>> menu_paths_in_shipped_pages()
{
    // The entry is captured before the menu, so the pair is filled in reverse: "*Up* in the Go
    // menu" gives {"Go", "Up"}. The next pattern matches the end of the same phrase and adds
    // {"Go", ""}, which only opens the menu once more.
    const std::regex entry_in_menu(R"(\*([^*]+)\* in the ([A-Z][a-z]+) menu)");
    const std::regex menu_alone(R"(\b[Tt]he ([A-Z][a-z]+) menu)");
    const std::regex alt_letters(R"(\| Alt\+[A-Z](?:, [A-Z])+ \| ([A-Za-z, ]+) \|)");
    std::vector<std::pair<std::string, std::string>> paths;
    for (const auto& file : std::filesystem::recursive_directory_iterator(staged_data_dir())) {
        if (file.path().extension() != ".md")
            continue;
        const std::string page = read_file(file.path().string()).bytes;
        for (auto match = std::sregex_iterator(page.begin(), page.end(), entry_in_menu);
             match != std::sregex_iterator(); ++match)
            paths.emplace_back((*match)[2], (*match)[1]);
        for (auto match = std::sregex_iterator(page.begin(), page.end(), menu_alone);
             match != std::sregex_iterator(); ++match)
            paths.emplace_back((*match)[1], "");
        // The keys' table names the menus that Alt and a letter open.
        if (std::smatch row; std::regex_search(page, row, alt_letters)) {
            // The words are taken as string_views, so the text stays in a named string until the
            // loop has copied them into the paths.
            const std::string menus = row[1].str();
            for (const std::string_view menu : split_words(menus, ", "))
                paths.emplace_back(menu, "");
        }
    }
    return paths;
}

TEST_F(MenusTest, EveryMenuAndEntryThatTheShippedPagesNameIsThere)
{
    state.reader_available = true;
    state.browsing = false;  // Format and Insert show only where the page takes edits.
    state.editable = true;
    const auto paths = menu_paths_in_shipped_pages();
    // Without paths the loop below would check nothing and still pass.
    ASSERT_FALSE(paths.empty());
    for (const auto& [menu, entry] : paths) {
        ui.request_menu(menu);
        settle();
        ASSERT_TRUE(ui.popup_open()) << "no menu " << menu;
        // A menu named alone has an empty entry, and for it opening is the whole check.
        if (!entry.empty()) {
            const ImRect box = ImGui::GetCurrentContext()->OpenPopupStack.back().Window->Rect();
            EXPECT_NO_THROW(find(entry, {box.GetCenter().x, box.Min.y}, {0, 4})) << menu << " → " << entry;
        }
        key(SDLK_ESCAPE);
    }
}

TEST_F(MenusTest, DropsARequestForAMenuThatIsNotShown)
{
    state.browsing = true;
    ui.request_menu("Format");
    // These frames must run while Format is still hidden, so that the request meets a bar without
    // it. If it were kept waiting, the menu would open by itself once browsing ends.
    settle();
    state.browsing = false;
    settle();
    EXPECT_FALSE(ui.popup_open());
}

TEST_F(MenusTest, ClosesAContextMenuWhoseSubjectIsGone)
{
    state.menu_bookmark_address = "file:/a";
    ui.open_bookmark_menu(300, 300);
    settle();
    ASSERT_TRUE(ui.popup_open());
    // The empty address tells the chrome that the bookmark is gone while its menu is still open.
    state.menu_bookmark_address.clear();
    settle();
    EXPECT_FALSE(ui.popup_open());
}

TEST_F(MenusTest, OffersTheLinkAndTheSectionUnderThePointer)
{
    state.context_link = "b.md";
    state.context_link_target = "file:/b.md";
    state.context_blocks = {"Paragraph", "Section"};
    // An index into the blocks from zero, so 1 is "Section"; the choice below carries it as the
    // text "1".
    state.context_section = 1;
    ui.open_context_menu(300, 200);
    EXPECT_EQ(pick("Open Link in New Tab"), (Choices{{OpenLinkInNewTab, "file:/b.md"}}));
    ui.open_context_menu(300, 200);
    EXPECT_EQ(pick("Open Section"), (Choices{{OpenContextBlock, "1"}}));
    // Reaching the entry also reports its block as hovered, by the same index.
    EXPECT_EQ(result.hover_block, 1);
}

}  // namespace
}  // namespace quorvel::test
