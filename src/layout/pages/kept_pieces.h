#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "document/node_table.h"
#include "layout/engine/pass.h"
#include "layout/engine/stop_check.h"
#include "layout/pages/piece_output.h"
#include "layout/pages/piece_records.h"
#include "layout/pages/stood_stretches.h"
#include "layout/piece_tally.h"
#include "layout/sparse_array.h"
#include "layout/text/set_paragraphs.h"

// The pieces of the long column that pages are cut from, kept from one pass over the column to the next, so
// that a piece that no edit reached is taken over where it now stands rather than laid out again. A piece
// keeps all it put out, each y from its own top, and its glyphs, which the column of each pass that takes it
// over shares: they are held once, in the piece, and never copied.
//
// A piece is taken over only where laying it out again would put out the very same, to the bit, moved by a
// whole number of ticks: its block is the one it was laid out from, none of its nodes has changed since,
// its neighbours in the flow are of the kinds they were, the look and the column are those it was laid out
// in, and nothing crosses into it from the pieces above but the links, which it numbers on from theirs. So
// only blocks whose layout reads nothing but their own nodes are kept: no citations or transclusions,
// nothing folded, and no style of its own. What else a kept block reads is kept to compare: the room of
// the keys of a footnote's siblings, and the image cache's count of changed sizes for its pictures, which
// come when they load.

namespace quorvel::flow {

/// The lists of a column that a kept piece adds records to beside its block boxes, its glyphs and its links:
/// those of `kBoxLists`, then of `kRoleBoxLists`, the line starts, the column handles, the pictures and the
/// formulas.
inline constexpr std::size_t kListsKept = std::size(kBoxLists) + std::size(kRoleBoxLists) + 4;

/// The pictures and formulas a piece put out, each y from its top: a few pieces hold any.
struct PieceObjects {
    std::vector<PositionedImage> images;
    std::vector<PositionedMath> math;
    /// The image cache's count of changed sizes after it was laid out, while which its pictures stand as
    /// they stood.
    std::uint64_t sizes = 0;
};

/// What one piece put out.
///
/// Only a piece of one block is kept: the flow ends a piece after a block that carries something across to
/// the next, a double, a note in the margin or a row of pictures, none of which a kept piece holds.
struct KeptPiece {
    double height = 0;  ///< In ticks.
    std::uint32_t glyph_count = 0;
    std::uint8_t neighbours = 0;  ///< As `as_bits` gives them.
    /// The blocks it stood between when the kinds of those were last read, none at an end of the flow.
    NodeId before = kNoNode;
    NodeId after = kNoNode;
    /// With its lines and what the page breaks read of its line starts and rules, from its top, in place of
    /// its glyphs and records.
    PieceRecords records;
    /// Which shares the block of its records.
    PieceSummary summary;
    /// The lists of `kBoxLists` and then of `kRoleBoxLists` that it adds records to, a bit for each in that
    /// order: most pieces add to a few of them.
    std::uint32_t lists_added = 0;
    std::vector<std::string> links;
    std::shared_ptr<const PieceObjects> objects;  ///< Null where it holds neither.
    /// Its block is a picture block, which shares a row with a picture block beside it.
    bool picture_block = false;
    /// Its glyphs, each y from its top and each link from its first, which the columns share.
    std::shared_ptr<const PieceGlyphs> glyphs;
    /// Where the column that last took it over holds its block boxes, which the next column, written in the
    /// room of that one's boxes, takes over where they lie if the piece stands where it stood (with the
    /// layout of those boxes, in its `PlacedPiece`): the number of its first box and its top.
    std::uint32_t first_box = 0;
    double placed_top = 0;
    /// Where its records began in each of that column's lists of `kListsKept`: the pieces after it that stood
    /// next to it there and stand where they stood are taken over with it, their records of each list copied
    /// from that column's as one stretch.
    std::array<std::uint32_t, kListsKept> list_starts{};
};

/// Of a kept piece, what proving that it stands in a stretch as it stood reads, held in a list of its own
/// beside the pieces, so that a stretch of many is proved by a sweep over these alone.
struct PlacedPiece {
    /// Its number among the pieces of a column, where it joins no stretch.
    static constexpr std::uint32_t kNoLine = ~std::uint32_t{0};

    NodeId block = kNoNode;  ///< The block it was laid out from.
    /// Its number among the pieces of the column that last took it over, where it may stand in a stretch
    /// after the piece of the number before: none where that column laid it out, or it holds a link.
    std::uint32_t line = kNoLine;
    /// The layout of the block boxes of that column, none where no column took it over.
    std::uint64_t boxes_layout = 0;
    std::uint32_t tables = 0;  ///< How many tables it holds.
    /// The room the keys of the flow's footnotes took when it was laid out, where it is a footnote; 0 for
    /// any other block. It is taken over only while they take as much.
    float key_room = 0;
    /// One more than the image cache's count of changed sizes under which its pictures were sized, where it
    /// shows any; 0 where it shows none. It is taken over only while the count stays.
    std::uint64_t sizes_shown = 0;
};

/// What taking over pieces put out: the pieces of `blocks` blocks of the flow, one after another, holding
/// `glyphs` glyphs, the last ending at `end`.
struct TakenOver {
    double end = 0;
    std::size_t blocks = 0;
    std::uint32_t glyphs = 0;

    /// The blocks' work it weighs between the asks whether to end: the first piece, taken alone, weighs a
    /// block, and those after it, taken in a stretch, weigh as `StopCheck` counts them.
    std::uint32_t steps() const
    {
        constexpr std::size_t kPieces = StopCheck::kStretchPiecesAsOneBlock;
        return static_cast<std::uint32_t>(1 + (blocks - 1 + kPieces - 1) / kPieces);
    }
};

/// The records `[first, end)` of a list of a column, where they stand as they stand in the column before.
struct RecordsAlike {
    std::uint32_t first = 0;
    std::uint32_t end = 0;
};

/// What every piece of a view's column was laid out under.
struct PiecesLook {
    SetLook set;
    std::size_t fonts_hash = 0;
    double x = 0;
    double width = 0;
    double column_pitch = 0;
    bool plain_lines = false;
    bool web_content = false;
    std::string base_path;  ///< That relative sources of pictures were read from.

    bool operator==(const PiecesLook&) const = default;
};

/// The pieces of the columns of a few views, each view's apart, as the tiles of a split keep theirs.
class KeptPieces {
public:
    /// Takes up the pieces of the pass's view, forgets those that an edit since its last pass reached, and
    /// all of them where the pass lays its column out under another look.
    void begin_pass(const Pass& pass, Column column);

    /// Takes the piece of the flow's block numbered `index` over at `top`, its first glyph numbered
    /// `first_glyph` among the column's, whose lists are as long as `start` says, where laying it out there
    /// would put out what it put out before, moved; else puts out nothing. Where `stretches` allows, the
    /// pieces of the blocks after it that stood beside it in the column before and stand so still, where it
    /// stood or moved with it as an edit above moved it, are taken over with it in one step.
    std::optional<TakenOver> take_over(Pass& pass, std::span<const NodeId> ids, std::size_t index, double top,
                                       std::uint32_t first_glyph, const PieceStart& start, bool stretches);

    /// Keeps the piece of the block `ids[index]` just set at `top`, which put out what follows `start` and
    /// whose lines for the pages are the last, with the glyphs it holds, where it may be taken over, and
    /// writes its summary for the pages, with `runs`, the lines of its glyphs, into its records; `settled`
    /// where no picture it shows was still awaited. False where it is not kept, and has no summary yet.
    bool keep(Pass& pass, std::span<const NodeId> ids, std::size_t index, const PieceStart& start, double top,
              double height, std::span<const BaselineRun> runs, bool settled);

    /// Lets the pieces of the pass's view that it neither took over nor kept go, and notes the column it
    /// wrote.
    void end_pass(const Pass& pass);

    std::size_t size() const { return views_.empty() ? 0 : views_.back().pieces.size(); }

private:
    struct OfView {
        std::uint32_t view = 0;
        SeenStamps seen;
        std::optional<PiecesLook> look;
        /// Whether the view's pass may keep pieces and take them over: it folds nothing, narrows to no
        /// node and hides no chrome, whose states no node's stamp tells.
        bool keeping = false;
        /// In the order of the column of the view's latest pass, so that a pass that looks for the piece of
        /// each block after that of the one before reads them one after another. The pass at work writes
        /// those it takes over or keeps in its own order, over those before, in place: the first `written`
        /// are its, those from `after` on are the latest pass's that it has not come to, and those between
        /// are spent.
        std::vector<KeptPiece> pieces;
        std::vector<PlacedPiece> placed;  ///< Of each of `pieces`, at the same place.
        std::size_t written = 0;
        std::size_t after = 0;
        std::size_t read_to = 0;  ///< The end of those whose records the pass at work has read ahead.
        /// The place in `pieces` of the piece of each block from `after` on, counted from 1, made where a
        /// block is not found near `after`, as after a block moved.
        SparseArray<std::uint32_t> places;
        bool places_made = false;
        /// The blocks, and the nodes, that edits reached since the view's pass before the one at work, in
        /// order: the pieces of those blocks are laid out again, and the blocks beside a piece among those
        /// nodes read again.
        std::vector<NodeId> reached;
        std::vector<NodeId> changed;
        std::uint64_t reached_bits = 0;  ///< A bit for each of `reached` by its id modulo 64.
        /// The generation of the column of the view's latest pass, and the layout of its block boxes: the
        /// column before the pass at work, if it is that one, whose lists a stretch of pieces is copied from.
        std::uint64_t generation = 0;
        std::uint64_t boxes_layout = 0;
        /// The pass at work took the room of some list of that column over, with the records of a stretch in
        /// it: no stretch after reads that column's lists.
        bool lists_taken = false;
        /// Of each list of `kListsKept` of the pass at work, the records that stand as they stand in that
        /// column, at the same numbers, copied from it in stretches: taking the room of that list over
        /// writes only the records besides them.
        std::array<RecordsAlike, kListsKept> lists_alike{};
        /// Of each list of `kListsKept` whose room a stretch of the pass at work took over from that column,
        /// whether the records of that column after the stretch stand past the list's end, at their numbers
        /// there: the stretches after take theirs from there.
        std::array<bool, kListsKept> lists_standing{};
        /// How long the lists of that column were as the pass at work began to take stretches from it, before
        /// a stretch took the room of any over.
        std::optional<TalliedSizes> earlier_sizes;
        /// The room the keys of the flow's footnotes take in the pass at work, once a footnote's piece asked.
        std::optional<float> key_room;
        /// What the latest pass proved of the stretches it took over, and what the pass at work proves.
        StoodStretches stood;
    };

    /// The place in `pieces` of the piece of `ids[index]`, where the pass at work may take it over: its
    /// block no edit reached, it stands beside what it stood beside, and what else it read reads as before.
    static std::optional<std::size_t> piece_to_take(Pass& pass, OfView& of_view, std::span<const NodeId> ids,
                                                    std::size_t index);
    /// Takes the piece found at `found` as the pass's next, with the layout of its boxes that a stretch
    /// proved before holds: its place now.
    static std::size_t take_found(OfView& of_view, std::size_t found);
    /// Adds the block boxes of `piece`, taken over at `top`, where they lie in the room of the column before
    /// if it stands where it stood, else moved: the number of its first box.
    static std::size_t add_boxes_of_piece(Pass& pass, const KeptPiece& piece, const PlacedPiece& placed,
                                          double top);
    /// Adds what `piece`, taken over at `top` after its block boxes, put out besides them: the records of its
    /// other lists, its pictures and formulas, its links from `link_base` on and its lines, its first glyph
    /// numbered `first_glyph`, of the paged lists as long as `began` says.
    static void add_rest_of_piece(Pass& pass, const KeptPiece& piece, const PieceStart& start, double top,
                                  std::uint32_t first_glyph, std::uint32_t link_base,
                                  const std::array<std::size_t, kPagedLists>& began);
    /// Whether the kinds of the blocks beside the piece of `ids[index]` are those it was laid out beside.
    static bool beside_as_before(const Document& doc, const OfView& of_view, KeptPiece& piece,
                                 std::span<const NodeId> ids, std::size_t index);
    /// How many of the view's pieces from `place` on stood one after another in the column before, of
    /// `lines_before` pieces, from its piece numbered `line` on, and are the pieces of the blocks from
    /// `ids[index]` on that no edit reached, their pictures sized under the image cache's count `sizes`;
    /// `proof` is left what that stretch holds.
    static Stood stood_next(const OfView& of_view, std::span<const NodeId> ids, std::size_t index,
                            std::size_t place, std::size_t line, std::size_t lines_before,
                            std::uint64_t sizes, StoodStretch& proof);
    /// Whether the keys of the flow's footnotes take the room they took when the footnote of `placed` was
    /// laid out, its block being `block`.
    static bool keys_as_before(Pass& pass, OfView& of_view, const PlacedPiece& placed, NodeId block);
    /// Notes of the piece at `place`, of the block `ids[index]`, which the pass at work took over or laid out
    /// and kept with its lines numbered `line`, where it stands in the column, as the sweep of the next pass
    /// over it would find it, its footnote's keys taking `key_room`.
    static void note_placed(Pass& pass, OfView& of_view, std::span<const NodeId> ids, std::size_t index,
                            std::size_t place, std::size_t line, float key_room);
    /// Moves the piece at `from`, which the pass at work takes, to the next place it writes.
    static void take_next(OfView& of_view, std::size_t from);
    /// Takes over, after the piece at `written - 1`, which stood where it stands in the column before and
    /// took its boxes over where they lay, the pieces of the blocks from `ids[index]` on that stood next to
    /// it there and stand where they stood, with the records of each list copied from that column in one
    /// stretch; adds them to `taken`.
    void take_over_stretch(Pass& pass, OfView& of_view, std::span<const NodeId> ids, std::size_t index,
                           TakenOver& taken);
    /// Where a stretch taken over begins, how many pieces it is and how far an edit above moved it.
    struct StretchAt;
    /// Where the stretch after the piece at `written - 1`, ending at `top`, begins, and how many pieces of it
    /// stand as they stood, if any do; notes what that proved for the next pass.
    static std::optional<StretchAt> stretch_standing(Pass& pass, OfView& of_view, std::span<const NodeId> ids,
                                                     std::size_t index, double top);
    /// Takes the pieces of the stretch `at` as the pass's next, spending those it passes over, and notes in
    /// each the layout of the column's block boxes: the pieces, where they now stand.
    static std::span<KeptPiece> take_pieces_of_stretch(Pass& pass, OfView& of_view, const StretchAt& at);
    /// Adds the lines of the pieces of `stretch` to the column, numbered on from those before and moved where
    /// it moved, and their end, blocks and glyphs to `taken`: how many glyphs they hold.
    static std::uint32_t take_lines_of_stretch(Pass& pass, const StretchAt& at,
                                               std::span<const KeptPiece> stretch, TakenOver& taken);
    /// Adds the block boxes of `stretch`, in the room of the column before where they lie at their numbers,
    /// and notes in its pieces where they now stand.
    static void take_boxes_of_stretch(Pass& pass, const OfView& of_view, const StretchAt& at,
                                      std::span<KeptPiece> stretch);
    /// Adds the records of each other list of `stretch`, copied from the column before in one stretch each
    /// where they stand there as `at` says, else piece by piece: true in the first case.
    static bool take_lists_of_stretch(Pass& pass, OfView& of_view, const StretchAt& at,
                                      std::span<const KeptPiece> stretch);
    /// Reads ahead what taking over the view's pieces after the one at `place` reads, with the records of
    /// their lists where `lists` says.
    static void read_ahead(OfView& of_view, std::size_t place, bool lists);
    /// The place in `pieces` of the piece of a block that the pass at work has not come to, if any.
    static std::optional<std::size_t> find(OfView& of_view, NodeId block);
    /// Writes a piece the pass at work keeps where its next stands, over a spent one or the latest pass's
    /// of the same block, else in room made for it.
    static void write_next(OfView& of_view, KeptPiece piece, PlacedPiece placed);

    static constexpr std::size_t kViewsKept = 4;

    std::vector<OfView> views_;  ///< That of the latest pass at the end.
};

}  // namespace quorvel::flow
