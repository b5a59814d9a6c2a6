#pragma once

#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <utility>

#include "app/shell/app.h"
#include "app/views/view_layout.h"

namespace quorvel::app::walks {

// What the seeded walks over views share: words to write documents of, and a view that never took part.

inline constexpr std::string_view kWalkWords[] = {
    "lantern", "harbour", "a",        "the", "of",    "reads", "quietly", "tide",   "keeper",
    "through", "window",  "measured", "and", "night", "which", "stone",   "ledger", "whose"};

/// `count` words of the seed's choosing, one blank between each two.
inline std::string walk_words(std::mt19937& rng, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text.append(i == 0 ? "" : " ").append(kWalkWords[rng() % std::size(kWalkWords)]);
    return text;
}

/// Lays out in the slot of `view` a view that never showed anything, with the view's buffer, selection and
/// modes, put at `place`; answers what `measure` finds of it, and puts the view back.
template <class Measure>
auto measure_fresh_view(App& app, int view, const ViewAnchor& place, Measure measure)
{
    Pane& slot = app.panes[static_cast<std::size_t>(view)];
    Pane walked = std::move(slot);
    slot = Pane{};
    slot.buffer = walked.buffer;
    slot.sel = walked.sel;
    slot.paged = walked.paged;
    slot.reader = walked.reader;
    slot.anchor = place;
    layout_panes(app);
    const auto seen = measure(slot);
    slot = std::move(walked);
    return seen;
}

}  // namespace quorvel::app::walks
