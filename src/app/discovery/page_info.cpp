/*
 * Finds what the focused page's address and source say about it, and keeps the answer in
 * app.page_info until the page changes. Callers ask focused_page_info, which builds a key from the
 * focused buffer, compares it with the cached one and recomputes only on a difference. The feed
 * and canonical lookups go through the same cache, while focused_web_url works from the buffer's
 * path alone.
 */
#include "app/discovery/page_info.h"

#include "app/hypertext/view_address.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/views/view_slots.h"
#include "foundation/site_address.h"
#include "foundation/text.h"
#include "services/address_mapping.h"
#include "services/discovery/feed_address.h"
#include "services/discovery/page_icons_canonical.h"

namespace quorvel::app {
namespace {

/// The page that the focused pane shows, as far as the cache tells pages apart.
struct PageKey {
    // The address and source are borrowed from the buffer, so a key is good only for as long as
    // that buffer stays unchanged. recompute copies the address into the cache.
    BufferId buffer = kNoBuffer;
    std::string_view address;
    const std::string* source = nullptr;
};

PageKey focused_key(App& app)
{
    const DocBuffer* buffer = find_buf(app, focused_pane(app).buffer);
    if (!buffer)
        return {};
    // A placeholder counts as having no source. Once the real source is there, has_source differs
    // from the cached value and the page is read anew.
    const bool has_source = buffer->raw_source.has_value() && !buffer->placeholder;
    return {buffer->id, buffer->path, has_source ? &*buffer->raw_source : nullptr};
}

bool describes(const PageInfo& info, const PageKey& key)
{
    const std::size_t size = key.source ? key.source->size() : 0;
    // A key without a buffer never matches, so a PageInfo that was never filled, whose buffer is
    // also kNoBuffer, is not mistaken for an answer.
    return key.buffer != kNoBuffer && info.buffer == key.buffer && info.address == key.address &&
           info.has_source == (key.source != nullptr) && info.source_size == size;
}

bool is_http_address(std::string_view address)
{
    return starts_with_ci(address, "http://") || starts_with_ci(address, "https://");
}

/// Reads the head of a web page; a feed that was fetched as a page has none.
void read_page_head(DiscoveryState& state, const std::string& source)
{
    PageInfo& info = state.page_info;
    if (looks_like_feed(source))
        return;
    info.links = page_links(source, info.address);
    info.feeds = feed_links(source, info.address);
    if (info.links.icons.empty())
        return;
    // Written only when the page names icons, so a page without any leaves what another page of
    // the same host gave.
    if (const std::string host = url_host(info.address); !host.empty())
        state.host_icons[host] = icon_candidates(info.links);
}

void recompute(DiscoveryState& state, const PageKey& key)
{
    PageInfo& info = state.page_info;
    info.buffer = key.buffer;
    info.address = key.address;
    info.has_source = key.source != nullptr;
    info.source_size = key.source ? key.source->size() : 0;
    // Feeds and links are emptied first because read_page_head may not run, or may stop early at a
    // feed, and would then leave those of the former page.
    info.feeds.clear();
    info.links = {};
    info.navigation = service_navigation(info.address);
    // The page panel mixes this number into its fingerprint, which is how its rows learn that the
    // information changed.
    ++info.generation;
    if (is_http_address(info.address) && key.source)
        read_page_head(state, *key.source);
}

}  // namespace

const PageInfo& focused_page_info(App& app)
{
    const PageKey key = focused_key(app);
    if (!describes(app.page_info, key))
        recompute(app, key);
    return app.page_info;
}

const std::vector<FeedLink>& page_feeds(App& app)
{
    return focused_page_info(app).feeds;
}

std::string focused_canonical(App& app)
{
    const PageInfo& info = focused_page_info(app);
    // When the pane's address is not the one the information was found for, the canonical address
    // would speak for something else, so none is given.
    if (info.links.canonical.empty() || pane_address(app, focused_pane(app)) != info.address)
        return {};
    return safe_canonical(info.address, info.links.canonical);
}

void open_page_feed(App& app, const std::string& address)
{
    if (address.empty())
        return;
    navigate_to_url(app, is_feed_url(address) ? address : "feed:" + address, true, {});
}

std::string focused_web_url(App& app)
{
    const DocBuffer* buffer = find_buf(app, focused_pane(app).buffer);
    if (!buffer)
        return {};
    const std::string& path = buffer->path;
    // Tested first, since a sitemap reference stands for a whole host and gives its root. A path
    // with a host is used as it is, and the rest is left to web_url_for.
    if (is_sitemap_ref(path))
        return concat({"https://", sitemap_ref_host(path), "/"});
    if (!url_host(path).empty())
        return path;
    return web_url_for(path);
}

}  // namespace quorvel::app
