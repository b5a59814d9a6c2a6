#pragma once

#include <optional>
#include <string>

#include "app/history/nav_history_record.h"
#include "store/visit_basics.h"

namespace quorvel::app {

struct App;

void record_reload_visit(App& app, int view);

/// Records the visit of an address that started playing instead of opening as a page.
void record_media_visit(App& app, int view, const std::string& address, std::optional<VisitKind> kind,
                        VisitId resume_visit, const NavLink& link, bool resume);

/// Tells the history panel and the marks of visited links that the visits have changed.
void history_changed(App& app);

}  // namespace quorvel::app
