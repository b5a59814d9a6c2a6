#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/drawing/pane_bands.h"
#include "app/drawing/pane_picture.h"
#include "app/held_clock.h"
#include "app/history/visit_recording.h"
#include "app/navigation/link_resolution.h"
#include "app/shell/document_buffers.h"
#include "app/shell/platform_hooks.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "hypertext/page_address.h"
#include "support/heap_figures.h"
#include "typeset/images/bmp_encoding.h"

namespace quorvel::app {
namespace {

constexpr std::string_view kNotes =
    "# Notes\n\n"
    "A first paragraph that is long enough to wrap onto a second line in the window, with `some code` and "
    "a [link](other.md) in it, so that the edit moves what comes after i\n\n"
    "- one item\n- another item\n\n"
    "> A quoted line.\n\n"
    "```\nfenced code\n```\n\n"
    "The last paragraph.\n";

class PaneBands : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    Caret in_text(int index, std::uint32_t offset)
    {
        return {text_nodes(buffer().doc, buffer().doc.root)[static_cast<std::size_t>(index)], 0, offset};
    }

    /// A place inside the first span of the first paragraph that holds `text`, in ASCII.
    Caret inside(std::string_view text, std::uint32_t offset)
    {
        const NodeView node = buffer().doc.get(in_text(1, 0).node);
        for (std::uint32_t span = 0; span < node.spans.size(); ++span)
            if (const std::size_t at = node.spans[span].text.find(text); at != std::string::npos)
                return {node.id, span, static_cast<std::uint32_t>(at) + offset};
        ADD_FAILURE() << "no span holds " << text;
        return {};
    }

    void visit_the_link()
    {
        note_visited_address(app(), page_address(resolve_link(app(), kMainView, "other.md").address));
    }

    Caret at_end()
    {
        const NodeView last = buffer().doc.get(text_nodes(buffer().doc, buffer().doc.root).back());
        return {last.id, static_cast<std::uint32_t>(last.spans.size() - 1),
                static_cast<std::uint32_t>(last.spans.back().text.size())};
    }
};

// A change repaints only the rows that it touched; what the picture then shows must be what a whole
// painting shows.
TEST_F(PaneBands, ShowAfterAnEditWhatAWholePaintingShows)
{
    // The caret blinks by the clock: a blink between the two paintings would make them differ.
    const test::HeldClock clock;
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typing in a line",
         [this] {
             pane().sel = selection_at(in_text(1, 10));
             type("xyz");
         }},
        {"typing in inline code and in a link, whose patch and underline run on",
         [this] {
             pane().sel = selection_at(inside("some code", 4));
             type("q");
             pane().sel = selection_at(inside("link", 2));
             type("q");
         }},
        {"a deletion in a line",
         [this] {
             pane().sel = selection_at(in_text(1, 30));
             press(SDLK_BACKSPACE);
         }},
        {"a line break that moves what follows",
         [this] {
             pane().sel = selection_at(in_text(1, 20));
             press(SDLK_RETURN);
         }},
        {"a deletion that pulls lines up",
         [this] {
             pane().sel = selection_at(in_text(1, 0));
             press(SDLK_BACKSPACE);
         }},
        {"typing at the end",
         [this] {
             pane().sel = selection_at(at_end());
             type("!");
         }},
        {"a selection",
         [this] {
             pane().sel = {in_text(1, 3), in_text(1, 40)};
         }},
        {"a link visited",
         [this] {
             visit_the_link();
             run_frames();
             EXPECT_THAT(pane().visited_links.glyphs, testing::Contains(1));
         }},
        {"typing after a visited link",
         [this] {
             visit_the_link();
             run_frames();
             pane().sel = selection_at(in_text(1, 10));
             type("xyz");
         }},
        {"a selection that shrinks",
         [this] {
             pane().sel = {in_text(1, 3), in_text(1, 40)};
             run_frames();
             pane().sel = {in_text(1, 3), in_text(1, 5)};
         }},
    };
    // Beside a picture, which the print tells by what the image cache draws for it, and above a table of
    // thousands of columns squeezed to a character a line, where the picture is painted again whole.
    std::string head = "\n|";
    std::string rule = "|";
    std::string cells = "|";
    for (int col = 0; col < 3000; ++col) {
        head += "c" + std::to_string(col) + "|";
        rule += "-|";
        cells += "harbour " + std::to_string(col % 100) + "|";
    }
    const std::string squeezed = head + "\n" + rule + "\n" + cells + "\n";
    for (const std::string& text :
         {std::string(kNotes), std::string(kNotes) + "\n![a picture](picture.png)\n",
          std::string(kNotes) + squeezed}) {
        for (const auto& [name, edit] : edits) {
            start_with(text);
            run_frames(2);
            edit();
            run_frames();
            const std::string partly = view_pixels();
            release_pane_rasters(app());
            EXPECT_TRUE(partly == view_pixels())
                << name << (text.size() > kNotes.size() ? " beside more" : "");
        }
    }
}

// Tables of 2 to 50,000 columns, most of them squeezed to a character a line, in which a person types, pages
// and selects: every frame shows what a whole painting shows.
TEST_F(PaneBands, ShowInTablesOfManyColumnsWhatAWholePaintingShows)
{
    const test::HeldClock clock;
    constexpr std::string_view kWords[] = {"the", "of", "harbour", "caf\u00e9", "1234", "understanding"};
    std::mt19937 random(5);
    for (const std::size_t columns : {2, 40, 600, 3000, 12000, 50000}) {
        const std::size_t rows = std::clamp<std::size_t>(30000 / columns, 1, 100);
        std::string text = "# Wide\n\n|";
        std::string rule = "|";
        for (std::size_t col = 0; col < columns; ++col) {
            text += "c" + std::to_string(col) + "|";
            rule += "-|";
        }
        text += "\n" + rule + "\n";
        for (std::size_t row = 0; row < rows; ++row) {
            text += "|";
            for (std::size_t col = 0; col < columns; ++col)
                text += std::string(kWords[random() % std::size(kWords)]) + " " +
                        std::to_string(random() % 100) + "|";
            text += "\n";
        }
        text += "\nA paragraph after the table.\n";
        start_with(text);
        run_frames(2);
        const std::string name = std::to_string(columns) + " columns";
        const auto expect_whole = [&](const std::string& step) {
            run_frames();
            const std::string partly = view_pixels();
            release_pane_rasters(app());
            EXPECT_TRUE(partly == view_pixels()) << name << ", " << step;
        };
        const std::size_t cell = 1 + columns + random() % std::min<std::size_t>(columns, 200);
        pane().sel = selection_at(in_text(static_cast<int>(cell), 1));
        type("xy");
        expect_whole("typed into a cell");
        press(SDLK_BACKSPACE);
        expect_whole("a letter taken back");
        press(SDLK_PAGEDOWN);
        expect_whole("a page down");
        pane().sel = {in_text(1, 0), in_text(static_cast<int>(cell), 2)};
        expect_whole("a selection across cells");
    }
}

// Paragraphs of formulas of every shape, between words, code and links, in which a person types, takes
// letters back, breaks lines and selects at random: every frame, painted again only in the rows whose
// drawing changed, shows what a whole painting shows.
TEST_F(PaneBands, ShowAmongFormulasWhatAWholePaintingShows)
{
    const test::HeldClock clock;
    constexpr std::string_view kPieces[] = {"$x_{7}$",
                                            "$\\frac{a}{b+1}$",
                                            "$\\sum_{i=0}^{n} i^2$",
                                            "$\\sqrt{y}$",
                                            "$f'$",
                                            "$\\left(\\frac{1}{2}\\right)$",
                                            "word",
                                            "`code`",
                                            "[a link](other.md)",
                                            "$$\\int_0^1 g$$"};
    for (const unsigned seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::string text = "# Formulas\n\n";
        for (int paragraph = 0; paragraph < 6; ++paragraph) {
            for (int piece = 0; piece < 40; ++piece)
                text +=
                    std::string(piece == 0 ? "" : " ") + std::string(kPieces[random() % std::size(kPieces)]);
            text += "\n\n";
        }
        start_with(text);
        run_frames(2);
        ASSERT_FALSE(pane().layout.math.empty()) << "the formulas were set as their sources";
        for (int step = 0; step < 24; ++step) {
            const std::vector<NodeId> nodes = text_nodes(buffer().doc, buffer().doc.root);
            const NodeView node = buffer().doc.get(nodes[1 + random() % (nodes.size() - 1)]);
            // A line break at a paragraph's end leaves one of no runs.
            const auto span =
                static_cast<std::uint32_t>(random() % std::max<std::size_t>(node.spans.size(), 1));
            const auto offset = static_cast<std::uint32_t>(
                node.spans.empty() ? 0 : random() % (node.spans[span].text.size() + 1));
            const Caret caret{node.id, span, offset};
            std::string what;
            switch (random() % 5) {
            case 0:
                pane().sel = selection_at(caret);
                type("q");
                what = "a letter";
                break;
            case 1:
                pane().sel = selection_at(caret);
                press(SDLK_BACKSPACE);
                what = "a letter taken back";
                break;
            case 2:
                pane().sel = selection_at(caret);
                press(SDLK_RETURN);
                what = "a line break";
                break;
            case 3:
                pane().sel = selection_at(caret);
                type("mm mm");
                what = "words that push formulas on";
                break;
            default:
                pane().sel = {in_text(1, 0), caret};
                what = "a selection";
                break;
            }
            run_frames();
            const std::string partly = view_pixels();
            release_pane_rasters(app());
            EXPECT_TRUE(partly == view_pixels()) << "seed " << seed << ", step " << step << ", " << what;
        }
        // A formula made another as wide in its place, so that nothing else on its line moves: only its box
        // tells the drawing apart. The layout holds formulas a little beyond the view too.
        const auto in_view = std::ranges::find_if(pane().layout.math, [&](const PositionedMath& formula) {
            const NodeView node = buffer().doc.get(formula.node);
            return formula.span < node.spans.size() && node.spans[formula.span].src().view() == "x_{7}" &&
                   formula.y > pane().scroll_y + 20 && formula.y < pane().scroll_y + pane().view_h - 20;
        });
        ASSERT_NE(in_view, pane().layout.math.end()) << "seed " << seed;
        buffer().doc.edit(in_view->node).spans[in_view->span].set_src("x_{1}");
        note_edit(app(), buffer());
        run_frames();
        const std::string partly = view_pixels();
        release_pane_rasters(app());
        EXPECT_TRUE(partly == view_pixels()) << "seed " << seed << ", a formula changed in place";
    }
}

// Letters at the start of one long paragraph of inline objects, as wide as each other, push one onto the
// next line now and then, and every line below it then begins an object earlier: its runs are numbered
// anew, though most of its glyphs draw as they did. Numbered formulas, missing pictures, code spans, links
// and note marks: each frame shows what a whole painting shows.
TEST_F(PaneBands, ShowAmongInlineObjectsPushedOnWhatAWholePaintingShows)
{
    const test::HeldClock clock;
    const std::vector<std::pair<const char*, std::function<std::string(int)>>> kinds{
        {"numbered formulas", [](int n) { return "$x_{" + std::to_string(n) + "}$"; }},
        {"missing pictures", [](int n) { return "![p](missing/" + std::to_string(n) + ".png)"; }},
        {"code spans", [](int) { return std::string("`ab`"); }},
        {"links", [](int n) { return "[ab](other-" + std::to_string(n % 7) + ".md)"; }},
        {"note marks", [](int) { return std::string("ab[^1]"); }},
    };
    for (const auto& [kind, object] : kinds) {
        std::string text = "# Pushed\n\n";
        for (int number = 0; number < 3000; ++number)
            text += (number == 0 ? "" : " ") + object(number);
        start_with(text + "\n\n[^1]: The note.\n");
        run_frames(2);
        if (text.find('$') != std::string::npos) {
            ASSERT_FALSE(pane().layout.math.empty()) << "the formulas were set as their sources";
        }
        pane().sel = selection_at(in_text(1, 0));
        for (int letter = 0; letter < 40; ++letter) {
            type("m");
            run_frames();
            const std::string partly = view_pixels();
            release_pane_rasters(app());
            EXPECT_TRUE(partly == view_pixels()) << kind << ", letter " << letter;
        }
    }
}

// A picture is told in the print by what the image cache draws for it, whose box stays meanwhile: its
// placeholder, the picture once read, and the picture read again into another texture each paint its rows
// again; a picture that is to be read first gives the print up. A print after one that found the
// placeholder drawn takes it from there while the cache's sizes stand, and tells it as a print made afresh
// does; once the file is read, it paints the picture.
TEST_F(PaneBands, TellAPictureByWhatTheImageCacheDrawsForIt)
{
    const test::HeldClock clock;
    start_with(std::string(kNotes) + "\n![a picture](picture.bmp)\n");
    run_frames(2);
    ASSERT_EQ(pane().layout.images.size(), 1U);
    const PositionedImage picture = pane().layout.images.front();
    const auto print_now = [&](const BandPrint* earlier = nullptr) {
        return band_print(pane().layout, app().renderer.style(), {}, pane().view_w, pane().view_h,
                          pane().scroll_y, earlier, &app().images);
    };
    // The first row of the picture's own that no other drawing reaches.
    const int row = static_cast<int>(std::floor(picture.y + picture.h / 2 - pane().scroll_y));
    const auto paints_the_picture = [&](const BandPrint& was, const BandPrint& now) {
        const std::optional<std::vector<Rect>> rows = changed_rows(was, now);
        return !rows || std::ranges::any_of(
                            *rows, [&](const Rect& part) { return part.y <= row && row < part.bottom(); });
    };
    const std::optional<BandPrint> placeholder = print_now();
    ASSERT_TRUE(placeholder) << "a picture whose file is missing draws its placeholder";
    EXPECT_FALSE(paints_the_picture(*placeholder, *print_now()));
    const std::optional<BandPrint> after_placeholder = print_now(&*placeholder);
    ASSERT_TRUE(after_placeholder);
    EXPECT_EQ(after_placeholder->bands, placeholder->bands);
    EXPECT_EQ(after_placeholder->whole_bands, placeholder->whole_bands);

    RgbaBitmap pixels{.bytes = std::vector<std::uint8_t>(16 * 12 * 4, 200), .width = 16, .height = 12};
    dirs.write("picture.bmp", encode_bmp(pixels.view()).value_or(""));
    app().images.retry_failed_loads();
    EXPECT_FALSE(print_now(&*placeholder)) << "a picture to be read again";
    ASSERT_TRUE(app().images.get(picture.src, picture.base)->texture);
    const std::optional<BandPrint> read = print_now(&*after_placeholder);
    ASSERT_TRUE(read);
    EXPECT_TRUE(paints_the_picture(*placeholder, *read));
    EXPECT_EQ(read->bands, print_now()->bands);

    app().images.clear();
    ASSERT_TRUE(app().images.get(picture.src, picture.base)->texture);
    const std::optional<BandPrint> read_again = print_now();
    ASSERT_TRUE(read_again);
    EXPECT_TRUE(paints_the_picture(*read, *read_again));
}

/// A figure of this process, such as "VmRSS" or "VmHWM", in kilobytes.
std::optional<std::size_t> own_kilobytes(std::string_view figure)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(figure) && line.size() > figure.size() && line[figure.size()] == ':')
            return std::stoull(line.substr(figure.size() + 1));
    return std::nullopt;
}

/// Lowers the process's peak to what it holds now, where the system lets it.
bool forget_the_peak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// A table of 50,000 columns squeezed to a character a line shows a line for each of its 800,000 glyphs,
// more than a print would spare painting: the print is given up without a copy of them.
TEST_F(PaneBands, GiveUpThePrintOfATableSqueezedToACharacterALineWithoutACopyOfItsLines)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    // As the program does, so that a block of megabytes is asked of the system and shows in the peak.
    const std::string locale = std::setlocale(LC_CTYPE, nullptr);
    platform_pre_init();
    std::setlocale(LC_CTYPE, locale.c_str());
    std::string head = "|";
    std::string rule = "|";
    std::string cells = "|";
    for (int col = 0; col < 50'000; ++col) {
        head += "c" + std::to_string(col) + "|";
        rule += "-|";
        cells += "harbour " + std::to_string(col % 10'000) + "|";
    }
    start_with(head + "\n" + rule + "\n" + cells + "\n");
    run_frames(2);
    const LayoutResult& layout = pane().layout;
    ASSERT_GT(layout.lines.size(), std::size_t{500'000});
    const std::optional<std::size_t> held = own_kilobytes("VmRSS");
    if (!held || !forget_the_peak())
        GTEST_SKIP() << "the system does not tell this process's peak afresh";
    const std::optional<BandPrint> print =
        band_print(layout, app().renderer.style(), {}, pane().view_w, pane().view_h, pane().scroll_y);
    EXPECT_FALSE(print);
    const std::optional<std::size_t> peak = own_kilobytes("VmHWM");
    ASSERT_TRUE(peak);
    // The lines of the band would take some 9 MB, and as much again as their copy grew.
    EXPECT_LT(*peak - std::min(*peak, *held), std::size_t{1024});
}

}  // namespace
}  // namespace quorvel::app
