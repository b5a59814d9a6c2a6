#pragma once

namespace quorvel {

/// Cuts the fetched bodies, their index, the pictures folder, the thumbnails, the documents and the objects
/// down to their budgets, the oldest first, and removes from the cache directory the temporary siblings
/// that a killed run of the program left. Objects that pinned snapshots use stay, and no other folder is
/// touched. Stops early when the program ends its threads.
void prune_caches();

/// Runs `prune_caches` on a thread of its own, if there is a cache directory. The thread works on the
/// folder that was the cache directory when it started.
void prune_image_caches();

/// Removes the temporary siblings that a killed run of the program left in its configuration, state and
/// user data folders, and in any other folder where it noted them, unless nothing may be deleted there
/// (`no_save`); from here on the program notes each sibling that it names before it makes it.
void remove_abandoned_state_siblings();

}  // namespace quorvel
