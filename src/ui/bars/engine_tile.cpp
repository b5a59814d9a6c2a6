/*
 * Looks up search engines by id and paints the tile that stands for one. The tile is built up in
 * layers, fill, gloss, border and then badge, so the order of the draw calls matters. The colours
 * of border and badge are derived from the fill, which leaves an engine with one colour to give.
 */
#include "ui/bars/engine_tile.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>

#include <imgui_internal.h>

#include "ui/core/imgui_scopes.h"
#include "ui/core/state/page_state.h"

namespace quorvel::chrome {
namespace {

constexpr Rgba kNeutralFill{112, 112, 112};
constexpr Rgba kGloss{255, 255, 255, 46};

Rgba border_for(Rgba fill)
{
    // Multiplying first keeps the precision in whole numbers: 112 becomes 336 / 5 = 67. The
    // largest result is 153, so the cast loses nothing.
    const auto darken = [](int channel) { return static_cast<std::uint8_t>(channel * 3 / 5); };
    return {darken(fill.r), darken(fill.g), darken(fill.b)};
}

Rgba ink_for(Rgba fill)
{
    // The weights add up to 1000, so the limit is a brightness of 165 out of 255. The neutral grey
    // gives 112,000 and gets white ink.
    const bool bright = 299 * fill.r + 587 * fill.g + 114 * fill.b > 165'000;
    return bright ? Rgba(28, 28, 28) : Rgba(255, 255, 255);
}

void draw_badge(ImVec2 corner, float size, std::string_view badge, Rgba ink)
{
    constexpr float kShareByLength[] = {0.8F, 0.66F, 0.54F};
    const ImFont* font = ImGui::GetFont();
    const char* end = badge.data() + badge.size();
    const auto measure = [&](float font_size) {
        return font->CalcTextSizeA(font_size, FLT_MAX, 0, badge.data(), end);
    };

    // The badge must not be empty, or the index would wrap below zero. Length is counted in bytes,
    // and three or more share the last entry.
    float font_size = size * kShareByLength[std::min<std::size_t>(badge.size(), 3) - 1];
    // Shrinks a badge that is still too wide by the ratio of room to width, leaving 3 pixels free
    // in all.
    if (const float width = measure(font_size).x, room = size - 3; width > room)
        font_size *= room / width;
    const ImVec2 position = ImFloor(corner + (ImVec2(size, size) - measure(font_size)) / 2);
    // Drawn twice, for want of a bold face.
    for (const float shift : {0.0F, 0.6F})
        ImGui::GetWindowDrawList()->AddText(font, font_size, position + ImVec2(shift, 0), packed(ink),
                                            badge.data(), end);
}

}  // namespace

// The pointer refers into the state's list and holds only until that list changes.
const UiSearchEngine* find_engine(const UiSearchState& state, std::string_view id)
{
    const auto found = std::ranges::find(state.search_engines, id, &UiSearchEngine::id);
    return found == state.search_engines.end() ? nullptr : &*found;
}

void draw_engine_tile(ImVec2 corner, float size, const UiSearchEngine* engine)
{
    // A colour of 0 counts as none given, so pure black cannot be chosen as a fill.
    const Rgba fill = engine && engine->color != 0 ? Rgba::from_rgb(engine->color) : kNeutralFill;
    const float radius = 0.22F * size;
    const ImVec2 opposite = corner + ImVec2(size, size);
    ImDrawList& list = *ImGui::GetWindowDrawList();
    list.AddRectFilled(corner, opposite, packed(fill), radius);
    list.AddRectFilled(corner + ImVec2(1, 1), corner + ImVec2(size - 1, 0.48F * size), packed(kGloss), radius,
                       ImDrawFlags_RoundCornersTop);
    list.AddRect(corner, opposite, packed(border_for(fill)), radius);
    draw_badge(corner, size, engine && !engine->badge.empty() ? std::string_view(engine->badge) : "?",
               ink_for(fill));
}

}  // namespace quorvel::chrome
