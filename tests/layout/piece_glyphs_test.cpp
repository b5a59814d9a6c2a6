#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "layout/piece_glyphs.h"

namespace quorvel {
namespace {

/// Lines of prose as the line setter puts them out: each glyph at the pen plus its bearing, the pen moved by
/// its advance, a span of a link or of another role now and then, a line's end and a few characters past
/// ASCII.
std::vector<PositionedGlyph> prose(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    const std::u32string letters = U"the harbour light of a café window, read \u2014 by \u4e2d\u6587 ";
    std::vector<PositionedGlyph> glyphs;
    double pen = 0;
    double baseline = 30.25;
    std::uint32_t offset = 0;
    std::uint32_t span = 0;
    PositionedGlyph look{.role = FontRole::regular, .node = 17, .color = Rgba{20, 20, 20}};
    while (glyphs.size() < count) {
        const std::size_t at = glyphs.size();
        if (random() % 40 == 0) {
            ++span;
            look.span = span;
            look.role = random() % 2 ? FontRole::bold : FontRole::regular;
            look.link = random() % 2 ? span : 0;
            look.kind = look.link ? InlineKind::Link : InlineKind::Text;
            look.color = look.link ? Rgba{0, 60, 200} : Rgba{20, 20, 20};
            look.marks = static_cast<Marks>(random() % 8);
        }
        PositionedGlyph glyph = look;
        glyph.code_point = letters[random() % letters.size()];
        glyph.offset = offset++;
        const double width =
            static_cast<double>(6 + glyph.code_point % 7) + 0.015625 * (glyph.code_point % 5);
        const double bearing = glyph.code_point == U' ' ? 0 : 0.5 + 0.125 * (glyph.code_point % 3);
        glyph.x = static_cast<float>(12.5 + pen + bearing);
        glyph.advance = static_cast<float>(width - bearing);
        glyph.y = baseline;
        pen += width;
        // A line ends at a space, which the next line leaves out, and a justified line widens its spaces.
        if (glyph.code_point == U' ' && pen > 400) {
            glyph.line_end = true;
            pen = random() % 3 == 0 ? 24 : 0;
            baseline += 21.5;
            offset += random() % 2;
        } else if (glyph.code_point == U' ' && at % 7 == 0) {
            glyph.advance += 0.37f;
            pen += 0.37;
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

/// Glyphs whose every member is drawn at random, as no guess holds for.
std::vector<PositionedGlyph> scattered(std::size_t count, std::uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> place(-2000, 2000);
    std::vector<PositionedGlyph> glyphs(count);
    for (PositionedGlyph& glyph : glyphs) {
        glyph.code_point = static_cast<char32_t>(random() % 0x110000);
        glyph.marks = static_cast<Marks>(random() % 8);
        glyph.role = static_cast<FontRole>(random() % 11);
        glyph.x = place(random);
        glyph.y = static_cast<double>(place(random)) * 1e6 + 1.0 / 3;
        glyph.advance = random() % 4 == 0 ? -0.0f : place(random);
        glyph.node = random();
        glyph.span = random() & 0x7fff'ffff;
        glyph.line_end = random() % 2 == 0;
        glyph.offset = random();
        glyph.link = random() & 0xff'ffff;
        glyph.kind = static_cast<InlineKind>(random() % 10);
        glyph.color = Rgba{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                           static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())};
    }
    return glyphs;
}

bool same_bytes(const PositionedGlyph& one, const PositionedGlyph& other)
{
    return std::memcmp(&one, &other, sizeof(PositionedGlyph)) == 0;
}

TEST(PieceGlyphs, ReadBackEveryStretchOfGlyphsByteForByteAsTheyWerePutIn)
{
    const std::size_t stretch = PieceGlyphs::kStretch;
    for (const auto& [name, glyphs] : std::vector<std::pair<std::string, std::vector<PositionedGlyph>>>{
             {"none", {}},
             {"one", prose(1, 1)},
             {"a paragraph", prose(300, 2)},
             {"a long paragraph", prose(3 * stretch + 17, 3)},
             {"scattered", scattered(2 * stretch + 5, 4)},
         }) {
        const PieceGlyphs packed(glyphs);
        ASSERT_EQ(packed.size(), glyphs.size()) << name;
        const std::size_t n = glyphs.size();
        for (const auto& [from, end] :
             std::vector<std::pair<std::size_t, std::size_t>>{{0, n},
                                                              {n / 2, n},
                                                              {n / 3, n / 3 + 1},
                                                              {stretch - 1, stretch + 1},
                                                              {stretch, 2 * stretch},
                                                              {n > 0 ? n - 1 : 0, n},
                                                              {n, n},
                                                              {n / 2, n / 4}}) {
            std::vector<PositionedGlyph> read{PositionedGlyph{.code_point = U'x'}};
            packed.append(read, from, end);
            const std::size_t first = std::min(from, n);
            const std::size_t last = std::max(first, std::min(end, n));
            ASSERT_EQ(read.size(), 1 + last - first) << name << " " << from << "-" << end;
            EXPECT_EQ(read.front().code_point, U'x') << name;
            for (std::size_t at = first; at < last; ++at)
                ASSERT_TRUE(same_bytes(read[1 + at - first], glyphs[at])) << name << " glyph " << at;
        }
    }
}

TEST(PieceGlyphs, ReadOnInStepsFromWhereTheReadBeforeEndedThoughOthersAreReadBetween)
{
    // As the paragraphs of two pieces are read back one after another, each piece's from where its last
    // read ended, and now and then one read again from its start.
    const std::vector<PositionedGlyph> one = prose(3 * PieceGlyphs::kStretch, 6);
    const std::vector<PositionedGlyph> other = scattered(PieceGlyphs::kStretch + 300, 7);
    const PieceGlyphs packed_one(one);
    const PieceGlyphs packed_other(other);
    std::vector<PositionedGlyph> read_one;
    std::vector<PositionedGlyph> read_other;
    for (std::size_t at = 0; at < one.size(); at += 37) {
        packed_one.append(read_one, at, at + 37);
        const std::size_t other_at = at % other.size();
        packed_other.append(read_other, other_at, other_at + 5);
        ASSERT_TRUE(same_bytes(read_other.back(), other[std::min(other_at + 4, other.size() - 1)])) << at;
        read_other.clear();
    }
    ASSERT_EQ(read_one.size(), one.size());
    for (std::size_t at = 0; at < one.size(); ++at)
        ASSERT_TRUE(same_bytes(read_one[at], one[at])) << "glyph " << at;
}

TEST(PieceGlyphs, HoldAGlyphOfProseInAFewBytes)
{
    // A glyph in a piece took 40 bytes, which made a view of pages hold some forty times its file.
    const std::vector<PositionedGlyph> glyphs = prose(20'000, 5);
    const PieceGlyphs packed(glyphs);
    const double per_glyph = static_cast<double>(packed.bytes_held()) / static_cast<double>(glyphs.size());
    EXPECT_LT(per_glyph, 4.0) << per_glyph;
}

}  // namespace
}  // namespace quorvel
