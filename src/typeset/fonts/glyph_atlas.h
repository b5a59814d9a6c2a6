#pragma once

#include <cstddef>
#include <vector>

#include "typeset/sdl_handles.h"

// Glyphs are drawn from rectangles of a few large textures rather than from a texture each: a texture
// costs the renderer far more to make than its pixels cost to copy, and a line that moves by a fraction
// of a pixel asks for a new glyph at every character.

namespace quorvel {

/// Where a glyph's pixels lie: a rectangle of a texture.
struct AtlasPlace {
    SDL_Texture* texture = nullptr;  ///< Null when the pixels could not be kept.
    SDL_Surface* surface = nullptr;  ///< The same rectangle of the page's mirror, if it has one.
    int x = 0;
    int y = 0;
};

/// Textures of one renderer, filled with glyphs shelf by shelf. What it hands out lasts until `clear`.
/// With the software renderer each page is mirrored in a surface of the same format and blend mode,
/// from which a glyph can be blended into the window without queuing a copy; the mirror is made over the
/// texture's own pixels, so that they are held once.
class GlyphAtlas {
public:
    explicit GlyphAtlas(SDL_Renderer* renderer);

    /// Copies the pixels into a free rectangle of a page, making a page when none has room.
    AtlasPlace add(RgbaView pixels);

    /// Destroys every page.
    void clear() { pages_.clear(); }

    /// The textures made so far.
    std::size_t pages() const { return pages_.size(); }

private:
    /// A page is filled in rows as high as the tallest glyph in them, from the left; only the last
    /// row takes glyphs.
    struct Page {
        TextureHandle texture;
        SurfaceHandle mirror;  ///< Destroyed before the texture, whose pixels it may be made over.
        bool shared = false;   ///< The mirror is made over the texture's pixels.
        int width = 0;
        int height = 0;
        int shelf_top = 0;
        int shelf_height = 0;
        int shelf_end = 0;  ///< Where the next glyph of the last row goes.
        int side = 0;       ///< Its size in the run of sizes, which a larger glyph may exceed.
    };

    static bool make_room(Page& page, int width, int height);
    Page* new_page(int width, int height);
    /// Gives the page a texture whose own pixels its mirror is made over, where the renderer lends them.
    bool make_shared(Page& page) const;

    SDL_Renderer* renderer_ = nullptr;
    /// The software renderer's textures are surfaces: its pages are made clear, and are mirrored.
    bool software_ = false;
    std::vector<Page> pages_;
};

}  // namespace quorvel
