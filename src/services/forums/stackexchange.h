#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// The recent questions of a community, or those of one tag.
Document se_list_document(const Json& listing, const ForumRef& ref);

/// A question with a page of its answers. `comments` may be null.
Document se_question_document(const Json& question, const Json& answers, const Json* comments,
                              const ForumRef& ref);

/// A profile with a page of its posts. `answers`, which may be null, tells the question of each answer.
Document se_user_document(const Json& user, const Json& posts, const Json* answers, const ForumRef& ref);

}  // namespace quorvel
