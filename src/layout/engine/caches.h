#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/document.h"
#include "document/message_label_index.h"
#include "foundation/string_map.h"
#include "layout/engine/counted_texts.h"
#include "layout/engine/stop_check.h"
#include "layout/layout_work.h"
#include "layout/pages/kept_pieces.h"
#include "layout/tables/kept_cells.h"
#include "layout/tables/plans_in_pages.h"
#include "layout/tables/row_runs.h"
#include "layout/tables/table_plan_cache.h"
#include "layout/text/address_marks.h"
#include "layout/text/code_colors.h"
#include "layout/text/formula_cache.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/measure_resumes.h"
#include "layout/text/paragraph_text.h"
#include "layout/text/replayed_band.h"
#include "layout/text/set_paragraphs.h"

namespace quorvel::flow {

/// The characters lent to each paragraph of a pass in turn, to save it the allocation.
struct SpareChars {
    std::vector<TextChar> chars;
    std::size_t most_read = 0;  ///< The most that one reading of the pass held.

    /// Gives the room up where it holds more than four times what the pass's longest reading held: one
    /// long paragraph read once, as a first look reads those that it measures, leaves no room for the
    /// layouts after it to hold for nothing, while a long paragraph that every layout reads, as one being
    /// typed into, keeps the room that it fills.
    void end_pass()
    {
        constexpr std::size_t kAlwaysKept = (std::size_t{64} << 10) / sizeof(TextChar);
        if (chars.capacity() > std::max(4 * most_read, kAlwaysKept))
            std::vector<TextChar>().swap(chars);
        most_read = 0;
    }
};

/// The width of the widest key among the notes that one block holds, as measured in one font, and the nodes
/// as they were then: a later layout measures again only where a note among them, or the block, changed.
struct KeptKeyWidth {
    const void* font = nullptr;
    double probe = 0;  ///< What the font measures a few digits at, which tells a font made again apart.
    /// How many of the notes have a key of each width: the labels of a long list of notes come in a few
    /// widths, and a note taken away leaves the widest known without measuring the others again.
    std::map<double, std::size_t> widths;
    SeenStamps seen;
};

/// What an engine keeps from one layout to the next.
struct Caches {
    LineTableCache line_tables;
    MeasureResumes measure_resumes;
    /// The lines of the few long cells that the layouts settling their rows break ahead, below the band, a
    /// part at a time, until they reach their texts' ends; the one gone on with last at the end.
    std::vector<LinesAhead> lines_ahead;
    AddressMarks address_marks;  ///< Of the long paragraphs laid out last.
    SetParagraphs set_paragraphs;
    KeptPieces pieces;  ///< Of the long columns that pages are cut from.
    /// By view: the block of the first piece that its last column of pages stepped over on an estimate, from
    /// which the next layout that measures the rest goes on (`ColumnOfPages::measured`).
    std::unordered_map<std::uint32_t, NodeId> pieces_estimated_from;
    /// By view: what the text of the blocks of its column that it stepped over on estimates holds.
    CountedTexts counted_texts;
    SpareRecord spare_record;
    TablePlanCache table_plans;
    PlansInPages plans_in_pages;
    RowRuns row_runs;
    std::optional<PlacedCells> placed_cells;  ///< Of the table whose cells the last layout placed.
    FormulaCache formulas;
    /// The lines of the long paragraphs replayed last, as they were set in the band.
    ReplayedBands replayed_bands;
    std::unordered_map<NodeId, CodeClasses> code_classes;
    SpareChars spare_chars;
    /// By view and the block that holds the notes: the views of one engine show documents of their own,
    /// whose blocks may have the same ids and whose nodes are no earlier state of one another's.
    std::map<std::pair<std::uint32_t, NodeId>, KeptKeyWidth> footnote_key_widths;
    MessageLabelIndex message_labels;  ///< What messages answer, kept from one layout to the next.
    /// Lent to each scan of a narrowest form in turn, which holds the word it reads in it.
    std::vector<HeldChar> spare_word;
    LayoutWork work;
    StopCheck stop;
};

}  // namespace quorvel::flow
