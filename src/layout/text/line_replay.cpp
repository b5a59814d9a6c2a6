#include "layout/text/line_replay.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "layout/text/inline_objects.h"
#include "layout/text/known_runs.h"
#include "layout/text/line_flow.h"
#include "layout/text/paragraph_lines.h"

namespace quorvel::flow {
namespace {

/// Whether a replay of the pass may keep the lines it sets for the next, and take those the last kept: not
/// where it only measures, nor in a text that may hold a bare address, which a letter in a run before a line
/// may make reach into it.
bool keeps_lines(const Pass& pass, const LineTable& table)
{
    return !pass.scope.text_size && !pass.scope.glyph_reach && !table.marks_bare_addresses;
}

ReplayedBand::Key band_key(const Pass& pass, const LineTable& table, Column column)
{
    LineTable::Key breaks = table.key;
    breaks.stamp = 0;
    return {.breaks = breaks,
            .x = column.x,
            .line_align = pass.scope.line_align,
            .container = pass.scope.container,
            .table_depth = pass.scope.table_depth,
            .view = pass.request.view,
            .of_pages = pass.request.pages.has_value(),
            .math_font = pass.fonts.math_font()};
}

/// The first run whose text a line beginning in `span` reads: a note mark reads the run before its own.
std::uint32_t runs_read_from(std::uint32_t span)
{
    return span == 0 ? 0 : span - 1;
}

/// Whether a run's attributes are its source alone, as a formula's nearly always are: the source's own word
/// then stands for them all, so every other attribute is at its default, which is told without reading it.
bool holds_source_alone(const InlineSpan& span)
{
    return !span.attributes.at_defaults() && span.attributes.allocated_bytes() == 0 && !span.src().empty();
}

/// Whether the run of a formula or a picture reads as `kept` did but for its source: the line that read that
/// one puts out the same, but for the formula's box or the picture's source, where the box or the picture is
/// as large. Every field of the run but the source is compared, and but a picture's words, which stand for it
/// only in the document.
bool alike_but_source(const InlineSpan& span, const InlineSpan& kept)
{
    const bool picture = span.kind == InlineKind::Image;
    if (!((picture || span.kind == InlineKind::Math) && span.kind == kept.kind && span.role == kept.role &&
          span.marks == kept.marks && span.display == kept.display && span.width == kept.width &&
          span.height == kept.height && span.text == kept.text))
        return false;
    if (holds_source_alone(span) && holds_source_alone(kept))
        return true;
    return span.href() == kept.href() && span.rel() == kept.rel() && span.datetime() == kept.datetime() &&
           (picture || span.alt() == kept.alt()) && span.target() == kept.target();
}

/// The formula or the picture that a kept `line` put out of run `run`, where it is the next of `puts` from
/// `from` on; null where it put out none, and else `from` goes on past it.
template <typename Put>
const Put* put_of_run(const ReplayedBand::Line& line, const std::vector<Put>& puts, std::size_t& from,
                      std::size_t run)
{
    if (from >= puts.size() || line.run_of(puts[from]) != run)
        return nullptr;
    return &puts[from++];
}

/// Whether the formulas or pictures `puts` that a kept `line` put out are each of another of the `count`
/// runs from `first` on, in their order, as `put_of_run` takes them run by run.
template <typename Put>
bool puts_of_runs(const ReplayedBand::Line& line, const std::vector<Put>& puts, std::size_t first,
                  std::size_t count)
{
    for (std::size_t at = 0; at < puts.size(); ++at)
        if (line.run_of(puts[at]) < first || line.run_of(puts[at]) >= first + count ||
            (at > 0 && puts[at].span <= puts[at - 1].span))
            return false;
    return true;
}

/// What the replay before put out of each run, formulas or pictures, found by their runs: one that an edit
/// only moved on, as each of those of the lines after a letter that pushed a formula or a picture onto the
/// next line is, takes the box it was set in then, or the size it was shown at, rather than its source being
/// hashed and looked up again: where its run is the one kept, which shares its fields with the paragraph's
/// while no edit wrote it, the image cache answers as it did under the count of sizes the band was kept with.
/// Read in the order of the runs, as the lines are set, from where the last was found.
template <typename Put>
class KeptPuts {
public:
    using Of = std::vector<Put> ReplayedBand::Puts::*;

    KeptPuts(const ReplayedBand& kept, Of of, std::ptrdiff_t runs_moved, const SharedRuns& shared)
        : kept_(kept), of_(of), runs_moved_(runs_moved), shared_(shared)
    {
    }

    /// What the replay before put out of `span`, now run `run` of the paragraph; null where it put out
    /// nothing of that run there.
    const Put* find(std::size_t run, const InlineSpan& span)
    {
        const std::ptrdiff_t was = static_cast<std::ptrdiff_t>(run) - runs_moved_;
        const std::vector<ReplayedBand::Line>& lines = kept_.lines;
        if (was < 0 || lines.empty())
            return nullptr;
        const auto at = static_cast<std::uint32_t>(was);
        // What a line put out is of the runs from its first on, before the next line's first: the line is
        // the last that begins at or before the run. The runs asked for come in order, but for a line tried
        // and found not to read alike, which may have asked for runs past those of the next one tried.
        if (line_ >= lines.size() || lines[line_].span > at) {
            const auto after = std::ranges::partition_point(
                lines, [&](const ReplayedBand::Line& line) { return line.span <= at; });
            if (after == lines.begin())
                return nullptr;
            line_ = static_cast<std::size_t>(after - lines.begin()) - 1;
        }
        while (line_ + 1 < lines.size() && lines[line_ + 1].span <= at)
            ++line_;
        const ReplayedBand::Line& line = lines[line_];
        const std::vector<Put>& puts = (*line.puts).*of_;
        const auto put =
            std::ranges::partition_point(puts, [&](const Put& kept) { return line.run_of(kept) < at; });
        if (put == puts.end() || line.run_of(*put) != at)
            return nullptr;
        const std::size_t kept_run = line.runs_begin + (at - runs_read_from(line.span));
        // A run that lies in the chunk it was read from is the one kept.
        if (kept_run >= line.runs_end || (!shared_.hold(at, run, 1) && !(kept_.run(kept_run) == span)))
            return nullptr;
        return &*put;
    }

private:
    const ReplayedBand& kept_;
    Of of_;
    std::ptrdiff_t runs_moved_;
    const SharedRuns& shared_;
    std::size_t line_ = 0;
};

/// The formulas and pictures that the replay before put out, by their runs.
struct KeptObjects {
    KeptObjects(const ReplayedBand& kept, std::ptrdiff_t runs_moved, const SharedRuns& shared)
        : formulas(kept, &ReplayedBand::Puts::math, runs_moved, shared),
          pictures(kept, &ReplayedBand::Puts::images, runs_moved, shared)
    {
    }

    KeptPuts<PositionedMath> formulas;
    KeptPuts<PositionedImage> pictures;
};

/// A kept line found to put out what a line of this replay would.
struct Match {
    const ReplayedBand::Line* line = nullptr;
    std::ptrdiff_t shift = 0;
    bool runs_equal = true;  ///< Every run is as the kept line's, sources too.
};

/// Whether a formula or a picture that moved on to run `at` is as wide as the one the kept line put out
/// there, `set` or `shown`: a picture as large as it was shown where it moved from, or as the image cache
/// answers for it; a formula whose box, taken from where it moved from or set anew, is as wide, and goes to
/// `boxes`.
bool moved_object_fits(Pass& pass, KeptObjects& objects, const InlineSpan& span, std::size_t at, double width,
                       const PositionedMath* set, const PositionedImage* shown,
                       std::vector<std::shared_ptr<const MathBox>>& boxes)
{
    ++pass.caches.work.objects_weighed;
    if (shown) {
        // A remote picture stands for a thumbnail that only its drawing asks for.
        if (shown->thumb != 0)
            return false;
        const PositionedImage* moved = objects.pictures.find(at, span);
        const std::optional<Size> size = moved && moved->thumb == 0
                                             ? std::optional(Size{moved->w, moved->h})
                                             : answered_inline_image_size(pass, span, width);
        return size && size->w == shown->w && size->h == shown->h;
    }
    const PositionedMath* moved = objects.formulas.find(at, span);
    std::shared_ptr<const MathBox> box = moved ? moved->box : set_formula(pass, span).box;
    if (!box || box->width != set->box->width)
        return false;
    boxes.push_back(std::move(box));
    return true;
}

/// The run-by-run reading of `reads_alike`, of the kept runs from `kept_runs` on, which lie in the band's
/// copy of the paragraph's runs or in its own.
template <typename KeptRuns>
std::optional<bool> runs_read_alike(Pass& pass, KeptObjects& objects, KnownRuns& known,
                                    const Paragraph& paragraph, std::size_t from, double width,
                                    const ReplayedBand::Line& line, KeptRuns kept_runs,
                                    std::vector<std::shared_ptr<const MathBox>>& boxes)
{
    const std::size_t count = line.runs_end - line.runs_begin;
    const std::size_t kept_from = runs_read_from(line.span);
    const KnownStretch known_alike = known.stretch_of(from, count, kept_from);
    const auto unknown = [&](std::size_t run) { return !known_alike.holds(run); };
    const ReplayedBand::Puts& puts = *line.puts;
    bool equal = true;
    std::size_t formula = 0;
    std::size_t picture = 0;
    auto runs = paragraph.spans.begin() + static_cast<std::ptrdiff_t>(from);
    for (std::size_t run = 0; run < count; ++run, ++runs, ++kept_runs) {
        const InlineSpan& span = *runs;
        const InlineSpan& was = *kept_runs;
        const PositionedMath* const set = put_of_run(line, puts.math, formula, kept_from + run);
        const PositionedImage* const shown = put_of_run(line, puts.images, picture, kept_from + run);
        // A picture among runs known to read alike was weighed against the one kept when they were found,
        // and the image cache answers for both as it did then, under the count of sizes the band is kept
        // with: it is as large, whatever its source.
        if (shown && !unknown(run)) {
            equal = false;
            continue;
        }
        // A formula or a picture moved on reads another source where it stands: its run is compared but for
        // that once, rather than whole first.
        const bool moved_object = (span.kind == InlineKind::Math || span.kind == InlineKind::Image) &&
                                  span.kind == was.kind && span.src() != was.src();
        if (!moved_object) {
            if (unknown(run) && !(span == was))
                return std::nullopt;
            if (set)
                boxes.push_back(nullptr);
            continue;
        }
        if (unknown(run) && !alike_but_source(span, was))
            return std::nullopt;
        equal = false;
        if (!set && !shown) {
            // The run before the line's first is read only for its kind.
            if (run == 0 && line.span > 0)
                continue;
            return std::nullopt;
        }
        if (!moved_object_fits(pass, objects, span, from + run, width, set, shown, boxes))
            return std::nullopt;
    }
    if (formula != puts.math.size() || picture != puts.images.size())
        return std::nullopt;
    pass.caches.work.runs_compared += count - known_alike.size();
    // The run before the line's first was read for its kind alone, and its picture not weighed: the line
    // before, which holds it, tells whether it reads alike.
    const std::size_t weighed_from = line.span > 0 ? from + 1 : from;
    if (known_alike.distance != 0 && known_alike.size() < count && weighed_from < from + count)
        known.note_found(weighed_from, from + count, known_alike.distance);
    return equal;
}

/// Whether the runs that `entry` reads, from `from` on, in lines of `width`, read as those of the kept
/// `line`: equal, or formulas whose boxes are as wide as those kept and pictures whose files the image cache
/// answered for as large, each of which is one character of that width to the line, so that the line's
/// glyphs stand where the kept ones do. The boxes of such formulas go to `boxes`, one for each formula the
/// kept line put out, null where the kept one stands: a formula that only moved takes the box the replay
/// before set it in, and a picture that only moved is as large as it was shown then; `boxes` is left empty
/// where the runs are those the kept line read, as `shared` tells. Answers null where they do not read alike,
/// and else whether they are equal.
std::optional<bool> reads_alike(Pass& pass, const ReplayedBand& kept, KeptObjects& objects, KnownRuns& known,
                                const Paragraph& paragraph, std::size_t from, double width,
                                const ReplayedBand::Line& line,
                                std::vector<std::shared_ptr<const MathBox>>& boxes)
{
    const std::size_t count = line.runs_end - line.runs_begin;
    if (from + count > paragraph.spans.size())
        return std::nullopt;
    boxes.clear();
    // The kept formulas and pictures are in the order of their runs, and the runs of the line in that of the
    // paragraph.
    const std::size_t kept_from = runs_read_from(line.span);
    // Runs that still lie where the kept line read them are equal without being read, and each formula
    // keeps its box: none is given.
    if (known.shared.hold(kept_from, from, count)) {
        ++pass.caches.work.lines_put_again_unread;
        return puts_of_runs(line, line.puts->math, kept_from, count) &&
                       puts_of_runs(line, line.puts->images, kept_from, count)
                   ? std::optional(true)
                   : std::nullopt;
    }
    if (kept.source.empty())
        return runs_read_alike(pass, objects, known, paragraph, from, width, line,
                               kept.runs.begin() + static_cast<std::ptrdiff_t>(line.runs_begin), boxes);
    return runs_read_alike(pass, objects, known, paragraph, from, width, line,
                           kept.source.begin() + static_cast<std::ptrdiff_t>(line.runs_begin), boxes);
}

/// The line that the last replay kept at run `span` and `offset`, as long and ending alike as `entry`.
const ReplayedBand::Line* kept_at(const ReplayedBand& kept, const LineTable::Entry& entry,
                                  std::ptrdiff_t span)
{
    if (span < 0 || (span == 0) != (entry.place.span == 0))
        return nullptr;
    const auto found = std::ranges::lower_bound(
        kept.lines, std::pair(static_cast<std::uint32_t>(span), entry.place.offset), {},
        [](const ReplayedBand::Line& line) { return std::pair(line.span, line.offset); });
    if (found == kept.lines.end() || found->span != static_cast<std::uint32_t>(span) ||
        found->offset != entry.place.offset || found->extent.length != entry.extent.length ||
        found->extent.ending != entry.extent.ending || found->extent.even != entry.extent.even)
        return nullptr;
    return &*found;
}

/// The line that the last replay kept on `baseline`, if any.
const ReplayedBand::Line* kept_on(const ReplayedBand& kept, double baseline)
{
    const auto found = std::ranges::lower_bound(kept.lines, baseline, {}, &ReplayedBand::Line::baseline);
    return found == kept.lines.end() || found->baseline != baseline ? nullptr : &*found;
}

/// The line that the last replay kept and that puts out what `entry` would, its runs `shift` on from where
/// they were then, tried with each shift in turn, then with the line kept at the same depth, then with a few
/// others alike: a letter that pushes a formula onto the next line makes every later line begin a formula
/// before where the kept line at its depth began, and among formulas of one width read as it did.
Match kept_line(Pass& pass, const ReplayedBand& kept, KeptObjects& objects, KnownRuns& known,
                const Paragraph& paragraph, const LineTable::Entry& entry, double baseline, double width,
                std::initializer_list<std::ptrdiff_t> shifts,
                std::vector<std::shared_ptr<const MathBox>>& boxes)
{
    const auto span = static_cast<std::ptrdiff_t>(entry.place.span);
    const std::size_t from = runs_read_from(entry.place.span);
    for (const std::ptrdiff_t shift : shifts) {
        if (const ReplayedBand::Line* line = kept_at(kept, entry, span - shift))
            if (const std::optional<bool> equal =
                    reads_alike(pass, kept, objects, known, paragraph, from, width, *line, boxes))
                return {line, shift, *equal};
    }
    const auto tried = [&](const ReplayedBand::Line& line) {
        const std::ptrdiff_t shift = span - static_cast<std::ptrdiff_t>(line.span);
        return std::ranges::find(shifts, shift) != shifts.end();
    };
    const auto take = [&](const ReplayedBand::Line& line) -> Match {
        const std::ptrdiff_t shift = span - static_cast<std::ptrdiff_t>(line.span);
        if (&line != kept_at(kept, entry, span - shift))
            return {};
        const std::optional<bool> equal =
            reads_alike(pass, kept, objects, known, paragraph, from, width, line, boxes);
        return equal ? Match{&line, shift, *equal} : Match{};
    };
    const ReplayedBand::Line* at_depth = kept_on(kept, baseline);
    if (at_depth && !tried(*at_depth))
        if (const Match match = take(*at_depth); match.line)
            return match;
    // Where the runs repeat, as display formulas between words do, a line out of phase with the one at its
    // depth may read as another line of the band did, one that begins as far into a run and is as long: the
    // first two such are tried.
    constexpr int kMostTried = 2;
    int others = 0;
    for (const ReplayedBand::Line& line : kept.lines) {
        if (&line == at_depth || line.offset != entry.place.offset ||
            line.extent.length != entry.extent.length || tried(line))
            continue;
        if (const Match match = take(line); match.line)
            return match;
        if (++others == kMostTried)
            break;
    }
    return {};
}

/// How far each of `glyphs`, set on `baseline`, is raised, written over its place down the page, each one of
/// the raises that `chars` were read with, as the setter put it: a glyph is moved to a new baseline as the
/// setter would set it there. False where a glyph stands where no raise, or more than one, would put it.
bool keep_raises(std::span<PositionedGlyph> glyphs, std::span<const TextChar> chars, double baseline)
{
    // A line of note marks has a raise or two: one for the marks and one for the commas between them.
    std::vector<double> raises{0.0};
    for (const TextChar& ch : chars)
        if (ch.raise != 0 && ch.raise != raises.back() && std::ranges::find(raises, ch.raise) == raises.end())
            raises.push_back(ch.raise);
    for (PositionedGlyph& glyph : glyphs) {
        const auto stands = [&](double raise) { return baseline - raise == glyph.y; };
        const auto raise = std::ranges::find_if(raises, stands);
        if (raise == raises.end() || std::any_of(raise + 1, raises.end(), stands))
            return false;
        glyph.y = *raise;
    }
    return true;
}

/// Where a line began in the pass's output: its first glyph, formula and picture.
struct PutFrom {
    std::size_t glyphs = 0;
    std::size_t math = 0;
    std::size_t images = 0;
};

/// Keeps a line just put out, as the glyphs, formulas and pictures from `from` on in the pass's output,
/// where all it put out is its own and stands on its baseline or raised from it as its characters were.
void keep_line(ReplayedBand& band, const Pass& pass, const Paragraph& paragraph,
               const LineTable::Entry& entry, double baseline, std::span<const TextChar> chars,
               const PutFrom& from)
{
    if (chars.empty())
        return;
    // Its runs are compared whole with the next replay's, so a line of a long run is set anew, as cheaply.
    // They are read in order, through one iterator, which finds the chunk of the runs that holds each once.
    constexpr std::size_t kLongestRunKept = 256;
    const std::size_t first_run = runs_read_from(entry.place.span);
    const std::size_t end_run = std::min<std::size_t>(chars.back().span + 1, paragraph.spans.size());
    if (end_run <= chars.back().span)
        return;
    const auto runs_from = paragraph.spans.begin() + static_cast<std::ptrdiff_t>(first_run);
    const auto runs_end = paragraph.spans.begin() + static_cast<std::ptrdiff_t>(end_run);
    // A note mark puts out the glyphs of its own run's key alone, and reads the run before it only for its
    // kind, which the line's runs hold from that one on: its line is kept as any other.
    for (auto run = runs_from; run != runs_end; ++run)
        if (run->text.size() > kLongestRunKept || run->src().size() > kLongestRunKept)
            return;
    const std::span<const PositionedGlyph> put{
        pass.out->glyphs.begin() + static_cast<std::ptrdiff_t>(from.glyphs), pass.out->glyphs.end()};
    const std::span<const PositionedMath> set{pass.out->math.begin() + static_cast<std::ptrdiff_t>(from.math),
                                              pass.out->math.end()};
    const std::span<const PositionedImage> shown{
        pass.out->images.begin() + static_cast<std::ptrdiff_t>(from.images), pass.out->images.end()};
    // A link is numbered in the layout's order, and is not the line's own.
    if (!std::ranges::all_of(put, [](const PositionedGlyph& glyph) { return glyph.link == 0; }) ||
        !std::ranges::all_of(set, [&](const PositionedMath& formula) { return formula.y == baseline; }))
        return;
    auto puts = std::make_shared<ReplayedBand::Puts>();
    puts->glyphs.assign(put.begin(), put.end());
    if (!keep_raises(puts->glyphs, chars, baseline))
        return;
    ReplayedBand::Line line{.span = entry.place.span,
                            .offset = entry.place.offset,
                            .extent = entry.extent,
                            .baseline = baseline,
                            .runs_begin = static_cast<std::uint32_t>(band.runs.size()),
                            .runs_end = static_cast<std::uint32_t>(band.runs.size() + (end_run - first_run))};
    // The runs of a band that keeps the paragraph's are read there.
    if (band.source.empty()) {
        band.runs.insert(band.runs.end(), runs_from, runs_end);
    } else {
        line.runs_begin = static_cast<std::uint32_t>(first_run);
        line.runs_end = static_cast<std::uint32_t>(end_run);
    }
    puts->math.assign(set.begin(), set.end());
    // Its pictures are kept without their strings, which their runs and the request give again.
    for (const PositionedImage& image : shown) {
        PositionedImage& kept = puts->images.emplace_back(image);
        kept.src = std::string();
        kept.base = SharedString();
    }
    band.pictures += puts->images.size();
    line.puts = std::move(puts);
    band.lines.push_back(std::move(line));
}

/// Puts out again what the pictures of a line kept and put out `again` showed, on its baseline, each of the
/// run it now stands for. The line's runs, as the band now keeps them where it copies them, are `runs`, and
/// give each picture its source without finding its run among the paragraph's.
void show_again(Pass& pass, const Paragraph& paragraph, const ReplayedBand::Line& again,
                std::span<const InlineSpan> runs)
{
    std::vector<PositionedImage>& images = pass.out->images;
    const std::vector<PositionedImage>& shown = again.puts->images;
    const std::size_t first = images.size();
    images.insert(images.end(), shown.begin(), shown.end());
    const std::size_t runs_from = runs_read_from(again.span);
    for (auto image = images.begin() + static_cast<std::ptrdiff_t>(first); image != images.end(); ++image) {
        // As the line's setting places it, from its height above the baseline.
        image->y = again.baseline - image->h;
        image->span = static_cast<std::uint32_t>(again.run_of(*image));
        const std::size_t in_line = image->span - runs_from;
        image->src = image->span >= runs_from && in_line < runs.size() ? runs[in_line].src()
                                                                       : paragraph.spans[image->span].src();
        image->base = pass.image_base;
    }
}

/// What a kept line put out, with the formulas in the boxes of `boxes` where one is given: the same where
/// none is, shared.
std::shared_ptr<const ReplayedBand::Puts>
puts_with_boxes(const ReplayedBand::Line& line, std::span<const std::shared_ptr<const MathBox>> boxes)
{
    if (std::ranges::none_of(boxes, [](const std::shared_ptr<const MathBox>& box) { return box != nullptr; }))
        return line.puts;
    auto puts = std::make_shared<ReplayedBand::Puts>(*line.puts);
    for (std::size_t at = 0; at < puts->math.size(); ++at)
        if (const std::shared_ptr<const MathBox>& box = boxes[at])
            puts->math[at].box = box;
    return puts;
}

/// Puts out again what a kept line put out, on `baseline`, its runs `shift` on from where they were, its
/// formulas in the boxes of `boxes` where one is given (none at all where each keeps its own), and its
/// pictures those of the runs it now holds. The band keeps what the line put out as the kept one holds it,
/// shared, its runs moved on by as many.
void put_again(Pass& pass, const Paragraph& paragraph, ReplayedBand& band, const ReplayedBand& kept,
               const ReplayedBand::Line& line, double baseline, std::ptrdiff_t shift, bool runs_equal,
               std::span<const std::shared_ptr<const MathBox>> boxes)
{
    ReplayedBand::Line again = line;
    again.span = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(line.span) + shift);
    again.baseline = baseline;
    again.moved = line.moved + shift;
    again.puts = puts_with_boxes(line, boxes);
    const std::uint32_t run_count = line.runs_end - line.runs_begin;
    again.runs_begin =
        static_cast<std::uint32_t>(band.source.empty() ? band.runs.size() : runs_read_from(again.span));
    again.runs_end = again.runs_begin + run_count;
    // A band that keeps the paragraph's runs reads the line's there; else they are copied, those kept where
    // they are equal to the paragraph's.
    if (band.source.empty() && runs_equal && kept.source.empty()) {
        band.runs.insert(band.runs.end(), kept.runs.begin() + line.runs_begin,
                         kept.runs.begin() + line.runs_end);
    } else if (band.source.empty()) {
        const auto runs_from =
            paragraph.spans.begin() + static_cast<std::ptrdiff_t>(runs_read_from(again.span));
        band.runs.insert(band.runs.end(), runs_from, runs_from + run_count);
    }
    const ReplayedBand::Puts& puts = *again.puts;
    // Each glyph keeps its raise, from which it stands above the new baseline.
    std::vector<PositionedGlyph>& glyphs = pass.out->glyphs;
    const std::size_t first_glyph = glyphs.size();
    glyphs.insert(glyphs.end(), puts.glyphs.begin(), puts.glyphs.end());
    for (auto glyph = glyphs.begin() + static_cast<std::ptrdiff_t>(first_glyph); glyph != glyphs.end();
         ++glyph) {
        glyph->y = baseline - glyph->y;
        // A mark at a cut line's end stands for no run.
        if (glyph->node != 0)
            glyph->span = static_cast<std::uint32_t>(again.run_of(*glyph));
    }
    std::vector<PositionedMath>& math = pass.out->math;
    const std::size_t first_formula = math.size();
    math.insert(math.end(), puts.math.begin(), puts.math.end());
    for (auto formula = math.begin() + static_cast<std::ptrdiff_t>(first_formula); formula != math.end();
         ++formula) {
        formula->y = baseline;
        formula->span = static_cast<std::uint32_t>(again.run_of(*formula));
    }
    const std::span<const InlineSpan> runs =
        band.source.empty()
            ? std::span<const InlineSpan>{band.runs.begin() + again.runs_begin, band.runs.end()}
            : std::span<const InlineSpan>{};
    show_again(pass, paragraph, again, runs);
    band.pictures += puts.images.size();
    band.lines.push_back(std::move(again));
}

/// The lines of the table that stand in the band, `[first, end)`.
struct LinesInBand {
    std::size_t first = 0;
    std::size_t end = 0;
};

LinesInBand lines_in_band(const Pass& pass, const LineStack& stack, const LineTable::Lines& lines)
{
    // The lines stand in order down the page, so those in the band are found by halving. Each reaches as
    // far above and below as its formulas do, to the last bit as breaking it finds, so that the lines set
    // are those a breaking of the whole paragraph sets.
    const LayoutViewport& band = pass.scope.viewport;
    const std::size_t first = lines.partition_point([&](const LineTable::Entry& entry) {
        const double baseline = baseline_at(stack.top(), entry.top + entry.above, stack.font());
        return baseline + entry.below + stack.pitch() >= band.band_top();
    });
    const std::size_t end = std::max(first, lines.partition_point([&](const LineTable::Entry& entry) {
        return stack.top() + (entry.top + entry.above) - entry.above > band.band_bottom();
    }));
    return {first, end};
}

/// What a replay keeps of the lines it sets, and what it may put out again of the replay before.
struct Keeping {
    bool keeps = false;
    /// The lines that the replay before kept, where it was of this paragraph as set in the same look and
    /// place.
    const ReplayedBand* kept = nullptr;
    ReplayedBand replayed;
    /// How many runs an edit took out (below 0) or put in before the kept lines: their runs have moved on
    /// by as many, which is tried after the shift of the line before.
    std::ptrdiff_t runs_moved = 0;
    KnownRuns known;
};

Keeping keeping_for(Pass& pass, const Paragraph& paragraph, LineStack& stack, const LineTable& table)
{
    Keeping keeping{.keeps = keeps_lines(pass, table)};
    const ReplayedBand::Key key = keeping.keeps ? band_key(pass, table, stack.column()) : ReplayedBand::Key{};
    keeping.kept = keeping.keeps ? pass.caches.replayed_bands.find(key) : nullptr;
    keeping.replayed = ReplayedBand{.key = key, .paragraph_runs = paragraph.spans.size()};
    if (keeping.keeps && paragraph.own_runs && paragraph.own_runs->size() == paragraph.spans.size())
        keeping.replayed.source = *paragraph.own_runs;
    if (const ReplayedBand* kept = keeping.kept) {
        // The band holds about as much from one letter to the next.
        keeping.replayed.lines.reserve(kept->lines.size());
        if (keeping.replayed.source.empty())
            keeping.replayed.runs.reserve(kept->runs.size());
        // A view of many pictures puts them out line by line, each copied on at every growth of the
        // layout's pictures, strings and all, where room made once for as many as the band held copies
        // none.
        std::vector<PositionedImage>& images = pass.out->images;
        if (const std::size_t wanted = images.size() + kept->pictures; wanted > images.capacity())
            images.reserve(std::max(wanted, 2 * images.capacity()));
        keeping.runs_moved = static_cast<std::ptrdiff_t>(paragraph.spans.size()) -
                             static_cast<std::ptrdiff_t>(kept->paragraph_runs);
        keeping.known.shared = shared_runs(*kept, paragraph);
        keeping.known.alike = alike_now(*kept, keeping.known.shared);
    }
    return keeping;
}

/// Sets the lines of `table` in the band again, and lends the result the starts of those above it; answers
/// the end of the lines set.
std::size_t replay_band(Pass& pass, const Paragraph& paragraph, LineStack& stack, const LineTable& table,
                        const std::shared_ptr<const LineTable::Lines>& lent)
{
    const LineTable::Lines& lines = table.lines;
    const LinesInBand in_band = lines_in_band(pass, stack, lines);
    stack.keep_line_starts(lent, 0, in_band.first);
    LentText text(pass);
    LineSetter setter(pass, paragraph, text.objects, table.links);
    // A line that an edit left as it was is put out again from the replay before rather than read and set
    // anew.
    Keeping keeping = keeping_for(pass, paragraph, stack, table);
    std::ptrdiff_t shift = 0;
    std::vector<std::shared_ptr<const MathBox>> boxes;
    const double width = stack.column().width;
    std::optional<KeptObjects> kept_objects;
    if (keeping.kept)
        kept_objects.emplace(*keeping.kept, keeping.runs_moved, keeping.known.shared);
    lines.each(in_band.first, in_band.end, [&](const LineTable::Entry& entry) {
        stack.move_to(0, entry.top + entry.above);
        const double baseline = stack.baseline();
        if (keeping.kept) {
            if (const Match match = kept_line(pass, *keeping.kept, *kept_objects, keeping.known, paragraph,
                                              entry, baseline, width, {shift, keeping.runs_moved}, boxes);
                match.line) {
                put_again(pass, paragraph, keeping.replayed, *keeping.kept, *match.line, baseline,
                          match.shift, match.runs_equal, boxes);
                shift = match.shift;
                ++pass.caches.work.lines_put_again;
                return;
            }
        }
        const PutFrom from{.glyphs = pass.out->glyphs.size(),
                           .math = pass.out->math.size(),
                           .images = pass.out->images.size()};
        const std::size_t links = pass.out->links.size();
        // A picture whose file has not answered yet is set again once it has.
        const std::size_t unsettled = pass.unsettled;
        text.chars.clear();
        read_text(pass, paragraph, width, text, entry.place, entry.extent.length);
        setter.set({text.chars, entry.first, entry.extent.ending, stack.column(), baseline});
        if (keeping.keeps && pass.out->links.size() == links && pass.unsettled == unsettled)
            keep_line(keeping.replayed, pass, paragraph, entry, baseline, text.chars, from);
    });
    if (keeping.keeps) {
        keeping.replayed.alike = alike_kept(keeping.replayed, keeping.known);
        pass.caches.replayed_bands.keep(std::move(keeping.replayed));
    }
    return in_band.end;
}

}  // namespace

double replay_lines(Pass& pass, const Paragraph& paragraph, LineStack& stack, const LineTable& table)
{
    const auto lent = std::make_shared<const LineTable::Lines>(table.lines);
    const std::size_t end = replay_band(pass, paragraph, stack, table, lent);
    stack.keep_line_starts(lent, end, table.lines.size());
    stack.move_to(0, table.end);
    return stack.finish();
}

std::optional<double> replay_lines_to_band(Pass& pass, const Paragraph& paragraph, LineStack& stack,
                                           const LineTable& table, const TableFrontier& frontier)
{
    const LineTable::Lines& lines = table.lines;
    const std::size_t below = lines_in_band(pass, stack, lines).end;
    // The rest is left from the first line wholly below the band, as a placing down to there leaves it: one
    // of the table's, or the one it stops before.
    const TextPlace next = below < lines.size() ? lines[below].place : frontier.next;
    const double depth = below < lines.size() ? lines[below].top : frontier.depth;
    if (below == lines.size() && (frontier.ended || stack.top() + depth <= pass.scope.viewport.band_bottom()))
        return std::nullopt;
    const auto lent = std::make_shared<const LineTable::Lines>(lines);
    const std::size_t end = replay_band(pass, paragraph, stack, table, lent);
    stack.move_to(end, depth);
    leave_rest_below_band(pass, paragraph, stack, next, Tail::LeftBelowBand);
    return stack.finish();
}

}  // namespace quorvel::flow
