#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <SDL3/SDL_pixels.h>
#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_surface.h>

// SDL's software renderer blends a tinted ARGB8888 texture into an XRGB8888 window through a blit that
// takes each pixel apart, tints it, premultiplies it and lays it on the target one part at a time. These
// do the same arithmetic, with the tint and the premultiplying done once for each glyph and colour.
namespace quorvel::imgui_sdl3 {

/// A colour as the renderer takes it for a texture's tint: each part of 255, rounded.
struct TintBytes {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;
    bool operator==(const TintBytes&) const = default;
};

TintBytes tint_bytes(const SDL_FColor& color);

/// Whether the renderer blends a texture of its own alpha in this tint by the arithmetic that
/// `tinted_for_blend` and `blend_tinted` follow. Untinted and opaque, it takes another blit, which rounds
/// otherwise.
bool blended_as_tinted(TintBytes tint);

/// ARGB8888 pixels tinted and premultiplied as the renderer makes them before it lays them on the target.
void tinted_for_blend(std::span<const std::uint32_t> pixels, TintBytes tint,
                      std::vector<std::uint32_t>& into);

/// Lays `width` × `height` pixels made by `tinted_for_blend`, rows `pitch` pixels apart, on an XRGB8888
/// surface at `onto`, which must lie within it, as the renderer blends them: each part of the target
/// scaled by what the pixel's alpha leaves, and the pixel's part added.
void blend_tinted(const std::uint32_t* pixels, int pitch, SDL_Surface* surface, const SDL_Rect& onto);

}  // namespace quorvel::imgui_sdl3
