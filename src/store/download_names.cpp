/*
 * Tells files to save from pages to show by the response headers, falling back on the address
 * where they settle nothing.
 */
#include "store/download_names.h"

#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {

namespace {

constexpr std::string_view kDownloadExtensions[] = {
    ".pdf", ".zip",  ".gz",  ".tgz", ".xz",  ".bz2",  ".7z",   ".rar",  ".tar", ".exe",  ".dmg",
    ".iso", ".apk",  ".deb", ".rpm", ".msi", ".mp3",  ".mp4",  ".m4a",  ".ogg", ".opus", ".flac",
    ".wav", ".webm", ".mkv", ".avi", ".mov", ".docx", ".xlsx", ".pptx", ".odt", ".bin",
};

bool is_page_type(std::string_view type)
{
    return type.starts_with("text/") || is_one_of(type, {"application/json", "application/xml"}) ||
           (type.starts_with("application/") && type.ends_with("+xml"));
}

}  // namespace

std::string media_type_of(std::string_view content_type)
{
    // " Text/HTML; charset=utf-8" becomes "text/html".
    return ascii_lower(trimmed(before_any(content_type, ";")));
}

bool download_response(const ResponseHead& response)
{
    // Outranks the type, so even a `text/html` response is saved when it is marked as an
    // attachment.
    if (starts_with_ci(trimmed(response.content_disposition), "attachment"))
        return true;
    const std::string type = media_type_of(response.content_type);
    const std::string_view path = without_query(response.address);
    if (type.empty())
        return ends_with_any_ci(path, kDownloadExtensions);
    // Servers often send XML documents as mere bytes.
    if (is_one_of(type, {"application/octet-stream", "binary/octet-stream"}))
        return !ends_with_any_ci(path, {".xml", ".nxml"});
    // Whatever is no page type is a file, `image/png` for one. So is `image/svg+xml`, as the
    // "+xml" ending counts only after "application/".
    return !is_page_type(type);
}

}  // namespace quorvel
