#pragma once

#include <memory>
#include <vector>

#include "services/search/search_engines.h"

namespace quorvel::app {

struct SearchEngineAdd;

struct SearchState {
    bool search_bar_shown = false;
    std::vector<SearchEngine> search_engines;
    std::vector<SearchEngine> active_engines;     ///< Those that are switched on.
    std::shared_ptr<SearchEngineAdd> engine_add;  ///< Null unless a description is being read.
};

}  // namespace quorvel::app
