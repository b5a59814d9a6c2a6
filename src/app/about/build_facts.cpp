/*
 * Supplies the version texts that the program can report about itself and the libraries it uses.
 * For SDL and FreeType it pairs the library found at run time with the headers, and both texts go
 * through one formatter, so that a caller may compare them as plain strings.
 */
#include "app/about/build_facts.h"

#include <SDL3/SDL_version.h>
#include <fmt/core.h>
#include <ft2build.h>
#include <imgui.h>
#include FT_FREETYPE_H

namespace quorvel::app {
namespace {

std::string version_text(int major, int minor, int patch)
{
    return fmt::format("{}.{}.{}", major, minor, patch);
}

std::string sdl_version_text(int packed)
{
    // SDL packs its version into decimal groups of three digits: 3002010 gives "3.2.10".
    return version_text(SDL_VERSIONNUM_MAJOR(packed), SDL_VERSIONNUM_MINOR(packed),
                        SDL_VERSIONNUM_MICRO(packed));
}

std::string running_freetype_version()
{
    // FreeType tells its version only through an instance, so one is opened for the question and
    // closed again.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "?";
    FT_Int major = 0;
    FT_Int minor = 0;
    FT_Int patch = 0;
    FT_Library_Version(library, &major, &minor, &patch);
    FT_Done_FreeType(library);
    return version_text(major, minor, patch);
}

}  // namespace

std::string_view build_description()
{
    return QUORVEL_BUILD_DESCRIPTION;
}

LibraryVersion sdl_version()
{
    return {.running = sdl_version_text(SDL_GetVersion()), .built = sdl_version_text(SDL_VERSION)};
}

LibraryVersion freetype_version()
{
    return {.running = running_freetype_version(),
            .built = version_text(FREETYPE_MAJOR, FREETYPE_MINOR, FREETYPE_PATCH)};
}

std::string_view imgui_version()
{
    return ImGui::GetVersion();
}

}  // namespace quorvel::app
