// A seeded walk over a long document previewed in the Context window: letters typed and blocks added and
// removed at random, undone, with the pointer on a link to the document's end again after each, and the
// window scrolled by its wheel. The window lays out only the band around what it shows; after every step
// that band must show what a layout of the whole document shows there, and the window's frame must be the
// frame that the whole layout gives.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/commands/command_steps.h"
#include "app/drawing/overlay_canvas.h"
#include "app/held_clock.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/quote_marks.h"
#include "app/shell/document_buffers.h"
#include "app/shell/panel_documents.h"
#include "app/view_walks.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/text_zoom.h"
#include "app/views/view_slots.h"
#include "app/windows/help_and_context_windows.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_runs.h"
#include "support/quoting_thread.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {
namespace {

/// Paragraphs alike, whose heights the window's estimates give exactly, with a link to the section at their
/// end or a reference to a note there, which the window tints; or blocks of many kinds and lengths, which it
/// can only guess at until it measures them.
enum class Blocks { Alike, AlikeWithNote, Mixed };

struct Walk {
    std::uint32_t seed;
    Blocks blocks;
};

void PrintTo(const Walk& walk, std::ostream* out)
{
    constexpr const char* kNames[] = {", alike", ", alike with a note", ", mixed"};
    *out << "seed " << walk.seed << kNames[static_cast<int>(walk.blocks)];
}

constexpr int kBlocks = 300;
constexpr int kSteps = 40;
constexpr float kWheelStep = 40;

std::string generate(std::mt19937& random, Blocks blocks)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const auto words = [&](int low, int high) { return walks::walk_words(random, pick(low, high)); };
    std::string text = blocks == Blocks::AlikeWithNote ? "Intro with a note[^closing] at the top.\n\n"
                                                       : "Intro with [a link](#closing) at the top.\n\n";
    for (int block = 0; block < kBlocks; ++block) {
        if (blocks != Blocks::Mixed) {
            text += "w" + std::to_string(100000 + block) + " abc de\n\n";
            continue;
        }
        switch (pick(0, 4)) {
        case 0: text += "## " + words(1, 4) + "\n\n"; break;
        case 1: text += "- " + words(1, 6) + "\n- " + words(1, 12) + "\n\n"; break;
        case 2: text += "> " + words(4, 30) + "\n\n"; break;
        default: text += words(2, 60) + ".\n\n"; break;
        }
    }
    if (blocks == Blocks::AlikeWithNote)
        return text + "## The closing section\n\n[^closing]: The closing words.\n";
    return text + "## The closing section\n\nThe closing words.\n";
}

/// A glyph as the window shows it: where it stands from the top of what is shown.
struct Shown {
    char32_t code_point;
    float x;
    double y;
};

/// The glyphs whose baselines lie in the window scrolled to `scroll`, `height` tall.
std::vector<Shown> shown(const LayoutResult& layout, double scroll, double height)
{
    std::vector<Shown> seen;
    for (const PositionedGlyph& glyph : layout.glyphs)
        if (glyph.y >= scroll && glyph.y < scroll + height)
            seen.push_back({glyph.code_point, glyph.x, glyph.y - scroll});
    return seen;
}

class ContextBandWalk : public AppFixture, public testing::WithParamInterface<Walk> {
protected:
    ContextPanel& panel() { return app().context; }
    FloatWindow& window() { return app().tool(WindowKind::Context); }
    double client_height() { return float_client_rect(app(), window()).h; }

    /// The pointer on the link at the top, as pointer handling notes it.
    void hover_the_link()
    {
        app().hover = {};
        app().hover.link_href = GetParam().blocks == Blocks::AlikeWithNote ? "#fn:closing" : "#closing";
        app().hover.link_view = app().focus;
        refresh_context_panel(app());
        run_frames();
    }

    /// The document as the window shows it, laid out whole.
    LayoutResult whole_layout()
    {
        const FontScope fonts(app(), panel_fonts(app(), ZoomTarget::Context));
        const int width = std::max(float_client_rect(app(), window()).w, 120);
        return app().layout.layout(panel().doc, {.width = static_cast<double>(width)});
    }

    double whole_max_scroll(const LayoutResult& whole)
    {
        constexpr double kPastTheEnd = 40;
        return std::max(whole.height + kPastTheEnd - client_height(), 0.0);
    }

    /// Where the whole layout puts the window to bring the link's target into view.
    double whole_focus_scroll(const LayoutResult& whole)
    {
        const auto height =
            static_cast<double>(panel_fonts(app(), ZoomTarget::Context).pick(FontRole::regular).height());
        const CaretScreenPos place = caret_screen_pos(whole, Caret{panel().focus_requested, 0, 0}, 0, height);
        EXPECT_TRUE(place.valid);
        return std::clamp(place.y - client_height() / 4, 0.0, whole_max_scroll(whole));
    }

    /// How far below a node's box in the whole layout the band puts it: the blocks above the band that it
    /// stepped over on estimates may make the band stand a little lower or higher, but not change it.
    double band_shift(const LayoutResult& whole)
    {
        const double scroll = window().scroll;
        const auto in_sight = std::ranges::find_if(panel().layout.glyphs, [&](const PositionedGlyph& glyph) {
            return glyph.node != 0 && glyph.y >= scroll;
        });
        EXPECT_NE(in_sight, panel().layout.glyphs.end());
        const auto band = block_box(panel().layout, in_sight->node);
        const auto fresh = block_box(whole, in_sight->node);
        EXPECT_TRUE(band && fresh);
        return band && fresh ? band->y - fresh->y : 0;
    }

    void expect_shows_what_a_whole_layout_shows(double whole_scroll, const std::string& step)
    {
        const LayoutResult whole = whole_layout();
        const LayoutResult& band = panel().layout;
        // The panel holds its band, not the whole document.
        EXPECT_TRUE(band.partial) << step;
        EXPECT_LT(band.glyphs.size(), whole.glyphs.size() / 4) << step;

        const double shift = band_shift(whole);
        // The window's scroll is kept as a float, to a few thousandths of a pixel so far down, or to what a
        // float holds further.
        const auto far = static_cast<float>(whole_scroll);
        EXPECT_NEAR(window().scroll - shift, whole_scroll,
                    std::max(1e-2, static_cast<double>(std::nextafter(far, far * 2) - far)))
            << step;
        const std::vector<Shown> seen = shown(band, window().scroll, client_height());
        const std::vector<Shown> fresh = shown(whole, window().scroll - shift, client_height());
        ASSERT_EQ(seen.size(), fresh.size()) << step;
        ASSERT_FALSE(seen.empty()) << step;
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].code_point, fresh[i].code_point) << step << ", glyph " << i;
            EXPECT_FLOAT_EQ(seen[i].x, fresh[i].x) << step << ", glyph " << i;
            EXPECT_NEAR(seen[i].y, fresh[i].y, 1e-3) << step << ", glyph " << i;
        }
        // Paragraphs alike are estimated to within a few thousandths of a pixel, which no glyph is drawn
        // elsewhere for.
        if (GetParam().blocks != Blocks::Mixed)
            expect_frame_of_whole_layout(whole, window().scroll - shift, step);
    }

    std::string window_pixels()
    {
        SDL_SetRenderDrawColor(app().sdl_renderer, 255, 0, 255, 255);
        SDL_RenderClear(app().sdl_renderer);
        draw_context_window(app());
        const SDL_Rect client = sdl_rect(float_client_rect(app(), window()));
        const SurfaceHandle shot(SDL_RenderReadPixels(app().sdl_renderer, &client));
        return {static_cast<const char*>(shot->pixels), static_cast<std::size_t>(shot->pitch * shot->h)};
    }

    /// The window's frame drawn from its band, and drawn again from the whole layout in its place.
    void expect_frame_of_whole_layout(const LayoutResult& whole, double whole_scroll, const std::string& step)
    {
        const std::string from_band = window_pixels();
        LayoutResult band = std::exchange(panel().layout, whole);
        const float scroll = std::exchange(window().scroll, static_cast<float>(whole_scroll));
        const std::string from_whole = window_pixels();
        panel().layout = std::move(band);
        window().scroll = scroll;
        EXPECT_TRUE(from_band == from_whole) << step << ": the frame differs from a whole repaint";
    }

    /// A caret at the start of a block of text chosen by the seed: not the link at the top, nor the
    /// section it names.
    Caret somewhere(std::mt19937& random)
    {
        const Document& doc = buffer().doc;
        std::vector<NodeId> texts;
        for (NodeId id = 1; id < doc.next_id(); ++id)
            if (doc.has(id) && !doc.get(id).spans.empty())
                texts.push_back(id);
        return {texts[std::uniform_int_distribution<std::size_t>(1, texts.size() - 3)(random)], 0, 0};
    }
};

TEST_P(ContextBandWalk, ShowsWhatAWholeLayoutShowsThroughEditsAndScrolls)
{
    std::mt19937 random(GetParam().seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    start_with(generate(random, GetParam().blocks));
    run_frames(2);
    ASSERT_TRUE(toggle_tool_window(app(), WindowKind::Context));
    run_frames(2);
    hover_the_link();
    ASSERT_TRUE(panel().has_doc);
    if (GetParam().blocks == Blocks::AlikeWithNote) {
        ASSERT_NE(panel().footnote, kNoNode);
    }
    double whole_scroll = whole_focus_scroll(whole_layout());
    expect_shows_what_a_whole_layout_shows(whole_scroll, "first preview");

    for (int step = 0; step < kSteps; ++step) {
        std::string what;
        const int move = pick(0, 5);
        if (move <= 3) {
            const std::string key = panel().key;
            Pane& pane = focused_pane(app());
            place_caret(pane, buffer().doc, somewhere(random));
            switch (move) {
            case 0:
                what = "a letter";
                type(std::string(1, static_cast<char>('a' + pick(0, 25))));
                break;
            case 1:
                what = "a block added";
                pane.sel.active.offset = pane.sel.anchor.offset = 2;
                press(SDLK_RETURN);
                break;
            case 2:
                what = "a block joined to the one before";
                press(SDLK_BACKSPACE);
                break;
            case 3:
                what = "undo";
                press(SDLK_Z, SDL_KMOD_CTRL);
                break;
            }
            run_frames();
            hover_the_link();
            // An edit makes a new preview, brought to the link's target; an undo with nothing to undo keeps
            // the one shown where it was scrolled to.
            if (panel().key != key)
                whole_scroll = whole_focus_scroll(whole_layout());
        } else {
            what = "a scroll of the window";
            // Mostly upwards, from the end that the link brings the window to, over blocks only estimated.
            const int turns = pick(-50, 20);
            const double by = turns * static_cast<double>(kWheelStep);
            for (int wheel = 0; wheel < std::abs(turns); ++wheel) {
                window().scroll += turns < 0 ? -kWheelStep : kWheelStep;
                run_frames();
            }
            const LayoutResult whole = whole_layout();
            whole_scroll = std::clamp(whole_scroll + by, 0.0, whole_max_scroll(whole));
        }
        expect_shows_what_a_whole_layout_shows(whole_scroll, "step " + std::to_string(step) + ", " + what);
        if (HasFailure())
            return;
    }
}

/// A long thread whose messages quote the ones they answer, previewed at the source of one quote after
/// another, as the pointer goes from quote to quote and letters go into them.
class ContextThreadWalk : public ContextBandWalk {
protected:
    /// The pointer on a quote of the view, as pointer handling notes it; answers the runs that the window's
    /// layouts stepped over one at a time to bring its source into view.
    std::size_t hover_quote(int link)
    {
        app().hover = {};
        app().hover.quote = link;
        app().hover.quote_view = app().focus;
        refresh_context_panel(app());
        const std::size_t stepped = app().layout.work().runs_stepped;
        ensure_context_layout(app());
        const std::size_t window_stepped = app().layout.work().runs_stepped - stepped;
        run_frames();
        return window_stepped;
    }
};

TEST_P(ContextThreadWalk, BringsEachQuotesSourceIntoViewWithOneBandAndShowsWhatAWholeLayoutShows)
{
    std::mt19937 random(GetParam().seed);
    start_with(quoting_thread(3'000));
    run_frames(2);
    ASSERT_TRUE(toggle_tool_window(app(), WindowKind::Context));
    run_frames(2);
    Pane& pane = focused_pane(app());
    const auto links = [&] { return static_cast<int>(view_quote_links(app(), pane).size()); };
    ASSERT_GT(links(), 1'000);
    const auto any_link = [&] { return std::uniform_int_distribution(0, links() - 1)(random); };
    hover_quote(any_link());
    ASSERT_TRUE(panel().quote_shown);
    expect_shows_what_a_whole_layout_shows(whole_focus_scroll(whole_layout()), "first preview");
    for (int step = 0; step < 12; ++step) {
        const std::string name = "step " + std::to_string(step);
        if (step % 3 == 2) {
            // A letter in the view, which makes the preview anew, on the same quote.
            const int link = panel().quote_link;
            place_caret(pane, buffer().doc,
                        view_quote_links(app(), pane)[static_cast<std::size_t>(link)].quote_start);
            type("x");
            run_frames();
            hover_quote(link);
        } else {
            // Another quote of the same state of the thread, whose source lies anywhere in it: the band is
            // laid out once, where the layout shown places that message, stepping over each run once at
            // most.
            const std::size_t stepped = hover_quote(any_link());
            EXPECT_LE(stepped, panel().layout.boxes.runs().size() + 2) << name;
        }
        ASSERT_TRUE(panel().quote_shown) << name;
        expect_shows_what_a_whole_layout_shows(whole_focus_scroll(whole_layout()), name);
        if (HasFailure())
            return;
    }
}

/// The same thread, previewed at the source of one quote while letters and Backspaces go into the quoted
/// passage, with pauses between some of them: a line more or fewer in the window moves every message below
/// its band, whose parts the window's layouts take over moved. Each of those layouts must hold the boxes that
/// a layout afresh at the same band puts down on the same hints, to the bit, far below the band too, where
/// nothing in sight shows a part placed a pixel low.
class ContextLinesMovedWalk : public ContextThreadWalk {
protected:
    void expect_as_laid_out_afresh(const std::string& step)
    {
        const LayoutResult& kept = panel().layout;
        ASSERT_TRUE(kept.partial) << step;
        HeightHints apart = panel().hints;
        // The band the window asked for, from the band it laid out: its height and a margin on each side.
        const double margin = (kept.band_bottom - kept.band_top - client_height()) / 2;
        // An engine of its own, so that what it keeps of this layout does not reach the window's next.
        LayoutEngine engine(panel_fonts(app(), ZoomTarget::Context), nullptr);
        engine.settings = app().layout.settings;
        engine.set_style(&app().layout.style());
        const LayoutResult afresh = engine.layout(
            panel().doc, {.width = static_cast<double>(std::max(float_client_rect(app(), window()).w, 120)),
                          .viewport = {kept.band_top + margin, kept.band_bottom - margin, margin},
                          .height_hints = &apart,
                          .estimate_unmeasured = true});
        ASSERT_EQ(afresh.band_top, kept.band_top) << step;
        ASSERT_EQ(afresh.band_bottom, kept.band_bottom) << step;
        EXPECT_EQ(kept.height, afresh.height) << step;
        ASSERT_EQ(kept.boxes.size(), afresh.boxes.size()) << step;
        for (std::size_t index = 0; index < kept.boxes.size(); ++index) {
            const LayoutBox box = kept.boxes[index];
            const LayoutBox fresh = afresh.boxes[index];
            ASSERT_EQ(box, fresh) << step << ", box " << index << " of node " << box.node << " at " << box.y
                                  << " against " << fresh.y;
        }
    }
};

TEST_P(ContextLinesMovedWalk, TakesOverThePartsBelowItsBandWhereALayoutAfreshPutsThem)
{
    test::HeldClock clock;
    std::mt19937 random(GetParam().seed);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    // Quotes of five words, which stay found as letters go into them.
    start_with(quoting_thread(3'000, {.words = 5}));
    run_frames(2);
    ASSERT_TRUE(toggle_tool_window(app(), WindowKind::Context));
    run_frames(2);
    Pane& pane = focused_pane(app());
    const std::vector<QuoteLink>& links = view_quote_links(app(), pane);
    ASSERT_GT(links.size(), 1'000u);
    // A quote anywhere but near the end of the thread, with many messages below its source to move.
    const auto link = static_cast<std::size_t>(pick(0, static_cast<int>(links.size() * 2 / 3)));
    const Caret quoted = links[link].quote_start;
    show_quote_in_context(app(), app().focus, link);
    run_frames(2);
    focus_view(app(), app().focus);
    place_caret(pane, buffer().doc, quoted);
    scroll_caret_into_view(app(), pane);
    app().hover = {};
    run_frames(4);
    ASSERT_TRUE(panel().quote_shown);
    const std::size_t parts_moved = app().layout.work().parts_moved;
    // Each key makes the preview anew, which follows the quote.
    const auto key = [&](const std::string& what, const std::function<void()>& give) {
        const std::string shown = panel().key;
        give();
        // Now and then the letters pause, and the layouts made when input pauses follow.
        const bool pause = pick(0, 2) == 0;
        if (pause) {
            clock.advance(400);
            run_frames(4);
        }
        ASSERT_NE(panel().key, shown) << what;
        expect_as_laid_out_afresh(what + (pause ? " and a pause" : ""));
    };
    // Letters until one adds a line in the window.
    const double height = panel().layout.height;
    for (int letter = 0; letter < 24 && panel().layout.height == height && !HasFailure(); ++letter)
        key("letter " + std::to_string(letter), [&] { type("x"); });
    ASSERT_NE(panel().layout.height, height);
    // Then a Backspace and that letter again take the line away and bring it back, by turns.
    for (int step = 0; step < 24 && !HasFailure(); ++step) {
        if (step % 2 == 0)
            key("a Backspace, step " + std::to_string(step), [&] { press(SDLK_BACKSPACE); });
        else
            key("the letter again, step " + std::to_string(step), [&] { type("x"); });
    }
    // Lines came and went in the window, and moved what lies below its band at once.
    EXPECT_GT(app().layout.work().parts_moved, parts_moved);
}

INSTANTIATE_TEST_SUITE_P(Seeded, ContextLinesMovedWalk,
                         testing::Values(Walk{9, Blocks::Alike}, Walk{10, Blocks::Alike},
                                         Walk{11, Blocks::Alike}, Walk{12, Blocks::Alike}));

INSTANTIATE_TEST_SUITE_P(Seeded, ContextThreadWalk,
                         testing::Values(Walk{7, Blocks::Alike}, Walk{8, Blocks::Alike}));

INSTANTIATE_TEST_SUITE_P(Seeded, ContextBandWalk,
                         testing::Values(Walk{1, Blocks::Alike}, Walk{2, Blocks::Alike},
                                         Walk{3, Blocks::AlikeWithNote}, Walk{4, Blocks::Mixed},
                                         Walk{5, Blocks::Mixed}, Walk{6, Blocks::Mixed}));

}  // namespace
}  // namespace quorvel::app
