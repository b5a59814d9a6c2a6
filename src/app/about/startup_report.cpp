/*
 * Writes a diagnostic report on standard error in three groups: the build and its libraries, the
 * devices in use, and the directories. Each group is a list of finished lines made by its own
 * function; small helpers turn SDL's nulls and zeros into a placeholder or leave the detail out.
 * The device lines read the window and the renderer of the `App`, so both must exist before the
 * report is printed.
 */
#include "app/about/startup_report.h"

#include <cstdio>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <SDL3/SDL_opengl.h>
#include <fmt/core.h>

#include "app/about/build_facts.h"
#include "app/about/controller_report.h"
#include "app/shell/app.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_backend.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "foundation/version.h"

namespace quorvel::app {
namespace {

using Lines = std::vector<std::string>;

/// The optional features, none of which is part of this program.
constexpr std::string_view kAbsentFeatures[] = {
    "web",   "wikipedia", "hn",   "forums", "youtube", "video",   "reddit",     "lemmy",
    "nostr", "gemini",    "nntp", "feeds",  "ebooks",  "plinvet", "fontconfig", "sqlite",
};

std::string_view or_unknown(const char* text)
{
    return text ? text : "?";
}

/// The length of one of SDL's lists of devices.
int count_of(auto list_devices)
{
    // SDL returns an array that the caller must free, though only its length is wanted here. The
    // count starts at 0 for a list that cannot be had, and `SDL_free` accepts null.
    int count = 0;
    SDL_free(list_devices(&count));
    return count;
}

std::string describe(const LibraryVersion& version)
{
    // The built version is named only if it differs, as in "3.2.10 (built against 3.2.4)".
    if (version.running == version.built)
        return version.running;
    return concat({version.running, " (built against ", version.built, ")"});
}

std::string dir_line(const DirInfo& dir)
{
    if (dir.path.empty())
        return "(none)";
    return dir.source.empty() ? dir.path : concat({dir.path, " (", dir.source, ")"});
}

std::string system_line()
{
    std::string extensions;
    append_separated(extensions, " ", SDL_HasSSE2() ? "sse2" : "");
    append_separated(extensions, " ", SDL_HasAVX2() ? "avx2" : "");
    append_separated(extensions, " ", SDL_HasNEON() ? "neon" : "");
    return fmt::format("{}, {} CPUs{}, {} MB RAM", SDL_GetPlatform(), SDL_GetNumLogicalCPUCores(),
                       extensions.empty() ? "" : concat({" (", extensions, ")"}), SDL_GetSystemRAM());
}

std::string describe_display(SDL_DisplayID display)
{
    // The first number is SDL's ID of the display and not its place in the list, so after a
    // display is reconnected it can exceed the count, as in "3/2".
    std::string text = fmt::format(", display {}/{}", display, count_of(SDL_GetDisplays));
    if (const char* const name = SDL_GetDisplayName(display))
        text += fmt::format(" \"{}\"", name);
    if (const SDL_DisplayMode* const mode = SDL_GetCurrentDisplayMode(display))
        text += fmt::format(" {}x{} @ {:f} Hz {}", mode->w, mode->h, mode->refresh_rate,
                            SDL_GetPixelFormatName(mode->format));
    // SDL gives 0 when it cannot tell the scale, and the detail is then left out.
    if (const float scale = SDL_GetDisplayContentScale(display); scale > 0)
        text += fmt::format(", content scale {:f}", scale);
    return text;
}

std::string video_line(const App& app)
{
    // Six decimals come from `{:f}`, and the cut keeps four characters without rounding: 1.25
    // gives "1.250000" and then "1.25", while 1.999 gives "1.99".
    constexpr std::size_t kScaleCharacters = 4;
    SDL_Point window{};
    SDL_Point drawable{};
    // The window is measured in window coordinates and the renderer's output in pixels, so on a
    // high-density display the two sizes can differ.
    SDL_GetWindowSize(app.window, &window.x, &window.y);
    SDL_GetCurrentRenderOutputSize(app.sdl_renderer, &drawable.x, &drawable.y);
    const SDL_DisplayID display = SDL_GetDisplayForWindow(app.window);
    const bool fullscreen = (SDL_GetWindowFlags(app.window) & SDL_WINDOW_FULLSCREEN) != 0;
    return fmt::format("{}{}, window {}x{} (drawable {}x{}, {}), ui scale {}",
                       or_unknown(SDL_GetCurrentVideoDriver()), display != 0 ? describe_display(display) : "",
                       window.x, window.y, drawable.x, drawable.y, fullscreen ? "fullscreen" : "windowed",
                       fmt::format("{:f}", app.ui_scale).substr(0, kScaleCharacters));
}

std::string describe_renderer(SDL_Renderer* renderer)
{
    const char* const name = SDL_GetRendererName(renderer);
    // The error is read at once, since a later SDL call could replace it.
    if (!name)
        return concat({"? ", SDL_GetError()});

    std::string text = name;
    const Sint64 texture_size = SDL_GetNumberProperty(SDL_GetRendererProperties(renderer),
                                                      SDL_PROP_RENDERER_MAX_TEXTURE_SIZE_NUMBER, 0);
    // A renderer that does not state its limit gives the default of 0 asked for above.
    if (texture_size > 0)
        text += fmt::format(", max texture {0}x{0}", texture_size);

    std::string drivers;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
        if (const char* const driver = SDL_GetRenderDriver(i))
            append_separated(drivers, " ", driver);
    }
    return concat({text, "; available ", drivers});
}

void add_opengl_line(Lines& lines)
{
    // Without a current OpenGL context there is nothing to ask, so a renderer of another kind adds
    // no line.
    if (!SDL_GL_GetCurrentContext())
        return;
    // Looked up at run time, so this code needs no link to the OpenGL library; `decltype` takes
    // the exact signature from the header.
    const auto get_string = reinterpret_cast<decltype(&glGetString)>(SDL_GL_GetProcAddress("glGetString"));
    if (!get_string)
        return;
    const auto ask = [get_string](GLenum name) {
        return or_unknown(reinterpret_cast<const char*>(get_string(name)));
    };
    lines.push_back(fmt::format("opengl: {}, {}, {}, GLSL {}", ask(GL_VENDOR), ask(GL_RENDERER),
                                ask(GL_VERSION), ask(GL_SHADING_LANGUAGE_VERSION)));
}

Lines build_lines()
{
    return {
        concat({"quorvel: ", version_string(), ", ", build_description()}),
        "features: ; off: " + join(kAbsentFeatures, " "),
        "system: " + system_line(),
        concat({"sdl: ", describe(sdl_version()), " ", SDL_GetRevision()}),
        "freetype: " + describe(freetype_version()),
        concat({"imgui: ", imgui_version()}),
        concat({"audio decoders: ", audio_decoder_versions()}),
        concat({"media backend: ", first_nonempty({media_backend_name(), "none"})}),
    };
}

Lines device_lines(const App& app)
{
    Lines lines = {"video: " + video_line(app), "renderer: " + describe_renderer(app.sdl_renderer)};
    add_opengl_line(lines);
    const Lines controllers = controller_lines();
    lines.insert(lines.end(), controllers.begin(), controllers.end());
    lines.push_back(fmt::format("touch devices: {}", count_of(SDL_GetTouchDevices)));
    return lines;
}

Lines directory_lines()
{
    Lines lines = {
        "dir config: " + dir_line(dir_info(DirKind::Config)),
        "dir state: " + dir_line(dir_info(DirKind::State)),
        "dir user data: " + dir_line(dir_info(DirKind::UserData)),
        "dir cache: " + dir_line(dir_info(DirKind::Cache)),
        "dir data: " + dir_line(data_dir_info()),
    };
    if (no_save())
        lines.emplace_back("no-save: no config or state is written");
    return lines;
}

}  // namespace

// The braced list is built whole, from left to right, before the loop writes its first line.
void print_startup_report(App& app)
{
    // All is asked before anything is written, so that a look-up's own warning does not split the report.
    for (const Lines& lines : {build_lines(), device_lines(app), directory_lines()})
        std::fputs(concat({join(lines, "\n"), "\n"}).c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace quorvel::app
