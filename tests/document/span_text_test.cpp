/*
 * Holds SpanText to the behaviour of std::string. The tests make the same edit on a SpanText and
 * on a plain string, then compare the two; expect_same does most of that comparing, through reads
 * of the whole text, its pieces and its characters. words_of makes texts long enough to reach
 * kInPieces and kOutOfPieces, the sizes around which a text changes form. Other tests weigh heap
 * use, compare texts held in different forms and read one text from several threads, with plain
 * byte loops or figures worked out beside them as the measure.
 */
#include <cstddef>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/span_text.h"
#include "document/text_scanning.h"
#include "foundation/utf8.h"
#include "support/heap_figures.h"

namespace quorvel {
namespace {

// Each three rounds add 7 + 5 + 5 = 17 bytes holding characters of one, two and three bytes, so
// byte and character counts differ. Only whole words are added, so the result may run up to 6
// bytes past at_least: words_of(5) is 7 bytes long. The same argument gives the same text each
// time.
std::string words_of(std::size_t at_least)
{
    std::string text;
    for (std::size_t i = 0; text.size() < at_least; ++i)
        text += i % 3 == 0 ? "na\u00EFve " : i % 3 == 1 ? "\u20AC5 " : "word\n";
    return text;
}

// The size is an ASSERT because the reads below index by the size of plain; a mismatch leaves this
// function, though not the test that called it.
void expect_same(const SpanText& text, const std::string& plain)
{
    ASSERT_EQ(text.size(), plain.size());
    EXPECT_EQ(text.view(), plain);
    EXPECT_EQ(text, plain);
    EXPECT_EQ(text.data()[plain.size()], '\0');
    EXPECT_EQ(text.length(), utf8_length(plain));
    // words() and count_words() both take this flag by reference. Both start as if a space came
    // before the text, and the state they leave must agree too, since a count may be carried on
    // into a following text.
    bool ours = true;
    bool theirs = true;
    EXPECT_EQ(text.words(ours), count_words(plain, theirs));
    EXPECT_EQ(ours, theirs);
    std::string joined;
    // The pieces laid end to end must give the text without gap or overlap, so each one starts
    // where the bytes joined so far end.
    for (std::size_t i = 0; i < text.piece_count(); ++i) {
        EXPECT_EQ(text.piece_start(i), joined.size());
        joined += text.piece(i);
    }
    EXPECT_EQ(joined, plain);
    // Below kOutOfPieces a text must be in one block. From there up either form is allowed, and
    // the number of pieces tells which one it is.
    EXPECT_EQ(text.in_pieces(), plain.size() >= SpanText::kOutOfPieces && text.piece_count() > 1);
    // The start, the middle and the end. The middle is a byte position and may fall inside a
    // character, which the UTF-8 helpers must treat alike on both sides.
    for (const std::size_t at : {std::size_t{0}, plain.size() / 2, plain.size()}) {
        EXPECT_EQ(text.char_index(at), utf8_char_index(plain, at));
        const std::size_t index = utf8_char_index(plain, at);
        EXPECT_EQ(text.place_of(index), utf8_place_of(plain, index));
        // Looking one and two bytes further on takes in positions within a longer character.
        // std::min keeps them at or before the end, which is itself a valid position.
        for (const std::size_t near : {at, std::min(at + 1, plain.size()), std::min(at + 2, plain.size())}) {
            EXPECT_EQ(text.character_start(near), utf8_floor(plain, near)) << "byte " << near;
            EXPECT_EQ(text.character_end(near), utf8_ceil(plain, near)) << "byte " << near;
        }
        // At the end this asks for 700 bytes where none are left, and both sides give an empty
        // string.
        EXPECT_EQ(text.substr(at, 700), plain.substr(at, 700));
        // The end is left out here, as no byte of the text stands there.
        if (at < plain.size()) {
            EXPECT_EQ(text[at], plain[at]);
        }
    }
}

TEST(SpanText, EditsMoveTheTextBetweenItsFormsAsTheSameEditsChangeAString)
{
    struct Edit {
        const char* name;
        std::size_t at;  ///< Past the end means at the end.
        std::size_t count;
        std::string text;
    };
    const std::string longer = words_of(SpanText::kInPieces);
    // The edits run on one text, each starting from what the last one left, so their order
    // matters. After the fourth the text is 5 bytes, with a two-byte letter at 2 and 3; the fifth
    // then inserts at 3, between those two bytes, and the checks go on over text that is not valid
    // UTF-8.
    const std::vector<Edit> edits = {
        {"a short text, kept in place", 0, 0, "short"},
        {"a letter in place", 2, 0, "\u00E9"},
        {"past what fits in place", 99, 0, " and then a good deal more"},
        {"back within it", 5, 99, ""},
        {"so long that it goes into pieces", 3, 0, longer},
        {"a letter among the pieces", 40000, 0, "x"},
        {"erasing across many pieces", 100, 20000, ""},
        {"still in pieces below the size that puts a text in them", 0, 0, "\u20AC"},
        {"short enough to be one block again", 10, longer.size(), ""},
        {"all of it", 0, 99999999, ""},
        {"long at once", 0, 0, longer},
    };
    SpanText text;
    std::string plain;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        const std::size_t at = std::min(edit.at, plain.size());
        // The count goes in uncut, so a count past the end must mean up to the end: at 5 with a
        // count of 99, all from byte 5 on is removed.
        text.replace(at, edit.count, edit.text);
        plain.replace(at, std::min(edit.count, plain.size() - at), edit.text);
        expect_same(text, plain);
    }
    // Inserting at the size itself appends; one byte further has to throw, as it does for a
    // string.
    EXPECT_TRUE(text.in_pieces());
    EXPECT_THROW(text.insert(plain.size() + 1, "x"), std::out_of_range);
}

// As many bytes as a string keeps in itself, which a document of millions of short paragraphs or cells has in
// each, ask for no block of their own; one more does.
TEST(SpanText, KeepsUpToFifteenBytesInItself)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    constexpr std::size_t kTexts = 1000;
    // Sizes 0 to 15 must need no block and 16 must need one, so the limit is tested from both
    // sides.
    for (std::size_t size = 0; size <= 16; ++size) {
        const std::string plain(size, 'q');
        std::vector<SpanText> texts;
        texts.reserve(kTexts);
        // Taken after the source string and the vector's room exist, so that the difference holds
        // only what the texts themselves ask for.
        const std::size_t before = test::allocated();
        for (std::size_t i = 0; i < kTexts; ++i)
            texts.emplace_back(plain);
        const std::size_t taken = test::allocated() - before;
        // Less than one byte a text cannot hold a block for each of them, yet leaves some slack in
        // the figure. At 16 bytes the thousand texts must take more than 16,000 bytes.
        if (size <= 15)
            EXPECT_LT(taken, kTexts) << size;
        else
            EXPECT_GT(taken, kTexts * size) << size;
        std::vector<SpanText> moved = std::move(texts);
        expect_same(moved.back(), plain);
    }
}

// Texts of every size around the most kept in the run itself, and blocks whose room has grown past what a
// text in one block may hold, grown, cut, copied and moved as a string is.
TEST(SpanText, TextsAroundTheEdgesOfEachFormMatchAString)
{
    // A fixed seed makes each run draw the same numbers, so a failure can be repeated.
    std::mt19937 random(11);
    constexpr std::string_view kKeys[] = {"a", " ", "\u00E9", "\U0001D11E", "\n"};
    for (std::size_t size = 0; size <= 24; ++size) {
        SCOPED_TRACE(size);
        std::string plain;
        while (plain.size() < size)
            plain += kKeys[random() % std::size(kKeys)];
        // A key has up to 4 bytes, so a text may start up to 3 bytes longer than the size in the
        // trace.
        SpanText text(plain);
        expect_same(text, plain);
        for (int step = 0; step < 40; ++step) {
            // Any byte position, the end included, so an edit may split a character. The erase
            // below draws 0 to 3 bytes and may ask for more than are left.
            const std::size_t at = random() % (plain.size() + 1);
            if (random() % 2 == 0) {
                const std::string_view key = kKeys[random() % std::size(kKeys)];
                text.insert(at, key);
                plain.insert(at, key);
            } else {
                const std::size_t count = random() % 4;
                text.erase(at, count);
                plain.erase(at, std::min(count, plain.size() - at));
            }
            const SpanText copy = text;
            SpanText moved = SpanText(copy);
            expect_same(moved, plain);
            // Checked once more after the copies were made and read, as neither may change the
            // text they came from.
            expect_same(text, plain);
        }
    }
    // Typed at the end, a block doubles its room, to more than sixteen bits count; cut short, it keeps it.
    std::string plain = words_of(SpanText::kOutOfPieces);
    SpanText text(plain);
    // Each round adds 300 to 306 bytes and begins more than 400 below kInPieces, so the text comes
    // close to that size and never reaches it.
    while (plain.size() + 400 < SpanText::kInPieces) {
        const std::string more = words_of(300);
        text.append(more);
        plain += more;
    }
    expect_same(text, plain);
    // expect_same accepts either form at this length, so the single block is asserted here.
    EXPECT_FALSE(text.in_pieces());
    for (int round = 0; round < 3; ++round) {
        // With no count this erases to the end, leaving 100 bytes for the next round to grow
        // again.
        text.erase(100);
        plain.erase(100);
        expect_same(text, plain);
        while (plain.size() + 400 < SpanText::kInPieces) {
            const std::string more = words_of(300);
            // The text is edited before the string because both positions come from plain.size(),
            // which must not change between the two calls.
            text.insert(plain.size() / 2, more);
            plain.insert(plain.size() / 2, more);
        }
        const SpanText copy = text;
        expect_same(copy, plain);
        expect_same(text, plain);
    }
}

TEST(SpanText, TypingAndErasingAtTheEdgeOfPiecesMatchesAString)
{
    std::mt19937 random(7);
    std::string plain = words_of(SpanText::kInPieces - 50);
    SpanText text(plain);
    constexpr std::string_view kKeys[] = {"a", " ", "\u00E9", "\U0001D11E", "\n"};
    for (int step = 0; step < 600; ++step) {
        const std::size_t at = random() % (plain.size() + 1);
        // A hundred insertions, then a hundred erasures, three times over. Starting about 50 bytes
        // below kInPieces, the first hundred keys of at least one byte each carry the text across
        // it.
        if (step % 200 < 100) {
            const std::string_view key = kKeys[random() % std::size(kKeys)];
            text.insert(at, key);
            plain.insert(at, key);
        } else {
            const std::size_t count = random() % 400;
            text.erase(at, count);
            plain.erase(at, std::min(count, plain.size() - at));
        }
        // Checked only at every fiftieth step, so that long runs of edits happen with no read of
        // the text in between. The last state is checked after the loop.
        if (step % 50 == 0) {
            SCOPED_TRACE(step);
            expect_same(text, plain);
        }
    }
    expect_same(text, plain);
}

TEST(SpanText, CopiesAndMovesInEveryFormAreTheirOwn)
{
    // The three texts are 7 bytes, 204 bytes and a little over kInPieces long.
    for (const std::size_t size : {std::size_t{5}, std::size_t{200}, SpanText::kInPieces + 10}) {
        SCOPED_TRACE(size);
        const std::string plain = words_of(size);
        const SpanText original(plain);
        SpanText copy = original;
        EXPECT_EQ(copy, original);
        // The copy is changed and the original checked, so a change leaking through storage they
        // share would show up here.
        copy.insert(1, "x");
        expect_same(original, plain);
        EXPECT_NE(copy, original);

        SpanText moved = std::move(copy);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): moving leaves it empty
        // A text that was moved from must still take a new value. This happens twice, by copying
        // from moved here and from original two lines on.
        copy = moved;
        moved = std::move(copy);
        copy = original;
        expect_same(copy, plain);
        expect_same(moved, plain.substr(0, 1) + "x" + plain.substr(1));

        SpanText grown = original;
        // The argument points into the text being changed, so its bytes must survive whatever the
        // append does to the storage.
        grown.append(grown.view());  // A text added to itself.
        expect_same(grown, plain + plain);
        // The source is bytes 0 to 3 and the insertion point is 3, so opening the gap would shift
        // the last source byte. The result must hold the four bytes as they were before the call.
        grown.insert(3, std::string_view(grown.data(), 4));
        expect_same(grown, (plain + plain).insert(3, plain.substr(0, 4)));
    }
}

std::size_t plain_common_start(std::string_view one, std::string_view other)
{
    std::size_t at = 0;
    while (at < one.size() && at < other.size() && one[at] == other[at])
        ++at;
    return at;
}

// The end is counted without regard to the start, so the two may overlap: "aab" and "ab" share 1
// byte at the start and 2 at the end, 3 in all, though the second text has only 2. A smaller
// `most` cuts the count short.
std::size_t plain_common_end(std::string_view one, std::string_view other, std::size_t most)
{
    std::size_t shared = 0;
    while (shared < std::min({most, one.size(), other.size()}) &&
           one[one.size() - 1 - shared] == other[other.size() - 1 - shared])
        ++shared;
    return shared;
}

// Two texts are equal where their bytes are, whatever their forms and however they came to them: a text cut
// short in place keeps the bytes it lost behind its end, and one of a block may hold as few bytes as one in
// place.
TEST(SpanText, TextsAreEqualAsTheirBytesAreInEveryPairOfForms)
{
    std::vector<std::pair<SpanText, std::string>> texts;
    // The string is read out before the text is moved into the list, since the move empties it.
    const auto keep = [&](SpanText text) {
        std::string plain = text.str();
        texts.emplace_back(std::move(text), std::move(plain));
    };
    for (std::size_t size = 0; size <= 17; ++size) {
        const std::string letters = std::string("abcdefghijklmnopq").substr(0, size);
        keep(SpanText(letters));
        SpanText cut(letters + "xyz");
        cut.erase(size);
        keep(cut);
        SpanText block(letters + std::string(40, 'z'));
        block.erase(size);
        keep(block);
        SpanText other(letters);
        // Same length, different last byte, so a comparison that stops at the size or one byte
        // early would fail. The empty text has no last byte and stays equal to the other empty
        // ones.
        if (size > 0)
            other.replace(size - 1, 1, "#");
        keep(other);
    }
    SpanText pieced(words_of(SpanText::kInPieces));
    keep(pieced);
    pieced.erase(20);
    keep(pieced);
    // Four texts for each of 18 sizes and two more make 74, so 5,476 pairs are compared: each text
    // with itself and each two in both orders.
    for (const auto& [one, one_plain] : texts)
        for (const auto& [other, other_plain] : texts)
            EXPECT_EQ(one == other, one_plain == other_plain) << one_plain << " / " << other_plain;
}

TEST(SpanText, WhatTwoStatesOfATextShareIsFoundAsInTheirBytes)
{
    const std::string plain = words_of(2 * SpanText::kInPieces);
    struct Edit {
        const char* name;
        std::size_t at;
        std::size_t count;
        std::string text;
    };
    const std::vector<Edit> edits = {
        {"a letter in the middle", plain.size() / 2, 0, "x"},
        {"a letter at the start", 0, 0, "x"},
        {"a letter at the end", plain.size(), 0, "x"},
        {"the same byte again, which an edit need not change", 0, 1, plain.substr(0, 1)},
        {"a long stretch erased", 1000, 50000, ""},
        {"the text doubled", plain.size(), 0, plain},
        {"so much erased that the text is one block again", 10, plain.size() - 20, ""},
        {"a letter written over by another far from the start", plain.size() - 10, 1, "#"},
    };
    // As read, and held in pieces already, which the edit then shares with the state before it.
    SpanText pieced(plain);
    // One byte longer than plain from here on. The positions below come from plain.size(), so an
    // edit at the end lands just before the last byte of this text.
    pieced.insert(plain.size() / 3, "y");
    for (const SpanText& before : {SpanText(plain), pieced}) {
        const std::string before_plain = before.str();
        for (const Edit& edit : edits) {
            SCOPED_TRACE(edit.name);
            // Each edit starts afresh from the state before, not from the edit above it.
            SpanText now = before;
            now.replace(edit.at, edit.count, edit.text);
            const std::string now_plain = now.str();
            // Asked from both sides, since the answer may not depend on which text is the longer
            // or which form each has.
            EXPECT_EQ(now.common_start(before), plain_common_start(now_plain, before_plain));
            EXPECT_EQ(before.common_start(now), plain_common_start(now_plain, before_plain));
            // Also bounds that end inside a piece that both share, some pieces from the end.
            for (const std::size_t most : {std::size_t{0}, std::size_t{7}, std::size_t{5'000},
                                           std::size_t{20'001}, before_plain.size()})
                EXPECT_EQ(now.common_end(before, most), plain_common_end(now_plain, before_plain, most))
                    << most;
            EXPECT_EQ(now == before, now_plain == before_plain);
        }
    }
}

TEST(SpanText, ReadsAsAStringDoes)
{
    const SpanText text = "left";
    // Built by direct initialization, while the view below needs the implicit conversion.
    const std::string copy(text);
    const std::string_view view = text;
    EXPECT_EQ(copy, "left");
    EXPECT_EQ(view, "left");
    EXPECT_EQ("left", text);
    EXPECT_NE(text, SpanText("right"));
    EXPECT_TRUE(text.starts_with("le"));
    EXPECT_TRUE(text.ends_with("ft"));
    EXPECT_EQ(fmt::format("[{}]", text), "[left]");
    std::ostringstream out;
    out << SpanText(words_of(SpanText::kInPieces));
    EXPECT_EQ(out.str(), words_of(SpanText::kInPieces));
}

TEST(SpanText, ATextInPiecesIsReadOnManyThreadsAtOnce)
{
    const std::string plain = words_of(3 * SpanText::kInPieces);
    SpanText shared(plain);
    // Nothing reads the text between this insertion and the start of the threads, so the first
    // reads after the edit are made by the readers themselves.
    shared.insert(100, "x");
    const std::string expected = plain.substr(0, 100) + "x" + plain.substr(100);
    std::vector<std::thread> readers;
    // Ints rather than bools: a vector of bool packs its elements into shared words, and writes to
    // neighbouring ones from different threads would race.
    std::vector<int> right(4, 0);
    for (int& verdict : right)
        readers.emplace_back([&shared, &expected, &verdict] {
            const SpanText mine = shared;
            verdict = shared.view() == expected && mine.length() == utf8_length(expected) ? 1 : 0;
        });
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(right, std::vector<int>(4, 1));
}

TEST(SpanText, CopiesReadOnOtherThreadsKeepTheirTextWhileTheOriginalIsEdited)
{
    const std::string plain = words_of(3 * SpanText::kInPieces);
    SpanText edited(plain);
    // The copies are made before the first edit, and the vector is not resized later, as the
    // threads hold references into it.
    std::vector<SpanText> copies(3, edited);
    std::vector<int> right(copies.size(), 0);
    std::vector<std::thread> readers;
    for (std::size_t i = 0; i < copies.size(); ++i)
        readers.emplace_back([&copy = copies[i], &plain, &verdict = right[i]] {
            bool after_space = true;
            verdict = copy.view() == plain && copy.length() == utf8_length(plain) &&
                              copy.words(after_space) > 0 && copy.substr(5000, 10) == plain.substr(5000, 10)
                          ? 1
                          : 0;
        });
    std::string expected = plain;
    // Each insertion is followed by a read of the edited text while the readers may still be
    // running. The check is an EXPECT on purpose: leaving the test here would destroy threads not
    // yet joined, which ends the program.
    for (std::size_t at = 0; at < plain.size(); at += 9000) {
        edited.insert(at, "x");
        expected.insert(at, "x");
        EXPECT_EQ(edited.view().substr(at, 1), "x");
    }
    for (std::thread& reader : readers)
        reader.join();
    EXPECT_EQ(right, std::vector<int>(copies.size(), 1));
    EXPECT_EQ(edited, expected);
}

}  // namespace
}  // namespace quorvel
