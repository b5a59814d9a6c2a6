#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/common/service_bar.h"
#include "services/forums/forum_ref.h"

namespace quorvel::forum {

enum class DiggPathKind {
    Invalid,
    Feed,      ///< "[TOPIC[/VIEW[/RANGE]]]"
    Search,    ///< "search[/SORT]"
    Post,      ///< "post/UUID"
    WebStory,  ///< "TOPIC/SHORT-ID"
    Comments,  ///< "post/UUID/comments"
    Replies,   ///< "post/UUID/comments/UUID"
};

/// What a path names. The texts point into that path or at constants; those a kind does not use are empty.
struct DiggPath {
    DiggPathKind kind = DiggPathKind::Invalid;
    std::string_view topic;
    std::string_view view;
    std::string_view range;
    std::string_view sort;
    std::string_view id;
    std::string_view comment;
};

DiggPath digg_path(std::string_view path);

/// Whether the path is valid and the query, page and cursor suit it.
bool digg_ref_ok(const ForumRef& ref);

/// The path of the page above; empty for the front page.
std::string digg_up_path(std::string_view path);

/// The web address of a feed or a web story; empty for any other page.
std::string digg_web_url(const ForumRef& ref);

/// The ref text for a path of the web site and its "filter" key; empty if there is none.
std::string digg_ref_from_web(std::string_view path, std::string_view filter);

/// The topics, then the orders that the page can be shown in.
std::vector<ServiceRow> digg_service_rows(const ForumRef& ref);

namespace digg {

/// A word of the paths, and how it is shown.
struct Choice {
    std::string_view key;
    std::string_view label;
};

inline constexpr Choice kTopics[] = {{"all", "All"},
                                     {"ai", "AI"},
                                     {"tech", "Technology"},
                                     {"gaming", "Gaming"},
                                     {"entertainment", "Entertainment"},
                                     {"world-business", "World & Business"},
                                     {"science", "Science"},
                                     {"sports", "Sports"}};
inline constexpr Choice kViews[] = {
    {"trending", "Trending"}, {"top", "Top"}, {"best", "Best"}, {"hot", "Hot"}, {"newest", "Newest"}};
inline constexpr Choice kRanges[] = {{"today", "Today"}, {"24h", "24 hours"}, {"7d", "7 days"},
                                     {"30d", "30 days"}, {"1y", "Year"},      {"all", "All time"}};
inline constexpr Choice kSorts[] = {{"relevance", "Relevance"}, {"score", "Score"}, {"newest", "Newest"}};

std::string digg_ref(std::string_view path, std::string_view fragment = {});

/// The ref text of a feed. The view and the range may be empty.
std::string feed_ref(std::string_view topic, std::string_view view, std::string_view range = {});

}  // namespace digg
}  // namespace quorvel::forum
