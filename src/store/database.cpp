/*
 * Keeps one database for the whole process in a slot behind a mutex and hands out shared ownership
 * of it. The slot starts with an object that stores nothing and gets a new one whenever null is
 * put in, so callers need no null check. Someone who took the pointer before a swap goes on using
 * the former database, which lives until its last holder lets go.
 */
#include "store/database.h"

#include <mutex>
#include <utility>

namespace quorvel {

namespace {

// The overrides are private, yet callers reach them, because access is checked in the `Database`
// interface they call through. Empty braces give an empty optional, list, set or string. The id 0
// from `latest_visit_of` makes `page_visited` answer false.
class AbsentDatabase final : public Database {
    using Text = std::string_view;
    using TextSet = std::unordered_set<std::string>;
    using MaybeText = std::optional<std::string>;
    using MaybeDocument = std::optional<StoredDocument>;

    std::optional<DraftHead> find_draft(Text) override { return {}; }
    std::vector<DraftHead> list_drafts() override { return {}; }
    MaybeText load_object(Text) override { return {}; }
    std::string put_draft(const DraftUpdate&) override { return {}; }
    void record_save(Text, Text) override {}
    void drop_draft(Text) override {}

    std::optional<ObjectRevision> load_object_revision(Text) override { return {}; }
    std::optional<ObjectRevision> find_object_head(Text) override { return {}; }
    std::vector<ObjectRevision> list_object_heads(Text) override { return {}; }
    std::string commit_object_revision(const ObjectCommit&) override { return {}; }

    MaybeDocument find_stored_document(Text) override { return {}; }
    std::optional<DocumentOrigin> find_document_origin(Text) override { return {}; }
    MaybeDocument find_imported_document(Text) override { return {}; }
    std::vector<StoredDocument> list_stored_documents() override { return {}; }
    std::vector<StoredRevision> stored_document_history(Text) override { return {}; }
    MaybeText load_stored_document_revision(Text, Text, std::int64_t) override { return {}; }
    MaybeDocument import_stored_document(const DocumentImport&) override { return {}; }
    MaybeDocument save_stored_document(const DocumentChange&, Text) override { return {}; }
    MaybeDocument select_stored_document_revision(const DocumentChange&, Text) override { return {}; }

    TextSet load_section_folds(Text) override { return {}; }
    void save_section_fold(Text, Text, bool) override {}
    TextSet load_hidden_annotation_layers() override { return {}; }
    void save_annotation_layer_visibility(Text, bool) override {}

    bool visit_log_available() override { return false; }
    bool statedb_changed_elsewhere() override { return false; }
    std::int64_t store_observation(const PageObservation&) override { return 0; }
    std::optional<PageObservation> load_observation(std::int64_t) override { return {}; }
    VisitId store_visit(const VisitRecord&) override { return 0; }
    void store_visit_leave(VisitId, std::int64_t) override {}
    std::size_t remove_visits(std::span<const VisitId>) override { return 0; }
    VisitId latest_visit_of(Text) override { return 0; }
    std::vector<VisitRecord> visit_page(const VisitQuery&) override { return {}; }

    std::string snapshot_store(const FetchedPage&) override { return {}; }
    std::optional<LoadedSnapshot> snapshot_load(Text) override { return {}; }
    std::vector<SnapshotInfo> snapshots_of(Text, std::size_t) override { return {}; }
    std::string snapshot_image_copy(const SnapshotRef&) override { return {}; }
    void snapshot_set_pins(Text, const std::vector<std::string>&) override {}
    std::vector<std::string> snapshot_pins(Text) override { return {}; }
    TextSet snapshot_pinned_objects() override { return {}; }

    void url_cache_index(const UrlCacheEntry&) override {}
    std::optional<UrlCacheEntry> url_cache_find(Text) override { return {}; }
    CachedKind url_cache_kind(Text) override { return CachedKind::Unknown; }
    void url_cache_prune_rows(std::chrono::milliseconds) override {}
};

// The mutex guards the pointer alone. Calls on the database it points to run outside the lock.
struct Slot {
    std::mutex mutex;
    std::shared_ptr<Database> database = std::make_shared<AbsentDatabase>();
};

Slot& slot()
{
    // Never destroyed: workers may outlive `main`.
    static Slot& instance = *new Slot;
    return instance;
}

}  // namespace

std::optional<SnapshotInfo> SnapshotStore::snapshot_find(std::string_view address)
{
    // Counts on `snapshots_of` listing the newest first, so that a limit of 1 yields the right
    // one.
    std::vector<SnapshotInfo> newest = snapshots_of(address, 1);
    return newest.empty() ? std::nullopt : std::optional(std::move(newest.front()));
}

std::shared_ptr<Database> database()
{
    const std::scoped_lock lock(slot().mutex);
    // The returned copy is made before the lock is released, so a swap on another thread cannot
    // come between.
    return slot().database;
}

bool has_database()
{
    // The slot is never null, so the type of the object has to tell. Another thread may change the
    // answer right after it is given.
    return dynamic_cast<const AbsentDatabase*>(database().get()) == nullptr;
}

void use_database(std::shared_ptr<Database> replacement)
{
    if (!replacement)
        replacement = std::make_shared<AbsentDatabase>();
    const std::scoped_lock lock(slot().mutex);
    // The swap leaves the former database in the parameter, which outlives the lock. If this was
    // its last owner, its destructor runs with the mutex free and may itself call `database()`.
    slot().database.swap(replacement);
}

}  // namespace quorvel
