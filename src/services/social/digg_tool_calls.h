#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "services/forums/forum_ref.h"

// Digg's content comes from the tools of its server. These write the arguments of each call, and read
// the answer, a JSON body or an event stream, into the result that the Digg pages take.

namespace quorvel {

std::string digg_feed_arguments(const ForumRef& ref);
std::string digg_search_arguments(const ForumRef& ref);
/// The sources of a story come twenty to a page.
std::string digg_post_arguments(std::string_view story_id, int page);
std::string digg_comments_arguments(std::string_view story_id, const ForumRef& ref);
std::string digg_replies_arguments(std::string_view comment_id, const ForumRef& ref);

/// The result of a tool, or none with the reason in `error`, if one is given.
std::optional<Json> digg_mcp_decode(std::string_view body, std::string* error = nullptr);

}  // namespace quorvel
