#pragma once

#include <cstddef>
#include <limits>
#include <optional>

#include "layout/engine/pass.h"
#include "layout/text/beside_scans.h"
#include "layout/text/cut_word_run.h"
#include "layout/text/kept_places.h"
#include "layout/text/line_flow.h"
#include "layout/text/line_setter.h"
#include "layout/text/line_stack.h"
#include "layout/text/measure_take_up.h"
#include "layout/text/text_window.h"

/// The one procedure that breaks a paragraph's lines (`flow_lines`), its steps by subject:
/// - the procedure, top to bottom (`run`): where the reading starts, what a measure asks before any line,
///   the loop that breaks and adds lines, and the rough tail below the band (`line_flow.cpp`);
/// - reading the characters a window at a time, with the look-ahead a line needs, and giving them to the
///   scans of the narrowest forms read beside the lines (`line_flow.cpp`);
/// - the lines of a word cut across many, found from the bytes rather than read (`cut_word_flow.cpp`);
/// - the measure that keeps its places: taking up the measure before an edit, noting places, meeting the
///   earlier lines, and how it ends (`kept_measure.cpp`).
/// The steps that `run` takes for every paragraph, or every line, are defined beside it in `line_flow.cpp`
/// and marked to be inlined, so that they fold into it as one loop: a cell's measure is a few lines, a table
/// has a million, and the build, with no link-time optimisation, would otherwise call each step as another
/// function, at a cost like the step's own. It is not the caller's to choose between a view's pass and a
/// measure's: the sinks tell what is noted, and the pass's scope what a measure asks, so one procedure serves
/// both, and the states below say which of its ways it is on.

namespace quorvel::flow {

/// Stacks the lines of one paragraph.
class LineFlow {
public:
    /// Where `record` is given, it takes the depth of every line set.
    LineFlow(Pass& pass, const Paragraph& paragraph, Column column, double top,
             SetParagraph* record = nullptr)
        : pass_(pass), paragraph_(paragraph), stack_(pass, paragraph, column, top, record),
          text_(pass, paragraph, column.width)
    {
    }
    LineFlow(const LineFlow&) = delete;
    LineFlow& operator=(const LineFlow&) = delete;

    /// Breaks the whole text into lines, and notes them in the table if there is one. The characters are
    /// read a window at a time, so that a long paragraph costs the memory of its lines, not of its text.
    inline FlowedLines run(LineTable* table, Tail tail = Tail::Whole);
    /// Breaks up to `most` more lines of a text of one run into `table` from where `frontier` stands, as
    /// `run` breaks them into a table, and moves the frontier on to the next line's start or the text's end.
    inline void break_ahead(LineTable& table, TableFrontier& frontier, std::size_t most);
    /// Breaks the lines of a text of one run as `from_places` says, from the lines' starts that a finished
    /// measure of it kept.
    inline FlowedLines run_from_places(const MeasuredStretches& stretches);

private:
    // The procedure's steps, in the order `run` takes them.
    /// What the lines came to, reaching `bottom`; `guessed` where the rest below the band was guessed.
    inline FlowedLines flowed(double bottom, bool guessed = false) const;
    /// Asks for the narrowest forms beside the lines, takes up the measure before an edit where there is
    /// one to go on from (`resumes`), and reads the first window of characters. True where it took one up.
    inline bool start_reading(const std::optional<MeasureResumes::Key>& resumes);
    /// Tells a measure that asks for the words of its lines what they are, where the text was read whole.
    inline void answer_words_asked(bool resumed);
    /// Tells a measure that asks for the text's narrowest form what it is; true where its characters told it.
    inline bool answer_narrowest_asked();
    /// Breaks the text into lines from its start, and notes them in `table` where there is one, until the
    /// text ends, the measure meets the one before an edit, or `tail` stops below the band. Where
    /// `finds_cuts`, the lines of a word cut across them are found from the bytes once one is. True where
    /// the rest below the band was guessed.
    inline bool break_lines(LineSetter& setter, BreakRooms* rooms, LineTable* table, Tail tail,
                            bool finds_cuts);
    /// Reads on where fewer than the look-ahead lie read after `first`, unless the next line's first
    /// character was read alone or the lines are found from the bytes alone; answers where `first` now is.
    inline std::size_t read_ahead_of(std::size_t first);
    /// Breaks and adds the line at `first`, noting it in `table` where there is one; answers where the next
    /// line begins, or where this one does where it must be broken again once more is read. Nothing where
    /// `tail` stops below the band, the rest guessed.
    inline std::optional<std::size_t> add_broken_line(LineSetter& setter, std::size_t first,
                                                      BreakRooms* rooms, LineTable* table, Tail tail,
                                                      bool finds_cuts);
    /// Adds a line broken from the characters read.
    inline void add_line(LineSetter& setter, const Line& line);
    /// Moves the depth to where the lines from `next` on would reach if they went as those before, and marks
    /// the layout as rough, or as leaving rows out where the rest is left to the layout that settles them.
    inline void guess_rest(TextPlace next, Tail tail);

    // Breaking from the places of a measure.
    /// Forgets what was read, and reads on from `from`, where the next line stands.
    inline void go_on_at(const TableFrontier& from);
    /// Breaks and adds the lines from `first` on while `wanted` says the next is; true where the text ended.
    template <class Wanted>
    bool break_while(LineSetter& setter, std::size_t& first, Wanted wanted);

    // Reading the characters, a window at a time.
    /// The right edge of the narrowest form of the text, if its characters tell it. A text longer than what
    /// is read at a time is read through for it, and then read again from its start for its lines.
    inline std::optional<double> narrowest_of_text(double uncut);
    /// Reads at least `count` characters more, unless the paragraph ends before.
    void read_more(std::size_t count = TextWindow::kWindow);
    /// How many characters a measure that takes up the one before an edit reads next: as far as its scans
    /// must read to meet those before at their next place, and a line's look-ahead past it.
    std::size_t read_to_meet();
    /// Forgets the characters of the lines already set; answers where `first` now is.
    std::size_t drop_lines_before(std::size_t first);
    /// Gives the characters read so far, up to `end`, to the scans of the narrowest forms; in a measure after
    /// an edit, until they meet those of the measure before it.
    void feed_scans(std::size_t end);
    Column column() const { return stack_.column(); }

    // The lines of a word cut across many, found from the bytes.
    /// The line at `first` where it cuts a word that goes on past it and is found from the bytes, and the
    /// measure reads nothing of it but what they tell.
    std::optional<CutLine> cut_line_at(std::size_t first, const LineSetter& setter);
    /// Adds the line at `first` that `cut_line_at` found; answers where the next line begins.
    std::size_t add_found_line(LineSetter& setter, const CutLine& cut, std::size_t first, BreakRooms* rooms);
    /// Adds a line that `cut_line_at` found, as breaking and setting it would.
    void add_cut_line(LineSetter& setter, const CutLine& cut, std::size_t first, BreakRooms* rooms);
    /// Reads only the first character of the line that begins where the last one found from the bytes ended,
    /// in place of all those read so far; answers where it is.
    std::size_t read_lone_start();
    /// Where the line that begins where the last one found from the bytes ended is found so too, all it reads
    /// of its first character is its run, font and raise, which every character of a text of one run of
    /// plain text shares: the first character of the line before stands in for it, unread, until something
    /// reads more (`read_lone_start`). Answers where it is.
    std::size_t stand_in_for_next_start(std::size_t first);
    /// Adds the lines after a stand-in's, found from the bytes, while nothing but finding them is asked at
    /// their starts: before the next place to note and any place of the measure before the edit that they
    /// could meet, while no place waits for how far its lines read, as `at_line_start` finds there. The
    /// first line that may ask more, or is not found so, is left to `run`, its first character stood in for.
    void add_quiet_cut_lines(LineSetter& setter, BreakRooms* rooms);

    // The measure that keeps its places.
    /// Takes up `earlier`, the measure kept of the text before an edit: goes on from its last place that the
    /// edit leaves as it was, and looks for its places after the edit to meet. False where it goes on from
    /// none; the measure kept stays found then, and the measure from the text's start meets its places after
    /// the edit as this one would, as a letter at the start does.
    bool take_up_earlier(const MeasureResumes::Kept& earlier);
    /// At the start of a line of a measure that keeps its places: notes a place every few thousand
    /// characters, and meets the lines of the measure before an edit where one begins where one of those
    /// began, or takes its even lines after a place at this depth and goes on after them, from `first` on
    /// in what is read then. True where it met them, and so found all there is.
    bool at_line_start(std::size_t& first);
    /// Past the edit, in a word of characters alike cut across lines, takes the lines of the measure before
    /// it from its place at this line's depth, with its places, moved; the line after them begins at
    /// `first`, its first character stood in for. The scans, which read every character, take none.
    bool takes_even_lines(std::size_t& first);
    /// Meets the measure before the edit where a line begins where one of its places does, in the text
    /// after the edit, and the measure stands there as that one did; takes what that found after it.
    bool meets_earlier(std::size_t first);
    /// Whether scans of the narrowest forms are read beside the lines, and have not yet met those of the
    /// measure before an edit.
    bool scanning() const { return scans_.any() && !(keeping_ && take_up().scans_met()); }
    /// Where a character that may come before the last one told its byte begins: counted from the latest
    /// place before it.
    std::size_t byte_before(std::size_t number);
    /// Where a measure that keeps its places read all of its text: notes how it ended, and all it found.
    void end_kept_measure();
    /// In a text whose glyphs stand on their line's baseline, in one font, the last line reaches deepest.
    void take_bottoms_from_last_line(MeasureFinds& all) const;
    /// Notes how a measure that keeps its places ended, gives its narrowest forms, and keeps its places for
    /// the measure after an edit.
    void keep_measure(const MeasureResumes::Key& key, std::size_t lines_before);
    /// Whether the measure, where its layout bounds the lines that the measures of long cells break, has
    /// broken as many as it may after `lines_before`: it then stops at the place it has just kept.
    bool bound_reached(std::size_t lines_before) const;

    Pass& pass_;
    const Paragraph& paragraph_;
    LineStack stack_;
    TextWindow text_;
    BesideScans scans_;
    CutWordRun cut_words_;

    // A measure of a long text keeps its places for the next measure after an edit. That is a state of the
    // procedure, not a mode its caller picks: it keeps them where `resume_key` tells it may, or where it
    // took up the measure before an edit, and stops where its text is read whole at once. Its part below is
    // made only where there is a measure before an edit to take up, or the text is not read whole at once,
    // as a cell's few lines, which most paragraphs are, keep none: the places, what it found up to the last
    // of them, how it ended, and the measure kept of the text before the edit.
    struct Keeping {
        Keeping(Pass& pass, const Paragraph& paragraph, double width) : take_up(pass, paragraph, width) {}

        KeptPlaces kept;
        MeasureEnd end;
        std::size_t last_line = std::numeric_limits<std::size_t>::max();
        /// Of the measure kept of the text before an edit, and the scans' places of this one.
        MeasureTakeUp take_up;
        /// What was found of how deep lines reach came in part from lines that moved since: the last line
        /// tells.
        bool bottoms_from_last = false;
        /// The lines taken from the measure before an edit, which were not broken.
        std::size_t lines_taken = 0;
        /// Whether it stopped at a place within its layout's bound before its text ended.
        bool stopped = false;
    };
    /// Made where the measure may keep its places; `keeps_places_` tells whether it still does.
    std::optional<Keeping> keeping_;
    bool keeps_places_ = false;
    /// Where a cell's lines left below the band begin, once they are.
    std::optional<TableFrontier> left_at_;
    KeptPlaces& kept() { return keeping_->kept; }
    MeasureTakeUp& take_up() { return keeping_->take_up; }
    const MeasureTakeUp& take_up() const { return keeping_->take_up; }
    /// Whether the text may hold a bare address, or a link that a picture may be shown for; a measure of a
    /// long text tells it from the measure before an edit, as a text without "://" gets none but from the
    /// edit, rather than read it through. Unknown until a measure keeps its places or takes them up.
    std::optional<bool> marks_addresses_;
    /// The glyphs of the text stand on their lines' baselines, in the font of its one run: a fact of the
    /// paragraph, which the measure before an edit must share for its lines to be met or taken.
    bool uniform() const
    {
        return paragraph_.spans.size() == 1 && paragraph_.spans.front().kind != InlineKind::FootnoteRef;
    }
    /// Whether the lines since the last place cut a word evenly.
    EvenCuts even_since_place_;
    /// The lines above where this measure began to break.
    std::size_t lines_before_ = 0;
};

}  // namespace quorvel::flow
