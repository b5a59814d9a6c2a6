#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "layout/engine/pass.h"
#include "layout/text/kept_words.h"
#include "layout/text/line_breaking.h"
#include "layout/text/line_words.h"
#include "pass_fixture.h"

namespace quorvel {
namespace {

using flow::LineWords;

/// Lines as far apart as a body font's.
constexpr double kPitch = 22;

/// A text's words broken again from their widths, beside the same text broken line by line.
class LineWordsBreaking : public PassFixture {
protected:
    /// Characters of the widths given in pixels, a space for each ' ' of the pattern and a letter for the
    /// rest; each must be a whole number of the font's advance units.
    static std::vector<flow::TextChar> text_of(std::string_view pattern, double letter, double space)
    {
        std::vector<flow::TextChar> text;
        for (std::size_t at = 0; at < pattern.size(); ++at)
            text.push_back({.code_point = static_cast<char32_t>(pattern[at]),
                            .offset = static_cast<std::uint32_t>(at),
                            .width = pattern[at] == ' ' ? space : letter * (pattern[at] == 'W' ? 3 : 1)});
        return text;
    }

    /// The number of lines `break_line` breaks the text into.
    std::size_t lines_of(std::span<const flow::TextChar> text, double width)
    {
        std::size_t lines = 0;
        for (std::size_t first = 0; first < text.size(); ++lines)
            first += flow::break_line(pass, text.subspan(first), width, flow::WrapMarks::AtCuts).length;
        return lines;
    }

    static double widest_word(std::span<const flow::TextChar> text)
    {
        double widest = 0;
        double word = 0;
        for (const flow::TextChar& ch : text) {
            word = ch.code_point == ' ' ? 0 : word + ch.width;
            widest = std::max(widest, word);
        }
        return widest;
    }
};

TEST_F(LineWordsBreaking, BreakAsTheLinesDoAtEveryWidthTiesAmongThem)
{
    // Letters of 7 px and spaces of 4.5 (a W is three letters), so that many widths of line are exactly
    // as wide as a run of words.
    static constexpr std::string_view kTexts[] = {
        "aaa bb cccc d eeeee ff g hhhhhh",  // words of many widths, one of a letter alone
        "aa bb cc dd ee ff gg hh",          // words alike, which ties meet at once
        "aaa bb cccc ",                     // a trailing space
        "aaaa b W cc",                      // a lone character wider than the others
        "W",                                // a text of one character
        "aaaaaaaaaa bb",                    // a word that is as wide as the line at 70 px
    };
    std::size_t cut = 0;  // Texts broken from their words where a word of them is cut.
    for (const std::string_view pattern : kTexts) {
        const std::vector<flow::TextChar> text = text_of(pattern, 7, 4.5);
        // Made at a wide line, no word's characters are kept, and none is cut; made at a narrow one, those of
        // the words wider than 20 px are, which lines narrower than they cut.
        for (const double made_at : {10'000.0, 40.0}) {
            const std::optional<LineWords> words = LineWords::of(pass, text, made_at, kPitch);
            ASSERT_TRUE(words) << pattern;
            for (double width = 1; width <= 120; width += 0.25) {
                const std::string what = std::string(pattern) + " at " + std::to_string(width) +
                                         ", made at " + std::to_string(made_at);
                const std::optional<LineWords::Broken> broken = words->break_at(width);
                // A word wider than the line may tell nothing then: a lone character overruns the line, and
                // a word whose characters are not kept would be cut.
                if (widest_word(text) <= width) {
                    ASSERT_TRUE(broken) << what;
                } else if (broken) {
                    ++cut;
                }
                if (!broken)
                    continue;
                EXPECT_EQ(broken->lines, lines_of(text, width)) << what;
                // Every width that its rooms hold breaks alike.
                ASSERT_TRUE(broken->rooms.hold(width)) << what;
                for (double other = 1; other <= 120; other += 0.25) {
                    if (broken->rooms.hold(other)) {
                        EXPECT_EQ(lines_of(text, other), broken->lines) << what << ", held at " << other;
                    }
                }
            }
        }
    }
    EXPECT_GT(cut, 100u);
}

/// Texts kept, kept again in place of others, told of other numbers of lines and given up in a seeded order,
/// each broken again from what is kept of it at many widths as its own words break there; some keep the
/// characters of a word to be cut, some are of a level or a number of lines that the records of their
/// neighbours do not hold in fewer bytes, and the store moves the words together as it gives room back.
TEST_F(LineWordsBreaking, BreakAsTheirOwnWordsWhileOthersAreKeptInTheirPlaceOrGivenUp)
{
    static constexpr std::string_view kTexts[] = {
        "aaa bb cccc d eeeee ff g hhhhhh",
        "aa bb",
        "aaaaaaaaaa bb",
        "W",
        "aaaa b W cc dd eeeeee",
        "bbbbbb",
        "a",
        "aa b ",
        "W bb",
        "aaa bb c",
    };
    // Made at a narrow line, the words wider than 20 px keep their characters.
    struct Made {
        LineWords words;
        std::size_t lines = 0;
        int level = 0;
        bool cuts = false;
    };
    std::vector<Made> made;
    for (const std::string_view pattern : kTexts) {
        const std::vector<flow::TextChar> text = text_of(pattern, 7, 4.5);
        for (const double made_at : {10'000.0, 40.0}) {
            std::optional<LineWords> words = LineWords::of(pass, text, made_at, kPitch);
            ASSERT_TRUE(words) << pattern;
            made.push_back({std::move(*words), lines_of(text, made_at), static_cast<int>(made.size() % 3),
                            made_at < 100});
        }
    }
    flow::KeptWords kept;
    // Texts of keys in several pages, some of them neighbours.
    struct Held {
        std::uint32_t key = 0;
        bool held = false;
        std::size_t made = 0;
        std::size_t lines = 0;
    };
    std::vector<Held> held(40);
    for (std::size_t one = 0; one < held.size(); ++one)
        held[one].key = static_cast<std::uint32_t>(one % 8 + 29 * (one / 8) * (one / 8));
    std::mt19937 random(72);
    const auto check = [&](int step) {
        for (const Held& one : held) {
            ASSERT_EQ(kept.holds(one.key), one.held) << "step " << step;
            if (!one.held)
                continue;
            const Made& of = made[one.made];
            ASSERT_EQ(kept.lines(one.key), one.lines) << "step " << step;
            ASSERT_EQ(kept.level(one.key), of.level) << "step " << step;
            for (const double width : {0.5, 3.0, 14.0, 20.5, 33.0, 47.25, 70.0, 120.0}) {
                const std::optional<LineWords::Broken> want = of.words.break_at(width);
                const std::optional<LineWords::Broken> got = kept.break_at(one.key, width);
                // A text that keeps words to be cut keeps no count of its characters, which a line narrower
                // than each of them, 7 px here, reads: it is measured again there.
                if (!got && of.cuts && width < 7)
                    continue;
                ASSERT_EQ(got.has_value(), want.has_value()) << "step " << step << " at " << width;
                if (!want)
                    continue;
                EXPECT_EQ(got->lines, want->lines) << "step " << step << " at " << width;
                EXPECT_EQ(got->by_characters, want->by_characters) << "step " << step << " at " << width;
                EXPECT_EQ(got->descender, want->descender) << "step " << step << " at " << width;
                EXPECT_EQ(got->rooms.least, want->rooms.least) << "step " << step << " at " << width;
                EXPECT_EQ(got->rooms.beyond, want->rooms.beyond) << "step " << step << " at " << width;
            }
        }
    };
    for (int step = 0; step < 3000; ++step) {
        Held& one = held[random() % held.size()];
        const std::size_t other = random() % made.size();
        if (random() % 3 < 2) {
            kept.keep(one.key, made[other].words, made[other].lines, made[other].level, 0);
            one.held = true;
            one.made = other;
            one.lines = made[other].lines;
        } else {
            kept.drop(one.key);
            one.held = false;
        }
        // Now and then a text is told of another number of lines, as a column that moves breaks it otherwise.
        constexpr std::array<std::size_t, 6> kLines = {1, 2, 3, 4, 9, 150'000};
        if (Held& told = held[step % held.size()]; step % 7 == 0 && told.held) {
            told.lines = kLines[step / 7 % kLines.size()];
            kept.set_lines(told.key, told.lines, 0);
        }
        if (step % 25 == 0)
            check(step);
    }
    check(3000);
}

/// So do those of a word or two of which one is to be cut, as a long word in a squeezed column is: a second
/// word takes no room beside the record, texts whose words to be cut are the same, as a column's cells that
/// repeat a long word are, share one copy of their characters, and the words tell the same once the record
/// holds more lines than it keeps beside them.
TEST_F(LineWordsBreaking, KeepAWordOrTwoWithinTheirRecordWhereOneIsToBeCut)
{
    constexpr std::size_t kTextsKept = 4096;
    constexpr std::size_t kRecord = 12;
    const std::optional<LineWords> one = LineWords::of(pass, text_of("aaaaaaaaaaaaaaaa", 7, 4.5), 40, kPitch);
    const std::optional<LineWords> two =
        LineWords::of(pass, text_of("aaaaaaaaaaaaaaaa bb", 7, 4.5), 40, kPitch);
    ASSERT_TRUE(one && two);
    const auto held = [&](const LineWords& words) {
        flow::KeptWords kept;
        for (std::uint32_t key = 0; key < kTextsKept; ++key)
            kept.keep(key, words, 1, 0, 0);
        return kept.held_bytes();
    };
    EXPECT_EQ(held(*two), held(*one));
    // Beside half a byte for each key, a word for each 64 keys and a few hundred for the one copy.
    EXPECT_LE(held(*one), kTextsKept * kRecord + kTextsKept / 2 + kTextsKept / 16 + 512);
    for (const LineWords* words : {&*one, &*two}) {
        flow::KeptWords kept;
        constexpr std::uint32_t number = 0;
        constexpr std::uint32_t other = 1;
        kept.keep(number, *words, 1, 0, 0);
        kept.keep(other, *two, 1, 1, 0);
        const auto same_breaks = [&](std::string_view when) {
            for (double width = 7; width <= 200; width += 0.25) {
                const std::optional<LineWords::Broken> want = words->break_at(width);
                const std::optional<LineWords::Broken> got = kept.break_at(number, width);
                ASSERT_EQ(got.has_value(), want.has_value()) << when << " at " << width;
                if (!want)
                    continue;
                EXPECT_EQ(got->lines, want->lines) << when << " at " << width;
                EXPECT_EQ(got->rooms.least, want->rooms.least) << when << " at " << width;
                EXPECT_EQ(got->rooms.beyond, want->rooms.beyond) << when << " at " << width;
            }
        };
        same_breaks("kept");
        kept.set_lines(number, 9, 0);
        EXPECT_EQ(kept.lines(number), 9u);
        same_breaks("told of more lines");
        kept.keep(number, *words, 1, 0, 0);
        same_breaks("kept again");
        EXPECT_EQ(kept.level(other), 1);
        EXPECT_EQ(kept.lines(other), 1u);
    }
}

TEST_F(LineWordsBreaking, AreNotKeptWhereTheyAreMoreThanARecordCounts)
{
    std::string pattern;
    for (int word = 0; word < 70'000; ++word)
        pattern += "a ";
    const std::vector<flow::TextChar> text = text_of(pattern, 7, 4.5);
    const std::optional<LineWords> words = LineWords::of(pass, text, 10'000, kPitch);
    ASSERT_TRUE(words);
    flow::KeptWords kept;
    kept.keep(0, *words, 1, 0, 0);
    EXPECT_FALSE(kept.holds(0));
    // Nor where its narrowest character is wider than a record counts, as in a font of a huge size.
    const std::optional<LineWords> huge = LineWords::of(pass, text_of("aa bb", 70, 45), 100'000, kPitch);
    ASSERT_TRUE(huge);
    kept.keep(1, *huge, 1, 0, 0);
    EXPECT_FALSE(kept.holds(1));
    kept.keep(2, *LineWords::of(pass, text_of("aa bb", 60, 45), 100'000, kPitch), 1, 0, 0);
    EXPECT_TRUE(kept.holds(2));
    // Those kept before are given up.
    kept.keep(3, *LineWords::of(pass, text_of("aa bb", 7, 4.5), 10'000, kPitch), 1, 0, 0);
    ASSERT_TRUE(kept.holds(3));
    kept.keep(3, *words, 1, 0, 0);
    EXPECT_FALSE(kept.holds(3));
    EXPECT_TRUE(kept.holds(2));
}

/// A cell of a long table mostly holds a word or two, whose widths its text's record keeps within it, in 12
/// bytes where its neighbours' fonts reach as deep as its own: the store holds no more for such texts than
/// their records, also once one of them is told of more lines than the record holds beside its words, as a
/// column squeezed below a character makes it.
TEST_F(LineWordsBreaking, KeepAWordOrTwoWithinTheirRecord)
{
    constexpr std::size_t kTextsKept = 4096;
    constexpr std::size_t kRecord = 12;
    const std::optional<LineWords> one = LineWords::of(pass, text_of("harbour", 7, 4.5), 10'000, kPitch);
    const std::optional<LineWords> two = LineWords::of(pass, text_of("harbour 12", 7, 4.5), 10'000, kPitch);
    ASSERT_TRUE(one && two);
    flow::KeptWords kept;
    std::vector<std::uint32_t> numbers;
    for (std::size_t text = 0; text < kTextsKept; ++text) {
        numbers.push_back(static_cast<std::uint32_t>(text));
        kept.keep(numbers.back(), text % 3 ? *two : *one, 1, static_cast<int>(text % 2), 0);
        ASSERT_TRUE(kept.holds(numbers.back()));
    }
    // Beside half a byte for each key, where their records lie, and a word for each 64 keys, how.
    EXPECT_LE(kept.held_bytes(), kTextsKept * kRecord + kTextsKept / 2 + kTextsKept / 16);
    for (std::size_t text = 0; text < kTextsKept; text += 97) {
        const LineWords& words = text % 3 ? *two : *one;
        EXPECT_EQ(kept.level(numbers[text]), static_cast<int>(text % 2));
        kept.set_lines(numbers[text], 9, 0);
        EXPECT_EQ(kept.lines(numbers[text]), 9u);
        kept.set_lines(numbers[text], 2, 0);
        EXPECT_EQ(kept.lines(numbers[text]), 2u);
        EXPECT_EQ(kept.level(numbers[text]), static_cast<int>(text % 2));
        for (const double width : {3.0, 20.0, 49.0, 60.0, 200.0}) {
            const std::optional<LineWords::Broken> want = words.break_at(width);
            const std::optional<LineWords::Broken> got = kept.break_at(numbers[text], width);
            ASSERT_EQ(got.has_value(), want.has_value()) << text << " at " << width;
            if (want) {
                EXPECT_EQ(got->lines, want->lines) << text << " at " << width;
                EXPECT_EQ(got->rooms.least, want->rooms.least) << text << " at " << width;
                EXPECT_EQ(got->rooms.beyond, want->rooms.beyond) << text << " at " << width;
            }
        }
    }
}

TEST_F(LineWordsBreaking, BreakCharacterByCharacterInLinesNarrowerThanEveryCharacter)
{
    // A column squeezed below its narrowest character, as those of a table of thousands of columns are, sets
    // each character on a line of its own, a space with the one before it. Letters of 7 px, an i of 3 and
    // a W of 21, in words cut or whole, made at a wide line and at a narrow one.
    const auto text_of_widths = [](std::string_view pattern) {
        std::vector<flow::TextChar> text = text_of(pattern, 7, 4.5);
        for (flow::TextChar& ch : text) {
            if (ch.code_point == 'i')
                ch.width = 3;
        }
        return text;
    };
    static constexpr std::string_view kTexts[] = {
        "harbour 1234", "a b c", "W", "aaaa W i", "understanding", "aaa bb cccc ", "i",
    };
    for (const std::string_view pattern : kTexts) {
        const std::vector<flow::TextChar> text = text_of_widths(pattern);
        double narrowest = 1'000;
        for (const flow::TextChar& ch : text) {
            if (ch.code_point != ' ')
                narrowest = std::min(narrowest, ch.width);
        }
        for (const double made_at : {10'000.0, 1.0}) {
            const std::optional<LineWords> words = LineWords::of(pass, text, made_at, kPitch);
            ASSERT_TRUE(words) << pattern;
            for (double width = 0.015625; width < narrowest; width += 0.25) {
                const std::string what = std::string(pattern) + " at " + std::to_string(width);
                const std::optional<LineWords::Broken> broken = words->break_at(width);
                ASSERT_TRUE(broken) << what;
                EXPECT_EQ(broken->lines, lines_of(text, width)) << what;
                EXPECT_TRUE(broken->rooms.hold(width)) << what;
                EXPECT_FALSE(broken->rooms.hold(narrowest)) << what;
            }
            // As wide as the narrowest, that character may share its line.
            if (const std::optional<LineWords::Broken> broken = words->break_at(narrowest)) {
                EXPECT_EQ(broken->lines, lines_of(text, narrowest)) << pattern;
            }
        }
    }
}

TEST_F(LineWordsBreaking, TellTheDepthOfTheLastLineWhereFontsReachToTwoDepths)
{
    // Inline code and prose reach to different depths below the baseline, and the text's height to the
    // depth of its last line. Upper-case letters and '_' (a space) are set in a font deeper or shallower
    // than the body's, the rest in the body's.
    const int body = pass.font(FontRole::regular).descender();
    std::optional<FontRole> other;
    for (std::size_t role = 0; role < kFontRoleCount; ++role)
        if (!other && pass.font(static_cast<FontRole>(role)).descender() != body)
            other = static_cast<FontRole>(role);
    ASSERT_TRUE(other) << "the fixture's fonts all reach alike";
    const auto text_of_fonts = [&](std::string_view pattern) {
        std::vector<flow::TextChar> text;
        for (std::size_t at = 0; at < pattern.size(); ++at) {
            const bool in_other = (pattern[at] >= 'A' && pattern[at] <= 'Z') || pattern[at] == '_';
            const bool space = pattern[at] == ' ' || pattern[at] == '_';
            text.push_back({.code_point = space ? U' ' : static_cast<char32_t>(pattern[at]),
                            .offset = static_cast<std::uint32_t>(at),
                            .width = space ? 4.5 : 7,
                            .role = in_other ? *other : FontRole::regular});
        }
        return text;
    };
    // The depth of the last line as the breaker ends it, its trailing spaces with it.
    const auto last_line_depth = [&](std::span<const flow::TextChar> text, double width) {
        std::size_t first = 0;
        for (std::size_t at = 0; at < text.size();) {
            first = at;
            at += flow::break_line(pass, text.subspan(at), width, flow::WrapMarks::AtCuts).length;
        }
        int depth = 0;
        for (const flow::TextChar& ch : text.subspan(first))
            depth = std::min(depth, pass.font(ch.role).descender());
        return depth;
    };
    static constexpr std::string_view kTexts[] = {
        "aaa CODE bb cccc",          // a word of the other font among the body's
        "aaa bb CCCC",               // the other font in the last word alone
        "AAA bb cccc",               // and in the first alone
        "aa bbCC dd ee",             // a word of both fonts
        "aaa_bbb ccc dd",            // a space of the other font
        "aaaaaaaaaaaaaaaa BBBBBBB",  // a word cut across lines, in one font
        "aaaaaaaaaaaaaaaaaaaa bb",
        "aa BBBB",  // two words, the last in the other font
        "AAA bb",   // and the first
        "aaa_b",    // two words and a space of the other font between them
    };
    // Kept beside each other, texts whose fonts reach to other depths than their neighbours' tell the same.
    flow::KeptWords together;
    std::vector<std::pair<std::string, LineWords>> kept_together;
    for (const std::string_view pattern : kTexts) {
        const std::vector<flow::TextChar> text = text_of_fonts(pattern);
        for (const double made_at : {10'000.0, 40.0}) {
            const std::optional<LineWords> words = LineWords::of(pass, text, made_at, kPitch);
            ASSERT_TRUE(words) << pattern;
            for (const std::string_view plain : {"aa bb", "cccc"}) {
                const auto key = static_cast<std::uint32_t>(kept_together.size());
                kept_together.emplace_back(plain,
                                           *LineWords::of(pass, text_of_fonts(plain), made_at, kPitch));
                together.keep(key, kept_together.back().second, 1, 0, 0);
            }
            together.keep(static_cast<std::uint32_t>(kept_together.size()), *words, 1, 0, 0);
            kept_together.emplace_back(pattern, *words);
            // Kept among others, they tell the same.
            flow::KeptWords kept;
            constexpr std::uint32_t number = 5;
            kept.keep(number, *words, 1, 0, 0);
            ASSERT_TRUE(kept.holds(number)) << pattern;
            for (double width = 0.25; width <= 200; width += 0.25) {
                const std::optional<LineWords::Broken> broken = words->break_at(width);
                if (!broken)
                    continue;
                const std::string what = std::string(pattern) + " at " + std::to_string(width);
                EXPECT_EQ(broken->lines, lines_of(text, width)) << what;
                EXPECT_EQ(broken->descender, last_line_depth(text, width)) << what;
                // One that keeps words to be cut keeps no count of its characters, which a line narrower
                // than each of them reads.
                const std::optional<LineWords::Broken> from_kept = kept.break_at(number, width);
                if (!from_kept && width < 7)
                    continue;
                ASSERT_TRUE(from_kept) << what;
                EXPECT_EQ(from_kept->descender, broken->descender) << what;
                EXPECT_EQ(from_kept->lines, broken->lines) << what;
            }
        }
        // Where the depths lie a line apart or more, the last line is no longer the deepest: no words.
        const double apart = std::abs(pass.font(*other).descender() - body);
        EXPECT_FALSE(LineWords::of(pass, text, 10'000, apart).has_value() &&
                     std::ranges::any_of(text, [&](const flow::TextChar& ch) { return ch.role == *other; }))
            << pattern;
    }
    for (std::size_t key = 0; key < kept_together.size(); ++key) {
        const auto& [pattern, words] = kept_together[key];
        ASSERT_TRUE(together.holds(static_cast<std::uint32_t>(key))) << pattern;
        EXPECT_EQ(together.lines(static_cast<std::uint32_t>(key)), 1u) << pattern;
        for (double width = 0.25; width <= 200; width += 0.25) {
            const std::optional<LineWords::Broken> broken = words.break_at(width);
            const std::optional<LineWords::Broken> from_kept =
                together.break_at(static_cast<std::uint32_t>(key), width);
            if (!broken || (!from_kept && width < 7))
                continue;
            const std::string what = pattern + " at " + std::to_string(width);
            ASSERT_TRUE(from_kept) << what;
            EXPECT_EQ(from_kept->descender, broken->descender) << what;
            EXPECT_EQ(from_kept->lines, broken->lines) << what;
        }
    }
}

}  // namespace
}  // namespace quorvel
