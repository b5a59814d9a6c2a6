/*
 * Carries picture requests from the main thread to a few worker threads and brings the outcomes
 * back. Each poll queues the cache's new requests, moves the pictures on the screen to the front,
 * starts workers and takes out what has finished, all under one lock. Workers look for a stored
 * body with the mutex released and end when the queue is empty. Finished loads only mark a refresh
 * as pending; the views are laid out again once the interval since the last refresh has passed.
 */
#include "app/gallery/image_loading.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/gallery/gallery_view.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/view_places.h"
#include "foundation/text.h"
#include "foundation/threads.h"
#include "layout/included_documents.h"
#include "store/snapshot_images.h"
#include "store/snapshot_refs.h"
#include "typeset/images/remote_images.h"

namespace quorvel::app {
namespace {

constexpr int kMaxWorkers = 4;
/// Pictures that arrive one after another are laid out together, at most this often.
constexpr Ticks kRefreshInterval = 150;

std::string unserved_reason(const std::string& source)
{
    // A web address returns early and writes nothing to standard error; any other scheme is logged
    // there too.
    const std::string address = live_address(source);
    if (starts_with_ci(address, "http://") || starts_with_ci(address, "https://"))
        return "built without HTTPS support";
    std::string reason = "no client for this scheme";
    std::cerr << "image: " << address << ": " << reason << '\n';
    return reason;
}

/// Finds the picture's body where the cache looks for it, or else puts it there from a stored page.
ImageFetchResult resolve_image(const std::string& source)
{
    ImageFetchResult result{.address = source};
    // Exceptions become failed results here. One that escaped would skip the worker's bookkeeping
    // and leave its source in `meters` and its place in `running` taken.
    try {
        const std::string path = remote_image_path(source);
        // With an error code, `exists` answers false on a file system failure instead of throwing,
        // so the restore is still tried.
        std::error_code error;
        if (!path.empty() && std::filesystem::exists(path, error))
            result.ok = true;
        else if (snapshot_restore_body(source, path))
            result.ok = true;
        else
            result.error = unserved_reason(source);
    } catch (const std::exception& error) {
        result = {.address = source, .error = error.what()};
        std::cerr << "image: " << source << ": " << result.error << '\n';
    } catch (...) {
        result = {.address = source, .error = "unexpected decoder exception"};
        std::cerr << "image: " << source << ": " << result.error << '\n';
    }
    return result;
}

void image_worker(std::shared_ptr<ImageFetchShared> shared)
{
    for (;;) {
        std::string source;
        auto meter = std::make_shared<TransferMeter>();
        {
            // Finding the queue empty and lowering `running` happen under one lock, so
            // `start_workers` never counts on a worker that has already decided to end.
            const std::lock_guard lock(shared->mutex);
            // An ending program leaves the rest of the queue, which the next run asks for again.
            if (shared->queue.empty() || threads_asked_to_end()) {
                --shared->running;
                return;
            }
            source = std::move(shared->queue.front());
            shared->queue.pop_front();
            // Registered under the lock that took the source off the queue, so `image_load_state`
            // sees it as queued or active, with no gap between.
            shared->meters[source] = meter;
        }
        ImageFetchResult result;
        {
            const ScopedTransferMeter counting(meter.get());
            result = resolve_image(source);
        }
        const std::lock_guard lock(shared->mutex);
        shared->meters.erase(source);
        shared->results.push_back(std::move(result));
    }
}

// The caller must hold the mutex, since the queue's size and `running` are read and changed here.
void start_workers(App& app, ImageFetchShared& shared)
{
    // With 10 queued and 3 running this gives min(4, 1) = 1 new worker. The size is capped before
    // the cast, so a huge queue cannot overflow the int.
    const int wanted = std::min(static_cast<int>(std::min<std::size_t>(shared.queue.size(), kMaxWorkers)),
                                kMaxWorkers - shared.running);
    // Where no thread will start, the queue waits for the next call, when one may.
    for (int i = 0; i < wanted; ++i) {
        ++shared.running;
        // Captures the shared pointer, not the reference, so the state lives as long as a worker
        // uses it.
        if (!start_thread([shared = app.image_fetch] { image_worker(shared); })) {
            --shared.running;
            return;
        }
    }
}

void refresh_views(App& app)
{
    const Ticks now = now_ticks();
    // When it is too soon the pending mark stays set: after a refresh at 1000, pictures that came
    // at 1100 are laid out by the first poll from 1150 on.
    if (!app.image_refresh_pending || static_cast<Ticks>(now - app.image_refresh_ms) < kRefreshInterval)
        return;
    app.image_refresh_pending = false;
    app.image_refresh_ms = now;
    keep_views(app);
    for (Pane& pane : app.panes)
        pane.height_hints.clear();
    app.relayout = true;
    app.context.hints.clear();
    app.context.relayout = true;
}

}  // namespace

void bring_wanted_forward(std::deque<std::string>& queue, const std::vector<std::string>& wanted)
{
    // `front` is the end of the part already ordered. Queue a b c d with wanted c, x, a becomes c
    // a b d: c is rotated to the start, x is not queued and is skipped, and a already stands next.
    auto front = queue.begin();
    for (const std::string& source : wanted) {
        // The search starts behind the sources already placed, so one wanted twice does not push
        // itself back.
        const auto found = std::find(front, queue.end(), source);
        if (found == queue.end())
            continue;
        std::rotate(front, found, std::next(found));
        ++front;
    }
}

void want_image_now(App& app, const std::string& source)
{
    app.images_wanted.push_back(source);
}

ImageLoadState image_load_state(App& app, const std::string& source)
{
    ImageLoadState state;
    ImageFetchShared& shared = *app.image_fetch;
    const std::lock_guard lock(shared.mutex);
    if (const auto meter = shared.meters.find(source); meter != shared.meters.end()) {
        state.active = true;
        // A negative count would turn into a huge number when made unsigned, so it is held at 0.
        state.received =
            static_cast<std::uint64_t>(std::max<std::int64_t>(0, meter->second->received.load()));
        state.expected = meter->second->expected.load();
    } else {
        state.queued = std::ranges::find(shared.queue, source) != shared.queue.end();
    }
    return state;
}

void poll_images(App& app)
{
    std::vector<ImageFetchResult> results;
    std::vector<std::string> were_pages;
    {
        ImageFetchShared& shared = *app.image_fetch;
        const std::lock_guard lock(shared.mutex);
        // New requests join before the wanted ones are moved, so a picture asked for in the last
        // frame can go to the front in this same poll.
        for (std::string& source : app.images.take_requests())
            shared.queue.push_back(std::move(source));
        std::erase_if(shared.queue,
                      [&app](const std::string& source) { return app.images.discard_stale_preview(source); });
        bring_wanted_forward(shared.queue, app.images_wanted);
        app.images_wanted.clear();
        start_workers(app, shared);
        // Taken out here and handled after the lock ends. Workers are not held up, and the code
        // called below may use `image_load_state`, which locks this mutex; a `std::mutex` must not
        // be locked twice by one thread.
        results = std::exchange(shared.results, {});
        were_pages = std::exchange(shared.were_pages, {});
    }
    app.images.reset_preview_demand();
    // Kept in a variable so that both polls run each time; joining the two calls with `||` would
    // skip the second whenever the first answered true.
    const bool pictures_came = app.images.poll();
    // Included documents are files that a page names, as its pictures are, and come in the same way.
    const bool changed = poll_included_documents() || pictures_came;
    for (const ImageFetchResult& result : results)
        app.images.remote_done(result.address, result.ok, result.error);
    for (const std::string& address : were_pages)
        gallery_image_was_page(app, address);
    // Failed loads count as well, since they are in `results` too.
    if (!results.empty() || changed)
        app.image_refresh_pending = true;
    refresh_views(app);
}

}  // namespace quorvel::app
