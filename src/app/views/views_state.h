#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/drawing/diff_lane.h"
#include "app/drawing/lane_painting.h"
#include "app/shell/ids.h"
#include "app/views/pane.h"
#include "app/views/tile_tree.h"
#include "document/links.h"
#include "document/outline.h"
#include "editing/diff_marks.h"

namespace quorvel::app {

/// How many blocks below a view's band a frame lays out, once input pauses, to measure what the view's
/// layouts estimated while it changed: of ordinary prose, a few milliseconds' worth.
inline constexpr std::size_t kBlocksMeasuredInAFrame = 4'000;

/// How the split pane follows the main one.
enum class TileMode : std::uint8_t { Independent, Trail };

/// The view slots, and how the two tiles share their area.
struct ViewsState {
    std::array<Pane, kViewCount> panes;
    int focus = kMainView;
    int last_tiled = kMainView;  ///< The tile that had the focus last.

    bool split = false;
    float split_ratio = 0.5f;  ///< The main pane's share.
    TileAxis tile_axis = TileAxis::Columns;
    TileMode tile_mode = TileMode::Independent;
    bool tile_compare = false;  ///< The differences between the tiles are marked.

    bool relayout = true;          ///< The views must be laid out again before they are drawn.
    bool caret_into_view = false;  ///< And then the focused one scrolled to its caret.
    bool structure_highlight = false;
    /// Those blocks a frame, which a test may make fewer.
    std::size_t blocks_measured_in_a_frame = kBlocksMeasuredInAFrame;

    float chrome_top_h = 0;  ///< The height of the chrome above the views, in the last frame.
};

/// How one tile differs from the other, in compare mode.
struct TileDiff {
    Stamp stamp = 0;  ///< Of the document that was compared.
    DiffSide marks;
    std::vector<float> overview;  ///< Where the changed blocks lie, from 0 to 1.
    std::vector<LaneCoats> lane;  ///< Those as they are painted on a lane `lane_length` pixels long.
    int lane_length = -1;
};

/// What the outline rows were collected from; the same key gives the same rows.
struct OutlineKey {
    BufferId buffer = kNoBuffer;  ///< None before the first collection.
    Stamp stamp = 0;
    std::string title;
    std::unordered_set<NodeId> folded;
    bool reader = false;

    bool operator==(const OutlineKey&) const = default;
};

/// The rows of the outline and backlinks windows, and the marks of compare mode.
struct SidePanelsState {
    std::vector<OutlineEntry> outline;
    OutlineKey outline_key;
    Document outline_read;  ///< The document as the rows were collected from it.
    int outline_sel = 0;
    std::vector<BacklinkEntry> backlinks;
    int backlinks_sel = 0;
    std::string backlinks_target;  ///< The label that they link to.
    Stamp backlinks_stamp = 0;     ///< Of the document in which they were found.
    KeptBacklinks kept_backlinks;  ///< What finds them again after an edit.
    std::array<TileDiff, kTileCount> tile_diffs;
    /// What the comparison of the tiles keeps from one edit to the next.
    KeptComparison tile_comparison;
    std::array<KeptOverview, kTileCount> tile_overviews;
    LanePicture diff_track_picture;
};

}  // namespace quorvel::app
