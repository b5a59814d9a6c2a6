#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// What is wanted of a cell's measure: all of it; all of it with the words of the cell's own text, as of a
/// cell that may come to wrap, whose lines are then broken again from them; only its height and first
/// baseline, as of a cell that wraps in its column; or only its width, as of a narrowest form. Of the last
/// two nothing else is read.
enum class Wanted : std::uint8_t { All, AllWithWords, Height, Width };

/// The measures taken while one table is planned of the cells that hold nothing but text of their own, by
/// that text: in a long table many cells read alike, and each such text is laid out once at each width.
class AlikeCells {
public:
    /// The size of a cell's content in a column of this width, measured or remembered.
    CellMeasure measure(Pass& pass, const NodeView& cell, double width, Wanted wanted);

private:
    struct Key {
        double width = 0;
        std::size_t text = 0;  ///< A hash of the cell's runs and whether it is a header cell.
        Wanted wanted = Wanted::All;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    /// A measure and what it was taken of: the cell's level and a copy of its runs, which shares their
    /// chunks, so that a cell found by its hash is compared with the text measured rather than read again.
    struct Measured {
        int level = 0;
        InlineSpans runs{};
        CellMeasure measure{};
    };

    std::unordered_map<Key, Measured, KeyHash> measured_;
    std::size_t looked_up_ = 0;  ///< How many cells looked for their text among those measured.
    std::size_t found_ = 0;      ///< How many of them found it.
};

/// Lays a cell out at its place, untouched by the floats around its table and leaving none behind. Answers
/// the bottom of its content.
double layout_cell_alone(Pass& pass, NodeId cell, BlockAlign align, Column column, double y);

/// The size of a cell's content in a column of this width. A cell that reads as one in `alike` does is not
/// laid out again; inside a table that is itself in a cell, each width is tried only once in a pass. A reader
/// that holds the cell's view already hands it on, as the plan's reading of a long table's cells does.
CellMeasure measure_cell(Pass& pass, const NodeView& cell, double width, AlikeCells& alike,
                         Wanted wanted = Wanted::All);
CellMeasure measure_cell(Pass& pass, NodeId cell, double width, AlikeCells& alike,
                         Wanted wanted = Wanted::All);

/// Whether the narrowest form of a cell may cut a word longer than ten ems, most likely an address.
enum class WordCuts : bool { LongOnes, None };

/// The width of a cell's content with a line for every word. Of a cell's own text, it is found from the
/// widths of its characters where they tell it, unless all of the measure is `wanted`.
double narrowest_width(Pass& pass, NodeId cell, WordCuts cuts, AlikeCells& alike,
                       Wanted wanted = Wanted::Width);

/// How wide a word may be and still stand whole in the narrowest form that cuts long words: a longer one,
/// most likely an address, is cut rather than widen its column.
double longest_uncut_word(const Pass& pass);

}  // namespace quorvel::flow
