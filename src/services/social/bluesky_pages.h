#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// A list of posts or of custom feeds: a profile's tab, a custom feed, a hashtag or a search. `about` is
/// the profile or the feed that the page belongs to, where it was asked for.
Document bsky_feed_document(const Json& view, const ForumRef& ref, const Json* about);

/// A post with those above it and all the replies that the answer holds.
Document bsky_thread_document(const Json& view, const ForumRef& ref);

}  // namespace quorvel
