#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/footnote_index.h"
#include "layout/layout_result.h"

namespace quorvel {

class LayoutEngine;

/// Where one note lies in the layout of all of them.
struct OverlayNote {
    NodeId id = kNoNode;  ///< In the document that it was copied from.
    double top = 0;
    double bottom = 0;  ///< Of its lowest line.
};

/// One column of the strip, which shows a band of that layout.
struct OverlayColumn {
    std::size_t first = 0;  ///< Its notes run from this one to the next column's first.
    double x = 0;           ///< From the view's left edge.
    double top = 0;         ///< Of the band.
    double height = 0;      ///< With the padding above and below.
};

/// Footnotes laid out once in a narrow column, and shared out among the columns of a strip.
struct FootnoteColumns {
    Document doc;  ///< One block for each note.
    LayoutResult layout;
    std::vector<OverlayNote> notes;
    std::vector<double> strip_heights;  ///< Entry k is for a strip of the first k notes.

    std::size_t column_count = 0;  ///< The most that an arrangement uses.
    double origin_x = 0;
    double column_width = 0;
    double gap = 0;
    double pad = 0;  ///< Above and below the notes of a column.

    std::size_t shown = 0;  ///< How many of the first notes `columns` holds.
    std::vector<OverlayColumn> columns;
    double arranged_height = 0;  ///< Of the tallest of them.
};

/// Where and for which view the notes are laid out: a layout of their own, apart from that of the document
/// they come from (`LayoutRequest::view`).
struct StripRequest {
    double view_width = 0;
    std::string base_path;
    std::uint32_t view = 0;
};

/// Lays out the footnotes that the keys name, in the engine's present fonts and style, and arranges them all.
/// They are found through `notes` where it is given, which must have caught up with `doc`.
FootnoteColumns build_footnote_columns(LayoutEngine& engine, const Document& doc,
                                       std::span<const std::string> keys, const StripRequest& request,
                                       const FootnoteIndex* notes = nullptr);

/// Arranges the first `count` notes, or all if there are fewer, in columns of balanced height.
void arrange_columns(FootnoteColumns& strip, std::size_t count);

}  // namespace quorvel
