/*
 * Checks that pages held as a window give the same answers as all the pages held at once, in two
 * ways. The first test lays out small seeded documents whole, cuts a window around each spread in
 * turn, and compares what the page-reading functions return for both. The second drives the app
 * with keys and pointer through one long document, once with windows and once without, and
 * compares the scroll, selection, status, notes and pixels recorded after each step. Both draw
 * their documents from the same seeded generator, so a failure can be repeated.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/reading/paged_view.h"
#include "app/reading/paged_window.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "document/caret.h"
#include "document/text_queries.h"
#include "markup/markup.h"
#include "markup/xml.h"
#include "typeset/sdl_handles.h"

// A paged view whose layout holds a window of its pages asks the rest of its column, and every reader of
// the pages answers as it does over the whole pages.

namespace quorvel::app {
namespace {

constexpr std::string_view kPicture = "plate.bmp";
constexpr std::string_view kEmpty = "(empty)";

/// Blocks of every kind that pages show, in the seed's order and number, with notes; in the XML form, so
/// that a paragraph can be empty.
std::string document_of_blocks(std::mt19937& rng, int blocks)
{
    // The order of the draws from rng fixes the document for a seed: one more or one fewer call to
    // it changes the blocks that follow, and with them what the tests below meet.
    std::string text = "# Plates and notes\n\n";
    for (int block = 0; block < blocks; ++block) {
        const std::string number = std::to_string(block);
        // Draws 0 to 7 give one kind of block each, and the four left, 8 to 11, give prose, so
        // about a third of the blocks are plain paragraphs of varying length.
        switch (rng() % 12) {
        case 0: text += "![](" + std::string(kPicture) + ")\n\n"; break;
        case 1: text += "$$\\sum_{i=1}^{n} x_i = \\frac{a + b}{\\sqrt{c}}$$\n\n"; break;
        case 2: text += "---\n\n"; break;
        case 3: text += "| Name | Depth |\n|---|---|\n| Reef " + number + " | 12 |\n| Shoal | 3 |\n\n"; break;
        case 4: text += "```\nlet light = sweep(beam);\nwait(night);\n```\n\n"; break;
        case 5: text += std::string(kEmpty) + "\n\n"; break;
        case 6: text += "## Part " + number + "\n\n"; break;
        case 7: text += "Paragraph " + number + " with a note[^n" + number + "].\n\n"; break;
        default:
            text += "Paragraph " + number;
            // The count runs from 0 to 5: a draw of 0 leaves just "Paragraph 7." and a draw of 5
            // joins five clauses into a paragraph that should wrap over several lines.
            for (unsigned sentence = rng() % 6; sentence-- > 0;)
                text += " tells of the lighthouse and the sea, with words enough to fill a few lines";
            text += ".\n\n";
        }
    }
    // Each block number gets a definition, though only case 7 refers to one, so a reference finds
    // its note whichever blocks were drawn.
    for (int block = 0; block < blocks; ++block)
        text += "[^n" + std::to_string(block) + "]: The note of paragraph " + std::to_string(block) + ".\n\n";
    Document doc = parse_markup(text);
    // The marker paragraphs lose their spans here, after parsing. The text must match the marker
    // exactly, so a paragraph that merely contains it would keep its words.
    for (NodeId id = 1; id < doc.next_id(); ++id)
        if (doc.get(id).kind == NodeKind::Paragraph && plain_text(doc.get(id)) == kEmpty)
            doc.edit(id).spans.clear();
    return serialize_xml(doc);
}

class PagedWindows : public AppFixture {
protected:
    void SetUp() override
    {
        // The picture has to be on disk before a document that names it is opened, so it is
        // written for each test into the fixture's own directory. A failed save stops the test
        // here rather than letting it run without pictures.
        const SurfaceHandle surface(SDL_CreateSurface(400, 300, SDL_PIXELFORMAT_RGBA32));
        SDL_FillSurfaceRect(surface.get(), nullptr, 0xff3366cc);
        ASSERT_TRUE(SDL_SaveBMP(surface.get(), (dirs.path() + "/" + std::string(kPicture)).c_str()));
    }

    Pane& pane() { return focused_pane(app()); }

    Pane& open_in_pages(const std::string& text, bool windows)
    {
        // Chosen before the document is opened and turned to pages, so that the first paged layout
        // is already made in the form asked for. The frames run at the end let that layout happen
        // before a caller looks at the pane.
        pages_in_windows = windows;
        start_with(text, "plates.xml");
        command(UiCommand::ResetZoom);
        app().view_settings.footnotes = true;
        set_paged(app(), pane(), true);
        run_frames(2);
        return pane();
    }
};

/// A view of the pages alone, as the readers of pages see it, over the whole pages or a window of them.
Pane view_of(const PagedView& pages, const LayoutResult& whole, bool window, unsigned spread)
{
    Pane view;
    view.paged_live = true;
    view.pages = pages;
    // Reads the pages copied just above to find where the spread starts, so this must follow that
    // assignment.
    view.scroll_y = spread_scroll(view, spread);
    view.layout = whole;
    if (window) {
        // The full layout becomes the column that the window is cut from, and the range held is
        // cleared first, so that hold_spreads_around builds it afresh for this spread instead of
        // keeping one copied from the source pane. Without a window the view simply keeps the
        // whole layout.
        view.pages.column = std::make_shared<WholePages>(whole);
        view.pages.window = {};
        hold_spreads_around(view, spread);
    }
    return view;
}

// Writing places, carets and heights as text lets an absent value compare as "none" and makes a
// failed check print both sides readably.
std::string place_text(const std::optional<PagePlace>& place)
{
    if (!place)
        return "none";
    return std::to_string(place->caret.node) + ":" + std::to_string(place->caret.span) + ":" +
           std::to_string(place->caret.offset) + " at " + std::to_string(place->x) + ", " +
           std::to_string(place->y);
}

std::string caret_text(const std::optional<Caret>& caret)
{
    return caret ? std::to_string(caret->node) + ":" + std::to_string(caret->span) + ":" +
                       std::to_string(caret->offset)
                 : "none";
}

std::string y_text(const std::optional<double>& y)
{
    return y ? std::to_string(*y) : "none";
}

/// Where a page key lands, found over every place of all the pages: the nearest on the spread in sight,
/// else the first after it in the order of reading, else the last before it.
std::optional<Caret> landing_over_every_place(const Document& doc, const Pane& pane, double y)
{
    // The spread covers top up to but not including bottom: a place exactly at top is on it, and
    // one exactly at bottom belongs to what comes after.
    const double top = spread_scroll(pane, nearest_spread(pane));
    const double bottom = top + pane.pages.spread_height;
    // Orders places by page first and by height second, since in two columns the right page is
    // read after the whole of the left one. With two columns, spread 3 and the right column give 3
    // * 2 + 1 = 7, which sorts after 6, the left page, whatever the heights. The clamp keeps an x
    // outside the columns on the nearest one.
    const auto reading_order = [&](const PagePlace& place) {
        const int columns = std::max(1, pane.pages.spread_columns);
        const int column = std::clamp(static_cast<int>(place.x / pane.pages.column_pitch), 0, columns - 1);
        return std::pair(spread_at(pane, place.y) * static_cast<unsigned>(columns) +
                             static_cast<unsigned>(column),
                         place.y);
    };
    std::optional<PagePlace> nearest;
    std::optional<PagePlace> after;
    std::optional<PagePlace> before;
    const auto consider = [&](const PagePlace& place) {
        if (place.y >= bottom) {
            if (!after || reading_order(place) < reading_order(*after))
                after = place;
        } else if (place.y < top) {
            // The comparisons are strict, so among equals the place considered first stays. Glyphs
            // are offered before line starts, and the order of the two loops below therefore
            // decides ties.
            if (!before || reading_order(*before) < reading_order(place))
                before = place;
        } else if (!nearest || std::abs(place.y - y) < std::abs(nearest->y - y)) {
            nearest = place;
        }
    };
    // Glyphs that belong to no node, or to a node that is not text, offer no place to land.
    for (const PositionedGlyph& glyph : pane.layout.glyphs)
        if (glyph.node != kNoNode && is_text_node_kind(doc.get(glyph.node).kind))
            consider({{glyph.node, glyph.span, glyph.offset}, glyph.x, glyph.y});
    for (const LineStart& line : pane.layout.line_starts)
        consider({{line.node, line.span, line.offset}, line.x, line.y});
    const std::optional<PagePlace> landing = nearest ? nearest : after ? after : before;
    return landing ? std::optional(landing->caret) : std::nullopt;
}

/// Carets of every kind of place the pages hold: glyphs now and then, the ends of their blocks, the lines of
/// blocks without text and the pictures and rules that show such blocks.
std::vector<Caret> carets_of(const Document& doc, const LayoutResult& whole)
{
    std::vector<Caret> carets;
    // Every 23rd glyph, at 0, 23, 46 and so on, keeps the number of carets low enough to try them
    // all on each spread.
    for (std::size_t number = 0; number < whole.glyphs.size(); number += 23)
        if (const PositionedGlyph& glyph = whole.glyphs[number]; glyph.node != kNoNode)
            carets.push_back({glyph.node, glyph.span, glyph.offset});
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        if (!doc.has(id) || !is_text_node_kind(doc.get(id).kind))
            continue;
        // The node is set again by hand, so that the caret surely names the block being visited.
        // The second caret names the block alone, with span and offset left at their defaults.
        Caret end = caret_at_end(doc.get(id));
        end.node = id;
        carets.push_back(end);
        carets.push_back({.node = id});
    }
    for (const LineStart& line : whole.line_starts)
        carets.push_back({line.node, line.span, line.offset});
    for (const PositionedImage& image : whole.images)
        carets.push_back({.node = image.node});
    for (const LayoutBox& rule : whole.rules)
        carets.push_back({.node = rule.node});
    return carets;
}

// Eight documents are tried, four seeds in one and in two columns, and each spread of each is
// checked. The generator is seeded anew inside the loop, so both column counts see the same text.
TEST_F(PagedWindows, EveryReaderOfAWindowAnswersAsTheWholePagesDo)
{
    int cases = 0;
    for (const int columns : {1, 2}) {
        for (unsigned seed = 1; seed <= 4; ++seed) {
            std::mt19937 rng(seed);
            // Opened without windows, because the pane's own layout serves as the whole that the
            // windows are cut from. The column count is changed only after opening, so a relayout
            // is asked for and run before anything is read.
            Pane& paged = open_in_pages(document_of_blocks(rng, 160), false);
            app().view_settings.page_columns = columns;
            app().relayout = true;
            run_frames(2);
            ASSERT_TRUE(paged.paged_live);
            ASSERT_FALSE(paged.pages.column);
            const Document& doc = doc_of(app(), paged);
            const auto height = static_cast<double>(paged.pages.spread_height);
            const std::vector<Caret> carets = carets_of(doc, paged.layout);
            // With few spreads a window could hold the whole document and the comparison would
            // prove nothing. The checks on partial and on the glyph count below confirm it for
            // each spread.
            ASSERT_GT(spread_count(paged), 8u);
            for (unsigned spread = 0; spread < spread_count(paged); ++spread) {
                const std::string where = "seed " + std::to_string(seed) + ", " + std::to_string(columns) +
                                          " columns, spread " + std::to_string(spread);
                const Pane whole = view_of(paged.pages, paged.layout, false, spread);
                const Pane window = view_of(paged.pages, paged.layout, true, spread);
                ASSERT_TRUE(window.layout.partial) << where;
                ASSERT_LT(window.layout.glyphs.size(), whole.layout.glyphs.size()) << where;
                ++cases;
                EXPECT_EQ(page_status(window), page_status(whole)) << where;
                EXPECT_EQ(place_text(spread_opening(window)), place_text(spread_opening(whole))) << where;
                EXPECT_EQ(place_text(last_shown(window)), place_text(last_shown(whole))) << where;
                // Both views are held to the exhaustive search rather than only to each other, so
                // an error they share would show too. A share of 0.0 asks at the top of the spread
                // and 1.0 at its lower edge, which the search already counts as past the spread.
                for (const double share : {0.0, 0.3, 0.7, 1.0}) {
                    const double at = whole.scroll_y + share * height;
                    const std::string landing = caret_text(landing_over_every_place(doc, whole, at));
                    EXPECT_EQ(caret_text(spread_landing(doc, whole, at)), landing)
                        << where << ", at " << share;
                    EXPECT_EQ(caret_text(spread_landing(doc, window, at)), landing)
                        << where << ", at " << share;
                }
                const auto top_of = [](const std::optional<LayoutBox>& box) {
                    return box ? std::optional(box->y) : std::nullopt;
                };
                // Every seventh node, 1, 8, 15 and so on, whether or not it is a block with a box:
                // both views must then agree that there is none.
                for (NodeId node = 1; node < doc.next_id(); node += 7)
                    EXPECT_EQ(y_text(top_of(paged_block_box(window, node))),
                              y_text(top_of(paged_block_box(whole, node))))
                        << where << ", block " << node;
                for (const Caret& caret : carets) {
                    const std::optional<double> y = paged_caret_y(doc, whole, caret, 16);
                    EXPECT_EQ(y_text(paged_caret_y(doc, window, caret, 16)), y_text(y))
                        << where << ", caret " << caret_text(caret);
                    // A caret without a height has nothing to show, and agreeing on "none" was
                    // checked above. The height from the whole pages goes to both calls, so only
                    // the choice of spread is compared.
                    if (y) {
                        EXPECT_EQ(spread_showing(window, caret, *y), spread_showing(whole, caret, *y))
                            << where << ", caret " << caret_text(caret);
                    }
                }
            }
        }
    }
    RecordProperty("spreads", cases);
}

/// What a view shows and where its caret is after a step, to be compared with the same steps over the whole
/// pages.
struct Seen {
    // Names the step in failure messages. Names may repeat, as "Page Up" does, but the one looked
    // up at the end of the test has to stay unique.
    std::string step;
    double scroll = 0;
    Selection sel;
    PageStatus status;
    std::vector<std::string> notes;  ///< Those that the strip at the foot shows.
    std::string pixels;
};

// Runs the same walk over the whole pages and then over windows, and compares the records entry by
// entry. Each walk opens the text anew, so edits made in the first do not reach the second.
TEST_F(PagedWindows, FarMovesAndEditsLandAsOnTheWholePages)
{
    std::mt19937 rng(7);
    const std::string text = document_of_blocks(rng, 2600);
    // The steps that take the caret beyond the window: a match found far below, the end of the document, an
    // undo far away, and the keys that move from a line at a window's edge.
    const auto walk = [&](bool windows) {
        std::vector<Seen> seen;
        Pane& paged = open_in_pages(text, windows);
        EXPECT_EQ(static_cast<bool>(paged.pages.column), windows);
        // Frames run first, so that the scroll, status, notes and pixels are all taken from the
        // same settled state.
        const auto note = [&](const std::string& step) {
            run_frames();
            const std::string pixels = view_pixels();
            seen.push_back(
                {step, paged.scroll_y, paged.sel, page_status(paged), paged.footnotes.keys, pixels});
        };
        note("pages");
        press(SDLK_F, SDL_KMOD_CTRL);
        // The trailing space matters: the definition of that note ends in "paragraph 2400." and
        // cannot match. Block 2400 must be drawn as a paragraph with words after its number, which
        // the seed decides.
        type("Paragraph 2400 ");
        press(SDLK_F3);
        press(SDLK_ESCAPE);
        note("a match far below");
        type("x");
        note("a letter there");
        press(SDLK_HOME, SDL_KMOD_CTRL);
        note("Ctrl+Home");
        press(SDLK_Z, SDL_KMOD_CTRL);
        note("undo far away");
        press(SDLK_END, SDL_KMOD_CTRL);
        note("Ctrl+End");
        for (int step = 0; step < 3; ++step) {
            press(SDLK_PAGEUP);
            note("Page Up");
        }
        for (int step = 0; step < 60; ++step) {
            press(SDLK_UP);
            note("Up " + std::to_string(step));
        }
        press(SDLK_HOME);
        note("Home");
        press(SDLK_END);
        note("End");
        for (int step = 0; step < 60; ++step) {
            press(SDLK_DOWN);
            note("Down " + std::to_string(step));
        }
        for (int step = 0; step < 4; ++step) {
            // Steps 1 and 3 hold Shift and steps 0 and 2 do not, so a selection is made, dropped
            // and made again.
            press(SDLK_PAGEDOWN, step % 2 ? SDL_KMOD_SHIFT : SDL_KMOD_NONE);
            note("Page Down");
        }
        // A selection held from a spread several turns back, by the keys and by the pointer dragged on.
        press(SDLK_HOME, SDL_KMOD_CTRL);
        press(SDLK_PAGEDOWN);
        note("Page Down from the top");
        for (int step = 0; step < 4; ++step) {
            press(SDLK_PAGEDOWN, SDL_KMOD_SHIFT);
            note("Page Down with Shift");
        }
        const auto x = static_cast<float>(paged.view_x + paged.view_w / 3);
        const auto y = static_cast<float>(paged.view_y + paged.view_h / 3);
        // The button stays down while the pages turn, and the drag comes only afterwards, so the
        // selection has to reach back to a press on a spread no longer in view.
        button(x, y, SDL_BUTTON_LEFT, true);
        note("a press");
        for (int step = 0; step < 3; ++step) {
            press(SDLK_PAGEDOWN, SDL_KMOD_SHIFT);
            note("Page Down with Shift, the button held");
        }
        move_mouse(x + 40, y + 90);
        note("the pointer dragged on");
        button(x + 40, y + 90, SDL_BUTTON_LEFT, false);
        note("the button let go");
        press(SDLK_PAGEUP);
        note("Page Up");
        press(SDLK_HOME, SDL_KMOD_CTRL);
        type("y");
        note("a letter on the first page");
        return seen;
    };
    const std::vector<Seen> whole = walk(false);
    const std::vector<Seen> window = walk(true);
    // Sizes are matched before the loop, which indexes both records by the length of one.
    ASSERT_EQ(window.size(), whole.size());
    for (std::size_t step = 0; step < whole.size(); ++step) {
        const std::string& where = whole[step].step;
        EXPECT_EQ(window[step].scroll, whole[step].scroll) << where;
        EXPECT_EQ(window[step].sel, whole[step].sel) << where;
        EXPECT_EQ(window[step].status, whole[step].status) << where;
        EXPECT_EQ(window[step].notes, whole[step].notes) << where;
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print both strings of pixels in full
        // on a failure.
        EXPECT_TRUE(window[step].pixels == whole[step].pixels) << where << ": the screens differ";
    }
    // The match stood some hundred pages on, and the view went to it; the strip showed notes on the way.
    ASSERT_GE(whole.size(), 2u);
    // Entry 1 is the match far below, the second step noted. This check and those after it guard
    // the walk itself: had the search found nothing, the drag selected nothing or no notes been
    // shown, the two runs could agree without testing those cases.
    EXPECT_GT(whole[1].status.first_page, 100);
    const auto dragged = std::ranges::find(whole, "the pointer dragged on", &Seen::step);
    ASSERT_NE(dragged, whole.end());
    EXPECT_NE(dragged->sel.anchor, dragged->sel.active);
    EXPECT_TRUE(std::ranges::any_of(whole, [](const Seen& each) { return !each.notes.empty(); }));
}

}  // namespace
}  // namespace quorvel::app
