#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// One page of the discussions of a forum.
Document flarum_list_document(const Json& list, const ForumRef& ref);

/// One page of the posts of a discussion.
Document flarum_discussion_document(const Json& discussion, const Json& posts, const ForumRef& ref);

}  // namespace quorvel
