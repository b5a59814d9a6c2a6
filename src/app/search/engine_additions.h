#pragma once

namespace quorvel::app {

struct App;

/// Adds the engine whose description has been read. Called every frame.
void poll_search_engine_adds(App& app);

}  // namespace quorvel::app
