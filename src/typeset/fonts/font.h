#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/rgba.h"
#include "typeset/fonts/font_face.h"
#include "typeset/fonts/glyph_atlas.h"
#include "typeset/fonts/glyph_bitmaps.h"
#include "typeset/sdl_handles.h"

namespace quorvel {

/// Advances are counted in 64ths of a pixel.
inline constexpr int kAdvanceUnitsPerPixel = 64;

/// One rendered character. The default glyph draws nothing and leaves the pen where it is.
struct Glyph {
    /// Owned by the font and shared; null when there is nothing to draw, and in a white glyph until it is
    /// first drawn white (`Font::raster`).
    SDL_Texture* texture = nullptr;
    /// The same pixels in a surface of the texture's format, kept with the software renderer alone, so
    /// that a glyph can be blended straight into the window; null otherwise.
    SDL_Surface* surface = nullptr;
    int texture_x = 0;  ///< Where the glyph's rectangle lies in the texture.
    int texture_y = 0;
    int w = 0;  ///< Of the ink.
    int h = 0;
    int texture_w = 0;   ///< Of the rectangle, which clear columns widen to whole runs of `kBlendRun`.
    int left = 0;        ///< From the pen to the bitmap's left edge.
    int top = 0;         ///< From the baseline up to the bitmap's top edge.
    int advance = 0;     ///< In 64ths of a pixel.
    bool color = false;  ///< A colour bitmap, drawn untinted; any other is white and takes the text's colour.
    bool tinted = false;  ///< Its texture is already in the text's colour, and is drawn as it is.

    float advance_px() const { return static_cast<float>(advance) / kAdvanceUnitsPerPixel; }

    /// Whether it has any pixels to draw.
    bool inked() const { return w > 0 && h > 0; }
};

/// One face at one pixel size, which renders and keeps its glyphs as they are asked for.
/// A reference to a glyph lasts until the next `load`, `set_size` or `drop_cache`. For one thread only.
class Font {
public:
    /// Each glyph is rendered at this many horizontal positions within a pixel.
    static constexpr int kPhases = 4;
    /// The phases for dark text, then those for light text.
    static constexpr int kVariants = 2 * kPhases;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Opens a face; failure is reported and leaves the font unloaded. Without a renderer it only measures.
    bool load(const FontFace& face, int size, SDL_Renderer* renderer);

    /// Changes the pixel size of a loaded font.
    void set_size(int size);

    /// Forgets every glyph and destroys its texture.
    void drop_cache();

    bool loaded() const { return faces_ != nullptr; }

    /// The face last passed to `load`.
    const FontFace& face() const { return face_; }

    int size() const { return size_; }

    /// The line height in pixels.
    int height() const { return height_; }

    /// From the top of a line to its baseline, in pixels.
    int ascender() const { return ascender_; }

    /// Negative: the reach below the baseline, in pixels.
    int descender() const { return descender_; }

    /// Whether the face itself, rather than a fallback, has the character.
    bool has_glyph(char32_t cp) const;

    /// The glyph from this face, else from a fallback face, else a box that shows the code point. It is
    /// measured, and a white glyph is rendered and gets its texture only when `raster` first draws it.
    const Glyph& glyph(char32_t cp) const { return variant(cp, 0); }

    /// The glyph in one of the `kVariants`.
    const Glyph& variant(char32_t cp, int variant) const
    {
        const Glyph* known = direct_.find(cp, variant);
        return known ? *known : find_or_render(cp, variant);
    }

    /// The glyph to draw with the pen at `x`, heavier if the text is `light`, with its texture. `x_out` gets
    /// its left edge.
    const Glyph& raster(char32_t cp, float x, bool light, int* x_out) const;

    /// The same for text in a colour, heavier if the colour is light. The glyph comes `tinted` unless it
    /// is a colour glyph or the font already keeps glyphs in `kTints` other colours; a renderer that
    /// blends a texture as it is, faster than one that it must tint on the way, then draws it as it is.
    const Glyph& raster(char32_t cp, float x, Rgba color, int* x_out) const;

    /// The colours in which a font keeps glyphs of their own.
    static constexpr std::size_t kTints = 16;

    /// The advance width of a text, rounded up to whole pixels. Bytes that are not UTF-8 take no room.
    int measure(std::string_view utf8) const;

    /// The textures that the glyphs kept so far are drawn from.
    std::size_t texture_pages() const { return white_pages_.pages() + tinted_pages_.pages(); }

private:
    class Faces;

    struct CachedGlyph {
        Glyph glyph;
        std::vector<std::uint8_t>
            coverage;  ///< The alpha of a white glyph, from which its pictures are made.
        /// Measured and not yet rendered: most glyphs that are measured, as those of a long document, are
        /// never drawn.
        bool unrendered = false;
    };

    /// ASCII, Latin-1 and Latin Extended-A and -B are found without hashing.
    static constexpr char32_t kDirectCodePoints = 0x250;
    /// Of the glyphs in a colour, only ASCII.
    static constexpr char32_t kDirectTintedCodePoints = 0x80;

    /// The glyphs of the first `Count` code points, found without hashing. A variant's table is made when
    /// it is first needed: most fonts of a set draw few variants, and some none.
    template <char32_t Count>
    class DirectGlyphs {
    public:
        const Glyph* find(char32_t cp, int variant) const
        {
            const auto& table = tables_[variant];
            return cp < Count && table ? (*table)[cp] : nullptr;
        }

        void keep(char32_t cp, int variant, const Glyph* glyph)
        {
            if (cp >= Count)
                return;
            auto& table = tables_[variant];
            if (!table)
                table = std::make_unique<std::array<const Glyph*, Count>>();
            (*table)[cp] = glyph;
        }

        void clear() { tables_ = {}; }

    private:
        std::array<std::unique_ptr<std::array<const Glyph*, Count>>, kVariants> tables_;
    };

    /// The glyphs in one colour.
    struct Tint {
        Rgba color;
        std::unordered_map<std::uint64_t, Glyph> glyphs;
        DirectGlyphs<kDirectTintedCodePoints> direct;
    };

    const Glyph& find_or_render(char32_t cp, int variant) const;
    /// Keeps a rendered glyph: a colour one as its texture, a white one as its coverage.
    void keep(CachedGlyph& cached, const Glyph& glyph, const RgbaBitmap& bitmap) const;
    /// The kept glyph, rendered now if it was only measured.
    CachedGlyph& rendered(char32_t cp, int variant) const;
    const Glyph& in_color(char32_t cp, int variant, Rgba color) const;
    const Glyph& make_tinted(Tint& tint, char32_t cp, int variant) const;
    /// A white glyph with pixels, whose pictures are made from its coverage.
    bool paints_from_coverage(const Glyph& glyph) const;
    /// The glyph with its white texture, made now if it has none yet.
    const Glyph& white(char32_t cp, int variant) const;
    Tint* tint_of(Rgba color) const;

    std::unique_ptr<Faces> faces_;
    SDL_Renderer* renderer_ = nullptr;
    FontFace face_;
    int size_ = 0;
    int height_ = 0;
    int ascender_ = 0;
    int descender_ = 0;
    mutable std::unordered_map<std::uint64_t, CachedGlyph> glyphs_;
    mutable DirectGlyphs<kDirectCodePoints> direct_;
    mutable std::vector<std::unique_ptr<Tint>> tints_;
    mutable std::size_t last_tint_ = 0;
    /// White glyphs are drawn with a colour of the moment, and tinted ones as they are, so the two
    /// never share a texture.
    mutable GlyphAtlas white_pages_{nullptr};
    mutable GlyphAtlas tinted_pages_{nullptr};
};

/// Loads the face, if there is one, and tells standard error which face now serves `role`.
bool try_load(Font& font, const FontFace& face, int size, SDL_Renderer* renderer, std::string_view role);

/// Whether Unicode wants nothing shown for the code point when a font lacks it.
bool is_default_ignorable(char32_t cp);

}  // namespace quorvel
