#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// A list of topics or, for the path "categories", the index of categories.
Document discourse_list_document(const Json& answer, const ForumRef& ref);

/// One page of a topic.
Document discourse_topic_document(const Json& topic, const ForumRef& ref);

}  // namespace quorvel
