#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "store/page_observation.h"
#include "store/snapshot_records.h"
#include "store/snapshot_refs.h"
#include "store/stored_records.h"
#include "store/url_cache.h"
#include "store/visit_basics.h"

// The one seam to a database, as in `database()->find_draft(key)`. The program ships without one: every
// look-up misses and every write is dropped, answering an empty id, 0 or nothing. Nothing here throws.

namespace quorvel {

struct DraftUpdate {
    std::string_view key;
    std::string_view text;
    std::string_view base;  ///< The bytes of the file; read only at a draft's first write.
    std::string_view title;
};

/// Unsaved edits, by file key or document key.
class DraftStore {
public:
    virtual ~DraftStore() = default;

    virtual std::optional<DraftHead> find_draft(std::string_view key) = 0;
    virtual std::vector<DraftHead> list_drafts() = 0;
    /// The text that a `DraftHead::object` names.
    virtual std::optional<std::string> load_object(std::string_view object) = 0;
    /// Answers the draft's new `DraftHead::object`.
    virtual std::string put_draft(const DraftUpdate& draft) = 0;
    /// Notes that the file was saved with this text, which ends its draft.
    virtual void record_save(std::string_view key, std::string_view text) = 0;
    virtual void drop_draft(std::string_view key) = 0;
};

struct ObjectCommit {
    std::string_view object;
    std::string_view kind;
    std::string_view body;
    std::string_view parent;  ///< The object's newest revision; empty for its first.
};

/// Versioned objects, whose head is their newest revision.
class RevisionStore {
public:
    virtual ~RevisionStore() = default;

    virtual std::optional<ObjectRevision> load_object_revision(std::string_view revision) = 0;
    virtual std::optional<ObjectRevision> find_object_head(std::string_view object) = 0;
    virtual std::vector<ObjectRevision> list_object_heads(std::string_view kind) = 0;
    /// Answers the id of the new head.
    virtual std::string commit_object_revision(const ObjectCommit& commit) = 0;
};

struct DocumentImport {
    std::string_view source;        ///< A file key or an address.
    std::string_view source_bytes;  ///< What was read from there.
    std::string_view original;      ///< The stored form of the document that those bytes gave.
    std::string_view working;       ///< The stored form of the document as it is now.
    std::string_view title;
};

/// Which document a change is for. It is refused unless `expected_revision` is still the working revision.
struct DocumentChange {
    std::string_view key;
    std::string_view expected_revision;  ///< Empty for a new document.
    std::string_view title;
};

inline constexpr std::int64_t kAnyRevisionSize = -1;

/// Documents that live in the database. A change answers the document as it then is.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    virtual std::optional<StoredDocument> find_stored_document(std::string_view key) = 0;
    virtual std::optional<DocumentOrigin> find_document_origin(std::string_view key) = 0;
    virtual std::optional<StoredDocument> find_imported_document(std::string_view source) = 0;
    virtual std::vector<StoredDocument> list_stored_documents() = 0;
    /// Newest first.
    virtual std::vector<StoredRevision> stored_document_history(std::string_view key) = 0;
    /// The text of a revision, unless it is longer than `max_size`, which may be `kAnyRevisionSize`.
    virtual std::optional<std::string>
    load_stored_document_revision(std::string_view key, std::string_view revision, std::int64_t max_size) = 0;

    virtual std::optional<StoredDocument> import_stored_document(const DocumentImport& source) = 0;
    /// Makes the text the working revision, creating the document if its key is new.
    virtual std::optional<StoredDocument> save_stored_document(const DocumentChange& change,
                                                               std::string_view text) = 0;
    /// Makes an existing revision the working one.
    virtual std::optional<StoredDocument> select_stored_document_revision(const DocumentChange& change,
                                                                          std::string_view revision) = 0;
};

/// How the person left things looking.
class SideStore {
public:
    virtual ~SideStore() = default;

    /// The `section_stable_key` of each folded section of the document at this path or address.
    virtual std::unordered_set<std::string> load_section_folds(std::string_view path) = 0;
    virtual void save_section_fold(std::string_view path, std::string_view section, bool folded) = 0;
    virtual std::unordered_set<std::string> load_hidden_annotation_layers() = 0;
    virtual void save_annotation_layer_visibility(std::string_view layer_id, bool visible) = 0;
};

/// One page of the visit log.
struct VisitQuery {
    std::size_t limit = 0;
    const VisitRecord* older_than = nullptr;  ///< The last visit of the page before.
    std::string_view filter;                  ///< As for `visit_matches`.
    std::string_view tab;  ///< Unless empty: only this tab's visits and the inherited ones.
    std::span<const VisitId> inherited;
};

/// The pages visited. Its lists run from the newest to the oldest.
class VisitLog {
public:
    virtual ~VisitLog() = default;

    virtual bool visit_log_available() = 0;
    /// Whether another instance of the program has changed the shared state since the last call.
    virtual bool statedb_changed_elsewhere() = 0;

    virtual std::int64_t store_observation(const PageObservation& observation) = 0;
    virtual std::optional<PageObservation> load_observation(std::int64_t id) = 0;

    virtual VisitId store_visit(const VisitRecord& visit) = 0;
    virtual void store_visit_leave(VisitId visit, std::int64_t ended_ms) = 0;
    /// Answers how many there were.
    virtual std::size_t remove_visits(std::span<const VisitId> visits) = 0;
    virtual VisitId latest_visit_of(std::string_view address) = 0;
    virtual std::vector<VisitRecord> visit_page(const VisitQuery& query) = 0;

    bool page_visited(std::string_view address) { return latest_visit_of(address) != 0; }
    std::vector<VisitRecord> recent_visits(std::size_t limit) { return visit_page({.limit = limit}); }
};

struct FetchedPage {
    std::string_view address;
    const Document& document;
    std::optional<std::string_view> body;
    std::string_view content_type;
    std::string_view client;
};

/// Stored copies of fetched pages. Called from worker threads too.
class SnapshotStore {
public:
    virtual ~SnapshotStore() = default;

    /// Answers the snapshot's id, which is the same as long as the page is.
    virtual std::string snapshot_store(const FetchedPage& page) = 0;
    virtual std::optional<LoadedSnapshot> snapshot_load(std::string_view id) = 0;
    /// Newest first.
    virtual std::vector<SnapshotInfo> snapshots_of(std::string_view address, std::size_t limit) = 0;
    /// The file in which a snapshot keeps its own copy of a picture.
    virtual std::string snapshot_image_copy(const SnapshotRef& image) = 0;

    /// Replaces the snapshots that an owner, such as "bookmark", keeps from being pruned.
    virtual void snapshot_set_pins(std::string_view owner, const std::vector<std::string>& ids) = 0;
    virtual std::vector<std::string> snapshot_pins(std::string_view owner) = 0;
    /// The names of the objects that pinned snapshots use.
    virtual std::unordered_set<std::string> snapshot_pinned_objects() = 0;

    /// The newest snapshot of an address.
    std::optional<SnapshotInfo> snapshot_find(std::string_view address);
};

/// What is known of the bodies in the URL cache. Called from worker threads too.
class UrlCacheIndex {
public:
    virtual ~UrlCacheIndex() = default;

    virtual void url_cache_index(const UrlCacheEntry& entry) = 0;
    virtual std::optional<UrlCacheEntry> url_cache_find(std::string_view address) = 0;
    virtual CachedKind url_cache_kind(std::string_view address) = 0;
    virtual void url_cache_prune_rows(std::chrono::milliseconds max_age) = 0;
};

class Database : public virtual DraftStore,
                 public virtual RevisionStore,
                 public virtual DocumentStore,
                 public virtual SideStore,
                 public virtual VisitLog,
                 public virtual SnapshotStore,
                 public virtual UrlCacheIndex {};

/// The database in use. Never null, and safe to ask for on any thread.
std::shared_ptr<Database> database();

/// Whether there is one, for callers that would do costly work only to have it dropped.
bool has_database();

/// Puts a database in place; null goes back to having none.
void use_database(std::shared_ptr<Database> replacement);

}  // namespace quorvel
