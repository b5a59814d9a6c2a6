#include "layout/text/line_table_edit.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "foundation/text.h"
#include "layout/text/cut_word_lines.h"
#include "layout/text/earlier_lines.h"
#include "layout/text/font_roles.h"
#include "layout/text/line_setter.h"
#include "layout/text/paragraph_lines.h"
#include "layout/text/periodic_lines.h"
#include "layout/text/repeated_runs.h"

namespace quorvel::flow {
namespace {

/// Whether a place comes after another in a paragraph's runs.
bool is_after(const TextPlace& a, const TextPlace& b)
{
    return a.span != b.span ? a.span > b.span : a.byte > b.byte;
}

/// The first of an earlier table's lines whose break an edit from `from` on may change. A line's break
/// reads the words that begin in it and the one after it, each only until it is wider than the line, so
/// the line before the one the edit is in may take back the edited word, and the one before that may break
/// otherwise where the word after it reaches the edit. Where a word wider than the line may overrun it
/// uncut, whether it is cut at all follows from its length: every line of a word cut across them is then
/// broken again.
std::size_t first_line_changed(const LineTable& earlier, const TextPlace& from, bool words_overrun)
{
    std::size_t line = earlier.lines.partition_point(
        [&from](const LineTable::Entry& entry) { return is_after(entry.place, from); });
    line = line > 1 ? line - 2 : 0;
    while (words_overrun && line > 0 && earlier.lines[line - 1].extent.ending == LineEnding::Cut)
        --line;
    return line > 0 ? line - 1 : 0;
}

/// Lays the lines of `earlier` from `first` on down, as the edit moved them, below a line that ends at
/// `depth`; answers where the paragraph now ends. The lines in the run that the edit ended in move in it,
/// and those of the runs after move only among the runs.
double take_moved_lines(LineTable& table, const LineTable& earlier, std::size_t first, double depth,
                        const RunsEdit& edit)
{
    const double moved = depth - earlier.lines[first].top;
    const std::uint32_t last_run = edit.end_before.span;
    const std::size_t after_run =
        std::max(first, earlier.lines.partition_point([last_run](const LineTable::Entry& entry) {
            return entry.place.span > last_run;
        }));
    LineTable::Shift in_run = edit.in_last_run();
    LineTable::Shift after = edit.after_last_run();
    in_run.depth = moved;
    after.depth = moved;
    table.lines.append_moved(earlier.lines, first, after_run, in_run);
    table.lines.append_moved(earlier.lines, after_run, earlier.lines.size(), after);
    return earlier.end + moved;
}

/// Whether a run of running text holds "://" between two of its bytes.
bool holds_scheme_mark_between(const SpanText& text, std::size_t from, std::size_t to)
{
    if (from == 0 && to >= text.size())
        return holds_scheme_mark(text);
    return contains(text.substr(from, to - from), "://");
}

/// Whether an edit leaves a paragraph that held no link and no "://" in its running text without either
/// still. What the edit kept of a run set alike held none, and a mark may begin up to two bytes before the
/// edit and end two after it.
bool stays_without_address_mark(const LineTable& earlier, InlineSpansView spans, const RunsEdit& edit)
{
    if (earlier.marks_addresses)
        return false;
    const std::size_t last = std::min<std::size_t>(spans.size(), edit.end.span + (edit.end.byte > 0 ? 1 : 0));
    for (std::size_t index = edit.start.span; index < last; ++index) {
        const InlineSpan& span = spans[index];
        if (span.kind == InlineKind::Link)
            return false;
        if (!is_running_text(span.kind))
            continue;
        const std::size_t from =
            index == edit.start.span ? edit.start.byte - std::min<std::size_t>(edit.start.byte, 2) : 0;
        const std::size_t to = index == edit.end.span ? edit.end.byte + 2 : span.text.size();
        if (holds_scheme_mark_between(span.text, from, to))
            return false;
    }
    return true;
}

/// Where the lines of an earlier table began, by their characters, for the lines after an edit to meet.
struct LineStartsOf {
    const LineTable::Lines& lines;

    std::size_t size() const { return lines.size(); }
    std::size_t start(std::size_t index) const { return lines[index].first; }
    void read(std::size_t first, std::size_t end, std::vector<std::size_t>& into) const
    {
        lines.each(first, end, [&into](const LineTable::Entry& line) { into.push_back(line.first); });
    }
};

/// The lines of an earlier table of a paragraph of one run that cut a stretch of characters alike in width,
/// font and bytes (`LineBreak::even`), which a line cut from any of its characters meets as they are.
class EvenLines {
public:
    /// Nothing where lines `width` wide in that font, with its cut mark, are too narrow to tell how far the
    /// breaking of a line reads.
    static std::optional<EvenLines> of(const LineTable& earlier, const Font& font, double width)
    {
        const double mark = font.glyph(cut_mark(font)).advance_px();
        if (!(width > mark))
            return std::nullopt;
        return EvenLines(earlier, width, mark);
    }

    /// Adds to `table` the lines that begin at `next`, which stands at `was` in the earlier text, at the byte
    /// that `byte_of_next` tells and depth `depth`, as the earlier lines of an even stretch that holds it,
    /// moved on; nothing where no such stretch holds it and the lines that follow it. The places asked of
    /// one go down the text.
    template <typename ByteOfNext>
    std::optional<LinesTaken> take(LineTable& table, std::ptrdiff_t was, std::size_t next,
                                   ByteOfNext&& byte_of_next, double depth)
    {
        const LineTable::Lines& lines = earlier_.lines;
        if (was < 0 || lines.empty())
            return std::nullopt;
        const std::size_t holder = lines.partition_point(
            [was](const LineTable::Entry& entry) { return static_cast<std::ptrdiff_t>(entry.first) > was; });
        if (holder == 0)
            return std::nullopt;
        const LineTable::Entry head = lines[holder - 1];
        if (!head.extent.even || head.place.span != 0)
            return std::nullopt;
        const std::size_t length = head.extent.length;
        const auto into = static_cast<std::size_t>(was) - head.first;
        // A stretch found is kept for the lines in it asked after, which then read none of its lines again.
        if (!stretch_ || holder - 1 < stretch_->first || holder - 1 >= stretch_->first + stretch_->lines)
            stretch_ = stretch_from(holder - 1, head);
        if (!stretch_)
            return std::nullopt;
        const std::size_t even_lines = stretch_->first + stretch_->lines - (holder - 1);
        // A line's breaking reads on past its end until the word is wider than the line, which the
        // characters' width, no less than what a line of them and the mark leaves, bounds.
        const double least_char = (width_ - mark_) / static_cast<double>(length + 1);
        const auto read_past = static_cast<std::size_t>(std::ceil(width_ / least_char)) + 2;
        const std::size_t stretch_chars = even_lines * length;
        if (into + read_past + length > stretch_chars)
            return std::nullopt;
        // The lines that begin at `into` plus a whole number of lines, whose breaking reads only the stretch.
        std::size_t count = (stretch_chars - into - read_past) / length;
        // They are the earlier ones from the line at the same depth on, whose depths stand to the bit where
        // a breaking adds them up line by line; that line, too, must be of the stretch.
        const std::optional<std::size_t> at_depth = earlier_line_at_depth(lines, depth);
        const std::size_t stretch_end = stretch_->first + stretch_->lines;
        if (!at_depth || *at_depth < stretch_->first || *at_depth >= stretch_end)
            return std::nullopt;
        const std::size_t same_depth = *at_depth;
        count = std::min(count, stretch_end - same_depth);
        if (count < 2)
            return std::nullopt;
        const LineTable::Entry model = lines[same_depth];
        const LineTable::Entry after = lines[same_depth + count];
        const std::size_t byte = byte_of_next();
        const LineTable::Shift shift{
            .chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(model.first),
            .offset = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(model.place.offset),
            .bytes = static_cast<std::ptrdiff_t>(byte) - static_cast<std::ptrdiff_t>(model.place.byte)};
        table.lines.append_moved(lines, same_depth, same_depth + count, shift);
        const std::size_t next_after = next + count * length;
        return LinesTaken{.next = next_after,
                          .place = {.span = 0,
                                    .offset = static_cast<std::uint32_t>(next_after),
                                    .byte = static_cast<std::size_t>(
                                        static_cast<std::ptrdiff_t>(after.place.byte) + shift.bytes)},
                          .depth = after.top};
    }

private:
    EvenLines(const LineTable& earlier, double width, double mark)
        : earlier_(earlier), width_(width), mark_(mark)
    {
    }

    /// A run of even lines of one length, each as many bytes as the first.
    struct Stretch {
        std::size_t first = 0;
        std::size_t lines = 0;
    };

    std::optional<Stretch> stretch_from(std::size_t first, const LineTable::Entry& head) const
    {
        const EvenFollowers followers = even_lines_after(earlier_.lines, first);
        // The last line counted begins at the end of an even one: its characters from there are not known.
        if (followers.lines == 0 || !followers.line_bytes || *followers.line_bytes % head.extent.length != 0)
            return std::nullopt;
        return Stretch{.first = first, .lines = followers.lines};
    }

    const LineTable& earlier_;
    double width_ = 0;
    double mark_ = 0;
    /// The stretch found last.
    std::optional<Stretch> stretch_;
};

}  // namespace

std::optional<LineTable> break_after_edit(Pass& pass, const Paragraph& paragraph, double width,
                                          const EditedLines& edited, const LineTable::Key& key)
{
    // Only the few lines around the edit are broken again, so the text is read in windows of a few lines,
    // with more ahead of each line than a line holds: one that reaches the end of what was read is broken
    // again once more is read, as a whole breaking does.
    constexpr std::size_t kLookahead = 1 << 9;
    constexpr std::size_t kWindow = 1 << 10;
    const LineTable& earlier = *edited.earlier;
    const RunsEdit& edit = edited.edit;
    const InlineSpansView spans = paragraph.spans;
    if (earlier.lines.empty())
        return std::nullopt;
    const std::size_t start = first_line_changed(earlier, edit.start, pass.scope.uncut_word_width > width);
    const LineTable::Entry resume = earlier.lines[start];
    // The characters before the edit are those of the text before it.
    const std::size_t edit_end = resume.first + chars_between(spans, resume.place, edit.end);

    LineTable table{key};
    table.lines.append_moved(earlier.lines, 0, start, {});
    table.marks_addresses = !stays_without_address_mark(earlier, spans, edit);
    const Font& font = base_font(pass, paragraph);
    const double pitch = font.height() * pass.settings.line_spacing;
    const bool finds_links =
        table.marks_addresses && pass.settings.auto_links && !is_mono_role(paragraph.font);
    LentText chars(pass);
    std::vector<TextLink> links;
    std::optional<TextPlace> unread = resume.place;
    std::size_t window_start = resume.first;
    double depth = resume.top;
    TextPlace known = resume.place;
    const auto byte_of = [&](TextPlace place) {
        if (place.span != known.span)
            known = {.span = place.span};
        place.byte = byte_after_chars(spans[place.span].text, known.byte, place.offset - known.offset);
        known = place;
        return place;
    };
    const auto read_more = [&](std::size_t count) {
        const std::size_t before = chars.chars.size();
        unread = read_text(pass, paragraph, width, chars, *unread, before + count);
        if (finds_links)
            add_text_links(paragraph, std::span(chars.chars).subspan(before), window_start + before, links);
        return links.empty();
    };
    const auto drop_lines_before = [&](std::size_t first) {
        chars.chars.erase(chars.chars.begin(), chars.chars.begin() + static_cast<std::ptrdiff_t>(first));
        window_start += first;
        return std::size_t{0};
    };
    if (!read_more(kWindow + (edit_end - resume.first)))
        return std::nullopt;
    // Past the edit, a line that begins where an earlier one began in the text after the edit is that line,
    // and the rest of the earlier lines follow it.
    const LineStartsOf earlier_starts{earlier.lines};
    MeetingPoint meeting(earlier_starts, {.settled_from = edit_end, .added = edit.chars_added});
    const auto meets_earlier = [&](std::size_t next) {
        const std::optional<std::size_t> same = meeting.meets(next, [](std::size_t) { return true; });
        if (!same)
            return false;
        table.end = take_moved_lines(table, earlier, *same, depth, edit);
        return true;
    };
    // A word wider than a line is cut where its characters' widths fill it, which its bytes tell without
    // reading them as characters: a letter near the start of a long word moves every cut after it, until
    // a cut falls where one fell before. The bytes tell it of a text of one run alone.
    std::optional<CutWordLines> cuts;
    if (!finds_links && !paragraph.is_code() && spans.size() == 1 && is_running_text(spans.front().kind))
        cuts.emplace(pass.font(span_font(pass.style(), paragraph.font, spans.front())), width,
                     pass.scope.uncut_word_width);
    // Where its characters are all alike, no cut may ever fall where one fell before, but the lines from
    // any of them are as long as those before: past the edit, a line that begins a few characters into an
    // earlier one of such a stretch begins the earlier lines after it moved on by as many.
    std::optional<EvenLines> even =
        cuts && cuts->cuts()
            ? EvenLines::of(earlier, pass.font(span_font(pass.style(), paragraph.font, spans.front())), width)
            : std::nullopt;
    // Where the text past the edit repeats with a short period, a line that begins where an earlier one
    // began in the period, or whose lines keep in step with the earlier ones until the two begin at the same
    // places again, begins the earlier lines after it, moved on.
    std::optional<PeriodicLines> periodic;
    std::size_t look_for_period_at =
        cuts && edit.end.span == 0 ? edit.end.byte : std::numeric_limits<std::size_t>::max();
    // Each rule that takes earlier lines from the one at a line's depth leaves the breaking to go on after
    // them, where the earlier line that a later one may begin at is looked for afresh.
    const auto go_on_after = [&](const std::optional<LinesTaken>& taken) {
        if (!taken)
            return false;
        depth = taken->depth;
        known = taken->place;
        meeting.look_again();
        chars.chars.clear();
        window_start = taken->next;
        unread = known;
        return true;
    };
    const auto take_periodic_lines = [&](std::size_t next) {
        if (look_for_period_at == std::numeric_limits<std::size_t>::max())
            return false;
        const std::size_t byte = byte_of({.span = 0, .offset = static_cast<std::uint32_t>(next)}).byte;
        // Past one stretch that repeats, another may begin, which is looked for now and then.
        if ((!periodic || byte >= periodic->end()) && byte >= look_for_period_at) {
            periodic =
                PeriodicLines::of(earlier, spans.front().text, byte, edit.end.byte, edit.in_last_run().bytes,
                                  pass.font(span_font(pass.style(), paragraph.font, spans.front())),
                                  {.width = width, .pitch = pitch});
            look_for_period_at = periodic ? periodic->end() : byte + PeriodicLines::kLookAgainAfter;
            if (periodic)
                table.repeats = periodic->repeats();
        }
        if (!periodic)
            return false;
        return go_on_after(periodic->take(table, next, byte, depth));
    };
    // Where the runs past the edit repeat a short period, as many formulas of one width between spaces do, a
    // line that begins a whole number of periods from where the earlier line at its depth began begins the
    // earlier lines after it, moved on.
    carry_run_repeats(earlier, edit, table);
    std::optional<RepeatedRuns> repeated;
    if (!table.run_repeats.empty() && !finds_links && !paragraph.is_code())
        repeated.emplace(earlier, table, edit);
    const auto take_repeated_runs = [&](std::size_t next, std::size_t first) {
        if (!repeated || first >= chars.chars.size())
            return false;
        const TextChar& head = chars.chars[first];
        const std::size_t lines_before = table.lines.size();
        if (!go_on_after(repeated->take(table, next, byte_of({head.span, head.offset}), depth)))
            return false;
        pass.caches.work.lines_taken_as_runs_repeat += table.lines.size() - lines_before;
        return true;
    };
    const auto take_even_lines = [&](std::size_t next) {
        return go_on_after(even->take(
            table, static_cast<std::ptrdiff_t>(next) - edit.chars_added, next,
            [&] { return byte_of({.span = 0, .offset = static_cast<std::uint32_t>(next)}).byte; }, depth));
    };
    for (std::size_t first = 0; first < chars.chars.size() || unread;) {
        if (cuts && cuts->cuts()) {
            const std::size_t at = window_start + first;
            const TextPlace place = byte_of({.span = 0, .offset = static_cast<std::uint32_t>(at)});
            if (const std::optional<CutLine> cut = cuts->line_at(spans.front().text, place.byte)) {
                table.lines.push_back({at, {cut->chars, LineEnding::Cut}, place, depth});
                ++pass.caches.work.table_lines_broken_again;
                depth += pitch;
                const std::size_t next = at + cut->chars;
                known = {
                    .span = 0, .offset = static_cast<std::uint32_t>(next), .byte = place.byte + cut->bytes};
                if (first + cut->chars < chars.chars.size()) {
                    first += cut->chars;
                } else {
                    chars.chars.clear();
                    window_start = next;
                    first = 0;
                    unread = known;
                }
                if (next >= edit_end && meets_earlier(next))
                    return table;
                // A line of characters alike begins where the earlier lines may be such too.
                if (next >= edit_end && even && cut->alike && take_even_lines(next))
                    first = 0;
                else if (next >= edit_end && take_periodic_lines(next))
                    first = 0;
                continue;
            }
        }
        if (unread && chars.chars.size() - first < kLookahead) {
            first = drop_lines_before(first);
            if (!read_more(kWindow))
                return std::nullopt;
        }
        if (first == chars.chars.size())
            break;
        const LineBreak extent =
            break_line(pass, std::span(chars.chars).subspan(first), width, wrap_marks(paragraph));
        if (unread && first + extent.length + 1 >= chars.chars.size()) {
            first = drop_lines_before(first);
            if (!read_more(std::max(kWindow, chars.chars.size())))
                return std::nullopt;
            continue;
        }
        const TextChar& head = chars.chars[first];
        const Overhang overhang =
            overhang_of(std::span(chars.chars).subspan(first, extent.length), chars.objects, font);
        const LineBreak told = with_evenness(extent, chars.chars, first);
        table.lines.push_back(
            {window_start + first, told, byte_of({head.span, head.offset}), depth, overhang.above});
        ++pass.caches.work.table_lines_broken_again;
        if (paragraph.is_code() || !ends_line(head.code_point))
            depth += overhang.above + overhang.below + pitch;
        first += extent.length;
        const std::size_t next = window_start + first;
        if (next >= edit_end && meets_earlier(next))
            return table;
        if (next >= edit_end && even && told.even && take_even_lines(next))
            first = 0;
        else if (next >= edit_end && take_periodic_lines(next))
            first = 0;
        else if (next >= edit_end && take_repeated_runs(next, first))
            first = 0;
    }
    table.end = depth;
    return table;
}

}  // namespace quorvel::flow
