#include "app/prompts/search_text_job.h"

#include <algorithm>
#include <iterator>

#include "foundation/threads.h"
#include "layout/page_chrome.h"

namespace quorvel::app {

BarSkips bar_skips(const Document& doc, const FoldMap& folds, ChromeShown chrome)
{
    BarSkips skips{.hidden = hidden_stretch_blocks(doc, &folds, HiddenForms::SummariesOnly)};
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
    run_apart_or_here([job] {
        job->skips = bar_skips(job->doc, job->folds, job->chrome);
        job->text.emplace(job->doc, job->skips.hidden);
        job->done.store(true, std::memory_order_release);
        job->done.notify_all();
    });
    return job;
}

bool reads(const SearchTextJob& job, BufferId buffer, const Document& doc, const FoldMap& folds,
           ChromeShown chrome)
{
    return job.buffer == buffer && job.doc.stamp() == doc.stamp() && job.folds == folds &&
           job.chrome == chrome;
}

void wait_for(SearchTextJob& job)
{
    job.done.wait(false, std::memory_order_acquire);
}

}  // namespace quorvel::app
