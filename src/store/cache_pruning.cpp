#include "store/cache_pruning.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/cache_pruning.h"
#include "foundation/numbers.h"
#include "foundation/temporary_siblings.h"
#include "foundation/text.h"
#include "foundation/threads.h"
#include "foundation/user_dirs.h"
#include "store/database.h"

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

std::string below(const std::string& cache, std::string_view folder)
{
    return concat({cache, "/", folder});
}

/// Works on the path it is given alone, as the thread that runs it owns it.
void tidy_caches_in(const std::string& cache)
{
    prune_cache_dir(below(cache, "urls"), kBodyBudget);
    database()->url_cache_prune_rows(kIndexAge);
    prune_cache_dir(below(cache, "images"), kOldPictureBudget);
    prune_cache_dir(below(cache, "thumbs"), kThumbnailBudget);
    prune_cache_dir(below(cache, "documents"), kDocumentBudget);
    prune_cache_dir(below(cache, "objects"), kObjectBudget, database()->snapshot_pinned_objects());
    remove_abandoned_siblings(cache, kOwnFolderDepth, SiblingKinds::FilesAndFolders);
}

}  // namespace

void prune_caches()
{
    if (const std::string cache = cache_dir(); !cache.empty())
        tidy_caches_in(cache);
}

void prune_image_caches()
{
    const std::string cache = cache_dir();
    // Where no thread will start, the caches wait for the next start.
    if (!cache.empty())
        static_cast<void>(start_thread([cache] { tidy_caches_in(cache); }));
}

void remove_abandoned_state_siblings()
{
    if (no_save())
        return;
    // Siblings beside a person's files, as an export's, are found from their notes.
    set_sibling_notes(user_path(DirKind::State, "siblings"));
    remove_noted_siblings();
    for (const std::string& folder : {config_dir(), state_dir(), user_data_dir()})
        if (!folder.empty())
            remove_abandoned_siblings(folder, kOwnFolderDepth);
}

}  // namespace quorvel
