#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class FederatedKind {
    ActivityPub,     ///< "activitypub:HOST/PATH"; the value is the https address of the object.
    ThreadsProfile,  ///< "threads:@HANDLE"; the value is the handle.
    ThreadsSearch,   ///< "threads:search?q=WORDS"; the value is the words, decoded.
};

struct FederatedRef {
    FederatedKind kind = FederatedKind::ActivityPub;
    std::string value;
};

std::optional<FederatedRef> parse_federated_ref(std::string_view text);
std::string federated_web_url(const FederatedRef& ref);

/// The "activitypub:" text of an https address; empty for any other.
std::string activitypub_ref(std::string_view url);

/// The "threads:" text of a profile or a search on the Threads web site; empty for any other address.
std::string threads_ref_from_web_url(std::string_view url);

bool is_threads_handle(std::string_view text);

}  // namespace quorvel
