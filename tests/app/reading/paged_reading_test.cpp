#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "app/app_fixture.h"
#include "app/drawing/pane_drawing.h"
#include "app/input/navigation_keys.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/reading/page_bar.h"
#include "app/reading/paged_view.h"
#include "app/reading/paged_window.h"
#include "app/shell/command_line.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_pacing.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/text_zoom.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/caret.h"
#include "document/links.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/caret_motion.h"
#include "editing/text_editing.h"
#include "layout/caret_geometry.h"
#include "layout/piece_glyphs.h"

namespace quorvel::app {
namespace {

std::string long_text(int paragraphs)
{
    std::string text = "# A long read\n\n";
    for (int i = 0; i < paragraphs; ++i)
        text += "Paragraph " + std::to_string(i) +
                " tells of the lighthouse and the sea, with words enough to fill a few lines of a page.\n\n";
    return text;
}

/// Each over the whole pages, and over a view that holds a window of them alone.
class PagedReading : public AppFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override { pages_in_windows = GetParam(); }

    Pane& pane() { return focused_pane(app()); }
};

/// A pane with pages but no App behind it, for the arithmetic of spreads.
Pane pane_with_pages(int pages, int columns, float scroll)
{
    Pane pane;
    pane.paged_live = true;
    pane.pages.spread_columns = columns;
    pane.pages.spread_height = 100;
    pane.pages.whole_map.columns = columns;
    for (int page = 0; page < pages; ++page)
        pane.pages.whole_map.pages.push_back({0, 0, static_cast<std::uint32_t>(300 * page)});
    pane.pages.whole_map.glyph_count = static_cast<std::uint32_t>(300 * pages);
    pane.scroll_y = scroll;
    return pane;
}

TEST(Spreads, TellThePagesInSightAndHowFarTheReaderIs)
{
    struct Case {
        int pages;
        int columns;
        float scroll;
        PageStatus status;
    };
    for (const Case& c : {
             Case{5, 2, 0, {1, 2, 5, 1, 12, 40}},
             Case{5, 2, 200, {5, 5, 5, 10, 12, 100}},
             Case{5, 1, 140, {2, 2, 5, 3, 12, 40}},  // 1.4 spreads is spread 1
             Case{5, 1, 160, {3, 3, 5, 5, 12, 60}},  // 1.6 is spread 2
             Case{0, 1, 0, {1, 1, 1, 1, 1, 0}},
         }) {
        const Pane pane = pane_with_pages(c.pages, c.columns, c.scroll);
        EXPECT_EQ(page_status(pane), c.status) << c.pages << " pages, scrolled to " << c.scroll;
    }
    EXPECT_EQ(spread_at(pane_with_pages(5, 1, 0), 160), 1u);
    EXPECT_EQ(spread_at(pane_with_pages(5, 1, 0), 9999), 4u);
    Pane unpaged = pane_with_pages(5, 1, 300);
    unpaged.paged_live = false;
    EXPECT_EQ(page_status(unpaged), PageStatus{});
}

TEST_P(PagedReading, TurnsBySpreadsWithinTheDocument)
{
    start_with(long_text(80));
    press(SDLK_F8);
    ASSERT_TRUE(pane().paged_live);
    const unsigned spreads = spread_count(pane());
    ASSERT_GT(spreads, 2u);

    EXPECT_FALSE(page_turn(app(), pane(), -1));
    EXPECT_TRUE(page_turn(app(), pane(), 1));
    EXPECT_EQ(pane().scroll_y, spread_scroll(pane(), 1));
    EXPECT_TRUE(page_turn(app(), pane(), -3));
    EXPECT_EQ(pane().scroll_y, 0);

    page_goto_spread(app(), pane(), 99999);
    EXPECT_EQ(nearest_spread(pane()), spreads - 1);
    const double last = pane().scroll_y;
    EXPECT_FALSE(page_turn(app(), pane(), 1));
    EXPECT_EQ(pane().scroll_y, last);
    EXPECT_EQ(page_status(pane()).percent, 100);
}

// A letter in pages lays out the piece of the column that it reached and takes every other over with the
// glyphs that it holds: no room for the whole document's glyphs is kept for the next letter, only that of the
// pieces' lines, and at rest the glyphs are held once, by the pieces of the view's column, beside the window
// of spreads placed from them.
TEST_P(PagedReading, ALetterInPagesKeepsNoRoomOfTheWholeDocumentAndHoldsItsGlyphsOnce)
{
    if (!GetParam())
        GTEST_SKIP() << "the whole pages are the reference the window is held to";
    // Paragraphs without a heading, each a piece of its own.
    const std::string heading = "# A long read\n\n";
    start_with(long_text(300).substr(heading.size()));
    press(SDLK_F8);
    ASSERT_TRUE(pane().paged_live);
    press(SDLK_END, SDL_KMOD_CTRL);
    const auto* pages = dynamic_cast<const ColumnPages*>(pane().pages.column.get());
    ASSERT_NE(pages, nullptr);
    ASSERT_FALSE(pages->column().piece_lines.empty());
    const PieceGlyphs* first_held = pages->column().piece_lines.front().glyphs.get();
    const std::size_t taken_over = app().layout.work().pieces_taken_over;
    type("a");
    EXPECT_FALSE(app().layout.keeps_whole_room());
    type("b");
    EXPECT_FALSE(app().layout.keeps_whole_room());
    // The room of the pieces' lines of the column each letter spends is the next column's.
    EXPECT_TRUE(app().layout.keeps_room_of_pieces());
    EXPECT_TRUE(plain_text(doc_of(app(), pane()), pane().sel.active.node).ends_with("page.ab"));
    EXPECT_GT(app().layout.work().pieces_taken_over, taken_over + 2 * 250);

    pages = dynamic_cast<const ColumnPages*>(pane().pages.column.get());
    ASSERT_NE(pages, nullptr);
    const LayoutResult& column = pages->column();
    // The first paragraph's glyphs are those it held before the letters, not a copy of them.
    ASSERT_FALSE(column.piece_lines.empty());
    EXPECT_EQ(column.piece_lines.front().glyphs.get(), first_held);
    // Every glyph is held by one piece of the column, and by no list of the column's own.
    std::size_t held = 0;
    std::size_t bytes = 0;
    for (const PieceLines& piece : column.piece_lines) {
        ASSERT_TRUE(piece.glyphs);
        EXPECT_EQ(piece.glyphs->size(), piece.glyph_count);
        held += piece.glyphs->size();
        bytes += piece.glyphs->bytes_held();
    }
    EXPECT_EQ(column.glyphs.size(), 0u);
    EXPECT_EQ(held, pane().pages.map().glyph_count);
    // Packed, as the pieces hold every glyph of the document: a glyph of prose in a few bytes, not 40.
    EXPECT_LT(static_cast<double>(bytes) / static_cast<double>(held), 3.0) << bytes << " for " << held;
    // The view's layout holds the spreads around the one in sight alone.
    EXPECT_TRUE(pane().layout.partial);
    EXPECT_LT(pane().layout.glyphs.size(), held / 4);
    // Every paragraph of the document is kept set in pages, so that a width step places it again, each in
    // what that reads back: where the piece has its glyphs and its lines' depths and placing, not a view's
    // room for glyphs and offsets.
    const std::size_t paragraphs = app().layout.work().paragraphs_kept;
    ASSERT_GT(paragraphs, 290u);
    const double per_paragraph =
        static_cast<double>(app().layout.bytes_of_set_paragraphs()) / static_cast<double>(paragraphs);
    // Some ten lines a paragraph here: a record that kept a view's room beside them held over 900 bytes.
    EXPECT_LT(per_paragraph, 880.0) << app().layout.bytes_of_set_paragraphs() << " for " << paragraphs;

    // At rest the room of the pieces stays the next letter's while the view shows pages, and the loop is not
    // woken to let it go; once the view leaves pages, it is let go.
    const Ticks typed = app().last_event;
    let_go_of_layout_room_at_rest(app(), typed + 1500);
    EXPECT_FALSE(app().layout.keeps_whole_room());
    EXPECT_TRUE(app().layout.keeps_room_of_pieces());
    app().relayout = false;
    app().blink_start = app().status_until = typed + 3000;
    EXPECT_GT(time_to_next_frame(app(), typed + 3000), 1);
    press(SDLK_F8);
    ASSERT_FALSE(pane().paged_live);
    EXPECT_FALSE(app().layout.keeps_room_of_pieces());
}

// Among many tables the pieces add records of their own to the column's lists, its column handles among
// them: the room of those lists in the column each letter spends is the next column's too, while typing
// goes on, so that a letter writes them into memory it has.
TEST_P(PagedReading, ALetterAmongTablesInPagesKeepsTheRoomOfTheColumnsBoxesForTheNext)
{
    if (!GetParam())
        GTEST_SKIP() << "the whole pages are the reference the window is held to";
    std::string text;
    for (int table = 0; table < 600; ++table)
        text += "| a" + std::to_string(table) + " | b |\n|---|---|\n| c | d |\n\n";
    start_with(text + "The end.\n");
    press(SDLK_F8);
    ASSERT_TRUE(pane().paged_live);
    press(SDLK_END, SDL_KMOD_CTRL);
    type("a");
    type("b");
    EXPECT_TRUE(app().layout.keeps_room_of_pieces());
    // Each table's column handle at least, in the lists of a column of them.
    EXPECT_GE(app().layout.boxes_kept_for_pieces(), std::size_t{600});
    EXPECT_TRUE(plain_text(doc_of(app(), pane()), pane().sel.active.node).ends_with("end.ab"));

    // Kept across a rest in pages, and let go as the document closes.
    let_go_of_layout_room_at_rest(app(), app().last_event + 1500);
    EXPECT_TRUE(app().layout.keeps_room_of_pieces());
    EXPECT_GE(app().layout.boxes_kept_for_pieces(), std::size_t{600});
    close_tab(app(), buffer().id);
    run_frames();
    // The page left in its place is shown in pages: its next letter finds no room, and the closed
    // document's lines hold none of its glyphs.
    ASSERT_TRUE(pane().paged_live);
    EXPECT_FALSE(app().layout.keeps_room_of_pieces());
    EXPECT_EQ(app().layout.boxes_kept_for_pieces(), std::size_t{0});
}

TEST_P(PagedReading, PageKeysLeaveTheCaretWhereItIsWhenNoPageTurns)
{
    start_with(long_text(2));
    press(SDLK_F8);
    ASSERT_TRUE(pane().paged_live);
    ASSERT_EQ(spread_count(pane()), 1u);
    press(SDLK_END, SDL_KMOD_CTRL);
    press(SDLK_LEFT);
    press(SDLK_LEFT);
    const Selection before = pane().sel;
    for (const SDL_Keycode key : {SDLK_PAGEDOWN, SDLK_PAGEUP}) {
        press(key);
        EXPECT_EQ(pane().sel, before) << SDL_GetKeyName(key);
    }
}

TEST_P(PagedReading, LeavingAndComingBackKeepsThePlace)
{
    start_with(long_text(80));
    press(SDLK_F8);
    page_turn(app(), pane(), 3);
    run_frames();

    press(SDLK_F8);
    EXPECT_FALSE(pane().paged_live);
    EXPECT_GT(pane().scroll_y, 0);
    press(SDLK_F8);
    ASSERT_TRUE(pane().paged_live);
    EXPECT_EQ(nearest_spread(pane()), 3u);
}

/// The text that the spread's first page opens with.
Caret first_text_in_sight(const Pane& pane)
{
    const double top = pane.scroll_y;
    const PositionedGlyph* first = nullptr;
    for (const PositionedGlyph& glyph : pane.layout.glyphs)
        if (glyph.node != kNoNode && glyph.y >= top && glyph.y < top + pane.pages.spread_height &&
            glyph.x < pane.pages.column_pitch && (!first || glyph.y < first->y))
            first = &glyph;
    return first ? Caret{first->node, first->span, first->offset} : Caret{};
}

TEST_P(PagedReading, ARunOfZoomStepsKeepsTheTextReadOnThePageShown)
{
    start_with(long_text(400));
    press(SDLK_F8);
    // The second page, whose top edge the foot of the first page's text lies as near to as its own text.
    ASSERT_TRUE(page_turn(app(), pane(), 1));
    run_frames();
    const auto on_page = [&](const Caret& caret) {
        const std::optional<float> y = caret_doc_y(app(), pane(), caret);
        return y && *y >= pane().scroll_y && *y < pane().scroll_y + pane().pages.spread_height;
    };

    // Each step pages the text anew, and the page that holds what was read begins earlier than it.
    const Caret read = first_text_in_sight(pane());
    ASSERT_NE(read.node, kNoNode);
    for (const int step : {1, -1, -1, -1, -1, -1, 1, 1, 1}) {
        zoom_in_target(app(), ZoomTarget::View, kNoView, step);
        run_frames();
        ASSERT_TRUE(pane().paged_live);
        EXPECT_TRUE(on_page(read)) << "at " << zoom_percent_of(app(), ZoomTarget::View, kNoView) << " %";
    }

    // A page turned is a new place to keep.
    ASSERT_TRUE(page_turn(app(), pane(), 1));
    run_frames();
    const Caret turned_to = first_text_in_sight(pane());
    for (const int step : {-1, -1}) {
        zoom_in_target(app(), ZoomTarget::View, kNoView, step);
        run_frames();
        EXPECT_TRUE(on_page(turned_to)) << "at " << zoom_percent_of(app(), ZoomTarget::View, kNoView) << " %";
    }
}

TEST_P(PagedReading, AChangeOfSizeKeepsThePageAndTheLastPageStaysTheLast)
{
    const CliOptions window;
    const auto on_page = [&](const Caret& caret) {
        const std::optional<float> y = caret_doc_y(app(), pane(), caret);
        return y && spread_at(pane(), *y) == nearest_spread(pane());
    };
    struct Case {
        const char* what;
        unsigned spread;  ///< Where the reader is; past the end for the last.
    };
    for (const Case& each : {Case{"a page in the middle", 20}, Case{"the last page", 99999}}) {
        start_with(long_text(400));
        press(SDLK_F8);
        page_goto_spread(app(), pane(), each.spread);
        run_frames();
        ASSERT_TRUE(pane().paged_live);
        ASSERT_GT(spread_count(pane()), 30u);
        const Caret read = first_text_in_sight(pane());
        const Caret last = last_shown(pane())->caret;
        // The caret is elsewhere, as after an undo: a new size is no reason to go to it.
        move_to_document_start(doc_of(app(), pane()), pane().sel.active);
        pane().sel.anchor = pane().sel.active;

        for (const int taller : {-1, 1, 37, -60, 0}) {
            SDL_SetWindowSize(app().window, window.width, window.height + taller);
            run_frames(2);
            ASSERT_TRUE(pane().paged_live);
            const std::string what =
                std::string(each.what) + ", the window " + std::to_string(taller) + " px taller";
            if (each.spread < spread_count(pane())) {
                EXPECT_TRUE(on_page(read)) << what;
            } else {
                EXPECT_EQ(nearest_spread(pane()) + 1, spread_count(pane())) << what;
                EXPECT_TRUE(on_page(last)) << what;
            }
        }
    }
}

/// Whether the spread's left page opens with something other than text and the right page does not.
bool left_page_opens_with_a_sheet(const Pane& pane)
{
    const double top = pane.scroll_y;
    const double bottom = top + pane.pages.spread_height;
    const PositionedGlyph* left = nullptr;
    const PositionedGlyph* right = nullptr;
    for (const PositionedGlyph& glyph : pane.layout.glyphs) {
        if (glyph.y < top || glyph.y >= bottom)
            continue;
        const PositionedGlyph*& first = glyph.x < pane.pages.column_pitch ? left : right;
        if (!first || glyph.y < first->y)
            first = &glyph;
    }
    constexpr double kSheetRoom = 150;
    return left && right && left->y - top > kSheetRoom && right->y - top < kSheetRoom;
}

TEST_P(PagedReading, LeavingASpreadThatOpensWithASheetShowsTheSheetAtTheTop)
{
    // Where the sheet falls depends on how much text comes before it; try until it opens a left page.
    for (int before = 0; before < 16; ++before) {
        start_with(long_text(before) + ":::page src=plate.png width=480 height=270\n\n" + long_text(20));
        app().view_settings.page_columns = 2;
        press(SDLK_F8);
        ASSERT_TRUE(pane().paged_live);
        for (unsigned spread = 1; spread < spread_count(pane()); ++spread) {
            page_goto_spread(app(), pane(), spread);
            run_frames();
            if (!left_page_opens_with_a_sheet(pane()))
                continue;

            // Neither the right page's first line, the nearest text to the corner, nor the text below the
            // sheet is what the spread opened with.
            press(SDLK_F8);
            ASSERT_FALSE(pane().paged_live);
            ASSERT_EQ(pane().layout.images.size(), 1u);
            const PositionedImage& sheet = pane().layout.images.front();
            EXPECT_GE(sheet.y, pane().scroll_y) << "after " << before << " paragraphs";
            EXPECT_LT(sheet.y, pane().scroll_y + pane().view_h / 2.0) << "after " << before << " paragraphs";
            return;
        }
    }
    FAIL() << "no spread opened with the sheet on its left page";
}

TEST_P(PagedReading, SettingTheModeItHasFixesItQuietly)
{
    start_with(long_text(3));
    run_frames();
    app().relayout = false;
    set_paged(app(), pane(), false);
    EXPECT_EQ(pane().paged, false);
    EXPECT_FALSE(app().relayout);
}

TEST_P(PagedReading, PageBarAndEdgesTurnThePages)
{
    start_with(long_text(80));
    press(SDLK_F8);
    const Pane& paged = pane();
    const int bar_y = paged.view_y + paged.view_h + page_bar_h(app()) / 2;
    const int middle_y = paged.view_y + paged.view_h / 2;
    const int view = app().focus;

    EXPECT_EQ(page_view_at(app(), paged.view_x + 5, bar_y), view);
    EXPECT_STREQ(page_help_key(app(), view, paged.view_x + paged.view_w / 2, bar_y), "@page-bar");
    EXPECT_STREQ(page_help_key(app(), view, paged.view_x + 2, middle_y), "@page-edge");

    // The back button and the left edge are consumed on the first spread without moving.
    EXPECT_TRUE(page_pointer_down(app(), view, paged.view_x + 2, middle_y));
    EXPECT_EQ(nearest_spread(paged), 0u);
    EXPECT_TRUE(page_pointer_down(app(), view, paged.view_x + paged.view_w - 2, middle_y));
    EXPECT_EQ(nearest_spread(paged), 1u);
    EXPECT_FALSE(page_pointer_down(app(), view, paged.view_x + paged.view_w / 2, middle_y));

    // Dragging the marker past the track's end stops at the last spread.
    const int next_x = paged.view_x + paged.view_w - page_bar_h(app()) - 20;
    EXPECT_TRUE(page_pointer_down(app(), view, paged.view_x + paged.view_w / 2, bar_y - 2));
    EXPECT_EQ(app().page_drag, view);
    EXPECT_TRUE(page_pointer_drag(app(), next_x + 9999, 0));
    EXPECT_EQ(nearest_spread(paged), spread_count(paged) - 1);
    page_pointer_up(app());
    EXPECT_FALSE(page_pointer_drag(app(), paged.view_x, 0));
}

INSTANTIATE_TEST_SUITE_P(Pages, PagedReading, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "InAWindowOfThem" : "Whole";
});

class FootnoteStrip : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    void start_with_notes()
    {
        std::string text = "Paragraph with a note[^far] and another[^near].\n\n";
        text += long_text(60);
        text += "[^far]: The far note, which explains a great deal.\n\n[^near]: The near note.\n";
        start_with(text);
        app().view_settings.footnotes = true;
        run_frames();
        draw_panes(app());
    }

    float strip_middle_y()
    {
        const FootnoteOverlay& overlay = pane().footnotes;
        return overlay.top + overlay.height / 2;
    }
};

TEST_F(FootnoteStrip, ShowsTheNotesOfTheMarksInSight)
{
    start_with_notes();
    const FootnoteOverlay& overlay = pane().footnotes;
    ASSERT_GT(overlay.height, 0);
    EXPECT_EQ(overlay.keys, (std::vector<std::string>{"far", "near"}));
    EXPECT_LE(overlay.height, 0.4f * static_cast<float>(pane().view_h) + 1);
    EXPECT_TRUE(in_footnote_overlay(app(), app().focus, 10, strip_middle_y()));
    EXPECT_FALSE(in_footnote_overlay(app(), app().focus, 10, overlay.top - 1));

    app().view_settings.footnotes = false;
    draw_panes(app());
    EXPECT_EQ(pane().footnotes.height, 0);
    EXPECT_FALSE(in_footnote_overlay(app(), app().focus, 10, strip_middle_y()));
}

TEST_F(FootnoteStrip, APressOnANoteTakesTheCaretToIt)
{
    start_with_notes();
    const FootnoteOverlay& overlay = pane().footnotes;
    ASSERT_GT(overlay.height, 0);
    const OverlayColumn& column = overlay.strip.columns.front();
    EXPECT_TRUE(
        click_footnote_overlay(app(), app().focus, column.x + 5, overlay.top + overlay.strip.pad + 2));
    EXPECT_EQ(pane().sel.active, jump_to_href(buffer().doc, "#fn:far"));
}

TEST_F(FootnoteStrip, GivesWayToACaretInSightOnly)
{
    start_with_notes();
    ASSERT_FALSE(browsing(app()));
    const auto caret_at = [this](float view_y) {
        return *nearest_caret(pane().layout, 20, pane().scroll_y + view_y);
    };

    const Caret near_the_foot = caret_at(static_cast<float>(pane().view_h) - 4);
    pane().sel = {near_the_foot, near_the_foot};
    draw_panes(app());
    EXPECT_EQ(pane().footnotes.height, 0);

    const Caret far_below = caret_at(static_cast<float>(pane().view_h) * 3);
    pane().sel = {far_below, far_below};
    draw_panes(app());
    EXPECT_GT(pane().footnotes.height, 0);
}

TEST_F(FootnoteStrip, KeptThroughEditsIsTheStripLaidOutAfresh)
{
    start_with_notes();
    // A glyph's node is told by the note it stands in and its place below that note's copy, as a strip kept
    // through edits holds copies of other ids than one laid out afresh.
    const auto glyphs_of = [this] {
        const FootnoteColumns& strip = pane().footnotes.strip;
        const NodeIdsView copies = strip.doc.get(strip.doc.root).children;
        const auto note_of = [&](NodeId node) {
            NodeId copy = node;
            while (copy != kNoNode && strip.doc.get(copy).parent != strip.doc.root)
                copy = strip.doc.get(copy).parent;
            const auto index = static_cast<std::size_t>(std::ranges::find(copies, copy) - copies.begin());
            return std::pair(index < strip.notes.size() ? strip.notes[index].id : kNoNode, node - copy);
        };
        std::vector<std::tuple<char32_t, FontRole, float, double, std::pair<NodeId, NodeId>, std::uint32_t,
                               std::uint32_t>>
            glyphs;
        for (const PositionedGlyph& glyph : strip.layout.glyphs)
            glyphs.emplace_back(glyph.code_point, glyph.role, glyph.x, glyph.y, note_of(glyph.node),
                                glyph.span, glyph.offset);
        return glyphs;
    };
    std::mt19937 random(87);
    for (int step = 0; step < 60; ++step) {
        // A letter put in or taken out, or a block split, in the paragraph that refers to the notes, in
        // either note, or in a block between.
        Document& doc = buffer().doc;
        const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
        const std::size_t places[] = {0, 1, blocks.size() / 2, blocks.size() - 2, blocks.size() - 1};
        const NodeId block = blocks[places[random() % std::size(places)]];
        Caret caret = caret_at_end(doc.get(block));
        switch (random() % 5) {
        case 0: split_block(doc, caret); break;
        case 1: delete_backward(doc, caret); break;
        default: insert_text(doc, caret, step % 2 ? "x" : " more words"); break;
        }
        note_edit(app(), buffer());
        app().relayout = true;
        const std::uint64_t generation = pane().layout.generation;
        run_frames();
        draw_panes(app());
        ASSERT_NE(pane().layout.generation, generation) << "step " << step;
        ASSERT_GT(pane().footnotes.height, 0) << "step " << step;
        const auto kept = glyphs_of();
        pane().footnotes.look_changed = true;
        draw_panes(app());
        ASSERT_EQ(kept, glyphs_of()) << "step " << step;
    }
}

TEST_F(FootnoteStrip, TheReferencesFoundAgainAfterEachChangeAreThoseFoundAfresh)
{
    // One paragraph of many references, a short one of a few, and their notes far below, some of them
    // missing; letters typed at the start, notes taken away, given other labels or given back, and scrolling.
    std::string text = "Words";
    for (int n = 0; n < 400; ++n)
        text += " w" + std::to_string(n) + "[^n" + std::to_string(n % 300) + "]";
    text += ".\n\nA few[^n3] more[^N4] and[^gone].\n\n" + long_text(40);
    for (int n = 0; n < 300; n += n % 7 == 6 ? 2 : 1)
        text += "[^n" + std::to_string(n) + "]: Note " + std::to_string(n) + ".\n\n";
    start_with(text);
    app().view_settings.footnotes = true;
    run_frames();
    draw_panes(app());
    ASSERT_FALSE(pane().footnotes.seen.met.empty());

    const auto notes_of = [](const VisibleNotes& notes) {
        std::vector<std::tuple<std::string, double, double>> rows;
        for (std::size_t i = 0; i < notes.keys.size(); ++i)
            rows.emplace_back(notes.keys[i], notes.lines.at(i).top, notes.lines.at(i).bottom);
        return rows;
    };
    std::mt19937 random(87);
    std::vector<std::pair<NodeId, std::string>> taken;  // Notes given another label, with their own.
    for (int step = 0; step < 80; ++step) {
        Document& doc = buffer().doc;
        const NodeId first = doc.get(doc.root).children.front();
        switch (random() % 6) {
        case 0: {
            // A note takes another label, so that the keys that named it name nothing.
            std::vector<NodeId> notes;
            for (const NodeView node : TreeWalk(doc, doc.root))
                if (node.kind == NodeKind::Footnote)
                    notes.push_back(node.id);
            ASSERT_FALSE(notes.empty());
            const NodeId note = notes[random() % notes.size()];
            taken.emplace_back(note, doc.get(note).label().str());
            doc.edit(note).set_label("elsewhere" + std::to_string(step));
            break;
        }
        case 1:
            if (!taken.empty()) {
                doc.edit(taken.back().first).set_label(taken.back().second);
                taken.pop_back();
            }
            break;
        case 2:
            scroll_view_to(app(), pane(), pane().scroll_y + static_cast<double>(random() % 200) - 60);
            break;
        default: {
            Caret caret{.node = first};
            if (step % 3 == 0)
                delete_forward(doc, caret);
            else
                insert_text(doc, caret, step % 2 ? "x" : "more words ");
        }
        }
        note_edit(app(), buffer());
        app().relayout = true;
        run_frames();
        draw_panes(app());
        const auto found = notes_of(pane().footnotes.seen.notes);
        const std::vector<std::string> shown = pane().footnotes.keys;
        const auto strip = std::pair(pane().footnotes.height, pane().footnotes.strip.shown);
        // A frame of the same layout and band takes what it found as it stands.
        draw_panes(app());
        ASSERT_EQ(notes_of(pane().footnotes.seen.notes), found) << "step " << step;
        pane().footnotes.seen = {};
        draw_panes(app());
        ASSERT_EQ(notes_of(pane().footnotes.seen.notes), found) << "step " << step;
        ASSERT_EQ(pane().footnotes.keys, shown) << "step " << step;
        ASSERT_EQ(std::pair(pane().footnotes.height, pane().footnotes.strip.shown), strip) << "step " << step;
        // So does a frame of the same layout scrolled a line or two on.
        pane().scroll_y += 25.0 + step % 40;
        draw_panes(app());
        const auto moved = notes_of(pane().footnotes.seen.notes);
        pane().footnotes.seen = {};
        draw_panes(app());
        ASSERT_EQ(notes_of(pane().footnotes.seen.notes), moved) << "step " << step;
    }
}

}  // namespace
}  // namespace quorvel::app
