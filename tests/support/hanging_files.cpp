#include "support/hanging_files.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "foundation/files.h"
#include "foundation/work_apart.h"

namespace quorvel::test {
namespace {

struct Hanging {
    std::mutex mutex;
    std::condition_variable released;
    std::vector<std::string> paths;
    int waits_begun = 0;
};

Hanging& hanging()
{
    // Never destroyed: a thread may still wait on a file as the test program exits.
    static Hanging& state = *new Hanging;
    return state;
}

void hang_if_named(const std::string& path)
{
    Hanging& state = hanging();
    std::unique_lock lock(state.mutex);
    if (std::ranges::find(state.paths, path) == state.paths.end())
        return;
    ++state.waits_begun;
    state.released.wait(lock, [&] { return std::ranges::find(state.paths, path) == state.paths.end(); });
}

}  // namespace

HangingFiles::HangingFiles(std::vector<std::string> paths)
    : kept_(std::exchange(window_wait(), WaitAllowance(kWindowWait)))
{
    {
        const std::lock_guard lock(hanging().mutex);
        hanging().paths = std::move(paths);
        hanging().waits_begun = 0;
    }
    watch_file_opens(hang_if_named);
}

HangingFiles::~HangingFiles()
{
    release();
    watch_file_opens(nullptr);
    // What waited in vain spent the window's allowance, which the tests that follow need whole.
    window_wait() = kept_;
    window_wait().renew();
}

void HangingFiles::release()
{
    Hanging& state = hanging();
    const std::lock_guard lock(state.mutex);
    state.paths.clear();
    state.released.notify_all();
}

int HangingFiles::waits_begun() const
{
    const std::lock_guard lock(hanging().mutex);
    return hanging().waits_begun;
}

}  // namespace quorvel::test
