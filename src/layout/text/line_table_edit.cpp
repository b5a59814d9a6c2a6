#include "layout/text/line_table_edit.h"

#include <algorithm>
#include <bit>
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
#include "layout/text/run_repeats.h"
#include "layout/text/text_images.h"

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
/// still, or, asked of `bare` marks alone, one that held no "://" in its running text without one, whatever
/// its links. What the edit kept of a run set alike held none, and a mark may begin up to two bytes before
/// the edit and end two after it.
bool stays_without_address_mark(const LineTable& earlier, InlineSpansView spans, const RunsEdit& edit,
                                bool bare = false)
{
    if (bare ? earlier.marks_bare_addresses : earlier.marks_addresses)
        return false;
    const std::size_t last = std::min<std::size_t>(spans.size(), edit.end.span + (edit.end.byte > 0 ? 1 : 0));
    for (std::size_t index = edit.start.span; index < last; ++index) {
        const InlineSpan& span = spans[index];
        if (span.kind == InlineKind::Link && !bare)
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

/// The runs that the search for pictures' written addresses reads after an edit, from those it read before:
/// those before the run the edit began in are those they were, those after the one it ended in are moved on
/// among the runs, and those it wrote are looked at again, their running text searched for an address's
/// mark only where the paragraph's may hold one (`marks`), so that a letter in a long run of it does not read
/// the run through; a long run searched so is counted in `work`.
std::optional<std::vector<std::uint32_t>> address_runs_after(const LineTable& earlier, InlineSpansView spans,
                                                             const RunsEdit& edit, BareMarks marks,
                                                             LayoutWork& work)
{
    // The bytes from which a run read through counts as long.
    constexpr std::size_t kLongRun = 1024;
    if (!earlier.address_runs)
        return std::nullopt;
    const std::vector<std::uint32_t>& before = *earlier.address_runs;
    const std::size_t unchanged = edit.end_before.span + (edit.end_before.byte > 0 ? 1 : 0);
    const std::size_t written_end = std::min<std::size_t>(
        spans.size(), edit.end.span + (edit.end.byte > 0 || edit.end_before.byte > 0 ? 1 : 0));
    const std::ptrdiff_t moved =
        static_cast<std::ptrdiff_t>(edit.end.span) - static_cast<std::ptrdiff_t>(edit.end_before.span);
    std::vector<std::uint32_t> after;
    after.reserve(before.size() + 1);
    auto run = before.begin();
    for (; run != before.end() && *run < edit.start.span; ++run)
        after.push_back(*run);
    for (std::size_t index = edit.start.span; index < written_end; ++index) {
        const InlineSpan& span = spans[index];
        if (marks == BareMarks::MayHold && is_running_text(span.kind) && span.text.size() >= kLongRun)
            ++work.long_texts_searched_for_addresses;
        if (reads_for_written_addresses(span, marks))
            after.push_back(static_cast<std::uint32_t>(index));
    }
    for (; run != before.end(); ++run) {
        const std::ptrdiff_t now = static_cast<std::ptrdiff_t>(*run) + moved;
        if (*run >= unchanged && now >= static_cast<std::ptrdiff_t>(written_end))
            after.push_back(static_cast<std::uint32_t>(now));
    }
    return after;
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

/// What a line broken again tells the steps after it.
struct NewLine {
    /// The character the line after it begins at.
    std::size_t next = 0;
    /// Whether it cuts a stretch of characters alike (`LineBreak::even`, `CutLine::alike`).
    bool even = false;
    /// Whether it was cut from the bytes of a word wider than the line.
    bool cut = false;
};

/// The lines of a paragraph broken again after an edit, from a line or two before it, in the steps that
/// `break_after_edit` takes: read past the edit; break the next line; where it meets an earlier line, take
/// the earlier lines from there on, moved; else take the earlier lines that break alike, where a rule of
/// such text tells them; at the end of the text, the table as broken.
class TableRebreak {
public:
    TableRebreak(Pass& pass, const Paragraph& paragraph, double width, const EditedLines& edited,
                 const LineTable::Key& key);

    /// Reads the text from the line gone on from to a window past the edit; false where it holds a bare
    /// address, whose link the lines broken again would have to find.
    bool read_past_the_edit() { return read_more(window_ + (edit_end_ - resume_.first)); }

    /// Adds the next line, cut from its bytes or broken from its characters, keeping more read ahead of it
    /// than a line holds; nothing at the end of the text or where what was read holds a bare address.
    std::optional<NewLine> next_line();

    /// Whether the line after `line`, past the edit, begins where an earlier line began, and so is it.
    bool meets_earlier(const NewLine& line)
    {
        if (line.next < edit_end_)
            return false;
        met_ = meeting_.meets(line.next, [](std::size_t) { return true; });
        return met_.has_value();
    }

    /// The table, with the earlier lines from the one met on, moved.
    LineTable with_the_earlier_lines_moved()
    {
        table_.end = take_moved_lines(table_, earlier_, *met_, depth_, edit_);
        return std::move(table_);
    }

    /// Takes, past the edit, the earlier lines that a rule of text alike tells the lines after `line` to
    /// break as, moved on: those of characters alike, of text that repeats a short period, of runs that do.
    void take_lines_alike(const NewLine& line)
    {
        if (line.next < edit_end_)
            return;
        if (even_ && line.even && take_even_lines(line.next))
            return;
        if (take_periodic_lines(line.next))
            return;
        if (!line.cut)
            take_repeated_runs(line.next);
    }

    /// How many lines have been broken again, down to `line`, once it lies past the edit.
    std::size_t lines_past_edit(const NewLine& line) const
    {
        return line.next < edit_end_ ? 0 : table_.lines.size() - start_;
    }

    /// The table broken down to the line after `line`, whose place and depth `next` is told; nothing where
    /// what was read holds a bare address.
    std::optional<LineTable> reached(const NewLine& line, std::optional<TableFrontier>& next)
    {
        if (holds_address_)
            return std::nullopt;
        const TextPlace place = byte_of({.span = 0, .offset = static_cast<std::uint32_t>(line.next)});
        next = TableFrontier{.next = place, .lines = table_.lines.size(), .depth = depth_};
        table_.end = depth_;
        return std::move(table_);
    }

    /// The table broken to the end of the text; nothing where what was read holds a bare address.
    std::optional<LineTable> ended()
    {
        if (holds_address_)
            return std::nullopt;
        table_.end = depth_;
        return std::move(table_);
    }

private:
    // Only the few lines around the edit are broken again, so the text is read in windows of a few lines,
    // with more ahead of each line than a line holds: one that reaches the end of what was read is broken
    // again once more is read, as a whole breaking does.
    static constexpr std::size_t kLookahead = 1 << 9;
    static constexpr std::size_t kWindow = 1 << 10;
    /// Past lines taken alike the breaking mostly takes more after a line or two, as at each stretch of
    /// formulas with another number of digits: it reads on a line or two's worth, twice as much at each read
    /// up to a window.
    static constexpr std::size_t kWindowAfterTaking = 1 << 7;
    static constexpr std::size_t kNoPeriod = std::numeric_limits<std::size_t>::max();
    /// The first window read past the edit holds as many characters as this many of the earlier lines
    /// there do: the breaking mostly meets an earlier line or takes them alike a line or two past it.
    static constexpr std::size_t kLinesReadFirst = 4;

    static std::size_t first_window(const LineTable& earlier, std::size_t start);

    static std::optional<CutWordLines> cut_words(Pass& pass, const Paragraph& paragraph, double width,
                                                 bool finds_links);
    const Font& run_font() const
    {
        return pass_.font(span_font(pass_.style(), paragraph_.font, spans_.front()));
    }

    std::optional<NewLine> cut_line();
    NewLine add_broken_line(const LineBreak& extent);
    bool read_on(std::size_t count);
    bool read_more(std::size_t count);
    TextPlace byte_of(TextPlace place);
    bool go_on_after(const std::optional<LinesTaken>& taken);
    bool take_even_lines(std::size_t next);
    bool take_periodic_lines(std::size_t next);
    bool take_repeated_runs(std::size_t next);

    Pass& pass_;
    const Paragraph& paragraph_;
    const InlineSpansView spans_;
    const double width_;
    const LineTable& earlier_;
    const RunsEdit& edit_;
    /// The earlier line that the breaking goes on from, and the edit's end in characters counted as those
    /// before the edit are, in the text before it.
    const std::size_t start_;
    const LineTable::Entry resume_;
    const std::size_t edit_end_;
    const Font& font_;
    const double pitch_;
    const bool marks_addresses_;
    const bool marks_bare_addresses_;
    const bool finds_links_;
    LineTable table_;

    /// The window of characters read, from `window_start_` on, the next line from `first_`, and where the
    /// text is yet to be read from.
    LentText chars_;
    std::vector<TextLink> links_;
    std::optional<TextPlace> unread_;
    std::size_t window_;  ///< How much the next reading on reads.
    std::size_t window_start_;
    std::size_t first_ = 0;
    double depth_;
    /// The place of a character last told its byte, from which the next is counted.
    TextPlace known_;
    bool holds_address_ = false;

    // Past the edit, a line that begins where an earlier one began in the text after the edit is that line,
    // and the rest of the earlier lines follow it.
    LineStartsOf earlier_starts_;
    MeetingPoint<LineStartsOf> meeting_;
    std::optional<std::size_t> met_;

    // A word wider than a line is cut where its characters' widths fill it, which its bytes tell without
    // reading them as characters: a letter near the start of a long word moves every cut after it, until
    // a cut falls where one fell before. The bytes tell it of a text of one run alone.
    std::optional<CutWordLines> cuts_;
    // Where its characters are all alike, no cut may ever fall where one fell before, but the lines from
    // any of them are as long as those before: past the edit, a line that begins a few characters into an
    // earlier one of such a stretch begins the earlier lines after it moved on by as many.
    std::optional<EvenLines> even_;
    // Where the text past the edit repeats with a short period, a line that begins where an earlier one
    // began in the period, or whose lines keep in step with the earlier ones until the two begin at the same
    // places again, begins the earlier lines after it, moved on.
    std::optional<PeriodicLines> periodic_;
    std::size_t look_for_period_at_;
    // Where the runs past the edit repeat a short period, as many formulas of one width between spaces do, a
    // line that begins a whole number of periods from where the earlier line at its depth began begins the
    // earlier lines after it, moved on.
    std::optional<RepeatedRuns> repeated_;
};

TableRebreak::TableRebreak(Pass& pass, const Paragraph& paragraph, double width, const EditedLines& edited,
                           const LineTable::Key& key)
    : pass_(pass), paragraph_(paragraph), spans_(paragraph.spans), width_(width), earlier_(*edited.earlier),
      edit_(edited.edit),
      start_(first_line_changed(earlier_, edit_.start, pass.scope.uncut_word_width > width)),
      resume_(earlier_.lines[start_]),
      edit_end_(resume_.first + chars_between(spans_, resume_.place, edit_.end)),
      font_(base_font(pass, paragraph)), pitch_(font_.height() * pass.settings.line_spacing),
      marks_addresses_(!stays_without_address_mark(earlier_, spans_, edit_)),
      marks_bare_addresses_(marks_addresses_ && !stays_without_address_mark(earlier_, spans_, edit_, true)),
      finds_links_(marks_bare_addresses_ && pass.settings.auto_links && !is_mono_role(paragraph.font)),
      table_{key}, chars_(pass), unread_(resume_.place), window_(first_window(earlier_, start_)),
      window_start_(resume_.first), depth_(resume_.top),
      known_(resume_.place), earlier_starts_{earlier_.lines},
      meeting_(earlier_starts_, {.settled_from = edit_end_, .added = edit_.chars_added}),
      cuts_(cut_words(pass, paragraph, width, finds_links_)),
      even_(cuts_ && cuts_->cuts() ? EvenLines::of(earlier_, run_font(), width) : std::nullopt),
      look_for_period_at_(cuts_ && edit_.end.span == 0 ? edit_.end.byte : kNoPeriod)
{
    // The lines before the edit are kept as they were.
    table_.lines.append_moved(earlier_.lines, 0, start_, {});
    table_.marks_addresses = marks_addresses_;
    table_.marks_bare_addresses = marks_bare_addresses_;
    if (marks_addresses_)
        table_.address_runs = address_runs_after(earlier_, spans_, edit_,
                                                 marks_bare_addresses_ ? BareMarks::MayHold : BareMarks::None,
                                                 pass_.caches.work);
    carry_run_repeats(earlier_, edit_, table_);
    // The stretch that repeats past the edit stays known, moved on, where no line broken again finds it
    // anew, so that the next letter does not read a text of millions of bytes through to find its end.
    if (look_for_period_at_ != kNoPeriod)
        table_.repeats =
            PeriodicLines::repeats_after_edit(earlier_, edit_.end.byte, edit_.in_last_run().bytes);
    if (!paragraph.is_code())
        find_run_repeats_written(pass, paragraph, edit_, table_);
    if (!table_.run_repeats.empty() && !finds_links_ && !paragraph.is_code())
        repeated_.emplace(earlier_, table_, edit_);
}

std::size_t TableRebreak::first_window(const LineTable& earlier, std::size_t start)
{
    const std::size_t lines = std::min(earlier.lines.size(), start + kLinesReadFirst) - start;
    std::size_t chars = 0;
    for (std::size_t line = start; line < start + lines; ++line)
        chars += earlier.lines[line].extent.length;
    // Fewer lines than that end the paragraph, which the window then reads to its end.
    if (lines < kLinesReadFirst)
        return kWindow;
    return std::clamp(std::bit_ceil(chars), kWindowAfterTaking, kWindow);
}

std::optional<CutWordLines> TableRebreak::cut_words(Pass& pass, const Paragraph& paragraph, double width,
                                                    bool finds_links)
{
    const InlineSpansView spans = paragraph.spans;
    if (finds_links || paragraph.is_code() || spans.size() != 1 || !is_running_text(spans.front().kind))
        return std::nullopt;
    return CutWordLines(pass.font(span_font(pass.style(), paragraph.font, spans.front())), width,
                        pass.scope.uncut_word_width);
}

std::optional<NewLine> TableRebreak::next_line()
{
    while (first_ < chars_.chars.size() || unread_) {
        if (cuts_ && cuts_->cuts()) {
            if (const std::optional<NewLine> cut = cut_line())
                return cut;
        }
        if (unread_ && chars_.chars.size() - first_ < std::min(kLookahead, window_ / 2) && !read_on(window_))
            return std::nullopt;
        if (first_ == chars_.chars.size())
            return std::nullopt;
        const LineBreak extent =
            break_line(pass_, std::span(chars_.chars).subspan(first_), width_, wrap_marks(paragraph_));
        if (!unread_ || first_ + extent.length + 1 < chars_.chars.size())
            return add_broken_line(extent);
        if (!read_on(std::max(window_, chars_.chars.size())))
            return std::nullopt;
    }
    return std::nullopt;
}

/// The line of a long word that its bytes tell, from the next line's first character on; nothing where
/// the word is not cut there.
std::optional<NewLine> TableRebreak::cut_line()
{
    const std::size_t at = window_start_ + first_;
    const TextPlace place = byte_of({.span = 0, .offset = static_cast<std::uint32_t>(at)});
    const std::optional<CutLine> cut = cuts_->line_at(spans_.front().text, place.byte);
    if (!cut)
        return std::nullopt;
    table_.lines.push_back({at, {cut->chars, LineEnding::Cut}, place, depth_});
    ++pass_.caches.work.table_lines_broken_again;
    depth_ += pitch_;
    const std::size_t next = at + cut->chars;
    known_ = {.span = 0, .offset = static_cast<std::uint32_t>(next), .byte = place.byte + cut->bytes};
    if (first_ + cut->chars < chars_.chars.size()) {
        first_ += cut->chars;
    } else {
        chars_.chars.clear();
        window_start_ = next;
        first_ = 0;
        unread_ = known_;
    }
    return NewLine{.next = next, .even = cut->alike, .cut = true};
}

NewLine TableRebreak::add_broken_line(const LineBreak& extent)
{
    const TextChar& head = chars_.chars[first_];
    const Overhang overhang =
        overhang_of(std::span(chars_.chars).subspan(first_, extent.length), chars_.objects, font_);
    const LineBreak told = with_evenness(extent, chars_.chars, first_);
    table_.lines.push_back({window_start_ + first_, told, byte_of({head.span, head.offset}), depth_,
                            overhang.above, overhang.below});
    ++pass_.caches.work.table_lines_broken_again;
    if (paragraph_.is_code() || !ends_line(head.code_point))
        depth_ += overhang.above + overhang.below + pitch_;
    first_ += extent.length;
    return NewLine{.next = window_start_ + first_, .even = told.even, .cut = false};
}

/// Drops the lines read before the next one and reads `count` more characters.
bool TableRebreak::read_on(std::size_t count)
{
    window_ = std::min(2 * window_, kWindow);
    chars_.chars.erase(chars_.chars.begin(), chars_.chars.begin() + static_cast<std::ptrdiff_t>(first_));
    window_start_ += first_;
    first_ = 0;
    return read_more(count);
}

bool TableRebreak::read_more(std::size_t count)
{
    const std::size_t before = chars_.chars.size();
    unread_ = read_text(pass_, paragraph_, width_, chars_, *unread_, before + count);
    if (finds_links_)
        add_text_links(paragraph_, std::span(chars_.chars).subspan(before), window_start_ + before, links_);
    holds_address_ = !links_.empty();
    return !holds_address_;
}

/// `place` with its byte, counted from the place last told one where it is in the same run.
TextPlace TableRebreak::byte_of(TextPlace place)
{
    if (place.span != known_.span)
        known_ = {.span = place.span};
    place.byte = byte_after_chars(spans_[place.span].text, known_.byte, place.offset - known_.offset);
    known_ = place;
    return place;
}

/// Each rule that takes earlier lines from the one at a line's depth leaves the breaking to go on after
/// them, where the earlier line that a later one may begin at is looked for afresh.
bool TableRebreak::go_on_after(const std::optional<LinesTaken>& taken)
{
    if (!taken)
        return false;
    depth_ = taken->depth;
    known_ = taken->place;
    meeting_.look_again();
    window_ = kWindowAfterTaking;
    chars_.chars.clear();
    window_start_ = taken->next;
    first_ = 0;
    unread_ = known_;
    return true;
}

bool TableRebreak::take_even_lines(std::size_t next)
{
    return go_on_after(even_->take(
        table_, static_cast<std::ptrdiff_t>(next) - edit_.chars_added, next,
        [&] { return byte_of({.span = 0, .offset = static_cast<std::uint32_t>(next)}).byte; }, depth_));
}

bool TableRebreak::take_periodic_lines(std::size_t next)
{
    if (look_for_period_at_ == kNoPeriod)
        return false;
    const std::size_t byte = byte_of({.span = 0, .offset = static_cast<std::uint32_t>(next)}).byte;
    // Past one stretch that repeats, another may begin, which is looked for now and then.
    if ((!periodic_ || byte >= periodic_->end()) && byte >= look_for_period_at_) {
        periodic_ = PeriodicLines::of(
            earlier_, spans_.front().text, byte, edit_.end.byte, edit_.in_last_run().bytes, run_font(),
            {.width = width_, .pitch = pitch_}, pass_.caches.work.texts_searched_for_periods);
        look_for_period_at_ = periodic_ ? periodic_->end() : byte + PeriodicLines::kLookAgainAfter;
        if (periodic_)
            table_.repeats = periodic_->repeats();
    }
    return periodic_ && go_on_after(periodic_->take(table_, next, byte, depth_));
}

bool TableRebreak::take_repeated_runs(std::size_t next)
{
    if (!repeated_ || first_ >= chars_.chars.size())
        return false;
    const TextChar& head = chars_.chars[first_];
    const std::size_t lines_before = table_.lines.size();
    const std::size_t copied_before = repeated_->lines_copied();
    const std::size_t read_before = repeated_->lines_read();
    const bool taken = go_on_after(repeated_->take(table_, next, byte_of({head.span, head.offset}), depth_));
    pass_.caches.work.lines_read_as_runs_repeat += repeated_->lines_read() - read_before;
    if (!taken)
        return false;
    pass_.caches.work.lines_taken_as_runs_repeat += table_.lines.size() - lines_before;
    pass_.caches.work.lines_copied_as_runs_repeat += repeated_->lines_copied() - copied_before;
    return true;
}

}  // namespace

/// Lines broken ahead that a letter pushes on without meeting are carried this many lines past it, a few
/// views' worth, and broken ahead again from there.
constexpr std::size_t kLinesCarriedPastEdit = 256;

std::optional<LineTable> break_after_edit(Pass& pass, const Paragraph& paragraph, double width,
                                          const EditedLines& edited, const LineTable::Key& key,
                                          std::optional<std::size_t> known_chars,
                                          std::optional<TableFrontier>* reached)
{
    if (edited.earlier->lines.empty())
        return std::nullopt;
    TableRebreak rebreak(pass, paragraph, width, edited, key);  // goes on from `first_line_changed`
    if (!rebreak.read_past_the_edit())
        return std::nullopt;
    while (const std::optional<NewLine> line = rebreak.next_line()) {
        if (rebreak.meets_earlier(*line))
            return rebreak.with_the_earlier_lines_moved();
        if (known_chars && static_cast<std::ptrdiff_t>(line->next) >=
                               static_cast<std::ptrdiff_t>(*known_chars) + edited.edit.chars_added)
            return reached ? rebreak.reached(*line, *reached) : std::nullopt;
        // Lines that run on far past the edit without meeting the earlier ones stop a few views past it, so
        // that the lines kept ahead stay as few as a placing breaks.
        if (reached && rebreak.lines_past_edit(*line) >= kLinesCarriedPastEdit)
            return rebreak.reached(*line, *reached);
        rebreak.take_lines_alike(*line);
    }
    return known_chars ? std::nullopt : rebreak.ended();
}

}  // namespace quorvel::flow
