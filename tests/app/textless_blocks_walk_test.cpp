// A seeded walk of keys and clicks over a document whose text stands between blocks that hold none: folded
// stretches with and without a summary, open ones, folded sections, pictures, rules, formulas and tables
// without rows. After every move the caret must stand in text that shows, a letter typed must land where
// the caret is drawn, and what the selection washes must be what a copy gives.

#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/shell/document_buffers.h"
#include "app/view_walks.h"
#include "app/views/folds.h"
#include "app/views/view_modes.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/folds.h"
#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "foundation/utf8.h"
#include "layout/caret_geometry.h"
#include "layout/highlight_rects.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

enum class Reading { Scrolled, Paged };

struct Walk {
    std::uint32_t seed;
    Reading reading;
};

void PrintTo(const Walk& walk, std::ostream* out)
{
    *out << "seed " << walk.seed << (walk.reading == Reading::Paged ? ", paged" : ", scrolled");
}

/// Paragraphs of the seed's words with a block that holds no text, or shows none, between each two.
std::string generate(std::mt19937& random)
{
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
    const auto words = [&](int low, int high) { return walks::walk_words(random, pick(low, high)); };
    std::string text = "# " + words(2, 4) + "\n";
    for (int block = pick(6, 12); block > 0; --block) {
        text += "\n" + words(3, 40) + ".\n\n";
        switch (pick(0, 7)) {
        case 0: text += ":::stretch summary=\"" + words(2, 5) + "\"\n" + words(3, 12) + ".\n:::\n"; break;
        case 1:
            text += ":::stretch summary=\"" + words(1, 3) + "\"\n:::summary\n" + words(2, 8) + ".\n:::\n" +
                    words(3, 12) + ".\n:::\n";
            break;
        case 2: text += "![" + words(1, 3) + "](pictures/dusk.png)\n"; break;
        case 3: text += "---\n"; break;
        case 4: text += "$$x^" + std::to_string(pick(2, 9)) + " + y$$\n"; break;
        case 5: text += "| " + words(1, 1) + " | " + words(1, 1) + " |\n|---|---|\n"; break;
        case 6: text += "## " + words(1, 3) + "\n\n" + words(3, 20) + ".\n"; break;
        case 7: text += "- " + words(1, 4) + "\n  - " + words(1, 4) + "\n- " + words(1, 4) + "\n"; break;
        }
    }
    return text + "\n" + words(3, 12) + ".\n";
}

/// Whether a character is left out when the washed glyphs are compared with the copied text: breaks and
/// blanks, which copies join blocks with and lines wrap at, and the stand-in of a picture.
bool ignored(char32_t code_point)
{
    return code_point == U' ' || code_point == U'\n' || code_point == U'\t' || code_point == U'\uFFFC' ||
           code_point == U'\u00AD';
}

std::u32string compared(std::string_view text)
{
    std::u32string kept;
    for (std::size_t at = 0; at < text.size();)
        if (const char32_t code_point = utf8_next(text, at); !ignored(code_point))
            kept += code_point;
    return kept;
}

class TextlessBlocksWalk : public AppFixture, public testing::WithParamInterface<Walk> {
protected:
    Pane& pane() { return focused_pane(app()); }
    const Document& doc() { return doc_of(app(), pane()); }

    /// The characters of the glyphs that the selection's wash covers, in the order they are laid out.
    std::u32string washed()
    {
        const LayoutResult& layout = pane().layout;
        const std::vector<GlyphExtent> extents = app().renderer.glyph_extents(layout);
        const std::vector<SelRect> rects = selection_rects(doc(), layout, pane().sel, 0, extents, Band{});
        std::u32string text;
        for (const PositionedGlyph& glyph : layout.glyphs) {
            const double x = glyph.x + glyph.advance / 2;
            const double y = glyph.y - 2;
            for (const SelRect& rect : rects)
                if (x >= rect.x && x <= rect.x + rect.w && y >= rect.y && y <= rect.y + rect.h) {
                    if (!ignored(glyph.code_point) && !is_math_span(glyph))
                        text += glyph.code_point;
                    break;
                }
        }
        return text;
    }

    bool is_math_span(const PositionedGlyph& glyph)
    {
        if (glyph.node == kNoNode)
            return false;
        const NodeView node = doc().get(glyph.node);
        return glyph.span < node.spans.size() && node.spans[glyph.span].kind == InlineKind::Math;
    }

    /// The copied text without the sources of formulas, which are drawn as formulas, not as glyphs.
    std::u32string copied()
    {
        std::string text = copied_text(app(), pane());
        for (std::size_t open = text.find('$'); open != std::string::npos; open = text.find('$', open)) {
            const std::size_t close = text.find('$', text.find_first_not_of('$', open));
            text.erase(open, close == std::string::npos ? std::string::npos
                                                        : text.find_first_not_of('$', close) - open);
        }
        return compared(text);
    }

    /// The caret must stand in a block that holds text, which no fold hides, and be drawn.
    void expect_caret_in_shown_text(const Caret& caret, const std::string& what)
    {
        ASSERT_TRUE(doc().has(caret.node)) << what;
        EXPECT_TRUE(is_text_node_kind(doc().get(caret.node).kind)) << what << ": in node " << caret.node;
        EXPECT_EQ(fold_hiding(doc(), caret.node, &buffer().folds), kNoNode) << what;
        EXPECT_FALSE(buffer().section_folds.nodes.contains(enclosing_section(doc(), caret.node)) &&
                     !is_heading_kind(doc().get(caret.node).kind))
            << what;
    }

    void click_glyph(std::mt19937& random)
    {
        std::vector<const PositionedGlyph*> shown;
        for (const PositionedGlyph& glyph : pane().layout.glyphs)
            if (glyph.y - 20 > pane().scroll_y && glyph.y < pane().scroll_y + pane().view_h - 24 &&
                glyph.x < pane().view_w * 0.85)
                shown.push_back(&glyph);
        if (shown.empty())
            return;
        const PositionedGlyph& glyph =
            *shown[std::uniform_int_distribution<std::size_t>(0, shown.size() - 1)(random)];
        click(static_cast<float>(pane().view_x + glyph.x + glyph.advance / 2),
              static_cast<float>(pane().view_y + glyph.y - pane().scroll_y - 4));
        run_frames();
    }

    /// Types one letter and checks that it went in at the caret, on the line where the caret was drawn.
    void type_letter(const std::string& what)
    {
        const Caret caret = pane().sel.active;
        if (!pane().sel.empty() || !is_text_node_kind(doc().get(caret.node).kind))
            return;
        const std::optional<double> drawn = caret_doc_y(app(), pane(), caret);
        ASSERT_TRUE(drawn) << what;
        const std::string before = plain_text(doc().get(caret.node));
        type("Q");
        run_frames();
        const NodeView node = doc().get(caret.node);
        EXPECT_EQ(utf8_length(plain_text(node)), utf8_length(before) + 1) << what << ": the letter's block";
        const std::optional<double> landed = caret_doc_y(app(), pane(), pane().sel.active);
        ASSERT_TRUE(landed) << what;
        const double line = app().fonts.pick(FontRole::heading).height();
        EXPECT_LE(std::abs(*landed - *drawn), 1.5 * line) << what << ": where the letter landed";
    }
};

enum class Move { Up, Down, ShiftUp, ShiftDown, Click, DocumentStart, PageDown, Letter, SelectToEnd };

TEST_P(TextlessBlocksWalk, CaretsStandInShownTextAndWashesAreWhatCopiesGive)
{
    const Walk walk = GetParam();
    std::mt19937 random(walk.seed);
    const std::string text = generate(random);
    ASSERT_EQ(serialize_markup(parse_markup(text)),
              serialize_markup(parse_markup(serialize_markup(parse_markup(text)))));
    start_with(text, "walk.md");
    if (walk.reading == Reading::Paged)
        press(SDLK_F8);
    run_frames(2);

    // Some sections and list items start folded, as a reader leaves them.
    for (const NodeView node : doc().nodes)
        if (node.kind == NodeKind::Section && node.parent != doc().root && random() % 2 == 0)
            toggle_section_fold(app(), node.id);
    for (const NodeId item : foldable_list_items(doc(), doc().root))
        buffer().folds[item] = random() % 2 == 0;
    run_frames();

    std::discrete_distribution<int> moves({4, 4, 2, 2, 2, 1, 1, 2, 1});
    for (int step = 0; step < 40; ++step) {
        const auto move = static_cast<Move>(moves(random));
        const std::string what = "seed " + std::to_string(walk.seed) + ", step " + std::to_string(step) +
                                 ", move " + std::to_string(static_cast<int>(move));
        switch (move) {
        case Move::Up: press(SDLK_UP); break;
        case Move::Down: press(SDLK_DOWN); break;
        case Move::ShiftUp: press(SDLK_UP, SDL_KMOD_SHIFT); break;
        case Move::ShiftDown: press(SDLK_DOWN, SDL_KMOD_SHIFT); break;
        case Move::Click: click_glyph(random); break;
        case Move::DocumentStart: press(SDLK_HOME, SDL_KMOD_CTRL); break;
        case Move::PageDown: press(SDLK_PAGEDOWN); break;
        case Move::Letter: type_letter(what); break;
        case Move::SelectToEnd: press(SDLK_END, SDL_KMOD_CTRL | SDL_KMOD_SHIFT); break;
        }
        run_frames();
        expect_caret_in_shown_text(pane().sel.active, what + ": the caret");
        expect_caret_in_shown_text(pane().sel.anchor, what + ": the anchor");
        // A layout of a long document holds the glyphs near the view only: there the wash shows a piece of
        // what the copy gives.
        if (pane().layout.partial)
            EXPECT_NE(copied().find(washed()), std::u32string::npos) << what << ": the wash in the copy";
        else
            EXPECT_EQ(washed(), copied()) << what << ": the selection's wash and its copy";
    }
}

std::vector<Walk> walks()
{
    std::vector<Walk> all;
    for (std::uint32_t seed = 1; seed <= 8; ++seed)
        for (const Reading reading : {Reading::Scrolled, Reading::Paged})
            all.push_back({seed, reading});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Seeded, TextlessBlocksWalk, testing::ValuesIn(walks()), [](const auto& info) {
    return "Seed" + std::to_string(info.param.seed) +
           (info.param.reading == Reading::Paged ? "Paged" : "Scrolled");
});

}  // namespace
}  // namespace quorvel::app
