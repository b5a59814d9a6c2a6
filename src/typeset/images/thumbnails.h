#pragma once

#include <array>
#include <string>

#include "typeset/sdl_handles.h"

// Shrunken pictures and their files in the cache directory. All of this is safe on any thread.

namespace quorvel {

struct ThumbSize {
    int width = 0;
    int height = 0;

    bool operator==(const ThumbSize&) const = default;
};

/// The sizes in which thumbnails are kept, smallest first.
inline constexpr std::array kThumbBuckets = {128, 256, 512, 1024};

/// The size in which a thumbnail is kept: the request rounded up to 128, 256, 512 or at most 1024.
int thumb_bucket(int size);

/// A picture's size once its longer side is no more than `limit`.
ThumbSize thumb_size(ThumbSize picture, int limit);

/// The key of a thumbnail in the image cache, which no path or address can equal.
std::string thumb_key(std::string key, int bucket);

/// The cache file for the present state of a picture file; empty without that file or a cache directory.
std::string thumb_cache_path(const std::string& path, int bucket);

/// Decodes a picture file and shrinks it; a failure is reported and gives no pixels.
RgbaBitmap thumb_pixels(const std::string& path, int size);

/// Writes a thumbnail as a BMP file, or reports that it cannot.
bool save_thumb(const std::string& path, RgbaView pixels);

/// Makes the cache file of a picture's thumbnail unless it is there. True when it exists afterwards.
bool build_thumb_file(const std::string& path, int bucket);

}  // namespace quorvel
