#include <algorithm>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fixture_pass.h"
#include "layout/tables/cell_measurement.h"
#include "layout/text/narrowest_scan.h"
#include "layout/text/text_window.h"
#include "pass_fixture.h"

namespace quorvel {
namespace {

/// The narrowest forms that a measure read beside its lines are those found from the text alone.
void expect_narrowest_as_found_alone(const flow::CellMeasure& measure, flow::Pass& pass, NodeId cell)
{
    flow::AlikeCells alike;
    if (measure.narrowest >= 0) {
        EXPECT_EQ(measure.narrowest, flow::narrowest_width(pass, cell, flow::WordCuts::None, alike));
    }
    if (measure.cut_width) {
        EXPECT_EQ(*measure.cut_width, flow::narrowest_width(pass, cell, flow::WordCuts::LongOnes, alike));
    }
}

/// Cells measured alone, as a table's plan measures them.
class CellMeasures : public PassFixture {
protected:
    /// Measures `cell` at `width` in the fixture's pass, which keeps what the measures before left, and in a
    /// pass of its own, and expects the two measures alike in all a table reads of them; gives the first.
    flow::CellMeasure expect_measure_as_afresh(NodeId cell, double width, flow::Wanted wanted)
    {
        flow::AlikeCells alike;
        const flow::CellMeasure kept = flow::measure_cell(pass, cell, width, alike, wanted);
        FixturePass own{doc, engine, canvas.fonts()};
        flow::AlikeCells own_alike;
        const flow::CellMeasure fresh = flow::measure_cell(own.pass, cell, width, own_alike, wanted);
        EXPECT_EQ(kept.width, fresh.width);
        EXPECT_EQ(kept.height, fresh.height);
        EXPECT_EQ(kept.baseline, fresh.baseline);
        EXPECT_EQ(
            std::tie(kept.one_line, kept.anchor, kept.right_part, kept.unbreakable, kept.text_alone),
            std::tie(fresh.one_line, fresh.anchor, fresh.right_part, fresh.unbreakable, fresh.text_alone));
        EXPECT_EQ(kept.narrowest, fresh.narrowest);
        EXPECT_EQ(kept.breaks.least, fresh.breaks.least);
        EXPECT_EQ(kept.breaks.beyond, fresh.breaks.beyond);
        EXPECT_EQ(kept.cut_width, fresh.cut_width);
        EXPECT_EQ(kept.words == nullptr, fresh.words == nullptr);
        expect_narrowest_as_found_alone(kept, own.pass, cell);
        return kept;
    }
};

TEST_F(CellMeasures, TellTheNarrowestWidthOfOneLineOfTextAsMeasuringItThereWould)
{
    // Runs of every kind and font, spaces before, between and after words, tabs and line breaks, numbers,
    // letters that lean over their neighbours, and words long enough to be cut; a cell whose natural
    // measure is one line tells its narrowest width with every word whole without being measured there.
    constexpr std::string_view kPieces[] = {"a",
                                            "word",
                                            "longer words",
                                            "  ",
                                            " two  spaces ",
                                            "\t",
                                            "tab\tin",
                                            "1,250",
                                            "x\u00a0y",
                                            "caf\u00e9",
                                            "W",
                                            "a-b/c",
                                            "fij ffl",
                                            "line\nbreak",
                                            "Typo",
                                            "AVAVA",
                                            "\u05e9\u05dc\u05d5\u05dd",
                                            "an address://example.org/long/path/of/many/parts"};
    constexpr InlineKind kKinds[] = {InlineKind::Text, InlineKind::Strong, InlineKind::Em,
                                     InlineKind::Code, InlineKind::Link,   InlineKind::Strike};
    std::mt19937 random(11);
    flow::AlikeCells alike;
    std::size_t told = 0;
    constexpr int kCells = 600;
    for (int index = 0; index < kCells; ++index) {
        const NodeId cell = add(root, NodeKind::Cell);
        doc.edit(cell).level = static_cast<int>(random() % 2);
        std::string text;
        for (std::uint32_t run = 0, runs = 1 + random() % 4; run < runs; ++run) {
            const std::string_view piece = kPieces[random() % std::size(kPieces)];
            const InlineKind kind = kKinds[random() % std::size(kKinds)];
            InlineSpan& span = doc.append_text(cell, piece, kind);
            if (kind == InlineKind::Link)
                span.set_href("https://example.org/");
            span.marks = static_cast<Marks>(random() % 8);
            text += piece;
        }
        const flow::CellMeasure natural = flow::measure_cell(pass, cell, 560, alike);
        if (natural.narrowest < 0)
            continue;
        ++told;
        EXPECT_EQ(natural.narrowest, flow::narrowest_width(pass, cell, flow::WordCuts::None, alike)) << text;
    }
    // Most cells are one line at that width, and tell it.
    EXPECT_GT(told, kCells / 2);
}

TEST_F(CellMeasures, ReadTheGlyphsOfTheirOwnTextAsFarAsTheGlyphsThemselvesReach)
{
    // A cell of its own text is measured from the glyphs that it would set, without making them; one that
    // names a style, which changes nothing here, is measured from its glyphs. Both read alike: lines of
    // words, numbers, tabs and breaks, and words cut across many lines, or so long that the places of their
    // glyphs, which are floats, no longer hold the sums of their widths.
    std::mt19937 random(5);
    const auto identifier = [&](std::size_t letters) {
        std::string text;
        while (text.size() < letters)
            text += static_cast<char>(random() % 3 == 0 ? 'A' + random() % 26 : 'a' + random() % 26);
        return text;
    };
    std::vector<std::string> texts = {"a word",
                                      "1,250.75",
                                      "two  spaces",
                                      "tab\tin",
                                      "line\nbreak and more words than fit on one line of a narrow cell",
                                      "caf\u00e9 \u05e9\u05dc\u05d5\u05dd",
                                      identifier(60),
                                      "words and " + identifier(3'000),
                                      identifier(50'000),
                                      identifier(50'000) + " " + identifier(40)};
    // Words cut across a few lines, wide ones first, that end in letters narrower than the mark: where the
    // last line but one leaves two of them, the word's whole width is the narrowest line it passes.
    for (std::size_t letters = 18; letters < 60; ++letters)
        texts.push_back(std::string(letters / 2, 'W') + identifier(letters - letters / 2) +
                        (letters % 2 == 0 ? "i" : "il"));
    // And long words cut with letters outside ASCII and a tab among theirs.
    texts.push_back(identifier(300) + "\u00e9\u0448" + identifier(200) + "\t" + identifier(100));
    texts.push_back(identifier(700) + "\u00e9" + identifier(500) + " " + identifier(400));
    for (const std::string& text : texts) {
        const NodeId own = add(root, NodeKind::Cell, text);
        const NodeId styled = add(root, NodeKind::Cell, text);
        doc.edit(styled).set_style(SharedString("no-such-variant"));
        for (const double width : {560.0, 120.0, 1.0}) {
            SCOPED_TRACE(text.substr(0, 40) + " at " + std::to_string(width));
            flow::AlikeCells alike;
            const flow::CellMeasure read = flow::measure_cell(pass, own, width, alike);
            const flow::CellMeasure set = flow::measure_cell(pass, styled, width, alike);
            EXPECT_EQ(read.width, set.width);
            EXPECT_EQ(read.height, set.height);
            EXPECT_EQ(read.baseline, set.baseline);
            EXPECT_EQ(read.one_line, set.one_line);
            EXPECT_EQ(read.anchor, set.anchor);
            EXPECT_EQ(read.right_part, set.right_part);
            EXPECT_EQ(read.breaks.least, set.breaks.least);
            EXPECT_EQ(read.breaks.beyond, set.breaks.beyond);
        }
        // Its narrowest forms, found from its characters where they tell them, as its glyphs are set there.
        for (const flow::WordCuts cuts : {flow::WordCuts::LongOnes, flow::WordCuts::None}) {
            flow::AlikeCells alike;
            EXPECT_EQ(flow::narrowest_width(pass, own, cuts, alike),
                      flow::narrowest_width(pass, styled, cuts, alike, flow::Wanted::All))
                << text.substr(0, 40) << (cuts == flow::WordCuts::LongOnes ? ", long words cut" : "");
        }
        // And those read beside its natural measure, a window of characters at a time, alike.
        flow::AlikeCells alike;
        const flow::CellMeasure natural = flow::measure_cell(pass, own, 560, alike);
        if (natural.narrowest >= 0) {
            EXPECT_EQ(natural.narrowest,
                      flow::narrowest_width(pass, styled, flow::WordCuts::None, alike, flow::Wanted::All))
                << text.substr(0, 40);
        }
        if (natural.cut_width) {
            EXPECT_EQ(*natural.cut_width,
                      flow::narrowest_width(pass, styled, flow::WordCuts::LongOnes, alike, flow::Wanted::All))
                << text.substr(0, 40) << ", long words cut";
        }
    }
}

/// A long text of one run, edited step by step: each case is one kind of text, so that each runs alone.
struct LongText {
    std::string_view name;
    std::string (*make)(std::mt19937&);
    /// Whether letters at its end after letters before it go on within a word that those letters moved.
    bool resumes_in_moved_words;
};

std::string long_letters(std::mt19937& random, std::size_t count)
{
    std::string text;
    while (text.size() < count)
        text += static_cast<char>(random() % 4 == 0 ? 'A' + random() % 26 : 'a' + random() % 26);
    return text;
}

std::string many_long_words(std::mt19937& random, std::size_t count)
{
    std::string text;
    while (text.size() < count)
        text += long_letters(random, 1 + random() % 400) + " ";
    return text;
}

/// A word of characters all of one width and one size in bytes, in no order that a line's cuts could fall
/// in with, as a script set without spaces is.
std::string word_of_characters_alike(std::mt19937& random, std::size_t count)
{
    constexpr std::string_view kCharacters[] = {"\u4e2d", "\u6587", "\u5b57", "\u6f22", "\u8a9e",
                                                "\u65e5", "\u672c", "\u56fd", "\u4eba", "\u5927"};
    std::string text;
    for (std::size_t at = 0; at < count; ++at)
        text += kCharacters[random() % std::size(kCharacters)];
    return text;
}

// Words wider than a line set whole can be, with many lines after their start; words of every length; one
// whose widest line comes first, a word of wide letters cut across lines, then short words.
constexpr LongText kLongTexts[] = {
    {"Word20000", [](std::mt19937& random) { return long_letters(random, 20'000); }, true},
    {"Word70000", [](std::mt19937& random) { return long_letters(random, 70'000); }, true},
    {"ManyWords", [](std::mt19937& random) { return many_long_words(random, 60'000); }, false},
    {"WidestFirst",
     [](std::mt19937& random) {
         std::string text(3'000, 'W');
         while (text.size() < 50'000)
             text += " " + long_letters(random, 1 + random() % 6);
         return text;
     },
     false},
    {"WordWithAnAccent",
     [](std::mt19937& random) {
         std::string text = long_letters(random, 30'000) + "caf\u00e9";
         return text + long_letters(random, 20'000);
     },
     true},
    {"Word150000", [](std::mt19937& random) { return long_letters(random, 150'000); }, true},
    {"WordOutsideAscii",
     [](std::mt19937& random) {
         // Letters of two and three bytes among those of one, so that an edit moves characters and bytes
         // apart.
         constexpr std::string_view kLetters[] = {"\u00e9", "\u0448", "\u03bb", "\u20ac", "a", "m", "W"};
         std::string text;
         while (text.size() < 40'000)
             text += kLetters[random() % std::size(kLetters)];
         return text;
     },
     true},
    {"WordOfCharactersAlike", [](std::mt19937& random) { return word_of_characters_alike(random, 30'000); },
     false},
    {"ManyWordsThenALongOne",
     [](std::mt19937& random) {
         std::string text = many_long_words(random, 60'000);
         return text + long_letters(random, 90'000);
     },
     true},
};

class EditedLongTexts : public CellMeasures, public testing::WithParamInterface<std::size_t> {
protected:
    const LongText& long_text() const { return kLongTexts[GetParam()]; }
};

TEST_P(EditedLongTexts, MeasureAsAFreshMeasureWould)
{
    // A measure of a long text goes on from where the measure before an edit stood, where the edit comes
    // after it, and meets the lines that measure broke after the edit: letters typed and erased at the end,
    // in the middle and at the start, spaces and letters of other widths put in, and earlier states come
    // back, as undo and redo bring them. Each measure, in each room and of each thing wanted, finds what a
    // measure in a pass of its own finds.
    std::mt19937 random(23 + static_cast<std::uint32_t>(GetParam()));
    const auto letters = [&](std::size_t count) { return long_letters(random, count); };
    const std::string start = long_text().make(random);
    constexpr InlineKind kKinds[] = {InlineKind::Text, InlineKind::Code, InlineKind::Em,
                                     InlineKind::FootnoteRef};
    const std::pair<double, flow::Wanted> measures[] = {{560, flow::Wanted::AllWithWords},
                                                        {560, flow::Wanted::All},
                                                        {120, flow::Wanted::Height},
                                                        {37, flow::Wanted::All},
                                                        {1, flow::Wanted::Height}};
    const auto expect_as_afresh = [&](NodeId cell, const std::string& what) {
        for (const auto& [width, wanted] : measures) {
            SCOPED_TRACE(what + " at " + std::to_string(width));
            expect_measure_as_afresh(cell, width, wanted);
        }
    };
    const NodeId cell = add(root, NodeKind::Cell, start);
    std::string text = start;
    std::vector<std::string> states{text};
    InlineKind kind = InlineKind::Text;
    const auto place = [&](std::size_t from) { return from + random() % (text.size() - from); };
    const std::vector<std::pair<std::string_view, std::function<void()>>> edits = {
        {"a letter typed at the end", [&] { text += static_cast<char>('a' + random() % 26); }},
        {"a wide letter typed at the end", [&] { text += 'W'; }},
        {"the last letter erased", [&] { text.pop_back(); }},
        {"a letter typed near the end", [&] { text.insert(place(text.size() * 9 / 10), 1, 'm'); }},
        {"a letter typed in the middle", [&] { text.insert(place(text.size() / 3), 1, 'i'); }},
        {"a space typed near the end", [&] { text.insert(place(text.size() * 9 / 10), 1, ' '); }},
        {"letters erased near the end", [&] { text.erase(place(text.size() * 9 / 10), 3); }},
        {"a letter typed at the start", [&] { text.insert(0, 1, 'S'); }},
        {"a narrow letter typed at the start", [&] { text.insert(0, 1, 'i'); }},
        {"the first letter erased", [&] { text.erase(0, 1); }},
        {"a letter typed near the start", [&] { text.insert(random() % (text.size() / 10), 1, 'q'); }},
        {"a space typed near the start", [&] { text.insert(random() % (text.size() / 10), 1, ' '); }},
        {"letters erased near the start", [&] { text.erase(random() % (text.size() / 10), 2); }},
        // A picture's address written in the text shows the picture below it.
        {"an address typed in the middle",
         [&] { text.insert(place(text.size() / 2), " http://example.org/a.png "); }},
        {"an address's mark erased",
         [&] {
             if (const std::size_t mark = text.find("://"); mark != std::string::npos)
                 text.erase(mark, 1);
         }},
        {"an earlier state again", [&] { text = states[random() % states.size()]; }},
        {"the latest state again", [&] { text = states.back(); }},
        {"the run set otherwise",
         [&] {
             kind = kKinds[(std::ranges::find(kKinds, kind) - std::begin(kKinds) + 1) % std::size(kKinds)];
         }},
    };
    expect_as_afresh(cell, "the text as it came");
    for (int step = 0; step < 30; ++step) {
        const auto& [what, edit] = edits[random() % edits.size()];
        edit();
        states.push_back(text);
        doc.edit(cell).spans.clear();
        doc.append_text(cell, text, kind);
        expect_as_afresh(cell, std::string(what) + ", step " + std::to_string(step));
    }
    // Letters at one end of the text after letters at the other, or in its middle: a letter after the
    // place an earlier letter moved goes on from a place after it, as a word that an edit before moved
    // is moved along with the measure that goes on in it.
    const std::pair<std::string_view, std::function<void()>> switches[] = {
        {"a letter typed at the start", [&] { text.insert(0, 1, 'S'); }},
        {"a letter typed at the end", [&] { text += 'e'; }},
        {"a letter typed at the end", [&] { text += 'W'; }},
        {"a letter typed in the middle", [&] { text.insert(text.size() / 2, 1, 'i'); }},
        {"a letter typed at the start", [&] { text.insert(0, 1, 'q'); }},
        {"a letter outside ASCII typed at the start", [&] { text.insert(0, "\u00e9"); }},
        {"a letter outside ASCII typed at the start", [&] { text.insert(0, "\u20ac"); }},
        {"a letter outside ASCII erased at the start", [&] { text.erase(0, 3); }},
        {"a letter outside ASCII typed near the start", [&] { text.insert(text.size() / 20, "\u0448"); }},
        {"a letter typed in the middle", [&] { text.insert(text.size() / 2, 1, 'm'); }},
        {"the first letter erased", [&] { text.erase(0, 1); }},
        {"the last letter erased", [&] { text.pop_back(); }},
        {"the first letter erased", [&] { text.erase(0, 1); }},
        {"a letter typed at the end", [&] { text += 'x'; }},
        {"a stretch erased at the start",
         [&] { text.erase(0, std::min<std::size_t>(6'000, text.size() / 2)); }},
        {"a letter typed at the end", [&] { text += 'y'; }},
        {"a stretch typed at the start", [&] { text.insert(0, letters(5'000)); }},
        {"a letter typed at the end", [&] { text += 'z'; }},
    };
    kind = InlineKind::Text;
    for (const auto& [what, edit] : switches) {
        edit();
        doc.edit(cell).spans.clear();
        doc.append_text(cell, text, kind);
        expect_as_afresh(cell, std::string(what) + ", after letters elsewhere");
    }
    // Of those, the letters at the end of a long word after letters before it went on within the word.
    if (long_text().resumes_in_moved_words) {
        EXPECT_GT(pass.caches.work.measures_resumed_in_moved_words, 0u);
    }
    // The edits after the start went on from where the measures before stood, and those before the end met
    // the lines broken before.
    EXPECT_GT(pass.caches.work.measures_resumed, 50u);
    EXPECT_GT(pass.caches.work.measures_met, 25u);
    // The scans of the narrowest forms read beside the lines met those before the edit soon after it.
    EXPECT_GT(pass.caches.work.scans_met, 5u);
}

/// What a measure of a cell's text answers of its narrowest form, and of the forms beside its lines.
struct NarrowestAnswers {
    std::optional<double> narrowest;
    std::optional<double> whole;
    std::optional<double> cut;
};

TEST_F(CellMeasures, AnswerTheNarrowestFormAndTheFormsBesideTogetherAsEachAskedAlone)
{
    // Texts longer than what is read at a time, measured with the narrowest form and the forms beside the
    // lines asked of one measure: long words between single spaces, whose narrowest form the characters tell
    // in a column narrower than any word and not in a wider one, where the text is read through for it and
    // then read again for its lines; the same ending in a short word, or with two spaces past a window; and
    // prose, which tells none.
    std::mt19937 random(88);
    const auto long_words = [&](std::size_t count) {
        std::string text;
        while (text.size() < count)
            text += (text.empty() ? "" : " ") + std::string(30 + random() % 40, "mil"[random() % 3]);
        return text;
    };
    std::string prose;
    while (prose.size() < 60'000)
        prose += std::string(1 + random() % 9, "aeiou"[random() % 5]) + (random() % 11 == 0 ? "  " : " ");
    const std::string words = long_words(60'000);
    const NodeId cell = add(root, NodeKind::Cell);
    const auto ask = [&](double width, bool narrowest, bool beside) {
        FixturePass own{doc, engine, canvas.fonts()};
        LayoutResult content;
        flow::Pass& measure = own.pass;
        measure.out = &content;
        measure.scope.measuring = true;
        measure.scope.uncut_word_width = 200;
        flow::NarrowestAsked alone{.uncut = 200};
        flow::NarrowestAsked whole{.uncut = std::numeric_limits<double>::infinity(), .within = width};
        flow::NarrowestAsked cut{.uncut = 200, .within = width};
        measure.scope.narrowest = narrowest ? &alone : nullptr;
        measure.scope.whole_beside = beside ? &whole : nullptr;
        measure.scope.cut_beside = beside ? &cut : nullptr;
        flow::layout_cell_alone(measure, cell, BlockAlign::Start, {0, width}, 0);
        return NarrowestAnswers{alone.right, whole.right, cut.right};
    };
    for (const auto& [name, text] : {std::pair<std::string_view, std::string>{"long words", words},
                                     {"a short word at the end", words + " a"},
                                     {"two spaces past a window", words.substr(0, 20'000) + "  " + words},
                                     {"prose", prose},
                                     {"long words ending in a third window", words.substr(0, 33'000)}}) {
        doc.edit(cell).spans.clear();
        doc.append_text(cell, text);
        for (const double width : {1.0, 37.0}) {
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(width));
            const NarrowestAnswers narrowest = ask(width, true, false);
            const NarrowestAnswers beside = ask(width, false, true);
            const NarrowestAnswers both = ask(width, true, true);
            EXPECT_EQ(both.narrowest, narrowest.narrowest);
            EXPECT_EQ(both.whole, beside.whole);
            EXPECT_EQ(both.cut, beside.cut);
        }
    }
}

TEST_F(CellMeasures, MeetTheScansBeforeAnEditOnlyWhereTheyStandAsThoseStood)
{
    // A word of narrow letters, in which a wide one is typed at each character around where the scans of the
    // narrowest forms keep a place, ASCII or not: where the part of the word that they hold uncut holds the
    // new letter, they stand otherwise than before it and must read on, as the letter is the widest the word
    // has once it is cut; and a letter typed at the start meets them soon after it.
    std::mt19937 random(41);
    std::string word;
    while (word.size() < 30'000)
        word += "ilj"[random() % 3];
    const NodeId cell = add(root, NodeKind::Cell, word);
    const auto expect_as_afresh = [&](const std::string& what) {
        for (const double width : {560.0, 37.0}) {
            SCOPED_TRACE(what + " at " + std::to_string(width));
            expect_measure_as_afresh(cell, width, flow::Wanted::All);
        }
    };
    expect_as_afresh("the word as it came");
    for (std::size_t at = 4'000; at < 4'400; at += 7) {
        const std::string text = word.substr(0, at) + (at % 2 == 0 ? "W" : "\u0428") + word.substr(at);
        doc.edit(cell).spans.clear();
        doc.append_text(cell, text);
        expect_as_afresh("a wide letter typed at " + std::to_string(at));
    }
    // The same in the last line of a word that ends the text, which its last place may stand in: each word
    // a little longer, so that one of its places falls between the letter and its end.
    for (std::size_t end = 20'000; end < 24'200; end += 61) {
        const std::string plain = word.substr(0, end);
        for (const std::string& text :
             {plain, plain.substr(0, end - 40) + "W" + plain.substr(end - 40), plain}) {
            doc.edit(cell).spans.clear();
            doc.append_text(cell, text);
            expect_as_afresh("a wide letter typed 40 letters before the end of " + std::to_string(end));
        }
    }
    doc.edit(cell).spans.clear();
    doc.append_text(cell, word);
    expect_as_afresh("the word again");
    for (const std::string_view letter : {"W", "\u0428", "i"}) {
        word.insert(0, letter);
        doc.edit(cell).spans.clear();
        doc.append_text(cell, word);
        const std::size_t scans_met = pass.caches.work.scans_met;
        expect_as_afresh(std::string(letter) + " typed at the start");
        EXPECT_GT(pass.caches.work.scans_met, scans_met) << letter;
    }
}

TEST_F(CellMeasures, MeetTheScansBeforeAnEditWhereAWordOfProseGrowsPastAWholeWordAndBack)
{
    // Prose of short words, in which one word is typed on, letter by letter, until it is too wide to stand
    // whole and is cut, and then erased back: the scan that cuts long words cuts it, where the one before the
    // edit cut none, and no longer cuts it once it shrinks, where the one before cut it. Another word is cut
    // all along, or none is. Past the edit the scans stand as those before did, and meet them soon after: a
    // measure that read on to the text's end for them would break every line after the edit again.
    constexpr std::string_view kWords[] = {"the", "of", "and", "harbour", "margin", "caf\u00e9", "reader"};
    for (const bool cut_all_along : {false, true}) {
        SCOPED_TRACE(cut_all_along ? "a long word cut all along" : "no other word cut");
        std::mt19937 random(cut_all_along ? 83 : 79);
        std::string text;
        while (text.size() < 240'000) {
            text += kWords[random() % std::size(kWords)];
            text += ' ';
        }
        if (cut_all_along)
            text.insert(text.size() / 5, long_letters(random, 300) + " ");
        const NodeId cell = add(root, NodeKind::Cell, text);
        const NodeId one_line = add(root, NodeKind::Cell, "a");
        std::string measured;
        const auto measure = [&](const std::string& what) {
            // Letters erased back to the text last measured leave nothing for a measure to meet.
            const bool edited = !measured.empty() && text != measured;
            measured = text;
            doc.edit(cell).spans.clear();
            doc.append_text(cell, text);
            for (const double width : {560.0, 37.0}) {
                SCOPED_TRACE(what + " at " + std::to_string(width));
                const std::size_t scans_met = pass.caches.work.scans_met;
                const std::size_t lines_broken = pass.caches.work.lines_broken_after_edits;
                const flow::CellMeasure kept = expect_measure_as_afresh(cell, width, flow::Wanted::All);
                if (!edited)
                    continue;
                EXPECT_EQ(pass.caches.work.scans_met, scans_met + 1);
                // The lines of a window or two about the edit, where the text after it holds a third of them
                // or more.
                FixturePass own{doc, engine, canvas.fonts()};
                flow::AlikeCells own_alike;
                const double line_height =
                    flow::measure_cell(own.pass, one_line, width, own_alike, flow::Wanted::Height).height;
                EXPECT_LT(static_cast<double>(pass.caches.work.lines_broken_after_edits - lines_broken),
                          kept.height / line_height / 4);
            }
        };
        measure("the text as it came");
        for (int word = 0; word < 3; ++word) {
            std::size_t at = text.find(' ', text.size() * (2 + word) / 6 + random() % 1'000) + 1;
            const std::string what = "the word at " + std::to_string(at);
            // Wide letters and narrow, outside ASCII too, past any width a word stands whole in.
            for (int letter = 0; letter < 60; ++letter) {
                const std::string_view typed = letter % 7 == 3 ? "\u0428" : letter % 2 == 0 ? "m" : "i";
                text.insert(at, typed);
                at += typed.size();
                if (letter % 4 == 0)
                    measure(what + " typed on to " + std::to_string(letter + 1) + " letters");
            }
            while (text[at - 1] != ' ') {
                std::size_t start = at - 1;
                while ((static_cast<unsigned char>(text[start]) & 0xc0) == 0x80)
                    --start;
                text.erase(start, at - start);
                at = start;
                if (text[at - 1] == ' ' || random() % 4 == 0)
                    measure(what + " erased back to " + std::to_string(at));
            }
        }
    }
}

TEST_F(CellMeasures, MeetTheLinesBeforeAnEditSoonAfterAStretchTypedInALongWord)
{
    // A stretch typed into a long word, longer than a measure reads at a time, puts the places of the measure
    // before it that the lines may meet where the lines after it are found from the word's bytes alone: the
    // measure stops at each of those places to meet there, and so breaks no more lines than the letters of
    // the stretch and of a window read at a time around it, as each line holds one letter or more. One that
    // passed those places would meet none, and break the lines to the word's end, with the same result.
    // Erasing the stretch again meets as soon.
    std::mt19937 random(59);
    const std::string word = long_letters(random, 200'000);
    const NodeId cell = add(root, NodeKind::Cell, word);
    const auto measure = [&](const std::string& text, const std::string& what) {
        SCOPED_TRACE(what);
        doc.edit(cell).spans.clear();
        doc.append_text(cell, text);
        const std::size_t lines_before = pass.caches.work.lines_broken_after_edits;
        flow::AlikeCells alike;
        const flow::CellMeasure kept = flow::measure_cell(pass, cell, 37, alike, flow::Wanted::Height);
        FixturePass own{doc, engine, canvas.fonts()};
        flow::AlikeCells own_alike;
        EXPECT_EQ(kept.height,
                  flow::measure_cell(own.pass, cell, 37, own_alike, flow::Wanted::Height).height);
        return pass.caches.work.lines_broken_after_edits - lines_before;
    };
    measure(word, "the word as it came");
    const std::size_t met_before = pass.caches.work.measures_met;
    constexpr std::size_t kRoom = 1 << 14;
    for (const auto& [at, stretch] : {std::pair<std::size_t, std::size_t>{60'000, 17'000},
                                      {101'111, 18'500},
                                      {120'500, 23'001},
                                      {30'007, 40'000}}) {
        const std::string what = std::to_string(stretch) + " letters at " + std::to_string(at);
        const std::string longer = word.substr(0, at) + long_letters(random, stretch) + word.substr(at);
        EXPECT_LE(measure(longer, what + " typed"), stretch + kRoom);
        EXPECT_LE(measure(word, what + " erased"), kRoom);
    }
    EXPECT_EQ(pass.caches.work.measures_met, met_before + 8);
}

TEST_F(CellMeasures, ReadNoMoreOfALongWordAfterALetterThanMeetingTheMeasureBeforeAsks)
{
    // A letter typed into a long word moves its cuts until one falls where one fell before, mostly within
    // a few lines, and the scans of its narrowest forms meet theirs at their next place: the lines after
    // are found from the word's bytes. A measure that read a whole window of the word's characters past the
    // edit, at its start or further in, would read several times what it needs for nothing.
    std::mt19937 random(67);
    std::string word = long_letters(random, 200'000);
    const NodeId cell = add(root, NodeKind::Cell, word);
    for (const double width : {560.0, 37.0})
        expect_measure_as_afresh(cell, width, flow::Wanted::All);
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{3}, std::size_t{5'000}, std::size_t{99'999}, std::size_t{150'001}}) {
        word.insert(at, "x");
        doc.edit(cell).spans.clear();
        doc.append_text(cell, word);
        for (const double width : {560.0, 37.0}) {
            SCOPED_TRACE("a letter at " + std::to_string(at) + ", at " + std::to_string(width));
            const std::size_t read_before = pass.caches.work.chars_read_measuring;
            const std::size_t met_before = pass.caches.work.measures_met;
            expect_measure_as_afresh(cell, width, flow::Wanted::All);
            EXPECT_EQ(pass.caches.work.measures_met, met_before + 1);
            EXPECT_LT(pass.caches.work.chars_read_measuring - read_before, flow::TextWindow::kWindow);
        }
    }
}

TEST_F(CellMeasures, TakeTheLinesBeforeAnEditInAWordOfCharactersAlikeFromThoseAtTheirDepth)
{
    // A long word of characters alike, as a script set without spaces is, cut across lines: a letter anywhere
    // moves every line after it by a character, so that no line after it begins where one began before, but
    // each is as long as the line at its depth was. Letters of its own and others typed and erased at its
    // start, in its middle and at its end, undone and done again, each measured in the rooms of a column
    // that moves: each measure finds what a measure in a pass of its own finds, and breaks only the lines
    // about the edit and a few places' worth after it.
    std::mt19937 random(67);
    std::string text = word_of_characters_alike(random, 300'000);
    const NodeId cell = add(root, NodeKind::Cell, text);
    const std::pair<double, flow::Wanted> measures[] = {
        {560, flow::Wanted::All}, {333, flow::Wanted::Height}, {347, flow::Wanted::AllWithWords}};
    const auto measure_in_each_room = [&](const std::string& what) {
        doc.edit(cell).spans.clear();
        doc.append_text(cell, text);
        for (const auto& [width, wanted] : measures) {
            SCOPED_TRACE(what + " at " + std::to_string(width));
            const std::size_t broken_before = pass.caches.work.lines_broken_after_edits;
            expect_measure_as_afresh(cell, width, wanted);
            // The word's lines are ten thousand or more in each room; those about the edit and up to the
            // places after it whose lines are taken, and about a letter of another width in it, a few
            // places' worth.
            EXPECT_LT(pass.caches.work.lines_broken_after_edits - broken_before, 3'000u);
        }
    };
    // Where a character begins, a share of the way into the text, and how many bytes it takes.
    const auto at = [&](double share) {
        auto place = static_cast<std::size_t>(static_cast<double>(text.size() - 1) * share);
        while ((static_cast<unsigned char>(text[place]) & 0xc0) == 0x80)
            --place;
        return place;
    };
    const auto erase_at = [&](std::size_t place) {
        text.erase(place, static_cast<unsigned char>(text[place]) < 0x80 ? 1 : 3);
    };
    const std::string_view own_letter = "\u6587";
    const std::pair<std::string_view, std::function<void()>> edits[] = {
        {"a letter of its own typed at the start", [&] { text.insert(0, own_letter); }},
        {"a narrow letter typed at the start", [&] { text.insert(0, "i"); }},
        {"the first letter erased", [&] { erase_at(0); }},
        {"a letter of its own typed in the middle", [&] { text.insert(at(0.5), own_letter); }},
        {"a wide letter typed near the start", [&] { text.insert(at(0.1), "W"); }},
        {"a letter erased in the middle", [&] { erase_at(at(0.5)); }},
        {"a letter of its own typed at the end", [&] { text += own_letter; }},
        {"the last letter erased", [&] { erase_at(at(1)); }},
    };
    measure_in_each_room("the word as it came");
    std::vector<std::string> states{text};
    std::size_t now = 0;
    const std::size_t taken_before = pass.caches.work.lines_taken_evenly;
    for (int step = 0; step < 30; ++step) {
        std::string what;
        if (const std::size_t choice = random() % 8; choice == 0 && now > 0) {
            what = "undone";
            text = states[--now];
        } else if (choice == 1 && now + 1 < states.size()) {
            what = "done again";
            text = states[++now];
        } else {
            const auto& [name, edit] = edits[random() % std::size(edits)];
            what = name;
            edit();
            states.resize(++now);
            states.push_back(text);
        }
        measure_in_each_room(what + ", step " + std::to_string(step));
    }
    EXPECT_GT(pass.caches.work.lines_taken_evenly, taken_before + 100'000);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EditedLongTexts, testing::Range<std::size_t>(0, std::size(kLongTexts)),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(kLongTexts[info.param].name);
                         });

}  // namespace
}  // namespace quorvel
