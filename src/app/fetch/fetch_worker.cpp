// The worker's side of a fetch: it serves one address into the job's record and marks it done. Nothing
// here touches the `App`, and nothing takes a lock but the transport's slot.

#include <cstdio>
#include <exception>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "app/fetch/fetch_internal.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/snapshot_loading.h"
#include "document/collection_items.h"
#include "foundation/sha256.h"
#include "foundation/text.h"
#include "foundation/wipe.h"
#include "import/fixed_layout.h"
#include "services/remote_addresses.h"
#include "services/search/media_records.h"
#include "services/search/search_engines.h"
#include "services/search/search_ref.h"
#include "services/search/user_engine_file.h"
#include "store/database.h"
#include "store/snapshot_refs.h"
#include "store/visit_basics.h"

namespace quorvel::app {

namespace {

// The mutex guards only the pointer, never a call through it. Because the transport is held by
// shared pointer, one that a worker is still running lives on after it has been replaced.
struct TransportSlot {
    std::mutex mutex;
    std::shared_ptr<const FetchTransport> transport;
};

TransportSlot& transport_slot()
{
    // Never destroyed: workers may outlive `main`.
    static TransportSlot& slot = *new TransportSlot;
    return slot;
}

// Answers a copy of the pointer taken under the lock, so the caller can run the transport for as
// long as it needs without blocking `use_fetch_transport` or other workers.
std::shared_ptr<const FetchTransport> current_transport()
{
    const std::scoped_lock lock(transport_slot().mutex);
    return transport_slot().transport;
}

// Lets `serve_remotely` tell a response that went to a file, and so left neither document nor
// error, from an address that nothing served.
bool download_finished(const FetchShared& shared)
{
    return shared.progress && shared.progress->state == DownloadState::Finished;
}

void settle_progress(FetchShared& shared)
{
    if (shared.progress)
        settle_pending_download(*shared.progress);
}

/// Takes a secret answer out of what the main thread reads of the fetch.
void forget_secret_query(FetchShared& shared)
{
    if (shared.secret_query.empty())
        return;
    for (std::string* const text : {&shared.final_address, &shared.error})
        *text = replace_all(*text, shared.secret_query, "");
    // Wiped last, since the replacements above need the secret as their search text.
    wipe_text(shared.secret_query);
}

/// What a transport makes of the address, or why nothing can.
void serve_remotely(const std::string& address, FetchShared& shared)
{
    if (const std::shared_ptr<const FetchTransport> transport = current_transport())
        (*transport)(address, shared);
    // An error that the transport gave is kept. Without a transport the record reaches this line
    // as it came, so it ends with this text unless something had filled it before.
    if (!shared.document && shared.error.empty() && !download_finished(shared))
        shared.error = "no client for " + address;
}

// Takes the shared pointer, not a plain reference, because one branch goes back into `fetch_page`
// with the address that the engine's plan leads to.
void serve_search(const std::string& address, const std::shared_ptr<FetchShared>& shared)
{
    const std::optional<SearchPlan> plan = search_plan(address, load_engines());
    if (!plan) {
        shared->error = "Unknown search engine: " + address;
    } else if (is_json_search_kind(plan->kind)) {
        if (!shared->document && shared->error.empty())
            shared->error = "no client for " + address;
    } else {
        // The search's own address goes along as `file_as`, so the results are filed under it and
        // not under the engine's URL. The inner call ends in `finish_fetch` itself, hence the
        // return past the one below.
        return fetch_page(search_target(address, load_engines()), shared, address);
    }
    finish_fetch(*shared);
}

void serve_media_record(const std::string& address, FetchShared& shared)
{
    shared.error =
        media_plan(address) ? "Media records require HTTPS support" : "Invalid media record: " + address;
    finish_fetch(shared);
}

// Only a live page that came without trouble qualifies: a 404 with a body is left out, and so is a
// copy that was itself served from the store, which has a `snapshot_time`.
bool may_be_snapshotted(const FetchShared& shared)
{
    return shared.build_document && !shared.no_store && (shared.status == 0 || shared.status == 200) &&
           shared.snapshot_time == 0 && shared.error.empty() && shared.content_file.empty() &&
           is_in_app_remote_url(shared.final_address) && !is_snapshot_ref(shared.final_address);
}

/// Stores the page as a snapshot, and compares it with the one before.
void snapshot_page(FetchShared& shared)
{
    PageObservation& seen = shared.observation;
    SnapshotStore& store = *database();
    // Read before the new copy is stored, so that the page cannot be compared with itself.
    const std::vector<SnapshotInfo> prior = store.snapshots_of(shared.final_address, 1);
    seen.snapshot_id = store.snapshot_store(
        {.address = shared.final_address,
         .document = *shared.document,
         .body = shared.body ? std::optional<std::string_view>(*shared.body) : std::nullopt,
         .content_type = seen.content_type,
         .client = shared.client});
    if (prior.empty() || seen.snapshot_id.empty())
        return;
    seen.previous_ms = prior.front().snapshot_time;
    // The same id means that the store already held this page, so the time of the last change is
    // carried over from the earlier copy instead of moving to now.
    if (seen.snapshot_id == prior.front().id) {
        seen.changed_ms = prior.front().changed_ms;
        return;
    }
    // `finish_fetch` has set `seen_ms` by now; it must do so before it calls this function.
    seen.changed_ms = seen.seen_ms;
    if (const std::optional<LoadedSnapshot> before = store.snapshot_load(prior.front().id))
        seen.new_items = fresh_items(before->document, *shared.document);
}

}  // namespace

void use_fetch_transport(FetchTransport transport)
{
    // Declared before the lock, so it is destroyed after it. The swap leaves the old transport in
    // here, and its destructor then runs with the mutex already released.
    auto replacement = transport ? std::make_shared<const FetchTransport>(std::move(transport)) : nullptr;
    const std::scoped_lock lock(transport_slot().mutex);
    transport_slot().transport.swap(replacement);
}

void finish_fetch(FetchShared& shared)
{
    // Comes first, because the final address is copied into the observation and the snapshot store
    // below, and neither may receive the secret.
    forget_secret_query(shared);
    if (shared.document && !shared.is_subscription) {
        PageObservation& seen = shared.observation;
        seen.address = shared.final_address;
        seen.seen_ms = now_epoch_ms();
        // A status of 0 means that the record has none to tell, so whatever the observation
        // already holds stays.
        if (shared.status != 0)
            seen.status = shared.status;
        if (shared.body) {
            seen.content_hash = "sha256:" + sha256_hex(*shared.body);
            seen.size = static_cast<std::int64_t>(shared.body->size());
        }
        // The body's hash covers the bytes as received and this one the document built from them,
        // so the two can change independently.
        seen.text_hash = document_text_hash(*shared.document);
        if (may_be_snapshotted(shared))
            snapshot_page(shared);
    }
    // Whatever step ends the fetch, a page that did not become a download must not stay pending.
    settle_progress(shared);
    // The release order makes every write above visible to a thread that sees `done` with an
    // acquiring load. No field may be written after this line.
    shared.done.store(true, std::memory_order_release);
}

// Tries the sources in a fixed order: stored copy, fixed-layout file, search, media record,
// transport. Each path ends in exactly one `finish_fetch`. The address is taken by value because a
// snapshot reference whose copy is gone is replaced by the live address inside it.
void fetch_page(std::string address, const std::shared_ptr<FetchShared>& shared, const std::string& file_as)
{
    FetchShared& record = *shared;
    bool tried_snapshot = false;
    if (std::optional<SnapshotRef> ref = parse_snapshot_ref(address)) {
        if (load_snapshot(ref->id, ref->address, record))
            return finish_fetch(record);
        record.snapshot_missing = true;
        address = std::move(ref->address);
        // Keeps the step below from looking for a second stored copy after the one named in the
        // address was not found.
        tried_snapshot = true;
    }
    if (!tried_snapshot && !record.snapshot_id.empty()) {
        // Taking the id out of the record means that a search, which enters this function again,
        // does not look for the same copy twice.
        const std::string id = std::exchange(record.snapshot_id, {});
        if (load_snapshot(id, "", record)) {
            record.final_address = address;
            return finish_fetch(record);
        }
        record.snapshot_missing = true;
    }
    // Set before anything is served, so that a failure still has an address; a transport may
    // overwrite it.
    record.final_address = file_as.empty() ? address : file_as;

    if (is_fixed_layout_path(address)) {
        record.client = "Pages";
        if (const std::optional<FixedLayoutSource> source = read_fixed_layout(address, &record.error))
            record.document = fixed_layout_document(*source);
        return finish_fetch(record);
    }
    if (is_search_ref(address))
        return serve_search(address, shared);
    if (is_media_ref(address))
        return serve_media_record(address, record);

    serve_remotely(address, record);
    // Undoes a final address that the transport reported, such as that of a redirect, when the
    // page belongs under another one.
    if (!file_as.empty())
        record.final_address = file_as;
    finish_fetch(record);
}

/// The body of a fetch's thread. Whatever goes wrong ends as a text in the record, never as an exception.
void run_fetch(const std::string& address, const std::shared_ptr<FetchShared>& shared)
{
    const ScopedTransferMeter meter(&shared->meter);
    // Made before the fetch, since `secret_query` may be empty by the time an exception is logged.
    const std::string named = replace_all(address, shared->secret_query, "");
    std::string failure;
    try {
        fetch_page(address, shared, {});
        return;
    } catch (const std::exception& error) {
        std::fputs(fmt::format("fetch: {}: {}\n", named, error.what()).c_str(), stderr);
        failure = std::string("Cannot load page: ") + error.what();
    } catch (...) {
        std::fputs(fmt::format("fetch: {}: unknown library exception\n", named).c_str(), stderr);
        failure = "Cannot load page: unexpected decoder or service error";
    }
    // Stored before the secret is taken out, so that an exception text quoting the address is
    // cleaned as well.
    shared->error = std::move(failure);
    forget_secret_query(*shared);
    // A document left from before the exception would make the fetch look successful to
    // `finish_navigate`, which tests for the document first.
    shared->document.reset();
    settle_progress(*shared);
    shared->done.store(true, std::memory_order_release);
}

}  // namespace quorvel::app
