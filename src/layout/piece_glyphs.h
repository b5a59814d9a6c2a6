#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "layout/layout_result.h"

// The glyphs that a piece of a long column of pages holds, packed. A view in pages holds the glyphs of the
// whole document in its pieces, where a view that scrolls holds only its band's; at 40 bytes a glyph they
// would be most of what the program holds. Packed, each glyph is told from the one before it: most share
// its node, span, link, colour and baseline, follow it by one character and stand where its advance ends,
// plus the left bearing that the same character of the same role had before in the piece, and take the
// advance it had, so a glyph of prose whose every guess holds takes one byte. Whatever a guess misses is
// written, in sixty-fourths of a pixel where that reads back to the bit and else whole, so that every glyph
// is read back byte for byte as it was put in.

namespace quorvel {

class PieceGlyphs {
public:
    /// Packs `glyphs`.
    explicit PieceGlyphs(std::span<const PositionedGlyph> glyphs);

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }

    /// Adds the glyphs from `from` up to but not including `end` to `to`, as they were put in.
    void append(std::vector<PositionedGlyph>& to, std::size_t from, std::size_t end) const;

    /// The bytes it holds, beside the record itself.
    std::size_t bytes_held() const;

    /// How many glyphs are packed from nothing, so that a glyph is found without reading those before its
    /// stretch.
    static constexpr std::size_t kStretch = 1024;

private:
    /// Tells these glyphs from any others, as a read goes on from where the latest read of them ended.
    std::uint64_t serial_ = 0;
    std::uint32_t count_ = 0;
    /// Where each stretch of `kStretch` glyphs begins in `bytes_`.
    std::unique_ptr<std::uint32_t[]> stretches_;
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t byte_count_ = 0;
};

/// The glyphs of a piece, packed, shared by the columns that take the piece over.
using SharedPieceGlyphs = std::shared_ptr<const PieceGlyphs>;

}  // namespace quorvel
