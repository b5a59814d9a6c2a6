/*
 * Releases SDL objects for their handles and turns pixels in memory into textures. Uploads pass
 * through a surface that borrows the pixels and a shared helper that sets blending and scaling.
 * The renderer's list of texture formats decides whether bytes are reordered first and which
 * format a drawing texture gets.
 */
#include "typeset/sdl_handles.h"

#include <utility>

#include <SDL3/SDL_render.h>

namespace quorvel {

void SdlDeleter::operator()(SDL_Renderer* renderer) const
{
    SDL_DestroyRenderer(renderer);
}

void SdlDeleter::operator()(SDL_Surface* surface) const
{
    SDL_DestroySurface(surface);
}

void SdlDeleter::operator()(SDL_Texture* texture) const
{
    SDL_DestroyTexture(texture);
}

SurfaceHandle wrap_surface(RgbaView pixels)
{
    // SDL has no read-only surface.
    auto* bytes = const_cast<std::uint8_t*>(pixels.bytes.data());
    // RGBA32 names a byte order, the same on any machine. Rows have no padding, so a picture 100
    // pixels wide has a pitch of 400 bytes.
    return SurfaceHandle(SDL_CreateSurfaceFrom(pixels.width, pixels.height, SDL_PIXELFORMAT_RGBA32, bytes,
                                               pixels.width * kRgbaChannels));
}

namespace {

bool renderer_takes(SDL_Renderer* renderer, SDL_PixelFormat format)
{
    const auto* formats = static_cast<const SDL_PixelFormat*>(SDL_GetPointerProperty(
        SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    // The list ends with the UNKNOWN format. Without a list the answer is false.
    for (; formats && *formats != SDL_PIXELFORMAT_UNKNOWN; ++formats)
        if (*formats == format)
            return true;
    return false;
}

void swap_red_and_blue(std::span<std::uint8_t> bytes)
{
    // Adding to the index, not subtracting from the size, keeps an empty span from wrapping round.
    for (std::size_t at = 0; at + 2 < bytes.size(); at += kRgbaChannels)
        std::swap(bytes[at], bytes[at + 2]);
}

TextureHandle texture_of(SDL_Renderer* renderer, SDL_Surface* surface, TextureScaling scaling)
{
    // Copies the pixels into the texture, so the surface is needed only during this call.
    TextureHandle texture(surface ? SDL_CreateTextureFromSurface(renderer, surface) : nullptr);
    if (!texture)
        return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), scaling == TextureScaling::Nearest ? SDL_SCALEMODE_NEAREST
                                                                              : SDL_SCALEMODE_LINEAR);
    return texture;
}

}  // namespace

bool renderer_keeps_blue_first(SDL_Renderer* renderer)
{
    return !renderer_takes(renderer, SDL_PIXELFORMAT_RGBA32) &&
           renderer_takes(renderer, SDL_PIXELFORMAT_BGRA32);
}

TextureHandle make_texture(SDL_Renderer* renderer, RgbaView pixels, TextureScaling scaling)
{
    if (!renderer || pixels.bytes.empty())
        return nullptr;
    // The temporary surface lives until the end of this statement, past the upload.
    return texture_of(renderer, wrap_surface(pixels).get(), scaling);
}

TextureHandle make_texture_in_place(SDL_Renderer* renderer, RgbaPixels pixels, TextureScaling scaling)
{
    if (!renderer || pixels.bytes.empty())
        return nullptr;
    if (!renderer_keeps_blue_first(renderer))
        return make_texture(renderer, pixels.view(), scaling);
    // The span refers to the owner's bytes, so the change stays after the call: red 255, 0, 0, 255
    // is left as 0, 0, 255, 255. The surface below must therefore be declared BGRA32, or red and
    // blue would change places.
    swap_red_and_blue(pixels.bytes);
    const SurfaceHandle surface(SDL_CreateSurfaceFrom(pixels.width, pixels.height, SDL_PIXELFORMAT_BGRA32,
                                                      pixels.bytes.data(), pixels.width * kRgbaChannels));
    return texture_of(renderer, surface.get(), scaling);
}

TextureHandle make_drawing_texture(SDL_Renderer* renderer, int width, int height)
{
    const auto* formats = static_cast<const SDL_PixelFormat*>(SDL_GetPointerProperty(
        SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    // The renderer names its own format first.
    const SDL_PixelFormat own =
        formats && *formats != SDL_PIXELFORMAT_UNKNOWN ? *formats : SDL_PIXELFORMAT_ARGB8888;
    TextureHandle texture(SDL_CreateTexture(renderer, own, SDL_TEXTUREACCESS_TARGET, width, height));
    // A second try with a common format, skipped if that is the one that just failed.
    if (!texture && own != SDL_PIXELFORMAT_ARGB8888)
        texture.reset(
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (texture) {
        // Copies replace what lies beneath, whatever alpha the texture holds.
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture.get(), SDL_SCALEMODE_NEAREST);
    }
    return texture;
}

}  // namespace quorvel
