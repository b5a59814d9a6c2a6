/*
 * Leads out of a ref in two directions: to its address on the web, and to the ref of the page
 * above it. For the address, a switch picks the rules of the site, and the sites that run on many
 * hosts share one general rule. For the page above, path_above() works out a path, and
 * forum_up_ref() prints it for the same site and host.
 */
#include "services/forums/forum_web_address.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "foundation/text.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/bluesky_addresses.h"
#include "services/forums/digg_addresses.h"

namespace quorvel {
namespace {

std::string https(std::string_view host, std::string_view path)
{
    return concat({"https://", host, "/", path});
}

std::string lobsters_url(const ForumRef& ref)
{
    std::string path = ref.path;
    // The page is part of the path here, not a key: "newest" on page 2 becomes "newest/page/2",
    // and the front page "page/2".
    if (ref.page > 1)
        append_separated(path, "/", "page/" + std::to_string(ref.page));
    return https(hosts::kLobsters, path);
}

std::string fourchan_url(const ForumRef& ref)
{
    // The list of boards is on another host than the boards themselves.
    if (ref.path.empty())
        return https(hosts::kFourChanHome, {});
    return https(hosts::kFourChanBoards, contains(ref.path, '/') ? ref.path : ref.path + '/');
}

std::string bluesky_url(const ForumRef& ref)
{
    if (ref.path == "search")
        return https(hosts::kBluesky, "search?q=" + forum::url_encode(ref.query));
    if (ref.path.starts_with("hashtag/"))
        return https(hosts::kBluesky, ref.path);
    // The tabs of a profile have no addresses of their own on the web.
    const bool on_tab = !forum::bluesky::profile_tab(ref).empty();
    // A tab is cut back to its actor, so "alice.example/media" leads to "profile/alice.example";
    // other paths are kept whole.
    return https(hosts::kBluesky, concat({"profile/", on_tab ? before_any(ref.path, "/") : ref.path}));
}

std::string lesswrong_path(const ForumRef& ref)
{
    if (ref.path == "new")
        return "allPosts?sortedBy=new";
    if (ref.path == "top")
        return "allPosts?sortedBy=top&timeframe=allTime";
    if (ref.path == "curated")
        return "allPosts?filter=curated&sortedBy=new";
    if (ref.path == "search")
        return "search?query=" + forum::url_encode(ref.query);
    // A ref names a comment by its fragment, the web by a key: "posts/abc" with "id:xyz" gives
    // "posts/abc?commentId=xyz".
    if (const auto comment = strip_prefix(ref.fragment, "id:"); comment && ref.path.starts_with("posts/"))
        return concat({ref.path, "?commentId=", *comment});
    return ref.path;
}

// No value means that nothing is above, while an empty path means the front page. On 4chan,
// "g/thread/1" goes up to "g", and "g" to the list of boards.
std::optional<std::string> path_above(const ForumRef& ref)
{
    if (ref.path.empty())
        return std::nullopt;
    const auto halves = split_once(ref.path, '/');
    switch (ref.site) {
    case ForumSite::Digg: return forum::digg_up_path(ref.path);
    case ForumSite::FourChan: return std::string(halves ? halves->before : "");
    case ForumSite::X:
    case ForumSite::Bluesky:
        // These have no front page: only what someone wrote goes up, to its author.
        if (!halves || halves->before == (ref.site == ForumSite::X ? "i" : "hashtag"))
            return std::nullopt;
        return std::string(halves->before);
    default: return std::string();
    }
}

}  // namespace

std::string forum_web_url(const ForumRef& ref)
{
    switch (ref.site) {
    case ForumSite::Lobsters: return lobsters_url(ref);
    case ForumSite::FourChan: return fourchan_url(ref);
    case ForumSite::Bluesky: return bluesky_url(ref);
    case ForumSite::LessWrong: return https(concat({"www.", hosts::kLessWrong}), lesswrong_path(ref));
    case ForumSite::Digg: return forum::digg_web_url(ref);
    case ForumSite::X: return https(hosts::kX, ref.path);
    case ForumSite::Discourse:
    case ForumSite::StackExchange:
    case ForumSite::Flarum: break;
    }
    // A site that breaks out of the switch needs a host in its ref. Page 1 is left implicit, while
    // "d/12" on page 3 becomes "d/12?page=3".
    return https(ref.host, ref.page > 1 ? ref.path + "?page=" + std::to_string(ref.page) : ref.path);
}

std::string forum_up_ref(const ForumRef& ref)
{
    const auto path = path_above(ref);
    // The page, query and fragment are not carried upwards. An empty answer means that there is no
    // page above.
    return path ? forum::sibling_ref(ref, *path) : std::string();
}

}  // namespace quorvel
