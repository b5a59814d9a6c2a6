#include "app/drawing/text_count_job.h"

#include <thread>

namespace quorvel::app {

namespace {

/// Below this many nodes a first count takes a few milliseconds, and the frame makes it itself.
constexpr std::size_t kNodesCountedApart = 200'000;

}  // namespace

bool counts_apart(const Document& doc)
{
    return doc.nodes.size() >= kNodesCountedApart;
}

std::shared_ptr<TextCountJob> start_text_count(std::uint32_t buffer, const Document& doc)
{
    auto job = std::make_shared<TextCountJob>();
    job->buffer = buffer;
    job->doc = doc;
    std::thread([job] {
        job->tally.count(job->doc);
        job->done.store(true, std::memory_order_release);
    }).detach();
    return job;
}

}  // namespace quorvel::app
