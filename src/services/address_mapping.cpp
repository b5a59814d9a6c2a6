/*
 * Translates between web addresses and the program's own, and finds the bar and the parent of an
 * address, by asking a fixed table of services. Each row has up to four functions that answer
 * empty for addresses they do not know, so a lookup walks one column and takes the first answer
 * that is not empty. The order of the rows therefore decides when two services could claim the
 * same address. The public functions add the cases around that walk: web addresses against others,
 * local paths, parent folders and bar colours.
 */
#include "services/address_mapping.h"

#include <utility>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"
#include "services/discovery/feed_address.h"
#include "services/fediverse/federated_address.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/mastodon_address.h"
#include "services/fediverse/matrix_address.h"
#include "services/forums/forum_service_bar.h"
#include "services/forums/forum_web_address.h"
#include "services/hosts/forge_web_addresses.h"
#include "services/hosts/git_blob_refs.h"
#include "services/hosts/mega_refs.h"
#include "services/hosts/video_addresses.h"
#include "services/nostr/nostr_ref.h"
#include "services/reference/archive_addresses.h"
#include "services/social/hacker_news.h"
#include "services/social/reddit_addresses.h"
#include "services/usenet/nntp_address.h"

namespace quorvel {
namespace {

using Mapping = std::string (*)(std::string_view);
using Bar = std::optional<ServiceBar>;
using BarMaker = Bar (*)(std::string_view);

/// Applies a function of a parsed ref to the text of one; an empty result for other text.
template <auto parse, auto apply, typename Result = std::string>
Result via(std::string_view text)
{
    // Makes a function of a parsed ref fit the table's plain function pointers. It runs only after
    // a successful parse; a failure becomes an empty string or an empty optional, according to
    // Result.
    const auto ref = parse(text);
    return ref ? Result(apply(*ref)) : Result();
}

/// A bar with nothing but the name of the service.
Bar plain_bar(bool applies, const char* name, std::string_view home)
{
    // The key is the name in lower case with its spaces kept, so "Internet Archive" gives
    // "internet archive". If the bar has no colour, service_bar looks one up by this key.
    return applies ? Bar({.key = ascii_lower(name), .name = name, .home = std::string(home)}) : std::nullopt;
}

ServiceBar one_row_bar(std::string key, std::string name, std::string_view shown,
                       std::vector<ServiceLink> links)
{
    // Only an exact match marks a link as current, so shown must be in the same form as the
    // targets. If none matches, no link is marked.
    for (ServiceLink& link : links)
        link.current = link.target == shown;
    // The first link is also the home of the bar, so links must not be empty and its order
    // matters.
    return {.key = std::move(key),
            .name = std::move(name),
            .home = links.front().target,
            .rows = {{.links = links}}};
}

ServiceBar mastodon_bar(const MastodonRef& ref)
{
    // Explore stands first and so becomes the home. The account link is built from host and
    // account alone, so it leads to the account even while a status is shown.
    std::vector<ServiceLink> links{{"Explore", mastodon_ref_string({.host = ref.host, .explore = true})}};
    if (!ref.account.empty())
        links.push_back({"@" + ref.account, mastodon_ref_string({.host = ref.host, .account = ref.account})});
    return one_row_bar("mastodon:" + ref.host, ref.host, mastodon_ref_string(ref), links);
}

std::string mastodon_up(MastodonRef ref)
{
    // The exchange empties status_id before the ref is formatted, so a status leads up to the same
    // ref without it. A ref that had no status gives an empty string. The parameter is a copy, so
    // the caller's ref stays whole.
    return std::exchange(ref.status_id, {}).empty() ? std::string() : mastodon_ref_string(ref);
}

Bar federated_bar(const FederatedRef& ref)
{
    return plain_bar(true, ref.kind == FederatedKind::ActivityPub ? "ActivityPub" : "Threads", {});
}

ServiceBar matrix_bar(const MatrixRef& ref)
{
    // The id of a directory is itself the server; for the other kinds the server has to be taken
    // out of the id.
    const std::string own = ref.kind == MatrixRefKind::Directory ? ref.id : matrix_id_server(ref.id);
    const std::string_view server =
        first_nonempty({own, ref.via.empty() ? "" : ref.via.front(), hosts::kMatrixServers[0]});
    return one_row_bar("matrix", "Matrix", format_matrix_ref(ref),
                       {{concat({"Rooms on ", server}), matrix_directory_ref(server)}});
}

Bar lemmy_bar(std::string_view address)
{
    // The host is found by way of the web address. Each instance has a bar of its own: host h
    // gives the key "lemmy:h" and the home "lemmy:h/".
    const std::string host = lemmy_instance_host(lemmy_web_url(address));
    return host.empty() ? std::nullopt
                        : Bar({.key = "lemmy:" + host, .name = host, .home = "lemmy:" + host + "/"});
}

Bar wikipedia_bar(std::string_view address)
{
    // Needed because one_row_bar makes a bar for whatever it is given, and this row would then
    // claim addresses that are not its own.
    if (!is_wikipedia_ref(address))
        return std::nullopt;
    return one_row_bar("wikipedia", "Wikipedia", address,
                       {{"Main page", wikipedia_sibling_ref(address, "Main_Page")},
                        {"Random article", wikipedia_sibling_ref(address, "Special:Random")}});
}

Bar video_site_bar(const VsRef& ref)
{
    // The home is the ref cut down to site and host.
    return plain_bar(true, video_site_name(ref.site),
                     video_site_ref_string({.site = ref.site, .host = ref.host}));
}

std::string git_web_url(const GitBlob& blob)
{
    // A blob with a header has no web page to offer, so the answer is empty.
    return blob.header.empty() ? blob.url : std::string();
}

/// Any of the four may be missing.
struct Service {
    // Takes a web address and answers ours; an empty answer sends the lookup on to the next row.
    Mapping from_web = nullptr;
    // The opposite direction, with the same rule for an empty answer.
    Mapping to_web = nullptr;
    // A bar claims the address for the service, which also keeps up_url from cutting its path.
    BarMaker bar = nullptr;
    // Consulted only for addresses that have a bar, since up_url asks for that first.
    Mapping up = nullptr;
};

/// Those that know their pages by the path alone, on whatever host, come last.
constexpr Service kServices[] = {
    {threads_ref_from_web_url, via<parse_federated_ref, federated_web_url>,
     via<parse_federated_ref, federated_bar, Bar>},
    {[](std::string_view url) { return mastodon_ref_from_web_url(url, false); },
     via<parse_mastodon_ref, mastodon_web_url>, via<parse_mastodon_ref, mastodon_bar, Bar>,
     via<parse_mastodon_ref, mastodon_up>},
    {youtube_ref_from_url, youtube_web_url,
     [](std::string_view a) { return plain_bar(is_youtube_ref(a), "YouTube", "youtube:"); }},
    {ia_ref_from_url, ia_web_url,
     [](std::string_view a) { return plain_bar(is_ia_ref(a), "Internet Archive", {}); }},
    {pmc_ref_from_url, pmc_web_url,
     [](std::string_view a) { return plain_bar(is_pmc_ref(a), "PubMed Central", {}); }},
    {mega_ref_from_web_url, via<parse_mega_ref, mega_web_url>,
     [](std::string_view a) { return plain_bar(is_mega_ref(a), "MEGA", {}); }},
    {matrix_ref_from_url, matrix_to_url, via<parse_matrix_ref, matrix_bar, Bar>},
    {forum_ref_from_web_url, via<parse_forum_ref, forum_web_url>,
     via<parse_forum_ref, forum_service_bar, Bar>, via<parse_forum_ref, forum_up_ref>},
    {.bar = via<parse_nntp_url, nntp_service_bar, Bar>, .up = via<parse_nntp_url, nntp_up_url>},
    {forge_ref_from_web, via<parse_forge_ref, forge_web_url>, forge_service_bar,
     via<parse_forge_ref, forge_up_url>},
    {.to_web = via<parse_git_ref, git_web_url>},
    {wikipedia_ref_from_url, wikipedia_web_url, wikipedia_bar},
    {hn_ref_from_url, hn_web_url, [](std::string_view a) { return hn_service_bar(hn_web_url(a)); }},
    {reddit_ref_from_url, reddit_web_url,
     [](std::string_view a) { return plain_bar(is_reddit_ref(a), "Reddit", "reddit:"); }},
    {.to_web = wayback_web_url},
    {.to_web =
         [](std::string_view a) {
             // The test has to come first, as the result of the split is used without a check of
             // its own.
             return is_headless_ref(a) ? std::string(split_once(a, ':')->after) : std::string();
         }},
    {.to_web =
         [](std::string_view a) { return starts_with_ci(a, "feed:") ? feed_http_url(a) : std::string(); }},
    {.bar =
         [](std::string_view a) {
             // The prefix is required as well, so a ref written without it gets no bar.
             return plain_bar(starts_with_ci(a, "nostr:") && is_nostr_ref(a), "Nostr", "nostr:recent");
         }},
    {video_site_ref_from_url, video_site_web_url, via<parse_video_site_ref, video_site_bar, Bar>},
    {lemmy_ref_from_url, lemmy_web_url, lemmy_bar},
};

std::string first_answer(Mapping Service::*mapping, std::string_view address)
{
    // The member pointer picks the column. A missing function counts as an empty answer, and the
    // walk goes on.
    for (const Service& service : kServices) {
        if (std::string answer = service.*mapping ? (service.*mapping)(address) : ""; !answer.empty())
            return answer;
    }
    return {};
}

/// The folder of a path, or of the path of an address with a server.
std::string parent_path(std::string_view address)
{
    // For "/a/b/c" the last slash is at 4, which gives "/a/b/". For "/a/b/" the closing slash is
    // dropped first, which gives "/a/".
    std::string_view place = without_query(address);
    const auto url = url_parts(place);
    // Where the path after a server begins, measured before the closing slash is cut. With scheme
    // "http", host "h" and path "/" that is 8; the last slash left is then at 6, before the path,
    // so there is no folder above.
    const std::size_t root = url ? place.size() - url->path.size() : 0;
    consume_suffix(place, "/");
    const std::size_t slash = place.rfind('/');
    return slash == place.npos || slash < root ? std::string() : std::string(place.substr(0, slash + 1));
}

}  // namespace

std::string native_url_for(std::string_view url)
{
    return is_web_url(trimmed(url)) ? first_answer(&Service::from_web, url) : std::string();
}

std::string web_url_for(std::string_view address)
{
    // Local paths are turned away first, so that no service can take a file for one of its refs.
    return looks_like_local_path(address) ? std::string() : first_answer(&Service::to_web, address);
}

std::string page_web_url(std::string_view address)
{
    return is_web_url(address) ? std::string(address) : web_url_for(address);
}

std::string alternate_view_url(std::string_view address)
{
    // Neither direction falls back on the other: a web page that no service knows gives an empty
    // string.
    return is_web_url(address) ? native_url_for(address) : web_url_for(address);
}

// Having a bar decides the method. If no up function knows such an address, the answer is empty
// and not a shortened path.
std::string up_url(std::string_view address)
{
    // The path of a service's page says nothing about what lies above it.
    return service_bar(address) ? first_answer(&Service::up, address) : parent_path(address);
}

std::optional<ServiceBar> service_bar(std::string_view address)
{
    for (const Service& service : kServices) {
        if (Bar bar = service.bar ? service.bar(address) : std::nullopt) {
            // Zero stands for a colour that the service left open, so the bar's key has to be set
            // by now.
            if (bar->color == 0)
                bar->color = service_color_for(bar->key);
            return bar;
        }
    }
    return std::nullopt;
}

std::vector<ServiceRow> service_navigation(std::string_view address)
{
    // A web address is translated first, as the bars go by our own form. Without a bar, a default
    // one supplies an empty list of rows.
    return service_bar(is_web_url(address) ? native_url_for(address) : std::string(address))
        .value_or(ServiceBar{})
        .rows;
}

}  // namespace quorvel
