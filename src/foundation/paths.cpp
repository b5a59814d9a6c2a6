#include "foundation/paths.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "foundation/percent_coding.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kImageFormats[] = {"png", "jpg",  "jpeg", "gif",  "webp", "bmp",
                                              "svg", "avif", "tif",  "tiff", "jxl"};

constexpr std::string_view kImageFetchSchemes[] = {"https://",   "http://",   "gemini://",
                                                   "spartan://", "gopher://", "nex://"};

constexpr std::size_t kLongestFetchScheme = 10;

constexpr std::string_view kBlueskyImages = "https://cdn.bsky.app/img/";

/// What precedes the colon of a drive, as in "C:", is too short to be a scheme.
constexpr std::size_t kDriveLetterSize = 1;

bool is_scheme_char(char c)
{
    return is_ascii_alnum(c) || is_one_of(c, "+-.");
}

bool has_foreign_scheme(std::string_view address)
{
    const bool has_scheme = address.find(':') < address.find('/');
    if (!has_scheme || has_image_fetch_scheme(address))
        return false;
    const bool is_drive_path =
        address.find(':') == kDriveLetterSize && address.find('/') == kDriveLetterSize + 1;
    return !is_drive_path;
}

/// Whether the path ends with the mark and the name of a format, as in "a.png" or "a@jpeg".
bool ends_with_image_format(std::string_view path, char mark)
{
    const auto halves = split_last(path, mark);
    return halves && is_one_of_ci(halves->after, kImageFormats);
}

/// Bluesky names a picture by its owner and its content id, often with no format after them.
bool is_bluesky_image(std::string_view address)
{
    if (!consume_prefix_ci(address, kBlueskyImages))
        return false;
    if (!consume_prefix(address, "feed_fullsize/plain/") && !consume_prefix(address, "feed_thumbnail/plain/"))
        return false;
    const std::string_view owner = take_until(address, '/');
    return owner.starts_with("did:") && !address.empty() && !contains(address, '/');
}

bool stands_in_file_url(char c)
{
    return !is_ascii_control(c) && !is_one_of(c, " #%?");
}

}  // namespace

bool path_ends_with_ci(std::string_view path, std::string_view suffix)
{
    return ends_with_ci(path, suffix);
}

bool is_raster_image_path(std::string_view path)
{
    return ends_with_any_ci(path, {".png", ".jpg", ".jpeg", ".gif", ".bmp"});
}

bool path_uses_html(std::string_view path)
{
    return ends_with_any_ci(path, {".html", ".htm", ".xhtml"});
}

bool is_web_url(std::string_view address)
{
    return starts_with_ci(address, "https://") || starts_with_ci(address, "http://");
}

bool has_image_fetch_scheme(std::string_view address)
{
    // Every scheme ends with its "://", which a local path, as every picture of a paragraph of many may be,
    // seldom holds so soon: only an address that holds it there is compared with each.
    constexpr std::string_view kMark = "://";
    static_assert(std::ranges::all_of(kImageFetchSchemes, [](std::string_view scheme) {
        return scheme.ends_with(kMark) && scheme.size() <= kLongestFetchScheme;
    }));
    if (address.substr(0, kLongestFetchScheme).find(kMark) == std::string_view::npos)
        return false;
    return starts_with_any_ci(address, kImageFetchSchemes);
}

bool is_image_url(std::string_view address)
{
    if (has_foreign_scheme(address))
        return false;
    const std::string_view path = before_any(address, "#?");
    return ends_with_image_format(path, '.') || is_bluesky_image(path) || ends_with_image_format(path, '@');
}

bool looks_like_local_path(std::string_view text)
{
    if (text.empty())
        return false;
    if (!is_ascii_alpha(text.front()))
        return true;
    const std::string_view scheme = take_while(text, is_scheme_char);
    return scheme.size() == kDriveLetterSize || !text.starts_with(':');
}

std::string file_url(std::string_view path)
{
    const std::string slashed = replace_bytes(path, "\\", '/');
    return (slashed.starts_with('/') ? "file://" : "file:///") +
           percent_encode_unless(slashed, stands_in_file_url);
}

std::string file_url_path(std::string_view address)
{
    if (!consume_prefix(address, "file:"))
        return {};
    if (consume_prefix(address, "//"))
        consume_prefix(address, "localhost");
    if (!address.starts_with('/'))
        return {};
    // A name's "?" and "#" are written escaped: bare, they begin the query and the fragment.
    address = address.substr(0, address.find_first_of("?#"));

    const std::optional<std::string> path = percent_decode_strict(address);
    if (!path || std::ranges::any_of(*path, is_ascii_control))
        return {};
    const bool has_drive = path->size() > kDriveLetterSize + 1 && (*path)[kDriveLetterSize + 1] == ':';
    return path->substr(has_drive ? 1 : 0);
}

}  // namespace quorvel
