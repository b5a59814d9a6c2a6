/*
 * Reads the text that the find bar searches into a job that the caller and a reading thread can
 * share. `reads_apart` chooses between reading at once and reading on a thread, and both ways end
 * in `read_search_text`, which raises `done` last. `reads` then tells whether a job still matches
 * a view.
 */
#include "app/prompts/search_text_job.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <iterator>
#include <mutex>

#include "foundation/threads.h"
#include "layout/page_chrome.h"

namespace quorvel::app {
namespace {

/// About a millisecond of reading, which a frame takes in its stride.
constexpr std::size_t kReadHereBytes = 64 * 1024;
/// Blocks and runs looked at before a text counts as long whatever they hold, as empty cells of many tables.
constexpr std::size_t kReadHereParts = 16 * 1024;

struct ReadingGate {
    std::mutex mutex;
    std::condition_variable opened;
    bool held = false;
};

ReadingGate& reading_gate()
{
    static ReadingGate gate;
    return gate;
}

void pass_reading_gate()
{
    constexpr auto kMostHeld = std::chrono::seconds(10);
    ReadingGate& gate = reading_gate();
    std::unique_lock lock(gate.mutex);
    // The condition is tested before any wait, so an open gate costs no more than the lock. After
    // the time limit the reading goes on even if the gate is still held.
    gate.opened.wait_for(lock, kMostHeld, [&] { return !gate.held; });
}

void read_search_text(SearchTextJob& job)
{
    job.skips = bar_skips(job.doc, job.folds, job.chrome);
    job.text.emplace(job.doc, job.skips.hidden);
    // Stored last, with release order: whoever sees `done` through `finished` or `wait` also sees
    // the skips and the text written above.
    job.done.store(true, std::memory_order_release);
    job.done.notify_all();
}

}  // namespace

BarSkips bar_skips(const Document& doc, const FoldMap& folds, ChromeShown chrome)
{
    BarSkips skips{.hidden = hidden_stretch_blocks(doc, &folds, HiddenForms::SummariesOnly)};
    // Counted before the chrome is appended, as `folded_only` takes this many from the front. With
    // 3 folded blocks and 2 of chrome, `hidden` holds 5 and `folded` is 3.
    skips.folded = skips.hidden.size();
    if (chrome == ChromeShown::Hidden)
        std::ranges::copy(chrome_regions(doc), std::back_inserter(skips.hidden));
    return skips;
}

std::shared_ptr<SearchTextJob> start_reading_search_text(BufferId buffer, const Document& doc,
                                                         const FoldMap& folds, ChromeShown chrome)
{
    auto job = std::make_shared<SearchTextJob>();
    job->buffer = buffer;
    job->doc = doc;
    job->folds = folds;
    job->chrome = chrome;
    job->apart = reads_apart(doc);
    // The lambda holds its own reference, so the job outlives a caller that drops it during the
    // reading.
    if (job->apart)
        run_apart_or_here([job] {
            pass_reading_gate();
            read_search_text(*job);
        });
    else
        read_search_text(*job);
    return job;
}

SearchTextReadingHeld::SearchTextReadingHeld()
{
    const std::scoped_lock lock(reading_gate().mutex);
    reading_gate().held = true;
}

SearchTextReadingHeld::~SearchTextReadingHeld()
{
    {
        // Changed under the mutex, so that a thread between testing the flag and going to sleep
        // cannot miss the notification.
        const std::scoped_lock lock(reading_gate().mutex);
        reading_gate().held = false;
    }
    reading_gate().opened.notify_all();
}

// Stops at either limit, so the cost is bounded however long the document is. Blocks and runs
// count alike as parts: 8192 blocks of one empty run each make 16384 and reach the limit.
bool reads_apart(const Document& doc)
{
    std::size_t bytes = 0;
    std::size_t parts = 0;
    for (const NodeView node : doc.nodes) {
        for (const InlineSpan& span : node.spans) {
            bytes += span.text.size();
            if (bytes >= kReadHereBytes || ++parts >= kReadHereParts)
                return true;
        }
        if (++parts >= kReadHereParts)
            return true;
    }
    return false;
}

bool reads(const SearchTextJob& job, BufferId buffer, const Document& doc, const FoldMap& folds,
           ChromeShown chrome)
{
    return job.buffer == buffer && job.doc.stamp() == doc.stamp() && job.folds == folds &&
           job.chrome == chrome;
}

}  // namespace quorvel::app
