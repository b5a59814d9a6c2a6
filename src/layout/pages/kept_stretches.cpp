#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "layout/engine/caches.h"
#include "layout/pages/kept_lists.h"
#include "layout/pages/kept_pieces.h"
#include "layout/pages/lines_taken_over.h"
#include "layout/piece_tally.h"

// The stretches of pieces taken over as one: where one stands as it stood in the column before, and its
// pieces, lines, block boxes and other lists taken over in turn.

namespace quorvel::flow {
namespace {

/// How many records a piece adds to each list of `kListsKept`.
std::array<std::uint32_t, kListsKept> kept_list_counts(const KeptPiece& piece)
{
    const PieceRecords::Counts& counts = piece.records.counts();
    std::array<std::uint32_t, kListsKept> added{};
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        added[list] = counts.box_ends[list + 1] - counts.box_ends[list];
    std::uint32_t role_from = 0;
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list) {
        added[std::size(kBoxLists) + list] = counts.role_box_ends[list] - role_from;
        role_from = counts.role_box_ends[list];
    }
    added[kLineStartsKept] = counts.line_starts;
    added[kColumnHandlesKept] = counts.column_handles;
    if (piece.objects) {
        added[kImagesKept] = static_cast<std::uint32_t>(piece.objects->images.size());
        added[kMathKept] = static_cast<std::uint32_t>(piece.objects->math.size());
    }
    return added;
}

/// Notes that the records `[at, end)` of a list were copied from the column before at the same numbers, but
/// for the last, which a block after them may still write, as a code block joins the box of the one before:
/// they take the place of those of `alike` where they are more.
void note_alike(RecordsAlike& alike, std::size_t at, std::size_t end)
{
    if (end <= at + 1 || end - 1 - at <= alike.end - alike.first)
        return;
    alike = {.first = static_cast<std::uint32_t>(at), .end = static_cast<std::uint32_t>(end - 1)};
}

/// Moves the records that a stretch copied to the end of `list` from `at` down by `dy`, or where they stand
/// at the numbers they had in the column before, notes them alike.
template <typename List>
void move_copied(List& list, std::size_t at, std::size_t began, std::size_t end, double dy,
                 RecordsAlike& alike)
{
    if (dy != 0) {
        for (auto& record : std::span(list).subspan(at))
            record.y += dy;
    } else if (at == began) {
        note_alike(alike, at, end);
    }
}

/// Adds the records `[began, end)` of the column before's `earlier` to the column's `list`, moved down by
/// `dy`: where the list holds `began` records, they stand where they stood, and they are most of what the
/// column before holds past them and more than the column wrote of its own before them, by taking the room
/// of that list over with its records in place, writing over those there the column's own records before
/// them, and leaving the column before that list's room, holding those records alone; else by copying them.
/// The records of `alike` stand in the list as they stand in `earlier`, copied from there at the same
/// numbers, and are not written again where the room is taken over. True where the room was taken over:
/// the column before's list is read no more.
template <typename Record>
bool take_stretch_of_list(std::vector<Record>& list, std::vector<Record>& earlier, std::size_t began,
                          std::size_t end, double dy, RecordsAlike& alike)
{
    const std::size_t copied = end - began;
    // The records after the stretch would go a piece at a time, which costs some times a copy.
    constexpr std::size_t kPiecesAfterWeigh = 8;
    if (list.size() != began || dy != 0 || copied == 0 || began - (alike.end - alike.first) > copied ||
        kPiecesAfterWeigh * (earlier.size() - end) > copied) {
        const std::size_t at = list.size();
        list.insert(list.end(), earlier.begin() + static_cast<std::ptrdiff_t>(began),
                    earlier.begin() + static_cast<std::ptrdiff_t>(end));
        move_copied(list, at, began, end, dy, alike);
        return false;
    }
    list.swap(earlier);
    const auto own = std::span(earlier);
    std::ranges::copy(own.first(alike.first), list.begin());
    std::ranges::copy(own.subspan(alike.end), list.begin() + alike.end);
    list.resize(end);
    alike = {};
    return true;
}

/// The same for a list held in chunks: where the room is not taken over, the records are added in the
/// chunks of `earlier` that lie whole within them, which the two columns then share until either writes
/// one, and copied only at the stretch's two ends; each moved down by `dy`, which writes, and so copies, the
/// chunks it moves.
template <typename Record, std::size_t kChunk>
bool take_stretch_of_list(ChunkedVector<Record, kChunk>& list, ChunkedVector<Record, kChunk>& earlier,
                          std::size_t began, std::size_t end, double dy, RecordsAlike& alike)
{
    const std::size_t copied = end - began;
    constexpr std::size_t kPiecesAfterWeigh = 8;
    if (list.size() != began || dy != 0 || copied == 0 || began - (alike.end - alike.first) > copied ||
        kPiecesAfterWeigh * (earlier.size() - end) > copied) {
        const std::size_t at = list.size();
        list.append_shared(earlier, began, end);
        if (dy != 0) {
            for (std::size_t record = at; record < list.size(); ++record)
                list[record].y += dy;
        } else if (at == began) {
            note_alike(alike, at, end);
        }
        return false;
    }
    list.swap(earlier);
    const ChunkedVector<Record, kChunk>& own = earlier;
    for (std::size_t record = 0; record < alike.first; ++record)
        list[record] = own[record];
    for (std::size_t record = alike.end; record < began; ++record)
        list[record] = own[record];
    list.resize(end);
    alike = {};
    return true;
}

/// The same for a list whose room may hold records past its end: the room is taken over wherever the stretch
/// stands where it stood and is most of the column before's list up to its end, whatever follows it, as the
/// stretch above a letter in the middle of a long run of pieces is. The column before's records after the
/// stretch then stand past the list's end, at their numbers there, and `standing` notes it: a later stretch
/// of the pass takes its records from there (`take_standing_stretch`), and no stretch reads that list of the
/// column before again. True where the room was taken over and nothing stands after the stretch.
template <typename Record>
bool take_stretch_of_list(StandingList<Record>& list, StandingList<Record>& earlier, std::size_t began,
                          std::size_t end, double dy, RecordsAlike& alike, bool& standing)
{
    const std::size_t copied = end - began;
    if (list.size() != began || dy != 0 || copied == 0 || began - (alike.end - alike.first) > copied) {
        const std::size_t at = list.size();
        list.append(std::span<const Record>(earlier).subspan(began, copied));
        move_copied(list, at, began, end, dy, alike);
        return false;
    }
    const std::size_t held = earlier.size();
    list.swap(earlier);
    // Only the column before's own records stand in its room: none of an older column past them.
    list.let_go_from(held);
    const std::span<const Record> own(earlier);
    std::ranges::copy(own.first(alike.first), list.begin());
    std::ranges::copy(own.subspan(alike.end), list.begin() + alike.end);
    list.end_at(end);
    alike = {};
    standing = !list.standing().empty();
    return !standing;
}

/// Ends `list` past the records `[began, end)` of the column before that stand past its end, at the same
/// numbers, moved down by `dy`: false, writing nothing, where they do not stand there, as where the pieces
/// laid out before the stretch put out more or fewer records than they did in the column before.
template <typename Record>
bool take_standing_stretch(StandingList<Record>& list, std::size_t began, std::size_t end, double dy)
{
    if (list.size() != began || list.standing().size() < end - began)
        return false;
    list.take_standing(end - began);
    if (dy != 0)
        for (Record& record : std::span(list).subspan(began))
            record.y += dy;
    return true;
}

/// How far the pieces of a stretch stand from where they stood in the column before, where an edit above
/// moved them: down the column, and in each list, where their records now begin. Numbers of records move in
/// unsigned steps, which wrap back to those before where a stretch moves up a list.
struct StretchMoved {
    double dy = 0;
    std::uint32_t boxes = 0;
    std::array<std::uint32_t, kListsKept> lists{};
    std::array<std::uint32_t, kPagedLists> paged{};
    std::array<std::uint32_t, kWindowBoxLists> window_boxes{};

    bool moved() const
    {
        const auto zero = [](std::uint32_t step) { return step == 0; };
        return dy != 0 || boxes != 0 || !std::ranges::all_of(lists, zero) ||
               !std::ranges::all_of(paged, zero) || !std::ranges::all_of(window_boxes, zero);
    }
};

/// How far the stretch whose first piece is `first`, and whose first line was `first_line` in the column
/// before, now stands from there, where it follows records as long as `began`, `tallied` and `boxes` say,
/// at `top`.
StretchMoved stretch_moved(const KeptPiece& first, const PieceLines& first_line,
                           const std::array<std::uint32_t, kListsKept>& began, const TalliedSizes& tallied,
                           std::size_t boxes, double top)
{
    StretchMoved moved{.dy = top - first.placed_top,
                       .boxes = static_cast<std::uint32_t>(boxes) - first.first_box};
    for (std::size_t list = 0; list < kListsKept; ++list)
        moved.lists[list] = began[list] - first.list_starts[list];
    for (std::size_t list = 0; list < kPagedLists; ++list)
        moved.paged[list] = tallied.paged[list] - first_line.stretches[list].first;
    for (std::size_t list = 0; list < kWindowBoxLists; ++list)
        moved.window_boxes[list] = tallied.boxes[list] - box_start(first_line, list);
    return moved;
}

/// Moves the lines of a stretch, taken over from the column before, to where the stretch now stands.
void move_lines(std::span<PieceLines> lines, const StretchMoved& moved)
{
    for (PieceLines& line : lines) {
        line.top += moved.dy;
        for (std::size_t list = 0; list < kPagedLists; ++list)
            line.stretches[list].first += moved.paged[list];
        for (std::size_t list = 0; list < kWindowBoxLists; ++list)
            if ((kBoxStartAt[list] & 0x80) == 0)
                line.other_box_starts[kBoxStartAt[list]] += moved.window_boxes[list];
    }
}

/// Notes in each piece of a stretch where it now stands in the column that took it over.
void move_pieces(std::span<KeptPiece> pieces, const StretchMoved& moved)
{
    for (KeptPiece& piece : pieces) {
        piece.placed_top += moved.dy;
        piece.first_box += moved.boxes;
        for (std::size_t list = 0; list < kListsKept; ++list)
            piece.list_starts[list] += moved.lists[list];
    }
}

}  // namespace

Stood KeptPieces::stood_next(const OfView& of_view, std::span<const NodeId> ids, std::size_t index,
                             std::size_t place, std::size_t line, std::size_t lines_before,
                             std::uint64_t sizes, StoodStretch& proof)
{
    const auto placed = std::span(of_view.placed).subspan(place);
    const auto blocks = ids.subspan(index);
    const StandingAsked asked{.placed = placed,
                              .blocks = blocks,
                              .line = line,
                              .most = std::min({placed.size(), blocks.size(), lines_before - line}),
                              .boxes_layout = of_view.boxes_layout,
                              .reached = of_view.reached,
                              .reached_bits = of_view.reached_bits,
                              .key_room = of_view.key_room,
                              .sizes = sizes};
    return of_view.stood.stood_next(asked, place, index, proof);
}

/// Where a stretch of pieces taken over stands: its first piece among the view's pieces and its first line in
/// the column before, how many it is, how far an edit above moved it, and how long the column's lists were
/// where it begins.
struct KeptPieces::StretchAt {
    std::size_t place = 0;
    std::size_t first_line = 0;
    std::size_t count = 0;
    std::size_t as_proved = 0;
    std::size_t tables = 0;
    std::array<std::uint32_t, kListsKept> began{};
    std::size_t first_box = 0;
    TalliedSizes tallied;
    StretchMoved moved;
    bool shifted = false;
};

void KeptPieces::take_over_stretch(Pass& pass, OfView& of_view, std::span<const NodeId> ids,
                                   std::size_t index, TakenOver& taken)
{
    std::optional<StretchAt> at = stretch_standing(pass, of_view, ids, index, taken.end);
    if (!at)
        return;
    const std::span<KeptPiece> stretch = take_pieces_of_stretch(pass, of_view, *at);
    const std::uint32_t glyphs = take_lines_of_stretch(pass, *at, stretch, taken);
    take_boxes_of_stretch(pass, of_view, *at, stretch);
    if (!of_view.earlier_sizes)
        of_view.earlier_sizes = tallied_sizes(*pass.earlier);
    const bool held = take_lists_of_stretch(pass, of_view, *at, stretch);
    tally_stretch(*pass.out, *pass.earlier, *of_view.earlier_sizes, at->tallied, held, glyphs);
    pass.caches.work.pieces_taken_over += stretch.size();
    pass.caches.work.pieces_taken_in_stretches += stretch.size();
    pass.caches.work.pieces_stood_as_proved += std::min(at->as_proved, stretch.size());
}

std::optional<KeptPieces::StretchAt> KeptPieces::stretch_standing(Pass& pass, OfView& of_view,
                                                                  std::span<const NodeId> ids,
                                                                  std::size_t index, double top)
{
    LayoutResult& out = *pass.out;
    const LayoutResult& earlier = *pass.earlier;
    StretchAt at{.place = of_view.after, .first_line = out.piece_lines.size()};
    // Each list of the column stands as it stood in the column before up to here, so that what the pieces
    // that stood next there put out is what they put out there.
    write_list_starts(at.began, PieceStart(out));
    at.first_box = out.boxes.size();
    if (at.place >= of_view.pieces.size() || at.first_line >= earlier.piece_lines.size())
        return std::nullopt;
    const KeptPiece& first = of_view.pieces[at.place];
    const PieceLines& first_line = earlier.piece_lines[at.first_line];
    if (first_line.top != first.placed_top || first_line.glyphs != first.glyphs)
        return std::nullopt;
    // Where an edit above moved the stretch, down the column or along its lists, it moves as one: its
    // records are written where they now stand, and its lines and pieces moved alike.
    at.tallied = tallied_sizes(out);
    at.moved = stretch_moved(first, first_line, at.began, at.tallied, at.first_box, top);
    at.shifted = at.moved.moved();
    // The first stands where it stood, or where the edit moved it, and those after it that stood next to one
    // another in the column before stand below it as they stood: none of them is read but at the ends, where
    // the kinds of the blocks beside may have changed. Within, each one's neighbours are the blocks of the
    // pieces beside it, which no edit reached, as they were in that column.
    StoodStretch proof;
    const Stood stood = stood_next(of_view, ids, index, at.place, at.first_line, earlier.piece_lines.size(),
                                   sizes_answered(pass), proof);
    at.count = stood.count;
    at.as_proved = stood.as_proved;
    if (at.count == 0 || !beside_as_before(pass.doc, of_view, of_view.pieces[at.place], ids, index))
        return std::nullopt;
    if (at.count > 1 && !beside_as_before(pass.doc, of_view, of_view.pieces[at.place + at.count - 1], ids,
                                          index + at.count - 1)) {
        --at.count;
        proof.tables -= of_view.placed[at.place + at.count].tables;
    }
    at.tables = proof.tables;
    proof.boxes_layout = out.boxes.layout();
    of_view.stood.note(proof, of_view.written, at.count, stood, at.place, of_view.placed);
    return at;
}

std::span<KeptPiece> KeptPieces::take_pieces_of_stretch(Pass& pass, OfView& of_view, const StretchAt& at)
{
    const std::size_t first_taken = of_view.written;
    // Where every piece of it stood in stretches proved before, those told the layout of the boxes they took
    // over, and the stretch noted for the next pass tells it now: a letter at an end of a long run writes
    // none of their records.
    if (at.as_proved < at.count) {
        const std::uint64_t boxes_layout = pass.out->boxes.layout();
        for (PlacedPiece& piece : std::span(of_view.placed).subspan(at.place, at.count))
            piece.boxes_layout = boxes_layout;
        pass.caches.work.pieces_told_their_layout += at.count;
    }
    // Those it passes over are spent, as for a piece taken alone.
    if (at.place != first_taken) {
        const auto from = static_cast<std::ptrdiff_t>(at.place);
        const auto to = static_cast<std::ptrdiff_t>(first_taken);
        const auto end = static_cast<std::ptrdiff_t>(at.place + at.count);
        std::move(of_view.pieces.begin() + from, of_view.pieces.begin() + end, of_view.pieces.begin() + to);
        std::copy(of_view.placed.begin() + from, of_view.placed.begin() + end, of_view.placed.begin() + to);
    }
    of_view.written += at.count;
    of_view.after = at.place + at.count;
    // The measures of their tables hold as they did, as for a piece taken alone.
    pass.caches.work.tables_taken_over += at.tables;
    return std::span(of_view.pieces).subspan(first_taken, at.count);
}

std::uint32_t KeptPieces::take_lines_of_stretch(Pass& pass, const StretchAt& at,
                                                std::span<const KeptPiece> stretch, TakenOver& taken)
{
    LayoutResult& out = *pass.out;
    const LayoutResult& earlier = *pass.earlier;
    // No piece of the stretch holds a link or stands after glyphs of the column's own: each one's lines are
    // those of the column before, but for where its glyphs are numbered from.
    const std::uint32_t glyphs_before =
        out.piece_lines.back().first_glyph + out.piece_lines.back().glyph_count;
    LinesNumbered numbered{.first_glyph = glyphs_before,
                           .loose_before = static_cast<std::uint32_t>(out.glyphs.size()),
                           .link_base = static_cast<std::uint32_t>(out.links.size())};
    const LinesWritten written = append_lines_taken_over(
        out.piece_lines, std::span(earlier.piece_lines).subspan(at.first_line, at.count), earlier,
        pass.held_lines, numbered);
    pass.caches.work.pieces_lines_only_numbered += written.only_numbered;
    pass.caches.work.pieces_lines_moved += written.moved;
    pass.caches.work.pieces_lines_as_numbered += written.as_numbered;
    if (at.shifted) {
        move_lines(std::span(out.piece_lines).last(at.count), at.moved);
    } else {
        note_lines_taken(out.piece_tally, earlier.generation, at.first_line, at.count);
    }
    const std::uint32_t glyphs = numbered.first_glyph - glyphs_before;
    taken.end = out.piece_lines.back().top + stretch.back().height;
    taken.glyphs += glyphs;
    taken.blocks += at.count;
    return glyphs;
}

void KeptPieces::take_boxes_of_stretch(Pass& pass, const OfView& of_view, const StretchAt& at,
                                       std::span<KeptPiece> stretch)
{
    LayoutResult& out = *pass.out;
    // Their block boxes lie in the room of the column before as they are to, and the records of each other
    // list follow one another there as they are to follow here.
    const KeptPiece& last = stretch.back();
    const std::size_t box_end = last.first_box + last.records.counts().box_ends.front();
    if (at.shifted)
        move_pieces(stretch, at.moved);
    // Where as many boxes come before them as came there, they lie at their numbers, moved alike.
    if (at.moved.boxes == 0 &&
        out.boxes.take_over_in_place(of_view.boxes_layout, box_end - at.first_box, at.moved.dy)) {
        pass.caches.work.pieces_boxes_in_place += stretch.size();
        return;
    }
    for (const KeptPiece& piece : stretch)
        out.boxes.append_moved(piece.records.boxes().first(piece.records.counts().box_ends.front()),
                               piece.placed_top);
}

bool KeptPieces::take_lists_of_stretch(Pass& pass, OfView& of_view, const StretchAt& at,
                                       std::span<const KeptPiece> stretch)
{
    const KeptPiece& last = stretch.back();
    LayoutResult& out = *pass.out;
    LayoutResult& earlier = *pass.earlier;
    const std::array<std::uint32_t, kListsKept> last_added = kept_list_counts(last);
    // Where each list's records of the stretch begin and end in the column before.
    std::array<std::uint32_t, kListsKept> from{};
    std::array<std::uint32_t, kListsKept> ends{};
    bool held = true;
    for_each_kept_list([&](auto list, std::size_t number) {
        from[number] = at.began[number] - at.moved.lists[number];
        ends[number] = last.list_starts[number] - at.moved.lists[number] + last_added[number];
        held = held && from[number] <= ends[number] &&
               (of_view.lists_standing[number] || ends[number] <= (earlier.*list).size());
    });
    if (!held) {
        for (const KeptPiece& piece : stretch) {
            add_lists_moved(out, piece, piece.records.boxes(), piece.placed_top);
            if (piece.objects)
                add_objects_moved(out, *piece.objects, piece.placed_top);
        }
        return false;
    }
    for_each_kept_list([&](auto list, std::size_t number) {
        auto& records = out.*list;
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(records)>, StandingList<ColumnHandle>>) {
            bool& standing = of_view.lists_standing[number];
            if (!standing) {
                of_view.lists_taken =
                    take_stretch_of_list(records, earlier.*list, from[number], ends[number], at.moved.dy,
                                         of_view.lists_alike[number], standing) ||
                    of_view.lists_taken;
            } else if (!take_standing_stretch(records, from[number], ends[number], at.moved.dy)) {
                // The column before's room holds them no more: each piece's own are added.
                for (const KeptPiece& piece : stretch)
                    add_moved(records, piece.records.column_handles(), piece.placed_top);
            }
        } else {
            of_view.lists_taken = take_stretch_of_list(records, earlier.*list, from[number], ends[number],
                                                       at.moved.dy, of_view.lists_alike[number]) ||
                                  of_view.lists_taken;
        }
    });
    return true;
}

}  // namespace quorvel::flow
