#include "layout/text/run_repeats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/string_map.h"
#include "foundation/text.h"
#include "layout/text/font_roles.h"
#include "layout/text/inline_objects.h"

namespace quorvel::flow {
namespace {

/// A paragraph of fewer runs is broken again past an edit as it is: its runs are read quickly enough.
constexpr std::size_t kFewestRuns = 1024;
constexpr std::size_t kLongestPeriod = LineTable::kLongestRunPeriod;
/// A stretch of fewer runs that repeat is not kept past an edit: breaking its lines again is quick.
constexpr std::size_t kFewestRepeatedRuns = 64;
/// The most stretches kept past edits.
constexpr std::size_t kMostStretches = 32;
/// The most periods longer than `kLongestPeriod` tried, each read through once.
constexpr std::size_t kMostLongerPeriods = 4;
/// A stretch in which more than one formula in this many reaches otherwise than most at its place is cut
/// where any does.
constexpr std::size_t kUsualShare = 8;

/// Whether a run may end a line within it: a run of running text that holds a space.
bool breaks_within(const InlineSpan& span)
{
    if (!is_running_text(span.kind))
        return false;
    const SpanText& text = span.text;
    for (std::size_t piece = 0; piece < text.piece_count(); ++piece)
        if (contains(text.piece(piece), ' '))
            return true;
    return false;
}

/// Tells whether two runs break lines alike: equal runs do, and so do two formulas of one width that differ
/// in their sources alone, as each is read as one character of its box's width, and two short runs of text
/// that differ only in letters of one width, as "w12" and "w47" do where the font's digits are all as wide;
/// and how far each formula reaches above and below, which the depth of its line reads.
class RunsAlike {
public:
    /// A shape's or a reach's number among those told apart: a paragraph of millions of runs holds one each.
    using Number = std::uint8_t;

    RunsAlike(Pass& pass, InlineSpansView spans, FontRole base, double width)
        : spans_(spans), shapes_(spans.size(), kNone), reaches_(spans.size(), kNoReach),
          texts_(spans.size(), kNoText)
    {
        std::vector<Shape> known;
        // The runs are read in order, so that each chunk of them is found once.
        TextShapes texts(pass);
        std::size_t index = 0;
        for (const InlineSpan& span : spans) {
            const std::size_t at = index++;
            if (set_by_widths(span)) {
                texts_[at] = texts.number_of(span, span_font(pass.style(), base, span));
                continue;
            }
            if (span.kind == InlineKind::FootnoteRef) {
                if (!span.text.in_pieces() && span.text.size() <= kLongestCompared)
                    texts_[at] =
                        texts.number_of_mark(span, span_font(pass.style(), base, span),
                                             at > 0 && spans[at - 1].kind == InlineKind::FootnoteRef);
                continue;
            }
            const std::optional<ObjectShape> shape = shape_of(pass, span, width);
            if (!shape)
                continue;
            // A paragraph holds formulas and pictures of a few shapes, and of a few reaches.
            shapes_[at] = number_of(known, shape->shape);
            reaches_[at] = number_of(reaches_known_, shape->reach);
        }
    }

    /// Whether the runs break lines alike.
    bool operator()(std::size_t left, std::size_t right) const
    {
        if (shapes_[left] != shapes_[right])
            return false;
        if (shapes_[left] != kNone)
            return true;
        if (texts_[left] != kNoText || texts_[right] != kNoText)
            return texts_[left] == texts_[right];
        return spans_[left] == spans_[right];
    }
    /// Whether they do and their formulas reach as far.
    bool alike_in_reach(std::size_t left, std::size_t right) const
    {
        return (*this)(left, right) && reaches_[left] == reaches_[right] &&
               (reaches_[left] != kNoReach || !is_formula(left));
    }

    /// A number that two runs share where they break lines alike as formulas, pictures or short texts;
    /// nothing for a run that is alike only runs equal to it.
    std::optional<std::size_t> number(std::size_t index) const
    {
        if (shapes_[index] != kNone)
            return shapes_[index];
        if (texts_[index] != kNoText)
            return kMostShapes + texts_[index];
        return std::nullopt;
    }
    /// How many numbers `number` gives at most.
    static constexpr std::size_t numbers() { return kMostShapes + kMostTexts; }

    bool is_formula(std::size_t index) const { return shapes_[index] != kNone; }
    /// How far the formula reaches, by its number among those told apart; `kNoReach` for another run.
    Number reach_number(std::size_t index) const { return reaches_[index]; }
    RunReach reach(Number number) const { return reaches_known_[number]; }
    std::size_t reaches() const { return reaches_known_.size(); }

    static constexpr Number kNoReach = std::numeric_limits<Number>::max();

private:
    /// What the lines read of a formula that holds nothing but its source, its box's width in its font, or
    /// of a picture, the box it is fitted to: its height is how far it reaches above, which a formula's
    /// reach tells apart.
    struct Shape {
        InlineKind kind = InlineKind::Math;
        double width = 0;
        double height = 0;
        InlineRole role = InlineRole::Normal;
        Marks marks = 0;
        bool display = false;

        bool operator==(const Shape&) const = default;
    };

    struct ObjectShape {
        Shape shape;
        RunReach reach;
    };

    /// The number of `value` among those `known`, which it joins if it is new and they are few.
    template <typename Value>
    static Number number_of(std::vector<Value>& known, const Value& value)
    {
        const auto same = std::ranges::find(known, value);
        if (same != known.end())
            return static_cast<Number>(same - known.begin());
        if (known.size() >= kMostShapes)
            return kNone;
        known.push_back(value);
        return static_cast<Number>(known.size() - 1);
    }

    /// The shape of a formula with a box that holds nothing but its source, or of a picture that holds
    /// nothing but its mark, in lines of `width`; nothing for any other run.
    static std::optional<ObjectShape> shape_of(Pass& pass, const InlineSpan& span, double width)
    {
        if ((span.kind != InlineKind::Math && span.kind != InlineKind::Image) || !holds_its_mark(span) ||
            !span.href().empty() || !span.rel().empty() || !span.datetime().empty() ||
            span.target() != kNoNode)
            return std::nullopt;
        const Shape shape{.kind = span.kind, .role = span.role, .marks = span.marks, .display = span.display};
        // A picture is read as one character of its box's width, which reaches its height above the line.
        if (span.kind == InlineKind::Image) {
            if (span.src().empty() || span.text != kObjectReplacement)
                return std::nullopt;
            const Size box = inline_image_size(pass, span, width);
            return ObjectShape{.shape = with_box(shape, box.w, box.h),
                               .reach = {static_cast<float>(box.h), 0, true}};
        }
        if (span.width != 0 || span.height != 0 || !span.alt().empty())
            return std::nullopt;
        const std::optional<FormulaSize> size = formula_size(pass, span);
        if (!size)
            return std::nullopt;
        return ObjectShape{.shape = with_box(shape, size->width, 0),
                           .reach = {size->height, size->depth, true}};
    }

    static Shape with_box(Shape shape, double width, double height)
    {
        shape.width = width;
        shape.height = height;
        return shape;
    }

    /// Whether a formula's text is the mark that stands for an object, as every reader gives it, or none.
    static bool holds_its_mark(const InlineSpan& span)
    {
        return span.text.empty() || span.text == kObjectReplacement;
    }

    /// Whether a run is read as its characters alone, each as wide as its glyph: a short one of running
    /// text, a link's, code's or a citation's text, in one piece. A footnote mark, a picture and a formula
    /// are read otherwise.
    static constexpr std::size_t kLongestCompared = 256;

    static bool set_by_widths(const InlineSpan& span)
    {
        return (is_running_text(span.kind) || span.kind == InlineKind::Link ||
                span.kind == InlineKind::Code || span.kind == InlineKind::Cite) &&
               !span.text.in_pieces() && span.text.size() <= kLongestCompared;
    }

    /// Numbers the runs read as their characters alone by what their lines read of them: two have one
    /// number where they are of one kind and font and stand alike byte by byte, each byte the other's or
    /// both visible characters of ASCII of one width. Their characters are then as many, as wide and as
    /// many bytes long, and lines break among them at the same places and cut a word alike.
    class TextShapes {
    public:
        explicit TextShapes(Pass& pass) : pass_(pass) {}

        /// The number of the run's shape; `kNoText` once too many are known, as in a paragraph of words all
        /// apart, whose runs are then alike only where they are equal.
        std::uint16_t number_of(const InlineSpan& span, FontRole font)
        {
            const std::array<char, 0x80>& letters = letters_of(font);
            key_.assign({static_cast<char>(span.kind), static_cast<char>(font)});
            for (const char byte : span.text.view())
                key_ += static_cast<unsigned char>(byte) < 0x80 ? letters[static_cast<unsigned char>(byte)]
                                                                : byte;
            return number_of_key();
        }

        /// The same of a note mark, which is set as its label with each digit raised or in its superscript
        /// form, after a comma where it follows another mark: two are alike where they are of one font,
        /// both follow a mark or neither does, and their labels stand alike byte by byte, each byte the
        /// other's or both digits set as wide and in the same form.
        std::uint16_t number_of_mark(const InlineSpan& span, FontRole font, bool follows_a_mark)
        {
            const std::array<char, 10>& digits = digits_of(font);
            key_.assign({static_cast<char>(span.kind), static_cast<char>(font), follows_a_mark ? '1' : '0'});
            for (const char byte : span.text.view())
                key_ += byte >= '0' && byte <= '9' ? digits[static_cast<std::size_t>(byte - '0')] : byte;
            return number_of_key();
        }

    private:
        std::uint16_t number_of_key()
        {
            if (const auto found = numbers_.find(key_); found != numbers_.end())
                return found->second;
            if (numbers_.size() >= kMostTexts)
                return kNoText;
            return numbers_.emplace(key_, static_cast<std::uint16_t>(numbers_.size())).first->second;
        }

        /// For each digit of a note mark in `font`, the first digit set in the same form and as wide, which
        /// stands for it.
        const std::array<char, 10>& digits_of(FontRole font)
        {
            std::optional<std::array<char, 10>>& kept = digits_[static_cast<std::size_t>(font)];
            if (kept)
                return *kept;
            std::array<char, 10>& digits = kept.emplace();
            const Font& face = pass_.font(font);
            std::array<std::pair<bool, double>, 10> forms{};
            for (std::size_t digit = 0; digit < digits.size(); ++digit) {
                const auto code_point = static_cast<char32_t>('0' + digit);
                const std::optional<char32_t> superscript = superscript_form(face, code_point);
                forms[digit] = {superscript.has_value(), char_width(face, superscript.value_or(code_point))};
                const auto same = std::ranges::find(forms.begin(), forms.begin() + digit, forms[digit]);
                digits[digit] = static_cast<char>('0' + (same - forms.begin()));
            }
            return digits;
        }

        /// For each character of ASCII in `font`, the first visible one as wide where it is visible, which
        /// stands for it; itself where it is not.
        const std::array<char, 0x80>& letters_of(FontRole font)
        {
            std::optional<std::array<char, 0x80>>& kept = letters_[static_cast<std::size_t>(font)];
            if (kept)
                return *kept;
            std::array<char, 0x80>& letters = kept.emplace();
            const Font& face = pass_.font(font);
            std::array<double, 0x80> widths{};
            for (std::size_t byte = 0; byte < letters.size(); ++byte) {
                letters[byte] = static_cast<char>(byte);
                if (byte <= ' ' || byte == 0x7F)
                    continue;
                widths[byte] = char_width(face, static_cast<char32_t>(byte));
                for (std::size_t earlier = '!'; earlier < byte; ++earlier)
                    if (widths[earlier] == widths[byte]) {
                        letters[byte] = static_cast<char>(earlier);
                        break;
                    }
            }
            return letters;
        }

        Pass& pass_;
        std::array<std::optional<std::array<char, 0x80>>, kFontRoleCount> letters_{};
        std::array<std::optional<std::array<char, 10>>, kFontRoleCount> digits_{};
        StringMap<std::uint16_t> numbers_;
        std::string key_;
    };

    /// The shape of a run that has none, or of a formula of one of too many to tell apart.
    static constexpr Number kNone = std::numeric_limits<Number>::max();
    /// The number of a run that is not read as its characters alone.
    static constexpr std::uint16_t kNoText = std::numeric_limits<std::uint16_t>::max();
    /// The most shapes of text told apart.
    static constexpr std::size_t kMostTexts = 4096;
    /// The most shapes and reaches told apart; formulas of others are alike only where they are equal.
    static constexpr std::size_t kMostShapes = 64;

    InlineSpansView spans_;
    std::vector<Number> shapes_;   ///< Of each run, by its number among the shapes found.
    std::vector<Number> reaches_;  ///< Of each formula, by its number among the reaches found.
    std::vector<RunReach> reaches_known_;
    std::vector<std::uint16_t> texts_;  ///< Of each run read as its characters alone, by `TextShapes`.
};

/// The stretches from `first` to `end`, rising, in which each run is alike the one `period` after it, with
/// the period's runs after the last such, of at least as many runs as are worth keeping, and each of whose
/// periods may end a line.
template <typename Alike>
std::vector<RunRepeats> stretches_of_period(InlineSpansView spans, const Alike& alike, std::size_t period,
                                            std::size_t first, std::size_t end)
{
    std::vector<RunRepeats> found;
    const auto keep = [&](std::size_t from, std::size_t to) {
        if (to < from + kFewestRepeatedRuns)
            return;
        if (std::ranges::none_of(spans.subspan(from, period), breaks_within))
            return;
        found.push_back({.from = from, .end = to, .period = period});
    };
    std::size_t from = first;
    for (std::size_t index = first; index + period < end; ++index) {
        if (alike(index, index + period))
            continue;
        keep(from, index + period);
        from = index + 1;
    }
    keep(from, end);
    return found;
}

/// The periods longer than those looked for one by one that runs may repeat, most often met first, at most
/// `kMostLongerPeriods`: the distances at which a run recurs alike, past the longest period looked for one
/// by one, each met often enough to fill a stretch worth keeping. A paragraph whose runs repeat a longer
/// period, as pictures of many sizes in turn do, holds each of its runs once a period, each recurring that
/// far on; one whose runs recur at random distances yields few of each, and none that is not checked.
std::vector<std::size_t> longer_periods(const RunsAlike& alike, std::size_t runs)
{
    std::vector<std::size_t> last(RunsAlike::numbers(), runs);
    std::vector<std::size_t> distances;
    for (std::size_t index = 0; index < runs; ++index) {
        const std::optional<std::size_t> number = alike.number(index);
        if (!number)
            continue;
        if (last[*number] < index && index - last[*number] > kLongestPeriod)
            distances.push_back(index - last[*number]);
        last[*number] = index;
    }
    std::ranges::sort(distances);
    std::vector<std::pair<std::size_t, std::size_t>> met;  // How often, and the distance.
    for (auto from = distances.begin(); from != distances.end();) {
        const auto to = std::ranges::upper_bound(from, distances.end(), *from);
        const auto times = static_cast<std::size_t>(to - from);
        // A stretch of a period holds each run recurring once a period, over at least as many runs as are
        // worth keeping.
        if (times * *from >= kFewestRepeatedRuns && times >= kFewestRepeatedRuns / kLongestPeriod)
            met.emplace_back(times, *from);
        from = to;
    }
    std::ranges::sort(met, std::ranges::greater{});
    std::vector<std::size_t> periods;
    for (const auto& [times, distance] : met) {
        if (periods.size() == kMostLongerPeriods)
            break;
        periods.push_back(distance);
    }
    return periods;
}

/// Keeps the longest stretches, at most `kMostStretches`, rising.
void keep_longest(std::vector<RunRepeats>& stretches)
{
    if (stretches.size() > kMostStretches) {
        std::ranges::nth_element(stretches, stretches.begin() + kMostStretches, std::ranges::greater{},
                                 [](const RunRepeats& runs) { return runs.end - runs.from; });
        stretches.resize(kMostStretches);
    }
    std::ranges::sort(stretches, {}, &RunRepeats::from);
}

/// Keeps those formulas that reach otherwise which lie in the stretches kept.
void keep_within(std::span<const RunRepeats> stretches, std::vector<UnusualReach>& unusual)
{
    std::erase_if(unusual, [&](const UnusualReach& formula) {
        const auto holder = std::ranges::upper_bound(stretches, formula.span, {}, &RunRepeats::from);
        return holder == stretches.begin() || formula.span >= std::prev(holder)->end;
    });
}

/// Notes in `runs` how far most formulas at each place of its period reach, and adds to `unusual` those
/// that reach otherwise; false, noting none, where too many do.
bool note_reaches(const RunsAlike& alike, RunRepeats& runs, std::vector<UnusualReach>& unusual)
{
    const std::size_t period = runs.period;
    std::vector<std::size_t> counts(period * alike.reaches());
    std::size_t formulas = 0;
    for (std::size_t index = runs.from; index < runs.end; ++index) {
        const RunsAlike::Number reach = alike.reach_number(index);
        if (!alike.is_formula(index))
            continue;
        if (reach == RunsAlike::kNoReach)
            return false;
        ++formulas;
        ++counts[(index - runs.from) % period * alike.reaches() + reach];
    }
    std::vector<RunsAlike::Number> usual(period);
    std::size_t otherwise = formulas;
    for (std::size_t place = 0; place < period; ++place) {
        const auto first = counts.begin() + static_cast<std::ptrdiff_t>(place * alike.reaches());
        const auto most = std::max_element(first, first + static_cast<std::ptrdiff_t>(alike.reaches()));
        usual[place] = static_cast<RunsAlike::Number>(most - first);
        otherwise -= most == first + static_cast<std::ptrdiff_t>(alike.reaches()) ? 0 : *most;
    }
    if (otherwise * kUsualShare > formulas)
        return false;
    runs.usual.assign(period, RunReach{});
    for (std::size_t place = 0; place < period; ++place)
        if (alike.is_formula(runs.from + place))
            runs.usual[place] = alike.reach(usual[place]);
    for (std::size_t index = runs.from; index < runs.end; ++index) {
        const std::size_t place = (index - runs.from) % period;
        if (alike.is_formula(index) && alike.reach_number(index) != usual[place])
            unusual.push_back({.span = index, .reach = alike.reach(alike.reach_number(index))});
    }
    return true;
}

/// Whether a stretch shares a run with any of `others`.
bool meets_any(const RunRepeats& runs, std::span<const RunRepeats> others)
{
    return std::ranges::any_of(
        others, [&](const RunRepeats& other) { return runs.from < other.end && other.from < runs.end; });
}

/// The stretches of runs that repeat in `spans`, and the formulas in them that reach otherwise, counted from
/// the first of `spans`.
RunRepeatsFound stretches_in(Pass& pass, InlineSpansView spans, FontRole font, double width)
{
    RunRepeatsFound result;
    const RunsAlike alike(pass, spans, font, width);
    // Each run is taken by the shortest period that repeats across it; a multiple of a period found repeats
    // where it does, and is not read through again.
    std::vector<RunRepeats> found;
    std::vector<std::size_t> periods;
    const auto look_for = [&](std::size_t period) {
        if (std::ranges::any_of(periods, [&](std::size_t shorter) { return period % shorter == 0; }))
            return;
        const std::vector<RunRepeats> of_period = stretches_of_period(spans, alike, period, 0, spans.size());
        if (of_period.empty())
            return;
        periods.push_back(period);
        // The stretches of one period meet where one gives way to the next, sharing a run or a few.
        const std::size_t of_shorter = found.size();
        for (const RunRepeats& runs : of_period)
            if (!meets_any(runs, std::span(found).first(of_shorter)))
                found.push_back(runs);
    };
    for (std::size_t period = 1; period <= kLongestPeriod; ++period)
        look_for(period);
    // A longer period is told by the distance at which runs recur alike, and read through as the short ones.
    std::vector<std::size_t> longer = longer_periods(alike, spans.size());
    std::ranges::sort(longer);
    for (const std::size_t period : longer)
        look_for(period);
    keep_longest(found);
    // A stretch in which many formulas reach otherwise is kept where they reach alike too.
    std::vector<RunRepeats>& kept = result.stretches;
    for (RunRepeats& runs : found) {
        if (note_reaches(alike, runs, result.unusual)) {
            kept.push_back(runs);
            continue;
        }
        const auto alike_in_reach = [&](std::size_t left, std::size_t right) {
            return alike.alike_in_reach(left, right);
        };
        for (RunRepeats part : stretches_of_period(spans, alike_in_reach, runs.period, runs.from, runs.end))
            if (note_reaches(alike, part, result.unusual))
                kept.push_back(part);
    }
    return result;
}

/// Keeps the longest of the stretches, and of the formulas that reach otherwise those in them, once each.
void keep_found(LineTable& table)
{
    keep_longest(table.run_repeats);
    // Stretches that meet share a run or a few, whose formulas both may note.
    std::vector<UnusualReach>& unusual = table.unusual_reaches;
    std::ranges::sort(unusual, {}, &UnusualReach::span);
    unusual.erase(std::ranges::unique(unusual, {}, &UnusualReach::span).begin(), unusual.end());
    keep_within(table.run_repeats, unusual);
}

}  // namespace

void find_run_repeats(Pass& pass, const Paragraph& paragraph, LineTable& table)
{
    table.run_repeats.clear();
    table.unusual_reaches.clear();
    const InlineSpansView spans = paragraph.spans;
    if (spans.size() < kFewestRuns)
        return;
    RunRepeatsFound found = stretches_in(pass, spans, paragraph.font, table.key.width);
    table.run_repeats = std::move(found.stretches);
    table.unusual_reaches = std::move(found.unusual);
    keep_found(table);
}

void find_run_repeats_written(Pass& pass, const Paragraph& paragraph, const RunsEdit& edit, LineTable& table)
{
    const InlineSpansView spans = paragraph.spans;
    const std::size_t from = edit.start.span;
    const std::size_t end = std::min(spans.size(), std::size_t{edit.end.span} + 1);
    if (end < from + kFewestRuns)
        return;
    RunRepeatsFound found =
        stretches_in(pass, spans.subspan(from, end - from), paragraph.font, table.key.width);
    // Those carried past the edit end where it began and begin where it ended.
    for (RunRepeats& runs : found.stretches) {
        runs.from += from;
        runs.end += from;
        if (!meets_any(runs, table.run_repeats))
            table.run_repeats.push_back(runs);
    }
    for (UnusualReach& formula : found.unusual) {
        formula.span += from;
        table.unusual_reaches.push_back(formula);
    }
    keep_found(table);
}

void carry_run_repeats(const LineTable& before, const RunsEdit& edit, LineTable& after)
{
    // The runs before the one the edit began in are those they were; so are those from the one it ended in,
    // which is alike the one before it only where the edit ended at its start, moved on among the runs.
    const std::size_t written = edit.start.span;
    const std::size_t unchanged = edit.end_before.span + (edit.end_before.byte > 0 ? 1 : 0);
    const std::ptrdiff_t moved =
        static_cast<std::ptrdiff_t>(edit.end.span) - static_cast<std::ptrdiff_t>(edit.end_before.span);
    const auto moved_on = [moved](std::size_t run) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(run) + moved);
    };
    std::vector<RunRepeats>& stretches = after.run_repeats;
    stretches.clear();
    const auto keep = [&stretches](const RunRepeats& runs) {
        if (runs.end >= runs.from + kFewestRepeatedRuns)
            stretches.push_back(runs);
    };
    for (const RunRepeats& runs : before.run_repeats) {
        RunRepeats head = runs;
        head.end = std::min(runs.end, written);
        keep(head);
        const std::size_t from = std::max(runs.from, unchanged);
        if (from >= runs.end)
            continue;
        // The places of the period are counted from the stretch's first run, which is now `from`.
        RunRepeats tail = runs;
        std::ranges::rotate(tail.usual.begin(),
                            tail.usual.begin() +
                                static_cast<std::ptrdiff_t>((from - runs.from) % runs.period),
                            tail.usual.begin() + static_cast<std::ptrdiff_t>(runs.period));
        tail.from = moved_on(from);
        tail.end = moved_on(runs.end);
        keep(tail);
    }
    // Letters typed all over a paragraph leave many stretches; the longest are kept.
    keep_longest(stretches);
    std::vector<UnusualReach>& unusual = after.unusual_reaches;
    unusual.clear();
    for (const UnusualReach& formula : before.unusual_reaches) {
        if (formula.span < written)
            unusual.push_back(formula);
        else if (formula.span >= unchanged)
            unusual.push_back({.span = moved_on(formula.span), .reach = formula.reach});
    }
    keep_within(stretches, unusual);
}

}  // namespace quorvel::flow
