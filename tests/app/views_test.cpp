#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/drawing/hover_tooltip.h"
#include "app/drawing/overlay_canvas.h"
#include "app/drawing/pane_picture.h"
#include "app/drawing/status_line.h"
#include "app/drawing/status_pictures.h"
#include "app/drawing/text_count_job.h"
#include "app/drawing/ui_scale.h"
#include "app/held_clock.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/quote_marks.h"
#include "app/navigation/open_address.h"
#include "app/prompts/prompt.h"
#include "app/reading/paged_view.h"
#include "app/reading/paged_window.h"
#include "app/shell/command_line.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/side_panels.h"
#include "app/views/text_zoom.h"
#include "app/views/view_layout.h"
#include "app/views/view_modes.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/views/view_style.h"
#include "document/folds.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "import/format_choice.h"
#include "layout/caret_geometry.h"
#include "layout/drawing/window_copies.h"
#include "layout/engine/stop_check.h"
#include "layout/glyph_runs.h"
#include "support/quoting_thread.h"
#include "ui/bars/edit_bar.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

std::string long_text()
{
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += "Paragraph " + std::to_string(i) +
                " has enough words in it to be broken anew whenever the text grows or the view narrows.\n\n";
    return text;
}

class Views : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    /// Opens `text` and turns the main view to pages.
    Pane& open_in_pages(const std::string& text)
    {
        start_with(text);
        run_frames(2);
        press(SDLK_F8);
        run_frames(2);
        return app().panes[kMainView];
    }

    NodeId first(NodeKind kind)
    {
        for (const NodeView node : TreeWalk(buffer().doc, buffer().doc.root))
            if (node.kind == kind)
                return node.id;
        return kNoNode;
    }

    NodeId block_with(std::string_view text)
    {
        for (const NodeView node : TreeWalk(buffer().doc, buffer().doc.root))
            if (plain_text(buffer().doc, node.id) == text)
                return node.id;
        return kNoNode;
    }

    /// Opens a table of one row whose second cell holds `text`, and answers that cell and its length.
    std::pair<NodeId, std::size_t> open_long_cell(const std::string& text)
    {
        start_with("| a | b |\n|---|---|\n| a cell | " + text + " |\n");
        run_frames(2);
        NodeId cell = kNoNode;
        std::size_t length = 0;
        for (const NodeView node : TreeWalk(buffer().doc, buffer().doc.root))
            if (const std::size_t size = plain_text(buffer().doc, node.id).size(); size > length)
                std::tie(cell, length) = std::pair{node.id, size};
        return {cell, length};
    }

    /// How far below the top of the view the first line of a block stands.
    float line_on_screen(NodeId block)
    {
        return caret_doc_y(app(), pane(), {block}).value_or(-1000) - pane().scroll_y;
    }

    void scroll_to(float y)
    {
        pane().scroll_y = y;
        ensure_virtual_layout(app(), pane());
        run_frames();
    }

    /// The text at the top of the view: its block, the caret's offset there, and how far below the top of
    /// the view its line stands.
    struct TopOfView {
        std::string block;
        std::uint32_t offset = 0;
        double below = 0;
    };

    TopOfView top_of_view()
    {
        const ViewAnchor top = view_anchor_at(app(), pane(), 0, 0);
        return {plain_text(doc_of(app(), pane()), top.caret.node), top.caret.offset, top.offset};
    }

    /// The last block of text that begins in the lower half of the view.
    NodeId low_in_sight()
    {
        NodeId low = kNoNode;
        for (const LayoutBox& box : pane().layout.boxes)
            if (box.y > pane().scroll_y + pane().view_h / 2 && box.y < pane().scroll_y + pane().view_h - 40 &&
                !plain_text(buffer().doc, box.node).empty())
                low = box.node;
        return low;
    }

    /// How far below the top of the view the line of an anchor's caret now stands, against where it stood.
    float moved(const ViewAnchor& anchor)
    {
        return caret_doc_y(app(), pane(), anchor.caret).value_or(-1000) - pane().scroll_y - anchor.offset;
    }

    void expect_same_top(const TopOfView& seen, const TopOfView& expected, std::string_view what)
    {
        EXPECT_EQ(seen.block, expected.block) << what;
        EXPECT_EQ(seen.offset, expected.offset) << what;
        EXPECT_NEAR(seen.below, expected.below, 1) << what;
    }
};

TEST(TileTree, SharesTheSpaceWithinTheMinimumSizes)
{
    for (auto [width, ratio, first, second] :
         {std::tuple{300, 0.5f, 144, 144}, {300, 0.01f, 120, 168}, {112, 0.001f, 1, 99}, {1, 0.5f, 1, 0}}) {
        TileGeometry geometry;
        TileTree{{{.first = 1, .second = 2, .ratio = ratio}, {.view = 0}, {.view = 1}}}.calculate(
            0, {0, 0, width, 50}, 12, geometry);
        EXPECT_EQ(geometry.tiles[0].rect.w, first) << width;
        EXPECT_EQ(geometry.tiles[1].rect, (Rect{width - second, 0, second, 50})) << width;
    }
}

TEST_F(Views, BringAFarCaretIntoSightInOneLayoutAndStepNearItWithoutAnother)
{
    start_with(long_text());
    run_frames(2);
    ASSERT_TRUE(pane().layout.partial);
    pane().sel = selection_at({text_nodes(buffer().doc, buffer().doc.root)[300]});
    scroll_caret_into_view(app(), pane());
    // Found by laying out the band where it is, rather than the whole document; that band shows the view.
    EXPECT_TRUE(pane().layout.partial);
    const std::uint64_t band = pane().layout.generation;
    run_frames();
    EXPECT_EQ(pane().layout.generation, band);
    EXPECT_NEAR(*caret_doc_y(app(), pane(), pane().sel.active) - pane().scroll_y, pane().view_h - 40, 1);

    const std::uint64_t generation = pane().layout.generation;
    nav_move_line(app(), false);
    run_frames();
    EXPECT_EQ(pane().layout.generation, generation);
}

TEST_F(Views, BringAFarCaretDeepInALongSectionIntoSightWithoutALayoutOfTheWhole)
{
    std::string page = "<html><body><section><h2>Outer</h2><section><h3>Inner</h3>";
    for (int i = 0; i < 400; ++i)
        page += "<p>Paragraph " + std::to_string(i) + " has enough words in it to be broken anew.</p>";
    start_with(page + "</section></section></body></html>", "page.html");
    run_frames(2);
    ASSERT_TRUE(pane().layout.partial);
    const Document& doc = buffer().doc;
    const NodeId far = text_nodes(doc, doc.root)[380];
    ASSERT_EQ(doc.get(doc.get(far).parent).kind, NodeKind::Section);
    ASSERT_EQ(doc.get(doc.get(doc.get(far).parent).parent).kind, NodeKind::Section);
    pane().sel = selection_at({far});
    scroll_caret_into_view(app(), pane());
    EXPECT_TRUE(pane().layout.partial);
    run_frames();
    EXPECT_NEAR(*caret_doc_y(app(), pane(), pane().sel.active) - pane().scroll_y, pane().view_h - 40, 1);
}

TEST_F(Views, BringACaretInAFarRowOfALongTableIntoSight)
{
    std::string table = "|n|word|\n|-|-|\n";
    for (int row = 0; row < 3000; ++row)
        table += "|" + std::to_string(row) + "|ab|\n";
    start_with(table);
    run_frames(2);
    ASSERT_TRUE(pane().layout.partial);
    press(SDLK_END, SDL_KMOD_CTRL);
    EXPECT_TRUE(pane().layout.partial);
    type("cd");
    run_frames();
    EXPECT_NE(markup().find("| 2999 | abcd |\n"), std::string::npos);
    const std::optional<float> y = caret_doc_y(app(), pane(), pane().sel.active);
    ASSERT_TRUE(y);
    EXPECT_GT(*y, pane().scroll_y);
    EXPECT_LT(*y, pane().scroll_y + pane().view_h);
}

/// Words of about `bytes`, and a word of `count` letters in no order that a line's cuts fall in with.
std::string words_of(std::size_t bytes)
{
    std::string words;
    for (int word = 0; words.size() < bytes; ++word)
        words += word % 7 ? "words " : "harbour ";
    return words;
}

std::string letters_of(int count)
{
    std::string letters;
    for (int letter = 0; letter < count; ++letter)
        letters += static_cast<char>('a' + letter * 7 % 26);
    return letters;
}

TEST_F(Views, BringACaretFarDownALongCellIntoSightWithoutALayoutOfTheWhole)
{
    // A view's own layout breaks a long cell's lines only down to below its band, so a caret far down the
    // cell is found by a band whose rows are settled, which sets in glyphs only its own lines, and stands
    // where a layout of the whole puts it.
    const std::string words = words_of(400'000);
    const std::string letters = letters_of(300'000);
    for (const auto& [text, share] : {std::pair{&words, 0.3}, std::pair{&words, 0.8}, std::pair{&words, 1.0},
                                      std::pair{&letters, 0.5}, std::pair{&letters, 1.0}}) {
        const auto [cell, length] = open_long_cell(*text);
        ASSERT_TRUE(pane().layout.partial) << share;
        const auto offset = static_cast<std::uint32_t>(static_cast<double>(length) * share);
        if (share == 1.0)
            press(SDLK_END, SDL_KMOD_CTRL);
        else {
            pane().sel = selection_at({cell, 0, offset});
            scroll_caret_into_view(app(), pane());
        }
        EXPECT_TRUE(pane().layout.partial) << share;
        EXPECT_LT(pane().layout.glyphs.size(), 20'000u) << share;
        run_frames();
        const std::optional<double> shown = caret_doc_y(app(), pane(), pane().sel.active);
        ASSERT_TRUE(shown) << share;
        EXPECT_GT(*shown, pane().scroll_y) << share;
        EXPECT_LT(*shown, pane().scroll_y + pane().view_h) << share;
        force_full_pane_layout(app(), pane());
        const std::optional<double> whole = caret_doc_y(app(), pane(), pane().sel.active);
        ASSERT_TRUE(whole) << share;
        EXPECT_NEAR(*shown, *whole, 1e-3) << share;
    }
}

/// The glyphs of a node in a layout, by their span and offset.
std::map<std::pair<std::uint32_t, std::uint32_t>, PositionedGlyph> glyphs_of(const LayoutResult& layout,
                                                                             NodeId node)
{
    std::map<std::pair<std::uint32_t, std::uint32_t>, PositionedGlyph> glyphs;
    for (const PositionedGlyph& glyph : layout.glyphs)
        if (glyph.node == node)
            glyphs.emplace(std::pair{static_cast<std::uint32_t>(glyph.span), glyph.offset}, glyph);
    return glyphs;
}

TEST_F(Views, FindACaretFarDownAnUnsettledLongCellByBreakingOnlyTheLinesAroundItAndTheBand)
{
    // The cell's measure at its room kept where its lines begin every few thousand characters: a caret sent
    // far down it before its rows settled is found by breaking its lines from the start kept above it, and
    // the band there from the one above the band, rather than every line of the cell from its start. What is
    // set stands where a layout of the whole sets it, and so does what a letter typed there sets.
    const std::string words = words_of(800'000);
    const std::string letters = letters_of(600'000);
    for (const auto& [text, share] : {std::pair{&words, 0.8}, std::pair{&words, 1.0},
                                      std::pair{&letters, 0.8}, std::pair{&letters, 1.0}}) {
        const auto [cell, length] = open_long_cell(*text);
        ASSERT_TRUE(pane().layout.partial) << share;
        const std::size_t broken_before = app().layout.work().lines_broken_placing_cells;
        if (share == 1.0) {
            press(SDLK_END, SDL_KMOD_CTRL);
        } else {
            const auto offset = static_cast<std::uint32_t>(static_cast<double>(length) * share);
            pane().sel = selection_at({cell, 0, offset});
            scroll_caret_into_view(app(), pane());
        }
        const std::size_t broken = app().layout.work().lines_broken_placing_cells - broken_before;
        run_frames();
        for (const bool typed : {false, true}) {
            if (typed) {
                type("x");
                run_frames(2);
            }
            const std::optional<double> shown = caret_doc_y(app(), pane(), pane().sel.active);
            ASSERT_TRUE(shown) << share << typed;
            EXPECT_GT(*shown, pane().scroll_y) << share << typed;
            EXPECT_LT(*shown, pane().scroll_y + pane().view_h) << share << typed;
            const auto band = glyphs_of(pane().layout, cell);
            ASSERT_GT(band.size(), 100u) << share << typed;
            force_full_pane_layout(app(), pane());
            EXPECT_NEAR(*caret_doc_y(app(), pane(), pane().sel.active), *shown, 1e-6) << share << typed;
            const auto whole = glyphs_of(pane().layout, cell);
            std::size_t differ = 0;
            for (const auto& [place, glyph] : band) {
                const auto found = whole.find(place);
                differ += found == whole.end() || found->second.x != glyph.x || found->second.y != glyph.y;
            }
            EXPECT_EQ(differ, 0u) << share << typed;
            if (typed)
                continue;
            std::set<double> lines;
            for (const auto& [place, glyph] : whole)
                lines.insert(glyph.y);
            EXPECT_LT(broken, lines.size() / 10) << share << " of " << lines.size();
            // The view's next layouts are its own again.
            app().relayout = true;
            run_frames(2);
        }
    }
}

/// A table of 3,000 rows whose second cells wrap, with a long identifier in the first cell of row 2,400:
/// each letter typed after it widens its column, and the other column's cells wrap otherwise.
std::string table_of_wrapping_cells()
{
    const std::string_view words[] = {"a", "of", "the", "harbour", "window", "café", "understanding", "x"};
    std::string table = "|n|text|\n|-|-|\n";
    for (int row = 0; row < 3000; ++row) {
        std::string text;
        for (int word = 0; word < 3 + row * 7 % 37; ++word)
            text += std::string(words[(row * 13 + word * 5) % 8]) + " ";
        table += "|" + (row == 2400 ? std::string("aLongIdentifierTypedLonger") : std::to_string(row)) + "|" +
                 text + "|\n";
    }
    return table;
}

TEST_F(Views, KeepTheCaretsRowOfALongTableWhereItStandsWhenALetterMovesTheColumnsAndTheRowsAbove)
{
    // Each letter of the long word widens its column, and the cells of the other wrap otherwise: the rows
    // above the caret's grow and shrink, and the view goes with the caret's row, laid out once for the
    // letter.
    start_with(table_of_wrapping_cells());
    run_frames(2);
    pane().sel = selection_at({block_with("aLongIdentifierTypedLonger"), 0, 26});
    scroll_caret_into_view(app(), pane());
    run_frames(2);
    ASSERT_TRUE(pane().layout.partial);
    const auto caret_row = [&] {
        const std::optional<double> caret = caret_doc_y(app(), pane(), pane().sel.active);
        return caret ? pane().layout.boxes.row_at(*caret, pane().scroll_y) : HeldRow{};
    };
    const double first_scroll = pane().scroll_y;
    bool left_out = false;
    for (const char letter : std::string_view("abcdefghij")) {
        const HeldRow was = caret_row();
        ASSERT_TRUE(was.rows) << letter;
        const std::uint64_t generation = pane().layout.generation;
        type(std::string(1, letter));
        EXPECT_EQ(pane().layout.generation, generation + 1) << letter;
        left_out |= pane().layout.rows_left_out;
        // The rows that the letter's layout left out of the band take their heights in the next frame's,
        // and the row stays where it stood through both.
        for (const bool settled : {false, true}) {
            const HeldRow now = caret_row();
            EXPECT_EQ(now.row, was.row) << letter << settled;
            EXPECT_NEAR(now.below, was.below, 1e-6) << letter << settled;
            if (!settled)
                run_frames();
        }
        EXPECT_FALSE(pane().layout.rows_left_out) << letter;
    }
    EXPECT_TRUE(left_out);
    EXPECT_NE(pane().scroll_y, first_scroll);
    EXPECT_NE(markup().find("aLongIdentifierTypedLongerabcdefghij"), std::string::npos);
}

TEST_F(Views, SettleALongCellBesideALetterInTwoFramesOfTheirOwn)
{
    // Each letter in a short cell beside a long one moves the long one's column. The letter's frame breaks
    // the long cell's lines only down to below the band; the next frames settle the rows, measuring the
    // cells at their new rooms, a long one a bounded number of lines a frame, each going on where the last
    // stopped, still placing those lines no further, but breaking the rest ahead with the lines the
    // measure leaves to spare; and the one after places them all from those, breaking and measuring
    // nothing. A letter typed between those frames is taken first, and they go on after it.
    std::string words;
    for (int word = 0; words.size() < 400'000; ++word)
        words += word % 7 ? "words " : "harbour ";
    start_with("| a | b |\n|---|---|\n| a cell | " + words + "|\n");
    run_frames(2);
    pane().sel = selection_at({block_with("a cell"), 0, 6});
    run_frames(2);
    const LayoutWork& work = app().layout.work();
    // A few thousand lines a frame at most, of the long cell's many thousands.
    constexpr std::size_t kMostMeasuredAFrame = 4'000;
    bool typed_between = false;
    for (const char letter : std::string_view("xyz")) {
        type(std::string(1, letter));
        EXPECT_TRUE(pane().layout.rows_left_out) << letter;
        const std::size_t placed = work.lines_broken_placing_cells;
        std::size_t measuring_frames = 0;
        bool just_typed = false;
        do {
            just_typed = false;
            const std::size_t placed_then = work.lines_broken_placing_cells;
            const std::size_t measured_then = work.lines_broken_measuring_cells;
            run_frames();
            ++measuring_frames;
            EXPECT_TRUE(pane().layout.rows_left_out) << letter;
            EXPECT_LT(work.lines_broken_placing_cells - placed_then +
                          (work.lines_broken_measuring_cells - measured_then),
                      kMostMeasuredAFrame)
                << letter;
            ASSERT_LT(measuring_frames, 100u) << letter;
            // The second letter comes while the measure is half done.
            if (letter == 'y' && !typed_between && pane().layout.cells_unsettled) {
                typed_between = true;
                just_typed = true;
                type("w");
                EXPECT_TRUE(pane().layout.rows_left_out) << letter;
            }
        } while (pane().layout.cells_unsettled || just_typed);
        const std::size_t measured_then = work.lines_broken_measuring_cells;
        const std::size_t placed_then = work.lines_broken_placing_cells;
        run_frames();
        EXPECT_FALSE(pane().layout.rows_left_out) << letter;
        EXPECT_EQ(work.lines_broken_measuring_cells, measured_then) << letter;
        EXPECT_LT(work.lines_broken_placing_cells - placed_then, 200u) << letter;
        EXPECT_GT(work.lines_broken_placing_cells - placed, 500u) << letter;
    }
    // A letter's move of the column, where it breaks the long cell's lines otherwise, measured it over
    // several frames, and a letter came between them.
    EXPECT_TRUE(typed_between);
    EXPECT_NE(markup().find("a cellxywz"), std::string::npos);
}

TEST_F(Views, KeepTheOtherTilesTopOnItsTableRowAndBreakAgainOnlyTheBandsCellsWhenLettersMoveColumns)
{
    // Letters in one tile of a split widen a column of a long table, and the cells of the other wrap
    // otherwise, while the other tile shows rows far above the caret's: the rows above both tiles grow and
    // shrink. The other tile keeps the text at its top, as through any edit made elsewhere, and its layout,
    // like the typing tile's, gives new heights to the rows of its band alone, leaving the rest to the next
    // frame.
    start_with(table_of_wrapping_cells());
    run_frames(2);
    press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
    run_frames(2);
    ASSERT_TRUE(app().split);
    Pane& other = app().panes[kSplitView];
    restore_position(app(), other, other.sel, pane_max_scroll(app(), other) * 0.5);
    focus_view(app(), kMainView);
    pane().sel = selection_at({block_with("aLongIdentifierTypedLonger"), 0, 26});
    scroll_caret_into_view(app(), pane());
    run_frames(2);
    ASSERT_TRUE(other.layout.partial);
    const HeldRow held = other.layout.boxes.row_at(other.scroll_y);
    ASSERT_TRUE(held.rows);
    std::size_t most_broken = 0;
    bool left_out = false;
    for (const char letter : std::string_view("abcdefghij")) {
        const ViewAnchor top = view_anchor_at(app(), other, 0, 0);
        ASSERT_TRUE(top.valid) << letter;
        const std::size_t broken = app().layout.work().cells_broken_again;
        type(std::string(1, letter));
        most_broken = std::max(most_broken, app().layout.work().cells_broken_again - broken);
        left_out |= other.layout.rows_left_out;
        for (const bool settled : {false, true}) {
            const std::optional<float> y = caret_doc_y(app(), other, top.caret);
            ASSERT_TRUE(y) << letter << settled;
            EXPECT_NEAR(*y - other.scroll_y, top.offset, 1e-3) << letter << settled;
            if (!settled)
                run_frames();
        }
        EXPECT_FALSE(other.layout.rows_left_out) << letter;
    }
    EXPECT_TRUE(left_out);
    // A layout that placed the other tile's band down from the table's top would break again the cells of
    // all the rows above it.
    EXPECT_LT(most_broken, held.row);
    EXPECT_NE(markup().find("aLongIdentifierTypedLongerabcdefghij"), std::string::npos);
}

TEST_F(Views, KeepTheReadingPlaceThroughAZoomAndStoreItsSteps)
{
    start_with(long_text());
    run_frames(2);
    scroll_to(6000);
    const ViewAnchor before = view_anchor_at(app(), pane(), 0, 0);
    zoom_in_target(app(), ZoomTarget::View, kNoView, 17);
    run_frames();
    EXPECT_GT(pane().scroll_y, 9000);
    EXPECT_NEAR(*caret_doc_y(app(), pane(), before.caret) - pane().scroll_y, before.offset, 1);
    EXPECT_EQ(app().status_text, "Zoom 200 % · local files");
    EXPECT_TRUE(read_file(user_path(DirKind::Config, "zoom.conf")).bytes.ends_with("\nlocal=17\n"));
}

TEST_F(Views, KeepThePlaceInSightInBothTilesOfANewSplit)
{
    for (const bool stacked : {false, true}) {
        start_with(long_text());
        command(stacked ? UiCommand::Stacked : UiCommand::SideBySide);
        run_frames(2);
        scroll_to(12000);
        const NodeId low = low_in_sight();
        ASSERT_NE(low, kNoNode);
        pane().sel = selection_at({low, 0, 20});
        const float caret_below = line_on_screen(low);
        const std::string what = stacked ? "stacked" : "side by side";

        command(UiCommand::IndependentTiles);
        run_frames();
        ASSERT_TRUE(app().split);
        for (const int view : {kMainView, kSplitView}) {
            Pane& tile = app().panes[view];
            const std::optional<float> y = caret_doc_y(app(), tile, tile.sel.active);
            ASSERT_TRUE(y) << what;
            const double below = *y - tile.scroll_y;
            EXPECT_GE(below, 0) << what << ", tile " << view;
            EXPECT_LT(below, static_cast<float>(tile.view_h)) << what << ", tile " << view;
            if (!stacked) {
                EXPECT_NEAR(below, caret_below, 1) << "the caret's line stays put, tile " << view;
            }
        }
        const auto top_block = [&](int view) {
            return plain_text(buffer().doc, view_anchor_at(app(), app().panes[view], 0, 0).caret.node);
        };
        EXPECT_EQ(top_block(kSplitView), top_block(kMainView))
            << what << ": the new tile shows the same place";
    }
}

TEST_F(Views, KeepTheTextAtTheTopThroughEveryChangeOfSizeWhereverTheCaretIs)
{
    const CliOptions window;
    const auto size = [&](int w, int h) { return [&, w, h] { SDL_SetWindowSize(app().window, w, h); }; };
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const Case cases[] = {
        {"the window a pixel shorter", size(window.width, window.height - 1),
         size(window.width, window.height)},
        {"the window narrowed", size(window.width * 3 / 4, window.height), size(window.width, window.height)},
        {"the outline docked", [&] { command(UiCommand::ToggleOutline); },
         [&] { command(UiCommand::ToggleOutline); }},
    };
    struct Caret {
        const char* where;
        bool in_sight;
    };
    for (const Case& each : cases) {
        for (const Caret& caret :
             {Caret{"the caret above the view", false}, Caret{"the caret in sight", true}}) {
            start_with(long_text());
            run_frames(2);
            scroll_to(6000);
            if (caret.in_sight) {
                ASSERT_NE(low_in_sight(), kNoNode) << each.what;
                pane().sel = selection_at({low_in_sight(), 0, 20});
            }
            const Selection sel = pane().sel;
            const ViewAnchor top = view_anchor_at(app(), pane(), 0, 0);
            const std::string what = std::string(each.what) + ", " + caret.where;

            each.change();
            run_frames(2);
            EXPECT_NEAR(moved(top), 0, 1) << what;
            // Back at the first size, the text is where it was, though the other width broke it elsewhere.
            each.undo();
            run_frames(2);
            EXPECT_NEAR(moved(top), 0, 1) << what << ", and back";
            EXPECT_EQ(pane().sel, sel) << what;
        }
    }
}

TEST_F(Views, KeepTheTextAtTheTopOfATabThatIsNotShownWhenItsViewChangesWidth)
{
    const CliOptions window;
    const auto narrow = [&] { SDL_SetWindowSize(app().window, window.width * 3 / 4, window.height); };
    struct Case {
        const char* what;
        std::function<void()> before_leaving;
        std::function<void()> while_away;
        bool changes_width = true;
    };
    const Case cases[] = {
        {"the outline docked here and closed in the other tab", [&] { command(UiCommand::ToggleOutline); },
         [&] { command(UiCommand::ToggleOutline); }},
        {"the window narrowed while the other tab is shown", [] {}, narrow},
        {"a zoom step in the other tab", [] {},
         [&] {
             ASSERT_TRUE(navigate_to_url(app(), dirs.write("other.md", long_text())));
             run_frames();
             command(UiCommand::ZoomIn);
         },
         false},
        {"nothing changed", [] {}, [] {}, false},
    };
    for (const Case& each : cases) {
        start_with(long_text());
        each.before_leaving();
        run_frames(2);
        scroll_to(6000);
        // The text at the top is the place, wherever the caret is.
        ASSERT_NE(low_in_sight(), kNoNode) << each.what;
        pane().sel = selection_at({low_in_sight(), 0, 20});
        const ViewAnchor top = view_anchor_at(app(), pane(), 0, 0);
        const int width = pane().view_w;
        const BufferId read = pane().buffer;
        command(UiCommand::NewTab);
        run_frames();
        ASSERT_NE(pane().buffer, read) << each.what;
        each.while_away();
        run_frames(2);
        command(UiCommand::PreviousTab);
        run_frames(2);
        ASSERT_EQ(pane().buffer, read) << each.what;
        EXPECT_EQ(pane().view_w != width, each.changes_width) << each.what;
        EXPECT_NEAR(*caret_doc_y(app(), pane(), top.caret) - pane().scroll_y, top.offset, 1) << each.what;
        SDL_SetWindowSize(app().window, window.width, window.height);
    }
}

TEST_F(Views, KeepTheTextAtTheTopOfAPageSteppedBackOrForwardToAfterItsViewChangedWidthOrZoom)
{
    const CliOptions window;
    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<void()> undo;
        UiCommand back = UiCommand::Back;
        std::string back_argument;
        UiCommand forward = UiCommand::Forward;
        std::string forward_argument;
    };
    const Case cases[] = {
        {"the window narrowed", [&] { SDL_SetWindowSize(app().window, window.width * 3 / 4, window.height); },
         [&] { SDL_SetWindowSize(app().window, window.width, window.height); }},
        {"the outline docked", [&] { command(UiCommand::ToggleOutline); },
         [&] { command(UiCommand::ToggleOutline); }},
        {"a zoom step, and the history menu's steps", [&] { command(UiCommand::ZoomIn); },
         [&] { command(UiCommand::ZoomOut); }, UiCommand::HistoryGoTo, "-1", UiCommand::HistoryGoTo, "1"},
    };
    // A page read again names its text by the same nodes, and the line that was at the top is there again.
    const auto step = [&](UiCommand step_command, const std::string& argument, std::string_view page,
                          const ViewAnchor& top, std::string_view what) {
        run_frames(2);
        command(step_command, argument);
        run_frames(2);
        ASSERT_THAT(path_of(app(), pane()), testing::EndsWith(page)) << what;
        const std::optional<float> y = caret_doc_y(app(), pane(), top.caret);
        ASSERT_TRUE(y) << what;
        EXPECT_NEAR(*y - pane().scroll_y, top.offset, 1) << what;
    };
    for (const Case& each : cases) {
        start_with(long_text());
        const std::string other = dirs.write("other.md", "# Another page\n\n" + long_text());
        run_frames(2);
        scroll_to(6000);
        const ViewAnchor left = view_anchor_at(app(), pane(), 0, 0);
        ASSERT_TRUE(navigate_to_url(app(), other)) << each.what;
        run_frames(2);
        scroll_to(4000);
        const ViewAnchor other_left = view_anchor_at(app(), pane(), 0, 0);

        each.change();
        step(each.back, each.back_argument, "notes.md", left, each.what);
        each.undo();
        step(each.forward, each.forward_argument, "other.md", other_left, each.what);
    }
}

TEST_F(Views, KeepTheReadingPlaceAtTheSameCopyOfTextThatRecursWhenTheFileIsReadAgain)
{
    std::string text;
    for (int paragraph = 0; paragraph < 300; ++paragraph)
        text += "Verse " + std::to_string(paragraph % 10) +
                " is sung again and again, with words enough to be broken over a line or two.\n\n";
    // Which paragraph of the document a block is.
    const auto place_of = [&](NodeId block) {
        const NodeIdsView blocks = buffer().doc.get(buffer().doc.root).children;
        return std::ranges::find(blocks, block) - blocks.begin();
    };
    for (const std::string_view above : {"", "A line was added.\n\nAnd another.\n\n"}) {
        start_with(text);
        run_frames(2);
        scroll_to(6000);
        const ViewAnchor top = view_anchor_at(app(), pane(), 0, 0);
        const std::ptrdiff_t before = place_of(top.caret.node);
        ASSERT_GT(before, 20);
        dirs.write("notes.md", concat({above, text}));
        command(UiCommand::Reload);
        run_frames();
        const std::ptrdiff_t added = above.empty() ? 0 : 2;
        EXPECT_EQ(place_of(view_anchor_at(app(), pane(), 0, 0).caret.node), before + added) << above;
        EXPECT_NEAR(top_of_view().below, top.offset, 1) << above;
    }
}

TEST_F(Views, KeepTheReadingPlaceWhenTheFileIsReadAgain)
{
    const std::string text = long_text();
    constexpr std::string_view kAnew = "This paragraph was written anew.";
    const auto unchanged = [&](const std::string&) { return text; };
    const auto rewritten = [&](const std::string& top_block) {
        std::string changed = text;
        changed.replace(changed.find(top_block), top_block.size(), kAnew);
        return changed;
    };
    const std::string kGrowth = "New words.\n\nAnd more of them.\n\n";
    struct Case {
        const char* what;
        UiCommand command;
        std::function<std::string(const std::string& top_block)> file;
        bool same_text = true;
    };
    const Case cases[] = {
        {"an unchanged file", UiCommand::Reload, unchanged},
        {"a forced reload", UiCommand::ForceReload, unchanged},
        {"a revert", UiCommand::RevertToSaved, unchanged},
        {"a file grown above the place", UiCommand::Reload,
         [&](const std::string&) { return kGrowth + text; }},
        {"a file whose text at the place was written anew", UiCommand::Reload, rewritten, false},
        {"a file grown above, whose text at the place was written anew", UiCommand::Reload,
         [&](const std::string& top_block) { return kGrowth + rewritten(top_block); }, false},
    };
    for (const Case& each : cases) {
        start_with(text);
        run_frames(2);
        scroll_to(6000);
        const TopOfView before = top_of_view();
        ASSERT_THAT(before.block, testing::StartsWith("Paragraph ")) << each.what;
        // The caret stands in the paragraph after the one at the top, which every change leaves alone.
        const std::size_t next = text.find(before.block) + before.block.size() + 2;
        const std::string caret_block = text.substr(next, text.find('\n', next) - next);
        pane().sel = selection_at({block_with(caret_block), 0, 5});
        const float caret_block_y = line_on_screen(block_with(caret_block));
        dirs.write("notes.md", each.file(before.block));
        command(each.command);
        run_frames();
        if (each.same_text)
            expect_same_top(top_of_view(), before, each.what);
        else
            EXPECT_EQ(top_of_view().block, kAnew) << each.what << ": the nearest place is the same block";
        const Caret caret = pane().sel.active;
        EXPECT_EQ(plain_text(buffer().doc, caret.node), caret_block) << each.what;
        EXPECT_EQ(caret.offset, 5U) << each.what;
        EXPECT_NEAR(line_on_screen(caret.node), caret_block_y, 1)
            << each.what << ": the next block stays put";
    }
}

TEST_F(Views, KeepTheCutOfANarrowedViewWhenTheFileIsReadAgain)
{
    const std::string text = "# Before\n\nShort.\n\n# Inside\n\n" + long_text() + "# After\n\nShort.\n";
    start_with(text);
    ASSERT_TRUE(navigate_to_url(app(), path_of(app(), pane()) + "//id:inside"));
    run_frames(2);
    scroll_to(6000);
    const TopOfView before = top_of_view();
    ASSERT_THAT(before.block, testing::StartsWith("Paragraph "));
    dirs.write("notes.md", "# New\n\nWords.\n\n" + text);
    command(UiCommand::Reload);
    run_frames();
    ASSERT_NE(pane().cut_node, kNoNode);
    EXPECT_EQ(plain_text(buffer().doc, first_text_node(buffer().doc, pane().cut_node)), "Inside");
    expect_same_top(top_of_view(), before, "within the cut");
}

TEST_F(Views, KeepTheReadingPlaceWhenReaderModeHidesOrShowsThePageChrome)
{
    std::string text = ":::chrome\n";
    for (int i = 0; i < 300; ++i)
        text += "Contents entry " + std::to_string(i) + "\n\n";
    start_with(text + ":::\n\n" + long_text());
    run_frames(2);
    scroll_to(4000);
    const TopOfView in_chrome = top_of_view();
    ASSERT_THAT(in_chrome.block, testing::StartsWith("Contents entry "));
    for (int key = 0; key < 2; ++key) {
        command(UiCommand::ReaderMode);
        run_frames();
    }
    expect_same_top(top_of_view(), in_chrome, "back before the reader moved");

    set_reader(app(), pane(), true);
    run_frames();
    const ViewAnchor start = view_anchor_at(app(), pane(), 0, 0);
    EXPECT_THAT(plain_text(buffer().doc, start.caret.node), testing::StartsWith("Paragraph 0 "))
        << "the hidden text gives way to the article";
    ASSERT_TRUE(block_box(pane().layout, start.caret.node));
    EXPECT_NEAR(block_box(pane().layout, start.caret.node)->y, pane().scroll_y, 1e-6) << "from its top edge";

    scroll_to(8000);
    const TopOfView middle = top_of_view();
    ASSERT_THAT(middle.block, testing::StartsWith("Paragraph "));
    for (const bool reader : {false, true}) {
        set_reader(app(), pane(), reader);
        run_frames();
        expect_same_top(top_of_view(), middle, reader ? "reader mode again" : "the whole page");
    }
}

TEST_F(Views, GiveBackTheRoomOfALongThreadsFirstLookInThePauseBeforeTheFirstLetter)
{
    // A long thread's first look measures every message and leaves room for all their boxes, which the
    // layouts made once input pauses leave mostly empty. That room is given back in the pause: the first
    // letter copies no box into smaller room, and takes over the messages below the band as every later
    // letter does.
    test::HeldClock clock;
    // Messages of a few paragraphs each, which a first look measures in a box apiece and a layout of the
    // band steps over in one.
    std::string text = ":::thread\n\n";
    for (int message = 0; message < 8'000; ++message)
        text += ":::message id=\"m" + std::to_string(message) +
                "\" from=\"p\"\nOne line.\n\nAnother line.\n\nA third line.\n\nA fourth.\n:::\n\n";
    start_with(text + ":::\n");
    run_frames(2);
    clock.advance(kCalmBeforePageAheadMs * 3);
    run_frames(3);
    ASSERT_FALSE(hands_on_little(app()));
    const LayoutBoxes& boxes = pane().layout.boxes;
    ASSERT_GT(boxes.runs().size(), 100u);
    EXPECT_LE(boxes.capacity(), boxes.size() + LayoutBoxes::kRoomForInnerBoxes);
    const LayoutBoxes::Kept* room = boxes.whole(0, 1).data();
    const std::size_t stepped = app().layout.work().runs_stepped;
    type("x");
    EXPECT_EQ(pane().layout.boxes.whole(0, 1).data(), room);
    EXPECT_LT(app().layout.work().runs_stepped - stepped, 16u);
}

TEST_F(Views, GiveBackTheRoomOfTheContextWindowsLayoutsInThePauseAsAViewsIs)
{
    // The Context window open on a quote of a long thread lays out the thread in a room of its own, which
    // its first layouts leave mostly empty. That room is given back once input pauses, as a view's is, not
    // copied at the next letter.
    test::HeldClock clock;
    start_with(quoting_thread(20'000));
    run_frames(2);
    Pane& pane = focused_pane(app());
    ASSERT_FALSE(view_quote_links(app(), pane).empty());
    const Caret quoted = view_quote_links(app(), pane).front().quote_start;
    show_quote_in_context(app(), app().focus, 0);
    run_frames(2);
    place_caret(pane, buffer().doc, quoted);
    ASSERT_TRUE(app().context.quote_shown);
    const LayoutBoxes& boxes = app().context.layout.boxes;
    for (int letter = 0; letter < 3; ++letter) {
        type("x");
        clock.advance(kCalmBeforePageAheadMs * 3);
        run_frames(3);
        ASSERT_GT(boxes.size(), 10'000u) << letter;
        EXPECT_LE(boxes.capacity(), boxes.size() + LayoutBoxes::kRoomForInnerBoxes)
            << "after letter " << letter << ", " << boxes.size() << " boxes";
    }
}

TEST_F(Views, ShowTheSamePixelsAfterAShiftAsAfterAFullDrawing)
{
    // The caret blinks by the clock: a blink between the two drawings would make them differ.
    const test::HeldClock clock;
    start_with(long_text());
    run_frames(2);
    for (float y : {300.0f, 337.0f, 290.4f}) {
        scroll_to(y);
        const std::string shifted = view_pixels();
        release_pane_rasters(app());
        EXPECT_TRUE(shifted == view_pixels()) << y;
    }
}

TEST_F(Views, ShowTheSamePixelsWhenOnlyTheWindowAroundTheirPicturesIsCleared)
{
    // The caret blinks by the clock: a blink between the two drawings would make them differ.
    const test::HeldClock clock;
    const std::string other = start_with(long_text(), "other.md").buffers.back().path;
    const std::string own = start_with(long_text()).buffers.back().path;
    start(own, other);
    run_frames(2);
    ASSERT_TRUE(app().split);
    const std::string around = view_pixels();
    release_pane_rasters(app());
    EXPECT_TRUE(around == view_pixels());
}

// A frame leaves the window uncleared where its pictures, bars and panels will paint over all there is, so
// that nothing the window held before may show through.
TEST_F(Views, PaintEveryPixelOfTheWindowWhateverItHeldBefore)
{
    // The caret blinks by the clock: a blink between the two frames would make them differ.
    const test::HeldClock clock;
    const auto frame_over = [this](Rgba under) {
        SDL_SetRenderDrawColor(app().sdl_renderer, under.r, under.g, under.b, under.a);
        SDL_RenderClear(app().sdl_renderer);
        // The frame is told, as it relies on the window to hold what the frame before left there.
        note_drawn_anywhere(app().window_copies);
        run_frames();
        const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, nullptr));
        return std::string(static_cast<const char*>(shot->pixels),
                           static_cast<std::size_t>(shot->pitch * shot->h));
    };
    const std::string other = start_with(long_text(), "other.md").buffers.back().path;
    const std::string own = start_with(long_text()).buffers.back().path;
    for (const bool split : {false, true}) {
        start(own, split ? other : std::string());
        run_frames(2);
        ASSERT_EQ(app().split, split);
        const std::string on_magenta = frame_over({255, 0, 255, 255});
        EXPECT_TRUE(frame_over({0, 160, 0, 255}) == on_magenta) << (split ? "split" : "one view");
    }
}

// The boxes of the status bar are left as the window shows them while they say what they said; a change of
// any kind must draw them again, as drawing the box afresh does.
TEST_F(Views, DrawTheStatusBarFromItsPicturesAsItWouldBeDrawnAfresh)
{
    const auto bar_pixels = [this](StatusPictures* pictures) {
        SDL_SetRenderDrawColor(app().sdl_renderer, 255, 0, 255, 255);
        SDL_RenderClear(app().sdl_renderer);
        draw_status_bar(app(), pictures);
        const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, nullptr));
        return std::string(static_cast<const char*>(shot->pixels),
                           static_cast<std::size_t>(shot->pitch * shot->h));
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"the first painting", [this] { release_status_pictures(app().status_pictures); }},
        {"a keystroke that changes the counts", [this] { type("x"); }},
        {"a message in another tone", [this] { flash_status(app(), "Saved notes.md"); }},
        {"a prompt, which outlines its box", [this] { app().prompt.kind = PromptKind::CitationKey; }},
        {"a suggestion selected in it", [this] { open_prompt(app(), PromptKind::CitationKey, "one"); }},
        {"the same suggestion, no longer selected", [this] { press(SDLK_END); }},
        {"a message too long for its box",
         [this] { flash_status(app(), "A part · " + std::string(300, 'w') + " · the last part"); }},
        {"the same in a narrower window, beside the counts",
         [this] {
             SDL_SetWindowSize(app().window, 960, 700);
             run_frames();
         }},
        {"a larger interface",
         [this] {
             ui_scale = 2;
             start_with("one two three\n");
         }},
    };
    start_with("one two three\n");
    for (const auto& [name, change] : changes) {
        change();
        const std::string fresh = bar_pixels(nullptr);
        EXPECT_TRUE(bar_pixels(&app().status_pictures) == fresh) << name << ", painted";
        EXPECT_TRUE(bar_pixels(&app().status_pictures) == fresh) << name << ", copied";
    }
}

TEST_F(Views, FoldASectionOnlyInItsOwnDocument)
{
    const std::string text = "# One\n\nfirst\n\n# Two\n\nsecond\n";
    const std::string other = start_with(text, "other.md").buffers.back().path;
    const std::string own = start_with(text).buffers.back().path;
    start(own, other);
    focus_view(app(), kMainView);
    run_frames(2);
    const std::size_t glyphs = pane().layout.glyphs.size();
    const double height = app().panes[kSplitView].layout.height;

    toggle_section_fold(app(), first(NodeKind::Section));
    app().panes[kSplitView].height_hints.clear();
    run_frames();
    EXPECT_NE(pane().layout.glyphs.size(), glyphs);
    EXPECT_EQ(app().panes[kSplitView].layout.height, height);
    const Rect divider = tile_divider_rect(app());
    EXPECT_EQ(gutter_part_at(app(), divider.x, divider.y), GutterPart::Divider);
    EXPECT_EQ(pane_at(app(), static_cast<float>(divider.right()), 300), kSplitView);
}

// A document keeps its folded sections whichever view has the focus and whatever the other view does.
TEST_F(Views, KeepASectionFoldedThroughWhatTheOtherViewsDocumentGoesThrough)
{
    const std::string third = start_with("Third.\n", "third.md").buffers.back().path;
    const std::string other = start_with(long_text(), "other.md").buffers.back().path;
    const std::string own = start_with("# One\n\nfirst\n\n# Two\n\nsecond\n").buffers.back().path;
    start(own, other);
    focus_view(app(), kMainView);
    const NodeId section = first(NodeKind::Section);
    toggle_section_fold(app(), section);
    run_frames();
    const Pane& left = app().panes[kMainView];
    const std::size_t folded = left.layout.glyphs.size();

    const std::pair<std::string_view, std::function<void()>> elsewhere[] = {
        {"an edit", [&] { type("x"); }},
        {"its undo", [&] { press(SDLK_Z, SDL_KMOD_CTRL); }},
        {"its redo", [&] { press(SDLK_Y, SDL_KMOD_CTRL); }},
        {"another page", [&] { navigate_to_url(app(), third); }},
        {"an edit of that", [&] { type("y"); }},
    };
    focus_view(app(), kSplitView);
    press(SDLK_PAGEDOWN);
    for (const auto& [what, step] : elsewhere) {
        step();
        run_frames();
        EXPECT_TRUE(folded_sections_of(app(), left)->contains(section)) << what;
        EXPECT_EQ(left.layout.glyphs.size(), folded) << what;
    }
    focus_view(app(), kMainView);
    run_frames();
    EXPECT_TRUE(section_folded(app(), section));
    EXPECT_EQ(left.layout.glyphs.size(), folded);
}

// Undo and redo bring the change they make into view, out of a fold too: a change made unseen is lost unseen.
TEST_F(Views, ShowWhatUndoAndRedoChange)
{
    std::string text = "# Top\n\n" + long_text() + "# Far\n\nThe far words.\n\n" + long_text();
    start_with(text);
    const auto caret_shown = [&] {
        const CaretScreenPos caret = caret_screen_pos(pane().layout, pane().sel.active, pane().scroll_y, 0);
        return caret.valid && caret.y >= 0 && caret.y <= app().window_h;
    };
    const double bottom = 1e9;
    for (const double away : {bottom, 0.0}) {
        if (away == 0.0) {
            for (const NodeView node : TreeWalk(buffer().doc, buffer().doc.root))
                if (node.kind == NodeKind::Paragraph && plain_text(node) == "The far words.")
                    go_to_caret(app(), kMainView, Caret{node.id});
            run_frames();
        }
        type("x");
        for (const auto& [name, key] : {std::pair{"undo", SDLK_Z}, std::pair{"redo", SDLK_Y}}) {
            pane().scroll_y = away;
            run_frames();
            ASSERT_FALSE(caret_shown()) << name;
            press(key, SDL_KMOD_CTRL);
            run_frames();
            EXPECT_TRUE(caret_shown()) << name << (away == 0.0 ? ", far down" : ", at the top");
        }
    }

    // The edit at "Far" was made inside its section, which a fold hides.
    toggle_section_fold(app(), buffer().doc.get(pane().sel.active.node).parent);
    run_frames();
    press(SDLK_Z, SDL_KMOD_CTRL);
    run_frames();
    EXPECT_TRUE(caret_shown()) << "out of the fold";
}

// A fold changes the text that a view shows, so the place that the changes of size kept before it is spent.
TEST_F(Views, KeepTheTextAtTheTopThroughAChangeOfSizeAfterAFold)
{
    std::string text;
    for (int part = 0; part < 12; ++part) {
        text += "# Part " + std::to_string(part) + "\n\n";
        for (int line = 0; line < 15; ++line)
            text += "Part " + std::to_string(part) + " paragraph " + std::to_string(line) +
                    " has enough words in it to be broken anew whenever the view narrows.\n\n";
    }
    start_with(text);
    const auto nudge_size = [&] {
        int w = 0, h = 0;
        SDL_GetWindowSize(app().window, &w, &h);
        for (const int width : {w - 1, w}) {
            SDL_SetWindowSize(app().window, width, h);
            run_frames();
        }
    };
    const auto top_text = [&] { return plain_text(buffer().doc, text_at_top(app(), pane()).caret.node); };
    pane().scroll_y = 6000;
    run_frames();
    nudge_size();
    const NodeId at_top = buffer().doc.get(text_at_top(app(), pane()).caret.node).parent;
    for (const NodeId section : {first(NodeKind::Section), at_top}) {
        toggle_section_fold(app(), section);
        run_frames();
        const std::string shown = top_text();
        nudge_size();
        EXPECT_EQ(top_text(), shown) << (section == at_top ? "the section at the top" : "a section above");
    }
}

TEST_F(Views, OpenAFoldedSectionWhereAnEditWouldHideTheCaret)
{
    start_with("# One\n\nfirst\n\n# Two\n\nsecond\n");
    const NodeId section = first(NodeKind::Section);
    pane().sel = selection_at(caret_at_end(buffer().doc.get(first(NodeKind::Heading))));
    toggle_section_fold(app(), section);

    type("s");
    EXPECT_TRUE(section_folded(app(), section)) << "the heading still shows";
    press(SDLK_RETURN);
    EXPECT_FALSE(section_folded(app(), section));
    EXPECT_EQ(app().status_text, "Section expanded");
    type("shown");
    const NodeId typed_into = pane().sel.active.node;
    EXPECT_TRUE(std::ranges::any_of(pane().layout.glyphs,
                                    [&](const auto& glyph) { return glyph.node == typed_into; }));
}

TEST_F(Views, MoveTheCaretOutOfAFoldedItemAndOpenItForAHit)
{
    start_with("- outer\n  - inner\n");
    const NodeId outer = first(NodeKind::ListItem);
    const NodeId inner = text_nodes(buffer().doc, outer).back();
    pane().sel = selection_at({inner, 0, 2});
    toggle_fold(app(), app().focus, outer);
    EXPECT_EQ(pane().sel, selection_at({outer}));
    EXPECT_FALSE(buffer().dirty);

    reveal_hit(app(), pane(), inner);
    EXPECT_FALSE(list_item_folded(buffer().doc, outer, &buffer().folds));
}

TEST_F(Views, KeepTheStateOfAnEditableStretchInTheDocumentWhereItsFileKeepsIt)
{
    const std::string markup = ":::stretch summary=\"short\"\nlong\n:::\n";
    for (const std::string_view name : {"notes.xml", "notes.md"}) {
        const bool kept = name.ends_with(".xml");
        start_with(serialize_document(parse_document(markup, "notes.md"), name), name);
        const NodeId stretch = first(NodeKind::Stretch);
        collapse_or_expand_all(app(), true);
        EXPECT_FALSE(stretch_folded(buffer().doc, stretch, &buffer().folds)) << name;
        EXPECT_EQ(buffer().doc.get(stretch).expanded, kept) << name;
        EXPECT_EQ(buffer().folds.empty(), kept) << name;
        EXPECT_EQ(buffer().dirty, kept) << name;
    }
}

TEST_F(Views, PreviewChooseAndReloadStyles)
{
    start_with("text");
    ASSERT_TRUE(create_user_style("mine", "default"));
    preview_style(app(), {{UiCommand::ApplyStyle, "mine"}});
    EXPECT_EQ(app().style.name, "mine");
    preview_style(app(), std::nullopt);
    EXPECT_EQ(app().style.name, "default");

    preview_style(app(), {{UiCommand::ApplyStyle, "mine"}});
    apply_style(app(), "mine");
    preview_style(app(), std::nullopt);
    EXPECT_EQ(app().style.name, "mine");

    ASSERT_TRUE(delete_user_style("mine"));
    reload_styles(app());
    EXPECT_TRUE(app().status_text.starts_with("Style: ")) << app().status_text;
}

TEST_F(Views, CountTheDocumentOrTheSelectionAndLetAPromptOutrankAll)
{
    start_with("four five\n");
    EXPECT_TRUE(compute_status(app()).right.starts_with("2 words · "));
    pane().sel = subtree_selection(buffer().doc, buffer().doc.root);
    EXPECT_EQ(compute_status(app()).right, "2 sel words · 8 sel chars");

    app().prompt.kind = PromptKind::CitationKey;
    const StatusLine line = compute_status(app());
    EXPECT_EQ(line.text, "Citation key: ▌    Enter confirm · Esc cancel");
    EXPECT_EQ(line.right, "");
}

TEST_F(Views, CountALongDocumentApartAndThenFollowItsEdits)
{
    std::string text;
    for (int paragraph = 0; paragraph < 250'000; ++paragraph)
        text += "word\n\n";
    start_with(text);
    // A frame shows the text without waiting for the first count, which is made apart: while it is being
    // made, the status line shows no count. A job that is never finished stands for one still counting, so
    // that a count which the first frames' thread already finished does not decide the check.
    pane().status_counts = {};
    pane().status_counts.counting = std::make_shared<TextCountJob>();
    pane().status_counts.counting->buffer = pane().buffer;
    EXPECT_EQ(compute_status(app()).right, "");
    pane().status_counts = {};
    ASSERT_TRUE(run_frames_until([&] { return !compute_status(app()).right.empty(); }));
    EXPECT_TRUE(compute_status(app()).right.starts_with("250000 words · ")) << compute_status(app()).right;

    type("more ");
    EXPECT_TRUE(compute_status(app()).right.starts_with("250001 words · ")) << compute_status(app()).right;
}

TEST_F(Views, ShowASuggestionInAPromptAsSelected)
{
    start_with("four five\n");
    open_prompt(app(), PromptKind::LinkHref, "#five");
    StatusLine line = compute_status(app());
    EXPECT_TRUE(line.text.starts_with("Link: #five▌    ")) << line.text;
    EXPECT_EQ(line.text.substr(line.selected.from, line.selected.to - line.selected.from), "#five");

    press(SDLK_END);
    line = compute_status(app());
    EXPECT_TRUE(line.text.starts_with("Link: #five▌    ")) << line.text;
    EXPECT_TRUE(line.selected.empty());
}

TEST_F(Views, DescribeWhatIsUnderThePointer)
{
    start_with("- [x] done\n");
    app().status_text.clear();
    HoverState& hover = app().hover;
    hover.link_href = "https://example.org/";
    EXPECT_EQ(compute_status(app()).text, "Web: https://example.org/    click to open externally");

    hover.link_href = std::string(92, 'a') + "ééé";
    EXPECT_EQ(hover_tooltip_text(app()), std::string(92, 'a') + "…");

    constexpr int kWindowView = 2;
    app().panes[kWindowView].buffer = buffer().id;
    hover.task_node = first(NodeKind::ListItem);
    hover.task_view = kWindowView;
    EXPECT_EQ(compute_status(app()).text, "Task — click to mark unchecked");
}

// The line clips what it says, so of a long address it is given only what the widest window could show.
TEST_F(Views, SayOfAHoveredLinkOnlyWhatTheLineCanShow)
{
    start_with("text\n");
    app().status_text.clear();
    const std::string long_web = "https://example.org/" + std::string(1 << 20, 'a');
    const std::string cut_in_letter = "#" + std::string(4094, 'b') + "é" + std::string(100, 'c');
    const std::pair<std::string, std::string> cases[] = {
        {"#part", "Anchor: #part  rel=next    click to jump"},
        {"https://example.org/", "Web: https://example.org/  rel=next    click to open externally"},
        {long_web, "Web: " + long_web.substr(0, 4096)},
        {cut_in_letter, "Anchor: " + cut_in_letter.substr(0, 4095)},
    };
    for (const auto& [href, shown] : cases) {
        app().hover = {.link_href = href, .link_rel = "next"};
        EXPECT_EQ(compute_status(app()).text, shown) << href.substr(0, 40);
        EXPECT_EQ(compute_status(app()).text, shown) << "again: " << href.substr(0, 40);
    }

    // The tooltip elides each line of an address.
    app().hover = {.link_href = "#" + std::string(1 << 20, 'a') + "\n" + std::string(1 << 20, 'b'),
                   .link_rel = "next"};
    EXPECT_EQ(hover_tooltip_text(app()), "#" + std::string(92, 'a') + "…\n" + std::string(93, 'b') + "…");
}

TEST_F(Views, CountOneOfAThingInTheSingular)
{
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"# Title\n", "1 word · 5 chars · 1 heading"},
        {"# One\n\n## Two\n\nthree four\n", "4 words · 16 chars · 2 headings"},
    };
    for (const auto& [text, counts] : cases) {
        start_with(text);
        EXPECT_EQ(compute_status(app()).right, counts) << text;
    }
    pane().sel = subtree_selection(buffer().doc, first(NodeKind::Heading));
    EXPECT_EQ(compute_status(app()).right, "1 sel word · 3 sel chars");
}

// F2 unlocks a locked document and only refuses foreign content or a page being loaded, so only the first is
// offered it.
TEST_F(Views, OfferF2OnlyWhereItUnlocks)
{
    enum class Page { Locked, Foreign, Placeholder };
    for (const Page page : {Page::Locked, Page::Foreign, Page::Placeholder}) {
        start_with("text\n");
        set_pane_locked(app(), pane(), true);
        if (page == Page::Foreign)
            app().xml_failed_paths.insert(buffer().path);
        buffer().read_only = page == Page::Placeholder;
        app().status_text.clear();
        const std::string shown = compute_status(app()).text;
        EXPECT_THAT(shown, testing::StartsWith("Browse (read-only)"));
        const bool offered = shown.find("F2") != std::string::npos;
        EXPECT_EQ(offered, page == Page::Locked) << shown;
        press(SDLK_F2);
        EXPECT_EQ(browsing(app()), !offered) << "F2 unlocks where it is offered, and only there";
    }
}

// A block is moved by its handle only in a document that takes edits; elsewhere the margin says nothing.
TEST_F(Views, OfferABlockHandleOnlyWhereTheBlockCanMove)
{
    constexpr float kIntoTheMargin = 6;
    enum class Page { Editable, Locked, Foreign };
    for (const Page page : {Page::Editable, Page::Locked, Page::Foreign}) {
        start_with("A paragraph to move.\n");
        set_pane_locked(app(), pane(), page == Page::Locked);
        buffer().read_only = page == Page::Foreign;
        run_frames(2);
        const NodeId paragraph = first(NodeKind::Paragraph);
        const auto found = std::ranges::find(pane().layout.boxes, paragraph, &LayoutBox::node);
        ASSERT_NE(found, pane().layout.boxes.end());
        const LayoutBox box = *found;
        move_mouse(static_cast<float>(pane().view_x) + box.x - kIntoTheMargin,
                   static_cast<float>(pane().view_y) + box.y + 4 - pane().scroll_y);
        const bool editable = page == Page::Editable;
        EXPECT_EQ(app().hover.handle_block, editable ? paragraph : kNoNode) << static_cast<int>(page);
        EXPECT_EQ(hover_tooltip_text(app()) == "Drag to move block", editable) << static_cast<int>(page);
    }
}

TEST(StatusBar, GivesTheCountsTheirMeasuredBoxAndTheMessageTheRest)
{
    const Rect bar{0, 740, 1024, 28};
    EXPECT_EQ(status_boxes(bar, 0).message, (Rect{3, 743, 1018, 23}));
    EXPECT_EQ(status_boxes(bar, 0).right, Rect{});

    const StatusBoxes both = status_boxes(bar, 200);
    EXPECT_EQ(both.right, (Rect{805, 743, 216, 23}));
    EXPECT_EQ(both.message, (Rect{3, 743, 799, 23}));
}

// Whatever the message, and however wide the window, the counts stand in a box as wide as they are at the
// bar's right end, drawn alike; a message too long for the room beside them is cut off there by its clip.
TEST_F(Views, DrawTheCountsBesideAMessageOfAnyLength)
{
    std::string text = "# A heading\n\n";
    for (int i = 0; i < 120; ++i)
        text += "Some words of a paragraph to count.\n\n";
    start_with(text);
    run_frames(2);
    const std::string hint = compute_status(app()).text;
    ASSERT_TRUE(hint.starts_with("F1 help")) << hint;
    const std::vector<std::string> messages = {"Saved", hint, hint + " · " + hint,
                                               "A part · " + std::string(400, 'w') + " · the last part"};
    const auto pixels_of = [this](const Rect& area) {
        const SDL_Rect rect{area.x, area.y, area.w, area.h};
        const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, &rect));
        std::string rows;
        for (int y = 0; y < shot->h; ++y)
            rows.append(static_cast<const char*>(shot->pixels) + static_cast<std::ptrdiff_t>(y) * shot->pitch,
                        static_cast<std::size_t>(shot->w) * 4);
        return rows;
    };
    const auto draw = [this](const std::string& message) {
        flash_status(app(), message);
        SDL_SetRenderDrawColor(app().sdl_renderer, 255, 0, 255, 255);
        SDL_RenderClear(app().sdl_renderer);
        draw_status_bar(app(), nullptr);
    };
    for (const int width : {360, 640, 900, 960, 1000, 1024, 1400}) {
        SDL_SetWindowSize(app().window, width, 700);
        run_frames(2);
        const StatusLine line = compute_status(app());
        ASSERT_TRUE(line.right.starts_with("842 words · ")) << width << ": " << line.right;
        const StatusBoxes boxes = status_boxes(status_bar_rect(app()), app().ui_font.measure(line.right));
        ASSERT_EQ(boxes.right.right(), width - 3);
        draw("");
        const std::string counts = pixels_of(boxes.right);
        // The text of the counts is drawn: its box holds more than the bar's face and the bevel.
        draw(" ");
        const std::string no_counts_drawn = [&] {
            paint(app().sdl_renderer, boxes.right, theme::palette().face);
            theme::bevel(app().sdl_renderer, sdl_rect(boxes.right), theme::Bevel::Sunken);
            return pixels_of(boxes.right);
        }();
        EXPECT_FALSE(counts == no_counts_drawn) << width;
        // A message longer than its box is drawn up to the clip at its right end, and no further.
        const Rect cut{boxes.message.right() - 12, boxes.message.y + 1, 10, boxes.message.h - 2};
        const std::string blank_end = pixels_of(cut);
        for (const std::string& message : messages) {
            draw(message);
            const std::string shown = message.size() > 20 ? " bytes" : " (" + message + ")";
            EXPECT_TRUE(pixels_of(boxes.right) == counts) << width << ": " << message.size() << shown;
            if (app().ui_font.measure(message) > boxes.message.w - 8 && boxes.message.w > 24) {
                EXPECT_FALSE(pixels_of(cut) == blank_end) << width << ": " << message.size() << shown;
            }
        }
    }
}

TEST(EditBar, PutsWhatDoesNotFitOnOneRowUnderItsLastMenu)
{
    for (auto [width, scale, shown, rows] : {std::tuple{640, 1.0f, 6, 1},
                                             {620, 1.0f, 6, 1},
                                             {600, 1.0f, 4, 1},
                                             {1024, 2.0f, 3, 1},
                                             {1120, 2.0f, 6, 1},
                                             {1100, 2.0f, 4, 1},
                                             {400, 2.0f, 1, 1},
                                             {60, 1.0f, 6, 14}}) {
        const chrome::EditBarFit fit = chrome::fit_edit_bar(width, scale);
        EXPECT_EQ(fit.groups_shown, shown) << width << " at " << scale;
        EXPECT_EQ(fit.rows, rows) << width << " at " << scale;
        EXPECT_EQ(edit_bar_rows(width, scale), rows) << width << " at " << scale;
    }
}

TEST_F(Views, KeepTheOutlineUntilWhatItShowsChanges)
{
    start_with("# One\n\n" + long_text());
    app().tool(WindowKind::Outline).open = true;
    refresh_outline(app());
    const std::size_t count = app().outline.size();
    ASSERT_GT(count, 0u);
    const OutlineEntry* rows = app().outline.data();
    scroll_to(6000);
    EXPECT_EQ(app().outline.data(), rows);

    pane().sel = selection_at({first(NodeKind::Paragraph)});
    type("x");
    run_frames();
    // A letter outside the headings leaves the rows standing.
    EXPECT_EQ(app().outline.data(), rows);
    const auto heading = std::ranges::find(app().outline, std::string("One"), &OutlineEntry::label);
    ASSERT_NE(heading, app().outline.end());
    pane().sel = selection_at(caret_at_end(buffer().doc.get(heading->node)));
    type("s");
    run_frames();
    const auto labels = [](const std::vector<OutlineEntry>& entries) {
        std::vector<std::string> shown;
        for (const OutlineEntry& entry : entries)
            shown.push_back(entry.label);
        return shown;
    };
    EXPECT_EQ(labels(app().outline),
              labels(collect_outline(buffer().doc, {nullptr, app().outline_key.title, false})));
    EXPECT_EQ(std::ranges::count(app().outline, std::string("Ones"), &OutlineEntry::label), 1);

    pane().sel = selection_at({first(NodeKind::Paragraph)});
    command(UiCommand::MakeHeading);
    run_frames();
    EXPECT_EQ(app().outline.size(), count + 1);
}

TEST_F(Views, SetFormulasAtTheSizeOfTheTextAroundThemAtAnyScale)
{
    ui_scale = 2;
    start_with("Body $a^2 + b^2$ text.\n\n$$\\int_0^1 x\\,dx$$\n");
    for (const float user_factor : {1.0f, 0.65f}) {
        app().view_settings.ui_scale = user_factor;
        app().ui_scale_pending = true;
        apply_ui_scale(app());
        run_frames(2);
        ASSERT_EQ(pane().layout.math.size(), 2u);
        for (const PositionedMath& formula : pane().layout.math)
            EXPECT_EQ(formula.size, static_cast<float>(scaled(17, 2 * user_factor))) << user_factor;
    }
}

TEST_F(Views, LayOutAgainToHandOnOnlyTheTilesThatHandOnLittle)
{
    // Steps of the window's width beside a split, one tile in pages and the other not: the view that hands
    // its next layout too little is laid out again once the keys pause, and the pages beside it, laid out at
    // the step's width already, only to measure what the step estimated of them, whichever tile holds them.
    std::string text;
    for (int paragraph = 0; paragraph < 6000; ++paragraph)
        text += "Paragraph " + std::to_string(paragraph) + " of words that wrap at the width of a tile.\n\n";
    const CliOptions window;
    for (const int paged : {kMainView, kSplitView}) {
        start_with(text);
        run_frames(2);
        press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
        run_frames(2);
        ASSERT_TRUE(app().split);
        focus_view(app(), paged);
        press(SDLK_F8);
        run_frames(2);
        Pane& pages = app().panes[paged];
        ASSERT_TRUE(pages.paged_live);
        std::mt19937 random(static_cast<unsigned>(paged) + 86);
        int laid_out_again = 0;
        for (int step = 0; step < 6; ++step) {
            const int width = window.width - static_cast<int>(random() % 40);
            SDL_SetWindowSize(app().window, width, window.height);
            run_frames(2);
            ASSERT_TRUE(pages.paged_live);
            const std::string what = "tile " + std::to_string(paged) + ", step " + std::to_string(step);
            // A step laid out the pages in sight and estimated the rest, which the pause measures first.
            for (int share = 0; share < 100 && pages.layout.settles_later; ++share)
                laid_out_again += lay_out_again_to_hand_on(app()) ? 1 : 0;
            ASSERT_FALSE(pages.layout.settles_later) << what;
            const std::shared_ptr<const PagedColumn> column = pages.pages.column;
            const std::vector<PositionedGlyph> shown = pages.layout.glyphs;
            laid_out_again += lay_out_again_to_hand_on(app()) ? 1 : 0;
            EXPECT_EQ(pages.pages.column.get(), column.get()) << what;
            EXPECT_EQ(pages.layout.glyphs.size(), shown.size()) << what;
            EXPECT_FALSE(app().panes[paged == kMainView ? kSplitView : kMainView].lays_out_again) << what;
        }
        EXPECT_GT(laid_out_again, 0) << "no step left a view that hands on little, tile " << paged;
    }
}

TEST_F(Views, LayOutAgainOnceKeysPauseOnlyWhereALayoutMeasuredBlocksOutOfItsBand)
{
    // The cells of a wide row in sight are boxes of their own, more than a layout may place outside runs and
    // hand on, but every layout of the band places them again, as a letter's does: a view that holds little
    // else is not laid out again once keys pause. One whose layout also measured many blocks below its band
    // is, after opening as after a new width.
    test::HeldClock clock;
    std::string wide = "|";
    std::string rule = "|";
    std::string cells = "|";
    for (int col = 0; col < 6'000; ++col) {
        wide += "c" + std::to_string(col) + "|";
        rule += "-|";
        cells += std::to_string(col % 97) + "|";
    }
    wide += "\n" + rule + "\n" + cells + "\n\n";
    std::string headings;
    for (int heading = 0; heading < 6'000; ++heading)
        headings += "# Heading " + std::to_string(heading) + "\n\n";
    const std::pair<const char*, std::string> kinds[] = {{"a wide row", wide},
                                                         {"a wide row above many headings", wide + headings}};
    const CliOptions window;
    for (const auto& [name, text] : kinds) {
        const bool measured_below = text.size() > wide.size();
        start_with(text);
        for (const int width : {window.width, window.width - 37}) {
            SDL_SetWindowSize(app().window, width, window.height);
            run_frames(2);
            const std::string what = std::string(name) + " at width " + std::to_string(width);
            ASSERT_GT(pane().layout.boxes.size(), 12'000u) << what;
            EXPECT_EQ(hands_on_little(app()), measured_below) << what;
            const std::uint64_t generation = pane().layout.generation;
            clock.advance(kCalmBeforePageAheadMs * 3);
            run_frames(3);
            EXPECT_EQ(pane().layout.generation != generation, measured_below) << what;
            EXPECT_FALSE(hands_on_little(app())) << what;
        }
    }
}

TEST_F(Views, PageBarWhilePagesSettleReadsTheEstimateOfTheWholePages)
{
    // While the pages that a width step estimated settle, the page bar tells the page in sight as the whole
    // pages would, and counts the pages and locations below it from the estimate, near the whole pages'.
    std::mt19937 random(86);
    std::string text;
    for (int block = 0; block < 5000; ++block) {
        const std::string words(10 + random() % 300, 'w');
        switch (random() % 4) {
        case 0: text += "- item " + words + "\n\n"; break;
        case 1: text += "> quoted " + words + "\n\n"; break;
        default: text += "Paragraph " + std::to_string(block) + " " + words + " of words that wrap.\n\n";
        }
    }
    Pane& pane = open_in_pages(text);
    ASSERT_TRUE(pane.paged_live);
    const CliOptions window;
    for (int step = 0; step < 4; ++step) {
        SDL_SetWindowSize(app().window, window.width - 8 * (step + 1) - static_cast<int>(random() % 24),
                          window.height);
        run_frames(2);
        const std::string what = "step " + std::to_string(step);
        ASSERT_TRUE(pane.layout.settles_later) << what;
        const PageStatus settling = page_status(pane);
        for (int share = 0; share < 200 && pane.layout.settles_later; ++share)
            lay_out_again_to_hand_on(app());
        ASSERT_FALSE(pane.layout.settles_later) << what;
        const PageStatus whole = page_status(pane);
        EXPECT_EQ(settling.first_page, whole.first_page) << what;
        EXPECT_EQ(settling.location, whole.location) << what;
        EXPECT_NEAR(settling.page_count, whole.page_count, whole.page_count / 10.0) << what;
        EXPECT_NEAR(settling.location_count, whole.location_count, whole.location_count / 10.0) << what;
    }
}

TEST_F(Views, ALetterThatComesWhileThePagesSettleWaitsForAFewDozenBlocksOfTheShare)
{
    // A key that comes while a share of the measuring after a width step is at work has its turn before
    // the rest of the share; the share then goes on from where it stopped, to the end.
    std::string text;
    for (int block = 0; block < 8000; ++block)
        text += "Paragraph " + std::to_string(block) + " of a few words that wrap in a page.\n\n";
    Pane& pane = open_in_pages(text);
    ASSERT_TRUE(pane.paged_live);
    const CliOptions window;
    SDL_SetWindowSize(app().window, window.width - 16, window.height);
    run_frames(2);
    ASSERT_TRUE(pane.layout.settles_later);
    const auto measured = [&] { return app().layout.work().blocks_measured_in_shares; };
    // A share with nothing waiting measures its whole share of blocks.
    std::size_t before = measured();
    lay_out_again_to_hand_on(app());
    const std::size_t whole_share = measured() - before;
    ASSERT_GT(whole_share, 100u);
    // One that a key waits beside stops at its first look for input.
    SDL_Event key = key_event(SDLK_X, true);
    SDL_PushEvent(&key);
    before = measured();
    lay_out_again_to_hand_on(app());
    const std::size_t given_way = measured() - before;
    SDL_FlushEvents(SDL_EVENT_FIRST, SDL_EVENT_LAST);
    EXPECT_GT(given_way, 0u);
    EXPECT_LT(given_way, 64u);
    EXPECT_TRUE(pane.layout.settles_later);
    // The next goes on from there, and the shares end in pages that settled.
    before = measured();
    lay_out_again_to_hand_on(app());
    EXPECT_EQ(measured() - before, whole_share);
    for (int share = 0; share < 200 && pane.layout.settles_later; ++share)
        lay_out_again_to_hand_on(app());
    EXPECT_FALSE(pane.layout.settles_later);
}

TEST_F(Views, PagesThatF8LaidOutWholeAreLaidOutAgainAtThePauseSoThatALetterTakesTheirPiecesOverInStretches)
{
    // F8 lays the column of pages out whole: none of its pieces stands where a column before placed it, and
    // its room holds the rows of its tables as runs of their own. The pause after it lays the column out
    // once more, showing the same, so that the first letter takes the pieces that it leaves alone over a
    // stretch at a time, as the letters after it do, and lets go of nothing that F8 left.
    std::string prose;
    std::string tables;
    for (int block = 0; block < 1500; ++block) {
        prose += "Paragraph " + std::to_string(block) + " of a few words that wrap in a page.\n\n";
        tables += "Before table " + std::to_string(block) + ".\n\n| a | b |\n|---|---|\n| " +
                  std::to_string(block) + " | d |\n\n";
    }
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"prose", prose}, {"tables", tables}})
        for (const char* columns : {"1", "2"}) {
            const std::string what = name + ", " + columns + " a spread";
            test::HeldClock clock;
            start_with(text);
            run_frames(2);
            command(UiCommand::SetPageColumns, columns);
            press(SDLK_F8);
            run_frames(2);
            Pane& pane = app().panes[kMainView];
            ASSERT_TRUE(pane.paged_live) << what;
            EXPECT_TRUE(pane.lays_out_again) << what;
            const std::string shown = view_pixels();
            clock.advance(200);
            run_frames(2);
            EXPECT_FALSE(pane.lays_out_again) << what;
            EXPECT_TRUE(view_pixels() == shown) << what;
            press(SDLK_END, SDL_KMOD_CTRL);
            run_frames(2);
            const LayoutWork before = app().layout.work();
            type("x");
            const LayoutWork& after = app().layout.work();
            const std::size_t taken = after.pieces_taken_over - before.pieces_taken_over;
            EXPECT_GT(taken, 1000u) << what;
            EXPECT_GT(after.pieces_taken_in_stretches - before.pieces_taken_in_stretches, taken * 9 / 10)
                << what;
            // A letter's column hands on what the next takes over: it is not laid out again.
            EXPECT_FALSE(pane.lays_out_again) << what;
        }
}

TEST_F(Views, ThePauseAfterF8AsksWhetherToEndWhileItTakesThePiecesOver)
{
    // The pause after F8 takes every piece of the column over and lays out no block: it asks whether to end
    // as often as a layout of blocks that cost as much would, so that a request to end that comes meanwhile
    // waits for no more than that work. A piece taken alone weighs a block; the pieces of a stretch weigh
    // less each, as they cost less, and a stretch long enough weighs more than the work between two asks.
    // The asks and the pieces are counted, not timed.
    constexpr std::size_t kTables = 12000;
    static_assert(kTables > std::size_t{flow::StopCheck::kBlocksBetweenAsks} *
                                flow::StopCheck::kStretchPiecesAsOneBlock);
    std::string tables;
    for (std::size_t block = 0; block < kTables; ++block)
        tables += "| a | b |\n|---|---|\n| " + std::to_string(block) + " | d |\n\n";
    test::HeldClock clock;
    start_with(tables);
    run_frames(2);
    press(SDLK_F8);
    run_frames(2);
    Pane& pane = app().panes[kMainView];
    ASSERT_TRUE(pane.paged_live);
    ASSERT_TRUE(pane.lays_out_again);
    const LayoutWork before = app().layout.work();
    std::optional<LayoutWork> at_ask;
    app().layout.set_stop_asked([&] {
        at_ask = app().layout.work();
        return true;
    });
    lay_out_again_to_hand_on(app());
    ASSERT_TRUE(at_ask.has_value()) << "the pause's layout never asked whether to end";
    const std::size_t taken = at_ask->pieces_taken_over - before.pieces_taken_over;
    const std::size_t in_stretches = at_ask->pieces_taken_in_stretches - before.pieces_taken_in_stretches;
    EXPECT_GT(in_stretches, taken / 2);
    EXPECT_LE(taken - in_stretches, flow::StopCheck::kBlocksBetweenAsks);
}

}  // namespace
}  // namespace quorvel::app
