/*
 * Turns a snapshot from the database into the result of a fetch.
 */
#include "app/fetch/snapshot_loading.h"

#include <optional>
#include <utility>

#include "app/fetch/fetch_shared.h"
#include "store/database.h"

namespace quorvel::app {

bool load_snapshot(std::string_view id, std::string_view address, FetchShared& shared)
{
    std::optional<LoadedSnapshot> snapshot = database()->snapshot_load(id);
    // Both tests come before the first write to shared, which keeps it untouched on failure.
    if (!snapshot || (!address.empty() && address != snapshot->address))
        return false;
    shared.client = "Snapshot";
    shared.final_address = snapshot->address;
    shared.document = std::move(snapshot->document);
    shared.body = std::move(snapshot->body);
    shared.snapshot_time = snapshot->snapshot_time;
    shared.observation.content_type = snapshot->content_type;
    // Once the page is cached, find_cached_page matches this id against the pending snapshot.
    shared.observation.snapshot_id = snapshot->id;
    return true;
}

}  // namespace quorvel::app
