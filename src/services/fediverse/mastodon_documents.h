#pragma once

#include "document/document.h"
#include "foundation/json.h"
#include "services/fediverse/mastodon_address.h"

namespace quorvel {

/// The page of a ref, from two answers of its instance:
/// - an account: the account, and the array of its statuses;
/// - a status: the status, and its "ancestors" and "descendants";
/// - a tag: anything, and the array of its statuses;
/// - explore: anything, and the array of trending tags.
Document mastodon_document(const MastodonRef& ref, const Json& main, const Json& context);

}  // namespace quorvel
