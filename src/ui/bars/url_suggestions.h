#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>

#include "ui/core/frame.h"
#include "ui/core/state/page_state.h"

namespace quorvel::chrome {

/// The candidates that match what was typed, the best first and each address once.
std::vector<UrlBarSuggestion>
urlbar_suggestions(std::string_view query, std::span<const UrlBarSuggestion> candidates, std::size_t limit);

/// The list under the address field.
struct SuggestionList {
    bool open = false;
    std::optional<std::string> query;  ///< What `rows` were ranked for.
    std::vector<UrlBarSuggestion> rows;
    std::optional<std::size_t> highlighted;
    ImVec2 corner;
    float width = 0;

    /// Ranks the candidates, unless the rows are already those for this query.
    void rank(std::string_view typed, const UrlCandidates& candidates);

    void highlight_next();
    void highlight_previous();
    void close();
};

struct SuggestionPick {
    UrlBarSuggestion row;
    bool new_tab = false;
};

/// Shows an open list, and tells which row was clicked. It closes once both the field and the list are left.
std::optional<SuggestionPick> draw_suggestion_list(const Frame& frame, SuggestionList& list, bool editing);

}  // namespace quorvel::chrome
