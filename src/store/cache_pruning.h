#pragma once

namespace quorvel {

/// Cuts the fetched bodies, their index, the pictures folder, the thumbnails, the documents and the objects
/// down to their budgets, the oldest first. Objects that pinned snapshots use stay, and no other folder is
/// touched.
void prune_caches();

/// Runs `prune_caches` on a thread that nothing waits for, if there is a cache directory, and removes there
/// the temporary siblings that a killed run of the program left.
void prune_image_caches();

/// Removes the temporary siblings that a killed run of the program left in its configuration, state and
/// user data folders, unless nothing may be deleted there (`no_save`).
void remove_abandoned_state_siblings();

}  // namespace quorvel
