#include "ui/core/glyph_copies.h"

#include <cstring>
#include <functional>
#include <utility>

#include <SDL3/SDL.h>

namespace quorvel::imgui_sdl3 {
namespace {

/// Past this many glyphs the rest are drawn as the renderer draws them: the atlas holds far fewer sizes.
constexpr std::size_t kMostKept = 4096;

/// Beyond this, a coordinate is not one of a window's.
constexpr float kFar = 1e6F;

/// The tints of a glyph kept: the chrome draws its text in a few colours, and a colour fading in or out
/// would otherwise keep one for each step.
constexpr std::size_t kMostTints = 6;

/// The pixels of the renderer's target, where it keeps them in ARGB8888, the format whose blit
/// `blend_tinted` follows; none otherwise.
std::vector<std::uint32_t> pixels_of_target(SDL_Renderer* renderer)
{
    std::vector<std::uint32_t> pixels;
    SurfaceHandle read(SDL_RenderReadPixels(renderer, nullptr));
    if (!read || read->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(read.get()))
        return pixels;
    pixels.resize(static_cast<std::size_t>(read->w) * static_cast<std::size_t>(read->h));
    const auto* row = static_cast<const std::byte*>(read->pixels);
    for (int y = 0; y < read->h; ++y, row += read->pitch)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(read->w), row,
                    static_cast<std::size_t>(read->w) * sizeof(std::uint32_t));
    return pixels;
}

bool same_color(const SDL_FColor& one, const SDL_FColor& other)
{
    return std::memcmp(&one, &other, sizeof one) == 0;
}

}  // namespace

std::size_t GlyphCopies::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = 0;
    for (const int part : {key.from_x, key.from_y, key.from_w, key.from_h, key.width, key.height})
        hash = hash * 1'000'003U ^ std::hash<int>{}(part);
    return hash;
}

bool GlyphCopies::drawn_as_given(SDL_Renderer* renderer)
{
    SDL_Rect viewport{};
    float scale_x = 0;
    float scale_y = 0;
    SDL_RendererLogicalPresentation presentation = SDL_LOGICAL_PRESENTATION_DISABLED;
    // A view moved by whole pixels, as a bar's picture is painted through, moves the rounded glyph and the
    // copy alike.
    return SDL_GetRenderViewport(renderer, &viewport) && SDL_GetRenderScale(renderer, &scale_x, &scale_y) &&
           scale_x == 1 && scale_y == 1 &&
           SDL_GetRenderLogicalPresentation(renderer, nullptr, nullptr, &presentation) &&
           presentation == SDL_LOGICAL_PRESENTATION_DISABLED;
}

bool GlyphCopies::rectangle_at(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> indices,
                               std::size_t at, const SDL_Rect& clip, Key& key, SDL_FRect& onto) const
{
    // ImGui writes a glyph as its corners clockwise from the top left, in two triangles that share the
    // first and third.
    const ImDrawIdx* corner = &indices[at];
    if (corner[3] != corner[0] || corner[4] != corner[2] || corner[5] == corner[0] ||
        corner[5] == corner[1] || corner[5] == corner[2] || corner[1] == corner[0] || corner[1] == corner[2])
        return false;
    const SDL_Vertex& top_left = vertices[corner[0]];
    const SDL_Vertex& top_right = vertices[corner[1]];
    const SDL_Vertex& bottom_right = vertices[corner[2]];
    const SDL_Vertex& bottom_left = vertices[corner[5]];
    const SDL_FPoint low = top_left.position;
    const SDL_FPoint high = bottom_right.position;
    const SDL_FPoint uv_low = top_left.tex_coord;
    const SDL_FPoint uv_high = bottom_right.tex_coord;
    const bool rectangle = top_right.position.x == high.x && top_right.position.y == low.y &&
                           bottom_left.position.x == low.x && bottom_left.position.y == high.y &&
                           top_right.tex_coord.x == uv_high.x && top_right.tex_coord.y == uv_low.y &&
                           bottom_left.tex_coord.x == uv_low.x && bottom_left.tex_coord.y == uv_high.y &&
                           high.x > low.x && high.y > low.y && uv_high.x > uv_low.x && uv_high.y > uv_low.y;
    if (!rectangle || !same_color(top_left.color, top_right.color) ||
        !same_color(top_left.color, bottom_right.color) || !same_color(top_left.color, bottom_left.color))
        return false;
    // The renderer keeps whole pixels of both rectangles, cut toward zero, the atlas's as it reckons them
    // from the corners' texture coordinates.
    const float from_x = uv_low.x * atlas_width_;
    const float from_y = uv_low.y * atlas_height_;
    const float from_w = uv_high.x * atlas_width_ - from_x;
    const float from_h = uv_high.y * atlas_height_ - from_y;
    const float width = high.x - low.x;
    const float height = high.y - low.y;
    if (low.x < 0 || low.y < 0 || width < 1 || height < 1 || from_w < 1 || from_h < 1 ||
        !(high.x < kFar && high.y < kFar && uv_high.x <= 1 && uv_high.y <= 1))
        return false;
    key = {static_cast<int>(from_x), static_cast<int>(from_y), static_cast<int>(from_w),
           static_cast<int>(from_h), static_cast<int>(width),  static_cast<int>(height)};
    // An unscaled glyph the renderer blits as it is; one cut by the clip it shrinks from a part of the atlas
    // that it reckons anew.
    const SDL_Rect place{static_cast<int>(low.x), static_cast<int>(low.y), key.width, key.height};
    if ((key.from_w == key.width && key.from_h == key.height) || !contains(clip, place))
        return false;
    onto = {low.x, low.y, width, height};
    return true;
}

void GlyphCopies::use(SDL_Renderer* renderer, SDL_Texture* atlas)
{
    if (renderer == renderer_ && atlas == atlas_)
        return;
    kept_.clear();
    renderer_ = renderer;
    atlas_ = atlas;
    SDL_GetTextureSize(atlas, &atlas_width_, &atlas_height_);
}

std::optional<RenderedWindow> GlyphCopies::window_of(SDL_Renderer* renderer)
{
    std::optional<RenderedWindow> window = rendered_window(renderer);
    if (window && (window->surface->format != SDL_PIXELFORMAT_XRGB8888 || SDL_MUSTLOCK(window->surface)))
        window.reset();
    return window;
}

const std::vector<std::uint32_t>& GlyphCopies::tinted(Kept& glyph, TintBytes tint)
{
    for (const Tinted& kept : glyph.tints)
        if (kept.tint == tint)
            return kept.pixels;
    std::vector<std::uint32_t>& into = glyph.tints.size() < kMostTints
                                           ? glyph.tints.emplace_back(Tinted{.tint = tint}).pixels
                                           : tinted_once_;
    tinted_for_blend(glyph.pixels, tint, into);
    return into;
}

void GlyphCopies::draw_copy(SDL_Renderer* renderer, Kept& glyph, const Key& key, const SDL_FRect& onto,
                            const SDL_FColor& color, const RenderedWindow* window, bool& queued)
{
    const TintBytes tint = tint_bytes(color);
    if (window && !glyph.pixels.empty() && blended_as_tinted(tint)) {
        // The renderer keeps whole pixels of its rectangles, cut toward zero.
        const SDL_Rect place{static_cast<int>(onto.x) + window->origin.x,
                             static_cast<int>(onto.y) + window->origin.y, key.width, key.height};
        SDL_Rect shown{};
        if (!SDL_GetRectIntersection(&place, &window->clip, &shown))
            return;
        if (std::exchange(queued, false))
            SDL_FlushRenderer(renderer);
        const std::vector<std::uint32_t>& pixels = tinted(glyph, tint);
        const std::size_t first =
            static_cast<std::size_t>(shown.y - place.y) * static_cast<std::size_t>(key.width) +
            static_cast<std::size_t>(shown.x - place.x);
        blend_tinted(pixels.data() + first, key.width, window->surface, shown);
        return;
    }
    SDL_Texture* const copy = glyph.texture.get();
    SDL_SetTextureColorModFloat(copy, color.r, color.g, color.b);
    SDL_SetTextureAlphaModFloat(copy, color.a);
    const SDL_FRect whole{0, 0, static_cast<float>(key.width), static_cast<float>(key.height)};
    SDL_RenderTexture(renderer, copy, &whole, &onto);
    queued = true;
}

GlyphCopies::Kept* GlyphCopies::copy_of(SDL_Renderer* renderer, SDL_Texture* atlas, const Key& key)
{
    if (const auto found = kept_.find(key); found != kept_.end())
        return &found->second;
    if (kept_.size() >= kMostKept)
        return nullptr;
    const auto format = static_cast<SDL_PixelFormat>(
        SDL_GetNumberProperty(SDL_GetTextureProperties(atlas), SDL_PROP_TEXTURE_FORMAT_NUMBER, 0));
    TextureHandle copy(SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, key.width, key.height));
    if (!copy)
        return nullptr;
    // Shrunk without blending or tint, the glyph is what the renderer makes of it before it blends it.
    SDL_Texture* const target = SDL_GetRenderTarget(renderer);
    SDL_BlendMode blending = SDL_BLENDMODE_BLEND;
    SDL_ScaleMode scaling = SDL_SCALEMODE_LINEAR;
    float red = 1;
    float green = 1;
    float blue = 1;
    float alpha = 1;
    SDL_GetTextureBlendMode(atlas, &blending);
    SDL_GetTextureScaleMode(atlas, &scaling);
    SDL_GetTextureColorModFloat(atlas, &red, &green, &blue);
    SDL_GetTextureAlphaModFloat(atlas, &alpha);
    SDL_SetTextureBlendMode(atlas, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorModFloat(atlas, 1, 1, 1);
    SDL_SetTextureAlphaModFloat(atlas, 1);
    const bool made = SDL_SetRenderTarget(renderer, copy.get());
    std::vector<std::uint32_t> pixels;
    if (made) {
        const SDL_FRect from{static_cast<float>(key.from_x), static_cast<float>(key.from_y),
                             static_cast<float>(key.from_w), static_cast<float>(key.from_h)};
        const SDL_FRect whole_copy{0, 0, static_cast<float>(key.width), static_cast<float>(key.height)};
        SDL_RenderTexture(renderer, atlas, &from, &whole_copy);
        // Only a glyph that the renderer blends as it is kept may be blended by its arithmetic.
        if (blending == SDL_BLENDMODE_BLEND)
            pixels = pixels_of_target(renderer);
    }
    SDL_SetRenderTarget(renderer, target);
    SDL_SetTextureBlendMode(atlas, blending);
    SDL_SetTextureColorModFloat(atlas, red, green, blue);
    SDL_SetTextureAlphaModFloat(atlas, alpha);
    if (!made)
        return nullptr;
    SDL_SetTextureBlendMode(copy.get(), blending);
    SDL_SetTextureScaleMode(copy.get(), scaling);
    return &kept_.emplace(key, Kept{.texture = std::move(copy), .pixels = std::move(pixels)}).first->second;
}

}  // namespace quorvel::imgui_sdl3
