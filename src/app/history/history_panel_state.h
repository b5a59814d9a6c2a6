#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/history_trails.h"
#include "store/page_observation.h"
#include "store/visit_basics.h"

namespace quorvel::app {

/// One line of the history panel: a page, or the heading of a day.
struct HistoryLine {
    int entry = -1;     ///< Into `entries` and `lanes`; -1 for a heading.
    std::string text;   ///< Of a heading.
    int lane_row = -1;  ///< For a heading, the row above it, whose lanes run on through it.
};

struct HistoryPanel {
    std::vector<VisitRecord> visits;  ///< Newest first.
    std::vector<TrailEntry> entries;
    std::vector<LaneRow> lanes;
    std::vector<HistoryLine> lines;
    int lane_width = 1;

    std::string filter;
    std::string loaded_filter;
    bool stale = true;      ///< The visits must be loaded again before they are shown.
    bool has_more = false;  ///< Older visits may exist.
    bool this_tab = false;  ///< Only the visits of the focused tab are shown.
    std::string tab_id;     ///< Of the tab for which they were loaded.
    bool from_log = false;  ///< They came from the visit log, and so have ids, times and kinds.

    int selected = -1;
    int hovered = -1;
    std::int64_t menu_visit = 0;  ///< With `menu_address`, the row whose context menu is open.
    std::string menu_address;

    std::int64_t observation_id = 0;  ///< The last one asked for, and the answer.
    std::optional<PageObservation> observation;
};

}  // namespace quorvel::app
