#include "store/cache_pruning.h"

#include <chrono>
#include <cstdint>
#include <string>

#include "foundation/cache_pruning.h"
#include "foundation/numbers.h"
#include "foundation/temporary_siblings.h"
#include "foundation/threads.h"
#include "foundation/user_dirs.h"
#include "store/database.h"
#include "store/object_store.h"
#include "store/url_cache.h"

namespace quorvel {

namespace {

constexpr std::uint64_t kBodyBudget = 512 * kMebibyte;
/// Nothing of the program writes there, so every start empties it of files.
constexpr std::uint64_t kOldPictureBudget = 0;
constexpr std::uint64_t kThumbnailBudget = 128 * kMebibyte;
constexpr std::uint64_t kDocumentBudget = 1024 * kMebibyte;
constexpr std::uint64_t kObjectBudget = 2048 * kMebibyte;
constexpr std::chrono::days kIndexAge{180};
/// How far below its folders the program writes files of its own, such as the import cache's markup.
constexpr int kOwnFolderDepth = 3;

void prune_caches_and_siblings()
{
    prune_caches();
    remove_abandoned_siblings(cache_dir(), kOwnFolderDepth);
}

}  // namespace

void prune_caches()
{
    prune_cache_dir(url_cache_dir(), kBodyBudget);
    database()->url_cache_prune_rows(kIndexAge);
    prune_cache_dir(user_path(DirKind::Cache, "images"), kOldPictureBudget);
    prune_cache_dir(user_path(DirKind::Cache, "thumbs"), kThumbnailBudget);
    prune_cache_dir(user_path(DirKind::Cache, "documents"), kDocumentBudget);
    object_prune(kObjectBudget, database()->snapshot_pinned_objects());
}

void prune_image_caches()
{
    // Where no thread will start, the caches wait for the next start.
    if (!cache_dir().empty())
        static_cast<void>(start_detached(prune_caches_and_siblings));
}

void remove_abandoned_state_siblings()
{
    if (no_save())
        return;
    for (const std::string& folder : {config_dir(), state_dir(), user_data_dir()})
        if (!folder.empty())
            remove_abandoned_siblings(folder, kOwnFolderDepth);
}

}  // namespace quorvel
