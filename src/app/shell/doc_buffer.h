#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/history/nav_history_record.h"
#include "app/shell/count_job.h"
#include "app/shell/ids.h"
#include "code/code_overlay.h"
#include "document/document.h"
#include "document/folds.h"
#include "editing/undo_history.h"
#include "hypertext/quote_links.h"
#include "layout/page_chrome.h"
#include "layout/section_marks.h"
#include "store/page_observation.h"

namespace quorvel::app {

/// How a tab that was opened from another page came about.
struct TabOrigin {
    std::optional<VisitKind> kind;
    std::int64_t from_visit = 0;
};

/// What the file system last said about a path, kept because every frame wants to know.
struct PathVerdict {
    std::string path;
    bool foreign = false;
    bool installed = false;  ///< It lies in the data directory.
};

/// The sums over a document that its views' page facts and the marks on their scrollbars are found from.
struct PageTallies {
    PageKindTally kinds;
    SubtreeTally<OutlineCounting> outline;

    void count(const Document& doc)
    {
        kinds.count(doc);
        outline.count(doc);
    }
};

/// The sections folded in a document, in every view of it.
struct SectionFolds {
    std::unordered_set<NodeId> nodes;
    std::optional<std::string> path;  ///< Whose remembered folds they began as; none before those are read.
};

/// An open document. Several views may show it at once.
struct DocBuffer {
    BufferId id = kNoBuffer;
    Document doc;
    std::string path;          ///< Or address; empty for a document that has none.
    std::string content_path;  ///< The converted markup through which an imported file is read.
    std::optional<std::string> raw_source;
    PageObservation observation;
    std::int64_t observation_id = 0;  ///< 0 until the observation is stored.

    History history;
    std::uint64_t edits = 0;  ///< Rises with every edit.
    bool dirty = false;
    bool read_only = false;
    bool placeholder = false;  ///< Stands in, read-only, for a page that is still being fetched.
    bool new_tab = false;      ///< The blank page of a new tab.
    /// The person's own choice, which holds while `path` is still `lock_path`.
    bool lock_set = false;
    bool locked = false;
    std::string lock_path;
    mutable PathVerdict path_verdict;

    NavHistory nav;
    /// Where a view left the buffer while its history held no entry to keep that in.
    std::optional<UnrecordedPlace> unrecorded_place;
    std::string tab_identity;
    BufferId parent = kNoBuffer;  ///< The tab from which this one was opened.
    TabOrigin tab_origin;
    std::vector<std::int64_t> inherited;  ///< The visits of the history that it took over from there.
    bool unseen = false;                  ///< Opened in the background and not yet shown.

    std::string doc_key;           ///< Of its stored document, or of its file's draft.
    std::string saved_content_id;  ///< Of the text that needs no draft.
    std::string draft_id;          ///< Of its latest draft; empty when none is kept.
    std::string base_revision;     ///< The stored revision that its text is based on.
    std::string stored_title;
    Ticks autosave_due = 0;  ///< 0 for never.
    /// The document as its file was read, standing in for `saved_content_id` until a draft first needs
    /// that: most files are read and never changed, and making the text of a long one takes a while.
    std::optional<Document> saved_doc;

    FoldMap folds;
    SectionFolds section_folds;
    CodeOverlays code_overlays;
    int zoom_steps = 0;

    KeptQuoteLinks quotes;  ///< Found again from the last state they were found in.
    PageKindTally kinds;    ///< Tells the views' page facts and whether there are messages to quote.
    /// The sections and headings that the marks on its views' scrollbars are found from, counted once for all
    /// of them.
    SubtreeTally<OutlineCounting> outline;
    /// The first count of `kinds` and of the views' outline, while it is made apart for a long document.
    std::shared_ptr<CountJob<PageTallies>> first_counts;
};

}  // namespace quorvel::app
