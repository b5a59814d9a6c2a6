#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/search/search_engines.h"
#include "ui/core/state/page_state.h"

namespace quorvel::app {

/// An engine being read from a page's description, shared with the thread that reads it. That thread fills
/// `engine` or `error` and sets `done` last; after that only the main thread touches the record.
struct SearchEngineAdd {
    std::atomic<bool> done = false;
    std::optional<SearchEngine> engine;
    std::string error;  ///< Why there is no engine.
};

struct SearchState {
    bool search_bar_shown = false;
    std::vector<SearchEngine> search_engines;
    std::vector<SearchEngine> active_engines;     ///< Those that are switched on.
    std::vector<UiSearchEngine> engine_tiles;     ///< All of them as the chrome lists them; likewise.
    std::uint64_t engines_generation = 0;         ///< Rises whenever the engines, or which are on, change.
    std::shared_ptr<SearchEngineAdd> engine_add;  ///< Null unless a description is being read.
};

}  // namespace quorvel::app
