#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>

#include "foundation/text.h"
#include "layout/engine/caches.h"
#include "layout/text/line_breaking.h"
#include "layout/text/line_flow_steps.h"
#include "layout/text/line_words.h"
#include "layout/text/narrowest_scan.h"
#include "layout/text/paragraph_lines.h"
#include "layout/text/paragraph_text.h"
#include "layout/text/set_paragraphs.h"

namespace quorvel::flow {
namespace {

/// The most bytes that one character takes in UTF-8.
constexpr std::size_t kMostBytesOfChar = 4;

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

/// The line ends in bytes `from` to `end` of a run's text, which a text held in pieces counts with them.
std::size_t line_ends_between(const SpanText& text, std::size_t from, std::size_t end)
{
    return end > from ? text.line_ends_before(end) - text.line_ends_before(from) : 0;
}

/// How many bytes of a formula's source stand for what it shows: its letters, digits and signs, not the
/// braces, scripts' marks and spaces that only group and place them, which set nothing of their own.
std::size_t shown_bytes_of_formula(std::string_view source)
{
    return static_cast<std::size_t>(std::ranges::count_if(source, [](char byte) {
        return byte != '{' && byte != '}' && byte != '_' && byte != '^' && byte != ' ' && byte != '\\';
    }));
}

/// The depth that the lines from `next` on would reach if they went as the `lines` before them, which
/// reach `depth`. A text most of whose lines end at line ends of its own, as a source file's, goes by how
/// many line ends the rest holds; any other by how much of its source shows: a formula's width goes with
/// the bytes of its source that show, as a text's goes with its bytes, and not with the markup that only
/// groups them, of which a formula of few letters holds more than one of many. The rest is read for its
/// line ends only where the guess goes by them, so that a long text that holds few is not read through at
/// every letter; `bytes_read` counts what is read.
double guessed_depth_of_rest(const Paragraph& paragraph, TextPlace next, std::size_t lines, double depth,
                             std::size_t& bytes_read)
{
    SourceRead read;
    std::size_t whole_bytes = 0;
    std::size_t read_in_next = 0;
    for (std::size_t index = 0; index < paragraph.spans.size(); ++index) {
        const InlineSpan& span = paragraph.spans[index];
        const bool formula = span.kind == InlineKind::Math;
        const std::size_t bytes = formula ? shown_bytes_of_formula(span.src().view()) : span.text.size();
        if (index < next.span) {
            read += {bytes, formula ? 0 : line_ends_between(span.text, 0, bytes)};
        } else if (index == next.span && !formula) {
            read_in_next =
                next.byte > 0 || next.offset == 0 ? next.byte : byte_after_chars(span.text, 0, next.offset);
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

}  // namespace
[[gnu::always_inline]] inline FlowedLines LineFlow::run(LineTable* table, Tail tail)
{
    SetParagraph* const record = stack_.record();
    const std::optional<MeasureResumes::Key> resumes =
        table || record ? std::nullopt : resume_key(pass_, paragraph_, column(), stack_.top());
    const bool resumed = start_reading(resumes);
    const std::size_t lines_before = stack_.lines();
    lines_before_ = lines_before;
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
        setter.keep_offsets(&record->held()->offsets);
    const bool guessed = break_lines(setter, rooms, table, tail, resumes.has_value());
    if (pass_.scope.table_depth > 0)
        (pass_.scope.measuring ? pass_.caches.work.lines_broken_measuring_cells
                               : pass_.caches.work.lines_broken_placing_cells) +=
            stack_.lines() - lines_before;
    if (MeasureBound* const bound = pass_.scope.measure_bound; bound && keeps_places_)
        bound->broken += stack_.lines() - lines_before;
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
inline void LineFlow::break_ahead(LineTable& table, TableFrontier& frontier, std::size_t most)
{
    text_.go_on_from(frontier.next);
    stack_.move_to(frontier.lines, frontier.depth);
    read_more();
    LineSetter setter(pass_, paragraph_, text_.objects(), text_.links());
    std::size_t first = 0;
    for (;;) {
        first = read_ahead_of(first);
        if (first == text_.size()) {
            frontier.ended = true;
            table.end = stack_.depth();
            break;
        }
        if (stack_.lines() - frontier.lines >= most)
            break;
        first = *add_broken_line(setter, first, nullptr, &table, Tail::Whole, false);
    }
    pass_.caches.work.lines_broken_placing_cells += stack_.lines() - frontier.lines;
    const std::size_t number = text_.start() + first;
    frontier.next = {.span = 0, .offset = static_cast<std::uint32_t>(number), .byte = text_.byte_of(number)};
    frontier.lines = stack_.lines();
    frontier.depth = stack_.depth();
}
inline void LineFlow::go_on_at(const TableFrontier& from)
{
    text_.read_again();
    text_.go_on_from(from.next);
    stack_.move_to(from.lines, from.depth);
    read_more();
}
template <class Wanted>
bool LineFlow::break_while(LineSetter& setter, std::size_t& first, Wanted wanted)
{
    for (;;) {
        first = read_ahead_of(first);
        if (first == text_.size())
            return true;
        if (!wanted(text_.start() + first))
            return false;
        first = *add_broken_line(setter, first, nullptr, nullptr, Tail::Whole, false);
    }
}
inline FlowedLines LineFlow::run_from_places(const MeasuredStretches& stretches)
{
    go_on_at(stretches.band);
    LineSetter setter(pass_, paragraph_, text_.objects(), text_.links());
    std::size_t broken = 0;
    std::size_t first = 0;
    std::size_t lines_before = stack_.lines();
    const double band_bottom = pass_.scope.viewport.band_bottom();
    bool ended = false;
    if (!stretches.end) {
        // The line that passes below the band leaves the rest to be guessed.
        for (std::optional<std::size_t> next = first; next;) {
            next = read_ahead_of(*next);
            if (*next == text_.size()) {
                ended = true;
                break;
            }
            next = add_broken_line(setter, *next, nullptr, nullptr, Tail::LeftBelowBand, false);
        }
        pass_.caches.work.lines_broken_placing_cells += stack_.lines() - lines_before;
        ++pass_.caches.work.cells_set_from_measures;
        stack_.leave_lines_out();
        pass_.out->partial = true;
        return flowed(stack_.finish(), !ended);
    }
    ended = break_while(setter, first, [&](std::size_t) { return stack_.line_top() <= band_bottom; });
    if (!ended && stretches.caret && stretches.sought >= text_.start() + first) {
        // Lines the measure knows are stepped over to the caret's, where they begin before it.
        if (stretches.caret->next.offset > text_.start() + first) {
            broken += stack_.lines() - lines_before;
            go_on_at(*stretches.caret);
            lines_before = stack_.lines();
            first = 0;
        }
        ended = break_while(setter, first, [&](std::size_t number) { return number <= stretches.sought; });
    }
    broken += stack_.lines() - lines_before;
    pass_.caches.work.lines_broken_placing_cells += broken;
    pass_.caches.work.cells_set_from_measures += 1;
    if (!ended)
        stack_.move_to(stack_.lines(), *stretches.end);
    // The lines stepped over are noted by no start, as those of a guessed rest are not.
    stack_.leave_lines_out();
    pass_.out->partial = true;
    return flowed(stack_.finish());
}
[[gnu::always_inline]] inline FlowedLines LineFlow::flowed(double bottom, bool guessed) const
{
    return {.bottom = bottom,
            .left_lines_out = stack_.left_lines_out(),
            .guessed = guessed,
            .may_mark_addresses = marks_addresses_.value_or(true),
            .left_at = left_at_};
}
[[gnu::always_inline]] inline bool LineFlow::start_reading(const std::optional<MeasureResumes::Key>& resumes)
{
    // The narrowest forms asked for beside the lines are read from the same characters, window by window.
    scans_.ask(pass_, paragraph_, column());
    // A measure of a long text that was measured before an edit goes on from the last of its places
    // before the edit, and meets the lines broken then after it. The part that keeps places is made only
    // for such a measure, and for one whose text is not read whole at once.
    const MeasureResumes::Kept* const earlier =
        resumes ? pass_.caches.measure_resumes.find(*resumes) : nullptr;
    if (earlier) {
        keeping_.emplace(pass_, paragraph_, column().width);
        if (take_up_earlier(*earlier))
            return true;
    }
    keeps_places_ = resumes.has_value();
    // A text far longer than a window, whose measure before the edit kept its places, is read at first
    // only as far as meeting them asks; a shorter one is read as before, so that one read whole at once
    // still is.
    const bool long_text = paragraph_.spans.size() == 1 &&
                           paragraph_.spans.front().text.size() >= kMostBytesOfChar * TextWindow::kWindow;
    read_more(earlier && long_text ? read_to_meet() : TextWindow::kWindow);
    // A text read whole at once keeps no places, and its scans read it as it was read.
    if (keeps_places_ && !text_.unread()) {
        keeps_places_ = false;
        feed_scans(text_.size());
    } else if (keeps_places_ && !keeping_) {
        keeping_.emplace(pass_, paragraph_, column().width);
    }
    return false;
}
[[gnu::always_inline]] inline void LineFlow::answer_words_asked(bool resumed)
{
    LineWordsAsked* const asked = pass_.scope.line_words;
    if (!asked)
        return;
    asked->words =
        !asked->read && !resumed && !text_.unread() && column().width == asked->width && !paragraph_.is_code()
            ? LineWords::of(pass_, text_.chars(), column().width, stack_.pitch())
            : std::nullopt;
    asked->read = true;
}
[[gnu::always_inline]] inline bool LineFlow::answer_narrowest_asked()
{
    NarrowestAsked* const asked = pass_.scope.narrowest;
    if (!asked || asked->read)
        return false;
    asked->read = true;
    if (!paragraph_.is_code())
        asked->right = narrowest_of_text(asked->uncut);
    return asked->right.has_value();
}
[[gnu::always_inline]] inline bool LineFlow::break_lines(LineSetter& setter, BreakRooms* rooms,
                                                         LineTable* table, Tail tail, bool finds_cuts)
{
    for (std::size_t first = 0;;) {
        first = read_ahead_of(first);
        if (first == text_.size() || (keeps_places_ && at_line_start(first)))
            return false;
        const std::optional<CutLine> cut = cut_words_.finding() ? cut_line_at(first, setter) : std::nullopt;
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
[[gnu::always_inline]] inline std::size_t LineFlow::read_ahead_of(std::size_t first)
{
    // Lines found from the bytes, with nothing else reading the characters, read none ahead.
    const bool from_bytes_alone = cut_words_.finding() && !scanning();
    if (!text_.unread() || cut_words_.next_start() != CutWordRun::NextStart::Read || from_bytes_alone ||
        text_.size() - first >= TextWindow::kLookahead)
        return first;
    first = drop_lines_before(first);
    read_more(keeps_places_ && take_up().earlier() ? read_to_meet() : TextWindow::kWindow);
    return first;
}
[[gnu::always_inline]] inline std::optional<std::size_t>
LineFlow::add_broken_line(LineSetter& setter, std::size_t first, BreakRooms* rooms, LineTable* table,
                          Tail tail, bool finds_cuts)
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
                                overhang.above,
                                overhang.below});
    }
    add_line(setter, {chars.subspan(first, extent.length), number, extent.ending, column});
    first += extent.length;
    if (tail != Tail::Whole && stack_.line_top() > pass_.scope.viewport.band_bottom() &&
        (first < text_.size() || text_.unread())) {
        const TextChar* const head = first < text_.size() ? &text_[first] : nullptr;
        // The byte of the rest's first character is told where the text is of one run.
        const std::size_t byte =
            head && paragraph_.spans.size() == 1 ? text_.byte_of(text_.start() + first) : 0;
        guess_rest(head ? TextPlace{head->span, head->offset, byte} : *text_.unread(), tail);
        return std::nullopt;
    }
    return first;
}
[[gnu::always_inline]] inline void LineFlow::add_line(LineSetter& setter, const Line& line)
{
    // A broken line leaves the lines since the place uneven, whatever they were.
    even_since_place_ = EvenCuts::uneven();
    cut_words_.note_last_line(false);
    stack_.add_line(setter, line, text_.objects());
}
inline void LineFlow::guess_rest(TextPlace next, Tail tail)
{
    if (tail == Tail::LeftBelowBand)
        left_at_ = TableFrontier{.next = next, .lines = stack_.lines(), .depth = stack_.depth()};
    leave_rest_below_band(pass_, paragraph_, stack_, next, tail);
}
inline std::optional<double> LineFlow::narrowest_of_text(double uncut)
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
void LineFlow::read_more(std::size_t count)
{
    text_.read_more(count);
    // A measure that keeps its places gives its scans the characters up to each place as it comes to it.
    if (!keeps_places_)
        feed_scans(text_.size());
}
std::size_t LineFlow::drop_lines_before(std::size_t first)
{
    feed_scans(first);
    scans_.dropped(first);
    return text_.drop_before(first);
}
void LineFlow::feed_scans(std::size_t end)
{
    if (end <= scans_.scanned())
        return;
    if (scans_.whole() && scans_.cut() && !text_.unread() && text_.start() + scans_.scanned() == 0) {
        scans_.read_whole_text(text_.chars(), end);
        return;
    }
    while (scanning() && keeps_places_ && take_up().earlier()) {
        const std::optional<std::size_t> target =
            take_up().next_scan_target(text_.start() + scans_.scanned());
        if (!target || *target > text_.start() + end)
            break;
        scans_.read_to(text_.chars(), *target - text_.start());
        take_up().scans_meet_earlier(*target, scans_.whole(), scans_.cut(), keeping_->end.scans);
    }
    if (scanning())
        scans_.read_to(text_.chars(), end);
    else
        scans_.skip_to(end);
}

void leave_rest_below_band(Pass& pass, const Paragraph& paragraph, LineStack& stack, TextPlace next,
                           Tail tail)
{
    stack.move_to(stack.lines(), guessed_depth_of_rest(paragraph, next, stack.lines(), stack.depth(),
                                                       pass.caches.work.bytes_read_for_guessed_depths));
    stack.leave_lines_out();
    pass.out->partial = true;
    if (tail == Tail::LeftBelowBand) {
        pass.out->rows_left_out = true;
        ++pass.caches.work.cells_set_to_band;
    } else {
        pass.out->rough = true;
    }
}

FlowedLines flow_lines(Pass& pass, const Paragraph& paragraph, Column column, double top, LineSinks sinks)
{
    LineFlow lines(pass, paragraph, column, top, sinks.record);
    return lines.run(sinks.table, sinks.tail);
}

FlowedLines flow_from_places(Pass& pass, const Paragraph& paragraph, Column column, double top,
                             const MeasuredStretches& stretches)
{
    LineFlow lines(pass, paragraph, column, top);
    return lines.run_from_places(stretches);
}

void break_lines_ahead(Pass& pass, const Paragraph& paragraph, Column column, double top, LineTable& table,
                       TableFrontier& frontier, std::size_t most)
{
    LineFlow lines(pass, paragraph, column, top);
    lines.break_ahead(table, frontier, most);
}

}  // namespace quorvel::flow
