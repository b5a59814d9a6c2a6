#include "typeset/fonts/font.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <unordered_map>
#include <utility>

#include <freetype/freetype.h>
#include <freetype/ftglyph.h>
#include <freetype/ftmodapi.h>
#include <freetype/ftoutln.h>

#include "foundation/numbers.h"
#include "foundation/utf8.h"
#include "typeset/code_point_range.h"
#include "typeset/fonts/fallback_faces.h"
#include "typeset/fonts/freetype_handles.h"
#include "typeset/fonts/glyph_bitmaps.h"

namespace quorvel {
namespace {

constexpr CodePointRange kDefaultIgnorable[] = {
    {0x00AD},           {0x034F},           {0x061C},         {0x115F, 0x1160}, {0x17B4, 0x17B5},
    {0x180B, 0x180F},   {0x200B, 0x200F},   {0x202A, 0x202E}, {0x2060, 0x206F}, {0x3164},
    {0xFE00, 0xFE0F},   {0xFEFF},           {0xFFA0},         {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

constexpr CodePointRange kDeleteAndC1Controls{0x7F, 0x9F};

/// A text of many characters, such as Chinese, would otherwise keep an outline of each while only those
/// of the moment are asked for again at another phase.
constexpr std::size_t kKeptOutlines = 2048;

/// Whether text of this colour is brighter than mid grey, by the luminance weights of sRGB.
bool is_light(Rgba color)
{
    return 2126 * color.r + 7152 * color.g + 722 * color.b > 128 * 10'000;
}

/// Where a pen at `x` draws: the variant of its phase, and the whole pixel from which it counts.
struct PenPlace {
    int variant = 0;
    int whole = 0;
};

PenPlace pen_place(float x, bool light)
{
    const float whole = std::floor(x);
    const int quarters = saturate<int>((x - whole) * Font::kPhases + 0.5f);
    return {quarters % Font::kPhases + (light ? Font::kPhases : 0),
            saturating_add(saturate<int>(whole), quarters / Font::kPhases)};
}

std::vector<std::uint8_t> alpha_of(const RgbaBitmap& bitmap)
{
    std::vector<std::uint8_t> alpha;
    alpha.reserve(bitmap.bytes.size() / kRgbaChannels);
    for (std::size_t at = kRgbaChannels - 1; at < bitmap.bytes.size(); at += kRgbaChannels)
        alpha.push_back(bitmap.bytes[at]);
    return alpha;
}

RgbaBitmap tinted_bitmap(const std::vector<std::uint8_t>& coverage, int width, int height, Rgba color)
{
    RgbaBitmap bitmap{.bytes = std::vector<std::uint8_t>(coverage.size() * kRgbaChannels),
                      .width = width,
                      .height = height};
    std::uint8_t* pixel = bitmap.bytes.data();
    for (const std::uint8_t alpha : coverage) {
        pixel[0] = color.r;
        pixel[1] = color.g;
        pixel[2] = color.b;
        pixel[3] = static_cast<std::uint8_t>(alpha * color.a / Rgba::kOpaque);
        pixel += kRgbaChannels;
    }
    return bitmap;
}

/// A glyph before its pixels have become a texture.
struct RenderedGlyph {
    Glyph glyph;
    RgbaBitmap bitmap;
    /// The face lists the character but could not read its glyph, as when its file was emptied or written
    /// over since it was opened: another face is to be asked.
    bool unreadable = false;
    /// Only measured: the glyph has its size and place, and its pixels are rendered when it is drawn.
    bool measured_only = false;
};

/// Whether the pixels of a glyph are wanted now, or only its size and place.
enum class Pixels : std::uint8_t { now, when_drawn };

/// Rounds FreeType's 64ths of a pixel down.
int whole_pixels(FT_Pos length)
{
    return static_cast<int>(length >> 6);
}

std::string describe(const FontFace& face)
{
    return face.index == 0 ? face.path : face.path + " (face " + std::to_string(face.index) + ")";
}

void enable_stem_darkening(const LibraryHandle& library)
{
    const FT_Bool no_stem_darkening = false;
    for (const char* module : {"autofitter", "cff", "type1", "t1cid"})
        FT_Property_Set(library.get(), module, "no-stem-darkening", &no_stem_darkening);
}

/// A colour glyph's size and place, scaled from its strike to the font's size as its pixels are.
Glyph color_glyph_place(const FT_GlyphSlotRec& slot, float scale)
{
    const auto scaled = [scale](FT_Pos length) {
        return static_cast<int>(std::lround(scale * static_cast<float>(length)));
    };
    const bool empty = slot.bitmap.width == 0 || slot.bitmap.rows == 0;
    return {.w = empty ? 0 : std::max(1, scaled(slot.bitmap.width)),
            .h = empty ? 0 : std::max(1, scaled(slot.bitmap.rows)),
            .left = scaled(slot.bitmap_left),
            .top = scaled(slot.bitmap_top),
            .advance = scaled(slot.advance.x),
            .color = true};
}

RenderedGlyph color_glyph(const FT_GlyphSlotRec& slot, float scale)
{
    return {color_glyph_place(slot, scale), color_glyph_bitmap(slot.bitmap, scale)};
}

/// How far the pen moves past a glyph just loaded into its face's slot.
int pen_advance(const FT_GlyphSlotRec& slot)
{
    // The unhinted advance, in 16.16 fixed point, keeps the spacing even at every size.
    return static_cast<int>(FT_IS_SCALABLE(slot.face) ? (slot.linearHoriAdvance + 512) >> 10
                                                      : slot.advance.x);
}

RenderedGlyph coverage_glyph(const FT_GlyphSlotRec& slot, bool light)
{
    return {{.left = slot.bitmap_left, .top = slot.bitmap_top, .advance = pen_advance(slot)},
            coverage_glyph_bitmap(slot.bitmap, coverage_curve(light))};
}

/// How far right of the pen a phase draws, in 64ths of a pixel.
FT_Pos phase_shift(int variant)
{
    return variant % Font::kPhases * kAdvanceUnitsPerPixel / Font::kPhases;
}

/// A character's outline as its face loaded and hinted it. Hinting and loading are the same for every
/// phase, so each phase only moves a copy of the outline before rendering it.
struct LoadedOutline {
    GlyphHandle outline;  ///< Null where the face gave none, as for a bitmap or on an error.
    int advance = 0;
};

LoadedOutline load_outline(FT_Face face, char32_t cp)
{
    if (FT_Load_Char(face, cp, FT_LOAD_TARGET_LIGHT) != FT_Err_Ok ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};
    FT_Glyph outline = nullptr;
    if (FT_Get_Glyph(face->glyph, &outline) != FT_Err_Ok)
        return {};
    return {GlyphHandle(outline), pen_advance(*face->glyph)};
}

RenderedGlyph render_outline(const LoadedOutline& loaded, int variant)
{
    FT_Glyph copy = nullptr;
    if (FT_Glyph_Copy(loaded.outline.get(), &copy) != FT_Err_Ok)
        return {};
    const GlyphHandle moved(copy);
    FT_Vector shift{phase_shift(variant), 0};
    FT_Glyph_Transform(moved.get(), nullptr, &shift);
    FT_Glyph rendered = moved.get();
    if (FT_Glyph_To_Bitmap(&rendered, FT_RENDER_MODE_LIGHT, nullptr, false) != FT_Err_Ok)
        return {};
    const GlyphHandle bitmap_glyph(rendered);
    const auto& bitmap = *reinterpret_cast<const FT_BitmapGlyphRec*>(rendered);
    return {{.left = bitmap.left, .top = bitmap.top, .advance = loaded.advance},
            coverage_glyph_bitmap(bitmap.bitmap, coverage_curve(variant >= Font::kPhases))};
}

/// The face from which a character is taken, and how.
struct GlyphSource {
    FT_Face face = nullptr;
    float scale = 1;
    bool allow_color = true;
};

RenderedGlyph render_glyph(GlyphSource source, char32_t cp, int variant)
{
    const bool in_color = source.allow_color && FT_HAS_COLOR(source.face);
    if (FT_Load_Char(source.face, cp, FT_LOAD_TARGET_LIGHT | (in_color ? FT_LOAD_COLOR : 0)) != FT_Err_Ok)
        return {.unreadable = true};
    FT_GlyphSlotRec& slot = *source.face->glyph;
    if (slot.format == FT_GLYPH_FORMAT_OUTLINE)
        FT_Outline_Translate(&slot.outline, phase_shift(variant), 0);
    if (slot.format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(&slot, FT_RENDER_MODE_LIGHT) != FT_Err_Ok)
        return {};
    if (slot.bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
        return color_glyph(slot, source.scale);
    return coverage_glyph(slot, variant >= Font::kPhases);
}

/// Hinting sets the size and place of the bitmap that rendering would make, so a glyph is measured
/// without rendering it; one that is neither an outline nor a colour bitmap is rendered.
RenderedGlyph measure_glyph(GlyphSource source, char32_t cp)
{
    const bool in_color = source.allow_color && FT_HAS_COLOR(source.face);
    // A colour bitmap's size is read from its header, without decoding its picture.
    if (FT_Load_Char(source.face, cp,
                     FT_LOAD_TARGET_LIGHT | (in_color ? FT_LOAD_COLOR | FT_LOAD_BITMAP_METRICS_ONLY : 0)) !=
        FT_Err_Ok)
        return {.unreadable = true};
    const FT_GlyphSlotRec& slot = *source.face->glyph;
    if (in_color && slot.format == FT_GLYPH_FORMAT_BITMAP && slot.bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
        return {.glyph = color_glyph_place(slot, source.scale), .measured_only = true};
    if (in_color || slot.format != FT_GLYPH_FORMAT_OUTLINE)
        return render_glyph(source, cp, 0);
    return {.glyph = {.w = static_cast<int>(slot.bitmap.width),
                      .h = static_cast<int>(slot.bitmap.rows),
                      .left = slot.bitmap_left,
                      .top = slot.bitmap_top,
                      .advance = pen_advance(slot)},
            .measured_only = true};
}

RenderedGlyph missing_glyph(const Font& font, char32_t cp, Pixels pixels)
{
    const BitmapSize box = missing_glyph_size(cp, font.size());
    const int bearing = std::max(1, font.size() / 16);
    RenderedGlyph missing{.glyph = {.w = box.width,
                                    .h = box.height,
                                    .left = bearing,
                                    .top = (font.ascender() + font.descender() + box.height) / 2,
                                    .advance = (box.width + 2 * bearing) * kAdvanceUnitsPerPixel},
                          .measured_only = pixels == Pixels::when_drawn};
    if (pixels == Pixels::now)
        missing.bitmap = missing_glyph_bitmap(cp, font.size());
    return missing;
}

/// The width of a glyph's rectangle in its texture, widened to whole runs of the blend.
int blend_width(int width, int height)
{
    return width > 0 && height > 0 ? (width + kBlendRun - 1) / kBlendRun * kBlendRun : width;
}

}  // namespace

/// All that a loaded font holds of FreeType.
class Font::Faces {
public:
    Faces(LibraryHandle library, FaceHandle own, const FontFace& source)
        : library_(std::move(library)), own_(std::move(own)), fallbacks_(library_, source)
    {
    }

    const FT_Size_Metrics& set_size(int size)
    {
        FT_Set_Pixel_Sizes(own_.get(), 0, static_cast<FT_UInt>(std::max(size, 0)));
        fallbacks_.set_size(size);
        return own_->size->metrics;
    }

    /// The same few characters are asked for again and again, such as the mark at the end of a cut line.
    bool has_glyph(char32_t cp) const
    {
        if (coverage_.size() >= kKeptOutlines && !coverage_.contains(cp))
            coverage_.clear();
        const auto [place, is_new] = coverage_.try_emplace(cp);
        if (is_new)
            place->second = FT_Get_Char_Index(own_.get(), cp) != 0;
        return place->second;
    }

    /// The glyph from the first face that has it. Only the unmoved dark variant can be measured alone,
    /// since the bitmap that hinting sizes is the one at the pen's own place.
    RenderedGlyph render(const Font& font, char32_t cp, int variant, Pixels pixels)
    {
        if (cp < U' ')
            return render_from({own_.get()}, cp, variant, pixels);
        if (has_glyph(cp))
            if (RenderedGlyph own = render_from({own_.get()}, cp, variant, pixels); !own.unreadable)
                return own;
        if (is_default_ignorable(cp))
            return {};
        if (const FallbackFace* fallback = fallbacks_.find(cp))
            if (RenderedGlyph borrowed = render_from(
                    {fallback->face.get(), fallback->scale, !fallback->svg_only}, cp, variant, pixels);
                !borrowed.unreadable)
                return borrowed;
        if (kDeleteAndC1Controls.contains(cp))
            return render_from({own_.get()}, cp, variant, pixels);
        return missing_glyph(font, cp, pixels);
    }

    /// Outlines change with the size.
    void forget_outlines() { outlines_.clear(); }

private:
    /// A character always comes from the same face, so its outline is kept under the character alone.
    RenderedGlyph render_from(GlyphSource source, char32_t cp, int variant, Pixels pixels)
    {
        if (pixels == Pixels::when_drawn)
            return measure_glyph(source, cp);
        if (source.allow_color && FT_HAS_COLOR(source.face))
            return render_glyph(source, cp, variant);
        if (outlines_.size() >= kKeptOutlines && !outlines_.contains(cp))
            outlines_.clear();
        const auto [place, is_new] = outlines_.try_emplace(cp);
        if (is_new)
            place->second = load_outline(source.face, cp);
        return place->second.outline ? render_outline(place->second, variant)
                                     : render_glyph(source, cp, variant);
    }

    LibraryHandle library_;
    FaceHandle own_;
    mutable std::unordered_map<char32_t, bool> coverage_;
    FallbackFaces fallbacks_;
    std::unordered_map<char32_t, LoadedOutline> outlines_;
};

Font::Font() = default;
Font::~Font() = default;

bool Font::load(const FontFace& face, int size, SDL_Renderer* renderer)
{
    drop_cache();
    faces_.reset();
    renderer_ = renderer;
    white_pages_ = GlyphAtlas(renderer);
    tinted_pages_ = GlyphAtlas(renderer);
    face_ = face;

    LibraryHandle library = open_freetype();
    if (!library) {
        std::cerr << "FreeType init failed\n";
        return false;
    }
    enable_stem_darkening(library);
    FaceHandle own = open_face(library, face_);
    if (!own) {
        std::cerr << "Failed to load font: " << describe(face_) << '\n';
        return false;
    }
    faces_ = std::make_unique<Faces>(std::move(library), std::move(own), face_);
    set_size(size);
    return true;
}

void Font::set_size(int size)
{
    if (!loaded())
        return;
    drop_cache();
    const FT_Size_Metrics& metrics = faces_->set_size(size);
    size_ = size;
    height_ = whole_pixels(metrics.height);
    ascender_ = whole_pixels(metrics.ascender);
    descender_ = whole_pixels(metrics.descender);
}

bool Font::has_glyph(char32_t cp) const
{
    return loaded() && faces_->has_glyph(cp);
}

void Font::drop_cache()
{
    if (faces_)
        faces_->forget_outlines();
    tints_.clear();
    direct_.clear();
    glyphs_.clear();
    white_pages_.clear();
    tinted_pages_.clear();
}

const Glyph& Font::raster(char32_t cp, float x, bool light, int* x_out) const
{
    const PenPlace pen = pen_place(x, light);
    const Glyph& glyph = white(cp, pen.variant);
    *x_out = saturating_add(pen.whole, glyph.left);
    return glyph;
}

const Glyph& Font::raster(char32_t cp, float x, Rgba color, int* x_out) const
{
    const PenPlace pen = pen_place(x, is_light(color));
    const Glyph& glyph = in_color(cp, pen.variant, color);
    *x_out = saturating_add(pen.whole, glyph.left);
    return glyph;
}

const Glyph& Font::in_color(char32_t cp, int variant, Rgba color) const
{
    Tint* tint = tint_of(color);
    if (!tint)
        return white(cp, variant);
    if (const Glyph* known = tint->direct.find(cp, variant))
        return *known;
    const Glyph& glyph = make_tinted(*tint, cp, variant);
    tint->direct.keep(cp, variant, &glyph);
    return glyph;
}

const Glyph& Font::make_tinted(Tint& tint, char32_t cp, int variant) const
{
    if (this->variant(cp, variant).color)
        return white(cp, variant);
    if (!paints_from_coverage(this->variant(cp, variant)))
        return this->variant(cp, variant);
    const CachedGlyph& cached = rendered(cp, variant);
    const Glyph& measured = cached.glyph;
    // Rendered from a file written over since it was measured, it may have become a colour glyph.
    if (!paints_from_coverage(measured))
        return white(cp, variant);
    const std::uint64_t key = std::uint64_t{cp} * kVariants + variant;
    const auto [place, is_new] = tint.glyphs.try_emplace(key);
    Glyph& glyph = place->second;
    if (is_new) {
        const AtlasPlace kept = tinted_pages_.add(
            tinted_bitmap(cached.coverage, measured.texture_w, measured.h, tint.color).view());
        // Where the tint cannot be kept, the white glyph is tinted on the way.
        glyph = kept.texture ? measured : white(cp, variant);
        if (kept.texture) {
            glyph.texture = kept.texture;
            glyph.surface = kept.surface;
            glyph.texture_x = kept.x;
            glyph.texture_y = kept.y;
            glyph.tinted = true;
        }
    }
    return glyph;
}

bool Font::paints_from_coverage(const Glyph& glyph) const
{
    return renderer_ && !glyph.color && glyph.texture_w > 0 && glyph.h > 0;
}

const Glyph& Font::white(char32_t cp, int variant) const
{
    const Glyph& measured = this->variant(cp, variant);
    if (measured.texture || !renderer_ || !measured.inked())
        return measured;
    auto& [glyph, coverage, unrendered] = rendered(cp, variant);
    if (glyph.texture || !paints_from_coverage(glyph))
        return glyph;
    const AtlasPlace kept =
        white_pages_.add(tinted_bitmap(coverage, glyph.texture_w, glyph.h, Rgba{255, 255, 255}).view());
    glyph.texture = kept.texture;
    glyph.surface = kept.surface;
    glyph.texture_x = kept.x;
    glyph.texture_y = kept.y;
    return glyph;
}

Font::Tint* Font::tint_of(Rgba color) const
{
    if (last_tint_ < tints_.size() && tints_[last_tint_]->color == color)
        return tints_[last_tint_].get();
    for (std::size_t at = 0; at < tints_.size(); ++at) {
        if (tints_[at]->color == color) {
            last_tint_ = at;
            return tints_[at].get();
        }
    }
    if (tints_.size() == kTints || !renderer_)
        return nullptr;
    last_tint_ = tints_.size();
    return tints_.emplace_back(std::make_unique<Tint>(Tint{.color = color})).get();
}

int Font::measure(std::string_view utf8) const
{
    std::int64_t advance = 0;
    while (!utf8.empty()) {
        const Utf8Char character = utf8_decode(utf8);
        if (character.valid)
            advance += glyph(character.code_point).advance;
        utf8.remove_prefix(character.size);
    }
    return saturate<int>((advance + kAdvanceUnitsPerPixel - 1) / kAdvanceUnitsPerPixel);
}

const Glyph& Font::find_or_render(char32_t cp, int variant) const
{
    const auto [place, is_new] = glyphs_.try_emplace(std::uint64_t{cp} * kVariants + variant);
    CachedGlyph& cached = place->second;
    if (is_new && loaded()) {
        const RenderedGlyph found =
            faces_->render(*this, cp, variant, variant == 0 ? Pixels::when_drawn : Pixels::now);
        if (found.measured_only) {
            cached.glyph = found.glyph;
            cached.glyph.texture_w = blend_width(found.glyph.w, found.glyph.h);
            cached.unrendered = renderer_ && cached.glyph.inked();
        } else {
            keep(cached, found.glyph, found.bitmap);
        }
    }
    direct_.keep(cp, variant, &cached.glyph);
    return cached.glyph;
}

void Font::keep(CachedGlyph& cached, const Glyph& glyph, const RgbaBitmap& bitmap) const
{
    const RgbaBitmap padded = padded_to_blend_runs(bitmap);
    cached.glyph = glyph;
    cached.coverage.clear();
    // A colour glyph is drawn as it is, and is kept at once; a white one is kept as its coverage, from
    // which its white and tinted pictures are made when it is first drawn so.
    if (glyph.color) {
        const AtlasPlace kept = white_pages_.add(padded.view());
        cached.glyph.texture = kept.texture;
        cached.glyph.surface = kept.surface;
        cached.glyph.texture_x = kept.x;
        cached.glyph.texture_y = kept.y;
    } else if (renderer_ && !padded.bytes.empty()) {
        cached.coverage = alpha_of(padded);
    }
    cached.glyph.w = bitmap.width;
    cached.glyph.h = bitmap.height;
    cached.glyph.texture_w = padded.width;
}

Font::CachedGlyph& Font::rendered(char32_t cp, int variant) const
{
    CachedGlyph& cached = glyphs_.at(std::uint64_t{cp} * kVariants + variant);
    if (!cached.unrendered)
        return cached;
    cached.unrendered = false;
    const RenderedGlyph found = faces_->render(*this, cp, variant, Pixels::now);
    // The pixels come from the file as it is now. Text was laid out with the advance measured, which it
    // keeps; should the file have been written over since, the pixels' own size and place are drawn.
    const int advance = cached.glyph.advance;
    keep(cached, found.glyph, found.bitmap);
    cached.glyph.advance = advance;
    return cached;
}

bool try_load(Font& font, const FontFace& face, int size, SDL_Renderer* renderer, std::string_view role)
{
    if (face.empty() || !font.load(face, size, renderer))
        return false;
    std::cerr << "font " << role << ": " << describe(face) << " @ " << size << " px\n";
    return true;
}

bool is_default_ignorable(char32_t cp)
{
    return in_ranges(cp, kDefaultIgnorable);
}

}  // namespace quorvel
