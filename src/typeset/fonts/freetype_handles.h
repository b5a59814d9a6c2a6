#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "typeset/fonts/font_face.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_GlyphRec_;

namespace quorvel {

struct FreeTypeDeleter {
    void operator()(FT_LibraryRec_* library) const;
    void operator()(FT_FaceRec_* face) const;
    void operator()(FT_GlyphRec_* glyph) const;
};

using LibraryHandle = std::unique_ptr<FT_LibraryRec_, FreeTypeDeleter>;

/// Must be released before the library that opened it.
using FaceHandle = std::unique_ptr<FT_FaceRec_, FreeTypeDeleter>;

/// A glyph taken out of its face's slot. Must be released before the library that made it.
using GlyphHandle = std::unique_ptr<FT_GlyphRec_, FreeTypeDeleter>;

/// A new FreeType library; null on failure.
LibraryHandle open_freetype();

/// Opens a face of a regular file; null on failure. The face reads the file as it needs it, so it costs
/// the memory of what it has read, and a file that another program empties or writes over while it is open
/// costs the glyphs not yet read, never the process.
FaceHandle open_face(const LibraryHandle& library, const FontFace& face);

/// The length of the face's table with a four-letter tag; 0 when there is none.
std::size_t sfnt_table_size(const FaceHandle& face, std::string_view tag);

/// The bytes of that table; empty when it cannot be read.
std::vector<std::uint8_t> sfnt_table(const FaceHandle& face, std::string_view tag);

}  // namespace quorvel
