#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the answers of the video sites are read into, and their pages are made from. Texts are as the site
// words them; an empty one is a value the site did not give, which a page leaves out.

namespace quorvel {

/// One video of a listing of YouTube.
struct YtVideo {
    std::string id;  ///< A listing takes only entries that have one.
    std::string title;
    std::string channel;
    std::string views;      ///< Of an info text "VIEWS • TIME", the part before the bullet.
    std::string published;  ///< And the part after it.
    std::string duration;
};

/// A channel, a playlist or the results of a search.
struct YtListing {
    std::string title;
    std::string handle;  ///< Beginning with "@".
    std::string id;      ///< Of the channel or the playlist.
    std::string description;
    std::string subscribers;
    std::string video_count;
    std::vector<YtVideo> videos;
    std::string continuation;  ///< Empty on the last page.
};

/// The page of one video.
struct YtVideoInfo {
    std::string id;
    std::string title;
    std::string channel;
    std::string channel_id;  ///< The channel's page is "youtube:channel/" and this.
    std::string views;
    std::string date;
    std::string description;
    std::string comments_token;  ///< The top comments.
    std::string newest_token;    ///< The newest comments first.
};

struct YtComment {
    std::string id;
    std::string author;
    std::string author_channel_id;
    std::string text;
    std::string published;
    std::string likes;  ///< "0" is not shown.
    std::int32_t reply_count = 0;
    std::string replies_token;
};

struct YtComments {
    std::vector<YtComment> comments;
    std::string count;  ///< Shown after "Comments".
    std::string continuation;
};

/// One video of a listing of the other video sites.
struct VsVideo {
    std::string id;   ///< Shown when there is no title.
    std::string ref;  ///< Our address of the video's page.
    std::string title;
    std::string author;      ///< The uploader, the channel, or the speakers of a talk.
    std::string author_ref;  ///< Empty when the author has no page.
    std::string views;
    std::string date;
    std::string duration;
    std::string thumbnail;
};

/// A channel, an account, a conference, a search or the recent videos.
struct VsListing {
    std::string title;
    std::string subtitle;
    std::string description;  ///< Shown on the first page only.
    std::vector<VsVideo> videos;
    bool has_more = false;
};

/// The page of one video of the other video sites.
struct VsVideoInfo {
    std::string title;
    std::string author;
    std::string author_ref;
    std::string views;
    std::string date;
    std::string likes;
    std::string duration;
    std::string collection;  ///< Such as the conference of a talk.
    std::string collection_ref;
    std::string description;
    std::string thumbnail;
    std::string web_url;     ///< The video's page on the site.
    std::string watch_url;   ///< For a player outside.
    std::string stream_url;  ///< Playable as it is.
    std::string stream_label;
    std::string audio_url;  ///< The sound alone.
    std::int32_t comment_count = 0;
    bool no_comments = false;  ///< The site has none for it, and the page no section for them.
};

struct VsComment {
    std::string id;      ///< Names its thread of replies.
    std::string author;  ///< Shown as "[unknown]" when empty.
    std::string author_ref;
    std::string text;
    std::string date;
    std::int32_t reply_count = 0;
};

struct VsComments {
    std::vector<VsComment> comments;  ///< The replies of a thread among them.
    std::string total;                ///< With separators of thousands; empty when not given.
    bool has_more = false;
};

}  // namespace quorvel
