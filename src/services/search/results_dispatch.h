#pragma once

#include <string>
#include <string_view>

#include "services/search/search_ref.h"

namespace quorvel {

/// The markup page of the JSON answer to a search, read by the mapper of the plan's kind.
std::string search_results_markdown(const SearchPlan& plan, std::string_view body);

}  // namespace quorvel
