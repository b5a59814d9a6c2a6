#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "document/document.h"
#include "foundation/threads.h"

namespace quorvel::app {

/// A count of a long document, or a recount after an edit that it would take long to read again, made on a
/// thread of its own from a copy of the document, so that the frame that shows the document does not wait
/// for it. The thread owns nothing else. `Tally` is anything with `count(const Document&)`, which a later
/// count of the document itself takes over from.
template <typename Tally>
struct CountJob {
    std::uint32_t buffer = 0;  ///< Whose document is counted.
    Document doc;              ///< The thread's own copy, which shares the nodes that neither side changes.
    Tally tally;               ///< The thread's until `done`; then the frame's.
    std::atomic<bool> done = false;

    bool finished() const { return done.load(std::memory_order_acquire); }
};

/// Whether a first count of this document is long enough to be made apart.
bool counts_apart(const Document& doc);

/// Starts counting a copy of `doc` on a thread of its own, or counts it at once where none can start; from
/// `tally`, which then reads again only what changed since it last counted.
template <typename Tally>
std::shared_ptr<CountJob<Tally>> start_count(std::uint32_t buffer, const Document& doc, Tally tally = {})
{
    auto job = std::make_shared<CountJob<Tally>>();
    job->buffer = buffer;
    job->doc = doc;
    job->tally = std::move(tally);
    // Where no thread can be started, the first frame waits for the count rather than lose the document. No
    // frame waits for a count made apart, which takes only what the frames leave of the processor: beside the
    // first screen of a long document, on one core, it would otherwise take half of it.
    run_apart_or_here(
        [job] {
            job->tally.count(job->doc);
            job->done.store(true, std::memory_order_release);
        },
        ThreadShare::Leftover);
    return job;
}

}  // namespace quorvel::app
