#include "layout/glyph_index.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <numeric>
#include <ranges>
#include <span>
#include <utility>

#include "foundation/dealt_order.h"
#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

// Glyphs are told apart by their bytes, which must then be all of their members: the word of the code
// point, its marks and role, x, y, the advance, the node, the word of the span and the line end, the
// offset, the word of the link and the kind, and the colour.
static_assert(sizeof(PositionedGlyph) == sizeof(std::uint32_t) + sizeof(float) + sizeof(double) +
                                             sizeof(float) + 4 * sizeof(std::uint32_t) + sizeof(Rgba));
static_assert(offsetof(PositionedGlyph, role) == 3 && offsetof(PositionedGlyph, x) == 4 &&
              offsetof(PositionedGlyph, offset) == 28 && offsetof(PositionedGlyph, kind) == 35);

bool same_bytes(const PositionedGlyph& one, const PositionedGlyph& other)
{
    return std::memcmp(&one, &other, sizeof(PositionedGlyph)) == 0;
}

/// Whether two glyphs draw alike: all their bytes are the same but those of the number of their run and of
/// their place in it, which share their word with the line end. Read a word at a time, as the glyphs of a
/// band are each compared once.
[[gnu::always_inline]] inline bool draws_alike(const PositionedGlyph& one, const PositionedGlyph& other)
{
    constexpr std::size_t kRunWord = offsetof(PositionedGlyph, offset) / sizeof(std::uint64_t);
    static_assert(sizeof(PositionedGlyph) == 5 * sizeof(std::uint64_t) &&
                  offsetof(PositionedGlyph, offset) - sizeof(std::uint32_t) ==
                      kRunWord * sizeof(std::uint64_t));
    const auto word = [](const PositionedGlyph& glyph, std::size_t at) {
        std::uint64_t value = 0;
        std::memcpy(&value, reinterpret_cast<const unsigned char*>(&glyph) + at * sizeof value, sizeof value);
        return value;
    };
    return word(one, 0) == word(other, 0) && word(one, 1) == word(other, 1) &&
           word(one, 2) == word(other, 2) && word(one, 4) == word(other, 4) && one.line_end == other.line_end;
}

constexpr std::size_t kCompareBlock = 64;

/// How many lines a look for the glyphs in a band reads, for each glyph it finds there, rather than sort
/// the glyphs' numbers: a sort takes some tens of steps for each.
constexpr std::size_t kLinesReadPerGlyphSorted = 4;

/// How many glyphs from the start of both are the same; whole blocks are compared at once.
std::size_t common_head(std::span<const PositionedGlyph> one, std::span<const PositionedGlyph> other)
{
    const std::size_t most = std::min(one.size(), other.size());
    std::size_t same = 0;
    while (same + kCompareBlock <= most &&
           std::memcmp(&one[same], &other[same], kCompareBlock * sizeof(PositionedGlyph)) == 0)
        same += kCompareBlock;
    while (same < most && same_bytes(one[same], other[same]))
        ++same;
    return same;
}

/// How many glyphs, up to `most`, from the end of both are the same.
std::size_t common_tail(std::span<const PositionedGlyph> one, std::span<const PositionedGlyph> other,
                        std::size_t most)
{
    std::size_t same = 0;
    while (same + kCompareBlock <= most &&
           std::memcmp(&one[one.size() - same - kCompareBlock], &other[other.size() - same - kCompareBlock],
                       kCompareBlock * sizeof(PositionedGlyph)) == 0)
        same += kCompareBlock;
    while (same < most && same_bytes(one[one.size() - 1 - same], other[other.size() - 1 - same]))
        ++same;
    return same;
}

/// Runs of glyphs that share a key: a baseline or a node, which cut all the glyphs into runs, or being part
/// of a link, which leaves out the glyphs of none.
template <typename Key>
class Runs {
public:
    /// Writes the runs into the room of `room`.
    Runs(std::span<const PositionedGlyph> glyphs, Key key, std::vector<GlyphRun> room = {})
        : glyphs_(glyphs), key_(key), runs_(std::move(room))
    {
        runs_.clear();
    }

    void read(std::uint32_t first, std::uint32_t end)
    {
        std::uint32_t number = first;
        while (number < end) {
            const PositionedGlyph& glyph = glyphs_[number];
            if (!key_.counts(glyph)) {
                ++number;
                continue;
            }
            // Each glyph after the first of a run is compared with that one alone, as the run's key.
            std::uint32_t run_end = number + 1;
            while (run_end < end && key_.counts(glyphs_[run_end]) && key_.same(glyph, glyphs_[run_end]))
                ++run_end;
            take({glyph.node, number, run_end});
            number = run_end;
        }
    }

    /// Reads the glyph after those read so far, as `read` does, for a reading of several indexes in one walk.
    void read_next(std::uint32_t number)
    {
        const PositionedGlyph& glyph = glyphs_[number];
        if (!key_.counts(glyph))
            return;
        if (!runs_.empty() && runs_.back().end == number && key_.same(glyphs_[runs_.back().first], glyph))
            ++runs_.back().end;
        else
            runs_.push_back({glyph.node, number, number + 1});
    }

    /// Counts the runs that the glyph after those counted so far begins.
    void count_next(std::uint32_t number)
    {
        const PositionedGlyph& glyph = glyphs_[number];
        if (!key_.counts(glyph)) {
            counted_head_ = nullptr;
            return;
        }
        if (!counted_head_ || !key_.same(*counted_head_, glyph)) {
            counted_head_ = &glyph;
            ++counted_;
        }
    }

    /// Makes room for the runs counted, as `add` would once the room is full.
    void make_room_for_counted()
    {
        if (counted_ > runs_.capacity())
            runs_.reserve(counted_ + counted_ / kSpareShare);
    }

    /// Whether the room holds as many runs as there are glyphs, more than any reading can make.
    bool has_room_for_every_glyph() const { return runs_.capacity() >= glyphs_.size(); }

    std::vector<GlyphRun> take_runs() && { return std::move(runs_); }

    /// Takes a run over as it is but for its place, joining it to the run before where a reading would.
    void take(GlyphRun run)
    {
        if (!runs_.empty() && runs_.back().end == run.first &&
            key_.same(glyphs_[runs_.back().first], glyphs_[run.first]))
            runs_.back().end = run.end;
        else
            add(run);
    }

    /// The runs of `earlier` over the glyphs that `kinship` says are also this layout's, and a reading of
    /// the rest.
    std::vector<GlyphRun> rebuilt(const std::vector<GlyphRun>& earlier, std::size_t earlier_glyphs,
                                  const GlyphKinship& kinship) &&
    {
        const auto in_head = [&](const GlyphRun& run) { return run.end <= kinship.head; };
        const auto head_end = std::ranges::find_if_not(earlier, in_head);
        runs_.assign(earlier.begin(), head_end);
        const auto tail_start = std::ranges::find_if(head_end, earlier.end(), [&](const GlyphRun& run) {
            return run.first >= earlier_glyphs - kinship.tail;
        });
        const std::uint32_t shift = static_cast<std::uint32_t>(glyphs_.size() - earlier_glyphs);
        const std::uint32_t read_from =
            head_end == earlier.end() ? kinship.head : std::min(head_end->first, kinship.head);
        const auto read_to = static_cast<std::uint32_t>(
            tail_start == earlier.end() ? glyphs_.size() : tail_start->first + shift);
        read(std::max(read_from, runs_.empty() ? 0 : runs_.back().end), read_to);
        for (auto run = tail_start; run != earlier.end(); ++run)
            take({run->node, run->first + shift, run->end + shift});
        return std::move(runs_);
    }

    std::vector<GlyphRun> read_all() &&
    {
        read(0, static_cast<std::uint32_t>(glyphs_.size()));
        return std::move(runs_);
    }

private:
    static constexpr std::size_t kSpareShare = 16;

    /// Where the room is full, makes room for as many runs as the glyphs from `run` on hold, counted, and a
    /// little more for the layouts after it, rather than doubled: a table squeezed to a character a line has
    /// a line for every glyph, hundreds of thousands of them, and room grown to them would hold up to twice
    /// as many.
    void add(GlyphRun run)
    {
        if (runs_.size() == runs_.capacity()) {
            const std::size_t needed = runs_.size() + runs_from(run.first);
            runs_.reserve(needed + needed / kSpareShare);
        }
        runs_.push_back(run);
    }

    std::size_t runs_from(std::uint32_t first) const
    {
        std::size_t runs = 0;
        const PositionedGlyph* head = nullptr;
        for (std::size_t number = first; number < glyphs_.size(); ++number) {
            const PositionedGlyph& glyph = glyphs_[number];
            if (!key_.counts(glyph)) {
                head = nullptr;
                continue;
            }
            if (!head || !key_.same(*head, glyph)) {
                head = &glyph;
                ++runs;
            }
        }
        return std::max<std::size_t>(runs, 1);
    }

    std::span<const PositionedGlyph> glyphs_;
    Key key_;
    std::vector<GlyphRun> runs_;
    const PositionedGlyph* counted_head_ = nullptr;
    std::size_t counted_ = 0;
};

struct ByBaseline {
    static bool counts(const PositionedGlyph&) { return true; }
    static bool same(const PositionedGlyph& one, const PositionedGlyph& other) { return one.y == other.y; }
};

struct ByNode {
    static bool counts(const PositionedGlyph&) { return true; }
    static bool same(const PositionedGlyph& one, const PositionedGlyph& other)
    {
        return one.node == other.node;
    }
};

struct OfLinks {
    static bool counts(const PositionedGlyph& glyph) { return glyph.kind == InlineKind::Link; }
    static bool same(const PositionedGlyph&, const PositionedGlyph&) { return true; }
};

struct OfFootnoteRefs {
    static bool counts(const PositionedGlyph& glyph) { return glyph.kind == InlineKind::FootnoteRef; }
    static bool same(const PositionedGlyph&, const PositionedGlyph&) { return true; }
};

/// Reads every index of a layout in one walk of its glyphs, and where their room may be short, counts
/// them in one walk before: the pages of a long document hold hundreds of megabytes of glyphs, which a walk
/// for each index would read from memory again and again.
void read_every_index(LayoutResult& layout)
{
    Runs<ByBaseline> lines(layout.glyphs, {}, std::move(layout.lines));
    Runs<ByNode> nodes(layout.glyphs, {}, std::move(layout.node_runs));
    Runs<OfLinks> links(layout.glyphs, {}, std::move(layout.link_runs));
    Runs<OfFootnoteRefs> refs(layout.glyphs, {}, std::move(layout.footnote_ref_runs));
    const auto glyphs = static_cast<std::uint32_t>(layout.glyphs.size());
    if (!lines.has_room_for_every_glyph() || !nodes.has_room_for_every_glyph() ||
        !links.has_room_for_every_glyph() || !refs.has_room_for_every_glyph()) {
        for (std::uint32_t number = 0; number < glyphs; ++number) {
            lines.count_next(number);
            nodes.count_next(number);
            links.count_next(number);
            refs.count_next(number);
        }
        lines.make_room_for_counted();
        nodes.make_room_for_counted();
        links.make_room_for_counted();
        refs.make_room_for_counted();
    }
    for (std::uint32_t number = 0; number < glyphs; ++number) {
        lines.read_next(number);
        nodes.read_next(number);
        links.read_next(number);
        refs.read_next(number);
    }
    layout.lines = std::move(lines).take_runs();
    layout.node_runs = std::move(nodes).take_runs();
    layout.link_runs = std::move(links).take_runs();
    layout.footnote_ref_runs = std::move(refs).take_runs();
}

/// The runs of `layout`, taken over from `earlier` where their kinship allows and written into the room of
/// the layout's own `runs`.
template <typename Key>
std::vector<GlyphRun> runs_of(const LayoutResult& earlier, LayoutResult& layout,
                              std::vector<GlyphRun> LayoutResult::*runs)
{
    Runs<Key> reader(layout.glyphs, Key{}, std::move(layout.*runs));
    return std::move(reader).rebuilt(earlier.*runs, earlier.glyphs.size(), layout.kinship);
}

bool is_indexed(const LayoutResult& layout)
{
    const std::size_t lined = layout.lines.empty() ? 0 : layout.lines.back().end;
    return lined == layout.glyphs.size() &&
           (layout.glyph_order.empty() || layout.glyph_order.size() == layout.glyphs.size());
}

/// Where a line start stands in its node's text.
std::pair<std::uint32_t, std::uint32_t> text_place(const LineStart& start)
{
    return {start.span, start.offset};
}

/// Where the node changes or the places stop rising, as they rise through each paragraph's lines.
std::vector<GlyphRun> line_start_runs(const std::vector<LineStart>& starts, std::vector<GlyphRun> room)
{
    std::vector<GlyphRun> runs = std::move(room);
    runs.clear();
    for (std::uint32_t number = 0; number < starts.size(); ++number) {
        const LineStart& start = starts[number];
        const bool goes_on = number > 0 && starts[number - 1].node == start.node &&
                             text_place(starts[number - 1]) <= text_place(start);
        if (goes_on)
            runs.back().end = number + 1;
        else
            runs.push_back({static_cast<std::uint32_t>(start.node), number, number + 1});
    }
    return runs;
}

/// How far the formulas stand from their baselines at most, and whether their baselines rise nowhere.
MathReach reach_of(std::span<const PositionedMath> math)
{
    MathReach reach{.in_order = true, .formulas = math.size()};
    for (std::size_t number = 0; number < math.size(); ++number) {
        const PositionedMath& formula = math[number];
        reach.above = std::max(reach.above, formula.size * formula.box->height);
        reach.below = std::max(reach.below, formula.size * formula.box->depth);
        if (number > 0 && formula.y < math[number - 1].y)
            reach.in_order = false;
    }
    return reach;
}

}  // namespace

void note_kinship(LayoutResult& layout, const LayoutResult& earlier)
{
    layout.kinship = {};
    if (earlier.generation == 0 || !is_indexed(earlier))
        return;
    const std::span<const PositionedGlyph> now = layout.glyphs;
    const std::span<const PositionedGlyph> was = earlier.glyphs;
    const std::size_t head = common_head(now, was);
    const std::size_t most = std::min(now.size(), was.size()) - head;
    const std::size_t tail = common_tail(now, was, most);
    // Past the glyphs that are the same, those that only stand for runs numbered otherwise draw alike.
    std::size_t drawn_head = head;
    while (drawn_head < most + head - tail && draws_alike(now[drawn_head], was[drawn_head]))
        ++drawn_head;
    std::size_t drawn_tail = tail;
    while (drawn_tail < most + head - drawn_head &&
           draws_alike(now[now.size() - 1 - drawn_tail], was[was.size() - 1 - drawn_tail]))
        ++drawn_tail;
    layout.kinship = {.earlier = earlier.generation,
                      .head = static_cast<std::uint32_t>(head),
                      .tail = static_cast<std::uint32_t>(tail),
                      .drawn_head = static_cast<std::uint32_t>(drawn_head),
                      .drawn_tail = static_cast<std::uint32_t>(drawn_tail)};
}

void index_glyphs(LayoutResult& layout, const LayoutResult* earlier)
{
    layout.math_reach = reach_of(layout.math);
    layout.line_start_runs = line_start_runs(layout.line_starts, std::move(layout.line_start_runs));
    if (earlier && (layout.kinship.earlier == 0 || layout.kinship.earlier != earlier->generation ||
                    !is_indexed(*earlier)))
        earlier = nullptr;
    if (earlier) {
        layout.lines = runs_of<ByBaseline>(*earlier, layout, &LayoutResult::lines);
        layout.node_runs = runs_of<ByNode>(*earlier, layout, &LayoutResult::node_runs);
        layout.link_runs = runs_of<OfLinks>(*earlier, layout, &LayoutResult::link_runs);
        layout.footnote_ref_runs =
            runs_of<OfFootnoteRefs>(*earlier, layout, &LayoutResult::footnote_ref_runs);
    } else {
        read_every_index(layout);
    }

    // Sorting whole lines is the same as sorting their glyphs, at a fraction of the cost; most often they
    // are in order already, and the glyphs' own order is the order by y.
    const auto baseline = [&](const GlyphRun& line) { return layout.glyphs[line.first].y; };
    layout.glyph_order.clear();
    if (std::ranges::is_sorted(layout.lines, {}, baseline))
        return;
    // The lines of a table's cells come cell by cell, each cell's down the page: hundreds of thousands of
    // them in a table squeezed to a character a line, which stand on the few baselines of its rows. Lines
    // level with one another keep their order.
    const std::vector<std::uint32_t> lines = stable_order(
        static_cast<std::uint32_t>(layout.lines.size()),
        [&](std::uint32_t number) { return baseline(layout.lines[number]); }, std::less<>{});
    layout.glyph_order.resize(layout.glyphs.size());
    auto out = layout.glyph_order.begin();
    for (const std::uint32_t number : lines) {
        const GlyphRun& line = layout.lines[number];
        const auto line_end = out + (line.end - line.first);
        std::iota(out, line_end, line.first);
        out = line_end;
    }
}

ListStretch formulas_near_band(const LayoutResult& layout, Band band)
{
    const auto count = static_cast<std::uint32_t>(layout.math.size());
    const MathReach& reach = layout.math_reach;
    if (!reach.in_order || reach.formulas != layout.math.size())
        return {0, count};
    const auto baseline = [&](std::uint32_t number) { return layout.math[number].y; };
    const auto all = std::views::iota(std::uint32_t{0}, count);
    const auto first = std::ranges::lower_bound(all, band.top - reach.below, {}, baseline);
    const auto end = std::ranges::upper_bound(first, all.end(), band.bottom + reach.above, {}, baseline);
    const std::uint32_t from = first == all.end() ? count : *first;
    return {from, static_cast<std::uint32_t>(end - first)};
}

std::vector<std::uint32_t> glyphs_in_band(const LayoutResult& layout, Band band)
{
    const auto baseline = [&](std::uint32_t number) { return layout.glyphs[number].y; };
    std::vector<std::uint32_t> numbers;
    if (!is_indexed(layout)) {
        for (std::uint32_t number = 0; number < layout.glyphs.size(); ++number)
            if (band.holds(baseline(number)))
                numbers.push_back(number);
        return numbers;
    }
    if (layout.glyph_order.empty()) {
        const auto all = std::views::iota(std::uint32_t{0}, static_cast<std::uint32_t>(layout.glyphs.size()));
        const auto first = std::ranges::lower_bound(all, band.top, {}, baseline);
        const auto end = std::ranges::upper_bound(first, all.end(), band.bottom, {}, baseline);
        numbers.resize(static_cast<std::size_t>(end - first));
        std::iota(numbers.begin(), numbers.end(), first == all.end() ? 0 : *first);
        return numbers;
    }
    const auto first = std::ranges::lower_bound(layout.glyph_order, band.top, {}, baseline);
    const auto end = std::ranges::upper_bound(first, layout.glyph_order.end(), band.bottom, {}, baseline);
    // The lines of a table's cells come by cell rather than by y. Where the band holds many of the glyphs,
    // reading every line, which runs in the glyphs' order, is cheaper than sorting their numbers.
    const auto in_band = static_cast<std::size_t>(end - first);
    if (layout.lines.size() <= kLinesReadPerGlyphSorted * in_band) {
        // Most such lines hold a glyph or two, which are put in one by one into the room made for all.
        numbers.reserve(in_band);
        for (const GlyphRun& line : layout.lines) {
            if (band.holds(baseline(line.first))) {
                for (std::uint32_t number = line.first; number < line.end; ++number)
                    numbers.push_back(number);
            }
        }
        return numbers;
    }
    numbers.assign(first, end);
    if (!std::ranges::is_sorted(numbers))
        std::ranges::sort(numbers);
    return numbers;
}

namespace {

/// The least and one past the most number of the glyphs whose baselines lie in a band; none where no
/// glyph does. The layout must be indexed.
std::pair<std::uint32_t, std::uint32_t> numbers_reaching_band(const LayoutResult& layout, Band band)
{
    const auto baseline = [&](std::uint32_t number) { return layout.glyphs[number].y; };
    if (layout.glyph_order.empty()) {
        const auto all = std::views::iota(std::uint32_t{0}, static_cast<std::uint32_t>(layout.glyphs.size()));
        const auto first = std::ranges::lower_bound(all, band.top, {}, baseline);
        const auto end = std::ranges::upper_bound(first, all.end(), band.bottom, {}, baseline);
        return first == end ? std::pair{0U, 0U} : std::pair{*first, *std::ranges::prev(end) + 1};
    }
    const auto first = std::ranges::lower_bound(layout.glyph_order, band.top, {}, baseline);
    const auto end = std::ranges::upper_bound(first, layout.glyph_order.end(), band.bottom, {}, baseline);
    if (first == end)
        return {0, 0};
    const auto [least, most] = std::ranges::minmax_element(first, end);
    return {*least, *most + 1};
}

}  // namespace

std::vector<std::uint32_t> footnote_refs_in_band(const LayoutResult& layout, Band band)
{
    std::vector<std::uint32_t> numbers;
    if (!is_indexed(layout)) {
        std::ranges::copy_if(
            glyphs_in_band(layout, band), std::back_inserter(numbers),
            [&](std::uint32_t number) { return OfFootnoteRefs::counts(layout.glyphs[number]); });
        return numbers;
    }
    // Only the references' own runs are read, from the first that reaches the band's least glyph: a band
    // of text holds far more glyphs than references.
    const auto [least, end] = numbers_reaching_band(layout, band);
    const std::vector<GlyphRun>& runs = layout.footnote_ref_runs;
    for (auto run = std::ranges::upper_bound(runs, least, {}, &GlyphRun::end);
         run != runs.end() && run->first < end; ++run)
        for (std::uint32_t number = std::max(run->first, least); number < std::min(run->end, end); ++number)
            if (band.holds(layout.glyphs[number].y))
                numbers.push_back(number);
    return numbers;
}

std::vector<GlyphRun> glyphs_of_node(const LayoutResult& layout, NodeId node)
{
    const auto select = [node](const std::vector<GlyphRun>& runs) {
        std::vector<GlyphRun> own;
        std::ranges::copy_if(runs, std::back_inserter(own),
                             [node](GlyphRun run) { return run.node == node; });
        return own;
    };
    return is_indexed(layout) ? select(layout.node_runs)
                              : select(Runs<ByNode>(layout.glyphs, ByNode{}).read_all());
}

std::vector<NodeId> nodes_with_glyphs(const LayoutResult& layout)
{
    std::vector<NodeId> nodes;
    const auto add_runs = [&](const std::vector<GlyphRun>& runs) {
        for (const GlyphRun& run : runs)
            nodes.push_back(run.node);
    };
    add_runs(is_indexed(layout) ? layout.node_runs : Runs<ByNode>(layout.glyphs, ByNode{}).read_all());
    for (const auto& kept : layout.kept_line_starts)
        nodes.push_back(kept->node());
    const std::vector<GlyphRun>& line_runs = layout.line_start_runs;
    if (line_runs.empty() || line_runs.back().end != layout.line_starts.size())
        for (const LineStart& start : layout.line_starts)
            nodes.push_back(start.node);
    else
        add_runs(line_runs);
    std::ranges::sort(nodes);
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    return nodes;
}

std::vector<GlyphRun> link_runs_of(const LayoutResult& layout)
{
    return is_indexed(layout) ? layout.link_runs : Runs<OfLinks>(layout.glyphs, OfLinks{}).read_all();
}

bool places_footnote_refs(const LayoutResult& layout)
{
    if (is_indexed(layout))
        return !layout.footnote_ref_runs.empty();
    return std::ranges::any_of(layout.glyphs, OfFootnoteRefs::counts);
}

std::optional<LineStart> line_start_at_or_before(const LayoutResult& layout, Caret caret)
{
    const NodeId node = caret.node;
    const std::pair wanted{caret.span, caret.offset};
    std::optional<LineStart> last;
    const auto consider = [&](const LineStart& start) {
        if (start.node == node && text_place(start) <= wanted &&
            (!last || text_place(*last) < text_place(start)))
            last = start;
    };
    for (const auto& kept : layout.kept_line_starts) {
        if (kept->node() != node)
            continue;
        std::size_t low = 0;
        std::size_t high = kept->size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (text_place((*kept)[middle]) <= wanted)
                low = middle + 1;
            else
                high = middle;
        }
        if (low > 0)
            consider((*kept)[low - 1]);
    }
    const std::vector<GlyphRun>& runs = layout.line_start_runs;
    if (runs.empty() || runs.back().end != layout.line_starts.size()) {
        std::ranges::for_each(layout.line_starts, consider);
        return last;
    }
    for (const GlyphRun& run : runs) {
        if (run.node != static_cast<std::uint32_t>(node))
            continue;
        const std::span stretch(layout.line_starts.data() + run.first, run.end - run.first);
        const auto after = std::ranges::upper_bound(stretch, wanted, {}, text_place);
        if (after != stretch.begin())
            consider(*std::prev(after));
    }
    return last;
}

}  // namespace quorvel
