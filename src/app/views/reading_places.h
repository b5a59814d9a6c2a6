#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/shell/ids.h"
#include "hypertext/locator.h"
#include "hypertext/text_selector.h"

namespace quorvel::app {

// A document read anew has nodes of its own, so a view keeps its place there by the words it showed.

struct App;

/// Words that a view showed, and how far below the top of the view their line stood.
struct Landmark {
    PlacedSelector text;
    double offset = 0;
};

/// Where a view of a buffer was being read.
struct ReadingPlace {
    int view = kNoView;
    BufferId buffer = kNoBuffer;
    PlacedSelector caret{};  ///< The text at the caret.
    PlacedSelector
        caret_block{};  ///< The whole of its block, for when the text next to the caret has changed.
    std::uint32_t caret_span = 0;  ///< Where in that block the caret stood.
    std::uint32_t caret_offset = 0;
    double scroll_y = 0;
    /// The text at the top of the view, then the blocks in sight from the top down; none at the top of the
    /// document. The first of them that is found again is the place.
    std::vector<Landmark> landmarks;
};

/// The places of every view of a buffer.
std::vector<ReadingPlace> note_reading_places(App& app, BufferId buffer);

/// Finds each place in the document that its view shows now, or else the nearest one that is left, and has
/// the next layout put it where it stood on the screen. Words that occur more than once are taken where
/// they stand nearest to where they stood.
void return_to_reading_places(App& app, std::span<const ReadingPlace> places);

}  // namespace quorvel::app
