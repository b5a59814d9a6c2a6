#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine_fixture.h"
#include "every_block.h"
#include "layout/glyph_geometry.h"
#include "layout/paginator.h"
#include "layout/ticks.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

constexpr std::string_view kWords =
    "The tide came in over the flats while the ferry waited at the slip, and the crew counted the crates "
    "twice before they let the first car aboard.";

/// Whether a y is a whole number of ticks, the grain of the long column that pages are cut from.
bool in_ticks(double y)
{
    const double ticks = y * 65536;
    return ticks == std::floor(ticks);
}

/// The long column that pages are cut from is laid out in pieces, each from a top of its own and rounded
/// to ticks: it stands where the ordinary column of the same document stands, to far less than a pixel, and
/// pages cut from it begin with the same glyphs.
class ColumnPieces : public EngineFixture {
protected:
    struct Columns {
        LayoutResult pieces;
        LayoutResult ordinary;
        std::size_t pieces_laid_out = 0;
    };

    Columns lay_out_both(double width)
    {
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        Columns both;
        both.pieces = fresh.layout(doc, {.width = width, .pages = ColumnOfPages{}});
        // Its pieces hold its glyphs, which are compared in their order.
        both.pieces.glyphs = glyphs_in_order(both.pieces);
        both.pieces.piece_lines.clear();
        both.pieces_laid_out = fresh.work().pieces_laid_out;
        LayoutEngine ordinary{canvas.fonts(), &images};
        ordinary.settings = engine.settings;
        both.ordinary = ordinary.layout(doc, {.width = width});
        return both;
    }

    /// Checks that each record that stands down the page stands in both alike, in whole ticks in the pieces.
    /// Each piece's height is rounded to ticks once, so a piece stands within half a tick a piece above it of
    /// where the ordinary column puts it, and what it holds within half a tick more.
    static void expect_alike(const Columns& both, const std::string& where)
    {
        const double kNear = static_cast<double>(both.pieces_laid_out + 1) / 65536;
        const LayoutResult& pieces = both.pieces;
        const LayoutResult& ordinary = both.ordinary;
        EXPECT_NEAR(pieces.height, ordinary.height, kNear) << where;
        ASSERT_EQ(pieces.glyphs.size(), ordinary.glyphs.size()) << where;
        for (std::size_t i = 0; i < pieces.glyphs.size(); ++i) {
            const PositionedGlyph& piece = pieces.glyphs[i];
            const PositionedGlyph& whole = ordinary.glyphs[i];
            ASSERT_TRUE(piece.node == whole.node && piece.offset == whole.offset && piece.x == whole.x)
                << where << ", glyph " << i;
            ASSERT_NEAR(piece.y, whole.y, kNear) << where << ", glyph " << i;
            ASSERT_TRUE(in_ticks(piece.y)) << where << ", glyph " << i;
        }
        const auto each_alike = [&](const auto& in_pieces, const auto& in_ordinary, const char* what) {
            ASSERT_EQ(in_pieces.size(), in_ordinary.size()) << where << ", " << what;
            auto whole = in_ordinary.begin();
            for (auto piece = in_pieces.begin(); piece != in_pieces.end(); ++piece, ++whole) {
                const auto index = piece - in_pieces.begin();
                ASSERT_EQ((*piece).x, (*whole).x) << where << ", " << what << " " << index;
                ASSERT_NEAR((*piece).y, (*whole).y, kNear) << where << ", " << what << " " << index;
                ASSERT_TRUE(in_ticks((*piece).y)) << where << ", " << what << " " << index;
            }
        };
        each_alike(pieces.boxes, ordinary.boxes, "box");
        each_alike(pieces.line_starts, ordinary.line_starts, "line start");
        each_alike(pieces.images, ordinary.images, "picture");
        each_alike(pieces.math, ordinary.math, "formula");
        each_alike(pieces.rules, ordinary.rules, "rule");
        each_alike(pieces.table_rules, ordinary.table_rules, "table rule");
        each_alike(pieces.role_fills, ordinary.role_fills, "fill");
        each_alike(pieces.quote_bars, ordinary.quote_bars, "quote bar");
        each_alike(pieces.fold_markers, ordinary.fold_markers, "fold marker");

        for (const double page_height : {180.0, 311.0, 540.0}) {
            const PageSpec spec{.page_height = page_height,
                                .margin_top = 14,
                                .margin_bottom = 14,
                                .content_top = 0,
                                .extents = glyph_extents(*pieces.fonts)};
            PageMap from_pieces;
            PageMap from_ordinary;
            paginate(pieces, spec, from_pieces);
            paginate(ordinary, spec, from_ordinary);
            ASSERT_EQ(from_pieces.pages.size(), from_ordinary.pages.size()) << where << ", " << page_height;
            for (std::size_t page = 0; page < from_pieces.pages.size(); ++page)
                EXPECT_EQ(from_pieces.pages[page].first_glyph, from_ordinary.pages[page].first_glyph)
                    << where << ", pages " << page_height << " high, page " << page;
        }
    }

    NodeId add_with(NodeId parent, NodeKind kind, Node fields)
    {
        fields.id = doc.create(kind, parent);
        fields.parent = parent;
        fields.kind = kind;
        doc.edit(fields.id) = fields;
        return fields.id;
    }

    NodeId add_picture(NodeId parent, std::string_view float_side = {})
    {
        const NodeId figure =
            add_with(parent, NodeKind::Figure, {.attributes = NodeAttributes{.float_side = float_side}});
        add_with(figure, NodeKind::Image,
                 {.attributes = NodeAttributes{.alt = "A picture", .src = "https://example.org/ferry.png"}});
        add(figure, NodeKind::Caption, "The ferry at rest");
        return figure;
    }
};

// Every y of the column goes through this rounding, and a tick off anywhere moves a page break.
TEST(Ticks, RoundToTheNearestTickWithTiesToEven)
{
    const auto reference = [](double pixels) {
        return std::nearbyint(pixels * kTicksPerPixel) / kTicksPerPixel;
    };
    std::mt19937_64 random(86);
    for (int each = 0; each < 100'000; ++each) {
        const double magnitude =
            std::ldexp(static_cast<double>(random() >> 11), -53 + static_cast<int>(random() % 56) - 20);
        // Every other one a tie between two ticks, which goes to the even one.
        const double pixels =
            (each % 2 ? std::ldexp(std::floor(std::ldexp(magnitude, 16)) + 0.5, -16) : magnitude) *
            (random() % 2 ? 1 : -1);
        ASSERT_EQ(to_ticks(pixels), reference(pixels)) << std::hexfloat << pixels;
    }
    for (const double pixels :
         {0.0, 0x1p-17, 0x1.8p-16, 0x1p34 + 0x1p-17, -0x1p34 - 0x1.8p-16, 4.4, 311.0 / 1.1})
        EXPECT_EQ(to_ticks(pixels), reference(pixels)) << std::hexfloat << pixels;
}

TEST_F(ColumnPieces, EveryKindOfBlockStandsAsInTheOrdinaryColumnAndIsPagedAlike)
{
    for (const auto& [what, make] : std::initializer_list<std::pair<const char*, std::function<void()>>>{
             {"chapters of every block",
              [&] {
                  for (int chapter = 0; chapter < 3; ++chapter)
                      add_every_block(doc, doc.root);
              }},
             {"every block as the flow itself",
              [&] {
                  add_every_block(doc, doc.root);
                  // The chapter's blocks, taken out of its article, become the column's own flow.
                  const NodeId article = doc.get(doc.root).children.front();
                  const std::vector<NodeId> blocks(doc.get(article).children.begin(),
                                                   doc.get(article).children.end());
                  doc.detach(article);
                  for (const NodeId block : blocks) {
                      doc.detach(block);
                      doc.add_child(doc.root, block);
                  }
              }},
             {"markup of lists, tables, formulas and code", [&] {
                  doc = parse_markup(
                      "# A heading\n\nSome words.\n\n1. one\n2. two\n\n| a | b |\n|---|--:|\n| 1 | 2.5 |\n\n"
                      "$$\\frac{a}{b}$$\n\n```\ncode();\n```\n\n---\n\n> quoted\n\nThe end.\n");
              }}}) {
        doc = Document();
        doc.create(NodeKind::Doc);
        make();
        for (const double width : {260.0, 333.3, 640.0}) {
            const std::string where = std::string(what) + ", " + std::to_string(width) + " wide";
            const Columns both = lay_out_both(width);
            EXPECT_GT(both.pieces_laid_out, 0U) << where;
            expect_alike(both, where);
        }
    }
}

TEST_F(ColumnPieces, AFloatOrARowOfPicturesEndsNoPiece)
{
    struct Case {
        const char* what;
        std::function<void()> make;
        std::size_t blocks_in_one_piece;
    };
    const Case cases[] = {
        {"a float beside three paragraphs",
         [&] {
             add(doc.root, NodeKind::Paragraph, kWords);
             add_picture(doc.root, "left");
             for (int paragraph = 0; paragraph < 3; ++paragraph)
                 add(doc.root, NodeKind::Paragraph, "A line beside the picture.");
         },
         4},
        {"a row of three pictures",
         [&] {
             add(doc.root, NodeKind::Paragraph, kWords);
             for (int picture = 0; picture < 3; ++picture)
                 add_picture(doc.root);
         },
         3},
    };
    for (const Case& each : cases) {
        doc = Document();
        doc.create(NodeKind::Doc);
        each.make();
        // The paragraphs after, each a piece of its own.
        for (int paragraph = 0; paragraph < 3; ++paragraph)
            add(doc.root, NodeKind::Paragraph, kWords);
        const Columns both = lay_out_both(420);
        const std::size_t blocks = doc.get(doc.root).children.size();
        // At least the float and the paragraphs beside it, or the pictures of the row, are one piece.
        EXPECT_LE(both.pieces_laid_out, blocks - each.blocks_in_one_piece + 1) << each.what;
        EXPECT_GT(both.pieces_laid_out, 1U) << each.what;
        expect_alike(both, each.what);
    }
}

}  // namespace
}  // namespace quorvel
