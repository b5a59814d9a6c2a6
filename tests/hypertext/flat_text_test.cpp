#include <cstddef>
#include <string>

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
    ASSERT_EQ(flat.written, "the RED cär and ünd ëx last words");
    for (std::size_t byte = 0; byte < flat.written.size(); byte += utf8_decode(flat.written, byte).size) {
        const Caret place = flat_place(flat, byte);
        EXPECT_EQ(flat_offset(doc, flat, place), byte) << byte;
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
    EXPECT_EQ(flat.written.substr(flat_offset(doc, flat, selection.active)), "cär");
}

}  // namespace
}  // namespace quorvel
