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
    /// The nodes of `doc` that copies of notes no longer shown left behind, which a strip laid out whole
    /// again lets go of.
    std::size_t spent_nodes = 0;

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

/// The strip `earlier` brought to the notes that the keys name now: the notes that it shows and that
/// `changed` does not name (by their ids in `doc`) keep their copies in its document as they are, the others
/// are copied in at their places, and those no longer named are taken out; so the engine's layout of the
/// view takes the kept notes over as it does the unchanged blocks of any edited document. Answers a strip
/// laid out whole where the notes kept would come in another order, or where its document holds more spent
/// nodes than live ones. The result is what `build_footnote_columns` answers, but for the ids of the copies.
FootnoteColumns update_footnote_columns(LayoutEngine& engine, const Document& doc,
                                        std::span<const std::string> keys, const StripRequest& request,
                                        FootnoteColumns earlier, std::span<const NodeId> changed,
                                        const FootnoteIndex* notes = nullptr);

/// Arranges the first `count` notes, or all if there are fewer, in columns of balanced height.
void arrange_columns(FootnoteColumns& strip, std::size_t count);

}  // namespace quorvel
