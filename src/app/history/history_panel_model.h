#pragma once

#include <string>
#include <string_view>

#include "app/history/history_panel_state.h"

namespace quorvel::app {

// The rows of the history panel: from the visit log if there is one, or else from this session.

struct App;

/// The filter in effect, which follows the prompt while one is being typed.
const std::string& history_filter(const App& app);

/// Reloads the rows if they are out of date.
void refresh_history_panel(App& app);

/// Appends the next page of older visits, if there is one.
void load_more_history(App& app);

/// The entry on a line; null for a heading and for a number that is no line.
const TrailEntry* entry_on_line(const HistoryPanel& panel, int line);

/// The line of a visit, or of an address for visit 0; -1 when there is none.
int line_of(const HistoryPanel& panel, VisitId visit, std::string_view address);

std::string entry_label(const HistoryPanel& panel, const TrailEntry& entry);

/// How a page was reached, in a word; empty for a plain navigation.
std::string_view visit_kind_word(VisitKind kind);

/// Whether to do what the settings say, going back to the visit or making a new one, or the other.
enum class OpenRow { AsUsual, Otherwise, InNewTab };

void open_history_line(App& app, int line, OpenRow how);

/// Removes the visits on a line, and selects the nearest row. False when nothing was removed.
bool remove_history_line(App& app, int line);

}  // namespace quorvel::app
