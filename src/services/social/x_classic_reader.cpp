/*
 * Turns the classic JSON form of a post into an XPost, including its facets, media, poll or link
 * card, and the post it quotes. from_v1 fills the plain fields and hands the nested parts to the
 * helpers, which append to the same post. It accepts alternative names for several fields, so
 * callers can pass it statuses of somewhat different shapes. Parts without usable data are left
 * out, and the rest of the post is still read.
 */
#include <string>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/common/forum_values.h"
#include "services/social/x_posts.h"

namespace quorvel::forum::x {
namespace {

/// Appends a facet where the item's indices name a range that is not empty.
void add_facet(XPost& post, const Json& item, Facet facet)
{
    const Json& indices = item["indices"];
    if (!indices.is_array() || indices.items.size() < 2)
        return;
    // An empty or reversed range covers no text, so its facet is dropped.
    const auto [start, end] = read_indices(indices);
    if (start >= end)
        return;
    facet.start = start;
    facet.end = end;
    post.facets.push_back(std::move(facet));
}

void read_entities(XPost& post, const Json& entities)
{
    for (const Json& url : arr(entities, "urls")) {
        // Without an expanded address the short one serves as the link's target.
        const std::string& expanded = str(url, "expanded_url");
        add_facet(post, url,
                  link_facet(str(url, "url"), expanded.empty() ? str(url, "url") : expanded,
                             str(url, "display_url")));
    }
    for (const Json& mention : arr(entities, "user_mentions")) {
        if (const std::string& handle = str(mention, "screen_name"); !handle.empty())
            add_facet(post, mention, mention_facet(handle));
    }
    for (const Json& tag : arr(entities, "hashtags")) {
        if (const std::string& text = str(tag, "text"); !text.empty())
            add_facet(post, tag, hashtag_facet(text));
    }
    for (const Json& symbol : arr(entities, "symbols")) {
        if (const std::string& text = str(symbol, "text"); !text.empty())
            add_facet(post, symbol, cashtag_facet(text));
    }
    // The facet covers the media's short address where it stands in the text; the pictures and
    // videos themselves are read by add_v1_media.
    for (const Json& media : arr(entities, "media"))
        add_facet(post, media, media_facet(str(media, "url")));
}

/// The address of the MP4 variant of the highest bit rate; the first of equals.
std::string best_mp4(const Json& video_info)
{
    std::string best;
    // Starting below zero lets a variant with a bit rate of 0 win when it is the only one. With
    // rates 0, 800 and 800 the second is kept, as the third isn't greater.
    std::int64_t best_rate = -1;
    for (const Json& variant : arr(video_info, "variants")) {
        if (str(variant, "content_type") == "video/mp4" && num(variant, "bitrate") > best_rate) {
            best_rate = num(variant, "bitrate");
            best = str(variant, "url");
        }
    }
    return best;
}

void add_v1_media(XPost& post, const std::vector<Json>& items)
{
    for (const Json& item : items) {
        const std::string& kind = str(item, "type");
        const std::string& address = str(item, "media_url_https");
        if (address.empty())
            continue;
        // Whatever isn't a photo is treated as a video, with the picture address as its still
        // image. For a photo the same address yields two sizes, one to show and one to open.
        XMedia media = kind == "photo"
                           ? XMedia{.src = pbs_sized(address, "medium"), .full = pbs_sized(address, "orig")}
                           : video_media(kind == "animated_gif", address, best_mp4(item["video_info"]),
                                         num(item["video_info"], "duration_millis"));
        media.alt = str(item, "ext_alt_text");
        post.media.push_back(std::move(media));
    }
}

std::string choice_key(int choice, std::string_view suffix)
{
    return concat({"choice", std::to_string(choice), suffix});
}

void read_card(XPost& post, const Json& status)
{
    const Json& card = status["card"];
    const Json& values = card["binding_values"];
    const auto value = [&](std::string_view key) -> const std::string& {
        return str(values[key], "string_value");
    };
    // Choices are numbered from 1, as in "choice1_label" and "choice1_count", and the first empty
    // label ends the list. A poll with two choices therefore stops at 3. The card's title and link
    // stay empty for a poll.
    if (str(card, "name").starts_with("poll")) {
        for (int i = 1; i <= 4; ++i) {
            const std::string& label = value(choice_key(i, "_label"));
            if (label.empty())
                break;
            post.poll.emplace_back(label, leading_int<std::int64_t>(value(choice_key(i, "_count"))));
        }
        return;
    }
    post.card_title = value("title");
    post.card_description = value("description");
    post.card_url = value("card_url");
    if (post.card_url.empty())
        post.card_url = str(card, "url");
    // A short link in the card is the address that the text's entities expand.
    const std::string short_link = post.card_url;
    // The comparison uses a copy because card_url is overwritten inside the loop. If several
    // entries match, the last with an expanded address wins.
    for (const Json& url : arr(status["entities"], "urls")) {
        if (str(url, "url") == short_link && !str(url, "expanded_url").empty())
            post.card_url = str(url, "expanded_url");
    }
    // An address of another scheme is dropped, but the card's title and description stay.
    if (!post.card_url.starts_with("https://") && !post.card_url.starts_with("http://"))
        post.card_url.clear();
}

}  // namespace

// Calls itself for a quoted post, so a chain of quotes is read as deep as the JSON nests it.
XPost from_v1(const Json& status)
{
    XPost post{.id = str(status, "id_str"),
               .screen_name = str(status["user"], "screen_name"),
               .name = str(status["user"], "name"),
               .created = twitter_time(str(status, "created_at")),
               .text = str(status, "full_text")};
    // The full text is preferred; "text" is the substitute when it is absent or empty.
    if (post.text.empty())
        post.text = str(status, "text");
    read_range(post, status["display_text_range"]);
    read_entities(post, status["entities"]);
    post.likes = num(status, "favorite_count");
    post.reposts = num(status, "retweet_count");
    // The presence of the key decides, not its value, so a reply count of 0 is kept and doesn't
    // fall back to the conversation count.
    post.replies = num(status, status.has("reply_count") ? "reply_count" : "conversation_count");
    post.quotes = num(status, "quote_count");
    post.reply_to_id = str(status, "in_reply_to_status_id_str");
    post.reply_to_screen_name = str(status, "in_reply_to_screen_name");
    // Only one of the two lists is read, so media given in both places isn't added twice.
    add_v1_media(post, status.has("extended_entities") ? arr(status["extended_entities"], "media")
                                                       : arr(status, "mediaDetails"));
    // read_card takes its values from "binding_values", so a card without them is skipped.
    if (status["card"].has("binding_values"))
        read_card(post, status);
    const Json& quoted = status.has("quoted_status") ? status["quoted_status"] : status["quoted_tweet"];
    // An id marks a real quoted post. Its absence also ends the recursion.
    if (!str(quoted, "id_str").empty())
        post.quoted.push_back(from_v1(quoted));
    // A note means that the text read above is only the start of a longer post.
    post.truncated = status.has("note_tweet");
    return post;
}

}  // namespace quorvel::forum::x
