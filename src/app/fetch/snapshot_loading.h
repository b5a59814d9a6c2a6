#pragma once

#include <string_view>

namespace quorvel::app {

struct FetchShared;

/// Serves a page from its stored snapshot, as if it had been fetched. An empty `address` takes the
/// snapshot of any page; otherwise it must be a snapshot of that one. False leaves `shared` as it was.
bool load_snapshot(std::string_view id, std::string_view address, FetchShared& shared);

}  // namespace quorvel::app
