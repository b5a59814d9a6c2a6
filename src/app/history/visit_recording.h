#pragma once

#include <optional>
#include <string>

#include "app/history/nav_history_record.h"
#include "store/visit_basics.h"

namespace quorvel::app {

struct App;

struct DocBuffer;

/// How a history came to stand on its current entry.
struct Arrival {
    bool pushed = false;   ///< The entry is new.
    VisitId previous = 0;  ///< The visit of the entry that was current before it.
    std::optional<VisitKind> kind{};
};

/// Records, or goes on with, the visit of the history's current entry. `buffer` may be null.
void record_visit(App& app, NavHistory& history, DocBuffer* buffer, const Arrival& arrival);

/// Adds a canonical address to those of this session and to the history of the address prompt.
void note_visited_address(App& app, const std::string& address);

void record_reload_visit(App& app, int view);

/// Records the visit of an address that started playing instead of opening as a page.
void record_media_visit(App& app, int view, const std::string& address, std::optional<VisitKind> kind,
                        VisitId resume_visit, const NavLink& link, bool resume);

/// Tells the history panel and the marks of visited links that the visits have changed.
void history_changed(App& app);

}  // namespace quorvel::app
