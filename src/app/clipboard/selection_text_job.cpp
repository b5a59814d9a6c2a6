#include "app/clipboard/selection_text_job.h"

#include <utility>

#include "editing/selecting.h"
#include "foundation/threads.h"

namespace quorvel::app {
namespace {

/// Below this many nodes, the text of any selection takes the frame well under a millisecond, and it makes
/// it; the counts and the primary selection each make it, so a longer one would cost a key its frame.
constexpr std::size_t kNodesCopiedApart = 4'096;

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
    job->started_ = std::chrono::steady_clock::now();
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
    took_ = std::chrono::steady_clock::now() - started_;
    done_ = true;
    made_.notify_all();
}

bool SelectionTextJob::wait_for(std::chrono::microseconds patience)
{
    std::unique_lock lock(mutex_);
    return made_.wait_for(lock, patience, [this] { return done_; });
}

bool SelectionTextJob::made_within(std::chrono::microseconds patience)
{
    const std::scoped_lock lock(mutex_);
    return done_ && took_ <= patience;
}

std::string SelectionTextJob::take_text()
{
    const std::scoped_lock lock(mutex_);
    return std::move(text_);
}

}  // namespace quorvel::app
