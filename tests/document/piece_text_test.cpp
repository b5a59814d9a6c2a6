/*
 * Checks PieceText against std::string: an edit is made to both, then expect_same compares
 * contents, lengths, word counts and positions, using the utf8 and text_scanning functions on the
 * plain string as the reference. Since faults are likeliest where two pieces meet, the probes and
 * the table of edits are placed relative to piece starts. The last two tests look at the pieces
 * themselves, their sizes and number after many edits and their sharing between copies.
 */
#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/piece_text.h"
#include "document/text_scanning.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// Words of one, two, three and four bytes a character, so that pieces are cut beside all of them.
std::string mixed_text(std::size_t at_least)
{
    constexpr std::string_view kWords[] = {"plain ", "caf\u00E9 ", "\u20AC12\u00A0", "\U0001D11E\U0001D11E",
                                           "\n",     "tab\t"};
    std::string text;
    // The index steps through the six words in order, 32 bytes a round, and the last word is kept
    // whole: 100 gives three rounds and "plain ", 102 bytes, while 0 gives an empty text.
    for (std::size_t i = 0; text.size() < at_least; ++i)
        text += kWords[i * 7 % std::size(kWords)];
    return text;
}

/// Everything the text answers, against what the same functions say of the whole string.
void expect_same(const PieceText& pieces, const std::string& plain)
{
    // A failure here leaves the helper, since the offsets below are taken from the plain string
    // and mean nothing if the two texts differ.
    ASSERT_EQ(pieces.size(), plain.size());
    ASSERT_EQ(pieces.str(), plain);
    EXPECT_TRUE(pieces == plain);
    EXPECT_EQ(pieces.length(), utf8_length(plain));
    for (const bool after_space : {true, false}) {
        // The flag is compared after the call as well, because it carries the state from one
        // stretch of text to the next.
        bool ours = after_space;
        bool theirs = after_space;
        EXPECT_EQ(pieces.words(ours), count_words(plain, theirs)) << "after a space: " << after_space;
        EXPECT_EQ(ours, theirs);
    }
    std::vector<std::size_t> bytes{0, plain.size(), plain.size() + 1};
    for (std::size_t i = 0; i < pieces.piece_count(); ++i) {
        const std::size_t start = pieces.piece_start(i);
        EXPECT_FALSE(pieces.piece(i).empty());
        // The first piece is exempt: the text itself may begin with a continuation byte, as it
        // does after an erase inside its first character.
        if (i > 0) {
            EXPECT_FALSE(is_utf8_continuation(pieces.piece(i).front()))
                << "piece " << i << " cuts a character";
        }
        // Takes three bytes before the cut to three after it, enough to reach across a four-byte
        // character; a start below 3 begins at 0, as the subtraction would wrap.
        for (std::size_t near = start >= 3 ? start - 3 : 0; near < start + 4; ++near)
            bytes.push_back(near);
    }
    for (const std::size_t at : bytes) {
        const std::string_view before = std::string_view(plain).substr(0, at);
        EXPECT_EQ(pieces.line_ends_before(at), static_cast<std::size_t>(std::ranges::count(before, '\n')))
            << "byte " << at;
        // Offsets at or past the end are put to line_ends_before alone; the other queries need a
        // byte to look at.
        if (at >= plain.size())
            continue;
        EXPECT_EQ(pieces[at], plain[at]) << "byte " << at;
        EXPECT_EQ(pieces.char_index(at), utf8_char_index(plain, at)) << "byte " << at;
        const std::size_t index = utf8_char_index(plain, at);
        for (const std::size_t near : {index, index + 1})
            EXPECT_EQ(pieces.place_of(near), utf8_place_of(plain, near)) << "character " << near;
        // Nine bytes from up to three before a cut run on into the next piece, so the result has
        // to be joined.
        EXPECT_EQ(pieces.substr(at, 9), plain.substr(at, 9));
    }
    EXPECT_EQ(pieces.place_of(pieces.length() + 1), std::nullopt);
    EXPECT_EQ(pieces.char_index(plain.size()), utf8_length(plain));
}

TEST(PieceText, ALongTextIsCutIntoPiecesThatAnswerAsTheWholeString)
{
    for (const std::size_t size : {0, 1, 100, 9000, 50000}) {
        const std::string plain = mixed_text(size);
        const PieceText pieces(plain);
        SCOPED_TRACE(size);
        expect_same(pieces, plain);
        // The small sizes may fit in few pieces, so a minimum is asked of the longest text alone.
        if (size > 10000) {
            EXPECT_GT(pieces.piece_count(), 5u);
        }
    }
}

TEST(PieceText, EditsAtAndAroundTheCutsMatchTheSameEditsOfAString)
{
    struct Edit {
        const char* name;
        std::ptrdiff_t from_cut;  ///< Bytes after the start of the second piece; negative before it.
        std::size_t count;
        std::string text;
    };
    const std::string big = mixed_text(20000);
    const std::vector<Edit> edits = {
        {"a letter at the cut", 0, 0, "x"},
        {"a letter just before it", -1, 0, "x"},
        {"a space just after it", 1, 0, " "},
        {"a two-byte letter at the cut", 0, 0, "\u00E9"},
        {"a four-byte letter into the middle of one", 1, 0, "\U0001D11E"},
        {"the first half of a character, alone", 0, 0, "\xE2\x82"},
        {"the last half of a character, alone", 0, 0, "\xAC"},
        {"erase the bytes across the cut", -2, 4, ""},
        {"erase the first byte after the cut", 0, 1, ""},
        {"erase a whole piece and more", -100, 6000, ""},
        {"replace across the cut with words", -3, 6, "two words"},
        {"a long text at the cut", 0, 0, big},
        {"replace a piece with a long text", -10, 5000, big},
        {"join two words across the cut", -1, 2, ""},
    };
    const std::string start = mixed_text(30000);
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        PieceText pieces(start);
        ASSERT_GT(pieces.piece_count(), 2u);
        std::string plain = start;
        // Added as signed numbers because from_cut may be negative. With the cut at byte c, the
        // edit {-3, 6, "two words"} replaces bytes c-3 to c+2 and the text grows by three.
        const auto at =
            static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pieces.piece_start(1)) + edit.from_cut);
        pieces.replace(at, edit.count, edit.text);
        plain.replace(at, edit.count, edit.text);
        expect_same(pieces, plain);
    }
}

TEST(PieceText, EditsAtTheEndsAndOfTheWholeText)
{
    const std::string start = mixed_text(12000);
    PieceText pieces(start);
    std::string plain = start;
    pieces.insert(0, "\u00E9");
    plain.insert(0, "\u00E9");
    expect_same(pieces, plain);
    pieces.append(" end");
    plain.append(" end");
    expect_same(pieces, plain);
    pieces.erase(0, 1);  // Leaves the text starting inside a character.
    plain.erase(0, 1);
    expect_same(pieces, plain);
    // With no count the erase runs to the end, which clear() mirrors on the string.
    pieces.erase(0);
    plain.clear();
    expect_same(pieces, plain);
    EXPECT_TRUE(pieces.empty());
    pieces.insert(0, "again");
    expect_same(pieces, "again");
    // "again" has five bytes, so 5 would still be its end and 6 is the first position out of
    // range.
    EXPECT_THROW(pieces.insert(6, "x"), std::out_of_range);
}

TEST(PieceText, ManySmallEditsKeepThePiecesNearTheirSize)
{
    std::mt19937 random(52);
    // The last two are a lone continuation byte and a lone lead byte, so the text is often not
    // valid UTF-8.
    constexpr std::string_view kBytes[] = {"a", " ", "\u00E9", "\u20AC", "\U0001D11E", "\n", "\x80", "\xF0"};
    std::string plain = mixed_text(40000);
    PieceText pieces(plain);
    for (int step = 0; step < 3000; ++step) {
        const std::size_t at = random() % (plain.size() + 1);
        // A third of the steps erase up to 63 bytes, about 10 a step on average against 3 or 4
        // inserted. The text therefore shrinks over the run, and pieces that were left small would
        // pile up.
        const std::size_t count = random() % 3 == 0 ? random() % 64 : 0;
        std::string text;
        for (std::size_t n = random() % 5; n > 0; --n)
            text += kBytes[random() % std::size(kBytes)];
        pieces.replace(at, count, text);
        plain.replace(at, count, text);
        if (step % 250 == 0) {
            SCOPED_TRACE(step);
            expect_same(pieces, plain);
        }
    }
    expect_same(pieces, plain);
    for (std::size_t i = 0; i < pieces.piece_count(); ++i)
        EXPECT_LE(pieces.piece(i).size(), 8192u + 64u * 4u) << "piece " << i;
    // A text of 20000 bytes may have at most 20 pieces: 20000 / 1024 is 19, plus 2, and the count
    // must stay below that.
    EXPECT_LT(pieces.piece_count(), plain.size() / 1024 + 2);
}

TEST(PieceText, ACopySharesThePiecesThatAnEditOfTheOtherLeaves)
{
    const std::string start = mixed_text(40000);
    const PieceText original(start);
    PieceText edited = original;
    // Five bytes into a piece, so that the insertion falls within one piece and not on the border
    // of two.
    const std::size_t middle = original.piece_start(original.piece_count() / 2) + 5;
    edited.insert(middle, "x");

    expect_same(original, start);
    EXPECT_FALSE(edited == original);
    std::size_t shared = 0;
    // Equal data addresses mean one buffer held by both texts; equal bytes in separate buffers do
    // not count.
    for (std::size_t i = 0; i < original.piece_count(); ++i)
        for (std::size_t j = 0; j < edited.piece_count(); ++j)
            shared += original.piece(i).data() == edited.piece(j).data() ? 1 : 0;
    EXPECT_EQ(shared, original.piece_count() - 1) << "the edit copies the one piece it touches";

    PieceText same_bytes(start.substr(0, middle));
    same_bytes.append("x");
    same_bytes.append(start.substr(middle));
    EXPECT_TRUE(same_bytes == edited) << "equal however they are cut";
}

}  // namespace
}  // namespace quorvel
