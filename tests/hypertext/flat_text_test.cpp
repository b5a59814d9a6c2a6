/*
 * Checks the flat text of a document, whose places and byte offsets are converted into each other,
 * and the search for quotes in it. The first tests use small outlines with folded white space and
 * letters of two bytes. The last one searches random documents for many quotes in one call and
 * expects the matches that each quote gets alone.
 */
#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/utf8.h"
#include "hypertext/flat_text.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

TEST(FlatText, FindsTheBytesOfEveryPlaceAndThePlacesOfEveryByte)
{
    const Document doc =
        read_outline(R"(p("the RED\n  cär" em" and ") p("ünd  ë" strong"x") p() p("  last words "))").doc;
    const FlatText flat = flatten(doc, kNoNode);
    // White space folds into one space across spans and blocks alike, is dropped at both ends, and
    // the empty paragraph adds no second one.
    ASSERT_EQ(flat.written, "the RED cär and ünd ëx last words");
    for (std::size_t byte = 0; byte < flat.written.size(); byte += utf8_decode(flat.written, byte).size) {
        const Caret place = flat_place(flat, byte);
        EXPECT_EQ(flat_offset(doc, flat, place), byte) << byte;
        // The second byte of a letter such as "ä" leads to the place before that letter, so only
        // offsets where a character starts come back unchanged.
        for (std::size_t inside = byte + 1; inside < byte + utf8_decode(flat.written, byte).size; ++inside)
            EXPECT_EQ(flat_place(flat, inside), place) << inside;
    }
    EXPECT_EQ(flat_place(flat, flat.written.size()), flat.end);
    EXPECT_EQ(flat_offset(doc, flat, flat.end), flat.written.size());
}

TEST(FlatText, PutsAPlaceInFoldedWhiteSpaceBeforeTheNextCharacter)
{
    const auto [doc, selection] = read_outline(R"(p("the RED\n |  cär"))");
    const FlatText flat = flatten(doc, kNoNode);
    // The caret stands amid the folded blanks, which are the single byte 7 of the written text.
    // Its offset is 8, where "cär" begins, not 7.
    EXPECT_EQ(flat.written.substr(flat_offset(doc, flat, selection.active)), "cär");
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(FlatText, FindsManyQuotesAtOnceWhereEachAloneIsFound)
{
    // The fixed seed repeats the same run, so the round and quote printed on failure are enough to
    // find a case again.
    std::mt19937 random(86);
    // Few letters, so that a key of eight bytes and more recurs, often more than the first pass notes.
    const auto words = [&](std::size_t count) {
        std::string text;
        for (std::size_t word = 0; word < count; ++word)
            text += std::string(1 + random() % 2, static_cast<char>('a' + random() % 2)) + " ";
        return text;
    };
    for (int round = 0; round < 40; ++round) {
        Document doc;
        doc.create(NodeKind::Doc);
        for (int block = 0; block < 100; ++block)
            doc.append_text(doc.create(NodeKind::Paragraph, doc.root), words(2 + random() % 12));
        const FlatText flat = flatten(doc, kNoNode);
        std::vector<TextQuote> quotes;
        for (int quote = 0; quote < 60; ++quote) {
            const std::size_t from = random() % flat.text.size();
            const auto piece = [&](std::size_t at, std::size_t length) {
                // substr throws when it starts past the end, which the later pieces of a quote
                // near the end would do. Held at the size, they come out empty instead.
                return std::string(flat.text.substr(std::min(at, flat.text.size()), length));
            };
            const std::size_t length = 1 + random() % 14;
            // Four shapes: the words alone, words with context on both sides, a start and an end
            // with five bytes between them, and context alone.
            switch (random() % 4) {
            case 0: quotes.push_back({.start = piece(from, length)}); break;
            case 1:
                quotes.push_back({piece(from, 3), piece(from + 3, length), "", piece(from + 3 + length, 2)});
                break;
            case 2:
                quotes.push_back({.start = piece(from, length), .end = piece(from + length + 5, 4)});
                break;
            default:
                quotes.push_back({.prefix = piece(from, length), .suffix = piece(from + length, 3)});
                break;
            }
            // Pieces are cut anywhere and may begin or end with a blank, while both searches below
            // take quotes already normalized.
            quotes.back() = normalized_quote(quotes.back());
        }
        const std::vector<std::vector<QuoteMatch>> together = find_normalized_quotes(flat, quotes, 30);
        // Stops here on a different size, since the loop reads both lists by one index.
        ASSERT_EQ(together.size(), quotes.size());
        for (std::size_t index = 0; index < quotes.size(); ++index)
            EXPECT_EQ(together[index], find_normalized_quote(flat, quotes[index], 30))
                << "round " << round << " quote " << index;
    }
}

}  // namespace
}  // namespace quorvel
