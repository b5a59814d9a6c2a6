#pragma once

#include <vector>

#include "store/visit_basics.h"

namespace quorvel::app {

struct App;

/// Whether the focused view can go back (negative) or forward by so many pages.
bool can_nav_step(App& app, int delta);
/// False also where the page is there but could not be opened, such as when unsaved edits hold the view;
/// the opening has then said why.
bool nav_step(App& app, int delta);

/// Steps the focused view when it has such a page, and answers whether it had. The page may still not open,
/// and the opening then says why.
bool nav_step_if_possible(App& app, int delta);

/// Steps the focused view back (negative) or forward by one page, or says that there is no such page.
void go_back_or_forward(App& app, int delta);

/// Steps some view to its entry for one of these visits. False when no view has one.
bool nav_rewind_to_visit(App& app, const std::vector<VisitId>& visits);

}  // namespace quorvel::app
