#pragma once

#include <optional>
#include <string>
#include <unordered_map>

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"
#include "services/social/digg_web_scrape.h"

namespace quorvel {

/// A feed or a search. `images` are the story images by UUID, as the web page names them.
Document digg_list_document(const Json& answer, const ForumRef& ref,
                            const std::unordered_map<std::string, std::string>& images);

/// What the page of a story shows beside the answer of the story itself.
struct DiggPost {
    std::optional<Json> comments;                   ///< Absent when they were not asked for.
    std::unordered_map<std::string, Json> replies;  ///< The answers already fetched, by comment.
    DiggWebStory web;
};

/// A story with its sources, twenty a page; the first page also has its body and comments.
Document digg_post_document(const Json& answer, const ForumRef& ref, const DiggPost& post);

/// The comments of a story, or the replies to one comment.
Document digg_comments_document(const Json& answer, const ForumRef& ref,
                                const std::unordered_map<std::string, Json>& replies);

}  // namespace quorvel
