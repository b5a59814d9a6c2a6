/*
 * Decides which picture sources need the network, maps them to their cached files and recognises
 * picture data by its opening bytes. A snapshot reference is judged and stored by its live
 * address, so it shares a cache entry with the plain address. Nothing here fetches or decodes.
 */
#include "typeset/images/remote_images.h"

#include <algorithm>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "store/snapshot_images.h"
#include "store/snapshot_refs.h"
#include "store/url_cache.h"

namespace quorvel {
namespace {

using namespace std::string_view_literals;

/// The first bytes of the picture formats, where "?" stands for any byte.
constexpr std::string_view kSignatures[] = {
    "\x89PNG\r\n\x1A\n",
    "\xFF\xD8\xFF",  // JPEG
    "GIF87a",
    "GIF89a",
    "BM",
    "II*\0"sv,                   // TIFF, little-endian
    "MM\0*"sv,                   // TIFF, big-endian
    "\xFF\x0A",                  // JPEG XL, bare
    "\0\0\0\fJXL \r\n\x87\n"sv,  // JPEG XL, in its container
    "RIFF????WEBP",
    "????ftypavif",
    "????ftypavis",
};

// Leading spaces count towards this window, so an <svg tag that begins after it goes unseen.
constexpr std::size_t kSvgWindow = 512;

bool has_signature(std::string_view data, std::string_view signature)
{
    return std::ranges::equal(data.substr(0, signature.size()), signature,
                              [](char byte, char wanted) { return wanted == '?' || byte == wanted; });
}

bool looks_like_svg(std::string_view data)
{
    const std::string_view head = trimmed_left(data.substr(0, kSvgWindow), kXmlSpaces);
    // An XML declaration alone could open any XML document, so the <svg tag must also turn up
    // within the window.
    return head.starts_with("<svg") || (head.starts_with("<?xml") && contains(head, "<svg"));
}

}  // namespace

bool is_remote_image(std::string_view src)
{
    return is_snapshot_ref(src) ? has_image_fetch_scheme(live_address(src)) : has_image_fetch_scheme(src);
}

std::string remote_image_path(std::string_view src)
{
    return snapshot_image_path(src);
}

bool store_remote_image(std::string_view src, std::string_view body)
{
    return url_cache_put({.url = live_address(src)}, &body);
}

bool looks_like_image(std::string_view data)
{
    const auto begins_with = [data](std::string_view signature) { return has_signature(data, signature); };
    return std::ranges::any_of(kSignatures, begins_with) || looks_like_svg(data);
}

}  // namespace quorvel
