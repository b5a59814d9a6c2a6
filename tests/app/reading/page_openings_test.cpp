// A seeded walk over documents of every kind of block that can open a page: whatever the page shown opens
// with, a change of width, height or zoom keeps the page that shows it, in a tab and in a tile of a split.

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_fixture.h"
#include "app/reading/paged_view.h"
#include "app/reading/paged_window.h"
#include "app/shell/command_line.h"
#include "app/shell/document_buffers.h"
#include "app/views/text_zoom.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "layout/caret_geometry.h"
#include "layout/glyph_geometry.h"
#include "markup/markup.h"
#include "markup/xml.h"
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

constexpr std::string_view kEmpty = "(empty)";

/// Blocks of every kind, in the seed's order and number, as markup; with `empty`, a paragraph of `kEmpty`
/// stands for an empty one now and then, which markup cannot write.
std::string markup_of_blocks(std::mt19937& rng, bool empty = false)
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
        default: text += empty && rng() % 3 == 0 ? std::string(kEmpty) + "\n\n" : paragraph(block);
        }
        if (rng() % 3 == 0)
            text += "## Part " + std::to_string(block) + "\n\n";
    }
    return text;
}

/// Such a document with empty paragraphs, in the XML form; opened as "plates.xml".
std::string document_of_blocks(std::mt19937& rng)
{
    Document doc = parse_markup(markup_of_blocks(rng, true));
    for (NodeId id = 1; id < doc.next_id(); ++id)
        if (doc.get(id).kind == NodeKind::Paragraph && plain_text(doc.get(id)) == kEmpty)
            doc.edit(id).spans.clear();
    return serialize_xml(doc);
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
    for (const LineStart& line : pane.layout.line_starts)
        if (on_page(line.x, line.y))
            shown.push_back({Shown::Kind::Text,
                             {line.node, line.span, line.offset},
                             line.y - extent_of(extents, FontRole::regular).ascent});
    for (const PositionedImage& image : pane.layout.images)
        if (image.node != kNoNode && !image.in_link && on_page(image.x, image.y))
            shown.push_back({Shown::Kind::Picture, {image.node, 0, 0}, image.y});
    for (const LayoutBox& rule : pane.layout.rules)
        if (rule.node != kNoNode && on_page(rule.x, rule.y))
            shown.push_back({Shown::Kind::Rule, {rule.node, 0, 0}, rule.y});
    std::ranges::stable_sort(shown, {}, &Shown::top);
    return shown;
}

/// All the pages of a view, which may hold a window of them alone.
LayoutResult all_pages(const Pane& pane)
{
    if (!pane.pages.column)
        return pane.layout;
    PagedWindow window{0, pane.pages.map().pages.size()};
    return pane.pages.column->place_window(pane.pages, window);
}

/// Whether the spread in sight shows it.
bool spread_shows(const Pane& pane, const Shown& what)
{
    const double top = spread_scroll(pane, nearest_spread(pane));
    const double bottom = top + pane.pages.spread_height;
    const auto in_sight = [&](double y) { return y >= top && y < bottom; };
    switch (what.kind) {
    case Shown::Kind::Text:
        return std::ranges::any_of(pane.layout.glyphs,
                                   [&](const PositionedGlyph& glyph) {
                                       return glyph.node == what.caret.node &&
                                              glyph.span == what.caret.span &&
                                              glyph.offset == what.caret.offset && in_sight(glyph.y);
                                   }) ||
               std::ranges::any_of(pane.layout.line_starts, [&](const LineStart& line) {
                   return line.node == what.caret.node && in_sight(line.y);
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

/// Each walk over the whole pages, and over a view that holds a window of them alone.
class PageOpenings : public AppFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        pages_in_windows = GetParam();
        for (const Picture& picture : kPictures) {
            const SurfaceHandle surface(
                SDL_CreateSurface(picture.width, picture.height, SDL_PIXELFORMAT_RGBA32));
            SDL_FillSurfaceRect(surface.get(), nullptr, 0xff3366cc);
            ASSERT_TRUE(SDL_SaveBMP(surface.get(), (dirs.path() + "/" + picture_name(picture)).c_str()));
        }
    }

    /// Opens a document in pages, in a tab or in the tile of a split.
    Pane& open_in_pages(const std::string& text, const std::string& name, bool split)
    {
        start_with(text, name);
        command(UiCommand::ResetZoom);
        if (split)
            press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
        app().focus = split ? kSplitView : kMainView;
        Pane& pane = focused_pane(app());
        set_paged(app(), pane, true);
        run_frames(2);
        return pane;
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

TEST_P(PageOpenings, AChangeOfSizeOrZoomKeepsThePageThatShowsWhatThePageOpenedWith)
{
    int cases = 0;
    int kept = 0;
    for (const bool split : {false, true}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            std::mt19937 rng(seed);
            Pane& pane = open_in_pages(markup_of_blocks(rng), "plates.md", split);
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

/// The offsets of the spread in sight, from its top edge to the next spread's.
struct SpreadBand {
    double top = 0;
    double bottom = 0;

    bool holds(double y) const { return y >= top && y < bottom; }
};

SpreadBand spread_in_sight(const Pane& pane)
{
    const double top = spread_scroll(pane, nearest_spread(pane));
    return {top, top + pane.pages.spread_height};
}

/// Whether the spread in sight shows a place for the caret: text of a block that holds text, or the line of
/// an empty one. The label of a folded stretch is drawn as text, but it is not the stretch's own.
bool shows_text(const Document& doc, const Pane& pane)
{
    const SpreadBand band = spread_in_sight(pane);
    return std::ranges::any_of(pane.layout.glyphs,
                               [&](const PositionedGlyph& glyph) {
                                   return glyph.node != kNoNode && band.holds(glyph.y) &&
                                          is_text_node_kind(doc.get(glyph.node).kind);
                               }) ||
           std::ranges::any_of(pane.layout.line_starts,
                               [&](const LineStart& line) { return band.holds(line.y); });
}

TEST_P(PageOpenings, APageKeyPutsTheCaretOnTheSpreadItTurnsTo)
{
    struct Window {
        int width;
        int height;
    };
    int cases = 0;
    int failed = 0;
    // One page in sight, and two side by side.
    for (const Window window : {Window{1024, 768}, Window{1240, 700}}) {
        for (const bool split : {false, true}) {
            for (unsigned seed = 1; seed <= 5; ++seed) {
                std::mt19937 rng(seed);
                Pane& pane = open_in_pages(document_of_blocks(rng), "plates.xml", split);
                SDL_SetWindowSize(app().window, window.width, window.height);
                run_frames(2);
                ASSERT_TRUE(pane.paged_live);
                press(SDLK_HOME, SDL_KMOD_CTRL);
                for (const SDL_Keycode key : {SDLK_PAGEDOWN, SDLK_PAGEUP}) {
                    // A walk stops at its first fault: a letter that lands elsewhere takes the view along.
                    for (unsigned from = nearest_spread(pane);; from = nearest_spread(pane)) {
                        // Now and then with Shift, which takes the selection along.
                        const bool extend = cases % 4 == 3;
                        const Caret anchor = pane.sel.anchor;
                        press(key, extend ? SDL_KMOD_SHIFT : SDL_KMOD_NONE);
                        if (nearest_spread(pane) == from)
                            break;
                        ++cases;
                        const std::string where =
                            "seed " + std::to_string(seed) + (split ? ", a tile" : ", a tab") + ", " +
                            std::to_string(window.width) + " wide, " + SDL_GetKeyName(key) + " to page " +
                            std::to_string(page_status(pane).first_page);
                        const SpreadBand band = spread_in_sight(pane);
                        const std::optional<double> y = caret_doc_y(app(), pane, pane.sel.active);
                        ASSERT_TRUE(y) << where;
                        EXPECT_EQ(pane.sel.anchor, extend ? anchor : pane.sel.active) << where;
                        if (!shows_text(doc_of(app(), pane), pane)) {
                            // Pictures alone hold no place: the caret goes on to the text that follows them.
                            if (*y < band.bottom && nearest_spread(pane) + 1 < spread_count(pane)) {
                                ++failed;
                                ADD_FAILURE() << where << ", which shows no text: the caret is before it";
                                break;
                            }
                            continue;
                        }
                        if (!band.holds(*y)) {
                            ++failed;
                            ADD_FAILURE() << where << ": the caret is on page "
                                          << spread_at(pane, *y) * pane.pages.spread_columns + 1;
                            break;
                        }
                        if (extend)
                            continue;
                        // The next letter lands where the caret is, on the spread in sight, which stays.
                        const Caret caret = pane.sel.active;
                        type("Q");
                        const bool landed =
                            std::ranges::any_of(pane.layout.glyphs, [&](const PositionedGlyph& glyph) {
                                return glyph.code_point == U'Q' && glyph.node == caret.node &&
                                       band.holds(glyph.y);
                            });
                        const bool stayed = nearest_spread(pane) == spread_at(pane, band.top);
                        press(SDLK_Z, SDL_KMOD_CTRL);
                        if (!landed || !stayed) {
                            ++failed;
                            ADD_FAILURE() << where << ": the letter typed lands elsewhere";
                            break;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(cases, 100);
    RecordProperty("cases", cases);
    RecordProperty("walks stopped by a fault", failed);
}

TEST_P(PageOpenings, EveryRuleAndEmptyParagraphStandsOnAPage)
{
    int cases = 0;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 rng(seed);
        Pane& pane = open_in_pages(document_of_blocks(rng), "plates.xml", false);
        std::vector<NodeId> rules;
        std::vector<NodeId> empty;
        const Document& doc = doc_of(app(), pane);
        for (NodeId id = 1; id < doc.next_id(); ++id) {
            const NodeView node = doc.get(id);
            if (node.kind == NodeKind::Rule)
                rules.push_back(id);
            else if (node.kind == NodeKind::Paragraph && node.spans.empty())
                empty.push_back(id);
        }
        ASSERT_FALSE(rules.empty() && empty.empty()) << "seed " << seed;
        for (const int height : {500, 560, 610, 650, 700, 768, 820}) {
            SDL_SetWindowSize(app().window, 1024, height);
            run_frames(2);
            ASSERT_TRUE(pane.paged_live);
            const std::string where =
                "seed " + std::to_string(seed) + ", " + std::to_string(height) + " high";
            const LayoutResult pages = all_pages(pane);
            for (const NodeId rule : rules) {
                ++cases;
                EXPECT_TRUE(
                    std::ranges::any_of(pages.rules, [&](const LayoutBox& box) { return box.node == rule; }))
                    << where << ": rule " << rule << " is on no page";
            }
            // The caret of an empty paragraph stands on a page, below its top margin and above its bottom
            // one.
            const double margin = std::max(app().layout.settings.margin_y, 8.0);
            for (const NodeId paragraph : empty) {
                ++cases;
                const CaretScreenPos at = caret_screen_pos(pages, {.node = paragraph}, 0, 0);
                const double on_page = at.y - spread_scroll(pane, spread_at(pane, at.y));
                EXPECT_TRUE(at.valid && on_page >= margin && on_page <= pane.pages.spread_height - margin)
                    << where << ": the empty paragraph " << paragraph << " is "
                    << (at.valid ? std::to_string(on_page) + " px below its page's top" : "on no page");
            }
        }
    }
    RecordProperty("cases", cases);
}

TEST_P(PageOpenings, ScrollingAndBackShowsThePageAgain)
{
    int cases = 0;
    for (const bool split : {false, true}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            std::mt19937 rng(seed);
            Pane& pane = open_in_pages(document_of_blocks(rng), "plates.xml", split);
            ASSERT_TRUE(pane.paged_live);
            // Lines broken at the scrolled view's width begin elsewhere than on the pages, so the line at the
            // top of the scrolled view may begin on the page before.
            for (unsigned spread = 1; spread + 1 < spread_count(pane); ++spread) {
                page_goto_spread(app(), pane, spread);
                run_frames();
                press(SDLK_F8);
                press(SDLK_F8);
                ASSERT_TRUE(pane.paged_live);
                ++cases;
                EXPECT_EQ(nearest_spread(pane), spread)
                    << "seed " << seed << (split ? ", in a tile" : ", in a tab");
            }
        }
    }
    RecordProperty("cases", cases);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageOpenings, testing::Bool(), [](const testing::TestParamInfo<bool>& info) {
    return info.param ? "InAWindowOfThem" : "Whole";
});

}  // namespace
}  // namespace quorvel::app
