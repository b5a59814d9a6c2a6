#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/digg_addresses.h"
#include "services/forums/forum_ref.h"

// What the pages of Digg share: a story as they read it, its caption and the link to more.

namespace quorvel::forum::digg {

struct Story {
    std::string id;   ///< A UUID, or empty.
    std::string ref;  ///< The story's page; empty without an id.
    std::string url;  ///< On Digg's web site, or empty.
    std::string topic;
    std::string title;
    std::string description;
    std::string tldr;
    std::string published;
    std::string updated;
    std::int64_t score = 0;
    std::int64_t sources = 0;
    std::int64_t authors = 0;
};

Story read_story(const Json& object);

/// How a topic, view or range is shown; the key itself if it has no row.
std::string_view choice_label(std::string_view key, std::span<const Choice> choices);

/// Appends the metadata of a story. The topic of the list shown is not linked again.
void add_caption(Document& doc, NodeId parent, const Story& story, std::string_view current_topic,
                 bool show_updated);

/// Appends a date field after a separator, unless the time is empty.
void add_date(Document& doc, NodeId node, std::string_view timestamp, std::string_view prefix,
              std::string_view rel);

/// A story image, resized by the image server as `params` ask.
std::string cdn_image(std::string_view path, std::string_view params);

/// Appends the link to the next page of an answer that goes on by cursor.
void add_more(Document& doc, NodeId parent, const Json& answer, ForumRef ref, std::string_view label);

/// Makes the last run of a block bold.
void embolden_last(Document& doc, NodeId block);

/// The comments placed so far in one document, which are neither placed again nor linked before they are.
struct CommentList {
    std::string story_id;
    std::unordered_set<std::string> seen;
};

/// Appends the comments of an answer, each followed by the replies already fetched for it.
void add_comments(Document& doc, NodeId parent, const Json& answer,
                  const std::unordered_map<std::string, Json>& replies, CommentList& list);

}  // namespace quorvel::forum::digg
