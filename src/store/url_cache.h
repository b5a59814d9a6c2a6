#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The bodies of fetched addresses, one file each in the cache directory, written even when saving is off.
// Their index is in the database. Any thread may call, but only one at a time may put a given address.

namespace quorvel {

/// What the index knows of one cached response.
struct UrlCacheEntry {
    std::string url;
    std::string final_url;           ///< After redirects; empty for the same.
    std::int64_t fetched_at_ms = 0;  ///< Since 1970; 0 for now.
    std::int64_t body_size = -1;
    std::string object_hash;  ///< The body's name in the object store, if it is there.
};

/// What a cached response turned out to be.
enum class CachedKind { Unknown, Image, NotImage };

/// The folder of the bodies; empty when there is no cache directory.
std::string url_cache_dir();

/// The file for the body of an address, which need not exist; empty when there is no cache directory.
std::string url_cache_body_path(std::string_view address);

/// Keeps the body, if one is given, under both addresses of the entry and in the object store, and indexes
/// the entry. False when it has no address or a body file could not be written.
bool url_cache_put(UrlCacheEntry entry, const std::string_view* body);

/// Whether a Content-Type value names one of the common picture formats.
bool content_type_is_image(std::string_view value);

}  // namespace quorvel
