#pragma once

#include <string_view>

#include <imgui.h>

namespace quorvel {
struct UiSearchEngine;
struct UiSearchState;
}  // namespace quorvel

namespace quorvel::chrome {

/// Null when no engine has the id.
const UiSearchEngine* find_engine(const UiSearchState& state, std::string_view id);

/// The coloured square that stands for a search engine; a grey "?" for none.
void draw_engine_tile(ImVec2 corner, float size, const UiSearchEngine* engine);

}  // namespace quorvel::chrome
