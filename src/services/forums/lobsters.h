#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// A list of stories: the front page, the newest, the active, those of a tag or of a user.
Document lobsters_list_document(const Json& answer, const ForumRef& ref);

/// One story with all its comments.
Document lobsters_story_document(const Json& story, const ForumRef& ref);

}  // namespace quorvel
