/*
 * Turns one status object of the FxTwitter interface into an XPost, the form that the rendering
 * code shows. from_fx fills the plain fields, then lets read_text add the text with its facets and
 * read_media add pictures and videos, all into the same post. A quoted status goes through from_fx
 * again, so it becomes a full XPost of its own.
 */
#include <string>
#include <tuple>

#include "foundation/numbers.h"
#include "services/common/forum_values.h"
#include "services/social/x_posts.h"

namespace quorvel::forum::x {
namespace {

/// The facet of an item of "raw_text/facets"; none for a type it does not know.
std::optional<Facet> fx_facet(const Json& item)
{
    const std::string& type = str(item, "type");
    const std::string& original = str(item, "original");
    if (type == "url")
        return link_facet(original, str(item, "replacement"), str(item, "display"));
    if (type == "mention")
        return mention_facet(original);
    if (type == "hashtag")
        return hashtag_facet(original);
    if (type == "symbol")
        return cashtag_facet(original);
    if (type == "media")
        return media_facet(original);
    return std::nullopt;
}

// Facet indices count within the raw text, so a status without "raw_text" gets its plain text with
// no facets and keeps the default range, which is the whole text.
void read_text(XPost& post, const Json& status)
{
    if (!status.has("raw_text")) {
        post.text = str(status, "text");
        return;
    }
    const Json& raw = status["raw_text"];
    post.text = str(raw, "text");
    read_range(post, raw["display_text_range"]);
    for (const Json& item : arr(raw, "facets")) {
        if (!item.has("indices"))
            continue;
        if (auto facet = fx_facet(item)) {
            // fx_facet leaves start and end at 0, and rendering drops an empty range, so the
            // indices must be set before the facet is stored.
            std::tie(facet->start, facet->end) = read_indices(item["indices"]);
            post.facets.push_back(std::move(*facet));
        }
    }
}

void read_media(XPost& post, const Json& media)
{
    for (const Json& item : arr(media, "all")) {
        const std::string& type = str(item, "type");
        if (type == "photo") {
            XMedia picture{.src = pbs_sized(str(item, "url"), "medium"),
                           .full = pbs_sized(str(item, "url"), "orig"),
                           .alt = str(item, "altText")};
            // pbs_sized gives an empty address for an empty one, so an item without a url is
            // dropped here.
            if (!picture.src.empty())
                post.media.push_back(std::move(picture));
        } else if (type == "video" || type == "gif") {
            // The duration comes in seconds and video_media takes milliseconds: 12.5 becomes
            // 12500. Saturating keeps a huge number from overflowing the integer.
            const double seconds = item["duration"].is_number() ? item["duration"].number : 0.0;
            XMedia video = video_media(type == "gif", str(item, "thumbnail_url"), str(item, "url"),
                                       saturate<std::int64_t>(seconds * 1000.0));
            video.alt = str(item, "altText");
            if (!video.src.empty() || !video.video.empty())
                post.media.push_back(std::move(video));
        }
    }
}

}  // namespace

XPost from_fx(const Json& status)
{
    XPost post{.id = str(status, "id"),
               .screen_name = str(status["author"], "screen_name"),
               .name = str(status["author"], "name")};
    const std::int64_t timestamp = num(status, "created_timestamp");
    post.created = timestamp > 0 ? iso_from_unix(timestamp) : twitter_time(str(status, "created_at"));
    read_text(post, status);
    post.likes = num(status, "likes");
    post.reposts = num(status, "reposts");
    post.replies = num(status, "replies");
    post.quotes = num(status, "quotes");
    post.reply_to_id = str(status["replying_to"], "status");
    post.reply_to_screen_name = str(status["replying_to"], "screen_name");
    read_media(post, status["media"]);
    // The id decides whether there is a quote; the recursion ends at a status without one.
    if (const Json& quote = status["quote"]; !str(quote, "id").empty())
        post.quoted.push_back(from_fx(quote));
    return post;
}

}  // namespace quorvel::forum::x
