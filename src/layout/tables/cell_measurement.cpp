#include "layout/tables/cell_measurement.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "foundation/hash_mix.h"
#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/text/line_words.h"
#include "layout/text/narrowest_scan.h"
#include "typeset/math/math_layout.h"

namespace quorvel::flow {
namespace {

/// Keeps rounding from wrapping a line in a column made to its measure.
constexpr double kWidthAllowance = 2;

/// A longer word, most likely an address, may be cut rather than widen its column.
constexpr double kLongestUncutWordEm = 10;

/// The widths that stand for the narrowest forms among a cell's measurements: with its long words cut, and
/// with every word whole.
constexpr double kNarrowest = 0;
constexpr double kNarrowestWhole = -1;

/// The most texts that the cells of one table remember their measures by: room for a table's repeated words
/// and numbers, and few enough that looking one up stays in the processor's cache.
constexpr std::size_t kMostAlikeTexts = std::size_t{1} << 12;

/// Once that many are remembered, the share of cells that must find theirs among them for looking to go on:
/// a table whose cells seldom read alike measures each as it comes.
constexpr std::size_t kFewestAlikeInEvery = 8;

/// How wide a word may be and still overrun the line rather than be cut, in a measurement of this width.
double uncut_word_width(const Pass& pass, double width)
{
    if (width == kNarrowestWhole)
        return std::numeric_limits<double>::infinity();
    return width == kNarrowest ? longest_uncut_word(pass) : 0;
}

/// The width of content whose right edge is there.
double extent_of(double right)
{
    return right > 0 ? std::ceil(right) + kWidthAllowance : 0;
}

/// The width of a measure's content, whose glyphs, where they were only read, reach to `glyphs_right`.
double content_extent(const LayoutResult& content, double glyphs_right = 0)
{
    double right = glyphs_right;
    for (const PositionedGlyph& glyph : content.glyphs) {
        if (glyph.code_point != ' ')
            right = std::max(right, glyph.x + static_cast<double>(glyph.advance));
    }
    for (const PositionedImage& image : content.images)
        right = std::max(right, image.x + image.w);
    for (const PositionedMath& formula : content.math)
        right = std::max(right, formula.x + formula.size * formula.box->width);
    for (const LayoutBox& rule : content.table_rules)
        right = std::max(right, rule.x + rule.w);
    return extent_of(right);
}

/// How far down the glyphs of a measure reach.
TextSize size_of_glyphs(const Pass& pass, const LayoutResult& content)
{
    TextSize size;
    for (const PositionedGlyph& glyph : content.glyphs)
        size.note(glyph.y, pass.font(glyph.role).descender());
    return size;
}

/// Takes off the space that the last paragraph leaves below content that is only text.
double tight_height(const TextSize& text, const LayoutResult& content, double height)
{
    if (!text.any || !content.images.empty() || !content.math.empty())
        return height;
    double bottom = text.bottom;
    for (const LayoutBox& rule : content.table_rules)
        bottom = std::max(bottom, rule.y + rule.h);
    return bottom > 0 ? std::min(height, std::ceil(bottom) + 1) : height;
}

/// Reads a measure's glyphs where they are one line: where a number is aligned, on its first full stop,
/// else after its last digit, else on its right edge; and whether a narrower line could break among them,
/// as it does only at a space, or in a word that does not fit. A line's end ends the line at any width.
void read_one_line(const LayoutResult& content, CellMeasure& measure)
{
    std::optional<double> point;
    std::optional<double> digits_end;
    double right = 0;
    bool breaks = false;
    for (const PositionedGlyph& glyph : content.glyphs) {
        if (std::abs(glyph.y - measure.baseline) > kHalfPixel)
            return;
        if (glyph.code_point == ' ') {
            breaks = true;
            continue;
        }
        right = std::max(right, glyph.x + static_cast<double>(glyph.advance));
        if (glyph.code_point == '.' && !point)
            point = glyph.x;
        if (glyph.code_point >= '0' && glyph.code_point <= '9')
            digits_end = glyph.x + static_cast<double>(glyph.advance);
    }
    measure.one_line = !content.glyphs.empty() && content.images.empty();
    measure.anchor = point.value_or(digits_end.value_or(right));
    measure.right_part = right - measure.anchor;
    measure.unbreakable = !breaks;
}

/// The same of glyphs that were only read.
void read_one_line(const GlyphReach& reach, const LayoutResult& content, CellMeasure& measure)
{
    if (!reach.one_line)
        return;
    measure.one_line = reach.size.any && content.images.empty();
    measure.anchor = reach.point.value_or(reach.digits_end.value_or(reach.right));
    measure.right_part = reach.right - measure.anchor;
    measure.unbreakable = !reach.spaces;
}

struct CellContent {
    double bottom = 0;
    bool has_floats = false;
};

CellContent lay_out_content(Pass& pass, NodeId cell, BlockAlign align, Column column, double y)
{
    const ScopeGuard guard(pass);
    pass.scope.line_align = align;
    ++pass.scope.table_depth;
    Floats outer = std::exchange(pass.floats, {});
    const double bottom = layout_node(pass, cell, column, y);
    const Floats own = std::exchange(pass.floats, std::move(outer));
    return {std::max(bottom, own.bottom()), own.size() > 0};
}

/// Whether a cell's measure follows from its runs and its being a header cell alone: it holds no block,
/// brings in no style variant, and is not the node that the view is narrowed to.
bool measures_by_its_text(const Pass& pass, const NodeView& cell)
{
    return cell.kind == NodeKind::Cell && cell.children.empty() &&
           (cell.attributes.at_defaults() || cell.style().empty()) && cell.id != pass.request.cut;
}

/// Whether a cell holds nothing but text of its own, as `measures_by_its_text` tells.
enum class CellHolds : bool { More, OwnText };

/// What a measure asks of the layout of a cell beside the layout itself, by what it wants: each ask is
/// answered while the cell is laid out, into the record that the pass's scope points to.
struct MeasureAsks {
    /// What a measure in a room of `width` asks, with words up to `uncut` wide whole in its lines and up to
    /// `longest_uncut` in its narrowest form with long words cut. Made by a constructor rather than as an
    /// aggregate, which would clear the whole record, the room of the words it may keep included, before
    /// setting each field: a few hundred bytes for every cell measured.
    MeasureAsks(CellHolds holds, Wanted wanted, double width, double uncut, double longest_uncut)
        : what(holds), width(width), sized(wanted == Wanted::Height && holds == CellHolds::OwnText),
          reached(!sized && holds == CellHolds::OwnText), follows_breaks(width > 0),
          keeps_words(sized || (wanted == Wanted::AllWithWords && holds == CellHolds::OwnText && width > 0)),
          // One measure asks for the narrowest form alone or for the forms beside its lines, not both.
          narrowest_only(wanted == Wanted::Width && holds == CellHolds::OwnText),
          forms_beside((wanted == Wanted::All || wanted == Wanted::AllWithWords) &&
                       holds == CellHolds::OwnText && width > 0),
          words{.width = std::max(width, 1.0)}, narrowest{.uncut = uncut},
          whole{.uncut = std::numeric_limits<double>::infinity(), .within = std::max(width, 1.0)},
          cut{.uncut = longest_uncut, .within = std::max(width, 1.0)}
    {
    }

    CellHolds what;
    double width;
    /// Its lines are sized without glyphs: only those of a cell's own text, as nothing else sets glyphs
    /// among them.
    bool sized;
    /// Nothing but the reach of the glyphs of a cell's own text is read, so they are not made: a long text
    /// would make as many as it has characters.
    bool reached;
    /// Where its lines break alike, read only of a measure in a room: a narrowest form is read for its width
    /// alone, and following each line's rooms would read every cut word whole again.
    bool follows_breaks;
    /// Its words are kept: those of a cell's own text whose height is wanted, and those of a natural measure
    /// in a room as wide as the table may be, where the cell may come to wrap and then breaks its lines
    /// again from them.
    bool keeps_words;
    /// The narrowest form of a cell's own text, a word a line, is as wide as its widest line, which its
    /// characters' widths tell without breaking and setting its lines.
    bool narrowest_only;
    /// Its narrowest forms, with every word whole and with its long words cut, are found beside its natural
    /// measure, from the same characters, so that a letter that first squeezes a long table reads no cell
    /// again for them.
    bool forms_beside;
    BreakRooms breaks{};
    TextSize text{};
    LineWordsAsked words;
    NarrowestAsked narrowest;
    NarrowestAsked whole;
    NarrowestAsked cut;
    GlyphReach reach{};
};

/// Sets the pass to measure, and what it asks of a cell's layout at this width.
MeasureAsks asks_for(Pass& pass, double width, CellHolds what, Wanted wanted)
{
    pass.scope.measuring = true;
    pass.scope.viewport = {};
    pass.scope.uncut_word_width = uncut_word_width(pass, width);
    return {what, wanted, width, pass.scope.uncut_word_width, longest_uncut_word(pass)};
}

/// A cell laid out for its measure.
struct MeasuredContent {
    LayoutResult content;
    double bottom = 0;
    bool has_floats = false;
};

/// Lays a cell out aside from the page, with the pass's scope pointing at what `asks` asks.
MeasuredContent lay_out_measured(Pass& pass, NodeId cell, MeasureAsks& asks)
{
    Scope& scope = pass.scope;
    scope.break_rooms = asks.follows_breaks ? &asks.breaks : nullptr;
    scope.text_size = asks.sized ? &asks.text : nullptr;
    scope.line_words = asks.keeps_words ? &asks.words : nullptr;
    scope.narrowest = asks.narrowest_only ? &asks.narrowest : nullptr;
    scope.whole_beside = asks.forms_beside ? &asks.whole : nullptr;
    scope.cut_beside = asks.forms_beside ? &asks.cut : nullptr;
    scope.glyph_reach = asks.reached ? &asks.reach : nullptr;
    MeasuredContent measured;
    LayoutResult* const page = std::exchange(pass.out, &measured.content);
    const auto [bottom, has_floats] =
        lay_out_content(pass, cell, BlockAlign::Start, {0, std::max(asks.width, 1.0)}, 0);
    pass.out = page;
    measured.bottom = bottom;
    measured.has_floats = has_floats;
    return measured;
}

/// The measure of a cell from its layout and the answers to what was asked of it.
CellMeasure measure_from(const Pass& pass, const MeasuredContent& measured, MeasureAsks& asks)
{
    const LayoutResult& content = measured.content;
    TextSize& text = asks.text;
    if (asks.reached)
        text = asks.reach.size;
    else if (!asks.sized)
        text = size_of_glyphs(pass, content);
    CellMeasure measure;
    measure.height = measured.has_floats ? measured.bottom : tight_height(text, content, measured.bottom);
    measure.baseline = text.any ? text.first_baseline : 0;
    if (asks.reached) {
        measure.width = content_extent(content, asks.reach.right);
        read_one_line(asks.reach, content, measure);
    } else if (!asks.sized) {
        measure.width = content_extent(content);
        read_one_line(content, measure);
    }
    // Only a cell's own text, and nothing else, is set from the line's start whatever the width.
    measure.text_alone = asks.what == CellHolds::OwnText && !measured.has_floats && content.images.empty() &&
                         content.math.empty() && content.table_rules.empty();
    measure.unbreakable = measure.unbreakable && measure.text_alone;
    if (measure.text_alone && asks.whole.right)
        measure.narrowest = extent_of(*asks.whole.right);
    measure.breaks = asks.breaks;
    if (measure.text_alone && asks.words.words)
        measure.words = std::make_shared<const LineWords>(std::move(*asks.words.words));
    if (measure.text_alone && asks.cut.right)
        measure.cut_width = extent_of(*asks.cut.right);
    return measure;
}

CellMeasure try_out(Pass& pass, NodeId cell, double width, CellHolds what, Wanted wanted)
{
    const ScopeGuard guard(pass);
    MeasureAsks asks = asks_for(pass, width, what, wanted);
    const MeasuredContent measured = lay_out_measured(pass, cell, asks);
    if (asks.narrowest.right) {
        ++pass.caches.work.narrowest_from_characters;
        return {.width = std::max(extent_of(*asks.narrowest.right),
                                  content_extent(measured.content, asks.reach.right))};
    }
    ++pass.caches.work.cells_measured;
    return measure_from(pass, measured, asks);
}

CellMeasure recall_or_try_out(Pass& pass, NodeId cell, double width, CellHolds what, Wanted wanted)
{
    // The plan of a table that is in no cell asks for each width once; only a table inside another is
    // measured again with every measurement of the cell that holds it, and wants all of each.
    if (pass.scope.table_depth == 0)
        return try_out(pass, cell, width, what, wanted);
    const NodeAtWidth key{cell, width};
    if (const auto known = pass.memo.cells.find(key); known != pass.memo.cells.end())
        return known->second;
    const CellMeasure measure = try_out(pass, cell, width, what, Wanted::All);
    pass.memo.cells.emplace(key, measure);
    return measure;
}

bool held_in_pieces(const InlineSpan& span)
{
    return span.text.in_pieces();
}

/// The hash of a cell's level and runs, which `reads_alike` compares; nothing where a run's text is held in
/// pieces, which is long enough to be measured on its own, and which reading whole for its hash would join
/// into a copy of it at each edit. A cell of one run is read once for both.
std::optional<std::size_t> text_hash(const NodeView& cell)
{
    if (cell.spans.size() > 1 && std::ranges::any_of(cell.spans, held_in_pieces))
        return std::nullopt;
    std::size_t hash = std::hash<int>{}(cell.level);
    for (const InlineSpan& span : cell.spans) {
        if (held_in_pieces(span))
            return std::nullopt;
        mix_hash(hash, std::hash<std::string_view>{}(span.text));
        mix_hash(hash, static_cast<std::size_t>(span.kind) << 8 | span.marks);
    }
    return hash;
}

/// Whether a cell reads as the text of that level and those runs, which another cell's measure was taken of.
bool reads_alike(const NodeView& cell, int level, const InlineSpans& runs)
{
    return cell.level == level && cell.runs_kept() == runs;
}

}  // namespace

double longest_uncut_word(const Pass& pass)
{
    return kLongestUncutWordEm * pass.em();
}

std::size_t AlikeCells::KeyHash::operator()(const Key& key) const
{
    std::size_t hash = key.text;
    mix_hash(hash, std::bit_cast<std::uint64_t>(key.width));
    mix_hash(hash, static_cast<std::size_t>(key.wanted));
    return hash;
}

CellMeasure AlikeCells::measure(Pass& pass, const NodeView& node, double width, Wanted wanted)
{
    const NodeId cell = node.id;
    if (!measures_by_its_text(pass, node))
        return recall_or_try_out(pass, cell, width, CellHolds::More, wanted);
    if (measured_.size() == kMostAlikeTexts && found_ * kFewestAlikeInEvery < looked_up_)
        return recall_or_try_out(pass, cell, width, CellHolds::OwnText, wanted);
    const std::optional<std::size_t> hash = text_hash(node);
    if (!hash)
        return recall_or_try_out(pass, cell, width, CellHolds::OwnText, wanted);
    ++looked_up_;
    const Key key{width, *hash, wanted};
    if (const auto known = measured_.find(key); known != measured_.end()) {
        // Texts that only share a hash are measured each on its own.
        if (reads_alike(node, known->second.level, known->second.runs)) {
            ++found_;
            return known->second.measure;
        }
        return recall_or_try_out(pass, cell, width, CellHolds::OwnText, wanted);
    }
    // A measure that awaits a picture is taken again by the next layout, and not lent to others before.
    const std::size_t unsettled = pass.unsettled;
    const CellMeasure measure = recall_or_try_out(pass, cell, width, CellHolds::OwnText, wanted);
    const MeasureBound* const bound = pass.scope.measure_bound;
    if (pass.unsettled == unsettled && measured_.size() < kMostAlikeTexts && !(bound && bound->stopped))
        measured_.emplace(key, Measured{node.level, node.runs_kept(), measure});
    return measure;
}

double layout_cell_alone(Pass& pass, NodeId cell, BlockAlign align, Column column, double y)
{
    return lay_out_content(pass, cell, align, column, y).bottom;
}

CellMeasure measure_cell(Pass& pass, const NodeView& cell, double width, AlikeCells& alike, Wanted wanted)
{
    return alike.measure(pass, cell, std::max(width, 1.0), wanted);
}

CellMeasure measure_cell(Pass& pass, NodeId cell, double width, AlikeCells& alike, Wanted wanted)
{
    return measure_cell(pass, pass.doc.get(cell), width, alike, wanted);
}

double narrowest_width(Pass& pass, NodeId cell, WordCuts cuts, AlikeCells& alike, Wanted wanted)
{
    return alike
        .measure(pass, pass.doc.get(cell), cuts == WordCuts::LongOnes ? kNarrowest : kNarrowestWhole, wanted)
        .width;
}

}  // namespace quorvel::flow
