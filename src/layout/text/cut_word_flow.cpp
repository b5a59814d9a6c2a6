#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "layout/text/line_flow_steps.h"

namespace quorvel::flow {

std::optional<CutLine> LineFlow::cut_line_at(std::size_t first, const LineSetter& setter)
{
    if (!cut_words_.finding() || !setter.reads_width_alone(column()) || !stack_.in_band({}))
        return std::nullopt;
    const std::size_t number = text_.start() + first;
    std::optional<CutLine> cut = cut_words_.line_at(paragraph_.spans.front().text, text_.byte_of(number));
    // One failed search stops the finder for later lines too, not just for this one.
    if (!cut)
        cut_words_.stop();
    return cut;
}

std::size_t LineFlow::add_found_line(LineSetter& setter, const CutLine& cut, std::size_t first,
                                     BreakRooms* rooms)
{
    // The window must reach past the next line's first character: with 100 characters, `first` at
    // 40 and a cut of 30, 71 is below 100 and 70 is returned, but a cut of 59 gives 100 and goes
    // on below.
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
    // No line is added on this path: the same start is returned at its new index, with more text
    // read after it.
    first = drop_lines_before(first);
    read_more(std::max(TextWindow::kWindow, text_.size()));
    return first;
}

void LineFlow::add_cut_line(LineSetter& setter, const CutLine& cut, std::size_t first, BreakRooms* rooms)
{
    if (rooms) {
        rooms->hold_from(cut.fits);
        rooms->hold_below(cut.needed);
    }
    even_since_place_.add(EvenCuts::of(cut));
    cut_words_.note_last_line(cut.even);
    stack_.add_cut_line(setter, text_[first], cut.width);
    // The byte is counted on from the last known place, which must therefore be this line's start:
    // from byte 1500, a cut of 240 bytes makes the next 1740.
    text_.know({.span = 0,
                .offset = static_cast<std::uint32_t>(text_.start() + first + cut.chars),
                .byte = text_.known().byte + cut.bytes});
}

std::size_t LineFlow::read_lone_start()
{
    cut_words_.read_next_start(CutWordRun::NextStart::ReadAlone);
    scans_.restarted();
    return text_.read_alone(text_.known());
}

std::size_t LineFlow::stand_in_for_next_start(std::size_t first)
{
    scans_.restarted();
    cut_words_.read_next_start(CutWordRun::NextStart::StoodIn);
    return text_.stand_in(first, text_.known());
}

void LineFlow::add_quiet_cut_lines(LineSetter& setter, BreakRooms* rooms)
{
    if ((keeps_places_ && kept().waiting()) || !cut_words_.finding() || !setter.reads_width_alone(column()))
        return;
    std::size_t stop_number = std::numeric_limits<std::size_t>::max();
    std::size_t stop_byte = std::numeric_limits<std::size_t>::max();
    std::size_t stop_lines = std::numeric_limits<std::size_t>::max();
    if (keeps_places_) {
        stop_number = kept().last() + KeptPlaces::kPlaceChars;
        stop_byte = take_up().next_meet_byte();
        // Even lines may be taken from where the lines stand as deep as an earlier place.
        if (cut_words_.last_line_even())
            stop_lines = take_up().next_even_lines(stack_.lines());
    }
    const SpanText& text = paragraph_.spans.front().text;
    bool added = false;
    // The limits are tested at line starts, so the last line added may end past them.
    while (text_.known().offset < stop_number && text_.known().byte < stop_byte &&
           stack_.lines() < stop_lines && stack_.in_band({})) {
        const std::optional<CutLine> cut = cut_words_.line_at(text, text_.known().byte);
        // Unlike in `cut_line_at`, finding nothing here ends the loop without stopping the finder.
        if (!cut)
            break;
        add_cut_line(setter, *cut, 0, rooms);
        text_.move_stand_in_to(text_.known().offset);
        added = true;
    }
    if (added)
        stand_in_for_next_start(0);
}

}  // namespace quorvel::flow
