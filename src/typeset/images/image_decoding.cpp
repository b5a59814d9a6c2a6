/*
 * Decodes picture files to RGBA through stb_image, checking the size in the header before any
 * pixels are allocated. A file that stb rejects is tried once more as an icon, whose embedded
 * pictures are ranked by size and decoded from memory. Pixels stay in stb's own allocation, owned
 * by DecodedImage, and the views only point into it. The decode watch is the one piece of state
 * shared between calls, hence atomic.
 */
#include "typeset/images/image_decoding.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <stb/stb_image.h>

#include "foundation/byte_reader.h"
#include "foundation/files.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;

constexpr std::string_view kCannotOpen = "can't fopen";

// The left side must match stb's short failure text exactly. A reason not listed here keeps the
// general wording made in failure(), such as "cannot decode (bad PLTE)".
constexpr std::pair<std::string_view, std::string_view> kErrorsByReason[] = {
    {"", "cannot decode"},
    {kCannotOpen, "cannot open file"},
    {"unknown image type", "unknown or unsupported image format"},
    {"outofmem", "out of memory"},
};

// The sv suffix keeps the zero bytes; as a plain C string this would end at the first one and
// match every file.
constexpr std::string_view kIconSignature = "\0\0\1\0"sv;
constexpr std::size_t kIconHeaderSize = 6;
constexpr std::size_t kIconEntrySize = 16;
// Besides limiting the work, this bound lets a picture's length fit the int that stb takes.
constexpr std::size_t kMaxIconImageSize = std::size_t{12} << 20;

/// The size that a picture's header claims.
struct Dimensions {
    int width = 0;
    int height = 0;  ///< Negative in a BMP whose rows run from the top.

    // Widened before multiplying, as 65536 x 65536 would overflow an int; the absolute value makes
    // a negative height count like a positive one.
    std::int64_t pixels() const { return std::abs(std::int64_t{width} * height); }
};

std::atomic<DecodeWatch> g_decode_watch = nullptr;

/// One of the pictures in an icon file, still encoded.
struct IconImage {
    // Points into the file's contents, which must outlive this.
    std::span<const stbi_uc> bytes;
    std::int64_t pixels = 0;
};

DecodedImage failure(std::string_view reason)
{
    DecodedImage failed{.error = fmt::format("cannot decode ({})", reason),
                        .reason = std::string(reason.empty() ? "unknown" : reason)};
    for (const auto& [known_reason, error] : kErrorsByReason)
        if (known_reason == reason)
            failed.error = error;
    return failed;
}

DecodedImage too_large(const std::string& path, Dimensions size)
{
    // Widened first, because the lowest int has no positive counterpart.
    const std::int64_t height = std::abs(std::int64_t{size.height});
    std::cerr << fmt::format("image too large: {} ({}x{})\n", path, size.width, height);
    return {.error = fmt::format("too large ({}×{} pixels)", size.width, height), .reason = "too large"};
}

/// The pictures of an icon file whose sizes are known and acceptable.
std::vector<IconImage> icon_images(std::string_view file)
{
    std::vector<IconImage> images;
    // Without this, the subtraction below would wrap round for a file shorter than the header.
    if (file.size() < kIconHeaderSize)
        return images;
    const std::size_t count = read_little_endian(file.substr(kIconSignature.size(), 2));
    // The count comes from the file, so it is held to the entries that fit: 38 bytes leave room
    // for (38 - 6) / 16 = 2. Beyond that, substr would throw.
    if (count > (file.size() - kIconHeaderSize) / kIconEntrySize)
        return images;

    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view entry = file.substr(kIconHeaderSize + i * kIconEntrySize, kIconEntrySize);
        const std::size_t length = read_little_endian(entry.substr(8, 4));
        const std::size_t offset = read_little_endian(entry.substr(12, 4));
        // The offset is tested first so that the subtraction cannot wrap. A bad entry is skipped
        // and the others still count.
        if (offset >= file.size() || length > std::min(file.size() - offset, kMaxIconImageSize))
            continue;
        const auto* bytes = reinterpret_cast<const stbi_uc*>(file.data() + offset);
        Dimensions size;
        if (stbi_info_from_memory(bytes, static_cast<int>(length), &size.width, &size.height, nullptr) &&
            size.pixels() > 0 && size.pixels() <= kMaxImagePixels)
            images.push_back({{bytes, length}, size.pixels()});
    }
    return images;
}

DecodedImage load_icon(const std::string& path)
{
    // Reads the head first, so that a file of another kind is not read whole just to be turned
    // down.
    if (!read_file_head(path, kIconHeaderSize).bytes.starts_with(kIconSignature))
        return {};
    const FileContents file = read_file(path);
    std::vector<IconImage> images = icon_images(file.bytes);
    // Largest first; pictures of equal size keep their order in the file. If the largest does not
    // decode, the loop goes on to the next.
    std::ranges::stable_sort(images, std::greater{}, &IconImage::pixels);
    for (const IconImage& image : images) {
        DecodedImage decoded;
        decoded.pixels.reset(stbi_load_from_memory(image.bytes.data(), static_cast<int>(image.bytes.size()),
                                                   &decoded.width, &decoded.height, nullptr, kRgbaChannels));
        if (decoded)
            return decoded;
    }
    return {};
}

}  // namespace

void DecodedImage::PixelDeleter::operator()(std::uint8_t* pixels) const
{
    // stb allocated the pixels, so stb has to free them.
    stbi_image_free(pixels);
}

RgbaView DecodedImage::view() const
{
    if (!pixels)
        return {};
    // The cast comes first so that the whole product is worked out in std::size_t rather than int.
    return {{pixels.get(), static_cast<std::size_t>(width) * height * kRgbaChannels}, width, height};
}

RgbaPixels DecodedImage::writable()
{
    if (!pixels)
        return {};
    return {{pixels.get(), static_cast<std::size_t>(width) * height * kRgbaChannels}, width, height};
}

std::optional<PictureSize> read_picture_size(const std::string& path)
{
    const FileHandle file = file_exists(path) ? open_file(path, "rb") : nullptr;
    Dimensions size;
    // A BMP with rows from the top reports a negative height and so gets no answer here, though
    // load_rgba may decode it. Icon files get none either, as the icon fallback is not tried.
    if (!file || !stbi_info_from_file(file.get(), &size.width, &size.height, nullptr) || size.width < 1 ||
        size.height < 1 || size.pixels() > kMaxImagePixels)
        return std::nullopt;
    return PictureSize{size.width, size.height};
}

void watch_decoding(DecodeWatch watch)
{
    g_decode_watch.store(watch);
}

DecodedImage load_rgba(const std::string& path)
{
    // Opening a pipe or reading a device could hold up the frame for ever.
    const FileHandle file = file_exists(path) ? open_file(path, "rb") : nullptr;
    if (!file)
        return failure(kCannotOpen);
    // Loaded once, so that another thread setting it to null cannot come between the test and the
    // call.
    if (const DecodeWatch watch = g_decode_watch.load())
        watch(path);

    Dimensions size;
    // 8192 x 8192 still passes, 8193 x 8192 does not. stb puts the file position back after
    // reading the header, so the decoding below starts at the beginning. A header it cannot read
    // is no verdict yet: the decoding then fails and gives the reason.
    if (stbi_info_from_file(file.get(), &size.width, &size.height, nullptr) &&
        size.pixels() > kMaxImagePixels)
        return too_large(path, size);

    DecodedImage decoded;
    decoded.pixels.reset(
        stbi_load_from_file(file.get(), &decoded.width, &decoded.height, nullptr, kRgbaChannels));
    if (decoded)
        return decoded;

    // Fetched before load_icon, whose own calls to stb may replace the reason. If the icon attempt
    // fails too, this first failure is the one returned.
    const char* const reason = stbi_failure_reason();
    DecodedImage failed = failure(reason ? reason : "");
    DecodedImage icon = load_icon(path);
    return icon ? std::move(icon) : std::move(failed);
}

}  // namespace quorvel
