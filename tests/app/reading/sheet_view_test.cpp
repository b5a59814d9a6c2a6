/*
 * Checks how documents made of pages are read as sheets: when a document counts as one, and how
 * command words, clicks and remembered places move through it. Most tests write a picture for each
 * page, open a document that names them, send command words and read the pane's sheet state after
 * a frame has run. Pages are numbered from 1 in command words and from 0 in the state, so "page:4"
 * is expected as 3.
 */
#include <string>
#include <tuple>

#include <SDL3/SDL.h>

#include "app/app_fixture.h"
#include "app/drawing/pane_drawing.h"
#include "app/navigation/open_address.h"
#include "app/reading/sheet_input.h"
#include "app/reading/sheet_memory_flush.h"
#include "app/reading/sheet_view.h"
#include "app/views/view_slots.h"
#include "document/tree_walk.h"
#include "foundation/files.h"
#include "layout/sheet_memories.h"
#include "layout/sheet_model.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {
namespace {

class Sheets : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    // Writes one picture per page beside the document and returns the text that refers to them by
    // bare name. A test that opens two such documents gives each its own prefix, or their picture
    // files would overwrite one another.
    std::string page_document(int pages, const std::string& prefix = "plate")
    {
        std::string text;
        for (int page = 1; page <= pages; ++page) {
            const std::string name = prefix + std::to_string(page) + ".bmp";
            const SurfaceHandle surface(SDL_CreateSurface(300, 400, SDL_PIXELFORMAT_RGBA32));
            SDL_FillSurfaceRect(surface.get(), nullptr, 0xff3366cc);
            SDL_SaveBMP(surface.get(), (dirs.path() + "/" + name).c_str());
            text += ":::page src=" + name + " alt=\"Plate " + std::to_string(page) +
                    "\" width=300 height=400\n:::\n\n";
        }
        return text;
    }

    // Runs a frame after the word, so that the layout and current page are up to date for the next
    // check.
    void command(std::string_view word)
    {
        sheet_command(app(), pane(), word);
        run_frames();
    }
};

TEST_F(Sheets, APageDocumentIsReadAsSheetsAndTextIsNot)
{
    start_with(page_document(3), "plates.md");
    EXPECT_TRUE(pane().sheet.is_sheet);
    EXPECT_TRUE(pane().sheet.laid_out);
    EXPECT_GT(sheet_bar_h(app(), pane()), 0);
    EXPECT_EQ(pane().sheet.settings.mode, SheetMode::Scroll);

    // A second document in the same test shows that the sheet state of the first is given up,
    // along with the room its bar took.
    start_with("Just words.\n");
    EXPECT_FALSE(pane().sheet.is_sheet);
    EXPECT_EQ(sheet_bar_h(app(), pane()), 0);
}

TEST_F(Sheets, EditsThatMakeOrTakeAwayPagesTurnADocumentIntoSheetsAndBackAsAFreshLookWould)
{
    // A document of headings alone, which is no sheet until it holds a page, and whose pages are not looked
    // for again after an edit that makes or changes none.
    start_with("# One\n\n# Two\n\n## Three\n", "headings.md");
    Document& doc = buffer().doc;
    // Holds the pane's pages against a new search of the document after each edit, by number and
    // by node. A failed ASSERT leaves only this lambda, protecting the indexing below it, while
    // the remaining steps still run.
    const auto expect_as_fresh = [&](const char* step) {
        run_frames();
        const std::vector<SheetPage> fresh = sheet_pages(doc);
        EXPECT_EQ(pane().sheet.is_sheet, !fresh.empty()) << step;
        ASSERT_EQ(pane().sheet.pages.size(), fresh.size()) << step;
        for (std::size_t page = 0; page < fresh.size(); ++page)
            EXPECT_EQ(pane().sheet.pages[page].node, fresh[page].node) << step;
    };
    const auto heading = [&] {
        for (const NodeView node : TreeWalk(doc, doc.root))
            if (node.kind == NodeKind::Heading)
                return node.id;
        return kNoNode;
    };
    // The index decides the outcome: at 0 the page leads the document and makes it a sheet, while
    // at 1, behind the paragraph, it does not.
    const auto add_page = [&](std::size_t index) {
        const NodeId page = doc.create(NodeKind::Page);
        doc.edit(page).set_width(300);
        doc.edit(page).set_height(400);
        doc.insert_child(doc.root, index, page);
        return page;
    };
    expect_as_fresh("headings alone");
    doc.edit(heading()).spans.front().text = "Once more";
    expect_as_fresh("a heading typed into");
    const NodeId page = add_page(0);
    expect_as_fresh("a page before them");
    EXPECT_TRUE(pane().sheet.is_sheet);
    // Widening changes a page without adding or removing one, so the list must still name the same
    // node.
    doc.edit(page).set_width(500);
    expect_as_fresh("the page widened");
    doc.detach(page);
    expect_as_fresh("the page taken away");
    EXPECT_FALSE(pane().sheet.is_sheet);
    // A page behind a paragraph makes no sheet, until the paragraph goes.
    const NodeId words = doc.create(NodeKind::Paragraph);
    doc.append_text(words, "Words.");
    doc.insert_child(doc.root, 0, words);
    add_page(1);
    expect_as_fresh("a page behind a paragraph");
    EXPECT_FALSE(pane().sheet.is_sheet);
    doc.detach(words);
    expect_as_fresh("the paragraph taken away");
    EXPECT_TRUE(pane().sheet.is_sheet);
}

TEST_F(Sheets, ThePicturesOfThePagesAreFoundBesideTheDocument)
{
    start_with(page_document(2), "plates.md");
    command("grid");
    const PositionedImage& page = pane().sheet.layout.images.at(0);
    // The middle of the first picture, carried from layout to window coordinates by taking off the
    // scroll and adding the view's origin. The sideways scroll is kept in the sheet and the
    // vertical one in the pane.
    const int x = pane().view_x + static_cast<int>(page.x + page.w / 2 - pane().sheet.scroll_x);
    const int y = pane().view_y + static_cast<int>(page.y + page.h / 2 - pane().scroll_y);
    // Drawn again right before reading, since SDL_RenderReadPixels returns what the render target
    // holds at that moment.
    draw_panes(app());
    const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, nullptr));
    Uint8 red = 0;
    Uint8 green = 0;
    Uint8 blue = 0;
    ASSERT_TRUE(SDL_ReadSurfacePixel(shot.get(), x, y, &red, &green, &blue, nullptr));
    EXPECT_NE(std::tuple(red, green, blue), std::tuple(255, 255, 255));  // the picture, not the blank page
}

TEST_F(Sheets, CommandsTurnAndJumpWithinThePages)
{
    start_with(page_document(10), "plates.md");
    command("mode:single");
    EXPECT_EQ(pane().sheet.settings.fit, SheetFit::Page);
    struct Case {
        const char* word;
        int page;
    };
    // The cases run in order and build on each other: "next" goes from 3 to 4 and "prev" back to
    // 3, and after "last" another "next" stays at 9. Numbers out of range are held to the ends, so
    // 0 and -3 give the first page and 999 the last. In "12x" the leading 12 counts and is held to
    // 9.
    for (const Case& c : {Case{"page:4", 3}, Case{"next", 4}, Case{"prev", 3}, Case{"last", 9},
                          Case{"next", 9}, Case{"page:0", 0}, Case{"page:12x", 9}, Case{"page:-3", 0},
                          Case{"page:x", 0}, Case{"page:999", 9}, Case{"first", 0}}) {
        command(c.word);
        EXPECT_EQ(sheet_current(app(), pane()), c.page) << c.word;
    }
}

TEST_F(Sheets, ZoomPercentagesAreHeldWithinTheirRange)
{
    start_with(page_document(2), "plates.md");
    struct Case {
        const char* word;
        float zoom;
    };
    // The order matters here too: 0, -50 and "abc" are ignored and leave the 1.5 set by the first
    // case. Numbers above zero are held to the limits instead: 1 percent would be 0.01 and becomes
    // 0.05, and 5000 percent would be 50 and becomes 16.
    for (const Case& c : {Case{"zoom:150", 1.5f}, Case{"zoom:0", 1.5f}, Case{"zoom:-50", 1.5f},
                          Case{"zoom:abc", 1.5f}, Case{"zoom:1", 0.05f}, Case{"zoom:5000", 16}}) {
        command(c.word);
        EXPECT_FLOAT_EQ(pane().sheet.settings.zoom, c.zoom) << c.word;
    }
    EXPECT_EQ(pane().sheet.settings.fit, SheetFit::Zoom);
}

TEST_F(Sheets, TheGridReturnsToTheArrangementBeforeIt)
{
    start_with(page_document(6), "plates.md");
    command("mode:spread");
    command("grid");
    EXPECT_EQ(pane().sheet.settings.mode, SheetMode::Grid);
    command("next");
    command("next");
    const int picked = sheet_current(app(), pane());
    command("grid");
    EXPECT_EQ(pane().sheet.settings.mode, SheetMode::Spread);
    EXPECT_EQ(pane().sheet.settings.fit, SheetFit::Page);
    const std::vector<int>& slot_of = pane().sheet.layout.page_slot;
    // Slots are compared rather than pages, because a spread can hold two pages and the current
    // one need not be the very page picked in the grid.
    EXPECT_EQ(slot_of.at(static_cast<std::size_t>(sheet_current(app(), pane()))),
              slot_of.at(static_cast<std::size_t>(picked)));  // the spread that holds the pick
}

TEST_F(Sheets, ThePageReachedIsRememberedForTheAddressItself)
{
    const std::string first = dirs.write("first.md", page_document(5, "a"));
    const std::string second = dirs.write("second.md", page_document(5, "b"));
    start(first);
    command("mode:single");
    command("page:4");
    // Written out before leaving, and again after the second document, so that the file read below
    // holds an entry for each address. The first keeps its page although the second has since been
    // moved to another.
    flush_sheet_memories(app(), true);

    navigate_to_url(app(), second);
    run_frames(2);
    EXPECT_TRUE(pane().sheet.memory_key.ends_with("second.md")) << pane().sheet.memory_key;
    command("page:2");
    flush_sheet_memories(app(), true);

    const SheetMemories memories = parse_sheet_memories(read_file(pages_conf_path()).bytes);
    ASSERT_EQ(memories.size(), 2u);
    EXPECT_TRUE(memories[0].address.ends_with("first.md"));
    EXPECT_EQ(memories[0].memory.page, 3);

    // Coming back has to restore both the arrangement and the page, with no command given after
    // the navigation.
    navigate_to_url(app(), first);
    run_frames(3);
    EXPECT_EQ(pane().sheet.settings.mode, SheetMode::Single);
    EXPECT_EQ(sheet_current(app(), pane()), 3);
}

TEST_F(Sheets, AClickOnASideQuarterTurns)
{
    start_with(page_document(4), "plates.md");
    command("mode:single");
    const Pane& sheets = pane();
    const int y = sheets.view_y + sheets.view_h / 2;
    const int right = sheets.view_x + sheets.view_w - 30;
    const int view = app().focus;
    // The click near the right edge turns from page 0 to 1 and the one in the middle turns
    // nothing, so 1 is expected after both. Had the middle turned as well, the page would be 2 or
    // 0.
    for (int x : {right, sheets.view_x + sheets.view_w / 2}) {
        ASSERT_TRUE(sheet_pointer_down(app(), view, x, y));
        EXPECT_TRUE(sheet_pointer_up(app(), x, y));
        run_frames();
    }
    EXPECT_EQ(sheet_current(app(), pane()), 1);
    // A press that moves pans, and does not turn.
    ASSERT_TRUE(sheet_pointer_down(app(), view, right, y));
    EXPECT_TRUE(sheet_pointer_motion(app(), right - 20, y));
    EXPECT_TRUE(sheet_pointer_up(app(), right - 20, y));
    run_frames();
    EXPECT_EQ(sheet_current(app(), pane()), 1);
}

}  // namespace
}  // namespace quorvel::app
