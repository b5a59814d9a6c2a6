#pragma once

#include <cstdint>

namespace quorvel::app {

/// Names a buffer for the whole run. Ids count from 1.
using BufferId = std::uint32_t;
inline constexpr BufferId kNoBuffer = 0;

/// View slots: the two tiles, then the views of the document windows.
inline constexpr int kMainView = 0;
inline constexpr int kSplitView = 1;
inline constexpr int kTileCount = 2;
inline constexpr int kViewCount = 16;
inline constexpr int kNoView = -1;

/// The views of the layouts that no view shows, after the views' own numbers, each keeping apart what its
/// layouts set for the next (`LayoutRequest::view`): the Context window's, and the footnotes' strip.
inline constexpr std::uint32_t kContextLayoutView = kViewCount;
inline constexpr std::uint32_t kFootnoteStripView = kViewCount + 1;

/// The low 32 bits of SDL's count of milliseconds. Compare two by their difference.
using Ticks = std::uint32_t;

}  // namespace quorvel::app
