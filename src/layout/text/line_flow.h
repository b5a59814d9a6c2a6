#pragma once

#include <cstdint>
#include <optional>

#include "layout/engine/pass.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/set_paragraphs.h"

/// The breaking of a paragraph's text into lines, from its start, a window of characters at a time
/// (`flow_lines`). It reads the text once, and gives what it finds to those that ask:
/// - a view's table of lines (`LineSinks::table`), or a short paragraph's record of its glyphs
///   (`LineSinks::record`), where the paragraph is set;
/// - a measure's words, narrowest forms and rooms, where a cell is measured; a measure of a long text of
///   one run keeps its places, and after an edit takes up the measure before it and meets its lines again;
/// - the lines of a word cut across many, found from the bytes rather than read.
/// How far it goes below the band is the caller's choice (`Tail`).

namespace quorvel::flow {

class LineStack;

/// How far a view's layout breaks a long paragraph's lines.
enum class Tail : std::uint8_t {
    Whole,
    /// A first look stops breaking lines once they pass below the band, and guesses how far the rest
    /// reaches, as it guesses at the blocks of a long flow below it: setting the formulas of a paragraph of
    /// a million, or breaking the lines of a source file of a few hundred megabytes, takes seconds, which
    /// the first screen need not wait for.
    GuessedBelowBand,
    /// The placement of a cell stops so too, and leaves the rest to the layout that settles the rows left
    /// out.
    LeftBelowBand,
};

/// Where the lines broken go, besides the result.
struct LineSinks {
    LineTable* table = nullptr;      ///< Takes every line, for a long paragraph in a view.
    SetParagraph* record = nullptr;  ///< Takes the depth of every line set.
    Tail tail = Tail::Whole;
};

/// What breaking a paragraph's lines came to.
struct FlowedLines {
    double bottom = 0;
    /// Whether lines were left out of the band, noted as their starts.
    bool left_lines_out = false;
    /// Whether the rest below the band was guessed, so that the lines are not kept.
    bool guessed = false;
    /// Whether the text may hold a bare address, or a link that a picture may be shown for; a measure of a
    /// long text tells it from the measure before an edit, as a text without "://" gets none but from the
    /// edit, rather than read it through.
    bool may_mark_addresses = true;
    /// Where a cell's lines left below the band begin, and the lines above them: nothing where none were.
    std::optional<TableFrontier> left_at{};
};

/// Breaks the paragraph's text, which stands at `top` in `column`, into lines, sets those in the band and
/// notes the others' starts.
FlowedLines flow_lines(Pass& pass, const Paragraph& paragraph, Column column, double top,
                       LineSinks sinks = {});

/// Leaves the lines of a paragraph from `next` on out, below the band, their depth guessed from those of the
/// `stack`'s lines above them, as `tail` says.
void leave_rest_below_band(Pass& pass, const Paragraph& paragraph, LineStack& stack, TextPlace next,
                           Tail tail);

/// What a view's layout breaks of a long cell's text of one run whose measure at its room was kept whole:
/// from a line's start that the measure kept (or the text's start), until a line stands below the band;
/// then, where a caret is sought further on, from the last start the measure kept before it until a line
/// begins past it. The lines between stand where the measure found them, and the text ends as deep as it
/// found, so that what is set is what breaking the whole text would set there.
struct MeasuredStretches {
    TableFrontier band{};
    std::optional<TableFrontier> caret{};
    std::size_t sought = 0;  ///< The caret's character.
    /// How deep the measure's lines reached, below the paragraph's top; where the measure was of the text
    /// before an edit, nothing: the rest below the band is then left to the layout that settles the rows,
    /// its depth guessed, as a placing down to the band leaves it.
    std::optional<double> end{};
};

/// Breaks the lines of the paragraph, which stands at `top` in `column`, as `stretches` says, sets those in
/// the band and notes the starts of the others it breaks.
FlowedLines flow_from_places(Pass& pass, const Paragraph& paragraph, Column column, double top,
                             const MeasuredStretches& stretches);

/// Breaks up to `most` more lines of a paragraph of one run of plain text, which stands at `top` in
/// `column`, into `table` from where `frontier` stands, as `flow_lines` breaks them into a table, and moves
/// the frontier on; what it sets or notes of them goes to the pass's result. The bytes of the lines' starts
/// are the caller's to fill in.
void break_lines_ahead(Pass& pass, const Paragraph& paragraph, Column column, double top, LineTable& table,
                       TableFrontier& frontier, std::size_t most);

}  // namespace quorvel::flow
