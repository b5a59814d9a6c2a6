#include "app/clipboard/selection_text_job.h"

#include <utility>

#include "editing/selecting.h"
#include "foundation/threads.h"

namespace quorvel::app {
namespace {

/// Below this many nodes, the text of any selection takes the frame a few milliseconds, and it makes it.
constexpr std::size_t kNodesCopiedApart = 30'000;

}  // namespace

bool copied_apart(const Document& doc, const Selection& selection)
{
    return selection.anchor.node != selection.active.node && doc.nodes.size() >= kNodesCopiedApart;
}

std::shared_ptr<SelectionTextJob> SelectionTextJob::start(const Document& doc, const Selection& selection,
                                                          ViewFolds folds, Digest digest)
{
    auto job = std::make_shared<SelectionTextJob>();
    job->doc_ = doc;
    job->selection_ = selection;
    if (folds.folds)
        job->folds_ = *folds.folds;
    if (folds.sections)
        job->sections_ = *folds.sections;
    job->digest_ = std::move(digest);
    run_apart_or_here([job] { job->run(); });
    return job;
}

void SelectionTextJob::run()
{
    std::string text = copied_selection_text(doc_, selection_, {&folds_, sections_ ? &*sections_ : nullptr});
    if (digest_)
        text = digest_(std::move(text));
    const std::scoped_lock lock(mutex_);
    text_ = std::move(text);
    done_ = true;
    made_.notify_all();
}

bool SelectionTextJob::wait_for(std::chrono::microseconds patience)
{
    std::unique_lock lock(mutex_);
    return made_.wait_for(lock, patience, [this] { return done_; });
}

std::string SelectionTextJob::take_text()
{
    const std::scoped_lock lock(mutex_);
    return std::move(text_);
}

}  // namespace quorvel::app
