#include "layout/text/measure_take_up.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "layout/engine/caches.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {
namespace {

/// The first place at or after this byte of the text it was found in.
template <class Place>
std::size_t first_place_from(const Places<Place>& places, std::size_t byte)
{
    std::size_t low = 0;
    std::size_t high = places.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (places.at(middle).byte < byte)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

/// The characters of a run's text from byte `from` to byte `to`, read a piece at a time.
std::size_t chars_between(const SpanText& text, std::size_t from, std::size_t to)
{
    std::size_t count = 0;
    for (std::size_t piece = text.piece_at(from); piece < text.piece_count() && from < to; ++piece) {
        const std::size_t start = text.piece_start(piece);
        const std::string_view bytes = text.piece(piece);
        const std::string_view part = bytes.substr(from - start, std::min(to, start + bytes.size()) - from);
        count += utf8_length(part);
        from += part.size();
    }
    return count;
}

/// What the scans of the narrowest forms found since they were last asked.
ScanFinds take_scan_finds(std::optional<NarrowestScan>& whole, std::optional<NarrowestScan>& cut)
{
    ScanFinds finds;
    if (whole)
        finds.whole = whole->take_found();
    if (cut)
        finds.cut = cut->take_found();
    return finds;
}

std::optional<NarrowestScan> kept_scan(const std::optional<NarrowestScan>& scan)
{
    std::optional<NarrowestScan> kept = scan;
    if (kept) {
        kept->keep_past_pass();
        kept->shrink_to_held();
    }
    return kept;
}

}  // namespace

std::optional<std::size_t> MeasureTakeUp::find(const MeasureResumes::Kept& earlier, bool uniform,
                                               std::optional<bool>& marks_addresses)
{
    earlier_ = &earlier;
    const MeasurePlaces& places = earlier_->places;
    const SpanText& text = paragraph_.spans.front().text;
    const SpanText& was = earlier_->text;
    const std::size_t shared_start = text.common_start(was);
    const std::size_t shared_end = text.common_end(was, std::min(text.size(), was.size()) - shared_start);
    bytes_added_ = static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(was.size());
    meet_from_ = text.size() - shared_end + kBytesPastPlace;
    // The mark "://" may begin up to two bytes before the edit and end two after it.
    if (!earlier_->marks_addresses) {
        const std::size_t from = shared_start - std::min<std::size_t>(shared_start, 2);
        const std::size_t end = std::min(text.size(), text.size() - shared_end + 2);
        if (!contains(text.substr(from, end - from), "://"))
            marks_addresses = false;
    }
    // The places to meet lie in the text after the edit, the place to go on from before it.
    const std::size_t was_from = was.size() - shared_end + kBytesPastPlace;
    // A measure that stopped before the text's end has no end to take after a place it met.
    const std::size_t first_to_meet =
        earlier_->unfinished ? places.size() : first_place_from(places, was_from);
    place_starts_ = {&places};
    meeting_.emplace(place_starts_, SettledText{.settled_from = meet_from_, .added = bytes_added_},
                     first_to_meet);
    next_scan_meet_ = first_place_from(earlier_->scans, was_from);
    std::size_t resume = first_to_meet;
    while (resume > 0 && places.read_to(resume - 1) + kBytesPastPlace > shared_start)
        --resume;
    // The depths below lines gained or lost stand where they were, but for text whose last line reaches
    // deepest: none is gone on from. The earlier measure stays found all the same, with its places after
    // the edit to meet: a measure from the text's start, as after a letter at its start, meets them too.
    if (resume == 0 || (!uniform && places.lines_moved_to(resume)))
        return std::nullopt;
    return resume - 1;
}

bool MeasureTakeUp::take_up_scans(TextPlace at, std::optional<NarrowestScan>& whole,
                                  std::optional<NarrowestScan>& cut)
{
    const ScanPlaces& scans = earlier_->scans;
    const std::size_t after = first_place_from(scans, at.byte + 1);
    if (after == 0)
        return false;
    const std::size_t place = after - 1;
    const ScanPlace& found = scans.found(place);
    if (found.whole.has_value() != whole.has_value() || found.cut.has_value() != cut.has_value())
        return false;
    // The scan with every word whole stood in a word that a letter moved, where the word stood before: it
    // goes on moved as far. The edges it found in the word there are those of glyphs where a glyph's
    // place is exact, as the others wait for the word's end, and the newest glyphs it keeps then reach
    // beyond them, as far as it must reach for the scan to move; the places after one it went on from so
    // hold scans that stand where they do.
    std::optional<NarrowestScan> moved_whole;
    if (whole && scans.shift(place).word_moved) {
        moved_whole = *found.whole;
        if (!moved_whole->move_word(scans.shift(place).word))
            return false;
    }
    // The characters between the scans' place and the lines' are read for the scans alone.
    const TextPlace from = scans.at(place);
    ParagraphText between;
    if (from.offset < at.offset) {
        read_text(pass_, paragraph_, width_, between, from, at.offset - from.offset);
        if (between.chars.size() != at.offset - from.offset)
            return false;
    }
    scan_places_ = scans;
    scan_places_.keep_first(place + 1);
    scans_to_place_ = scans.sum_to(place);
    for (auto [scan, kept] : {std::pair{&whole, &found.whole}, std::pair{&cut, &found.cut}}) {
        if (*scan) {
            *scan = *kept;
            (*scan)->take_up_in(pass_);
        }
    }
    if (moved_whole) {
        *whole = std::move(*moved_whole);
        whole->take_up_in(pass_);
        ++pass_.caches.work.measures_resumed_in_moved_words;
    }
    if (whole)
        whole->read(between.chars);
    if (cut)
        cut->read(between.chars);
    resumed_at_ = at;
    return true;
}

std::optional<MeasureTakeUp::Meeting> MeasureTakeUp::meeting(std::size_t place, std::size_t number,
                                                             std::size_t byte, std::size_t lines,
                                                             double depth, bool bottoms_from_last,
                                                             bool uniform)
{
    const MeasurePlaces& places = earlier_->places;
    const MeasurePlace& found = places.found(place);
    const PlaceShift moved = places.shift(place);
    const GlyphReach* reach = pass_.scope.glyph_reach;
    const MeasureEnd& end = earlier_->end;
    // Where lines were gained or lost above, the lines after stand higher or lower, which for text whose
    // last line reaches deepest moves no more than its depths.
    const std::ptrdiff_t lines_added =
        static_cast<std::ptrdiff_t>(lines) - static_cast<std::ptrdiff_t>(places.lines(place));
    const bool lines_moved = lines_added != 0 || moved.lines != 0 || places.lines_moved_from(place) ||
                             end.shift.lines != 0 || bottoms_from_last;
    if ((lines_moved && !uniform) || (!lines_moved && found.depth != depth) || (reach && reach->one_line))
        return std::nullopt;
    MeasureFinds after = places.sum_after(place);
    after.add(end.last);
    met_ = true;
    ++pass_.caches.work.measures_met;
    return Meeting{.place = place,
                   .at = {.span = 0, .offset = static_cast<std::uint32_t>(number), .byte = byte},
                   // The places before that wait for how far their lines read take that of the one met.
                   .read_to = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(places.read_to(place)) +
                                                       bytes_added_),
                   .lines_added = lines_added,
                   .lines_moved = lines_moved,
                   .after = after,
                   .shift = {.chars = static_cast<std::ptrdiff_t>(number) - places.at(place).offset,
                             .bytes = bytes_added_,
                             .lines = lines_added}};
}

std::optional<MeasureTakeUp::EvenStretch> MeasureTakeUp::even_stretch_holding(std::size_t place)
{
    if (even_stretch_ && place >= even_stretch_->first && place <= even_stretch_->last)
        return even_stretch_;
    const MeasurePlaces& places = earlier_->places;
    const EvenCuts& cuts = places.found(place).before.even;
    if (!cuts.even())
        return std::nullopt;
    const auto alike = [&](std::size_t index) {
        const EvenCuts& other = places.found(index).before.even;
        return other.even() && other.chars == cuts.chars && other.bytes == cuts.bytes &&
               other.width == cuts.width;
    };
    std::size_t first = place;
    while (first > 0 && alike(first - 1))
        --first;
    std::size_t last = place;
    while (last + 1 < places.size() && alike(last + 1))
        ++last;
    even_stretch_ = EvenStretch{.first = first, .last = last, .cuts = cuts};
    return even_stretch_;
}

std::optional<MeasureTakeUp::EvenLines> MeasureTakeUp::even_lines_at(TextPlace at, std::size_t lines,
                                                                     double depth, std::size_t least)
{
    if (!earlier_ || met_ || at.byte < meet_from_)
        return std::nullopt;
    if (const GlyphReach* reach = pass_.scope.glyph_reach; reach && reach->one_line)
        return std::nullopt;
    const std::optional<std::size_t> model = place_at_depth(lines, depth);
    if (!model)
        return std::nullopt;
    const std::optional<EvenStretch> stretch = even_stretch_holding(*model + 1);
    if (!stretch)
        return std::nullopt;
    const std::optional<std::size_t> last = last_place_read_alike(*stretch, *model, at);
    if (!last)
        return std::nullopt;
    return even_lines_between(*model, *last, stretch->cuts, at, lines, least);
}

std::optional<std::size_t> MeasureTakeUp::place_at_depth(std::size_t lines, double depth) const
{
    const MeasurePlaces& places = earlier_->places;
    const std::optional<std::size_t> model = earlier_line_at_depth(
        places.size(), [&places](std::size_t place) { return places.found(place).depth; }, depth);
    // The depth found there holds only where no lines above it were gained or lost since.
    if (!model || *model + 1 >= places.size() || places.shift(*model).lines != 0 ||
        places.lines(*model) != lines)
        return std::nullopt;
    return model;
}

std::optional<std::size_t> MeasureTakeUp::last_place_read_alike(const EvenStretch& stretch, std::size_t model,
                                                                TextPlace at) const
{
    const MeasurePlaces& places = earlier_->places;
    const EvenCuts& cuts = stretch.cuts;
    if (cuts.chars == 0 || cuts.bytes % cuts.chars != 0 || !(cuts.width > 0))
        return std::nullopt;
    const std::size_t char_bytes = cuts.bytes / cuts.chars;
    // The characters alike run from the place before the stretch's first, or the text's start, to its last.
    const std::size_t alike_from = stretch.first == 0 ? 0 : places.at(stretch.first - 1).byte;
    const std::size_t alike_end = places.at(stretch.last).byte;
    const TextPlace model_at = places.at(model);
    // Past the edit, the text reads as the earlier one did, whose characters from here on must be of the
    // stretch too, each where a character of it begins.
    const std::ptrdiff_t was = static_cast<std::ptrdiff_t>(at.byte) - bytes_added_;
    if (was < static_cast<std::ptrdiff_t>(alike_from) ||
        (static_cast<std::size_t>(was) - alike_from) % char_bytes != 0)
        return std::nullopt;
    // A line's breaking reads on past its end until the word is wider than the line, and a measure's a few
    // characters further, which the characters' width bounds.
    constexpr std::size_t kCharsReadPastLine = 4;
    const double char_width = cuts.width / static_cast<double>(cuts.chars);
    const std::size_t read_past =
        (static_cast<std::size_t>(std::ceil(width_ / char_width)) + kCharsReadPastLine) * char_bytes;
    const std::size_t ahead = std::max(static_cast<std::size_t>(was), model_at.byte) - model_at.byte;
    if (ahead + read_past >= alike_end - model_at.byte)
        return std::nullopt;
    // The last place whose lines, read from here and from the model on, read only characters alike.
    const std::size_t after = first_place_from(places, alike_end - read_past - ahead + 1);
    const std::size_t last = std::min(after == 0 ? 0 : after - 1, stretch.last);
    if (last <= model)
        return std::nullopt;
    return last;
}

std::optional<MeasureTakeUp::EvenLines> MeasureTakeUp::even_lines_between(std::size_t model, std::size_t last,
                                                                          const EvenCuts& cuts, TextPlace at,
                                                                          std::size_t lines,
                                                                          std::size_t least) const
{
    const MeasurePlaces& places = earlier_->places;
    const TextPlace model_at = places.at(model);
    const TextPlace last_at = places.at(last);
    const std::size_t chars = last_at.offset - model_at.offset;
    const std::size_t bytes = last_at.byte - model_at.byte;
    if (chars % cuts.chars != 0 || bytes != chars * (cuts.bytes / cuts.chars))
        return std::nullopt;
    const std::size_t count = chars / cuts.chars;
    if (count < least || places.lines(last) != lines + count)
        return std::nullopt;
    bool lines_moved = false;
    for (std::size_t place = model + 1; place <= last && !lines_moved; ++place)
        lines_moved = places.shift(place).lines != 0;
    return EvenLines{
        .model = model,
        .last = last,
        .lines = count,
        .line_bytes = cuts.bytes,
        .next = {.span = 0, .offset = static_cast<std::uint32_t>(at.offset + chars), .byte = at.byte + bytes},
        .shift = {.chars =
                      static_cast<std::ptrdiff_t>(at.offset) - static_cast<std::ptrdiff_t>(model_at.offset),
                  .bytes = static_cast<std::ptrdiff_t>(at.byte) - static_cast<std::ptrdiff_t>(model_at.byte)},
        .lines_moved = lines_moved};
}

void MeasureTakeUp::take_even_places(const EvenLines& even, MeasurePlaces& places,
                                     MeasureFinds& found_to_place)
{
    const MeasurePlaces& earlier = earlier_->places;
    earlier.each(even.model + 1, even.last + 1,
                 [&found_to_place](const MeasurePlace& place) { found_to_place.add(place.before); });
    places.append_moved(earlier, even.model + 1, even.last + 1, even.shift);
    pass_.caches.work.lines_taken_evenly += even.lines;
}

std::size_t MeasureTakeUp::next_even_lines(std::size_t lines) const
{
    if (!earlier_ || met_)
        return std::numeric_limits<std::size_t>::max();
    const MeasurePlaces& places = earlier_->places;
    const std::size_t next =
        places.partition_point([lines](const MeasurePlace& place) { return place.lines > lines; });
    return next < places.size() ? places.lines(next) : std::numeric_limits<std::size_t>::max();
}

std::optional<std::size_t> MeasureTakeUp::next_scan_target(std::size_t scanned)
{
    const ScanPlaces& scans = earlier_->scans;
    for (; next_scan_meet_ < scans.size(); ++next_scan_meet_) {
        const TextPlace was = scans.at(next_scan_meet_);
        const auto byte = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(was.byte) + bytes_added_);
        if (byte < meet_from_)
            continue;
        // The text after the edit is as it was: its characters moved as far as its bytes, alike.
        if (!chars_added_ && !find_chars_added(was, byte))
            return std::nullopt;
        const auto number = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(was.offset) + *chars_added_);
        if (number >= scanned)
            return number;
    }
    return std::nullopt;
}

bool MeasureTakeUp::find_chars_added(TextPlace was, std::size_t byte)
{
    const SpanText& text = paragraph_.spans.front().text;
    const std::size_t number = resumed_at_.offset + chars_between(text, resumed_at_.byte, byte);
    if (byte_after_chars(text, resumed_at_.byte, number - resumed_at_.offset) != byte) {
        next_scan_meet_ = earlier_->scans.size();
        return false;
    }
    chars_added_ = static_cast<std::ptrdiff_t>(number) - static_cast<std::ptrdiff_t>(was.offset);
    return true;
}

bool MeasureTakeUp::scans_meet_earlier(std::size_t number, std::optional<NarrowestScan>& whole,
                                       std::optional<NarrowestScan>& cut, ScansEnd& end)
{
    const ScanPlaces& scans = earlier_->scans;
    const std::size_t place = next_scan_meet_++;
    const ScanPlace& found = scans.found(place);
    const PlaceShift moved = scans.shift(place);
    const ScansEnd& was_end = earlier_->end.scans;
    const auto byte =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(scans.at(place).byte) + bytes_added_);
    if (found.cut.has_value() != cut.has_value() || found.whole.has_value() != whole.has_value())
        return false;
    if (cut && !cut->goes_on_as(*found.cut))
        return false;
    ScanFinds after = scans.sum_after(place);
    after.add(was_end.last);
    // The scan with every word whole meets where it stands between words as it stood, or in the last
    // word of the text, whose glyphs' edges its last characters tell where they now stand.
    std::optional<double> whole_right;
    double word_moved = 0;
    if (whole) {
        const NarrowestScan& scan = *whole;
        const NarrowestScan& was = *found.whole;
        if (!scan.in_word() && scan.goes_on_as(was)) {
            if (scans.word_moved_from(place) || was_end.shift.word_moved)
                return false;
        } else if (scan.in_word() && was.in_word() && !scan.failed() && !was.failed() && was_end.in_word &&
                   !after.whole.ended_word) {
            word_moved = scan.word_width() - (was.word_width() + moved.word);
            whole_right =
                last_word_right(was_end, was_end.word_width + was_end.shift.word + word_moved, byte);
            if (!whole_right)
                return false;
        } else {
            return false;
        }
    }
    add_scan_place({.span = 0, .offset = static_cast<std::uint32_t>(number), .byte = byte}, whole, cut);
    const PlaceShift shift{.chars = *chars_added_,
                           .bytes = bytes_added_,
                           .word = word_moved,
                           .word_moved = whole_right.has_value()};
    scan_places_.append(scans, place + 1, shift);
    end = was_end;
    end.shift.add(shift);
    scans_all_ = scans_to_place_;
    scans_all_.add(after);
    if (whole_right)
        scans_all_.whole.right = std::max(scans_to_place_.whole.right, *whole_right);
    scans_met_ = true;
    ++pass_.caches.work.scans_met;
    return true;
}

void MeasureTakeUp::add_scan_place(TextPlace at, std::optional<NarrowestScan>& whole,
                                   std::optional<NarrowestScan>& cut)
{
    const ScanFinds before = take_scan_finds(whole, cut);
    scans_to_place_.add(before);
    scan_places_.push_back({.at = at, .before = before, .whole = kept_scan(whole), .cut = kept_scan(cut)});
}

std::optional<double> MeasureTakeUp::last_word_right(const ScansEnd& end, double width, std::size_t after)
{
    const std::size_t tail =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(end.tail.byte) + end.shift.bytes + bytes_added_);
    if (tail < after || !(width > NarrowestScan::kMostExactOffset))
        return std::nullopt;
    ParagraphText last;
    read_text(pass_, paragraph_, width_, last, {.span = 0, .offset = 0, .byte = tail}, kTailChars);
    double sum = 0;
    for (const TextChar& ch : last.chars)
        sum += ch.width;
    if (last.chars.empty() || !(sum > NarrowestScan::far_slack(width)))
        return std::nullopt;
    double right = 0;
    double offset = width - sum;
    for (const TextChar& ch : last.chars) {
        right = std::max(right, NarrowestScan::edge_at(pass_, offset, {ch.code_point, ch.width, ch.role}));
        offset += ch.width;
    }
    return right;
}

void MeasureTakeUp::end_scans(std::optional<NarrowestScan>& whole, std::optional<NarrowestScan>& cut,
                              TextPlace tail, ScansEnd& end)
{
    end = {};
    if (whole) {
        end.in_word = whole->in_word() && !whole->failed();
        end.word_width = whole->word_width();
    }
    ScanFinds last = take_scan_finds(whole, cut);
    // What the scans find once all is read, as a word that ends with the text is set, ends no word that a
    // measure after an edit would meet in.
    for (auto [scan, found] : {std::pair{&whole, &last.whole}, std::pair{&cut, &last.cut}}) {
        if (!*scan)
            continue;
        (*scan)->right();
        NarrowestScan::Found settled = (*scan)->take_found();
        settled.ended_word = false;
        found->add(settled);
    }
    end.whole_failed = whole && whole->failed();
    end.cut_failed = cut && cut->failed();
    end.last = last;
    end.tail = tail;
    scans_all_ = scans_to_place_;
    scans_all_.add(last);
}

}  // namespace quorvel::flow
