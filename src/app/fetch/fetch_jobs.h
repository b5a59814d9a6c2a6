#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/fetch/fetch_shared.h"
#include "app/fetch/fetch_state.h"
#include "app/shell/ids.h"

// Every page that does not come from a local file comes through a fetch job: started here on the main
// thread, worked on a detached thread of its own, and handed on by `poll_fetches` once it is done.
//
//     const std::uint64_t id = start_fetch(app, FetchPurpose::Preview, kNoView, address, false);
//     ...
//     if (const CachedPage* page = find_cached_page(app, address)) ...

namespace quorvel::app {

struct App;

/// Starts fetching an address on a thread of its own, and answers the job's id. A navigation first
/// abandons the others of its view, and a preview the other previews. `interactive` matters only for a
/// preview.
std::uint64_t start_fetch(App& app, FetchPurpose purpose, int view, const std::string& address,
                          bool record_history = false, BufferId buffer = kNoBuffer, bool interactive = false);

/// Abandons the navigations of a view, or those of all views for a negative one. True when there was one.
bool cancel_fetches(App& app, int view);

/// Abandons every preview, the Context panel's too.
void cancel_preview_fetch(App& app);

/// Abandons every fetch, whatever it was for, as the program ends.
void cancel_every_fetch(App& app);

/// Lets each navigation follow its buffer, into the background when its view shows another one, and back
/// into a view that shows it again.
void retarget_fetches(App& app);

/// The job that a view waits for, or null: its navigation, or else the last other job aimed at it.
const FetchJob* pane_fetch(const App& app, int view);

/// Serves, on a fetch's thread, an address that the program has no client of its own for. It fills
/// `document` or `error` and may fill what else the response told; `status` stays 0 for a success. It
/// reports its bytes through `thread_transfer_meter()` and stops once the meter's `cancel` is set.
using FetchTransport = std::function<void(const std::string& address, FetchShared& shared)>;

/// Puts a transport in place; an empty one goes back to having none, which is how the program ships.
void use_fetch_transport(FetchTransport transport);

/// Serves one address into a job's record, and marks it done. For the job's thread; `file_as` is the
/// address to file the result under when it is not the one fetched.
void fetch_page(std::string address, const std::shared_ptr<FetchShared>& shared, const std::string& file_as);

/// Completes what was observed of the page, and marks the record done.
void finish_fetch(FetchShared& shared);

}  // namespace quorvel::app
