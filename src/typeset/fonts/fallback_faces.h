#pragma once

#include <deque>

#include "typeset/fonts/font_face.h"
#include "typeset/fonts/freetype_handles.h"

namespace quorvel {

/// An open face that stands in for characters which a font lacks.
struct FallbackFace {
    FontFace source;
    FaceHandle face;
    float scale = 1;        ///< From the chosen bitmap strike to the font's size; 1 for a scalable face.
    bool svg_only = false;  ///< Its only colour glyphs are SVG, so it draws without colour and comes last.
};

/// The fallback faces of one font, opened as they are needed and then kept.
class FallbackFaces {
public:
    /// The library must outlive this. The font's own face is never opened again.
    FallbackFaces(const LibraryHandle& library, FontFace own_face);

    /// Sets the pixel size of the open faces and of those still to come.
    void set_size(int size);

    /// The first of `fallback_font_faces` that has the character; null when none does.
    const FallbackFace* find(char32_t cp);

private:
    const FallbackFace* open(const FontFace& candidate);

    const LibraryHandle& library_;
    FontFace own_face_;
    int size_ = 0;
    std::deque<FallbackFace> open_;
};

}  // namespace quorvel
