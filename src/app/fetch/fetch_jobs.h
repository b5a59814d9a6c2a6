#pragma once

#include <cstdint>
#include <string>

#include "app/fetch/fetch_state.h"
#include "app/shell/ids.h"

namespace quorvel::app {

struct App;
struct FetchJob;

/// Starts fetching an address on a thread of its own, and answers the job's id. `interactive` matters only
/// for a preview.
std::uint64_t start_fetch(App& app, FetchPurpose purpose, int view, const std::string& address,
                          bool record_history = false, BufferId buffer = kNoBuffer, bool interactive = false);

/// Abandons the navigations of a view, or those of all views for `kNoView`. True when there was one.
bool cancel_fetches(App& app, int view);

void cancel_preview_fetch(App& app);

/// Lets each fetch follow its buffer, into a view that now shows it or into the background.
void retarget_fetches(App& app);

/// The job that a view waits for, or null.
const FetchJob* pane_fetch(const App& app, int view);

}  // namespace quorvel::app
