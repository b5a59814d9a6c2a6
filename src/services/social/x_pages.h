#pragma once

#include <optional>
#include <string_view>

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

namespace quorvel {

/// The data that a profile page of X carries within it; none when it has none that parses.
std::optional<Json> x_next_data(std::string_view html);

/// The posts of a profile that its page shows, newest first.
Document x_timeline_document(const Json& data, const ForumRef& ref);

/// One post from its syndicated form, for when the conversation could not be had; `error` says why.
Document x_tweet_document(const Json& status, const ForumRef& ref, std::string_view error);

/// A post with the thread above it and its replies.
Document x_conversation_document(const Json& data, const ForumRef& ref);

}  // namespace quorvel
