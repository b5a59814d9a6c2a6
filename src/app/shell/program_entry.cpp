/*
 * Takes the process from its arguments to its exit status. Options are parsed first, and a run
 * that is finished or refused there, or that only imports cookies, returns before SDL starts.
 * Otherwise the hints are set, SDL is started, and one window lives through set-up, main loop and
 * shutdown. The window, the selections, the renderer and the application are locals of one
 * function, so they are released in reverse order before `SDL_Quit` runs.
 */
#include "app/shell/program_entry.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include <SDL3/SDL.h>

#include "app/clipboard/x11_selections.h"
#include "app/shell/app.h"
#include "app/shell/command_line.h"
#include "app/shell/frame_loop.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/start_paths.h"
#include "app/shell/startup_and_shutdown.h"
#include "app/shell/window_renderer.h"
#include "foundation/user_dirs.h"
#include "typeset/images/image_decoding.h"
#include "typeset/sdl_handles.h"

namespace quorvel {
namespace {

constexpr const char* kProgramName = "quorvel";
constexpr std::size_t kStdoutBufferBytes = 512;

using WindowHandle = std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)>;

// SDL keeps only its latest error text, so this must run straight after the call that failed,
// before any other SDL call.
int report_sdl_failure(std::string_view call)
{
    std::cerr << call << ": " << SDL_GetError() << '\n';
    return EXIT_FAILURE;
}

void set_sdl_hints()
{
    for (const char* hint :
         {"SDL_VIDEO_X11_WMCLASS", "SDL_VIDEO_WAYLAND_WMCLASS", "SDL_APP_ID", "SDL_APP_NAME"})
        SDL_SetHint(hint, kProgramName);
    // SDL holds the screensaver off by default while a program runs; this leaves it to the user's
    // settings.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
}

void set_window_icon(SDL_Window* window)
{
    const std::string installed = data_dir();
    // The icon is optional: with no data directory, or an image that does not load, the window
    // opens without it.
    if (installed.empty())
        return;
    if (const DecodedImage icon = load_rgba(installed + "/../icons/hicolor/64x64/apps/quorvel.png"))
        if (const SurfaceHandle surface = wrap_surface(icon.view()))
            SDL_SetWindowIcon(window, surface.get());
}

WindowHandle create_main_window(const CliOptions& options)
{
    const SDL_WindowFlags flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIGH_PIXEL_DENSITY |
                                  (options.fullscreen ? SDL_WINDOW_FULLSCREEN : 0);
    WindowHandle window(SDL_CreateWindow(kProgramName, options.width, options.height, flags),
                        SDL_DestroyWindow);
    // An empty handle goes back to the caller, which reports the error; a `unique_ptr` that holds
    // null does not call its deleter.
    if (!window)
        return window;
    if (!options.fullscreen)
        SDL_SetWindowPosition(window.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    if (platform_text_input_at_start())
        SDL_StartTextInput(window.get());
    else
        SDL_StopTextInput(window.get());
    set_window_icon(window.get());
    platform_window_ready(window.get());
    return window;
}

int run_in_window(CliOptions options)
{
    const WindowHandle window = create_main_window(options);
    if (!window)
        return report_sdl_failure("SDL_CreateWindow");
    const X11Selections selections(window.get());
    const RendererHandle renderer = app::create_window_renderer(window.get());
    if (!renderer)
        return report_sdl_failure("SDL_CreateRenderer");

    // Declared last, the application is destroyed first, while the window and renderer whose raw
    // pointers it was given still exist.
    const auto application = std::make_unique<app::App>(window.get(), renderer.get());
    application->options = std::move(options);
    if (!app::app_init(*application))
        return EXIT_FAILURE;
    app::run_main_loop(*application);
    app::app_shutdown(*application);
    return EXIT_SUCCESS;
}

}  // namespace

int run_program(std::span<const char* const> arguments)
{
    // The buffering of a stream can be set only before its first output, so this precedes the
    // parsing of options, which may print.
    std::setvbuf(stdout, nullptr, _IOLBF, kStdoutBufferBytes);
    platform_pre_init();

    CliOptions options;
    StartOutcome outcome = parse_cli(arguments, options);
    if (outcome == StartOutcome::Continue)
        outcome = apply_path_options(options);
    if (outcome != StartOutcome::Continue)
        return outcome == StartOutcome::Finished ? EXIT_SUCCESS : EXIT_FAILURE;
    if (!options.cookie_scope.empty())
        return run_cookie_import(options);

    set_sdl_hints();
    if (!SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMEPAD | SDL_INIT_EVENTS))
        return report_sdl_failure("SDL_Init");
    SDL_SetGamepadEventsEnabled(true);
    platform_init();
    const int status = run_in_window(std::move(options));
    SDL_Quit();
    return status;
}

}  // namespace quorvel
