#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/history/history_panel_state.h"
#include "app/history/nav_history_record.h"
#include "app/shell/ids.h"

namespace quorvel::app {

/// Where the person has been, and how the next page is reached.
struct NavigationState {
    /// What links resolve against while a view has no path of its own.
    std::string link_base;
    /// Filled just before a navigation, which consumes it.
    VisitContext next_visit;
    bool open_in_new_tab = false;  ///< Set around a call of `open_address`.
    bool record_visits = false;
    /// The addresses visited in this session, oldest first.
    std::vector<std::string> session_visits;
    /// Rises whenever the set of visited pages may have changed.
    std::uint64_t visit_generation = 0;
    /// For each tile, a scroll offset that the next frame applies; negative for none.
    std::array<double, kTileCount> pending_scroll{-1, -1};
    HistoryPanel history_panel;
};

}  // namespace quorvel::app
