/*
 * Files the body of a fetched address under a name derived from that address, then records the
 * fetch in the database. `url_cache_put` fills in the entry's defaults, has the body written under
 * the requested and the final address, and indexes the entry last, so a failed body write returns
 * before the index is touched.
 */
#include "store/url_cache.h"

#include <iterator>

#include "foundation/checksums.h"
#include "foundation/civil_time.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "store/cache_files.h"
#include "store/database.h"
#include "store/download_names.h"
#include "store/object_store.h"

namespace quorvel {

namespace {

constexpr std::string_view kImageTypes[] = {
    "image/png",  "image/jpg",  "image/gif",  "image/bmp",   "image/jxl",     "image/jpeg",
    "image/webp", "image/tiff", "image/avif", "image/pjpeg", "image/svg+xml", "image/x-ms-bmp",
};

bool write_body_file(const std::string& path, std::string_view body)
{
    return !path.empty() && write_cache_file("url cache", path, body);
}

/// Writes the body under each address of the entry, whatever became of the other, and notes its object.
bool store_body(UrlCacheEntry& entry, std::string_view body)
{
    entry.body_size = std::ssize(body);
    const std::string name = object_hash(body);
    const auto store_under = [&](std::string_view address) {
        const std::string path = url_cache_body_path(address);
        if (!write_body_file(path, body))
            return false;
        // The object is made from the file just written. If that fails, the name stays empty and
        // the final address's file gets another try; a failure here does not fail the put.
        if (entry.object_hash.empty() && object_put_file(path, name))
            entry.object_hash = name;
        return true;
    };
    // Two statements, because a single `&&` would skip the second write after a failed first.
    const bool stored = store_under(entry.url);
    const bool stored_final = entry.final_url == entry.url || store_under(entry.final_url);
    return stored && stored_final;
}

}  // namespace

std::string url_cache_dir()
{
    return user_path(DirKind::Cache, "urls");
}

std::string url_cache_body_path(std::string_view address)
{
    const std::string dir = url_cache_dir();
    return dir.empty() ? dir : concat({dir, "/", cache_file_name(address)});
}

bool url_cache_put(UrlCacheEntry entry, const std::string_view* body)
{
    if (entry.url.empty())
        return false;
    // Must come before `store_body`, which compares the two addresses and would take an empty one
    // for a second address.
    if (entry.final_url.empty())
        entry.final_url = entry.url;
    if (entry.fetched_at_ms == 0)
        entry.fetched_at_ms = unix_now_ms();
    // A null body indexes the entry with the size and hash the caller gave; an empty body is still
    // written, with size 0.
    if (body && !store_body(entry, *body))
        return false;
    database()->url_cache_index(entry);
    return true;
}

bool content_type_is_image(std::string_view value)
{
    return is_one_of(media_type_of(value), kImageTypes);
}

}  // namespace quorvel
