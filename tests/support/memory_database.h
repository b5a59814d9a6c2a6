/*
 * Implements the store interfaces over maps, sets and vectors, joins them into one
 * `MemoryDatabase`, and installs that for a scope through `ScopedDatabase`. Drafts and documents
 * address their texts by content id, and documents and object revisions accept a change only if
 * the caller names the current revision, so conflicting writes can be tested. Lookups hand out
 * copies, and a missing item comes back as an empty optional, an empty value or zero. The snapshot
 * store and the URL index guard their private state with a mutex each; the other stores take no
 * lock.
 */
#pragma once

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/civil_time.h"
#include "store/binary_document.h"
#include "store/database.h"
#include "store/history_trails.h"
#include "store/store_keys.h"

// A database that keeps everything in memory, one class for each store. What the main thread alone uses is
// public, for a test to inspect or to damage.

namespace quorvel::test {

// The transparent comparison lets `find` and `contains` take a `string_view` without building a
// string. `operator[]` still needs a real string, hence the conversions in the methods that
// insert.
template <typename Value>
using ByName = std::map<std::string, Value, std::less<>>;

// Returns a copy, so the caller may change the map afterwards. Unlike `operator[]`, it adds
// nothing when the key is absent.
template <typename Map, typename Key>
std::optional<typename Map::mapped_type> look_up(const Map& map, const Key& key)
{
    const auto found = map.find(key);
    return found == map.end() ? std::nullopt : std::optional(found->second);
}

// Heads are kept by draft key and texts by content id, so equal texts share one entry. Dropping a
// draft removes its head alone; `load_object` still finds its texts by their ids.
class MemoryDrafts : public virtual DraftStore {
public:
    ByName<DraftHead> drafts;
    ByName<std::string> draft_texts;

    std::optional<DraftHead> find_draft(std::string_view key) override { return look_up(drafts, key); }

    std::vector<DraftHead> list_drafts() override
    {
        std::vector<DraftHead> list;
        for (const auto& [key, draft] : drafts)
            list.push_back(draft);
        return list;
    }

    std::optional<std::string> load_object(std::string_view object) override
    {
        return look_up(draft_texts, object);
    }

    std::string put_draft(const DraftUpdate& update) override
    {
        const std::string key(update.key);
        // The base is set only when the draft is first put. If a second put names another base,
        // `try_emplace` leaves the existing head alone and the first base stays until the draft is
        // dropped; object, title and time are renewed each time.
        DraftHead& draft =
            drafts.try_emplace(key, DraftHead{.key = key, .base = content_id(update.base)}).first->second;
        draft.object = content_id(update.text);
        draft.title = update.title;
        draft.updated = unix_now();
        draft_texts[draft.object] = update.text;
        return draft.object;
    }

    // A saved document no longer needs its draft; what it was saved as is not recorded here.
    void record_save(std::string_view key, std::string_view) override { drop_draft(key); }
    void drop_draft(std::string_view key) override { drafts.erase(std::string(key)); }
};

/// Refuses a commit whose parent is no longer the head.
class MemoryRevisions : public virtual RevisionStore {
public:
    ByName<ObjectRevision> object_revisions;
    ByName<std::string> object_heads;

    std::optional<ObjectRevision> load_object_revision(std::string_view revision) override
    {
        return look_up(object_revisions, revision);
    }

    std::optional<ObjectRevision> find_object_head(std::string_view object) override
    {
        return load_object_revision(look_up(object_heads, object).value_or(""));
    }

    std::vector<ObjectRevision> list_object_heads(std::string_view kind) override
    {
        std::vector<ObjectRevision> heads;
        for (const auto& [object, revision] : object_heads)
            if (object_revisions.at(revision).kind == kind)
                heads.push_back(object_revisions.at(revision));
        return heads;
    }

    std::string commit_object_revision(const ObjectCommit& commit) override
    {
        // The first commit of an object must have an empty parent, and each later one must name
        // the present head. With the head at r2, a commit based on r1 returns an empty id and
        // stores nothing.
        if (look_up(object_heads, commit.object).value_or("") != commit.parent)
            return {};
        // The id does not depend on the body, so committing the same body again is not matched to
        // the earlier revision, unlike in `MemoryDocuments`.
        const std::string id = new_key(kContentIdPrefix);
        object_revisions[id] = {.revision = id,
                                .object = std::string(commit.object),
                                .parent = std::string(commit.parent),
                                .kind = std::string(commit.kind),
                                .body = std::string(commit.body),
                                .time = unix_now()};
        // The revision is stored before the head moves to it, so the head never names a missing
        // entry.
        return object_heads[std::string(commit.object)] = id;
    }
};

/// A revision is named by the content id of its text, so saving an earlier text goes back to its revision.
class MemoryDocuments : public virtual DocumentStore {
public:
    // `head` names the current revision, which need not be the newest in `history`. `texts` and
    // `history` grow together in `save_stored_document`, one row for each distinct text, with the
    // latest addition in front.
    struct Entry {
        StoredDocument head;
        std::optional<DocumentOrigin> origin;
        std::vector<StoredRevision> history;
        ByName<std::string> texts;
    };

    ByName<Entry> documents;

    std::optional<StoredDocument> find_stored_document(std::string_view key) override
    {
        const Entry* entry = find(key);
        return entry ? std::optional(entry->head) : std::nullopt;
    }

    std::optional<DocumentOrigin> find_document_origin(std::string_view key) override
    {
        const Entry* entry = find(key);
        return entry ? entry->origin : std::nullopt;
    }

    std::optional<StoredDocument> find_imported_document(std::string_view source) override
    {
        // Walks the documents in key order, so if one source was imported twice, the document with
        // the lower key is found, not the later import.
        for (const auto& [key, entry] : documents)
            if (entry.origin && entry.origin->source == source)
                return entry.head;
        return std::nullopt;
    }

    std::vector<StoredDocument> list_stored_documents() override
    {
        std::vector<StoredDocument> list;
        for (const auto& [key, entry] : documents)
            list.push_back(entry.head);
        return list;
    }

    std::vector<StoredRevision> stored_document_history(std::string_view key) override
    {
        const Entry* entry = find(key);
        return entry ? entry->history : std::vector<StoredRevision>();
    }

    std::optional<std::string> load_stored_document_revision(std::string_view key, std::string_view revision,
                                                             std::int64_t max_size) override
    {
        const Entry* entry = find(key);
        const std::optional<std::string> text = entry ? look_up(entry->texts, revision) : std::nullopt;
        // The limit counts bytes and is inclusive: a text of 100 bytes passes a limit of 100. A
        // text over the limit gives the same empty result as an unknown revision.
        return text && (max_size == kAnyRevisionSize || std::ssize(*text) <= max_size) ? text : std::nullopt;
    }

    std::optional<StoredDocument> import_stored_document(const DocumentImport& source) override
    {
        const std::string key = new_doc_key();
        const std::string original = content_id(source.original);
        // The original goes in first under a fresh key, so it becomes the oldest revision and the
        // parent of the working text.
        save_stored_document({.key = key, .title = source.title}, source.original);
        // This has to come before the second save, which may put the working text in front of the
        // original.
        documents[key].history.front().original = true;
        documents[key].origin = {.source = std::string(source.source), .revision = original};
        // Names the original as the expected revision, since it is now the head. If the working
        // text equals the original, no second revision is made and the head stays on it.
        return save_stored_document({key, original, source.title}, source.working);
    }

    std::optional<StoredDocument> save_stored_document(const DocumentChange& change,
                                                       std::string_view text) override
    {
        // Checked before `documents[...]` below, which would otherwise leave an empty entry behind
        // a refused save of an unknown key.
        if (!is_current(change))
            return std::nullopt;
        Entry& entry = documents[std::string(change.key)];
        const std::string id = content_id(text);
        // `emplace` succeeds only for a text this document has not held. Saving A, B and A again
        // leaves the history as B, A with the head back on A. The parent is read from the head
        // here, before the selection below moves it.
        if (entry.texts.emplace(id, text).second)
            entry.history.insert(entry.history.begin(), {.id = id,
                                                         .parent = entry.head.revision,
                                                         .created_at = unix_now(),
                                                         .size = std::ssize(text)});
        return select_stored_document_revision(change, id);
    }

    std::optional<StoredDocument> select_stored_document_revision(const DocumentChange& change,
                                                                  std::string_view revision) override
    {
        Entry* entry = find(change.key);
        // Only a revision whose text this document holds can be selected. Selecting adds no
        // history, but it does take the title from `change` and renews the time.
        if (!entry || !is_current(change) || !entry->texts.contains(revision))
            return std::nullopt;
        entry->head = {std::string(change.key), std::string(change.title), std::string(revision), unix_now()};
        return entry->head;
    }

private:
    // The pointer stays valid while other documents are added, as map nodes do not move, but not
    // once this entry is erased.
    Entry* find(std::string_view key)
    {
        const auto found = documents.find(key);
        return found == documents.end() ? nullptr : &found->second;
    }

    bool is_current(const DocumentChange& change)
    {
        // An unknown document is compared as a default `StoredDocument`, so a change that leaves
        // `expected_revision` at its default can create one but cannot overwrite one that already
        // has a revision.
        return find_stored_document(change.key).value_or(StoredDocument{}).revision ==
               change.expected_revision;
    }
};

class MemorySideStore : public virtual SideStore {
public:
    using Keys = std::unordered_set<std::string>;

    ByName<Keys> section_folds;
    Keys hidden_layers;

    // Asking about an unseen path adds an empty set for it to `section_folds`, so a test should
    // not take an entry there as a sign that a fold was saved.
    Keys load_section_folds(std::string_view path) override { return section_folds[std::string(path)]; }

    void save_section_fold(std::string_view path, std::string_view section, bool folded) override
    {
        set_member(section_folds[std::string(path)], section, folded);
    }

    Keys load_hidden_annotation_layers() override { return hidden_layers; }

    void save_annotation_layer_visibility(std::string_view layer_id, bool visible) override
    {
        // The set holds the hidden layers, hence the negation: a layer that was never saved counts
        // as visible.
        set_member(hidden_layers, layer_id, !visible);
    }

private:
    // Adding a member twice or removing an absent one changes nothing, so callers can save the
    // same state repeatedly.
    static void set_member(Keys& keys, std::string_view key, bool member)
    {
        if (member)
            keys.emplace(key);
        else
            keys.erase(std::string(key));
    }
};

class MemoryVisitLog : public virtual VisitLog {
public:
    std::map<VisitId, VisitRecord, std::greater<>> visits;  ///< Newest first.
    std::map<std::int64_t, PageObservation> observations;
    bool changed_elsewhere = false;  ///< Reported once.

    bool visit_log_available() override { return true; }
    bool statedb_changed_elsewhere() override { return std::exchange(changed_elsewhere, false); }

    std::int64_t store_observation(const PageObservation& observation) override
    {
        // Numbering by size works because nothing in this class removes observations: the ids run
        // 1, 2, 3. A test that erases one by hand can make the next overwrite another.
        const std::int64_t id = std::ssize(observations) + 1;
        observations[id] = observation;
        return id;
    }

    std::optional<PageObservation> load_observation(std::int64_t id) override
    {
        return look_up(observations, id);
    }

    VisitId store_visit(const VisitRecord& visit) override
    {
        // A counter rather than the size, since visits can be removed: after visits 1 to 3,
        // removing 3 still makes the next one 4. The id that came in with the record is replaced
        // by the new one.
        VisitRecord& stored = visits[++last_visit_] = visit;
        return stored.id = last_visit_;
    }

    void store_visit_leave(VisitId visit, std::int64_t ended_ms) override
    {
        // Without this check, `operator[]` would make a blank visit for an id that was removed or
        // never stored.
        if (visits.contains(visit))
            visits[visit].ended_ms = ended_ms;
    }

    std::size_t remove_visits(std::span<const VisitId> ids) override
    {
        // Returns how many visits were really removed; unknown or repeated ids add nothing to the
        // count.
        return std::erase_if(visits,
                             [&](const auto& entry) { return std::ranges::count(ids, entry.first) > 0; });
    }

    VisitId latest_visit_of(std::string_view address) override
    {
        // The map runs from the highest id down, so the first match is the latest visit. Ids given
        // out here start at 1, which leaves 0 free to mean none.
        for (const auto& [id, visit] : visits)
            if (visit.address == address)
                return id;
        return 0;
    }

    std::vector<VisitRecord> visit_page(const VisitQuery& query) override
    {
        std::vector<VisitRecord> page;
        for (const auto& [id, visit] : visits) {
            // Strictly older, so the last visit of one page can be passed to get the next. With
            // visits 5 to 1 and a limit of 2, the first page is 5, 4, and asking for older than 4
            // gives 3, 2.
            const bool older = !query.older_than || id < query.older_than->id;
            // An empty tab takes in all visits. Otherwise a visit belongs if it was made in that
            // tab or is listed as inherited, and it must still pass the filter below.
            const bool in_scope =
                query.tab.empty() || visit.tab == query.tab || std::ranges::count(query.inherited, id) > 0;
            if (page.size() < query.limit && older && in_scope && visit_matches(visit, query.filter))
                page.push_back(visit);
        }
        return page;
    }

private:
    VisitId last_visit_ = 0;
};

/// Keeps no pictures or objects of its own.
class MemorySnapshots : public virtual SnapshotStore {
public:
    std::string snapshot_store(const FetchedPage& page) override
    {
        const std::int64_t now = now_epoch_ms();
        // The id comes from the address and the encoded document alone. A fetch that differs only
        // in body, content type or client therefore gets the same id and replaces the earlier
        // snapshot.
        LoadedSnapshot snapshot{{.id = snapshot_id_for(page.address, encode_document(page.document)),
                                 .address = std::string(page.address),
                                 .content_type = std::string(page.content_type),
                                 .client = std::string(page.client),
                                 .snapshot_time = now,
                                 .changed_ms = now},
                                page.document,
                                std::optional<std::string>(page.body)};
        // An unchanged page keeps the time of its last change: stored at 100 and again at 200, it
        // has a `snapshot_time` of 200 and a `changed_ms` of 100. The lookup runs before the lock
        // is taken, because `mutex_` is not recursive and the methods here that read snapshots
        // lock it themselves.
        if (const auto previous = snapshot_find(page.address); previous && previous->id == snapshot.id)
            snapshot.changed_ms = previous->changed_ms;

        const std::scoped_lock lock(mutex_);
        // Removing the old entry and inserting at the front keeps one snapshot for each id and the
        // list in order of storing.
        std::erase_if(snapshots_, [&](const SnapshotInfo& old) { return old.id == snapshot.id; });
        return snapshots_.insert(snapshots_.begin(), std::move(snapshot))->id;
    }

    std::optional<LoadedSnapshot> snapshot_load(std::string_view id) override
    {
        const std::scoped_lock lock(mutex_);
        const auto found = std::ranges::find(snapshots_, id, &SnapshotInfo::id);
        // The copy is made under the lock, so it stays whole if another thread then replaces the
        // snapshot.
        return found == snapshots_.end() ? std::nullopt : std::optional(*found);
    }

    std::vector<SnapshotInfo> snapshots_of(std::string_view address, std::size_t limit) override
    {
        const std::scoped_lock lock(mutex_);
        std::vector<SnapshotInfo> list;
        // Binding to the base type copies the description alone into the list, without the
        // document and body.
        for (const SnapshotInfo& snapshot : snapshots_)
            if (snapshot.address == address && list.size() < limit)
                list.push_back(snapshot);
        return list;
    }

    std::string snapshot_image_copy(const SnapshotRef&) override { return {}; }

    // Replaces the owner's whole list, so passing an empty one clears its pins. Pins are only
    // remembered here; storing a snapshot does not consult them.
    void snapshot_set_pins(std::string_view owner, const std::vector<std::string>& ids) override
    {
        const std::scoped_lock lock(mutex_);
        pins_[std::string(owner)] = ids;
    }

    std::vector<std::string> snapshot_pins(std::string_view owner) override
    {
        const std::scoped_lock lock(mutex_);
        return pins_[std::string(owner)];
    }

    std::unordered_set<std::string> snapshot_pinned_objects() override { return {}; }

private:
    std::mutex mutex_;
    std::vector<LoadedSnapshot> snapshots_;  ///< Newest first.
    ByName<std::vector<std::string>> pins_;
};

// Rows and kinds are separate: indexing an entry does not set its kind, and pruning rows leaves
// the kinds alone. A test sets a kind through `set_cached_kind`; any other address is `Unknown`.
class MemoryUrlIndex : public virtual UrlCacheIndex {
public:
    void set_cached_kind(const std::string& address, CachedKind kind)
    {
        const std::scoped_lock lock(mutex_);
        kinds_[address] = kind;
    }

    void url_cache_index(const UrlCacheEntry& entry) override
    {
        const std::scoped_lock lock(mutex_);
        // After a redirect the entry can be found by the address asked for and by the one it ended
        // at. Both rows carry the same fetch time, and without a redirect they are one row.
        rows_[entry.url] = entry;
        rows_[entry.final_url] = entry;
    }

    std::optional<UrlCacheEntry> url_cache_find(std::string_view address) override
    {
        const std::scoped_lock lock(mutex_);
        return look_up(rows_, address);
    }

    CachedKind url_cache_kind(std::string_view address) override
    {
        const std::scoped_lock lock(mutex_);
        return look_up(kinds_, address).value_or(CachedKind::Unknown);
    }

    void url_cache_prune_rows(std::chrono::milliseconds max_age) override
    {
        // A row exactly as old as `max_age` stays. At time 10000 with an age of 3000 the bound is
        // 7000, so a row fetched at 6999 goes and one at 7000 is kept.
        const std::int64_t oldest = now_epoch_ms() - max_age.count();
        const std::scoped_lock lock(mutex_);
        std::erase_if(rows_, [&](const auto& row) { return row.second.fetched_at_ms < oldest; });
    }

private:
    std::mutex mutex_;
    ByName<UrlCacheEntry> rows_;
    ByName<CachedKind> kinds_;
};

/// Derive from it to make one operation fail.
class MemoryDatabase : public Database,
                       public MemoryDrafts,
                       public MemoryRevisions,
                       public MemoryDocuments,
                       public MemorySideStore,
                       public MemoryVisitLog,
                       public MemorySnapshots,
                       public MemoryUrlIndex {};

/// Gives the program a new, empty database until the end of the scope: `ScopedDatabase<> db;`.
template <typename Kind = MemoryDatabase>
class ScopedDatabase {
public:
    ScopedDatabase() { use_database(database_); }
    // Leaves the program with no database rather than the one before, so an inner scope would also
    // end the use of an outer one.
    ~ScopedDatabase() { use_database(nullptr); }
    ScopedDatabase(const ScopedDatabase&) = delete;
    ScopedDatabase& operator=(const ScopedDatabase&) = delete;

    // Gives the concrete type, so a test can reach the public maps and whatever a derived class
    // adds.
    Kind* operator->() const { return database_.get(); }

private:
    // Built by its initializer before the constructor body runs, so `use_database` receives a
    // finished object. The scope keeps its own share, which lets a test inspect the database until
    // the scope ends.
    std::shared_ptr<Kind> database_ = std::make_shared<Kind>();
};

}  // namespace quorvel::test
