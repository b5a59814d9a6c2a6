#include "app/prompts/search_text_job.h"

#include "foundation/threads.h"

namespace quorvel::app {

std::shared_ptr<SearchTextJob> start_reading_search_text(BufferId buffer, const Document& doc,
                                                         const FoldMap& folds)
{
    auto job = std::make_shared<SearchTextJob>();
    job->buffer = buffer;
    job->doc = doc;
    job->folds = folds;
    run_apart_or_here([job] {
        // What the bar passes over are the blocks hidden in folded stretches, as for any search of the bar.
        job->skip = hidden_stretch_blocks(job->doc, &job->folds, HiddenForms::SummariesOnly);
        job->text.emplace(job->doc, job->skip);
        job->done.store(true, std::memory_order_release);
        job->done.notify_all();
    });
    return job;
}

bool reads(const SearchTextJob& job, BufferId buffer, const Document& doc, const FoldMap& folds)
{
    return job.buffer == buffer && job.doc.stamp() == doc.stamp() && job.folds == folds;
}

void wait_for(SearchTextJob& job)
{
    job.done.wait(false, std::memory_order_acquire);
}

}  // namespace quorvel::app
