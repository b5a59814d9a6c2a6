#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "layout/engine/estimates.h"
#include "layout/engine/floats.h"
#include "layout/layout_engine.h"
#include "layout/list_slots.h"
#include "layout/picture_rows.h"
#include "typeset/fonts/font_set.h"

// The inside of the layout engine. A function here that lays something out takes the column and the y at
// which to begin, appends to the pass's result, and answers the y at which the next block begins.

namespace quorvel::flow {

class LineWords;
struct LineWordsAsked;
struct NarrowestAsked;

/// An indent that would leave the text less than this gives way.
inline constexpr double kMinTextWidth = 40;

/// The widths of line in which a text breaks as it did: from `least` on, and below `beyond`.
struct BreakRooms {
    double least = 0;
    double beyond = std::numeric_limits<double>::infinity();

    bool hold(double width) const { return least <= width && width < beyond; }
    /// What was decided holds only where the line is at least, or is less than, so wide.
    void hold_from(double width) { least = std::max(least, width); }
    void hold_below(double width) { beyond = std::min(beyond, width); }
};

/// How far down the glyphs of a measure reach, where only that is wanted of it and no glyph is made.
struct TextSize {
    bool any = false;           ///< Whether any glyph would have been made.
    double first_baseline = 0;  ///< Of the first glyph, moved as it is for raised text.
    double bottom = 0;          ///< The lowest that a glyph's font reaches, or 0.

    void note(double baseline, double descender)
    {
        if (!any)
            first_baseline = baseline;
        any = true;
        bottom = std::max(bottom, baseline - descender);
    }
};

/// What a measure reads of the glyphs that its text would set, where only that is wanted of them and none is
/// made: how far down and right they reach, and, while they stand on one line, where a number there is
/// aligned and whether the line could break.
struct GlyphReach {
    TextSize size{};
    double right = 0;  ///< Of those that are not spaces.
    bool one_line = true;
    bool spaces = false;  ///< On that one line.
    std::optional<double> point{};
    std::optional<double> digits_end{};

    /// Notes a line of glyphs of one font on one baseline, past the first line, whose right edge is `edge`.
    void note_line(double baseline, double descender, std::optional<double> edge)
    {
        size.note(baseline, descender);
        one_line = false;
        if (edge)
            right = std::max(right, *edge);
    }

    void note(const PositionedGlyph& glyph, double descender)
    {
        note(glyph.code_point, glyph.x, glyph.y, glyph.advance, descender);
    }

    /// The same of a glyph given by what is read of it.
    void note(char32_t code_point, float x, double y, double advance, double descender)
    {
        size.note(y, descender);
        const double edge = x + advance;
        if (code_point != ' ')
            right = std::max(right, edge);
        if (!one_line)
            return;
        if (std::abs(y - size.first_baseline) > kHalfPixel) {
            one_line = false;
        } else if (code_point == ' ') {
            spaces = true;
        } else {
            if (code_point == '.' && !point)
                point = x;
            if (code_point >= '0' && code_point <= '9')
                digits_end = edge;
        }
    }
};

/// The last paragraph of a folded stretch's short form, which ends in the cue to unfold it.
struct StretchCue {
    NodeId paragraph = kNoNode;
    NodeId stretch = kNoNode;
};

/// What a block hands down to those inside it.
/// How many lines the measures of long texts may break in one layout that bounds them, and whether one
/// stopped at a place it kept before its text ended.
struct MeasureBound {
    std::size_t lines = 0;
    std::size_t broken = 0;
    bool stopped = false;      ///< Since its measure last asked.
    bool any_stopped = false;  ///< In the whole layout.
};

struct Scope {
    const DocStyle* style = nullptr;
    std::uint32_t style_number = 0;  ///< Of the variant in force; 0 for none.
    LayoutViewport viewport{};
    int depth = 0;
    int table_depth = 0;
    BlockAlign line_align = BlockAlign::Start;
    double uncut_word_width = 0;  ///< A word up to this wide overruns the line rather than be cut.
    /// While a cell is measured, narrowed by each line broken to the widths in which it breaks where it did.
    BreakRooms* break_rooms = nullptr;
    /// Where set, the lines of text are sized into it rather than set in glyphs, but for their pictures and
    /// formulas.
    TextSize* text_size = nullptr;
    /// Where set, the glyphs of text are read into it rather than made, but for pictures and formulas.
    GlyphReach* glyph_reach = nullptr;
    /// Where set, the words of the paragraph that is read, if it is the only one and has them.
    LineWordsAsked* line_words = nullptr;
    /// Where set, the width of the narrowest form of the paragraph that is read, if it is the only one and
    /// that is found from its words alone, in place of its lines.
    NarrowestAsked* narrowest = nullptr;
    /// Where set, the same of the form that cuts the paragraph's long words, found beside its lines.
    NarrowestAsked* cut_beside = nullptr;
    /// Where set, the same of the form with every word whole, found beside its lines.
    NarrowestAsked* whole_beside = nullptr;
    /// Where set, a measure of a cell's long text that keeps its places stops at one once the measures
    /// under the bound have broken as many lines as it allows, and says so there.
    MeasureBound* measure_bound = nullptr;
    std::optional<BlockRole> container{};  ///< The aside whose text colour is inherited.
    bool small_text = false;
    bool measuring = false;  ///< Only the size of the result matters.
    bool in_cut = false;     ///< Inside the node that the view is narrowed to.
    bool in_figure =
        false;  ///< Inside a figure or a floated image, where images neither double nor form rows.
    bool in_figure_row = false;
    bool in_floated_figure = false;
    bool in_floated_table = false;
    bool in_margin = false;
    bool in_header_cell = false;  ///< Its paragraphs are set in bold, as its own text is.
    std::string_view thread_author{};
    StretchCue stretch_cue{};
};

/// Where the margin boxes of one side go, and how far down they reach. Without width there is none.
struct MarginColumn {
    Column column{};
    double bottom = 0;
};

struct MarginColumns {
    MarginColumn left;
    MarginColumn right;
};

/// What the items of one list have in common.
/// The size of a table cell's content at one width.
struct CellMeasure {
    double width = 0;
    double height = 0;
    double baseline = 0;  ///< Of the first glyph.
    /// For one line of plain glyphs: where its decimal point is, and how far it goes on from there.
    bool one_line = false;
    double anchor = 0;
    double right_part = 0;
    /// The content has no place where a line may break, so that it is set alike in any column that does not
    /// cut its words, however narrow: its narrowest width with every word whole is this width.
    bool unbreakable = false;
    /// Nothing but the cell's own text, whose lines the line setter fills with what fits: in a column of any
    /// width among `breaks`, each line holds what it holds in this one, and the height and the baseline are
    /// these.
    bool text_alone = false;
    /// For such a text, the width of its narrowest form with every word whole, where its characters tell it
    /// beside a natural measure. Below 0 where they do not.
    double narrowest = -1;
    BreakRooms breaks{};
    /// The words of such a text, where only its height was wanted and its number of lines tells it.
    std::shared_ptr<const LineWords> words{};
    /// The width of its narrowest form with its long words cut, found beside a natural measure of such a
    /// text where it holds a word longer than one left whole.
    std::optional<double> cut_width{};
};

/// Where the row of pictures that a block began was placed.
struct PlacedRow {
    NodeId first = kNoNode;
    double top = 0;
    double bottom = 0;
};

/// Where each picture of a row goes across the column, the row centred in it where it is narrower; kept for
/// the row last placed or followed, whose blocks each ask for it.
struct RowAcross {
    NodeId parent = kNoNode;  ///< Of the run.
    std::size_t begin = 0;    ///< The row's seats.
    std::size_t end = 0;
    std::uint64_t sizes = 0;  ///< The run's count of changed sizes when its seats were found.
    Column column{};
    std::vector<double> x;
    std::vector<double> widths;

    bool of(NodeId run_parent, std::size_t row_begin, std::size_t row_end, std::uint64_t run_sizes,
            Column at) const
    {
        return parent == run_parent && begin == row_begin && end == row_end && sizes == run_sizes &&
               column.x == at.x && column.width == at.width && !x.empty();
    }
};

/// The flow of pictures that a block of a row was last found in, with what its runs were last brought up to
/// date for: the blocks of a flow in view come one after another.
struct FlowOfRows {
    NodeId parent = kNoNode;
    double width = 0;
    std::uint64_t sizes = 0;  ///< The image cache's count of changed sizes.
    bool kept_with_view = false;

    bool operator==(const FlowOfRows&) const = default;
};

/// A node at one width.
using NodeAtWidth = std::pair<NodeId, double>;

/// What one pass works out on first use and then looks up.
/// The widths of the ASCII characters in the few fonts that a pass read text in last, each noted as it is
/// first met: a table of many short cells asks for the same few widths at every cell, and finds them in
/// one short row rather than in each character's glyph, which lie apart.
class AsciiWidths {
public:
    using Row = std::array<double, 0x80>;

    // Rows are filled as a font is first asked for, so that a pass that reads no text writes none.
    AsciiWidths() {}

    /// The row of `font`, in which a character not met yet is below 0.
    Row& of(const Font& font);

private:
    static constexpr std::size_t kFonts = 4;
    struct Kept {
        const Font* font = nullptr;
        Row widths;
    };
    std::array<Kept, kFonts> kept_;
    std::size_t next_ = 0;  ///< The row that the next font met takes, the longest kept.
};

struct Memo {
    AsciiWidths ascii_widths;
    std::map<std::pair<std::uint32_t, std::string_view>, std::uint32_t> variant_numbers;
    bool message_labels_read = false;  ///< The engine's index of them has caught up with the document.
    /// Of the messages met, how many messages follow one another from the one each answers (up to 24).
    std::unordered_map<NodeId, int> reply_steps;
    std::optional<std::unordered_set<NodeId>> cut_ancestors;
    std::unordered_map<NodeId, ListSlot> list_slots;
    std::unordered_map<NodeId, double> footnote_key_widths;
    std::map<NodeAtWidth, CellMeasure> cells;
    /// The runs of pictures of a pass whose rows are not kept with the view's hints.
    PictureRuns picture_runs;
    PictureRun alone;  ///< Of the block that the view is narrowed to, which is in no row with others.
    PlacedRow placed_row;
    RowAcross row_across;
    FlowOfRows flow_of_rows;
    /// The picture block just laid out in the row that the one before it began.
    NodeId rides_row = kNoNode;
    /// The numbers of the runs of the earlier layout whose sources the engine still knows, in their order: a
    /// document of many tables asks for each of them, and no run stamped later is among the earlier's.
    std::optional<std::vector<std::uint32_t>> earlier_row_runs;
};

/// The faces and sizes of every role of `fonts`.
std::size_t fonts_hash(const FontSet& fonts);

/// One layout of one document.
struct Pass {
    const Document& doc;
    const LayoutRequest& request;
    const LayoutSettings& settings;
    FontSet& fonts;
    ImageCache* images;
    Caches& caches;
    const DocStyle& base_style;
    Column text_column;
    /// Of the faces and sizes of every role, whichever a block uses, which no pass changes: what the lines
    /// and plans kept from one pass for the next are kept under.
    std::size_t fonts_hash = 0;
    /// The request's base path, which every picture the pass puts out shares rather than holding a copy.
    SharedString image_base{};

    LayoutResult* out;
    const LayoutResult* whole =
        nullptr;  ///< The result that the pass makes, where `out` is not a part apart.
    /// The view's last layout, of which the rows of a long table that have not moved take over their boxes.
    LayoutResult* earlier = nullptr;
    /// The lines of the pieces of the column for pages spent before `earlier`, as it left them, whose holds
    /// on the glyphs and summaries that the column still shares the lines taken over take instead of new
    /// ones: see `LayoutEngine::SpareOfPieces::held`.
    HeldLines* held_lines = nullptr;
    Scope scope;
    Floats floats{};
    std::optional<MarginColumns> margins{};  ///< Worked out when the first aside asks.
    std::deque<DocStyle> variants{};
    Memo memo{};
    /// Counts what makes a height unfit to remember: pictures still awaited, and boxes put in the margin.
    std::size_t unsettled = 0;
    /// Where the first block inside the one being laid out began, once it has; for its hint.
    std::optional<double> first_inside{};
    /// Where the piece of the long column that pages are cut from, which is being laid out from a top of its
    /// own at 0, will stand in the column; none outside such a piece.
    std::optional<double> piece_top{};
    /// How many glyphs the pieces of that column before the one at work hold, which its own list then no
    /// longer does.
    std::uint32_t glyphs_held = 0;
    /// How far the band has moved down the page since the pass began, with the row that the view's top stands
    /// in: the scope's viewport is where the view stood before.
    double band_moved = 0;
    /// Of the measures that settle a long table's rows, as the request bounds them.
    MeasureBound measure_bound{};
    /// Of the blocks that the pass measured, or stepped over on hints of the width it lays them out at, for
    /// those that were not measured there.
    Estimates estimates{};
    /// How many runs, or parts of them, of estimates that only a layout asking for them makes it stepped
    /// over, so that a part that holds any says so.
    std::uint32_t settling_steps = 0;
    /// The blocks below the band that hold no others and that the pass laid out, where the request bounds
    /// them (`LayoutRequest::measure_blocks`).
    std::size_t blocks_measured = 0;

    /// Whether blocks out of the band that hold others and were measured at another width are stepped over
    /// on estimates: as the request asks, or once a layout that measures them has measured all it may.
    bool estimates_holders() const
    {
        return request.estimate_holders ||
               (request.measure_blocks > 0 && blocks_measured >= request.measure_blocks);
    }
    /// Whether the pass may step over such blocks on estimates at all, and so learns from them.
    bool may_estimate_holders() const { return request.estimate_holders || request.measure_blocks > 0; }

    double em() const { return static_cast<double>(fonts.body_size()); }
    double scaled(double pixels) const { return pixels * settings.ui_scale; }
    double px(Length length) const { return length.em ? length.value * em() : scaled(length.value); }

    const DocStyle& style() const { return *scope.style; }
    const BlockStyle& style(BlockRole role) const { return scope.style->of(role); }
    double space_before(BlockRole role) const { return px(style(role).space_before); }
    double space_after(BlockRole role) const { return px(style(role).space_after); }
    double indent(BlockRole role) const { return px(style(role).indent); }
    const Font& font(FontRole role) const { return std::as_const(fonts).pick(role); }
    const Font& font(BlockRole role) const { return font(style(role).font); }

    /// The colour that runs of one kind have in blocks of one role.
    Rgba color(BlockRole role, InlineKind kind) const
    {
        return style().text_color(role, kind, InlineRole::Normal, {});
    }

    /// The view, where the pass lays out a band around it; as high as it is low where it lays out all.
    LayoutViewport band() const
    {
        LayoutViewport viewport = scope.viewport;
        if (viewport.limited()) {
            viewport.top += band_moved;
            viewport.bottom += band_moved;
        }
        return viewport;
    }

    /// Whether anything between two heights can come into view.
    bool in_band(double top, double bottom) const
    {
        const LayoutViewport viewport = band();
        return !viewport.limited() || (bottom >= viewport.band_top() && top <= viewport.band_bottom());
    }

    /// Whether a block from `y` lies below the band.
    bool below_band(double y) const
    {
        const LayoutViewport viewport = band();
        return viewport.limited() && y > viewport.band_bottom();
    }

    /// Records the box of a block, and answers its bottom.
    double add_box(NodeId id, Column column, double top, double bottom);

    /// Records the background and the rule of a role around a block, as far as the style gives them.
    void add_role_band(BlockRole role, NodeId id, Column column, double top, double bottom);

    /// What is left of a column for a block whose bar or marker must not run through a double on its left.
    Column beside_left_floats(Column column, double y) const;
};

/// Puts the scope of a pass back as it was.
class ScopeGuard {
public:
    explicit ScopeGuard(Pass& pass) : pass_(pass), saved_(pass.scope) {}
    ~ScopeGuard() { pass_.scope = saved_; }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    Pass& pass_;
    Scope saved_;
};

inline LayoutBox box_between(NodeId id, Column column, double top, double bottom)
{
    return {id, column.x, top, column.width, bottom - top};
}

inline RoleBox role_box(const LayoutBox& box, BlockRole role)
{
    return {box.node, box.x, box.y, box.w, box.h, role};
}

/// The column itself, or `fallback` if it is too narrow for text.
inline Column wide_enough_or(Column column, Column fallback)
{
    return column.width < kMinTextWidth ? fallback : column;
}

/// The records from one on, which are those added since a vector had that size.
template <typename Record>
std::span<Record> added_since(std::vector<Record>& records, std::size_t first)
{
    return std::span(records).subspan(first);
}

/// The children of a node that are of one kind.
std::vector<NodeId> children_of_kind(const Document& doc, const NodeView& node, NodeKind kind);

}  // namespace quorvel::flow
