#include "app/shell/window_renderer.h"

#include <algorithm>
#include <array>
#include <string>

#include <SDL3/SDL.h>

#include "foundation/text.h"

namespace quorvel::app {
namespace {

constexpr unsigned kGlRenderer = 0x1F01;

/// What the current GL context says it is drawn by; empty when there is none to ask.
std::string current_gl_renderer()
{
    using GetString = const unsigned char* (*)(unsigned);
    if (!SDL_GL_GetCurrentContext())
        return {};
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* const name = get_string ? get_string(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

bool draws_on_processor(SDL_Renderer* renderer)
{
    const std::string_view driver = SDL_GetRendererName(renderer);
    return (driver == "opengl" || driver == "opengles2") && is_processor_gl(current_gl_renderer());
}

RendererHandle software_renderer(SDL_Window* window)
{
    // The window's own pixels go to the display as they are, rather than through the same GL again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return RendererHandle(SDL_CreateRenderer(window, SDL_SOFTWARE_RENDERER));
}

}  // namespace

bool is_processor_gl(std::string_view gl_renderer)
{
    static constexpr auto kNames = std::to_array<std::string_view>(
        {"llvmpipe", "softpipe", "software rasterizer", "swrast", "gdi generic"});
    return std::ranges::any_of(
        kNames, [gl_renderer](std::string_view part) { return contains_ci(gl_renderer, part); });
}

RendererHandle create_window_renderer(SDL_Window* window)
{
    RendererHandle renderer(SDL_CreateRenderer(window, nullptr));
    const char* const chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (renderer && !(chosen && *chosen) && draws_on_processor(renderer.get())) {
        renderer.reset();
        renderer = software_renderer(window);
        // Should the software renderer fail where the other did not, the other does.
        if (!renderer)
            renderer.reset(SDL_CreateRenderer(window, nullptr));
    }
    if (renderer)
        SDL_SetRenderVSync(renderer.get(), 1);
    return renderer;
}

}  // namespace quorvel::app
