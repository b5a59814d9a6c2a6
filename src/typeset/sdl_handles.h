#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace quorvel {

struct SdlDeleter {
    void operator()(SDL_Renderer* renderer) const;
    void operator()(SDL_Surface* surface) const;
    void operator()(SDL_Texture* texture) const;
};

using RendererHandle = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using SurfaceHandle = std::unique_ptr<SDL_Surface, SdlDeleter>;

/// Must be released before the renderer that made it.
using TextureHandle = std::unique_ptr<SDL_Texture, SdlDeleter>;

inline constexpr int kRgbaChannels = 4;

/// Borrowed pixels with straight alpha: bytes red, green, blue, alpha, in rows from the top without padding.
struct RgbaView {
    std::span<const std::uint8_t> bytes;
    int width = 0;
    int height = 0;
};

/// Pixels laid out as in `RgbaView`, and owned.
struct RgbaBitmap {
    std::vector<std::uint8_t> bytes;
    int width = 0;
    int height = 0;

    RgbaView view() const { return {bytes, width, height}; }
};

/// Pixels laid out as in `RgbaView` that their owner gives up to a texture, which may reorder them.
struct RgbaPixels {
    std::span<std::uint8_t> bytes;
    int width = 0;
    int height = 0;

    RgbaView view() const { return {bytes, width, height}; }
};

/// Whether the renderer keeps its textures with blue first (SDL's BGRA32), and would convert pixels in the
/// order of `RgbaView` into it.
bool renderer_keeps_blue_first(SDL_Renderer* renderer);

/// A surface for reading the pixels, which must outlive it; null on failure.
SurfaceHandle wrap_surface(RgbaView pixels);

/// How a texture is sampled when it is drawn at another size.
enum class TextureScaling { Nearest, Smooth };

/// An alpha-blended texture of the pixels; null without a renderer, without pixels or on failure.
TextureHandle make_texture(SDL_Renderer* renderer, RgbaView pixels, TextureScaling scaling);

/// As `make_texture`, but where the renderer keeps its textures in another byte order the pixels are put
/// in that order where they lie, so that no converted copy of the whole picture is made; they are left in
/// either order.
TextureHandle make_texture_in_place(SDL_Renderer* renderer, RgbaPixels pixels, TextureScaling scaling);

/// An opaque texture to draw into and copy from, pixel for pixel and without blending. It has the
/// renderer's own pixel format where it can, so that the copy converts nothing. Null on failure.
TextureHandle make_drawing_texture(SDL_Renderer* renderer, int width, int height);

}  // namespace quorvel
