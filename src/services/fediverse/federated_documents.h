#pragma once

#include <string_view>

#include "document/document.h"
#include "foundation/json.h"
#include "services/fediverse/federated_address.h"

namespace quorvel {

/// The posts of a Threads profile or search.
Document threads_document(const FederatedRef& ref, const Json& answer);

/// An actor, a collection or a post, as served at `base_url`. `listing` is the page of the actor's outbox,
/// or of the collection.
Document activitypub_document(const Json& object, const Json& listing, std::string_view base_url);

}  // namespace quorvel
