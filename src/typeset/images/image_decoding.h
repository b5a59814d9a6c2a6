#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "typeset/sdl_handles.h"

namespace quorvel {

/// No picture of more pixels than this is decoded.
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{8192} * 8192;

/// The outcome of decoding a picture; true when it succeeded.
struct DecodedImage {
    struct PixelDeleter {
        void operator()(std::uint8_t* pixels) const;
    };

    std::unique_ptr<std::uint8_t, PixelDeleter> pixels;
    int width = 0;
    int height = 0;
    std::string error;   ///< Why it failed, for the person.
    std::string reason;  ///< The same in the decoder's words, for the log.

    explicit operator bool() const { return pixels != nullptr; }
    RgbaView view() const;
    /// The same pixels, for a texture to take over.
    RgbaPixels writable();
};

struct PictureSize {
    int width = 0;
    int height = 0;
};

/// The size that `load_rgba` would decode a regular file at, read from its header alone; nothing where the
/// header does not tell it plainly or the picture is too large to decode. Safe on any thread.
std::optional<PictureSize> read_picture_size(const std::string& path);

/// Told the path of each picture file just before `load_rgba` decodes it, as a test that makes decoding
/// slow is.
using DecodeWatch = void (*)(const std::string& path);

/// Sets the watch of decoding; null for none, as there is unless a test sets one. Safe on any thread.
void watch_decoding(DecodeWatch watch);

/// Decodes a regular file of PNG, JPEG, BMP or GIF, or the largest picture of an icon file.
/// Safe on any thread.
DecodedImage load_rgba(const std::string& path);

}  // namespace quorvel
