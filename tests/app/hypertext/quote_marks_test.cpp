/*
 * Checks the marks that tie a quoted passage in a thread to the message it came from: links,
 * tooltips, menu entries, arrows, hover and dotted underlines. Tests on the demo document expect
 * fixed answers. Those on long generated threads compare the app's answers with plain walks,
 * written here, over every link and every layout box. Both sides of such a comparison read the
 * pane's layout and scroll position, so no input or frame may come between them.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <unordered_map>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/quote_marks.h"
#include "app/input/focused_edit.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/user_dirs.h"
#include "layout/caret_geometry.h"
#include "layout/highlight_rects.h"
#include "layout/hit_tests.h"
#include "typeset/sdl_handles.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

class QuoteMarks : public AppFixture {
protected:
    QuoteMarks()
    {
        start(data_dir() + "/examples/quotes-demo.xml");
        run_frames(2);
    }

    Pane& pane() { return focused_pane(app()); }
    const std::vector<QuoteLink>& links() { return view_quote_links(app(), pane()); }

    /// The link whose quote begins with these words.
    std::size_t link_quoting(std::string_view words)
    {
        for (std::size_t index = 0; index < links().size(); ++index)
            if (plain_text(buffer().doc, links()[index].quote_start.node).starts_with(words))
                return index;
        // ADD_FAILURE fails the test but carries on, as a function with a return value needs,
        // since the ASSERT macros return nothing. The 0 below is a filler, not a match.
        ADD_FAILURE() << "no quote of " << words;
        return 0;
    }
};

TEST_F(QuoteMarks, LinksEachQuoteToItsSourceAndSaysHowWell)
{
    ASSERT_EQ(links().size(), 3u);
    const std::size_t careless = link_quoting("The pendulum rod grows a bit");
    EXPECT_EQ(quote_tooltip(app(), app().focus, careless),
              "Quoted from Pavel · approximate match · click to show source");
    EXPECT_EQ(quote_tooltip(app(), app().focus, link_quoting("I have oiled")),
              "Quoted from Ines · click to show source");
    EXPECT_EQ(quote_tooltip(app(), app().focus, 99), "");

    // The end of a quote still counts as inside it and offers the way to the source; the start of
    // the source offers the way back to the reply. Each list must hold exactly one item, so the
    // second call has to replace what the first one left.
    collect_context_quotes(app(), pane(), links()[careless].quote_end);
    EXPECT_THAT(app().quote_menu, ElementsAre(Field(&QuoteMenuItem::label, "Go to Quoted Message (Pavel)")));
    collect_context_quotes(app(), pane(), links()[careless].source_start);
    EXPECT_THAT(app().quote_menu,
                ElementsAre(Field(&QuoteMenuItem::label, "Go to Reply Quoting This (Ines)")));
    EXPECT_EQ(app().quote_menu_buf, pane().buffer);
}

TEST_F(QuoteMarks, AJumpLeavesACutThatWouldHideItsTarget)
{
    const std::size_t link = link_quoting("I have oiled");
    set_pane_cut(app(), pane(), links()[link].message);
    run_frames();
    // Without a cut in place here the check after the jump would pass for nothing, so the test
    // stops if setting it failed.
    ASSERT_NE(pane_cut(app(), pane()), kNoNode);

    jump_quote(app(), app().focus, link, true);
    run_frames();
    EXPECT_EQ(pane_cut(app(), pane()), kNoNode);
    EXPECT_THAT(plain_text(buffer().doc, pane().sel.active.node), HasSubstr("oiled the movement"));
    EXPECT_THAT(app().status_text, testing::Not(HasSubstr("not found")));
}

TEST_F(QuoteMarks, EveryQuoteInSightHasAnArrow)
{
    std::set<int> arrows;
    // Probing every two pixels is finer than an arrow, which is 11 wide, so none slips between the
    // probes. The set drops repeats and sorts, which puts -1, the answer where there is no arrow,
    // first.
    for (int y = 0; y < pane().view_h; y += 2)
        for (int x = 0; x < pane().view_w; x += 2)
            arrows.insert(quote_icon_at(app(), pane(), static_cast<float>(x), static_cast<float>(y)));
    // The third quote lies below the fold.
    EXPECT_THAT(arrows, ElementsAre(-1, 0, 1));
}

TEST_F(QuoteMarks, LeavingTheViewForTheStatusLineForgetsTheQuoteUnderThePointer)
{
    // Searches in the pane's own coordinates but returns a point in window coordinates, which the
    // mouse needs: with view_x at 200, a hit at x 12 gives 212. The result is empty when no quote
    // is hit.
    const auto quote_point = [&]() -> std::optional<SDL_FPoint> {
        for (int y = 0; y < pane().view_h; y += 4)
            for (int x = 0; x < pane().view_w; x += 4)
                if (quote_at(app(), pane(), static_cast<float>(x), static_cast<float>(y)) >= 0)
                    return SDL_FPoint{static_cast<float>(pane().view_x + x),
                                      static_cast<float>(pane().view_y + y)};
        return std::nullopt;
    }();
    ASSERT_TRUE(quote_point);
    move_mouse(quote_point->x, quote_point->y);
    ASSERT_GE(app().hover.quote, 0);

    move_mouse(quote_point->x, static_cast<float>(app().window_h - status_bar_h / 2));
    EXPECT_LT(app().hover.quote, 0);
}

/// The first box of each node of a layout, and of a node the box of its nearest ancestor that has one, as a
/// walk over every box finds them.
class BoxesOfWholeWalk {
public:
    BoxesOfWholeWalk(const Document& doc, const Pane& pane) : doc_(doc)
    {
        // try_emplace leaves an existing entry alone, so a node spread over several boxes keeps
        // the first of them in layout order.
        for (const LayoutBox& box : pane.layout.boxes)
            boxes_.try_emplace(box.node, box);
    }

    const LayoutBox* of(NodeId node) const
    {
        // Climbs from parent to parent until a node with a box turns up. If none has one, the node
        // ends as kNoNode and the answer is null.
        while (node != kNoNode && !boxes_.contains(node))
            node = doc_.get(node).parent;
        return node == kNoNode ? nullptr : &boxes_.at(node);
    }

private:
    const Document& doc_;
    std::unordered_map<NodeId, LayoutBox> boxes_;
};

/// The arrows as a walk over every link and every box of the layout finds them, at every frame.
std::vector<QuoteIcon> arrows_of_whole_walk(App& app, Pane& pane)
{
    std::vector<QuoteIcon> icons;
    const BoxesOfWholeWalk boxes(doc_of(app, pane), pane);
    const double font = static_cast<double>(pane.layout.fonts->body_size());
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    for (std::size_t index = 0; index < links.size(); ++index) {
        const LayoutBox* found = boxes.of(links[index].quote_start.node);
        if (found == nullptr)
            continue;
        const LayoutBox& box = *found;
        const double top = box.y - pane.scroll_y;
        // A box up to one body font height outside the view still counts: with a view 600 high and
        // a font of 16, a top at 616 is kept and one at 617 is skipped.
        if (top + box.h < -font || top > pane.view_h + font)
            continue;
        const CaretScreenPos pos =
            caret_screen_pos(pane.layout, links[index].quote_start, pane.scroll_y, font);
        if (!pos.valid)
            continue;
        // The arrow stands 4 right of the box, but no further right than leaves room for its width
        // of 11, a gap of 4 and kSbW. It starts three quarters of the caret height above pos.y and
        // is at least 11 high: a caret height of 20 gives 14, one of 10 gives 11.
        QuoteIcon icon{static_cast<int>(index), std::min(box.x + box.w + 4, pane.view_w - kSbW - 4.0 - 11),
                       pos.y - 0.75 * pos.height, 11, std::max(0.7 * pos.height, 11.0)};
        // An arrow too close to an earlier one goes 14 to the left of it. The earlier ones are
        // tried in order, so moves add up: of three arrows on one line that all want x 300, the
        // third is moved to 286 by the first and then to 272 by the second.
        for (const QuoteIcon& earlier : icons)
            if (std::abs(earlier.y - icon.y) < 2 && std::abs(earlier.x - icon.x) < 13)
                icon.x = earlier.x - 11 - 3;
        icons.push_back(icon);
    }
    return icons;
}

/// The underlines of the passages quoted from, as a walk over every link and every box finds them.
std::vector<SelRect> underlines_of_whole_walk(App& app, Pane& pane)
{
    std::vector<SelRect> underlines;
    const Document& doc = doc_of(app, pane);
    const BoxesOfWholeWalk boxes(doc, pane);
    // The band reaches one view height above and below what is in sight: scrolled to 1000 with a
    // view of 600, it runs from 400 to 2200. The box at a passage's start alone decides whether
    // the passage counts, wherever its end lies.
    const double top = pane.scroll_y - pane.view_h;
    const double bottom = pane.scroll_y + 2.0 * pane.view_h;
    const std::vector<GlyphExtent> extents = app.renderer.glyph_extents(pane.layout);
    for (const QuoteLink& link : view_quote_links(app, pane)) {
        const LayoutBox* box = boxes.of(link.source_start.node);
        if (box == nullptr || box->y + box->h < top || box->y > bottom)
            continue;
        std::ranges::move(
            selection_rects(doc, pane.layout, {link.source_start, link.source_end}, pane.scroll_y, extents),
            std::back_inserter(underlines));
    }
    return underlines;
}

/// A long thread whose replies quote the messages they answer, some of them several times.
std::string long_thread(int count)
{
    std::string text = ":::thread\n\n";
    for (int message = 0; message < count; ++message) {
        const std::string said = "message " + std::to_string(message) + " says its own words in a line";
        text += ":::message id=\"m" + std::to_string(message) + "\" from=\"p" + std::to_string(message % 5) +
                "\"";
        if (message > 0) {
            // A message whose number divides by three answers the one at half its number, the
            // others the one just before. So some are answered twice: both 4 and 6 answer 3.
            const std::string answered = std::to_string(message % 3 == 0 ? message / 2 : message - 1);
            text += " in-reply-to=\"m" + answered + "\"\n> message " + answered +
                    " says its own words in a line\n\n";
            // Every fourth message quotes the same line again in shorter form, so that passages
            // overlap in the source. A count of 400 gives 399 first quotes and 99 second ones.
            if (message % 4 == 0)
                text += "> message " + answered + " says its own words\n\n";
        } else {
            text += "\n";
        }
        text += said + "\n:::\n\n";
    }
    return text + ":::\n";
}

/// The link whose passage holds the point, as a walk over every link finds it.
int passage_of_whole_walk(App& app, Pane& pane, double x, double y)
{
    const std::optional<Caret> caret = hit_test(pane.layout, x, y, pane.scroll_y);
    if (!caret)
        return -1;
    const Document& doc = doc_of(app, pane);
    const auto holds = [&](Caret start, Caret end) {
        return caret_cmp(doc, start, *caret) <= 0 && caret_cmp(doc, *caret, end) <= 0;
    };
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    // Where passages overlap the lowest index wins, and a caret at either end counts as inside.
    // The app has to settle ties the same way.
    for (std::size_t index = 0; index < links.size(); ++index)
        if (holds(links[index].quote_start, links[index].quote_end) ||
            holds(links[index].source_start, links[index].source_end))
            return static_cast<int>(index);
    return -1;
}

class LongThreadMarks : public AppFixture {};

TEST_F(LongThreadMarks, ArrowsAndPassagesFromWhatIsKeptAreThoseOfAWalkOverEveryLink)
{
    start_with(long_thread(400), "thread.md");
    run_frames(2);
    Pane& view = focused_pane(app());
    // Empty answers would agree with each other too, so the thread must give many links and some
    // arrows before anything is compared.
    ASSERT_GT(view_quote_links(app(), view).size(), 400u);
    ASSERT_FALSE(quote_icons(app(), view).empty());
    // Compares twelve pages, probing each on a grid of 23 by 9 pixels. A failed ASSERT leaves this
    // lambda but not the test, so later phases still run. The view is not taken back to the top at
    // the end.
    const auto compare_down_the_page = [&](std::string_view after) {
        for (int page = 0; page < 12; ++page) {
            EXPECT_EQ(quote_icons(app(), view), arrows_of_whole_walk(app(), view)) << after << ", " << page;
            for (int y = 0; y < view.view_h; y += 9)
                for (int x = 0; x < view.view_w; x += 23)
                    ASSERT_EQ(quote_span_at(app(), view, x, y), passage_of_whole_walk(app(), view, x, y))
                        << after << ", " << page << " at " << x << ", " << y;
            press(SDLK_PAGEDOWN);
        }
    };
    compare_down_the_page("opened");
    // Letters typed into a quoted passage and into a source, which move what lies below them.
    type("x y z ");
    compare_down_the_page("typed");
    press(SDLK_HOME, SDL_KMOD_CTRL);
    for (int line = 0; line < 6; ++line)
        press(SDLK_DOWN);
    press(SDLK_RETURN);
    type("> message 1 says its own words in a line");
    press(SDLK_RETURN);
    compare_down_the_page("a quote added");
}

TEST_F(LongThreadMarks, ArrowsAndUnderlinesOfTheBandAreThoseOfAWalkOverEveryLinkAfterEveryStep)
{
    start_with(long_thread(300), "thread.md");
    run_frames(2);
    Pane& view = focused_pane(app());
    // The fixed seed makes every run take the same steps, so a failing step can be reached again.
    std::mt19937 random(86);
    // The frame comes first so that the app takes in the last input before its answers are read.
    // Rectangles must agree without tolerance, and the sizes are checked first because the loop
    // indexes both lists.
    const auto compare = [&](int step) {
        run_frames();
        // The links kept through the steps are those found afresh.
        ASSERT_EQ(view_quote_links(app(), view), find_quote_links(doc_of(app(), view))) << "step " << step;
        ASSERT_EQ(quote_icons(app(), view), arrows_of_whole_walk(app(), view)) << "step " << step;
        const std::vector<SelRect> underlines = quote_source_underlines(app(), view);
        const std::vector<SelRect> walked = underlines_of_whole_walk(app(), view);
        ASSERT_EQ(underlines.size(), walked.size()) << "step " << step;
        for (std::size_t each = 0; each < walked.size(); ++each)
            ASSERT_TRUE(underlines[each].x == walked[each].x && underlines[each].y == walked[each].y &&
                        underlines[each].w == walked[each].w && underlines[each].h == walked[each].h)
                << "step " << step << ", underline " << each;
    };
    compare(0);
    bool some_underlined = !quote_source_underlines(app(), view).empty();
    int shape_letters = 0;
    // Scrolls, letters that move what lies below them, quotes added and lines taken away, and what the
    // message at the caret answers typed anew letter by letter, which change the thread's shape.
    for (int step = 1; step <= 60; ++step) {
        switch (random() % 8) {
        case 0: press(SDLK_PAGEDOWN); break;
        case 1: press(SDLK_PAGEUP); break;
        case 2: press(random() % 2 ? SDLK_END : SDLK_HOME, SDL_KMOD_CTRL); break;
        case 3:
            for (unsigned line = random() % 9; line > 0; --line)
                press(random() % 3 ? SDLK_DOWN : SDLK_UP);
            type("x y ");
            break;
        case 4:
            press(SDLK_END);
            press(SDLK_RETURN);
            type("> message " + std::to_string(random() % 300) + " says its own words in a line");
            press(SDLK_RETURN);
            break;
        case 5:
            press(SDLK_HOME);
            press(SDLK_END, SDL_KMOD_SHIFT);
            press(SDLK_DELETE);
            break;
        case 6: {
            const std::string answered = random() % 4 ? "m" + std::to_string(random() % 300) : "about:";
            // Starts from nothing and ends with the whole text, with a frame after each letter. On
            // the way to m12 the message answers m and then m1, so the thread takes on passing
            // shapes that the kept links must follow.
            for (std::size_t letters = 0; letters <= answered.size(); ++letters) {
                shape_letters += edit_focused(
                    app(),
                    [&](Document& doc, Selection& at) {
                        const NodeId message = nearest_ancestor(doc, at.active.node, NodeKind::Message);
                        // With the caret outside every message there is nothing to change, and
                        // returning false says so.
                        if (message == kNoNode)
                            return false;
                        doc.edit(message).set_alt(answered.substr(0, letters));
                        return true;
                    },
                    AfterEdit::KeepSelection);
                run_frames();
            }
            break;
        }
        default:
            for (unsigned line = random() % 30; line > 0; --line)
                press(SDLK_DOWN);
            break;
        }
        compare(step);
        some_underlined = some_underlined || !quote_source_underlines(app(), view).empty();
    }
    // The random steps must have met some underlines and changed some answers, or the comparisons
    // above prove little.
    EXPECT_TRUE(some_underlined);
    EXPECT_GT(shape_letters, 0);
}

/// The pixels of the whole output after `draw` on a cleared one.
std::string drawn_pixels(App& app, const std::function<void()>& draw)
{
    // The fixed background means that two shots differ just by what was drawn. The bytes include
    // any padding at the row ends, so pixels must be found by the surface's pitch.
    SDL_SetRenderDrawColor(app.sdl_renderer, 20, 30, 40, 255);
    SDL_RenderClear(app.sdl_renderer);
    draw();
    const SurfaceHandle shot(SDL_RenderReadPixels(app.sdl_renderer, nullptr));
    return {static_cast<const char*>(shot->pixels), static_cast<std::size_t>(shot->pitch * shot->h)};
}

TEST_F(LongThreadMarks, DotsUnderThePassagesQuotedFromAreThePairsOfPixelsOfALineForEachDot)
{
    start_with(long_thread(300), "thread.md");
    run_frames(2);
    Pane& view = focused_pane(app());
    const int number = app().focus;
    SDL_Renderer* const renderer = app().sdl_renderer;
    int pages_dotted = 0;
    for (int page = 0; page < 6; ++page, press(SDLK_PAGEDOWN)) {
        const std::vector<SelRect> underlines = quote_source_underlines(app(), view);
        pages_dotted += underlines.empty() ? 0 : 1;
        const std::string marks =
            drawn_pixels(app(), [&] { draw_quote_marks(app(), number, 0, 0, -view.scroll_y); });
        // Each dot a line of two pixels, every four along the bottom of each passage.
        const Rgba mark = app().style.mark;
        const std::string lines = drawn_pixels(app(), [&] {
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer, mark.r, mark.g, mark.b, 230);
            for (const SelRect& rect : underlines) {
                const auto y = static_cast<float>(static_cast<int>(rect.y + rect.h) - 1);
                // Edges are cut to whole pixels first: a passage at x 10.6 and 9 wide runs from 10
                // up to but not including 19, which puts dots at 10, 14 and 18.
                for (auto x = static_cast<int>(rect.x); x < static_cast<int>(rect.x + rect.w); x += 4)
                    SDL_RenderLine(renderer, static_cast<float>(x), y, static_cast<float>(x + 1), y);
            }
        });
        ASSERT_EQ(marks.size(), lines.size());
        // Away from the arrows, which the marks draw over the dots, the two are the same to the pixel.
        const SurfaceHandle shot(SDL_RenderReadPixels(renderer, nullptr));
        const auto pitch = static_cast<std::size_t>(shot->pitch);
        const auto near_an_arrow = [&](int x, int y) {
            return std::ranges::any_of(quote_icons(app(), view), [&](const QuoteIcon& icon) {
                return x >= static_cast<int>(icon.x) - 2 && x <= static_cast<int>(icon.x + icon.w) + 2 &&
                       y >= static_cast<int>(icon.y) - 2 && y <= static_cast<int>(icon.y + icon.h) + 4;
            });
        };
        // The marks are drawn clipped to the view, which shows only the dots of the messages in it.
        int differing = 0;
        for (int y = 0; y < std::min(shot->h, view.view_h); ++y)
            for (int x = 0; x < shot->w; ++x) {
                // A pixel takes four bytes: with a pitch of 3200, x 5 and y 2 start at byte 6420.
                // The arrows are looked up just for pixels that differ, as that check comes
                // second.
                const std::size_t at = static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(x) * 4;
                if (marks.compare(at, 4, lines, at, 4) != 0 && !near_an_arrow(x, y))
                    ++differing;
            }
        EXPECT_EQ(differing, 0) << "page " << page;
    }
    // At least three of the six pages must have had underlines, or the pixels could agree for want
    // of dots.
    EXPECT_GT(pages_dotted, 2);
}

}  // namespace
}  // namespace quorvel::app
