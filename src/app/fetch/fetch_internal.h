#pragma once

#include <memory>
#include <string>

namespace quorvel::app {

struct App;
struct FetchJob;
struct FetchShared;

/// The body of a fetch's own thread.
void run_fetch(const std::string& address, const std::shared_ptr<FetchShared>& shared);

/// Forgets the link and the visit that a view's navigation was carrying, and any step under way.
void drop_pending_navigation(App& app, int view);

}  // namespace quorvel::app
