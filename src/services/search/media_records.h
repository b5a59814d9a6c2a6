#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "services/search/search_ref.h"

namespace quorvel {

/// Whether the address has the scheme of "media:KIND:ID", a record of a catalogue.
bool is_media_ref(std::string_view address);

/// Where that record is; its `query` is the id. Absent for an unknown kind or an id of the wrong form.
std::optional<SearchPlan> media_plan(std::string_view address);

/// The markup page of the record that the plan's address answers with.
std::string media_results_markdown(const SearchPlan& plan, std::string_view body);

}  // namespace quorvel
