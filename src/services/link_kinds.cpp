/*
 * Finds the label of a link by asking the address checks of the services in turn. Forums and the
 * sites known to parse_video_site_ref come first, because their label depends on the site that the
 * parser finds. After them the first match in kLabelRules decides, so the order of that table is
 * part of the result.
 */
#include "services/link_kinds.h"

#include <optional>

#include "audio/media_addresses.h"
#include "foundation/site_address.h"
#include "foundation/text.h"
#include "services/discovery/feed_address.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/matrix_address.h"
#include "services/forums/forum_ref.h"
#include "services/hosts/mega_refs.h"
#include "services/hosts/video_addresses.h"
#include "services/nostr/nostr_ref.h"
#include "services/reference/archive_addresses.h"
#include "services/search/media_records.h"
#include "services/search/search_ref.h"
#include "services/smallnet/smallnet_address.h"
#include "services/social/hacker_news.h"
#include "services/social/reddit_addresses.h"
#include "services/usenet/nntp_address.h"

namespace quorvel {
namespace {

// `matches` is a plain function pointer, so a rule can use an existing check or a lambda that
// captures nothing.
struct LabelRule {
    std::string_view label;
    bool (*matches)(std::string_view target);
};

/// Of the kinds that match, the first holds.
constexpr LabelRule kLabelRules[] = {
    {"Anchor", [](std::string_view target) { return target.starts_with('#'); }},
    {"System browser", [](std::string_view target) { return target.starts_with("external:"); }},
    {"Feed", is_feed_url},
    {"Gemini", is_gemini_url},
    {"Reddit", is_reddit_ref},
    {"Lemmy", is_lemmy_ref},
    {"Matrix", is_matrix_ref},
    {"Hacker News", is_hn_ref},
    {"Usenet", is_nntp_url},
    {"YouTube", is_youtube_ref},
    {"Internet Archive", is_ia_ref},
    {"PubMed Central", is_pmc_ref},
    {"MEGA", is_mega_ref},
    {"Wayback Machine", is_wayback_ref},
    {"Ebook (download)", [](std::string_view target) { return !ebook_download_url(target).empty(); }},
    {"Standard Ebooks", is_standard_ebooks_url},
    {"Nostr", is_nostr_ref},
    {"Wikipedia", is_wikipedia_ref},
    {"Site map", is_sitemap_ref},
    {"Search", is_search_ref},
    {"Media", is_media_ref},
    {"Play", is_playable_url},
    {"Web",
     [](std::string_view target) {
         // This accepts any address of the web, so rules for special ones, such as feeds, must
         // stand above it to be reached.
         return starts_with_any(target, {"http://", "https://"});
     }},
    {"Mail", [](std::string_view target) { return target.starts_with("mailto:"); }},
};

}  // namespace

std::string_view link_kind_label(std::string_view target)
{
    if (const std::optional<ForumRef> forum = parse_forum_ref(target))
        return forum_site_name(forum->site);
    // YouTube is not among these sites; it has a rule of its own in the table.
    if (const std::optional<VsRef> video = parse_video_site_ref(target))
        return video_site_name(video->site);
    for (const LabelRule& rule : kLabelRules)
        if (rule.matches(target))
            return rule.label;
    // Malformed refs can end here too: "mega:file/abc" has no key, so is_mega_ref refuses it.
    return "Document";
}

}  // namespace quorvel
