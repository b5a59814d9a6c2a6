#include "app/shell/window_renderer.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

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

/// The software renderer has no blank to wait for, and SDL would stand one in by sleeping after each
/// frame it presents, which holds back only the next key; the main loop keeps to the display's rate.
RendererHandle with_vertical_sync(RendererHandle renderer)
{
    if (renderer && SDL_strcmp(SDL_GetRendererName(renderer.get()), SDL_SOFTWARE_RENDERER) != 0)
        SDL_SetRenderVSync(renderer.get(), 1);
    return renderer;
}

/// Where this system shows its cards, if it shows them as devices.
std::optional<DeviceFolders> system_devices()
{
#ifdef __linux__
    // A card's GL and Vulkan reach it through a render node, or through the control device of a driver
    // that keeps to devices of its own; a display without a card has neither.
    return DeviceFolders{"/dev/dri", "/dev/nvidiactl"};
#else
    return std::nullopt;
#endif
}

}  // namespace

bool is_processor_gl(std::string_view gl_renderer)
{
    static constexpr auto kNames = std::to_array<std::string_view>(
        {"llvmpipe", "softpipe", "software rasterizer", "swrast", "gdi generic"});
    return std::ranges::any_of(
        kNames, [gl_renderer](std::string_view part) { return contains_ci(gl_renderer, part); });
}

bool offers_graphics_card(const DeviceFolders& devices)
{
    std::error_code error;
    for (std::filesystem::directory_iterator entry(devices.render_nodes, error), end; !error && entry != end;
         entry.increment(error))
        if (entry->path().filename().string().starts_with("renderD"))
            return true;
    return !devices.card_control.empty() && std::filesystem::exists(devices.card_control, error);
}

RendererHandle create_window_renderer(SDL_Window* window)
{
    const char* const named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool ours_to_choose = !(named && *named);
    // The software renderer named outright still shows its pixels as they are: through a GL drawn on the
    // processor they would wake its threads at every frame, the caret's blink among them.
    if (!ours_to_choose && SDL_strcasecmp(named, SDL_SOFTWARE_RENDERER) == 0)
        return with_vertical_sync(software_renderer(window));
    // Asking a GL what it is drawn by starts it, and one on the processor keeps much of what it loaded
    // for good: where there is no card for it to draw on, it is not asked.
    const std::optional<DeviceFolders> devices = system_devices();
    if (ours_to_choose && devices && !offers_graphics_card(*devices))
        if (RendererHandle renderer = software_renderer(window))
            return with_vertical_sync(std::move(renderer));
    RendererHandle renderer(SDL_CreateRenderer(window, nullptr));
    if (renderer && ours_to_choose && draws_on_processor(renderer.get())) {
        renderer.reset();
        renderer = software_renderer(window);
        // Should the software renderer fail where the other did not, the other does.
        if (!renderer)
            renderer.reset(SDL_CreateRenderer(window, nullptr));
    }
    return with_vertical_sync(std::move(renderer));
}

}  // namespace quorvel::app
