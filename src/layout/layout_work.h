#pragma once

#include <cstddef>

namespace quorvel {

/// What an engine has done since it was made, of the work that an edit decides the amount of: so that what
/// an edit cost can be judged by more than the time it took.
struct LayoutWork {
    std::size_t cells_measured = 0;  ///< The times a table's cell was laid out alone to be measured.
    /// The keys of footnotes measured to find the widest among the notes of a block, as first laid out or
    /// changed since.
    std::size_t footnote_keys_measured = 0;
    /// The times the narrowest form of a cell was found from the widths of its characters instead.
    std::size_t narrowest_from_characters = 0;
    /// The times a cell whose lines a change of its room broke otherwise was broken again from its words.
    std::size_t cells_broken_again = 0;
    /// The times a measure of a long text went on from where one before an edit stood, rather than read it
    /// from its start.
    std::size_t measures_resumed = 0;
    /// Of those, the times it went on in a word that an edit before had moved along its line.
    std::size_t measures_resumed_in_moved_words = 0;
    /// The times a measure of a long cell stopped at a place within the lines its layout allowed, for the
    /// next layout that settles the rows to go on from.
    std::size_t measures_stopped = 0;
    /// The tables of a long cell's lines that the layouts settling its rows broke ahead to its text's end.
    std::size_t tables_broken_ahead = 0;
    /// Long cells whose band was set from the lines broken ahead of them, after an edit too.
    std::size_t cells_set_from_lines_ahead = 0;
    /// Long cells whose band, and the caret's line, were broken from the places that a measure of their
    /// text kept, the rest standing as the measure found it.
    std::size_t cells_set_from_measures = 0;
    /// The times a measure after an edit met the lines of the one before it, and took what that found after.
    std::size_t measures_met = 0;
    /// The times the scans of the narrowest forms read beside such a measure met those of the one before it
    /// soon after the edit, and took what they found after, while the lines went on.
    std::size_t scans_met = 0;
    /// The characters that measures of cells read from their texts, a window at a time.
    std::size_t chars_read_measuring = 0;
    /// The lines that measures after an edit broke themselves, from where they began or went on to where they
    /// met the lines of the one before it, or to the text's end.
    std::size_t lines_broken_after_edits = 0;
    /// The lines that such measures took from the one before past the edit, where a word of characters
    /// alike is cut across them, rather than breaking them.
    std::size_t lines_taken_evenly = 0;
    /// The times the lines of a long paragraph in view after an edit were taken up from its table before,
    /// and the lines that were broken again for them.
    std::size_t tables_taken_up = 0;
    std::size_t table_lines_broken_again = 0;
    /// The lines of long paragraphs in view put out again as the replay before set them, rather than set
    /// anew.
    std::size_t lines_put_again = 0;
    /// Of those, the lines whose runs lay in the very chunks that the replay before read them from, and so
    /// were not read again.
    std::size_t lines_put_again_unread = 0;
    /// The runs of lines put out again that were weighed one by one against those the line kept read.
    std::size_t runs_compared = 0;
    /// The formulas and pictures of such lines, moved on from other runs, that were weighed against those
    /// the line kept put out, rather than known to be as large.
    std::size_t objects_weighed = 0;
    /// The times the text past an edit of such a paragraph was searched for a short period that it repeats,
    /// as the table before knew of no stretch there.
    std::size_t texts_searched_for_periods = 0;
    /// The lines of such tables taken from the line at a line's depth where the runs past the edit repeat.
    std::size_t lines_taken_as_runs_repeat = 0;
    /// Of those, the lines copied one by one rather than shared with the earlier table's stretches, moved.
    std::size_t lines_copied_as_runs_repeat = 0;
    /// The earlier lines read one by one to tell that they break and stand as those taken so would, rather
    /// than told so by the sums of the table's runs.
    std::size_t lines_read_as_runs_repeat = 0;
    /// The times a paragraph in the band that could be kept as it was set was set anew, rather than placed
    /// again.
    std::size_t paragraphs_set = 0;
    /// The times a paragraph in the band kept as it was set was placed again where it had been set.
    std::size_t paragraphs_placed_again = 0;
    /// The blocks whose text was read to learn how high a line of their kind stands, for estimates.
    std::size_t blocks_read_for_estimates = 0;
    /// The pieces of a long column cut into pages that were laid out, each from a top of its own.
    std::size_t pieces_laid_out = 0;
    /// The pieces of such a column stepped over on an estimate, below what a layout measures of it.
    std::size_t pieces_estimated = 0;
    /// The blocks that such columns laid out in the shares of what earlier ones estimated.
    std::size_t blocks_measured_in_shares = 0;
    /// The pieces of such a column that no edit reached, taken over from the pages before where they stand.
    std::size_t pieces_taken_over = 0;
    /// Of those, the pieces that stood where they stood and took their block boxes over where they lay, in
    /// the room of the column before.
    std::size_t pieces_boxes_in_place = 0;
    /// Of those, the pieces taken over with the one before them in one step, as a stretch that stood next to
    /// one another where they stand, their records copied from the column before.
    std::size_t pieces_taken_in_stretches = 0;
    /// Of those, the pieces whose lines the held lines of the column spent before held as they were to be,
    /// but for how they are numbered, and were only numbered.
    std::size_t pieces_lines_only_numbered = 0;
    /// Of those, the pieces whose lines stood numbered as they were to be, and were left as they stood.
    std::size_t pieces_lines_as_numbered = 0;
    /// Of those taken in stretches, the pieces whose lines were moved into the column out of the room held
    /// for it rather than written where they stand.
    std::size_t pieces_lines_moved = 0;
    /// Of those taken in stretches, the pieces that a stretch the view's pass before took over held, whose
    /// standing was taken as that pass proved it rather than read again one by one.
    std::size_t pieces_stood_as_proved = 0;
    /// Of those taken in stretches, the pieces whose own records were told the layout of the boxes they took
    /// over, where a stretch proved before did not tell it for them.
    std::size_t pieces_told_their_layout = 0;
    /// The times a paragraph of a long column cut into pages was read back from the pages before.
    std::size_t paragraphs_read_from_pages = 0;
    /// The times a table of such a column was planned from the measures of its cells that an earlier layout
    /// kept, and the times one was planned otherwise.
    std::size_t tables_planned_from_measures = 0;
    std::size_t tables_measured_in_pages = 0;
    /// The tables of such a column taken over whole, in a piece that no edit reached.
    std::size_t tables_taken_over = 0;
    /// The runs of pictures looked at for the one that holds a picture block laid out.
    std::size_t picture_runs_looked_at = 0;
    /// The times a paragraph kept as it was set was placed again in a column that had moved.
    std::size_t paragraphs_placed_in_moved_columns = 0;
    /// The times a paragraph that may be kept as it was set, and that the band cut through, was set anew,
    /// and the times one kept so was placed again.
    std::size_t cut_paragraphs_set = 0;
    std::size_t cut_paragraphs_placed_again = 0;
    std::size_t runs_stepped = 0;  ///< The runs of blocks out of sight stepped over one at a time.
    /// Of those, the runs that an edit above had moved, whose boxes kept were placed again where they lie.
    std::size_t runs_moved = 0;
    /// The parts of a long flow stepped over in runs that an edit above had moved, whose boxes kept were all
    /// placed again where they lie at once; their runs count among those moved.
    std::size_t parts_moved = 0;
    /// The cells of a wide row whose glyphs a layout took over from the view's last one, where they lay.
    std::size_t cells_taken_over = 0;
    /// The lines that the placement of table cells broke, and the times it stopped below the band and left
    /// the rest of a long cell's lines to a later layout; and the lines that their measures broke.
    std::size_t lines_broken_placing_cells = 0;
    std::size_t lines_broken_measuring_cells = 0;
    std::size_t cells_set_to_band = 0;
    /// The bytes that layouts which guessed the depth of a paragraph's lines left out read for its line ends.
    std::size_t bytes_read_for_guessed_depths = 0;
    /// The times the whole of a long paragraph was searched for an address's mark, or for the addresses of
    /// pictures.
    std::size_t long_texts_searched_for_addresses = 0;
    /// Of the latest layout: the paragraphs it keeps as they were set, for the next to place again.
    std::size_t paragraphs_kept = 0;
    std::size_t glyphs_kept = 0;  ///< The glyphs that those paragraphs hold.
    /// The most characters that one reading of a paragraph's text held in it, and the room it keeps for the
    /// characters of the paragraphs that the next layout reads.
    std::size_t most_chars_read = 0;
    std::size_t spare_chars_kept = 0;
};

}  // namespace quorvel
