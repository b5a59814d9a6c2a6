#include <string>
#include <tuple>
#include <vector>

#include "engine_fixture.h"
#include "every_block.h"
#include "layout/glyph_geometry.h"
#include "layout/page_breaks.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

/// Chapters of prose, lists, quotes, tables, pictures, formulas, code and rules, with headings between.
std::string book()
{
    std::string text;
    for (int chapter = 0; chapter < 5; ++chapter) {
        text += "# Part " + std::to_string(chapter) + "\n\n## Chapter " + std::to_string(chapter) + "\n\n";
        for (int paragraph = 0; paragraph < 3; ++paragraph)
            text +=
                "The tide came in over the flats while the ferry waited at the slip, and the crew counted "
                "the crates twice before they let the first car aboard, as they did every morning.\n\n";
        text +=
            "1. Ropes\n2. Fenders\n   - two spare\n\n> The harbour master's words, quoted, long enough to "
            "wrap.\n\n";
        text += "| Crate | Weight |\n|---|--:|\n| Salt | 40 |\n| Nets | 12 |\n\n";
        text += "![The slip](slip.png)\n\n$$\\sum_{k=1}^{n} \\frac{k}{2}$$\n\n";
        text += "```\nload(crate);\nweigh(crate);\n```\n\n---\n\n### A heading at the foot\n\n";
    }
    return text;
}

/// Small tables one after the other, some with a picture or a formula, and one long enough for pages.
std::string tables()
{
    std::string text;
    for (int table = 0; table < 30; ++table) {
        const std::string n = std::to_string(table);
        text += "| a" + n + " | b |\n|---|---|\n| c | d |\n\n";
        if (table % 7 == 3)
            text += "![A buoy](buoy.png)\n\n| buoy | $x^2$ |\n|---|---|\n| red | green |\n\n";
        if (table == 12) {
            text += "| Hour | Tide |\n|---|---|\n";
            for (int row = 0; row < 40; ++row)
                text += "| " + std::to_string(row) + " | the height of the water at that hour |\n";
            text += "\n";
        }
    }
    return text;
}

/// A formula far taller than a page among lines of text: every cut below it looks back over it.
std::string tall_formula()
{
    std::string tower = "\\begin{matrix}";
    for (int row = 0; row < 24; ++row)
        tower += "x_{" + std::to_string(row) + "} \\\\ ";
    tower += "y \\end{matrix}";
    std::string text;
    for (int line = 0; line < 30; ++line)
        text += "A line of words before the formula.\n\n";
    text += "Beside the words $$" + tower + "$$ and after it.\n\n";
    for (int line = 0; line < 40; ++line)
        text += "A line of words after the formula.\n\n";
    return text;
}

/// The page breaks of a column taken a page at a time over a window of its atoms must be those of the whole
/// column from any page on: the chain is started at each page's start, over a window cut at the merge reset
/// at or above it, and widened where a page reports that it needs to look beyond.
class PageWindows : public EngineFixture {
protected:
    struct Chain {
        std::vector<PageBand> pages;
        int widened_above = 0;
        int widened_below = 0;
    };

    PageSpec spec(double page_height) const
    {
        return {.page_height = page_height,
                .margin_top = 14,
                .margin_bottom = 14,
                .content_top = 0,
                .extents = glyph_extents(canvas.fonts())};
    }

    /// The pages from the one that follows `start`, a window's worth of a few lines at a time.
    static Chain chain_from(const AtomSource& source, const PageSpec& spec, double height, double start)
    {
        Chain chain;
        AtomWindow window(source, start, start + 40);
        PageBreaker breaker(window, spec, height, false);
        double end = start;
        for (;;) {
            const PageStep step = breaker.next_page(end);
            if (step.beyond != WindowEdges::none) {
                chain.widened_above += reaches(step.beyond, WindowEdges::above);
                chain.widened_below += reaches(step.beyond, WindowEdges::below);
                window.widen(step.beyond);
                continue;
            }
            chain.pages.push_back(step.page);
            end = step.page.bottom;
            if (step.last)
                return chain;
        }
    }

    /// Checks every chain started at a page's start against the whole, and gives what the chains widened.
    Chain check_every_start(double page_height)
    {
        const PageSpec paged = spec(page_height);
        const std::vector<PageBand> whole = choose_page_breaks(result, paged);
        const AtomSource source(result, paged);
        Chain widened;
        for (std::size_t first = 0; first < whole.size(); ++first) {
            const double start = first == 0 ? paged.content_top : whole[first - 1].bottom;
            const Chain chain = chain_from(source, paged, result.height, start);
            const auto band = [](const PageBand& page) { return std::tuple(page.top, page.bottom); };
            EXPECT_EQ(chain.pages.size(), whole.size() - first) << "from page " << first;
            for (std::size_t page = 0; page < std::min(chain.pages.size(), whole.size() - first); ++page)
                EXPECT_EQ(band(chain.pages[page]), band(whole[first + page]))
                    << "page " << first + page << " of the chain from page " << first;
            widened.widened_above += chain.widened_above;
            widened.widened_below += chain.widened_below;
        }
        return widened;
    }
};

TEST_F(PageWindows, AChainStartedAtAnyPageCutsTheWholeColumnsPages)
{
    for (const auto& [what, make] : {std::pair(
                                         "a chapter of every block",
                                         +[](Document& doc) {
                                             for (int chapter = 0; chapter < 3; ++chapter)
                                                 add_every_block(doc, doc.root);
                                         }),
                                     std::pair(
                                         "a book", +[](Document& doc) { doc = parse_markup(book()); }),
                                     std::pair(
                                         "tables", +[](Document& doc) { doc = parse_markup(tables()); })}) {
        SCOPED_TRACE(what);
        doc = parse_markup("");
        make(doc);
        for (const double width : {260.0, 480.0}) {
            lay_out(width);
            for (const double page_height : {180.0, 311.0, 540.0}) {
                SCOPED_TRACE(testing::Message() << width << " wide, pages " << page_height << " high");
                const Chain widened = check_every_start(page_height);
                EXPECT_GT(widened.widened_below, 0) << "the windows begin narrower than a page";
            }
        }
    }
}

TEST_F(PageWindows, ATallFormulaMakesTheCutLookBackAndTheWindowWiden)
{
    doc = parse_markup(tall_formula());
    lay_out(360);
    const PageSpec paged = spec(180);
    const AtomSource source(result, paged);
    ASSERT_GT(source.tallest, 180) << "the formula is taller than a page";
    for (const double page_height : {180.0, 311.0}) {
        SCOPED_TRACE(page_height);
        EXPECT_GT(check_every_start(page_height).widened_above, 0);
    }
}

TEST_F(PageWindows, AWindowBeginsAndEndsWhereTheMergeKeepsItsAtomsApart)
{
    // Three runs on one baseline, a bold word between two regular ones, and lines below.
    for (const double y : {20.0, 20.0, 20.2, 40.0, 60.0})
        result.glyphs.push_back({.role = FontRole::regular, .y = y});
    result.glyphs.push_back({.role = FontRole::heading, .y = 60.3});
    result.rules.push_back({.y = 45, .w = 300, .h = 1});
    result.height = 100;
    const PageSpec paged{.page_height = 60, .content_bottom = 100};
    const AtomSource source(result, paged);

    // A window asked to begin inside the merged band takes the whole band in, as the whole column merges it.
    const AtomWindow window(source, 8.3, 23);
    ASSERT_EQ(window.atoms().size(), 1U);
    EXPECT_EQ(window.atoms()[0].top, 8);
    EXPECT_FALSE(window.to_last());
    EXPECT_TRUE(window.marks().empty());

    // One asked to end inside a merged band takes the band in whole as well.
    AtomWindow lower(source, 44, 48.1);
    ASSERT_EQ(lower.atoms().size(), 2U) << "the line at 60 and the heading a third of a pixel below are one";
    EXPECT_TRUE(lower.atoms()[1].heading);
    EXPECT_FALSE(lower.from_first());
    EXPECT_TRUE(lower.to_last());
    EXPECT_EQ(lower.marks().size(), 1U);
    lower.widen(WindowEdges::above);
    EXPECT_TRUE(lower.from_first());
    EXPECT_EQ(lower.atoms().size(), 3U);
}

}  // namespace
}  // namespace quorvel
