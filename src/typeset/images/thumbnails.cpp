/*
 * Shrinks pictures by averaging blocks of source pixels and keeps the results as BMP files in the
 * cache directory. The file name is derived from the picture's path, size, modification time and
 * bucket, so an edited picture leads to a new name and no stale thumbnail has to be detected.
 * build_thumb_file runs the whole chain: name, look for the file, decode, shrink, write. An empty
 * path or a bitmap without bytes is how a failed step tells the next one to stop.
 */
#include "typeset/images/thumbnails.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>

#include <fmt/format.h>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/sha256.h"
#include "foundation/user_dirs.h"
#include "typeset/images/bmp_encoding.h"
#include "typeset/images/image_decoding.h"

namespace quorvel {
namespace {

/// The source pixels from `first` up to `end` that make one pixel of the thumbnail, along one axis.
struct Run {
    std::size_t first;
    std::size_t end;
};

// Neighbouring runs share an edge, so shrinking uses each source pixel once: 5 pixels into 2 give
// edges 0, 2 and 5, hence runs 0-2 and 2-5. The last edge is exactly the source length. The
// thumbnail length must not be zero.
Run source_run(int index, int source_length, int thumb_length)
{
    const auto edge = [&](std::int64_t i) {
        return static_cast<std::size_t>(i * source_length / thumb_length);
    };
    // Holds at least one pixel even where two edges coincide, so that append_average does not
    // divide by zero.
    return {edge(index), std::max(edge(index + 1), edge(index) + 1)};
}

// Appends to the end of the bitmap, so the calls must come row by row and from left to right.
void append_average(RgbaBitmap& thumb, RgbaView source, Run columns, Run rows)
{
    std::array<std::uint64_t, kRgbaChannels> sums{};
    for (std::size_t y = rows.first; y < rows.end; ++y) {
        const std::uint8_t* pixel = &source.bytes[(y * source.width + columns.first) * kRgbaChannels];
        for (std::size_t x = columns.first; x < columns.end; ++x)
            for (std::uint64_t& sum : sums)
                sum += *pixel++;
    }
    const std::size_t count = (columns.end - columns.first) * (rows.end - rows.first);
    // Each channel is averaged by itself and rounded down.
    for (const std::uint64_t sum : sums)
        thumb.bytes.push_back(static_cast<std::uint8_t>(sum / count));
}

RgbaBitmap box_average(RgbaView source, ThumbSize size)
{
    RgbaBitmap thumb{.width = size.width, .height = size.height};
    thumb.bytes.reserve(static_cast<std::size_t>(size.width) * size.height * kRgbaChannels);
    for (int y = 0; y < size.height; ++y) {
        const Run rows = source_run(y, source.height, size.height);
        for (int x = 0; x < size.width; ++x)
            append_average(thumb, source, source_run(x, source.width, size.width), rows);
    }
    return thumb;
}

// A thumbnail can always be made again, so the frame does not wait for it to reach the disk. Each writer
// has a sibling of its own, so that two that make one thumbnail at once both leave a whole file.
bool write_bmp(const std::string& path, RgbaView pixels)
{
    const std::optional<std::string> bmp = encode_bmp(pixels);
    // A true result from replace_file means that it failed, hence the negation.
    return bmp && !replace_file(path, *bmp, FileAccess::Ordinary, Durability::Unsynced);
}

}  // namespace

int thumb_bucket(int size)
{
    // Capped at the last bucket first, so that the search cannot run off the end: 300 gives 512,
    // and 5000 gives 1024.
    return *std::ranges::lower_bound(kThumbBuckets, std::min(size, kThumbBuckets.back()));
}

// Does not enlarge. With a limit of 256, 4000 x 3000 becomes 256 x 192, as 3000 * 256 / 4000 =
// 192.
ThumbSize thumb_size(ThumbSize picture, int limit)
{
    const int longer = std::max(picture.width, picture.height);
    if (longer <= limit)
        return picture;
    const auto shrunk = [&](std::int64_t side) {
        // A very thin picture would otherwise lose a side: 10000 x 10 at 128 gives 10 * 128 /
        // 10000 = 0, raised to 1.
        return std::max(1, static_cast<int>(side * limit / longer));
    };
    return {shrunk(picture.width), shrunk(picture.height)};
}

std::string thumb_key(std::string key, int bucket)
{
    // Keeps the bucket's digits apart from a key that itself ends in digits.
    key += '\0';
    key += std::to_string(bucket);
    return key;
}

std::string thumb_cache_path(const std::string& path, int bucket)
{
    const std::optional<FileStamp> stamp = file_stamp(path);
    if (!stamp)
        return {};
    const std::string hash = sha256_hex(fmt::format("{}\n{}\n{}", path, stamp->size, stamp->modified_ns));
    // The precision cuts the hash to its first 16 hex digits.
    return user_path(DirKind::Cache, fmt::format("thumbs/{:.16}-{}.bmp", hash, bucket));
}

RgbaBitmap thumb_pixels(const std::string& path, int size)
{
    const DecodedImage picture = load_rgba(path);
    if (!picture) {
        std::cerr << fmt::format("thumbnail: cannot load {} ({})\n", path, picture.reason);
        return {};
    }
    return box_average(picture.view(), thumb_size({picture.width, picture.height}, size));
}

bool save_thumb(const std::string& path, RgbaView pixels)
{
    if (write_bmp(path, pixels))
        return true;
    std::cerr << fmt::format("thumbnail: cannot write {}\n", path);
    return false;
}

bool build_thumb_file(const std::string& path, int bucket)
{
    // Named before decoding: if the picture is modified meanwhile, its new stamp leads the next
    // call to another name and a fresh thumbnail.
    const std::string cache_path = thumb_cache_path(path, bucket);
    if (cache_path.empty())
        return false;
    if (file_exists(cache_path))
        return true;
    const RgbaBitmap thumb = thumb_pixels(path, bucket);
    return !thumb.bytes.empty() && save_thumb(cache_path, thumb.view());
}

}  // namespace quorvel
