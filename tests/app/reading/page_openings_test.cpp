// A seeded walk over documents of every kind of block that can open a page: whatever the page shown opens
// with, a change of width, height or zoom keeps the page that shows it, in a tab and in a tile of a split.

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/reading/paged_view.h"
#include "app/shell/command_line.h"
#include "app/views/text_zoom.h"
#include "app/views/view_slots.h"
#include "layout/glyph_geometry.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {
namespace {

struct Picture {
    int width;
    int height;
};

constexpr Picture kPictures[] = {{400, 300}, {300, 420}, {640, 180}};

std::string picture_name(const Picture& picture)
{
    return "plate" + std::to_string(picture.width) + "x" + std::to_string(picture.height) + ".bmp";
}

/// Blocks of every kind, in the seed's order and number.
std::string document_of_blocks(std::mt19937& rng)
{
    const auto paragraph = [&](int number) {
        std::string text = "Paragraph " + std::to_string(number);
        for (unsigned sentence = rng() % 4; sentence-- > 0;)
            text += " tells of the lighthouse and the sea, with words enough to fill a few lines";
        return text + ".\n\n";
    };
    const auto picture = [&] {
        return "![](" + picture_name(kPictures[rng() % std::size(kPictures)]) + ")\n\n";
    };
    std::string text = "# Plates and notes\n\n";
    for (int block = 0; block < 36; ++block) {
        switch (rng() % 10) {
        case 0:
        case 1:
        case 2: text += picture(); break;
        case 3: text += "$$\\sum_{i=1}^{n} x_i = \\frac{a + b}{\\sqrt{c}}$$\n\n"; break;
        case 4: text += "---\n\n"; break;
        case 5: text += "| Name | Depth |\n|---|---|\n| Reef | 12 |\n| Shoal | 3 |\n\n"; break;
        case 6: text += "```\nlet light = sweep(beam);\nwait(night);\n```\n\n"; break;
        case 7: text += ":::stretch summary=\"The keeper's log\"\n" + paragraph(block) + ":::\n\n"; break;
        case 8: text += ":::figure\n" + picture() + "The plate, as drawn.\n:::\n\n"; break;
        default: text += paragraph(block);
        }
        if (rng() % 3 == 0)
            text += "## Part " + std::to_string(block) + "\n\n";
    }
    return text;
}

/// What a page shows of a block: a place of its text, or the picture or rule of a block without text.
struct Shown {
    enum class Kind { Text, Picture, Rule } kind = Kind::Text;
    Caret caret;
    double top = 0;
};

/// All that a spread's first page shows with a place in the document, from its top down.
std::vector<Shown> shown_on_first_page(const App& app, const Pane& pane)
{
    const double top = pane.scroll_y;
    const double bottom = top + pane.pages.spread_height;
    const auto on_page = [&](double x, double y) {
        return x < pane.pages.column_pitch && y >= top && y < bottom;
    };
    const std::vector<GlyphExtent> extents = app.renderer.glyph_extents(pane.layout);
    std::vector<Shown> shown;
    for (const PositionedGlyph& glyph : pane.layout.glyphs)
        if (glyph.node != kNoNode && on_page(glyph.x, glyph.y))
            shown.push_back({Shown::Kind::Text,
                             {glyph.node, glyph.span, glyph.offset},
                             glyph.y - extent_of(extents, glyph.role).ascent});
    for (const PositionedImage& image : pane.layout.images)
        if (image.node != kNoNode && !image.in_link && on_page(image.x, image.y))
            shown.push_back({Shown::Kind::Picture, {image.node, 0, 0}, image.y});
    for (const LayoutBox& rule : pane.layout.rules)
        if (rule.node != kNoNode && on_page(rule.x, rule.y))
            shown.push_back({Shown::Kind::Rule, {rule.node, 0, 0}, rule.y});
    std::ranges::stable_sort(shown, {}, &Shown::top);
    return shown;
}

/// Whether the spread in sight shows it.
bool spread_shows(const Pane& pane, const Shown& what)
{
    const double top = spread_scroll(pane, nearest_spread(pane));
    const double bottom = top + pane.pages.spread_height;
    const auto in_sight = [&](double y) { return y >= top && y < bottom; };
    switch (what.kind) {
    case Shown::Kind::Text:
        return std::ranges::any_of(pane.layout.glyphs, [&](const PositionedGlyph& glyph) {
            return glyph.node == what.caret.node && glyph.span == what.caret.span &&
                   glyph.offset == what.caret.offset && in_sight(glyph.y);
        });
    case Shown::Kind::Picture:
        return std::ranges::any_of(pane.layout.images, [&](const PositionedImage& image) {
            return image.node == what.caret.node && in_sight(image.y);
        });
    case Shown::Kind::Rule:
        return std::ranges::any_of(pane.layout.rules, [&](const LayoutBox& rule) {
            return rule.node == what.caret.node && in_sight(rule.y);
        });
    }
    return false;
}

const char* kind_name(Shown::Kind kind)
{
    switch (kind) {
    case Shown::Kind::Text: return "text";
    case Shown::Kind::Picture: return "a picture";
    case Shown::Kind::Rule: return "a rule";
    }
    return "";
}

enum class Step { Wider, Narrower, MuchWider, Taller, Shorter, ZoomIn, ZoomOut, ScrollingAndBack };

constexpr const char* kStepNames[] = {
    "1 px wider",    "1 px narrower", "40 px wider", "37 px taller",
    "25 px shorter", "zoomed in",     "zoomed out",  "scrolling and back to pages"};

class PageOpenings : public AppFixture {
protected:
    void SetUp() override
    {
        for (const Picture& picture : kPictures) {
            const SurfaceHandle surface(
                SDL_CreateSurface(picture.width, picture.height, SDL_PIXELFORMAT_RGBA32));
            SDL_FillSurfaceRect(surface.get(), nullptr, 0xff3366cc);
            ASSERT_TRUE(SDL_SaveBMP(surface.get(), (dirs.path() + "/" + picture_name(picture)).c_str()));
        }
    }

    void take(Step step)
    {
        const CliOptions window;
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(app().window, &width, &height);
        switch (step) {
        case Step::Wider: ++width; break;
        case Step::Narrower: --width; break;
        case Step::MuchWider: width += 40; break;
        case Step::Taller: height += 37; break;
        case Step::Shorter: height -= 25; break;
        case Step::ZoomIn: zoom_in_target(app(), ZoomTarget::View, kNoView, 1); break;
        case Step::ZoomOut: zoom_in_target(app(), ZoomTarget::View, kNoView, -1); break;
        case Step::ScrollingAndBack:
            press(SDLK_F8);
            press(SDLK_F8);
            break;
        }
        // Steps of size stay near the window of the command line, so that the pages stay many.
        if (std::abs(width - window.width) > 120 || std::abs(height - window.height) > 120) {
            width = window.width + (width > window.width ? -1 : 1);
            height = window.height;
        }
        SDL_SetWindowSize(app().window, width, height);
        run_frames(2);
    }
};

TEST_F(PageOpenings, AChangeOfSizeOrZoomKeepsThePageThatShowsWhatThePageOpenedWith)
{
    int cases = 0;
    int kept = 0;
    for (const bool split : {false, true}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            std::mt19937 rng(seed);
            start_with(document_of_blocks(rng), "plates.md");
            command(UiCommand::ResetZoom);
            if (split)
                press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
            app().focus = split ? kSplitView : kMainView;
            Pane& pane = focused_pane(app());
            set_paged(app(), pane, true);
            run_frames(2);
            ASSERT_TRUE(pane.paged_live);
            for (unsigned spread = 1, step = seed; spread + 1 < spread_count(pane); ++spread, ++step) {
                page_goto_spread(app(), pane, spread);
                run_frames();
                const std::vector<Shown> shown = shown_on_first_page(app(), pane);
                if (shown.empty())
                    continue;
                const Shown& opening = shown.front();
                const auto taken = static_cast<Step>(step % std::size(kStepNames));
                take(taken);
                ASSERT_TRUE(pane.paged_live);
                ++cases;
                if (spread_shows(pane, opening))
                    ++kept;
                else
                    ADD_FAILURE() << "seed " << seed << (split ? ", in a tile" : ", in a tab") << ": page "
                                  << spread + 1 << " opened with " << kind_name(opening.kind) << ", and "
                                  << kStepNames[static_cast<int>(taken)] << " showed page "
                                  << nearest_spread(pane) + 1;
            }
            // The last page stays the last, whatever it opens with.
            page_goto_spread(app(), pane, spread_count(pane));
            run_frames();
            take(Step::MuchWider);
            EXPECT_EQ(nearest_spread(pane) + 1, spread_count(pane)) << "seed " << seed;
        }
    }
    EXPECT_GT(cases, 30);
    RecordProperty("cases", cases);
    RecordProperty("kept", kept);
}

}  // namespace
}  // namespace quorvel::app
