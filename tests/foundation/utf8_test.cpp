/*
 * Checks encoding, decoding, repair and the functions that step through UTF-8 by byte or by
 * character. The main concern is broken text: each function must put the boundaries between
 * characters in the same places, or an index from one would cut a character in another. Long texts
 * are tried with the odd bytes at many places, since ASCII may be read eight bytes at a time.
 * Validity here covers only the shape of sequences, while decoding and repair also look at the
 * value.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/utf8.h"

namespace quorvel {
namespace {

// The characters take 1, 2, 3 and 4 bytes, so they start at bytes 0, 1, 3 and 6, and the text ends
// at 10.
constexpr std::string_view kOneOfEachSize = "aé€😀";

TEST(Utf8, JoinsOnlyAHighSurrogateWithALowOne)
{
    EXPECT_EQ(join_surrogates(0xD83D, 0xDE00), U'\U0001F600');
    EXPECT_EQ(join_surrogates(0xDBFF, 0xDFFF), U'\U0010FFFF');
    // A swapped pair, a high half without a low one, and a low half alone.
    for (const auto& [high, low] :
         {std::pair<char32_t, char32_t>{0xDC00, 0xD800}, {0xD800, 0x41}, {0x41, 0xDC00}})
        EXPECT_FALSE(join_surrogates(high, low)) << static_cast<unsigned>(high);
}

TEST(Utf8, EncodesAndDecodesTheEndsOfEachSize)
{
    // The lowest and highest values of each length, where a wrong comparison would choose one byte
    // too many or too few.
    const std::pair<char32_t, std::string_view> cases[] = {
        {0x7F, "\x7F"},     {0x80, "\xC2\x80"},      {0x7FF, "\u07FF"},        {0x800, "\u0800"},
        {0xFFFF, "\uFFFF"}, {0x10000, "\U00010000"}, {0x10FFFF, "\U0010FFFF"},
    };
    for (const auto& [code_point, bytes] : cases) {
        EXPECT_EQ(utf8_encode(code_point), bytes);
        EXPECT_EQ(utf8_code_points(bytes), std::u32string(1, code_point));
        EXPECT_EQ(utf8_repaired(bytes), bytes);
    }
    // A surrogate and a value past the last code point have no encoding and become the replacement
    // character.
    EXPECT_EQ(utf8_encode(0xD800), "\uFFFD");
    EXPECT_EQ(utf8_encode(0x110000), "\uFFFD");
}

TEST(Utf8, OnlyRepairLooksAtValues)
{
    // An overlong NUL, the surrogate U+D800 and U+110000: each has a lead with the right number of
    // continuations, so it passes as valid, and repair replaces it as one character.
    for (std::string_view text : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        EXPECT_TRUE(is_valid_utf8(text));
        EXPECT_EQ(utf8_repaired(text), "\uFFFD");
    }
    for (std::string_view text : {"\x80", "a\xE2\x82", "\xC3(", "\xF8\x80\x80\x80\x80"})
        EXPECT_FALSE(is_valid_utf8(text));
}

TEST(Utf8, ValidityIsTheSameAtEveryPlaceInALongText)
{
    // Moves the sequence through more than two groups of eight bytes, so that it also falls across
    // their borders.
    for (std::size_t at = 0; at < 20; ++at) {
        std::string text(24, 'a');
        text.replace(at, 2, "\xC3\xA9");
        EXPECT_TRUE(is_valid_utf8(text)) << at;
        text[at + 1] = '(';
        EXPECT_FALSE(is_valid_utf8(text)) << at;
        // Now a lead byte is followed directly by "a", or by nothing that continues it.
        text.replace(at, 2, "a\xE2");
        EXPECT_FALSE(is_valid_utf8(text)) << at;
    }
}

TEST(Utf8, RepairKeepsWhatFollowsABrokenSequence)
{
    // The "(" is no continuation, so only the lead byte is replaced and reading resumes at the
    // "(".
    EXPECT_EQ(utf8_repaired("\xE2(é\xFF"), "\uFFFD(é\uFFFD");
}

TEST(Utf8, EveryWalkAgreesOnBoundariesEvenInBrokenText)
{
    const std::string_view broken = "\x80é\x80\xE2\x82z😀\x80\x80\xC0\x80€\xF0\x9F";
    // Runs of ASCII around the broken text, shorter and longer than the eight bytes that are read at once.
    for (const std::size_t run : {0, 3, 7, 8, 9, 17}) {
        const std::string ascii(run, 'a');
        const std::string text = ascii + std::string(broken) + ascii + "\xE2\x82" + ascii;
        std::size_t index = 0;
        for (std::size_t next = 0; next < text.size(); ++index) {
            const std::size_t start = next;
            utf8_next(text, next);
            EXPECT_EQ(utf8_byte_offset(text, index), start) << run;
            EXPECT_EQ(utf8_previous(text, next), start) << run;
            // Each byte of a character, its first included, must give the same start and the same
            // index; only the first is its own ceiling.
            for (std::size_t inside = start; inside < next; ++inside) {
                EXPECT_EQ(utf8_floor(text, inside), start);
                EXPECT_EQ(utf8_ceil(text, inside), inside == start ? start : next);
                EXPECT_EQ(utf8_char_index(text, inside), index) << run;
            }
        }
        // A sequence cut short counts byte by byte, and so does a stray continuation, but C0 80 is
        // one character. That makes 13 for the broken text and 2 for the E2 82 near the end,
        // besides three runs of ASCII.
        EXPECT_EQ(index, 13 + 3 * run + 2) << run;
        EXPECT_EQ(utf8_length(text), index) << run;
        // Past the end an offset is clamped to the size. The other lookup accepts the end itself
        // as a place but nothing after it.
        EXPECT_EQ(utf8_byte_offset(text, index + 5), text.size()) << run;
        EXPECT_EQ(utf8_place_of(text, index), text.size()) << run;
        EXPECT_EQ(utf8_place_of(text, index + 1), std::nullopt) << run;
        for (std::size_t limit = 0; limit < index + 3; ++limit)
            EXPECT_EQ(utf8_length_up_to(text, limit), std::min(limit, index)) << run << " " << limit;
    }
}

TEST(Utf8, DecodingAgreesWithTheWalksForEveryByteThatLeadsNoASCII)
{
    // Each lead byte before whole continuations, continuations cut short by ASCII, or the text's end.
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (std::string_view tail : {"\x80\x80\x80", "\xBF\xBF\xBF", "\x90\x80", "\x80(", "(", ""}) {
            const std::string text = std::string(1, static_cast<char>(lead)) + std::string(tail);
            const Utf8Char decoded = utf8_decode(text, 0);
            // The ceiling of the second byte is where the next character starts, so it must equal
            // the decoded size, whether or not the sequence is valid.
            EXPECT_EQ(decoded.size, utf8_ceil(text, 1)) << lead << " " << tail.size();
            if (decoded.valid) {
                // Encoding gives the shortest form, so an overlong sequence that passed as valid
                // would not come back the same.
                EXPECT_EQ(utf8_encode(decoded.code_point), text.substr(0, decoded.size)) << lead;
            }
        }
    }
}

TEST(Utf8, BytesPastTheEndAreAtTheEndWithoutReadingThere)
{
    // The bytes after the view begin a character, which neither may take for part of the text.
    const std::string_view text = std::string_view("ab\u00E9").substr(0, 2);
    for (const std::size_t past : {2, 3, 4, 100}) {
        EXPECT_EQ(utf8_floor(text, past), 2u) << past;
        EXPECT_EQ(utf8_ceil(text, past), 2u) << past;
    }
}

TEST(Utf8, CutsBetweenCharacters)
{
    EXPECT_EQ(utf8_substr(kOneOfEachSize, 1, 2), "é€");
    EXPECT_EQ(utf8_substr(kOneOfEachSize, 3), "😀");
    EXPECT_EQ(utf8_substr(kOneOfEachSize, 9), "");
    // Byte 9 falls inside the last character, so the cut moves back to byte 6. Below, 2 falls
    // inside "é", and the dots are added beyond the limit.
    EXPECT_EQ(utf8_cut(kOneOfEachSize, 9), "aé€");
    EXPECT_EQ(elide_bytes(kOneOfEachSize, 2, "..."), "a...");
}

TEST(Utf8, PopsOneCharacter)
{
    // Continuation bytes without a lead are removed together, and an empty text stays empty.
    const std::pair<std::string, std::string_view> cases[] = {
        {"aé", "a"}, {"a", ""}, {"", ""}, {"\x80\x80", ""}};
    // Copies each pair, because the call changes the text while the table is const.
    for (auto [text, rest] : cases) {
        utf8_pop_back(text);
        EXPECT_EQ(text, rest);
    }
}

}  // namespace
}  // namespace quorvel
