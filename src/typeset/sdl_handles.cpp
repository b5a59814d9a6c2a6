#include "typeset/sdl_handles.h"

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
    return SurfaceHandle(SDL_CreateSurfaceFrom(pixels.width, pixels.height, SDL_PIXELFORMAT_RGBA32, bytes,
                                               pixels.width * kRgbaChannels));
}

TextureHandle make_texture(SDL_Renderer* renderer, RgbaView pixels, TextureScaling scaling)
{
    if (!renderer || pixels.bytes.empty())
        return nullptr;
    const SurfaceHandle surface = wrap_surface(pixels);
    TextureHandle texture(surface ? SDL_CreateTextureFromSurface(renderer, surface.get()) : nullptr);
    if (!texture)
        return nullptr;
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture.get(), scaling == TextureScaling::Nearest ? SDL_SCALEMODE_NEAREST
                                                                              : SDL_SCALEMODE_LINEAR);
    return texture;
}

TextureHandle make_drawing_texture(SDL_Renderer* renderer, int width, int height)
{
    const auto* formats = static_cast<const SDL_PixelFormat*>(SDL_GetPointerProperty(
        SDL_GetRendererProperties(renderer), SDL_PROP_RENDERER_TEXTURE_FORMATS_POINTER, nullptr));
    // The renderer names its own format first.
    const SDL_PixelFormat own =
        formats && *formats != SDL_PIXELFORMAT_UNKNOWN ? *formats : SDL_PIXELFORMAT_ARGB8888;
    TextureHandle texture(SDL_CreateTexture(renderer, own, SDL_TEXTUREACCESS_TARGET, width, height));
    if (!texture && own != SDL_PIXELFORMAT_ARGB8888)
        texture.reset(
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
    if (texture) {
        SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture.get(), SDL_SCALEMODE_NEAREST);
    }
    return texture;
}

}  // namespace quorvel
