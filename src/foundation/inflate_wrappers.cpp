#include <algorithm>
#include <cstdint>
#include <vector>

#include "foundation/byte_reader.h"
#include "foundation/checksums.h"
#include "foundation/inflate.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kDeflateMethod = 8;

constexpr std::string_view kGzipMagic = "\x1F\x8B";
constexpr std::size_t kGzipHeaderSize = 10;
constexpr std::size_t kGzipTrailerSize = 8;
constexpr unsigned kGzipHasHeaderCrc = 0x02;
constexpr unsigned kGzipHasExtra = 0x04;
constexpr unsigned kGzipHasName = 0x08;
constexpr unsigned kGzipHasComment = 0x10;

constexpr std::size_t kZlibHeaderSize = 2;
constexpr std::size_t kZlibTrailerSize = 4;
constexpr unsigned kZlibHeaderDivisor = 31;
constexpr unsigned kZlibNeedsDictionary = 0x20;

/// Removes and returns `count` bytes, or all there are.
std::string_view take_bytes(std::string_view& bytes, std::size_t count)
{
    const std::string_view taken = bytes.substr(0, count);
    bytes.remove_prefix(taken.size());
    return taken;
}

/// What follows a gzip header. A foreign or unfinished header leaves nothing, which is no DEFLATE stream.
std::string_view after_gzip_header(std::string_view input)
{
    std::string_view header = take_bytes(input, kGzipHeaderSize);
    if (!consume_prefix(header, kGzipMagic) || read_little_endian(take_bytes(header, 1)) != kDeflateMethod)
        return {};
    const std::uint64_t flags = read_little_endian(take_bytes(header, 1));
    if (flags & kGzipHasExtra)
        take_bytes(input, read_little_endian(take_bytes(input, 2)));
    if (flags & kGzipHasName)
        take_until(input, '\0');
    if (flags & kGzipHasComment)
        take_until(input, '\0');
    if (flags & kGzipHasHeaderCrc)
        take_bytes(input, 2);
    return input;
}

bool is_supported_zlib_header(std::uint64_t header)
{
    const std::uint64_t method = (header >> 8) & 0x0F;
    return method == kDeflateMethod && header % kZlibHeaderDivisor == 0 && !(header & kZlibNeedsDictionary);
}

/// Decodes the DEFLATE stream that `input` begins with, and removes it.
std::optional<std::string> take_deflated(std::string_view& input, std::size_t cap)
{
    std::size_t consumed = 0;
    auto output = inflate_raw(input, cap, &consumed);
    input.remove_prefix(consumed);
    return output;
}

/// Servers send "deflate" both with and without the zlib wrapper.
std::optional<std::string> inflate_wrapped_or_bare(std::string_view input, std::size_t cap)
{
    if (auto output = zlib_inflate(input, cap))
        return output;
    return inflate_raw(input, cap);
}

std::vector<std::string_view> codings_outermost_first(std::string_view encoding)
{
    std::vector<std::string_view> codings;
    for (const std::string_view field : split(encoding, ',')) {
        const std::string_view coding = trimmed(field);
        if (!coding.empty() && !equals_ci(coding, "identity"))
            codings.push_back(coding);
    }
    std::ranges::reverse(codings);
    return codings;
}

}  // namespace

std::optional<std::string> gunzip(std::string_view input, std::size_t cap)
{
    input = after_gzip_header(input);
    auto output = take_deflated(input, cap);
    if (!output || input.size() < kGzipTrailerSize)
        return std::nullopt;
    const std::uint64_t checksum = read_little_endian(take_bytes(input, 4));
    const std::uint64_t size = read_little_endian(take_bytes(input, 4));
    if (checksum != crc32(*output) || size != (output->size() & 0xFFFFFFFF))
        return std::nullopt;
    return output;
}

std::optional<std::string> zlib_inflate(std::string_view input, std::size_t cap)
{
    if (!is_supported_zlib_header(read_big_endian(take_bytes(input, kZlibHeaderSize))))
        return std::nullopt;
    auto output = take_deflated(input, cap);
    const std::string_view trailer = take_bytes(input, kZlibTrailerSize);
    if (!output || trailer.size() < kZlibTrailerSize || read_big_endian(trailer) != adler32(*output))
        return std::nullopt;
    return output;
}

std::optional<std::string> decode_content_encoding(std::string_view encoding, std::string_view body,
                                                   std::size_t cap)
{
    std::optional<std::string> decoded;
    for (const std::string_view coding : codings_outermost_first(encoding)) {
        const std::string_view bytes = decoded ? std::string_view(*decoded) : body;
        if (is_one_of_ci(coding, {"gzip", "x-gzip"})) {
            // A proxy may undo a layer and leave it listed in the header.
            if (!bytes.starts_with(kGzipMagic))
                break;
            decoded = gunzip(bytes, cap);
        } else if (equals_ci(coding, "deflate")) {
            decoded = inflate_wrapped_or_bare(bytes, cap);
        } else {
            return std::nullopt;
        }
        if (!decoded)
            break;
    }
    return decoded;
}

}  // namespace quorvel
