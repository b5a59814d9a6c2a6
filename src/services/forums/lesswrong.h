#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// One post with its comments, each after the one that it answers.
Document lesswrong_post_document(const Json& response, const ForumRef& ref);

/// The front page, or the posts in another order.
Document lesswrong_list_document(const Json& response, const ForumRef& ref);

Document lesswrong_quicktakes_document(const Json& response, const ForumRef& ref);
Document lesswrong_user_document(const Json& user_response, const Json& posts_response, const ForumRef& ref);
Document lesswrong_tag_document(const Json& tag_response, const Json& posts_response, const ForumRef& ref);

/// The answer of a search: an array of the hits among posts, tags and users, in that order.
Document lesswrong_search_document(const Json& answer, const ForumRef& ref);

}  // namespace quorvel
