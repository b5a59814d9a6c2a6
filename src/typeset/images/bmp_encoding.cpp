#include "typeset/images/bmp_encoding.h"

#include <cstddef>
#include <memory>

#include <SDL3/SDL_iostream.h>
#include <SDL3/SDL_surface.h>

namespace quorvel {
namespace {

struct StreamCloser {
    void operator()(SDL_IOStream* stream) const { SDL_CloseIO(stream); }
};

}  // namespace

std::optional<std::string> encode_bmp(RgbaView pixels)
{
    const SurfaceHandle surface = wrap_surface(pixels);
    const std::unique_ptr<SDL_IOStream, StreamCloser> stream(SDL_IOFromDynamicMem());
    if (!surface || !stream || !SDL_SaveBMP_IO(surface.get(), stream.get(), false))
        return std::nullopt;
    const void* bytes = SDL_GetPointerProperty(SDL_GetIOProperties(stream.get()),
                                               SDL_PROP_IOSTREAM_DYNAMIC_MEMORY_POINTER, nullptr);
    // The stream tells where its bytes lie through its properties, which SDL may have failed to keep.
    if (!bytes)
        return std::nullopt;
    return std::string(static_cast<const char*>(bytes),
                       static_cast<std::size_t>(SDL_GetIOSize(stream.get())));
}

}  // namespace quorvel
