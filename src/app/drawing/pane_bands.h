#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "document/shared_string.h"
#include "foundation/rect.h"
#include "layout/renderer.h"
#include "style/doc_style.h"

namespace quorvel {
class FontSet;
class ImageCache;
struct LayoutResult;
}  // namespace quorvel

namespace quorvel::app {

/// What a picture of a document shows, told row band by row band, so that a change can be painted
/// again only where it shows.
struct BandPrint {
    /// A line of glyphs as it was folded into the bands: its glyph numbers, the document rows it reaches,
    /// and its hash.
    struct Line {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
        double top = 0;
        double bottom = 0;
        std::uint32_t pieces_first = 0;  ///< Its pieces in `pieces`.
        std::uint32_t pieces_end = 0;
        bool visited = false;  ///< Some glyph of it is of a visited link.
        bool joined = false;   ///< Its last glyph draws on to the first of the next line.
    };

    /// A few glyphs of a line, and the columns of document pixels that their drawing reaches.
    struct Piece {
        std::uint64_t hash = 0;
        double left = 0;
        double right = 0;
    };

    /// An item folded into a band, and the columns of the picture that its drawing reaches.
    struct Mark {
        std::uint64_t item = 0;
        int left = 0;
        int right = 0;
        int from = 0;  ///< The bands it reaches.
        int to = 0;

        bool operator==(const Mark&) const = default;
    };

    int w = 0;
    int h = 0;
    double scroll = 0;
    double page_left = 0;
    double page_width = 0;
    const FontSet* fonts = nullptr;
    std::uint64_t font_loads = 0;
    std::vector<int> font_sizes;
    StyleLook look;
    std::vector<std::uint64_t> bands;        ///< One for each `kPrintBand` rows, from the top.
    std::vector<std::uint64_t> whole_bands;  ///< Of all but the glyphs, which are told in `marks` too.
    /// The glyphs folded into the bands, in the order they were, piece by piece.
    std::vector<Mark> marks;
    std::uint64_t layout = 0;  ///< The generation of the layout printed.
    std::size_t glyphs = 0;    ///< How many glyphs it has.
    std::vector<Line> lines;   ///< In the order of their glyphs.
    std::vector<Piece> pieces;
    std::vector<std::uint64_t> formulas;  ///< The hash of each formula's drawing, in ascending order.
    /// The pictures it found drawn as their placeholders, by source and base, in the order of the layout,
    /// and the image cache's count of changed sizes then: while that stands, a picture that drew its
    /// placeholder draws it still, as it is neither read nor decoded, so the next print need not ask.
    struct Placeholder {
        SharedString src;
        SharedString base;
    };
    std::vector<Placeholder> placeholders;
    std::uint64_t picture_sizes = 0;
};

inline constexpr int kPrintBand = 8;

/// Nothing when the drawing can't be told apart band by band: where pictures are shown that `images`
/// cannot tell the drawing of without reading them (or at all, without it), or formulas of many items, and
/// where style variants are in force; nor where the picture shows more lines of glyphs than telling them
/// apart would spare painting, as a table of thousands of columns squeezed to a character a line does; nor
/// where most of the formulas it shows are drawn otherwise than any that `earlier` showed, so that the
/// picture changed nearly whole. The lines whose glyphs draw as those of the layout that `earlier` printed,
/// as its kinship says, but for the numbers of their runs, are taken from that print.
std::optional<BandPrint> band_print(const LayoutResult& layout, const DocStyle& style,
                                    const Highlights& highlights, int w, int h, double scroll,
                                    const BandPrint* earlier = nullptr, ImageCache* images = nullptr);

/// The parts of runs of whole bands whose drawing differs between two prints of one picture, across the
/// columns where it differs; nothing when it must be painted again whole.
std::optional<std::vector<Rect>> changed_rows(const BandPrint& was, const BandPrint& now);

/// The prints of the pictures painted last, each under the texture that holds it. A picture whose texture
/// is made anew is painted whole before it is asked about, so a texture that takes the place of another
/// finds no stale print.
class PrintShelf {
public:
    const BandPrint* find(const void* picture) const;
    void keep(const void* picture, std::optional<BandPrint> print);
    void forget(const void* picture);

private:
    static constexpr std::size_t kKept = 4;  ///< A picture and its spare for each of two views.
    std::vector<std::pair<const void*, BandPrint>> prints_;
};

}  // namespace quorvel::app
