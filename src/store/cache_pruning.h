#pragma once

namespace quorvel {

/// Cuts the fetched bodies, their index, the pictures folder, the thumbnails, the documents and the objects
/// down to their budgets, the oldest first. Objects that pinned snapshots use stay, and no other folder is
/// touched.
void prune_caches();

/// Runs `prune_caches` on a thread that nothing waits for, if there is a cache directory.
void prune_image_caches();

}  // namespace quorvel
