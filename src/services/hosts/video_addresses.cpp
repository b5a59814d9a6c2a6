/*
 * Maps pages of video sites between web addresses and refs such as "youtube:watch?v=ID". YouTube
 * has functions of its own, which accept only the front page and known beginnings of a path. The
 * other sites share the table kSites, and their refs are parsed into a VsRef before a web address
 * is made from them.
 */
#include "services/hosts/video_addresses.h"

#include <algorithm>

#include "foundation/http_url.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

constexpr std::string_view kYouTubeScheme = "youtube:";

struct Site {
    VideoSite site;
    std::string_view scheme;
    const char* name;
    std::string_view host;  ///< Empty where the ref names it.
};

// site_of uses the enum value as an index, so the entries must keep the order of VideoSite.
constexpr Site kSites[] = {
    {VideoSite::PeerTube, "peertube:", "PeerTube", {}},
    {VideoSite::Odysee, "odysee:", "Odysee", hosts::kOdysee},
    {VideoSite::Dailymotion, "dailymotion:", "Dailymotion", hosts::kDailymotion},
    {VideoSite::MediaCcc, "mediaccc:", "media.ccc.de", hosts::kMediaCcc},
};

const Site& site_of(VideoSite site)
{
    return kSites[static_cast<std::size_t>(site)];
}

bool is_youtube_page(std::string_view path)
{
    return path.empty() || starts_with_any(path, {"@", "watch?", "results?", "playlist?", "channel/",
                                                  "shorts/", "c/", "user/"});
}

}  // namespace

bool is_youtube_ref(std::string_view text)
{
    const auto path = strip_prefix_ci(trimmed(text), kYouTubeScheme);
    return path && is_youtube_page(*path);
}

std::string youtube_web_url(std::string_view text)
{
    // Cutting by length works because is_youtube_ref has found the scheme, in whatever case, at
    // the start of the same trimmed text.
    return is_youtube_ref(text)
               ? concat({"https://www.", hosts::kYouTube, "/", trimmed(text).substr(kYouTubeScheme.size())})
               : std::string();
}

std::string youtube_ref_from_url(std::string_view url)
{
    const auto web = web_url_parts(trimmed(url));
    if (!web)
        return {};
    if (const auto video = trimmed(web->path, "/");
        equals_ci(web->host, hosts::kYouTubeShortLinks) && !video.empty())
        return concat({kYouTubeScheme, "watch?v=", video});
    const std::string_view path = trimmed_left(web->target, "/");
    return host_in_domain(web->host, hosts::kYouTube) && is_youtube_page(path)
               ? concat({kYouTubeScheme, path})
               : std::string();
}

std::optional<VsRef> parse_video_site_ref(std::string_view text)
{
    trim_ascii(text);
    // The search also does the cutting: the matching call takes the scheme off `text`, so the
    // steps below see only what follows it.
    const Site* site =
        std::ranges::find_if(kSites, [&](const Site& s) { return consume_prefix_ci(text, s.scheme); });
    if (site == std::end(kSites))
        return std::nullopt;
    // "peertube:HOST/w/abc" gives the host "host" and leaves "w/abc" as the id. For the other
    // sites the whole rest is the id.
    const std::string host =
        site->host.empty() ? ascii_lower(take_until(text, '/')) : std::string(site->host);
    // A PeerTube host is free text from the ref, so it must first prove to form a web address.
    if (!parse_http_url("https://" + host))
        return std::nullopt;
    return VsRef{site->site, host, std::string(text)};
}

bool is_video_site_ref(std::string_view text)
{
    return parse_video_site_ref(text).has_value();
}

const char* video_site_name(VideoSite site)
{
    return site_of(site).name;
}

std::string video_site_ref_string(const VsRef& ref)
{
    std::string page = ref.site == VideoSite::PeerTube ? ref.host : "";
    append_separated(page, "/", ref.id);
    return concat({site_of(ref.site).scheme, page});
}

std::string video_site_web_url(std::string_view text)
{
    const auto ref = parse_video_site_ref(text);
    return ref ? concat({"https://", ref->host, "/", ref->id}) : std::string();
}

std::string video_site_ref_from_url(std::string_view url)
{
    const auto web = web_url_parts(trimmed(url));
    if (!web)
        return {};
    const std::string host = ascii_lower(web->host);
    // PeerTube's host is empty in the table, so a real host does not match it. A host that is not
    // listed needs the path of a PeerTube video instead.
    const Site* site = std::ranges::find(kSites, without_www(host), &Site::host);
    if (site == std::end(kSites) && !web->path.starts_with("/videos/watch/"))
        return {};
    return video_site_ref_string({site == std::end(kSites) ? VideoSite::PeerTube : site->site, host,
                                  std::string(trimmed_left(web->target, "/"))});
}

}  // namespace quorvel
