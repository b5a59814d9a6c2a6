#include "layout/text/line_flow.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "layout/engine/caches.h"
#include "layout/text/beside_scans.h"
#include "layout/text/cut_word_lines.h"
#include "layout/text/cut_word_run.h"
#include "layout/text/earlier_lines.h"
#include "layout/text/font_roles.h"
#include "layout/text/kept_places.h"
#include "layout/text/line_breaking.h"
#include "layout/text/line_depths.h"
#include "layout/text/line_setter.h"
#include "layout/text/line_stack.h"
#include "layout/text/line_words.h"
#include "layout/text/measure_take_up.h"
#include "layout/text/narrowest_scan.h"
#include "layout/text/paragraph_lines.h"
#include "layout/text/set_paragraphs.h"
#include "layout/text/text_window.h"

namespace quorvel::flow {
namespace {

/// How much of a paragraph's source some text holds.
struct SourceRead {
    std::size_t bytes = 0;
    std::size_t line_ends = 0;

    SourceRead& operator+=(const SourceRead& more)
    {
        bytes += more.bytes;
        line_ends += more.line_ends;
        return *this;
    }
};

/// The line ends in bytes `from` to `end` of a run's text, read a piece at a time.
std::size_t line_ends_between(const SpanText& text, std::size_t from, std::size_t end)
{
    std::size_t ends = 0;
    for (std::size_t piece = 0; piece < text.piece_count() && text.piece_start(piece) < end; ++piece) {
        const std::size_t start = text.piece_start(piece);
        const std::string_view bytes = text.piece(piece);
        if (start + bytes.size() <= from)
            continue;
        const std::size_t skip = from > start ? from - start : 0;
        ends += static_cast<std::size_t>(std::ranges::count(bytes.substr(skip, end - start - skip), '\n'));
    }
    return ends;
}

/// The depth that the lines from `next` on would reach if they went as the `lines` before them, which
/// reach `depth`. A text most of whose lines end at line ends of its own, as a source file's, goes by how
/// many line ends the rest holds; any other by how much of its source: a formula's width goes more with
/// its source than a character's. The rest is read for its line ends only where the guess goes by them, so
/// that a long text that holds few is not read through at every letter; `bytes_read` counts what is read.
double guessed_depth_of_rest(const Paragraph& paragraph, TextPlace next, std::size_t lines, double depth,
                             std::size_t& bytes_read)
{
    SourceRead read;
    std::size_t whole_bytes = 0;
    std::size_t read_in_next = 0;
    for (std::size_t index = 0; index < paragraph.spans.size(); ++index) {
        const InlineSpan& span = paragraph.spans[index];
        const bool formula = span.kind == InlineKind::Math;
        const std::size_t bytes = formula ? span.src().size() : span.text.size();
        if (index < next.span) {
            read += {bytes, formula ? 0 : line_ends_between(span.text, 0, bytes)};
        } else if (index == next.span && !formula) {
            read_in_next = byte_after_chars(span.text, 0, next.offset);
            read += {read_in_next, line_ends_between(span.text, 0, read_in_next)};
        }
        whole_bytes += bytes;
    }
    bytes_read += read.bytes;
    if (2 * read.line_ends >= lines && read.line_ends > 0) {
        bytes_read += whole_bytes - read.bytes;
        std::size_t line_ends = read.line_ends;
        for (std::size_t index = next.span; index < paragraph.spans.size(); ++index) {
            const InlineSpan& span = paragraph.spans[index];
            if (span.kind != InlineKind::Math)
                line_ends +=
                    line_ends_between(span.text, index == next.span ? read_in_next : 0, span.text.size());
        }
        return depth * (static_cast<double>(line_ends) / static_cast<double>(read.line_ends));
    }
    if (read.bytes > 0 && whole_bytes > read.bytes)
        return depth * (static_cast<double>(whole_bytes) / static_cast<double>(read.bytes));
    return depth;
}

/// What decides where a measure of the paragraph, which stands at `top` in `column`, may go on from a place
/// of an earlier one: a measure of a text of one run, which begins with nothing found yet and stands clear of
/// floats. Nothing for any other layout.
std::optional<MeasureResumes::Key> resume_key(const Pass& pass, const Paragraph& paragraph, Column column,
                                              double top)
{
    const Scope& scope = pass.scope;
    if (!scope.measuring || (scope.narrowest && !scope.narrowest->read) || paragraph.stamp == 0 ||
        paragraph.spans.size() != 1 || has_objects(paragraph) || pass.floats.size() > 0)
        return std::nullopt;
    const LayoutResult& out = *pass.out;
    if (!out.glyphs.empty() || !out.line_starts.empty() || !out.images.empty() || !out.math.empty())
        return std::nullopt;
    if (scope.break_rooms &&
        (scope.break_rooms->least != 0 || scope.break_rooms->beyond != BreakRooms{}.beyond))
        return std::nullopt;
    if (scope.text_size && scope.text_size->any)
        return std::nullopt;
    if (const GlyphReach* reach = scope.glyph_reach;
        reach && (reach->size.any || reach->right != 0 || !reach->one_line || reach->spaces || reach->point ||
                  reach->digits_end))
        return std::nullopt;
    const auto beside = [](const NarrowestAsked* asked) -> std::optional<std::pair<double, double>> {
        if (!asked || asked->read)
            return std::nullopt;
        return std::pair{asked->uncut, asked->within};
    };
    MeasureResumes::Key key{.lines = line_table_key(pass, paragraph, column.width),
                            .settings = pass.settings,
                            .style = scope.style,
                            .style_number = scope.style_number,
                            .x = column.x,
                            .top = top,
                            .uncut = scope.uncut_word_width,
                            .align = scope.line_align,
                            .kind = paragraph.spans.front().kind,
                            .marks = paragraph.spans.front().marks,
                            .rooms = scope.break_rooms != nullptr,
                            .reach = scope.glyph_reach != nullptr,
                            .size = scope.text_size != nullptr,
                            .whole = beside(scope.whole_beside),
                            .cut = beside(scope.cut_beside)};
    key.lines.stamp = 0;
    return key;
}

/// Past the first line, what a measure finds is found anew from each place on.
void start_finds(const Scope& scope)
{
    if (scope.break_rooms)
        *scope.break_rooms = {};
    if (scope.glyph_reach)
        *scope.glyph_reach = GlyphReach{.one_line = false};
    if (scope.text_size)
        *scope.text_size = {};
}

/// What the lines of a measure found since the scope last gave it, with those cut evenly, which they then
/// find anew.
MeasureFinds take_finds(const Scope& scope, EvenCuts& even)
{
    MeasureFinds finds;
    if (scope.break_rooms)
        finds.rooms = *scope.break_rooms;
    if (scope.glyph_reach)
        finds.reach = *scope.glyph_reach;
    if (scope.text_size)
        finds.size = *scope.text_size;
    finds.even = std::exchange(even, {});
    finds.any = true;
    start_finds(scope);
    return finds;
}

/// Gives the scope all that the measure found.
void put_finds(const Scope& scope, const MeasureFinds& all)
{
    if (scope.break_rooms)
        *scope.break_rooms = all.rooms;
    if (scope.glyph_reach)
        *scope.glyph_reach = all.reach;
    if (scope.text_size)
        *scope.text_size = all.size;
}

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
    FlowedLines run(LineTable* table, Tail tail = Tail::Whole)
    {
        SetParagraph* const record = stack_.record();
        const std::optional<MeasureResumes::Key> resumes =
            table || record ? std::nullopt : resume_key(pass_, paragraph_, column(), stack_.top());
        const bool resumed = start_reading(resumes);
        const std::size_t lines_before = stack_.lines();
        answer_words_asked(resumed);
        // Nothing but the width of its glyphs is read of a measure that its characters tell.
        if (answer_narrowest_asked())
            return flowed(stack_.top());
        if (text_.empty()) {
            scans_.settle();
            stack_.mark_place_of_empty_text();
            return flowed(stack_.top() + stack_.font().height());
        }
        LineSetter setter(pass_, paragraph_, text_.objects(), text_.links());
        // A paragraph is kept only where it is set, not measured, so the rooms narrowed are its own.
        BreakRooms* const rooms = record ? &record->rooms : pass_.scope.break_rooms;
        if (record)
            setter.keep_offsets(&record->offsets);
        const bool guessed = break_lines(setter, rooms, table, tail, resumes.has_value());
        if (pass_.scope.table_depth > 0)
            (pass_.scope.measuring ? pass_.caches.work.lines_broken_measuring_cells
                                   : pass_.caches.work.lines_broken_placing_cells) +=
                stack_.lines() - lines_before;
        if (table && !guessed) {
            table->links = text_.take_links();
            table->end = stack_.depth();
            table->marks_addresses = marks_addresses(pass_, paragraph_);
        } else if (table) {
            table->marks_addresses = marks_addresses(pass_, paragraph_);
        }
        if (keeps_places_)
            keep_measure(*resumes, lines_before);
        else
            scans_.settle();
        const double bottom = stack_.finish();
        return flowed(bottom, guessed);
    }

    /// Moves the depth to where the lines from `next` on would reach if they went as those before, and marks
    /// the layout as rough, or as leaving rows out where the rest is left to the layout that settles them.
    void guess_rest(TextPlace next, Tail tail)
    {
        stack_.move_to(stack_.lines(),
                       guessed_depth_of_rest(paragraph_, next, stack_.lines(), stack_.depth(),
                                             pass_.caches.work.bytes_read_for_guessed_depths));
        stack_.leave_lines_out();
        pass_.out->partial = true;
        if (tail == Tail::LeftBelowBand) {
            pass_.out->rows_left_out = true;
            ++pass_.caches.work.cells_set_to_band;
        } else {
            pass_.out->rough = true;
        }
    }

private:
    /// What the lines came to, reaching `bottom`; `guessed` where the rest below the band was guessed.
    FlowedLines flowed(double bottom, bool guessed = false) const
    {
        return {.bottom = bottom,
                .left_lines_out = stack_.left_lines_out(),
                .guessed = guessed,
                .may_mark_addresses = marks_addresses_.value_or(true)};
    }

    /// Asks for the narrowest forms beside the lines, takes up the measure before an edit where there is
    /// one to go on from (`resumes`), and reads the first window of characters. True where it took one up.
    bool start_reading(const std::optional<MeasureResumes::Key>& resumes)
    {
        // The narrowest forms asked for beside the lines are read from the same characters, window by window.
        scans_.ask(pass_, paragraph_, column());
        // A measure of a long text that was measured before an edit goes on from the last of its places
        // before the edit, and meets the lines broken then after it.
        if (resumes && take_up_earlier(*resumes))
            return true;
        keeps_places_ = resumes.has_value();
        read_more();
        // A text read whole at once keeps no places, and its scans read it as it was read.
        if (keeps_places_ && !text_.unread()) {
            keeps_places_ = false;
            feed_scans(text_.size());
        }
        return false;
    }

    /// Tells a measure that asks for the words of its lines what they are, where the text was read whole.
    void answer_words_asked(bool resumed)
    {
        LineWordsAsked* const asked = pass_.scope.line_words;
        if (!asked)
            return;
        asked->words = !asked->read && !resumed && !text_.unread() && column().width == asked->width &&
                               !paragraph_.is_code()
                           ? LineWords::of(pass_, text_.chars(), column().width, stack_.pitch())
                           : std::nullopt;
        asked->read = true;
    }

    /// Tells a measure that asks for the text's narrowest form what it is; true where its characters told it.
    bool answer_narrowest_asked()
    {
        NarrowestAsked* const asked = pass_.scope.narrowest;
        if (!asked || asked->read)
            return false;
        asked->read = true;
        if (!paragraph_.is_code())
            asked->right = narrowest_of_text(asked->uncut);
        return asked->right.has_value();
    }

    /// Breaks the text into lines from its start, and notes them in `table` where there is one, until the
    /// text ends, the measure meets the one before an edit, or `tail` stops below the band. Where
    /// `finds_cuts`, the lines of a word cut across them are found from the bytes once one is. True where
    /// the rest below the band was guessed.
    bool break_lines(LineSetter& setter, BreakRooms* rooms, LineTable* table, Tail tail, bool finds_cuts)
    {
        for (std::size_t first = 0;;) {
            first = read_ahead_of(first);
            if (first == text_.size() || (keeps_places_ && at_line_start(first)))
                return false;
            const std::optional<CutLine> cut = cut_line_at(first, setter);
            // A line that is not found from the bytes, or whose characters the scans read, reads the first
            // character that another stood in for.
            if (cut_words_.next_start() == CutWordRun::NextStart::StoodIn && (!cut || scanning()))
                first = read_lone_start();
            if (cut) {
                first = add_found_line(setter, *cut, first, rooms);
                continue;
            }
            const std::optional<std::size_t> next =
                add_broken_line(setter, first, rooms, table, tail, finds_cuts);
            if (!next)
                return true;
            first = *next;
        }
    }

    /// Reads on where fewer than the look-ahead lie read after `first`, unless the next line's first
    /// character was read alone or the lines are found from the bytes alone; answers where `first` now is.
    std::size_t read_ahead_of(std::size_t first)
    {
        // Lines found from the bytes, with nothing else reading the characters, read none ahead.
        const bool from_bytes_alone = cut_words_.finding() && !scanning();
        if (!text_.unread() || cut_words_.next_start() != CutWordRun::NextStart::Read || from_bytes_alone ||
            text_.size() - first >= TextWindow::kLookahead)
            return first;
        first = drop_lines_before(first);
        read_more();
        return first;
    }

    /// Adds the line at `first` that `cut_line_at` found; answers where the next line begins.
    std::size_t add_found_line(LineSetter& setter, const CutLine& cut, std::size_t first, BreakRooms* rooms)
    {
        if (!text_.unread() || first + cut.chars + 1 < text_.size()) {
            add_cut_line(setter, cut, first, rooms);
            return first + cut.chars;
        }
        // Where nothing but these lines reads the characters, nothing of them is read while the next line too
        // is found from the bytes: a line found so ends inside a word that goes on after it.
        if (!scanning()) {
            add_cut_line(setter, cut, first, rooms);
            first = stand_in_for_next_start(first);
            add_quiet_cut_lines(setter, rooms);
            return first;
        }
        first = drop_lines_before(first);
        read_more(std::max(TextWindow::kWindow, text_.size()));
        return first;
    }

    /// Breaks and adds the line at `first`, noting it in `table` where there is one; answers where the next
    /// line begins, or where this one does where it must be broken again once more is read. Nothing where
    /// `tail` stops below the band, the rest guessed.
    std::optional<std::size_t> add_broken_line(LineSetter& setter, std::size_t first, BreakRooms* rooms,
                                               LineTable* table, Tail tail, bool finds_cuts)
    {
        // A line that is not found from the bytes reads the characters ahead of it as before.
        if (text_.unread() && (cut_words_.next_start() != CutWordRun::NextStart::Read ||
                               text_.size() - first < TextWindow::kLookahead)) {
            cut_words_.read_next_start(CutWordRun::NextStart::Read);
            first = drop_lines_before(first);
            read_more();
        }
        const std::span<const TextChar> chars = text_.chars();
        const Column column = stack_.room_beside_floats();
        const LineBreak extent =
            break_line(pass_, chars.subspan(first), column.width, wrap_marks(paragraph_), rooms);
        if (extent.ending == LineEnding::Cut && finds_cuts)
            cut_words_.begin(pass_, paragraph_, stack_.column());
        // A line that takes all that has been read may go on in what has not: read more and break again.
        if (text_.unread() && first + extent.length + 1 >= chars.size()) {
            first = drop_lines_before(first);
            read_more(std::max(TextWindow::kWindow, text_.size()));
            return first;
        }
        const std::size_t number = text_.start() + first;
        if (table) {
            const Overhang overhang =
                overhang_of(chars.subspan(first, extent.length), text_.objects(), stack_.font());
            table->lines.push_back({number,
                                    with_evenness(extent, chars, first),
                                    {chars[first].span, chars[first].offset},
                                    stack_.depth(),
                                    overhang.above});
        }
        add_line(setter, {chars.subspan(first, extent.length), number, extent.ending, column});
        first += extent.length;
        if (tail != Tail::Whole && stack_.line_top() > pass_.scope.viewport.band_bottom() &&
            (first < text_.size() || text_.unread())) {
            const TextChar* const head = first < text_.size() ? &text_[first] : nullptr;
            guess_rest(head ? TextPlace{head->span, head->offset} : *text_.unread(), tail);
            return std::nullopt;
        }
        return first;
    }

    /// Notes how a measure that keeps its places ended, gives its narrowest forms, and keeps its places for
    /// the measure after an edit.
    void keep_measure(const MeasureResumes::Key& key, std::size_t lines_before)
    {
        if (take_up_.earlier())
            pass_.caches.work.lines_broken_after_edits += stack_.lines() - lines_before - lines_taken_;
        if (!take_up_.met())
            end_kept_measure();
        scans_.settle_kept(take_up_.scans_all(), end_.scans);
        if (!marks_addresses_)
            marks_addresses_ = marks_addresses(paragraph_);
        pass_.caches.measure_resumes.store({.key = key,
                                            .text = paragraph_.spans.front().text,
                                            .places = kept_.take(),
                                            .scans = std::move(take_up_.scan_places()),
                                            .end = std::move(end_),
                                            .marks_addresses = *marks_addresses_});
    }

    /// The line at `first` where it cuts a word that goes on past it and is found from the bytes, and the
    /// measure reads nothing of it but what they tell.
    std::optional<CutLine> cut_line_at(std::size_t first, const LineSetter& setter)
    {
        if (!cut_words_.finding() || !setter.reads_width_alone(column()) || !stack_.in_band({}))
            return std::nullopt;
        const std::size_t number = text_.start() + first;
        std::optional<CutLine> cut = cut_words_.line_at(paragraph_.spans.front().text, text_.byte_of(number));
        if (!cut)
            cut_words_.stop();
        return cut;
    }

    /// Adds a line that `cut_line_at` found, as breaking and setting it would.
    void add_cut_line(LineSetter& setter, const CutLine& cut, std::size_t first, BreakRooms* rooms)
    {
        if (rooms) {
            rooms->hold_from(cut.fits);
            rooms->hold_below(cut.needed);
        }
        even_since_place_.add(EvenCuts::of(cut));
        cut_words_.note_last_line(cut.even);
        stack_.add_cut_line(setter, text_[first], cut.width);
        text_.know({.span = 0,
                    .offset = static_cast<std::uint32_t>(text_.start() + first + cut.chars),
                    .byte = text_.known().byte + cut.bytes});
    }

    /// Reads only the first character of the line that begins where the last one found from the bytes ended,
    /// in place of all those read so far; answers where it is.
    std::size_t read_lone_start()
    {
        cut_words_.read_next_start(CutWordRun::NextStart::ReadAlone);
        scans_.restarted();
        return text_.read_alone(text_.known());
    }

    /// Where the line that begins where the last one found from the bytes ended is found so too, all it reads
    /// of its first character is its run, font and raise, which every character of a text of one run of
    /// plain text shares: the first character of the line before stands in for it, unread, until something
    /// reads more (`read_lone_start`). Answers where it is.
    std::size_t stand_in_for_next_start(std::size_t first)
    {
        scans_.restarted();
        cut_words_.read_next_start(CutWordRun::NextStart::StoodIn);
        return text_.stand_in(first, text_.known());
    }

    /// Adds the lines after a stand-in's, found from the bytes, while nothing but finding them is asked at
    /// their starts: before the next place to note and any place of the measure before the edit that they
    /// could meet, while no place waits for how far its lines read, as `at_line_start` finds there. The
    /// first line that may ask more, or is not found so, is left to `run`, its first character stood in for.
    void add_quiet_cut_lines(LineSetter& setter, BreakRooms* rooms)
    {
        if (kept_.waiting() || !cut_words_.finding() || !setter.reads_width_alone(column()))
            return;
        std::size_t stop_number = std::numeric_limits<std::size_t>::max();
        std::size_t stop_byte = std::numeric_limits<std::size_t>::max();
        std::size_t stop_lines = std::numeric_limits<std::size_t>::max();
        if (keeps_places_) {
            stop_number = kept_.last() + KeptPlaces::kPlaceChars;
            stop_byte = take_up_.next_meet_byte();
            // Even lines may be taken from where the lines stand as deep as an earlier place.
            if (cut_words_.last_line_even())
                stop_lines = take_up_.next_even_lines(stack_.lines());
        }
        const SpanText& text = paragraph_.spans.front().text;
        bool added = false;
        while (text_.known().offset < stop_number && text_.known().byte < stop_byte &&
               stack_.lines() < stop_lines && stack_.in_band({})) {
            const std::optional<CutLine> cut = cut_words_.line_at(text, text_.known().byte);
            if (!cut)
                break;
            add_cut_line(setter, *cut, 0, rooms);
            text_.move_stand_in_to(text_.known().offset);
            added = true;
        }
        if (added)
            stand_in_for_next_start(0);
    }

    /// Takes up the measure kept of the text before an edit: goes on from its last place that the edit
    /// leaves as it was, and looks for its places after the edit to meet. False where it goes on from none;
    /// the measure kept stays found then, and the measure from the text's start meets its places after the
    /// edit as this one would, as a letter at the start does.
    bool take_up_earlier(const MeasureResumes::Key& key)
    {
        const std::optional<std::size_t> place = take_up_.find(key, uniform_, marks_addresses_);
        if (!place)
            return false;
        const MeasurePlaces& places = take_up_.earlier()->places;
        const MeasurePlace& found = places.found(*place);
        const TextPlace at = places.at(*place);
        if (scans_.any() && !take_up_.take_up_scans(at, scans_.whole(), scans_.cut()))
            return false;
        bottoms_from_last_ = places.lines_moved_to(*place + 1);
        kept_.go_on_from(places, *place);
        const std::size_t lines = places.lines(*place);
        stack_.move_to(lines,
                       places.shift(*place).lines == 0 ? found.depth : stack_.depth_after(0, 0, lines));
        text_.go_on_from(at);
        start_finds(pass_.scope);
        keeps_places_ = true;
        ++pass_.caches.work.measures_resumed;
        read_more();
        return true;
    }

    /// Where a character that may come before the last one told its byte begins: counted from the latest
    /// place before it.
    std::size_t byte_before(std::size_t number)
    {
        if (number < text_.known().offset)
            text_.know(kept_.latest_at_or_before(number));
        return text_.byte_of(number);
    }

    /// At the start of a line of a measure that keeps its places: notes a place every few thousand
    /// characters, and meets the lines of the measure before an edit where one begins where one of those
    /// began, or takes its even lines after a place at this depth and goes on after them, from `first` on
    /// in what is read then. True where it met them, and so found all there is.
    bool at_line_start(std::size_t& first)
    {
        const std::size_t number = text_.start() + first;
        if (number == last_line_)
            return false;
        last_line_ = number;
        // The scans go on to where they may meet those of the measure before the edit, which the lines meet
        // only once the scans have.
        if (scanning() && keeps_places_ && take_up_.earlier()) {
            if (const std::optional<std::size_t> target =
                    take_up_.next_scan_target(text_.start() + scans_.scanned());
                target && *target <= number)
                feed_scans(first);
        }
        if (!scanning() && meets_earlier(first))
            return true;
        if (takes_even_lines(first))
            return at_line_start(first);
        if (kept_.waiting()) {
            if (kept_.line_read())
                kept_.keep_waiting(text_.byte_of(number));
            return false;
        }
        const GlyphReach* reach = pass_.scope.glyph_reach;
        if (!kept_.due_at(number) || (reach && reach->one_line))
            return false;
        feed_scans(first);
        const MeasureFinds before = take_finds(pass_.scope, even_since_place_);
        const TextPlace at{
            .span = 0, .offset = static_cast<std::uint32_t>(number), .byte = text_.byte_of(number)};
        kept_.open(at, stack_.lines(), stack_.depth(), before);
        if (scanning())
            take_up_.add_scan_place(at, scans_.whole(), scans_.cut());
        return false;
    }

    /// Past the edit, in a word of characters alike cut across lines, takes the lines of the measure before
    /// it from its place at this line's depth, with its places, moved; the line after them begins at
    /// `first`, its first character stood in for. The scans, which read every character, take none.
    bool takes_even_lines(std::size_t& first)
    {
        if (!cut_words_.last_line_even() || scanning() || !take_up_.earlier())
            return false;
        const std::size_t number = text_.start() + first;
        const TextPlace at{
            .span = 0, .offset = static_cast<std::uint32_t>(number), .byte = text_.byte_of(number)};
        const auto least = static_cast<std::size_t>(KeptPlaces::kLinesReadAhead);
        const std::optional<MeasureTakeUp::EvenLines> even =
            take_up_.even_lines_at(at, stack_.lines(), stack_.depth(), least);
        if (!even || (even->lines_moved && !uniform_))
            return false;
        // The lines before a place read no further than a few lines after it, of these at most.
        const std::size_t read_to = at.byte + least * even->line_bytes;
        kept_.keep_waiting(read_to);
        kept_.add({.at = at,
                   .read_to = read_to,
                   .lines = stack_.lines(),
                   .depth = stack_.depth(),
                   .before = take_finds(pass_.scope, even_since_place_)});
        take_up_.take_even_places(*even, kept_.places(), kept_.found());
        stack_.take_lines(even->lines);
        lines_taken_ += even->lines;
        bottoms_from_last_ = bottoms_from_last_ || even->lines_moved;
        kept_.moved_on_to(even->next.offset);
        text_.know(even->next);
        first = stand_in_for_next_start(first);
        return true;
    }

    /// Whether scans of the narrowest forms are read beside the lines, and have not yet met those of the
    /// measure before an edit.
    bool scanning() const { return scans_.any() && !take_up_.scans_met(); }

    /// Meets the measure before the edit where a line begins where one of its places does, in the text
    /// after the edit, and the measure stands there as that one did; takes what that found after it.
    bool meets_earlier(std::size_t first)
    {
        const std::optional<MeasureTakeUp::Meeting> met = take_up_.meets(
            text_.start() + first, [this](std::size_t number) { return text_.byte_of(number); },
            stack_.lines(), stack_.depth(), bottoms_from_last_, uniform_);
        if (!met)
            return false;
        const MeasureEnd& end = take_up_.earlier()->end;
        const MeasureFinds before = take_finds(pass_.scope, even_since_place_);
        kept_.keep_waiting(met->read_to);
        kept_.add({.at = met->at,
                   .read_to = met->read_to,
                   .lines = stack_.lines(),
                   .depth = stack_.depth(),
                   .before = before});
        kept_.places().append(take_up_.earlier()->places, met->place + 1, met->shift);
        // The scans met those before the edit where they could, and found what those did after.
        const ScansEnd scans = end_.scans;
        end_ = end;
        end_.scans = scans;
        end_.shift.add(met->shift);
        MeasureFinds all = kept_.found();
        all.add(met->after);
        if (met->lines_moved) {
            const auto count = [&](std::size_t lines) {
                return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines) + end.shift.lines +
                                                met->lines_added);
            };
            const double last_line_depth =
                stack_.depth_after(stack_.lines(), stack_.depth(), count(end.last_line));
            stack_.set_last_line(stack_.last_line_lines(), last_line_depth);
            stack_.move_to(stack_.lines(),
                           stack_.depth_after(count(end.last_line), last_line_depth, count(end.lines)));
            end_.depth = stack_.depth();
            take_bottoms_from_last_line(all);
        } else {
            stack_.move_to(stack_.lines(), end.depth);
        }
        put_finds(pass_.scope, all);
        return true;
    }

    /// Where a measure that keeps its places read all of its text: notes how it ended, and all it found.
    void end_kept_measure()
    {
        feed_scans(text_.size());
        // Scans that met those before the edit took how those ended.
        if (scanning()) {
            const std::size_t count = text_.start() + text_.size();
            const std::size_t tail = count - std::min(count, MeasureTakeUp::kTailChars);
            take_up_.end_scans(
                scans_.whole(), scans_.cut(),
                {.span = 0, .offset = static_cast<std::uint32_t>(tail), .byte = byte_before(tail)},
                end_.scans);
        }
        end_.lines = stack_.lines();
        end_.depth = stack_.depth();
        end_.last_line = stack_.last_line_lines();
        end_.shift = {};
        const MeasureFinds last = take_finds(pass_.scope, even_since_place_);
        end_.last = last;
        kept_.keep_waiting(paragraph_.spans.front().text.size());
        MeasureFinds all = kept_.found();
        all.add(last);
        if (bottoms_from_last_)
            take_bottoms_from_last_line(all);
        put_finds(pass_.scope, all);
    }

    /// In a text whose glyphs stand on their line's baseline, in one font, the last line reaches deepest.
    void take_bottoms_from_last_line(MeasureFinds& all) const
    {
        const double bottom = baseline_at(stack_.top(), stack_.last_line_depth(), stack_.font()) -
                              static_cast<double>(pass_.font(text_.glyph_role()).descender());
        if (all.size.any)
            all.size.bottom = bottom;
        if (all.reach.size.any)
            all.reach.size.bottom = bottom;
    }

    /// Gives the characters read so far, up to `end`, to the scans of the narrowest forms; in a measure after
    /// an edit, until they meet those of the measure before it.
    void feed_scans(std::size_t end)
    {
        if (end <= scans_.scanned())
            return;
        if (scans_.whole() && scans_.cut() && !text_.unread() && text_.start() + scans_.scanned() == 0) {
            scans_.read_whole_text(text_.chars(), end);
            return;
        }
        while (scanning() && keeps_places_ && take_up_.earlier()) {
            const std::optional<std::size_t> target =
                take_up_.next_scan_target(text_.start() + scans_.scanned());
            if (!target || *target > text_.start() + end)
                break;
            scans_.read_to(text_.chars(), *target - text_.start());
            take_up_.scans_meet_earlier(*target, scans_.whole(), scans_.cut(), end_.scans);
        }
        if (scanning())
            scans_.read_to(text_.chars(), end);
        else
            scans_.skip_to(end);
    }

    /// The right edge of the narrowest form of the text, if its characters tell it. A text longer than what
    /// is read at a time is read through for it, and then read again from its start for its lines.
    std::optional<double> narrowest_of_text(double uncut)
    {
        const bool read_whole = !text_.unread();
        std::optional<double> right;
        if (read_whole) {
            right = narrowest_right(pass_, text_.chars(), column(), uncut);
        } else {
            NarrowestScan scan(pass_, column(), uncut);
            scan.read(text_.chars());
            while (text_.unread()) {
                drop_lines_before(text_.size());
                read_more();
                scan.read(text_.chars());
            }
            right = scan.right();
        }
        // The forms beside the lines, where they are asked too, have now read every character: they are
        // answered here, and read nothing of the text read again for its lines.
        scans_.settle();
        if (!right && !read_whole) {
            text_.read_again();
            read_more();
        }
        return right;
    }

    /// Reads at least `count` characters more, unless the paragraph ends before.
    void read_more(std::size_t count = TextWindow::kWindow)
    {
        text_.read_more(count);
        // A measure that keeps its places gives its scans the characters up to each place as it comes to it.
        if (!keeps_places_)
            feed_scans(text_.size());
    }

    /// Forgets the characters of the lines already set; answers where `first` now is.
    std::size_t drop_lines_before(std::size_t first)
    {
        feed_scans(first);
        scans_.dropped(first);
        return text_.drop_before(first);
    }

    Column column() const { return stack_.column(); }

    void add_line(LineSetter& setter, const Line& line)
    {
        even_since_place_.add(EvenCuts::uneven());
        cut_words_.note_last_line(false);
        stack_.add_line(setter, line, text_.objects());
    }

    Pass& pass_;
    const Paragraph& paragraph_;
    LineStack stack_;
    TextWindow text_;
    BesideScans scans_;
    CutWordRun cut_words_;
    /// Of a measure of a long text that keeps its places for the next measure after an edit: they, what it
    /// found up to the last of them, and the measure kept of the text before the edit.
    bool keeps_places_ = false;
    KeptPlaces kept_;
    MeasureEnd end_;
    std::size_t last_line_ = std::numeric_limits<std::size_t>::max();
    /// Of the measure kept of the text before an edit, and the scans' places of this one.
    MeasureTakeUp take_up_{pass_, paragraph_, stack_.column().width};
    std::optional<bool> marks_addresses_;
    /// The glyphs of the text stand on their lines' baselines, in the font of its one run: a fact of the
    /// paragraph, which the measure before an edit must share for its lines to be met or taken.
    const bool uniform_ =
        paragraph_.spans.size() == 1 && paragraph_.spans.front().kind != InlineKind::FootnoteRef;
    /// What was found of how deep lines reach came in part from lines that moved since: the last line tells.
    bool bottoms_from_last_ = false;
    /// Whether the lines since the last place, and the last line, cut a word evenly; and the lines taken
    /// from the measure before an edit so, which were not broken.
    EvenCuts even_since_place_;
    std::size_t lines_taken_ = 0;
};

}  // namespace

FlowedLines flow_lines(Pass& pass, const Paragraph& paragraph, Column column, double top, LineSinks sinks)
{
    LineFlow lines(pass, paragraph, column, top, sinks.record);
    return lines.run(sinks.table, sinks.tail);
}

}  // namespace quorvel::flow
