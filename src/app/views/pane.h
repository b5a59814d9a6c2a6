#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/drawing/pane_raster.h"
#include "app/drawing/scrollbar_picture.h"
#include "app/drawing/view_caches.h"
#include "app/gallery/gallery_state.h"
#include "app/history/nav_history_record.h"
#include "app/hypertext/page_marks_state.h"
#include "app/hypertext/quote_marks_state.h"
#include "app/navigation/link_marks_state.h"
#include "app/prompts/search_text_job.h"
#include "app/reading/reading_state.h"
#include "app/shell/ids.h"
#include "document/anchor_index.h"
#include "document/caret.h"
#include "document/document.h"
#include "document/folds.h"
#include "document/line_index.h"
#include "editing/search_text.h"
#include "hypertext/attribution.h"
#include "hypertext/locator.h"
#include "hypertext/quote_places.h"
#include "layout/height_hints.h"
#include "layout/layout_result.h"
#include "layout/page_chrome.h"
#include "services/common/service_bar.h"

namespace quorvel::app {

/// The place that stays put on the screen when a view is laid out again.
struct ViewAnchor {
    BufferId buffer = kNoBuffer;
    Caret caret;
    double offset = 0;  ///< Of its line, below the top of the view.
    bool valid = false;
};

/// The place that a run of zoom steps and changes of size keeps: the text at the top when the reader last
/// moved. Each change lays the text out anew, and the line or the page that holds it begins earlier, so the
/// change after takes this place again, not the new top, until the reader moves the view or the document
/// changes.
struct KeptPlace {
    ViewAnchor anchor;
    bool landed = false;  ///< A layout has brought the view to it; the rest is where that left the view.
    double scroll_y = 0;
    Selection sel;
    Stamp stamp = 0;
};

/// A selection known to lie in the text of a document in one state, so that a layout in that state need
/// not count the caret's paragraph again to find out, which in a long one reads all of it.
struct CheckedSelection {
    Stamp stamp = 0;  ///< Of the document; an empty one, which has none, is never taken as checked.
    NodeId root = kNoNode;
    Selection sel;

    bool holds(const Document& doc, const Selection& now) const
    {
        return stamp != 0 && stamp == doc.stamp() && root == doc.root && sel == now;
    }
};

/// Ranges of a view that are highlighted for a text, and what they were found in.
struct RangeCache {
    std::string key;
    Stamp stamp = 0;
    std::uint64_t generation = 0;  ///< Rises whenever the ranges change.
    std::vector<Selection> ranges;
};

/// The matches of the find bar's text in a view, and what they were found in.
struct FindCache {
    std::string key;
    Stamp stamp = 0;
    std::uint64_t generation = 0;  ///< Rises whenever the matches change.
    SearchText::Matches matches;
};

/// The blocks that the find bar passes over and the text that it searches, found again when the document or
/// its folds change.
struct SearchTextCache {
    BufferId buffer = kNoBuffer;
    Stamp stamp = 0;
    FoldMap folds;
    ChromeShown chrome = ChromeShown::Shown;
    BarSkips skips;
    std::optional<SearchText> text;
    Document read;                           ///< The document as `skips` and `text` were read from it.
    std::shared_ptr<SearchTextJob> reading;  ///< The text read on a thread since the bar opened.
};

/// One showing of a buffer. What is derived from the buffer names it, and is stale once `buffer` differs.
struct Pane {
    BufferId buffer = kNoBuffer;
    Selection sel;
    CheckedSelection sel_checked;
    double scroll_y = 0;
    float goal_x = 0;  ///< What the caret aims for when it moves up or down.
    NavHistory nav;    ///< Of a document window; the tiles use that of their buffer.

    /// The document area in window pixels, below the bars of the pane's head.
    int view_x = 0;
    int view_y = 0;
    int view_w = 1;
    int view_h = 1;
    int head_h = 0;
    int sheet_bar_h = 0;
    bool scrollbar_left = false;

    LayoutResult layout;
    BufferId layout_buf = kNoBuffer;
    int laid_w = 0;  ///< The `view_w` of the last layout.
    int laid_h = 0;  ///< The `view_h` of the last layout.
    HeightHints height_hints;
    ViewAnchor anchor;
    KeptPlace kept_place;
    std::vector<TileLeftPlace> tile_places;
    PaneRaster raster;
    ScrollbarPicture scrollbar;
    /// Keys alone last moved the view, as a reader's page keys do, so that the next page may be made ready
    /// while they pause; whatever else a person does to the program clears it.
    bool moved_by_keys_alone = false;
    /// Its next layout gives every row of a long table the height its columns give it, where the last one
    /// gave that only to the rows it may show.
    bool settles_rows = false;
    /// Its latest layout settled those rows but broke the lines of their long cells only down to below the
    /// band: the next that settles breaks the rest, in a frame of its own.
    bool settles_cells = false;
    /// Its latest layout placed, or stepped over a run at a time, so many blocks that the next one could take
    /// none of them over where they lie, as the first after a document is measured or after a jump does: the
    /// next frame without input lays it out once more, so that a letter finds a layout it can take over.
    bool lays_out_again = false;
    /// Its layouts measure the blocks that the view's layouts while it changes estimate: set for those made
    /// once input pauses after a layout that estimated them (`LayoutResult::settles_later`).
    bool settles_estimates = false;

    Locator locator;  ///< The address shown.
    BufferId locator_buf = kNoBuffer;
    NodeId cut_node = kNoNode;            ///< What the view is narrowed to.
    std::vector<Selection> point_ranges;  ///< What the locator points at.
    /// The edit of the buffer's document in which `point_ranges` were found: an edit since has them found
    /// again, so that they mark the passage that the locator names rather than where it stood before.
    std::uint64_t point_edits = 0;
    QuotePlaces point_quotes;  ///< Where the point's quote, if it names a passage by its text, was found.
    /// A gallery or a source view, shown read-only in place of the buffer's document.
    std::optional<Document> view_doc;
    BufferId view_doc_buf = kNoBuffer;

    bool focus_section = false;  ///< Only the section of the caret is shown.
    std::optional<bool> reader;  ///< Unset to follow the view settings.
    std::optional<bool> paged;   ///< Likewise.
    bool paged_live = false;     ///< The current layout is cut into pages.
    PagedView pages;
    SheetViewState sheet;
    GalleryView gallery;
    FootnoteOverlay footnotes;
    /// The places that links within the shown document name, kept up to date from what each edit changed.
    AnchorIndex anchors;
    /// The lines of the shown document's text blocks, by which line selectors are resolved and made.
    LineIndex lines;
    /// The blocks of the shown document that name their authors, by which the author menu counts passages.
    AgentPassages agent_passages;

    std::optional<ServiceBar> service_bar;
    std::string bar_key;  ///< The address for which it was made.
    bool service_bar_shown = false;

    PageMarks<BookmarkMark> bookmark_marks;
    PageMarks<AnnotationMark> annotation_marks;
    int unplaced_annotations = 0;
    QuoteMarkPlaces quote_places;
    ResolvedLinks resolved_links;
    VisitedMarks visited_links;
    LinkMarks open_tab_links;
    LinkMarks playing_links;
    FindCache find_cache;
    SearchTextCache find_text;  ///< Kept while the find bar is open.
    RangeCache author_cache;
    BufferId author_buf = kNoBuffer;  ///< In which that author was chosen.
    FreshBars fresh_bars;
    SectionMarkCache section_marks;
    /// Holds the marks, and outlives what `section_marks` keeps of them, so that a layout after an edit reads
    /// less.
    SectionMarkMemo section_memo;
    StatusCounts status_counts;
    PageFacts facts;           ///< As of the last layout.
    PageKindTally page_kinds;  ///< What `facts` of a document other than its buffer's are found from.
};

}  // namespace quorvel::app
