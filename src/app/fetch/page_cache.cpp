/*
 * Keeps the pages of finished jobs in app.page_cache, oldest first, and finds them again by the
 * address that was asked for. New copies go to the end, so a lookup walks backwards and overflow
 * is trimmed at the front. Age is judged at lookup alone: an entry too old to use stays until it
 * is replaced, forgotten or pushed out.
 */
#include "app/fetch/page_cache.h"

#include <algorithm>
#include <ranges>

#include "app/fetch/fetch_jobs.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"

namespace quorvel::app {

namespace {

constexpr std::size_t kCachedPages = 16;
constexpr Ticks kLongestUse = 299'999;  ///< Milliseconds; an entry of exactly this age is still used.

}  // namespace

const CachedPage* find_cached_page(App& app, const std::string& address)
{
    const Ticks now = now_ticks();
    for (const CachedPage& page : std::views::reverse(app.page_cache)) {
        const Ticks age = now - page.stored_at;
        if (page.address != address || age > kLongestUse)
            continue;
        // A pending snapshot asks for that very snapshot, so other copies of the same address are
        // passed over.
        if (!app.pending_snapshot_id.empty() && page.observation.snapshot_id != app.pending_snapshot_id)
            continue;
        return &page;
    }
    return nullptr;
}

void cache_page(App& app, const FetchJob& job)
{
    // Done before the no_store test, so that a page which may not be kept also loses its earlier
    // copy.
    std::erase_if(app.page_cache, [&](const CachedPage& page) { return page.address == job.address; });
    const FetchShared& shared = *job.shared;
    if (shared.no_store || !shared.document)
        return;
    app.page_cache.push_back({.address = job.address,
                              .final_address = shared.final_address,
                              .content_file = shared.content_file,
                              .document = *shared.document,
                              .body = shared.body,
                              .stored_at = now_ticks(),
                              .observation = shared.observation});
    // A call adds at most one entry, so dropping one is enough: 17 become 16.
    if (app.page_cache.size() > kCachedPages)
        app.page_cache.erase(app.page_cache.begin());
}

void forget_cached_page(App& app, const std::string& address)
{
    std::erase_if(app.page_cache, [&](const CachedPage& page) {
        return page.address == address || page.final_address == address;
    });
}

}  // namespace quorvel::app
