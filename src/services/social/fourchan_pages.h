#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// One thread, its replies ordered under the posts they quote first.
Document fourchan_thread_document(const Json& answer, const ForumRef& ref);

/// Every thread of a board, page after page.
Document fourchan_catalog_document(const Json& pages, const ForumRef& ref);

/// All boards, those safe for work first.
Document fourchan_boards_document(const Json& answer);

}  // namespace quorvel
