#pragma once

#include <optional>
#include <string>

#include "typeset/sdl_handles.h"

namespace quorvel {

/// The pixels as the bytes of a 32-bit BMP file with alpha; nothing, with SDL's error set, on failure.
/// Safe on any thread.
std::optional<std::string> encode_bmp(RgbaView pixels);

}  // namespace quorvel
