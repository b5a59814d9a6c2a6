/*
 * Decides whether an address belongs to a service with an adapter, and explains why it cannot be
 * fetched. Both questions share the table kNeeds, which need_of searches from the top, so a row
 * added there changes both answers. Snapshots and searches are tested ahead of the table. A search
 * is resolved to its target address, which goes through remote_fetch_supported again.
 */
#include "services/remote_fetch_support.h"

#include <algorithm>

#include "foundation/failure.h"
#include "foundation/paths.h"
#include "foundation/site_address.h"
#include "services/discovery/feed_address.h"
#include "services/fediverse/federated_address.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/mastodon_address.h"
#include "services/fediverse/matrix_address.h"
#include "services/forums/forum_ref.h"
#include "services/hosts/forge_refs.h"
#include "services/hosts/git_blob_refs.h"
#include "services/hosts/mega_refs.h"
#include "services/hosts/video_addresses.h"
#include "services/nostr/nostr_ref.h"
#include "services/reference/archive_addresses.h"
#include "services/remote_addresses.h"
#include "services/search/media_records.h"
#include "services/search/user_engine_file.h"
#include "services/smallnet/smallnet_address.h"
#include "services/social/hacker_news.h"
#include "services/social/reddit_addresses.h"
#include "services/usenet/nntp_address.h"
#include "store/snapshot_refs.h"

namespace quorvel::app {
namespace {

// Turns a parser that returns an optional into a plain yes or no. The parser is a template
// argument, not a captured value, so each instance is an ordinary function that fits
// Need::applies.
template <auto parse>
bool parses(std::string_view address)
{
    return parse(address).has_value();
}

// `applies` is a bare function pointer, so a lambda in the table must not capture anything. The
// reasons are views of string literals and stay valid for the whole run.
struct Need {
    bool (*applies)(std::string_view address);
    std::string_view reason;
};

/// The first that applies decides.
constexpr Need kNeeds[] = {
    {parses<media_plan>, "media records require HTTPS support"},
    {is_media_ref, "invalid media record"},
    {is_feed_url, "RSS / Atom feeds need build with -DQUORVEL_FEEDS=ON"},
    {is_gemini_url, "gemini:// needs TLS (build with -DQUORVEL_GEMINI=ON)"},
    {is_gopher_url, "gopher:// needs build with -DQUORVEL_GOPHER=ON"},
    {is_spartan_url, "spartan:// needs build with -DQUORVEL_SPARTAN=ON"},
    {is_nex_url, "nex:// needs build with -DQUORVEL_NEX=ON"},
    {is_finger_url, "finger:// needs build with -DQUORVEL_FINGER=ON"},
    {is_nntp_url, "Usenet needs build with -DQUORVEL_NNTP=ON"},
    {is_nostr_ref, "Nostr needs build with -DQUORVEL_NOSTR=ON"},
    {is_reddit_ref, "Reddit needs build with -DQUORVEL_REDDIT=ON"},
    {is_lemmy_ref, "Lemmy needs build with -DQUORVEL_LEMMY=ON"},
    {parses<parse_mastodon_ref>, "Mastodon needs an HTTPS-enabled build"},
    {parses<parse_federated_ref>, "Threads and ActivityPub need an HTTPS-enabled build"},
    {is_matrix_ref, "Matrix needs build with -DQUORVEL_MATRIX=ON"},
    {is_youtube_ref, "YouTube needs build with -DQUORVEL_YOUTUBE=ON"},
    {[](std::string_view a) { return is_git_ref(a) || is_forge_ref(a); },
     "Repository services require HTTPS support"},
    {is_mega_ref, "MEGA needs a build with a native TLS backend (OpenSSL or Mbed TLS)"},
    {is_ia_ref, "The Internet Archive needs a build with a network feature"},
    {is_video_site_ref, "Video sites need build with -DQUORVEL_VIDEO=ON"},
    {is_forum_ref, "Forums need build with -DQUORVEL_FORUMS=ON"},
    {is_hn_ref, "Hacker News needs build with -DQUORVEL_HN=ON"},
    {is_ebook_url, "Ebook downloads need build with -DQUORVEL_EBOOKS=ON"},
    {is_sitemap_ref, "sitemap: needs build with -DQUORVEL_WEB=ON"},
    {is_wikipedia_ref, "wikipedia: needs build with -DQUORVEL_WIKIPEDIA=ON"},
    {is_pmc_ref, "pmc: needs build with -DQUORVEL_WEB=ON"},
    {is_wayback_ref, "wayback: needs build with -DQUORVEL_WEB=ON"},
    {is_headless_ref, "headless: needs build with -DQUORVEL_WEB=ON"},
};

const Need* need_of(std::string_view address)
{
    // The tests run in table order and stop at the first match. An address that both media rows
    // accept therefore gets the HTTPS reason, and only one without a plan is called invalid. The
    // pointer returned leads into the constant table and needs no release.
    const Need* need = std::ranges::find_if(kNeeds, [address](const Need& n) { return n.applies(address); });
    return need == std::end(kNeeds) ? nullptr : need;
}

/// A search is judged by what it would open.
bool search_supported(std::string_view address, std::string* reason)
{
    // The engines are loaded once and used for both the plan and the target, so the two cannot
    // disagree about what an engine is.
    const auto engines = load_engines();
    const auto plan = search_plan(address, engines);
    if (!plan)
        return fail(reason, "unknown search engine");
    // Settled before the target is worked out, so such a search gets this reason and not that of
    // some address behind it.
    if (is_json_search_kind(plan->kind))
        return fail(reason, "this search needs HTTPS (build with a network feature)");
    // Calls back into the function that led here. An engine that opens an ordinary web page
    // therefore ends with the reason for web pages, and one whose target is a listed service with
    // the reason of that row.
    return remote_fetch_supported(search_target(address, engines), reason);
}

}  // namespace

bool is_in_app_remote_url(std::string_view address)
{
    // Tells what kind of address it is, not whether it can be fetched: a search with an unknown
    // engine still counts. An ordinary web page matches none of the three, but a book page does,
    // through the is_ebook_url row.
    return is_snapshot_ref(address) || is_search_ref(address) || need_of(address);
}

bool remote_fetch_supported(std::string_view address, std::string* reason)
{
    // A snapshot is accepted without looking at the table or touching `reason`. A search can get
    // the same answer only if its target is a snapshot.
    if (is_snapshot_ref(address))
        return true;
    if (is_search_ref(address))
        return search_supported(address, reason);
    if (const Need* need = need_of(address))
        return fail(reason, need->reason);
    // Reached when no row applies, so a web address here is an ordinary page; anything else is not
    // remote at all.
    return fail(reason,
                is_web_url(address) ? "Web pages need build with -DQUORVEL_WEB=ON" : "not a remote URL");
}

bool is_ebook_url(std::string_view address)
{
    // Joins the catalogue's pages with EPUB files and book pages elsewhere. The second test
    // excludes the catalogue, so both are needed.
    return is_standard_ebooks_url(address) || is_remote_epub_url(address);
}

}  // namespace quorvel::app
