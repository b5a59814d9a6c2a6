#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "document/chunked_vector.h"
#include "document/node.h"
#include "layout/layout_boxes.h"
#include "layout/standing_list.h"
#include "layout/stepped_blocks.h"
#include "style/doc_style.h"

// All coordinates are unrounded document pixels: x from the view's left edge, y down from the document's top.

namespace quorvel {

class FontSet;
struct MathBox;
class PieceGlyphs;

/// One drawn glyph. `node`, `span` and `offset` are the caret place before it. A table squeezed to a
/// character a line shows a million of them at once, so the small members share words with others; every
/// bit of the record is a member, as glyphs are told apart by their bytes.
struct PositionedGlyph {
    char32_t code_point : 21 = 0;  ///< As many bits as Unicode has.
    Marks marks : 3 = 0;           ///< The mark bits there are: strong, em and strike.
    FontRole role = FontRole::regular;
    float x = 0;        ///< The left edge of its image: the pen plus the left bearing.
    double y = 0;       ///< The baseline, already moved for raised text.
    float advance = 0;  ///< From `x` to where the next glyph's pen starts.
    /// A `NodeId` at half its width, as there is one glyph for every character. 0 for markers, cues,
    /// notices and whatever else is no place for a caret.
    std::uint32_t node = 0;
    std::uint32_t span : 31 = 0;
    bool line_end : 1 = false;  ///< Stands for the end of a line: a caret never goes behind it.
    std::uint32_t offset = 0;   ///< In code points.
    /// Counts from 1 into `LayoutResult::links`; 0 for none. Links past `kMostGlyphLinks` in one layout,
    /// which only a layout of a whole document of tens of megabytes of nothing but links reaches, are not
    /// numbered.
    std::uint32_t link : 24 = 0;
    InlineKind kind = InlineKind::Text;
    Rgba color{};
};

/// The most links that the glyphs of one layout number.
inline constexpr std::uint32_t kMostGlyphLinks = (std::uint32_t{1} << 24) - 1;

/// The glyphs numbered from `first` up to but not including `end`.
struct GlyphRun {
    std::uint32_t node = 0;  ///< Of the first of them.
    std::uint32_t first = 0;
    std::uint32_t end = 0;

    bool operator==(const GlyphRun&) const = default;
};

/// How many of a layout's first and last glyphs are those of an earlier layout of the same view, byte for
/// byte, so that what is worked out from them need not be worked out again.
struct GlyphKinship {
    std::uint64_t earlier = 0;  ///< Its generation; 0 for none.
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    /// As many or more, that are those of `earlier` but for the numbers of their runs and their places in
    /// them: they draw alike, as the glyphs of lines whose runs an edit before them renumbered do.
    std::uint32_t drawn_head = 0;
    std::uint32_t drawn_tail = 0;
};

/// The first text position of a line that lies outside the band, and so has no glyphs.
struct LineStart {
    NodeId node = kNoNode;
    std::uint32_t span = 0;
    std::uint32_t offset = 0;
    double x = 0;
    double y = 0;  ///< The baseline.
};

/// Line starts of one node that a layout reads from a table the engine keeps, rather than noting each, as
/// those of a long paragraph's lines out of the band: in order, their places rising.
class KeptLineStarts {
public:
    virtual ~KeptLineStarts() = default;
    virtual NodeId node() const = 0;
    virtual std::size_t size() const = 0;
    virtual LineStart operator[](std::size_t index) const = 0;
};

/// A picture, or the room kept for one.
struct PositionedImage {
    NodeId node = kNoNode;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    SharedString src{};  ///< As the document has it, sharing its bytes.
    /// What a relative `src` is resolved against: the layout's base, which its pictures share.
    SharedString base{};
    int thumb = 0;           ///< The size of the thumbnail to draw; 0 for the picture itself.
    NodeId owner = kNoNode;  ///< The collection whose tile this is.
    bool in_link = false;    ///< It stands in a text, and is clicked like a link.
    std::uint32_t span = 0;  ///< Its span, when `in_link`.
    std::uint32_t link = 0;  ///< Counts from 1 into `LayoutResult::links`; 0 for none.
    int page_width = 0;      ///< With `page_height`, above 0 for the frame of a fixed-layout page.
    int page_height = 0;
};

/// A formula on its baseline.
struct PositionedMath {
    NodeId node = kNoNode;
    std::uint32_t span = 0;
    double x = 0;
    double y = 0;
    double size = 0;  ///< Pixels to the em.
    bool display = false;
    std::shared_ptr<const MathBox> box{};
    Rgba color{};
};

/// How far a layout's formulas stand from their baselines at most, in pixels at their sizes, and whether
/// they come in the order of their baselines; see `index_glyphs`.
struct MathReach {
    double above = 0;
    double below = 0;
    bool in_order = false;
    std::size_t formulas = 0;  ///< How many formulas it was read from.
};

/// A rectangle drawn in the colours of a block role.
struct RoleBox {
    NodeId node = kNoNode;
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;
    BlockRole role = BlockRole::Paragraph;
};

/// The background of a message, whose role alternates between `Message` and `MessageAlt` with its depth.
using MessageBand = RoleBox;

/// The boundary between two columns of a table or of a `Columns` node, which the pointer can drag.
struct ColumnHandle {
    NodeId node = kNoNode;
    NodeId left = kNoNode;  ///< The cell or column on either side.
    NodeId right = kNoNode;
    double x = 0;
    double y = 0;
    double h = 0;
    double left_width = 0;
    double right_width = 0;
};

/// The glyphs of a line as pages reckon them: a run on one baseline in one role, its baseline from the top of
/// the piece of the long column that holds it.
struct BaselineRun {
    double y = 0;
    FontRole role = FontRole::regular;
    std::uint32_t first = 0;  ///< Its first glyph, counted from the piece's first.

    bool operator==(const BaselineRun&) const = default;
};

/// The lists of a layout besides its glyphs that pages reckon with: the line starts, pictures and formulas
/// that they keep whole, and the rules, tables' borders and role rules that they draw across.
enum class PagedList : std::uint8_t { line_starts, images, math, rules, table_rules, role_rules };
inline constexpr std::size_t kPagedLists = 6;

/// How many lists of boxes besides the block boxes a window of pages places: those of `kPagedBoxLists` and
/// `kPagedRoleBoxLists`, in that order, then the column handles.
inline constexpr std::size_t kWindowBoxLists = 13;

/// What a piece of a long column holds as pages reckon with it, each y from the piece's top: its lines, the
/// line starts, pictures and formulas that pages keep whole, and the rules, tables' borders and role rules
/// that they draw across, each of those three lists from the top down. It is one block of memory, which a
/// piece kept from one pass to the next holds within its own records, so that a view keeps no more blocks
/// for the pages than it has pieces.
class PieceSummary {
public:
    /// A picture, as tall as the layout has it, which the pages may shrink.
    struct Picture {
        double y = 0;
        double h = 0;
        bool in_link = false;
        bool breaks_before = false;  ///< The frame of a fixed-layout page.
    };
    /// A formula, from its baseline up and down, in ticks.
    struct Formula {
        double y = 0;
        double ascent = 0;
        double descent = 0;
    };
    /// Something drawn across, which is wider than it is tall.
    struct Across {
        double y = 0;
        double h = 0;
    };
    /// How many records each list holds.
    struct Counts {
        std::uint32_t runs = 0;
        std::uint32_t line_starts = 0;
        std::uint32_t pictures = 0;
        std::uint32_t formulas = 0;
        std::array<std::uint32_t, 3> across{};  ///< Of the rules, the tables' borders and the role rules.
    };

    PieceSummary() = default;
    /// Writes the counts at `at` and leaves room after them for as many records as they say, each to be
    /// written before it is read. `at` is aligned as a double is.
    PieceSummary(std::shared_ptr<std::byte> at, const Counts& counts);

    /// The bytes a summary of `counts` takes, a whole number of doubles.
    static std::size_t size_for(const Counts& counts);

    /// The summary that was written at `at`.
    static PieceSummary written_at(std::shared_ptr<std::byte> at);

    explicit operator bool() const { return static_cast<bool>(bytes_); }
    const Counts& counts() const;

    std::span<const BaselineRun> runs() const { return list<BaselineRun>(kRunsAt); }
    std::span<const double> line_starts() const { return list<double>(kLineStartsAt); }  ///< Baselines.
    std::span<const Picture> pictures() const { return list<Picture>(kPicturesAt); }
    std::span<const Formula> formulas() const { return list<Formula>(kFormulasAt); }
    std::span<const Across> across(std::size_t kind) const
    {
        return list<Across>(static_cast<List>(kRulesAt + kind));
    }

    std::span<BaselineRun> runs() { return list<BaselineRun>(kRunsAt); }
    std::span<double> line_starts() { return list<double>(kLineStartsAt); }
    std::span<Picture> pictures() { return list<Picture>(kPicturesAt); }
    std::span<Formula> formulas() { return list<Formula>(kFormulasAt); }
    std::span<Across> across(std::size_t kind) { return list<Across>(static_cast<List>(kRulesAt + kind)); }

private:
    enum List : std::size_t {
        kRunsAt,
        kLineStartsAt,
        kPicturesAt,
        kFormulasAt,
        kRulesAt,
        kTableRulesAt,
        kRoleRulesAt,
        kEnd
    };

    template <typename Record>
    std::span<Record> list(List which) const
    {
        if (!bytes_)
            return {};
        const std::array<std::size_t, kEnd + 1> at = starts(counts());
        return {std::launder(reinterpret_cast<Record*>(bytes_.get() + at[which])),
                (at[which + 1] - at[which]) / sizeof(Record)};
    }

    /// The byte at which each list begins, after the counts; the last is the end.
    static std::array<std::size_t, kEnd + 1> starts(const Counts& counts);

    std::shared_ptr<std::byte> bytes_;
};

/// Where a piece's records stand in one list of a layout.
struct ListStretch {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

/// A piece of a long column laid out for pages, where the piece stands: its glyphs, which it holds itself,
/// each y from its top and each link counted from its first, numbered among the column's from
/// `first_glyph`; its lines, run after run; and what the pages reckon with of its other records, which
/// stand in each list of `PagedList` where `stretches` says. A piece that is taken over shares its glyphs
/// with the pass before, which then copies none of them.
struct PieceLines {
    std::uint32_t first_glyph = 0;  ///< Among all the column's glyphs, the pieces' and its own.
    std::uint32_t glyph_count = 0;
    /// How many of the glyphs that the column holds itself, outside any piece, come before this piece's.
    std::uint32_t loose_before = 0;
    std::uint32_t link_base = 0;  ///< The links of the column before its own.
    double top = 0;
    std::shared_ptr<const PieceGlyphs> glyphs;
    std::array<ListStretch, kPagedLists> stretches{};
    /// Where its records begin in each list of boxes that a window places but those that `stretches` tells
    /// of as well, as `box_start` reads them.
    std::array<std::uint32_t, kWindowBoxLists - 3> other_box_starts{};
    PieceSummary summary;
};

/// Of the lists of boxes that a window places, in the order of `kWindowBoxLists`, those that are lists of
/// `PagedList` too, where a piece's records begin in its `stretches`: the table rules, the rules and the
/// role rules. The others' begin in `other_box_starts`, in order.
inline constexpr std::array<std::uint8_t, kWindowBoxLists> kBoxStartAt = {
    0,
    1,
    2,
    3,
    4,
    0x80 | static_cast<std::uint8_t>(PagedList::table_rules),
    5,
    0x80 | static_cast<std::uint8_t>(PagedList::rules),
    6,
    7,
    0x80 | static_cast<std::uint8_t>(PagedList::role_rules),
    8,
    9};

/// Where a piece's records begin in the list of boxes numbered `list` among those a window places: where the
/// column's pieces hold all of a list's records, those of a run of pieces lie from its first piece's start up
/// to the start of the piece after it.
inline std::uint32_t box_start(const PieceLines& lines, std::size_t list)
{
    const std::uint8_t at = kBoxStartAt[list];
    return at & 0x80 ? lines.stretches[at & 0x7f].first : lines.other_box_starts[at];
}

/// What the pieces of a long column hold, tallied as each piece is put out or taken over, so that no reader
/// walks the pieces to learn it.
struct PieceTally {
    /// Taken for a list whose count is lost: a stretch of pieces was copied from a column whose pieces did
    /// not hold all of that list, so that the records copied may hold some of the column's own.
    static constexpr std::uint32_t kUncounted = 0xffff'ffff;
    /// The engine tallied the pieces as it put them out; else nothing below is known.
    bool counted = false;
    /// A piece holds glyphs or records but no summary, or no glyphs of its own.
    bool unsummed = false;
    /// How many glyphs the pieces that hold their own glyphs hold.
    std::uint32_t glyphs = 0;
    /// For each list of `PagedList`, and of the boxes that a window places in the order of
    /// `kWindowBoxLists`, how many of its records the pieces hold.
    std::array<std::uint32_t, kPagedLists> paged{};
    std::array<std::uint32_t, kWindowBoxLists> boxes{};
    /// No piece's boxes of those lists reach farther from its top than this, rounded outwards, above or
    /// below; `above` > `below` while no piece holds one.
    double above = 1;
    double below = 0;
    /// A run of pieces taken over as one from the column before, each piece's lines at the number they had
    /// there and as they were there, but for where their glyphs, links and the column's own glyphs before
    /// them are numbered from.
    struct LinesTaken {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    /// The generation of the column that the runs of `lines_taken` were taken from; 0 for none.
    std::uint64_t lines_taken_from = 0;
    std::vector<LinesTaken> lines_taken;  ///< In the order of the pieces.
};

/// The lines of the pieces of a spent column for pages, held as it left them for the next column to write its
/// lines into, and the generation of that column, 0 once their room holds another column's lines.
struct HeldLines {
    StandingList<PieceLines> lines;
    std::uint64_t generation = 0;
    /// Where a column being laid out took this room over, the lines that it held stand past the end of that
    /// column's lines, each at its own number, until the column writes lines over them: that column's
    /// lines, and the generation of the column they were spent from, 0 for none.
    const StandingList<PieceLines>* standing_in = nullptr;
    std::uint64_t standing_generation = 0;
};

/// The part of a document that a view shows. One without height asks for the whole document.
struct LayoutViewport {
    double top = 0;
    double bottom = 0;
    double margin = 1200;  ///< How far beyond the view everything is still laid out.

    bool limited() const { return bottom > top; }
    double band_top() const { return top - margin; }
    double band_bottom() const { return bottom + margin; }
};

/// A list of boxes beside the block boxes, in chunks that a later layout shares where it holds the same
/// boxes: a long run of tables holds some ten rules and fills a table, and a layout after a letter in the
/// middle of them takes the stretches before and after the letter's table over from the one before,
/// writing only the chunks that its own boxes reach.
using BoxList = ChunkedVector<LayoutBox, 64>;

/// A laid-out document: all that is drawn, and all that carets, hit tests and pagination ask about.
struct LayoutResult {
    /// The fonts that the roles of the glyphs refer to.
    FontSet* fonts = nullptr;
    /// The style variants in force somewhere, and for each node under one its number, counted from 1.
    std::vector<DocStyle> styles;
    std::unordered_map<NodeId, std::uint32_t> node_styles;

    std::vector<PositionedGlyph> glyphs;  ///< In document order, line by line.
    /// The glyphs, cut where the baseline changes; see `index_glyphs`.
    std::vector<GlyphRun> lines;
    /// Glyph numbers by y; empty where the lines follow one another down the page.
    std::vector<std::uint32_t> glyph_order;
    std::vector<GlyphRun> node_runs;  ///< The glyphs, cut where the node changes.
    std::vector<GlyphRun> link_runs;  ///< The glyphs of links, cut where a glyph of no link comes between.
    std::vector<GlyphRun> footnote_ref_runs;  ///< Those of references to footnotes, cut in the same way.
    GlyphKinship kinship;
    std::vector<std::string> links;  ///< Addresses found in the text.
    std::vector<LineStart> line_starts;
    /// More line starts, which those above do not repeat.
    std::vector<std::shared_ptr<const KeptLineStarts>> kept_line_starts;
    /// The line starts, cut where the node changes or their places stop rising; see `index_glyphs`.
    std::vector<GlyphRun> line_start_runs;
    /// In a long column laid out for pages, its pieces in the order of their glyphs, each with its glyphs,
    /// lines and bands, which the page breaks read in place of those glyphs and records; `glyphs` then
    /// holds only the glyphs that stand outside every piece. Records that no piece here sums up are read
    /// one by one.
    StandingList<PieceLines> piece_lines;
    PieceTally piece_tally;
    LayoutBoxes boxes;  ///< Of the blocks, each after those inside it.
    std::vector<PositionedImage> images;
    std::vector<PositionedMath> math;
    MathReach math_reach;

    BoxList fold_markers;  ///< Where a click folds or unfolds the node.
    BoxList quote_bars;    ///< Beside quotes and transclusions.
    BoxList note_bars;
    BoxList message_bars;
    std::vector<MessageBand> message_bands;
    BoxList code_boxes;
    BoxList table_rules;
    BoxList cell_fills;  ///< Behind header cells.
    BoxList rules;
    std::vector<RoleBox> role_fills;   ///< Filled in the role's background colour.
    std::vector<RoleBox> role_rules;   ///< Filled in the role's border colour.
    std::vector<RoleBox> role_frames;  ///< Outlined in the role's border colour.
    StandingList<ColumnHandle> column_handles;

    /// The column of paper on the desk; the width is 0 for a style without one.
    double page_left = 0;
    double page_width = 0;
    /// Where the desk shows between articles. Only `y` and `h` count.
    BoxList page_gaps;

    double height = 0;
    /// The notice that page chrome is hidden; all zero without one.
    LayoutBox notice_box;
    /// Some lines or blocks outside the band were left out.
    bool partial = false;
    /// The end of a long flow was stepped over at once on a guess at its height, and its blocks have no
    /// boxes: the layout serves a first screen, and is to be made again before anything else reads it.
    bool rough = false;
    /// A long table gave its rows in the band the heights that a change of its columns gave them, and left
    /// some others with those of the rooms before: the rows below the band may be placed otherwise, and the
    /// height with them, until a layout that does not put the band's rows first. So did a long cell in view
    /// whose lines it broke only down to below the band.
    bool rows_left_out = false;
    /// Of those rows, some hold a long cell whose measure at its new room this layout began or went on with
    /// but did not end, within the lines it may break (`LayoutRequest::measure_lines`), or whose lines
    /// below the band it went on breaking ahead but did not end: the cell keeps its height, and the next
    /// layout that settles the rows goes on from where this one stopped.
    bool cells_unsettled = false;
    /// Blocks out of the band were stepped over on estimates that a layout which does not ask for them
    /// (`LayoutRequest::estimate_holders`) measures: the layout serves a view while it changes, and one
    /// that measures them is to follow once it rests; or one that measured some of them, as many as it
    /// might (`LayoutRequest::measure_blocks`), left the rest so.
    bool settles_later = false;
    /// How many glyphs, about, the blocks stepped over on estimates would hold once measured: one a letter of
    /// their text. What counts the glyphs of the whole column, as the locations of pages do, adds them.
    std::uint32_t glyphs_estimated = 0;
    /// The layout gave up, as the program was asked to end, and holds nothing.
    bool stopped = false;
    /// The blocks that hold others and were stepped over on their height hints, whose insides have no
    /// boxes. A block that holds none, such as a paragraph, has nothing inside to miss, and is not noted.
    SteppedBlocks stepped_over;
    /// The band that was laid out in full; both 0 when the whole document was asked for.
    double band_top = 0;
    double band_bottom = 0;
    /// Equal in two results only if they are the same layout.
    std::uint64_t generation = 0;
};

}  // namespace quorvel
