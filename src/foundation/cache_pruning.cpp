/*
 * Shrinks a directory to a size budget in two steps: it first gathers the files that may go and
 * adds up their sizes, then removes them in order of modification time until the total fits.
 */
#include "foundation/cache_pruning.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/files.h"
#include "foundation/threads.h"

namespace quorvel {
namespace {

struct CachedFile {
    std::string path;
    FileStamp stamp;
};

}  // namespace

void prune_cache_dir(const std::string& dir, std::uint64_t budget,
                     const std::unordered_set<std::string>& keep)
{
    std::vector<CachedFile> files;
    std::uint64_t total = 0;
    for (DirectoryEntry& entry : list_directory(dir)) {
        if (keep.contains(entry.name))
            continue;
        // A file without a readable stamp is left out of both the total and the list.
        if (const auto stamp = file_stamp(entry.path)) {
            files.push_back({std::move(entry.path), *stamp});
            total += stamp->size;
        }
    }
    if (total <= budget)
        return;

    std::ranges::sort(files, {}, [](const CachedFile& file) { return file.stamp.modified_ns; });
    for (const CachedFile& file : files) {
        // What is left over waits for the next start.
        if (threads_asked_to_end())
            return;
        // A file that could not be removed still counts, so the loop goes on to newer ones.
        if (remove_file(file.path))
            total -= file.stamp.size;
        if (total <= budget)
            break;
    }
}

}  // namespace quorvel
