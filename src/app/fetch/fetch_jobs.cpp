/*
 * Starts, cancels and redirects fetches, whose jobs stand in app.fetches until they finish or are
 * cancelled. start_fetch fills a FetchShared that the job and the fetch's thread own together,
 * starts run_fetch and adds the job. Cancelling sets a flag in that record and removes the job
 * without waiting for the thread. As views change tabs, retarget_fetches turns navigations into
 * background loads and back, so a result follows its buffer.
 */
#include "app/fetch/fetch_jobs.h"

#include <algorithm>
#include <utility>

#include "app/fetch/fetch_internal.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "foundation/threads.h"
#include "foundation/url_parts.h"

namespace quorvel::app {

namespace {

std::shared_ptr<FetchShared> make_shared_record(App& app, FetchPurpose purpose, const std::string& address,
                                                bool interactive)
{
    auto shared = std::make_shared<FetchShared>();
    shared->observation.size = -1;
    shared->client = "";
    shared->is_download = purpose == FetchPurpose::Download;
    shared->is_subscription = purpose == FetchPurpose::Subscription;
    shared->build_document = !shared->is_download && !shared->is_subscription;
    // Points into the record itself, so the record must stay where it is and not be copied for
    // another fetch.
    shared->meter.cancel = &shared->cancel;
    // The exchange uses up the waiting snapshot, so that only one page fetch gets it; previews,
    // downloads and subscriptions leave it for the next page.
    if (purpose == FetchPurpose::Navigate || purpose == FetchPurpose::BackgroundTab)
        shared->snapshot_id = std::exchange(app.pending_snapshot_id, {});

    if (purpose == FetchPurpose::Preview || purpose == FetchPurpose::Subscription) {
        shared->interactive = purpose == FetchPurpose::Preview && interactive;
        return shared;
    }
    // Any page may turn out to be a file, so every page fetch gets a record that can follow a download.
    shared->interactive = true;
    auto progress = std::make_shared<DownloadProgress>();
    progress->address = address;
    if (purpose == FetchPurpose::Download)
        progress->folder = std::exchange(app.next_download_folder, {});
    shared->progress = progress;
    // The list and the fetch share one record, so what the thread notes in it shows in the list.
    app.downloads.push_back(std::move(progress));
    return shared;
}

/// Abandons and removes the jobs that match, keeping the order of the others.
template <typename Matches>
bool cancel_matching(App& app, Matches matches)
{
    const auto removed = std::ranges::remove_if(app.fetches, [&](const FetchJob& job) {
        if (!matches(job))
            return false;
        // The thread holds its own reference to the record, so it can still read the flag after
        // the job is gone.
        job.shared->cancel.exchange(true);
        return true;
    });
    // Asked before the erase, which makes the range invalid.
    const bool any = !removed.empty();
    app.fetches.erase(removed.begin(), removed.end());
    return any;
}

bool navigation_aimed_at(const App& app, int view)
{
    return std::ranges::any_of(app.fetches, [view](const FetchJob& job) {
        return job.purpose == FetchPurpose::Navigate && job.view == view;
    });
}

}  // namespace

std::uint64_t start_fetch(App& app, FetchPurpose purpose, int view, const std::string& address,
                          bool record_history, BufferId buffer, bool interactive)
{
    // A view has at most one navigation under way, and the program one preview: the new one takes
    // the place of the old.
    if (purpose == FetchPurpose::Navigate)
        cancel_fetches(app, view);
    if (purpose == FetchPurpose::Preview)
        cancel_preview_fetch(app);

    FetchJob job;
    job.id = app.next_fetch_id++;
    job.purpose = purpose;
    job.view = view;
    // A secret answer goes only to the fetch's thread: the job, and whatever the main thread keeps of it,
    // names the page without its query.
    const bool secret = std::exchange(app.next_fetch_secret, false);
    job.address = secret ? std::string(without_query(address)) : address;
    job.record_history = record_history;
    // A navigation is tied to the buffer that its view shows now; retarget_fetches later compares
    // the two to see whether the view has moved on.
    job.buffer =
        purpose == FetchPurpose::Navigate && is_view_slot(view) ? view_pane(app, view).buffer : buffer;
    if (job.buffer != kNoBuffer)
        std::erase(app.deferred_tab_buffers, job.buffer);
    job.started_ticks = now_ticks();
    job.shared = make_shared_record(app, purpose, job.address, interactive);
    if (secret) {
        job.shared->no_store = true;
        // The part that was cut off, which works because the job's address is a beginning of the
        // full one.
        job.shared->secret_query = address.substr(job.address.size());
    }

    // The record must be complete by now, because the thread may read it at once. The thread gets
    // its own copy of the full address.
    run_apart_or_here([address, shared = job.shared] { run_fetch(address, shared); });
    app.fetches.push_back(std::move(job));
    return app.fetches.back().id;
}

bool cancel_fetches(App& app, int view)
{
    // A negative view stands for all views.
    return cancel_matching(app, [view](const FetchJob& job) {
        return job.purpose == FetchPurpose::Navigate && (view < 0 || job.view == view);
    });
}

void cancel_preview_fetch(App& app)
{
    cancel_matching(app, [](const FetchJob& job) { return job.purpose == FetchPurpose::Preview; });
    app.preview_fetch_address.clear();
}

void cancel_every_fetch(App& app)
{
    cancel_matching(app, [](const FetchJob&) { return true; });
}

void retarget_fetches(App& app)
{
    // If view 0 loads a page into buffer 3 and then shows buffer 4, the job becomes a background
    // load for buffer 3.
    for (FetchJob& job : app.fetches) {
        if (job.purpose == FetchPurpose::Navigate && job.buffer != kNoBuffer && is_view_slot(job.view) &&
            view_pane(app, job.view).buffer != job.buffer) {
            job.purpose = FetchPurpose::BackgroundTab;
            job.view = kNoView;
            job.retargeted = true;
        }
    }
    for (FetchJob& job : app.fetches) {
        if (!job.retargeted || job.purpose != FetchPurpose::BackgroundTab)
            continue;
        for (const int view : live_views(app)) {
            // Once a view shows the buffer again, the job becomes its navigation, unless that view
            // already has a newer one, which must not be joined by a second.
            if (view_pane(app, view).buffer == job.buffer && !navigation_aimed_at(app, view)) {
                job.purpose = FetchPurpose::Navigate;
                job.view = view;
                job.retargeted = false;
                break;
            }
        }
    }
}

// Prefers the view's navigation, and else gives the last other job for that view, leaving out
// subscriptions. The pointer holds only until app.fetches changes.
const FetchJob* pane_fetch(const App& app, int view)
{
    const FetchJob* found = nullptr;
    for (const FetchJob& job : app.fetches) {
        if (job.purpose == FetchPurpose::Subscription || job.view != view)
            continue;
        if (job.purpose == FetchPurpose::Navigate)
            return &job;
        found = &job;
    }
    return found;
}

}  // namespace quorvel::app
