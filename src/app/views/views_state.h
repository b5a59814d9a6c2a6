#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/shell/ids.h"
#include "app/views/pane.h"
#include "document/links.h"
#include "document/outline.h"

namespace quorvel::app {

enum class TileAxis : std::uint8_t { Columns, Rows };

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

    float chrome_top_h = 0;  ///< The height of the chrome above the views, in the last frame.
    std::unordered_set<NodeId> folded_sections;  ///< Of the focused document.
};

/// The rows of the outline and backlinks windows.
struct SidePanelsState {
    std::vector<OutlineEntry> outline;
    int outline_sel = 0;
    std::vector<BacklinkEntry> backlinks;
    int backlinks_sel = 0;
    std::string backlinks_target;  ///< The label that they link to.
};

}  // namespace quorvel::app
