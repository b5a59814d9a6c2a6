#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/ids.h"
#include "document/caret.h"
#include "hypertext/locator.h"
#include "hypertext/quote_places.h"
#include "hypertext/text_quote.h"
#include "layout/caret_geometry.h"

namespace quorvel::app {

struct BookmarkMark {
    std::string address;  ///< As it is stored.
    Selection passage;
};

struct AnnotationMark {
    std::string annotation;
    std::string layer;
    std::string motivation;  ///< "highlight" or "note".
    std::string body;
    Selection passage;
};

/// Where the passages of a view's marks begin in one layout, with no scrolling, as a caret of one height
/// stands there.
struct PassageStarts {
    std::uint64_t layout = 0;
    double height = 0;
    std::vector<CaretScreenPos> starts;
    /// The box where each start placed by its block's box was found, where the next layout looks first.
    std::vector<std::size_t> boxes;
    /// Every start was found, each no higher than the one before, as the marks of a page in one column stand:
    /// those near a place are then found by halving.
    bool rising = false;
    /// The node of each start, and the layout's boxes as they stood when the starts were found: a later
    /// layout written after those boxes keeps the starts in boxes that it took over as they were.
    std::vector<NodeId> nodes;
    LayoutBoxes::Standing standing;
};

/// What the marks of a view look for, read from the bookmarks or annotations once for each page and
/// generation of theirs, so that a new layout looks for the same passages again without reading each one's
/// locator anew.
template <typename Mark>
struct SoughtMarks {
    std::string page;  ///< The page, and the key of its document, that they were read for.
    /// Each mark looked for, its passage empty.
    std::vector<Mark> marks;
    /// Of each mark, the locator that names its passage by more than a text quote; empty for the others.
    std::vector<Locator> located;
    /// The quotes of the others, which name their passages by their text alone, and which mark each is.
    std::vector<TextQuote> quotes;
    std::vector<std::size_t> quoted;
    /// The marks whose passages were found, in order, as the view's marks hold them.
    std::vector<std::size_t> placed;
};

/// The marks of a view, and what they were found for. Only those of its current layout are used.
template <typename Mark>
struct PageMarks {
    BufferId buffer = kNoBuffer;
    std::uint64_t generation = 0;  ///< Of the bookmarks or annotations.
    std::uint64_t layout = 0;
    Ticks tick = 0;
    std::vector<Mark> marks;
    SoughtMarks<Mark> sought;
    /// Where the marks that quote a passage by its text stood in the last layout of the same buffer.
    QuotePlaces quotes;
    /// Where the marks' passages begin, found once for each layout for their places on the scrollbar and
    /// for the icons beside those in sight: a long page may hold thousands of marks, most of them out of
    /// sight.
    PassageStarts on_track;
};

/// The starts of the marks' passages in a layout, as `caret_screen_pos` finds them with no scrolling.
template <typename Mark>
const std::vector<CaretScreenPos>& passage_starts(const std::vector<Mark>& marks, PassageStarts& kept,
                                                  const LayoutResult& layout, double height)
{
    if (kept.layout != layout.generation || kept.height != height || kept.starts.size() != marks.size()) {
        std::vector<Caret> anchors;
        std::vector<NodeId> nodes;
        anchors.reserve(marks.size());
        nodes.reserve(marks.size());
        for (const Mark& mark : marks) {
            anchors.push_back(mark.passage.anchor);
            nodes.push_back(mark.passage.anchor.node);
        }
        std::vector<std::size_t> boxes = std::move(kept.boxes);
        const CaretsPlaced before{kept.standing, 0, kept.height, kept.nodes, kept.starts};
        std::vector<CaretScreenPos> starts =
            caret_screen_positions(layout, anchors, 0, height, &boxes, &before);
        bool rising = true;
        for (std::size_t index = 0; index < starts.size() && rising; ++index)
            rising = starts[index].valid && (index == 0 || starts[index - 1].y <= starts[index].y);
        kept = {layout.generation,      height, std::move(starts), std::move(boxes), rising, std::move(nodes),
                layout.boxes.standing()};
    }
    return kept.starts;
}

}  // namespace quorvel::app
