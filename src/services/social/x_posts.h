#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/linked_text.h"

// A post of X as both of its readers fill it and the pages show it.

namespace quorvel::forum::x {

struct XMedia {
    enum class Kind : std::uint8_t { Picture, Video };
    Kind kind = Kind::Picture;
    std::string src;  ///< What is shown: the picture, or the thumbnail of a video.
    std::string full;
    std::string video;
    std::string label;  ///< Of the link to a video.
    std::string alt;
};

/// A range of the post's text, in code points, that links somewhere or is left out.
struct Facet {
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::string text;  ///< What the range should hold; empty when unchecked.
    TextLink link;
};

struct XPost {
    std::string id;
    std::string screen_name;
    std::string name;
    std::string created;  ///< ISO 8601.
    std::string text;     ///< With its character references.
    std::int32_t range_start = 0;
    std::int32_t range_end = -1;  ///< Any negative value means the end.
    std::vector<Facet> facets;
    std::int64_t likes = 0;
    std::int64_t reposts = 0;
    std::int64_t replies = 0;
    std::int64_t quotes = 0;
    std::string reply_to_id;
    std::string reply_to_screen_name;
    std::vector<XMedia> media;
    std::string card_title;
    std::string card_description;
    std::string card_url;  ///< Only a web address.
    std::vector<std::pair<std::string, std::int64_t>> poll;
    std::vector<XPost> quoted;
    bool truncated = false;  ///< The text is only the start of a long post.
};

/// "Name (@handle)", or "@handle" without a name.
std::string display_name(const XPost& post);

std::string x_ref(std::string_view path, std::string_view cursor = {});
std::string status_ref(std::string_view screen_name, std::string_view id);

XMedia video_media(bool gif, std::string_view thumbnail, std::string_view url, std::int64_t duration_ms);

/// A picture of the image host at a size it knows; other addresses lose their query.
std::string pbs_sized(std::string_view url, std::string_view size);

/// "Wed Oct 10 20:19:24 +0000 2018" as ISO 8601; other text as it is.
std::string twitter_time(std::string_view text);

/// The facets of the five kinds, which both readers make.
Facet link_facet(std::string_view short_link, std::string_view target, std::string_view shown);
Facet mention_facet(std::string_view handle);
Facet hashtag_facet(std::string_view tag);
Facet cashtag_facet(std::string_view symbol);
Facet media_facet(std::string_view short_link);

/// The first two items of an "indices" array: numbers or numeric strings, 0 for the rest and below 0.
std::pair<std::int32_t, std::int32_t> read_indices(const Json& indices);

/// Reads "display_text_range" into the post.
void read_range(XPost& post, const Json& range);

/// A status in the classic form, as profile pages and single posts give it.
XPost from_v1(const Json& status);

/// A status of the FxTwitter interface.
XPost from_fx(const Json& status);

/// Appends a post as a message. `anchor` is the id of the post it answers, if that is shown too.
void add_post(Document& doc, NodeId parent, const XPost& post, std::string_view anchor, bool nest,
              bool discuss);

}  // namespace quorvel::forum::x
