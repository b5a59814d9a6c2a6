#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "layout/engine/caches.h"
#include "layout/text/line_flow_steps.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/paragraph_text.h"
#include "layout/text/set_paragraphs.h"

namespace quorvel::flow {
namespace {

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

}  // namespace

bool LineFlow::take_up_earlier(const MeasureResumes::Kept& earlier)
{
    const std::optional<std::size_t> place = take_up().find(earlier, uniform(), marks_addresses_);
    if (!place)
        return false;
    const MeasurePlaces& places = take_up().earlier()->places;
    const MeasurePlace& found = places.found(*place);
    const TextPlace at = places.at(*place);
    if (scans_.any() && !take_up().take_up_scans(at, scans_.whole(), scans_.cut()))
        return false;
    keeping_->bottoms_from_last = places.lines_moved_to(*place + 1);
    kept().go_on_from(places, *place);
    const std::size_t lines = places.lines(*place);
    stack_.move_to(lines, places.shift(*place).lines == 0 ? found.depth : stack_.depth_after(0, 0, lines));
    text_.go_on_from(at);
    start_finds(pass_.scope);
    keeps_places_ = true;
    ++pass_.caches.work.measures_resumed;
    read_more(read_to_meet());
    return true;
}

std::size_t LineFlow::read_to_meet()
{
    // Past an edit, the lines mostly meet those before within a few lines, and the scans at one of their
    // next places, so that most of a whole window would be read for nothing: the lines of a word cut across
    // many are found from the bytes once the scans have met. Until they meet, the scans read on from place
    // to place, and lines broken from the characters a line's look-ahead at a time.
    const std::size_t from = text_.start() + text_.size();
    std::size_t to = from;
    if (scanning()) {
        const std::optional<std::size_t> target =
            take_up().next_scan_target(text_.start() + scans_.scanned());
        if (!target)
            return TextWindow::kWindow;
        to = std::max(to, *target);
    }
    return std::clamp(to - from + TextWindow::kLookahead, TextWindow::kLookahead, TextWindow::kWindow);
}

bool LineFlow::at_line_start(std::size_t& first)
{
    const std::size_t number = text_.start() + first;
    if (number == keeping_->last_line)
        return false;
    keeping_->last_line = number;
    // The scans go on to where they may meet those of the measure before the edit, which the lines meet
    // only once the scans have.
    if (scanning() && keeps_places_ && take_up().earlier()) {
        if (const std::optional<std::size_t> target =
                take_up().next_scan_target(text_.start() + scans_.scanned());
            target && *target <= number)
            feed_scans(first);
    }
    if (!scanning() && meets_earlier(first))
        return true;
    if (takes_even_lines(first))
        return at_line_start(first);
    if (kept().waiting()) {
        if (!kept().line_read())
            return false;
        kept().keep_waiting(text_.byte_of(number));
        // A measure bounded by its layout stops where a measure of the same text will go on.
        keeping_->stopped = bound_reached(lines_before_);
        return keeping_->stopped;
    }
    const GlyphReach* reach = pass_.scope.glyph_reach;
    if (!kept().due_at(number) || (reach && reach->one_line))
        return false;
    feed_scans(first);
    const MeasureFinds before = take_finds(pass_.scope, even_since_place_);
    const TextPlace at{
        .span = 0, .offset = static_cast<std::uint32_t>(number), .byte = text_.byte_of(number)};
    kept().open(at, stack_.lines(), stack_.depth(), before);
    if (scanning())
        take_up().add_scan_place(at, scans_.whole(), scans_.cut());
    return false;
}

bool LineFlow::takes_even_lines(std::size_t& first)
{
    if (!cut_words_.last_line_even() || scanning() || !take_up().earlier())
        return false;
    const std::size_t number = text_.start() + first;
    const TextPlace at{
        .span = 0, .offset = static_cast<std::uint32_t>(number), .byte = text_.byte_of(number)};
    const auto least = static_cast<std::size_t>(KeptPlaces::kLinesReadAhead);
    const std::optional<MeasureTakeUp::EvenLines> even =
        take_up().even_lines_at(at, stack_.lines(), stack_.depth(), least);
    if (!even || (even->lines_moved && !uniform()))
        return false;
    // The lines before a place read no further than a few lines after it, of these at most.
    const std::size_t read_to = at.byte + least * even->line_bytes;
    kept().keep_waiting(read_to);
    kept().add({.at = at,
                .read_to = read_to,
                .lines = stack_.lines(),
                .depth = stack_.depth(),
                .before = take_finds(pass_.scope, even_since_place_)});
    take_up().take_even_places(*even, kept().places(), kept().found());
    stack_.take_lines(even->lines);
    keeping_->lines_taken += even->lines;
    keeping_->bottoms_from_last = keeping_->bottoms_from_last || even->lines_moved;
    kept().moved_on_to(even->next.offset);
    text_.know(even->next);
    first = stand_in_for_next_start(first);
    return true;
}

bool LineFlow::meets_earlier(std::size_t first)
{
    const std::optional<MeasureTakeUp::Meeting> met = take_up().meets(
        text_.start() + first, [this](std::size_t number) { return text_.byte_of(number); }, stack_.lines(),
        stack_.depth(), keeping_->bottoms_from_last, uniform());
    if (!met)
        return false;
    const MeasureEnd& end = take_up().earlier()->end;
    const MeasureFinds before = take_finds(pass_.scope, even_since_place_);
    kept().keep_waiting(met->read_to);
    kept().add({.at = met->at,
                .read_to = met->read_to,
                .lines = stack_.lines(),
                .depth = stack_.depth(),
                .before = before});
    kept().places().append(take_up().earlier()->places, met->place + 1, met->shift);
    // The scans met those before the edit where they could, and found what those did after.
    const ScansEnd scans = keeping_->end.scans;
    keeping_->end = end;
    keeping_->end.scans = scans;
    keeping_->end.shift.add(met->shift);
    MeasureFinds all = kept().found();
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
        keeping_->end.depth = stack_.depth();
        take_bottoms_from_last_line(all);
    } else {
        stack_.move_to(stack_.lines(), end.depth);
    }
    put_finds(pass_.scope, all);
    return true;
}

std::size_t LineFlow::byte_before(std::size_t number)
{
    if (number < text_.known().offset)
        text_.know(kept().latest_at_or_before(number));
    return text_.byte_of(number);
}

void LineFlow::end_kept_measure()
{
    feed_scans(text_.size());
    // Scans that met those before the edit took how those ended.
    if (scanning()) {
        const std::size_t count = text_.start() + text_.size();
        const std::size_t tail = count - std::min(count, MeasureTakeUp::kTailChars);
        take_up().end_scans(
            scans_.whole(), scans_.cut(),
            {.span = 0, .offset = static_cast<std::uint32_t>(tail), .byte = byte_before(tail)},
            keeping_->end.scans);
    }
    keeping_->end.lines = stack_.lines();
    keeping_->end.depth = stack_.depth();
    keeping_->end.last_line = stack_.last_line_lines();
    keeping_->end.shift = {};
    const MeasureFinds last = take_finds(pass_.scope, even_since_place_);
    keeping_->end.last = last;
    kept().keep_waiting(paragraph_.spans.front().text.size());
    MeasureFinds all = kept().found();
    all.add(last);
    if (keeping_->bottoms_from_last)
        take_bottoms_from_last_line(all);
    put_finds(pass_.scope, all);
}

void LineFlow::take_bottoms_from_last_line(MeasureFinds& all) const
{
    const double bottom = baseline_at(stack_.top(), stack_.last_line_depth(), stack_.font()) -
                          static_cast<double>(pass_.font(text_.glyph_role()).descender());
    if (all.size.any)
        all.size.bottom = bottom;
    if (all.reach.size.any)
        all.reach.size.bottom = bottom;
}

bool LineFlow::bound_reached(std::size_t lines_before) const
{
    const MeasureBound* const bound = pass_.scope.measure_bound;
    // Only a cell's own text, with no scans beside its lines, whose places alone tell where it goes on.
    return bound && pass_.scope.table_depth == 1 && !scans_.any() &&
           bound->broken + (stack_.lines() - lines_before) >= bound->lines;
}

void LineFlow::keep_measure(const MeasureResumes::Key& key, std::size_t lines_before)
{
    if (take_up().earlier())
        pass_.caches.work.lines_broken_after_edits += stack_.lines() - lines_before - keeping_->lines_taken;
    if (keeping_->stopped) {
        MeasureBound& bound = *pass_.scope.measure_bound;
        bound.stopped = true;
        bound.any_stopped = true;
        ++pass_.caches.work.measures_stopped;
        if (!marks_addresses_)
            marks_addresses_ = marks_addresses(paragraph_);
        pass_.caches.measure_resumes.store({.key = key,
                                            .text = paragraph_.spans.front().text,
                                            .places = kept().take(),
                                            .marks_addresses = *marks_addresses_,
                                            .unfinished = true});
        return;
    }
    if (!take_up().met())
        end_kept_measure();
    scans_.settle_kept(take_up().scans_all(), keeping_->end.scans);
    if (!marks_addresses_)
        marks_addresses_ = marks_addresses(paragraph_);
    pass_.caches.measure_resumes.store({.key = key,
                                        .text = paragraph_.spans.front().text,
                                        .places = kept().take(),
                                        .scans = std::move(take_up().scan_places()),
                                        .end = std::move(keeping_->end),
                                        .marks_addresses = *marks_addresses_});
}

}  // namespace quorvel::flow
