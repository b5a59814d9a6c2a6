#pragma once

#include <string>
#include <string_view>

namespace quorvel::app {

/// The build type, the processor family and the compiler, separated by commas.
std::string_view build_description();

/// A library's version as major.minor.patch.
struct LibraryVersion {
    std::string running;  ///< "?" when the library does not tell.
    std::string built;    ///< Of the headers that the program was compiled with.
};

LibraryVersion sdl_version();
LibraryVersion freetype_version();
std::string_view imgui_version();

}  // namespace quorvel::app
