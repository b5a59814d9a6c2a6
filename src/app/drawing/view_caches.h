#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clipboard/selection_text_job.h"
#include "app/drawing/scrollbar_picture.h"
#include "app/drawing/text_count_job.h"
#include "app/drawing/text_tally.h"
#include "document/caret.h"
#include "layout/section_marks.h"

namespace quorvel::app {

// What a view keeps so that a frame need not read its whole document.

/// The extent of one fresh block, in the layout.
struct FreshBar {
    NodeId node = kNoNode;
    double x = 0;
    double y = 0;
    double h = 0;
};

struct FreshBars {
    std::uint64_t layout = 0;  ///< The generation that they were found in.
    std::vector<FreshBar> bars;
};

/// Where a place in the text stands, for its mark on the scrollbar.
struct TextPlace {
    std::optional<double> line;  ///< Of its line, where the layout sets lines of its block.
    /// The top of its block, or of the nearest block around it, as the marks place it.
    std::optional<double> block;
    double block_bottom = 0;   ///< Where the layout has a box for its own block; else the top.
    bool block_found = false;  ///< Whether `block` was looked for: only a line out of the view needs it.
};

/// Where a place stands in the layout of generation `layout`, which a frame that moved neither finds
/// again: out of the band, that may take a look along every box.
struct KeptTextPlace {
    std::uint64_t layout = 0;
    Caret caret;
    TextPlace place;
};

/// The marks that the passages of a view's bookmarks or of its annotations leave on its track, as they were
/// found: a long page holds thousands, which every frame paints, and their places change only with the
/// layout, the marks or the track.
struct PassageTrackMarks {
    struct Key {
        std::uint64_t layout = 0;  ///< 0 before the first.
        std::uint32_t buffer = 0;
        std::uint64_t generation = 0;  ///< Of the bookmarks or annotations.
        std::uint32_t tick = 0;        ///< When the marks were found.
        std::size_t count = 0;
        int track_rows = 0;
        double content = 0;
        Rgba color;

        bool operator==(const Key&) const = default;
    };
    Key key;
    /// Of those that fall in one row, one after another, the first.
    std::vector<TrackMark> marks;
};

struct SectionMarkCache {
    std::uint64_t layout = 0;
    SectionMarkBasis basis;  ///< What the marks were found from, which a later layout may leave as it was.
    Stamp stamp = 0;
    std::optional<NodePositions> positions;  ///< Found only when asked for.
    /// The marks that show on a track of `track_rows` rows that stands for `content` pixels: of those that
    /// fall in one row, the last.
    std::vector<SectionMark> shown;
    int track_rows = 0;
    double content = 0;
    std::uint64_t shown_number = 0;  ///< Anew whenever `shown` is found; 0 before.
    KeptTextPlace caret;
    /// Of the first matches of the find bar, which are marked wherever they are.
    std::vector<KeptTextPlace> find_hits;
    PassageTrackMarks bookmarks;
    PassageTrackMarks annotations;
};

/// What the counts of the status line were made of.
struct CountsKey {
    Stamp stamp = 0;
    std::uint64_t layout = 0;  ///< 0 for the counts of the whole document, which no layout changes.
    Selection selection;

    bool operator==(const CountsKey&) const = default;
};

/// The counts of the status line.
struct StatusCounts {
    CountsKey key;
    std::string text;
    TextTally document;        ///< Outlives the text, so that an edit recounts only what it changed.
    std::uint32_t buffer = 0;  ///< Whose document `document` has counted; 0 before the first count.
    std::shared_ptr<TextCountJob> counting;  ///< A first count of a long document, while it is made.
    /// A recount after an edit in a block of very many runs, while it is made; `document` is its then.
    std::shared_ptr<TextCountJob> recounting;
    /// The block of very many runs that the caret was in when the counts were last made, and its stamp.
    NodeId counted_block = kNoNode;
    Stamp counted_block_stamp = 0;
    /// The counts of a long selection, while they are made, and what they are made of.
    std::shared_ptr<SelectionTextJob> selecting;
    CountsKey selecting_key;
    /// Where the last selection began whose counts took longer than a frame waits for them; no node for none.
    Caret slow_anchor;

    /// Whether counts are being made on a thread of their own, which the screen will show when done.
    bool made_apart() const { return counting || recounting || selecting; }
};

/// What kinds of block a document has.
struct PageFacts {
    Stamp stamp = 0;
    int chrome_region_count = 0;
    int nav_region_count = 0;
    bool has_headings = false;
};

}  // namespace quorvel::app
