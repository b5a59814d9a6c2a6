#include "layout/pages/kept_pieces.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "layout/blocks/blocks.h"
#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/page_breaks.h"
#include "layout/pages/lines_taken_over.h"
#include "layout/pages/raw_records.h"
#include "layout/paginator.h"
#include "layout/piece_tally.h"
#include "layout/spread_band.h"
#include "layout/ticks.h"
#include "layout/views_kept.h"
#include "typeset/images/image_cache.h"

namespace quorvel::flow {
namespace {

constexpr int kMostDepth = 256;

static_assert(std::size(kBoxLists) + std::size(kRoleBoxLists) <= 32, "a bit for each list a piece adds to");

/// Whether the flow holds any double, which a piece that is taken over neither makes nor lays out beside.
bool holds_doubles(const Pass& pass)
{
    return pass.floats.any_below(-std::numeric_limits<double>::infinity());
}

/// Whether no state of the view but the document's nodes decides how its column's pieces are laid out.
bool view_keeps_pieces(const LayoutRequest& request)
{
    const auto none = [](const auto* map) { return !map || map->empty(); };
    return none(request.folded_sections) && none(request.folds) && none(request.code_overlays) &&
           none(request.collection_views) && request.cut == kNoNode && !request.hide_chrome &&
           !request.chrome_in_panel;
}

/// Whether a block numbers nothing across the document, and reads nothing of it but its own nodes: what
/// the layout of a block of these kinds and runs puts out depends on the block alone, and on its neighbours'
/// kinds. A note's mark shows its own label. A footnote of the flow reads the widest key of its siblings
/// besides, which the piece keeps to compare, and a picture block the kinds of the blocks beside it, with
/// which it may share a row; one that floats is laid out beside what follows it.
bool stands_alone(const Document& doc, NodeId block, std::vector<NodeId>& tables)
{
    std::vector<std::pair<NodeId, int>> open{{block, 0}};
    while (!open.empty()) {
        const auto [id, depth] = open.back();
        open.pop_back();
        if (!doc.has(id) || depth >= kMostDepth)
            return false;
        const NodeView node = doc.get(id);
        if (node.kind == NodeKind::Footnote && depth > 0)
            return false;
        if ((node.kind == NodeKind::Image || node.kind == NodeKind::Figure) && !node.float_side().empty())
            return false;
        switch (node.kind) {
        case NodeKind::Footnote:
        case NodeKind::Image:
        case NodeKind::Figure:
        case NodeKind::Caption:
        case NodeKind::NumberedHeading:
        case NodeKind::Heading:
        case NodeKind::Section:
        case NodeKind::Paragraph:
        case NodeKind::List:
        case NodeKind::ListItem:
        case NodeKind::Quote:
        case NodeKind::Rule:
        case NodeKind::CodeBlock:
        case NodeKind::DefList:
        case NodeKind::Term:
        case NodeKind::Def:
        case NodeKind::Row:
        case NodeKind::Cell: break;
        case NodeKind::Table: tables.push_back(id); break;
        default: return false;
        }
        const bool plain_runs = std::ranges::all_of(
            node.spans, [](const InlineSpan& span) { return span.kind != InlineKind::Cite; });
        if (!plain_runs)
            return false;
        for (const NodeId child : node.children)
            open.emplace_back(child, depth + 1);
    }
    return true;
}

/// Whether the block of the flow numbered `at` may share a row of pictures with a picture block beside it.
bool may_share_picture_row(const Document& doc, std::span<const NodeId> ids, std::size_t at)
{
    if (at >= ids.size())
        return false;
    const NodeKind kind = doc.get(ids[at]).kind;
    return kind == NodeKind::Image || kind == NodeKind::Figure;
}

/// The block of the root's flow that holds a node, if it stands in the document.
NodeId block_of(const Document& doc, NodeId id)
{
    for (int depth = 0; depth < kMostDepth && doc.has(id); ++depth) {
        const NodeId parent = doc.get(id).parent;
        if (parent == doc.root)
            return id;
        id = parent;
    }
    return kNoNode;
}

/// The room the keys of the flow's footnotes take beside `footnote`, as a piece notes it: never 0, which
/// marks a piece of any other block.
float key_room_of(Pass& pass, const NodeView& footnote)
{
    return std::max(static_cast<float>(footnote_key_room(pass, footnote)), std::numeric_limits<float>::min());
}

/// Adds records kept from a piece's top to the end of `records`, moved down to `top`.
template <typename Records, typename Record>
void add_moved(Records& records, std::span<const Record> kept, double top)
{
    // Each moved as it is copied: a piece adds a few records to a list, in room made for them.
    for (Record record : kept) {
        record.y += top;
        records.push_back(record);
    }
}

/// The image cache's count of changed sizes, by which a picture is known to stand as it stood.
std::uint64_t sizes_answered(const Pass& pass)
{
    return pass.images ? pass.images->sizes_changed() : 0;
}

/// The pictures and formulas that a piece standing at `top` put out since `start`, each y from that top;
/// null where it put out none, and where a picture links, which is numbered in the column's order, or was
/// still awaited (`settled` false).
std::optional<std::shared_ptr<const PieceObjects>> objects_of(const Pass& pass, const PieceStart& start,
                                                              double top, bool settled)
{
    const LayoutResult& out = *pass.out;
    const auto images = std::span(out.images).subspan(start.images);
    const auto math = std::span(out.math).subspan(start.math);
    if (images.empty() && math.empty())
        return std::shared_ptr<const PieceObjects>();
    if (!images.empty() && (!settled || std::ranges::any_of(images, &PositionedImage::link)))
        return std::nullopt;
    auto objects = std::make_shared<PieceObjects>();
    objects->images.assign(images.begin(), images.end());
    objects->math.assign(math.begin(), math.end());
    for (PositionedImage& image : objects->images)
        image.y -= top;
    for (PositionedMath& formula : objects->math)
        formula.y -= top;
    objects->sizes = sizes_answered(pass);
    return objects;
}

/// Adds the pictures and formulas that a piece holds to the column, moved down to `top`.
void add_objects_moved(LayoutResult& out, const PieceObjects& objects, double top)
{
    add_moved(out.images, std::span(objects.images), top);
    add_moved(out.math, std::span(objects.math), top);
}

/// Copies the records that a piece standing at `top` added to `records` since `first`, each y from that top.
template <typename Record, typename Records>
void keep_moved(std::span<Record> kept, const Records& records, std::size_t first, double top)
{
    std::copy(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(), kept.begin());
    for (Record& record : kept)
        record.y -= top;
}

/// Adds the records of each list but the block boxes that a piece put out to the column, moved down to `top`:
/// a piece taken over alone does so for each, inline.
[[gnu::always_inline]] inline void add_lists_moved(LayoutResult& out, const KeptPiece& piece,
                                                   std::span<const LayoutBox> boxes, double top)
{
    const PieceRecords& records = piece.records;
    const PieceRecords::Counts& counts = records.counts();
    for (std::uint32_t lists = piece.lists_added; lists != 0; lists &= lists - 1) {
        const auto list = static_cast<std::size_t>(std::countr_zero(lists));
        if (list < std::size(kBoxLists)) {
            add_moved(out.*kBoxLists[list],
                      boxes.subspan(counts.box_ends[list], counts.box_ends[list + 1] - counts.box_ends[list]),
                      top);
            continue;
        }
        const std::size_t role_list = list - std::size(kBoxLists);
        const std::uint32_t role_from = role_list == 0 ? 0 : counts.role_box_ends[role_list - 1];
        add_moved(out.*kRoleBoxLists[role_list],
                  records.role_boxes().subspan(role_from, counts.role_box_ends[role_list] - role_from), top);
    }
    if (counts.line_starts > 0)
        add_moved(out.line_starts, records.line_starts(), top);
    if (counts.column_handles > 0)
        add_moved(out.column_handles, records.column_handles(), top);
}

/// Calls `visit` with the column's member of each list of `kListsKept`, and its number among them.
template <typename Visit>
void for_each_kept_list(Visit visit)
{
    std::size_t number = 0;
    for (const auto list : kBoxLists)
        visit(list, number++);
    for (const auto list : kRoleBoxLists)
        visit(list, number++);
    visit(&LayoutResult::line_starts, number++);
    visit(&LayoutResult::column_handles, number++);
    visit(&LayoutResult::images, number++);
    visit(&LayoutResult::math, number);
}

/// Where the lists of `kListsKept` after those of boxes stand among them.
constexpr std::size_t kLineStartsKept = std::size(kBoxLists) + std::size(kRoleBoxLists);
constexpr std::size_t kColumnHandlesKept = kLineStartsKept + 1;
constexpr std::size_t kImagesKept = kLineStartsKept + 2;
constexpr std::size_t kMathKept = kLineStartsKept + 3;

/// How long each list of `kListsKept` of a column was where a piece began.
void write_list_starts(std::array<std::uint32_t, kListsKept>& starts, const PieceStart& start)
{
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        starts[list] = static_cast<std::uint32_t>(start.box_lists[list]);
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list)
        starts[std::size(kBoxLists) + list] = static_cast<std::uint32_t>(start.role_box_lists[list]);
    starts[kLineStartsKept] = static_cast<std::uint32_t>(start.line_starts);
    starts[kColumnHandlesKept] = static_cast<std::uint32_t>(start.column_handles);
    starts[kImagesKept] = static_cast<std::uint32_t>(start.images);
    starts[kMathKept] = static_cast<std::uint32_t>(start.math);
}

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
        if (dy != 0) {
            for (Record& record : std::span(list).subspan(at))
                record.y += dy;
        } else if (at == began) {
            note_alike(alike, at, end);
        }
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

void KeptPieces::begin_pass(const Pass& pass, Column column)
{
    const std::uint32_t view = pass.request.view;
    OfView& of_view = latest_view(views_, view, kViewsKept);
    PiecesLook look{.set = {look_of(pass.base_style), pass.settings},
                    .fonts_hash = pass.fonts_hash,
                    .x = column.x,
                    .width = column.width,
                    .column_pitch = pass.request.pages->column_pitch,
                    .plain_lines = pass.doc.plain_lines,
                    .web_content = pass.request.web_content,
                    .base_path = pass.request.base_path};
    of_view.keeping = view_keeps_pieces(pass.request);
    const bool look_kept = of_view.keeping && of_view.look && *of_view.look == look;
    if (!look_kept) {
        of_view.pieces.clear();
        of_view.placed.clear();
    }
    of_view.look = std::move(look);
    // The pieces that an edit reached since the view's last pass are laid out again, and the blocks beside
    // the others among the nodes it reached read again.
    of_view.reached.clear();
    of_view.changed.clear();
    pass.doc.nodes.catch_up(of_view.seen, [&](std::size_t index) {
        if (of_view.pieces.empty())
            return;
        const auto node = static_cast<NodeId>(index + 1);
        of_view.changed.push_back(node);
        if (const NodeId block = block_of(pass.doc, node); block != kNoNode)
            of_view.reached.push_back(block);
    });
    std::ranges::sort(of_view.reached);
    // The stretches the latest pass proved stand as proved while the flow holds the blocks it held.
    of_view.stood.begin_pass(look_kept && !std::ranges::binary_search(of_view.changed, pass.doc.root),
                             pass.doc.get(pass.doc.root).children.size(),
                             {.placed = of_view.placed, .written = of_view.written, .after = of_view.after});
    of_view.reached_bits = 0;
    for (const NodeId block : of_view.reached)
        of_view.reached_bits |= std::uint64_t{1} << (block % 64);
    of_view.written = 0;
    of_view.after = 0;
    of_view.read_to = 0;
    of_view.places_made = false;
    of_view.lists_taken = false;
    of_view.lists_alike = {};
    of_view.key_room.reset();
    // A stretch of pieces is copied only from the column that the view's latest pass wrote.
    if (!pass.earlier || pass.earlier->generation != of_view.generation)
        of_view.boxes_layout = 0;
}

void KeptPieces::read_ahead(OfView& of_view, std::size_t place, bool lists)
{
    // The pieces of a long column lie apart in memory, each made as it was laid out: what taking them over
    // reads is read in sweeps over a stretch of those ahead, so that it comes in together rather than a
    // piece at a time, and stays near until it is taken, where the pieces of a column hold more than the
    // nearer memory does.
    constexpr std::size_t kLeastAhead = 32;
    constexpr std::size_t kMostAhead = 96;
    const std::vector<KeptPiece>& pieces = of_view.pieces;
    if (of_view.read_to >= std::min(pieces.size(), place + kLeastAhead))
        return;
    const std::size_t first = std::max(of_view.read_to, place);
    of_view.read_to = std::min(pieces.size(), place + kMostAhead);
    const auto ahead = std::span(pieces).subspan(first, of_view.read_to - first);
    for (const KeptPiece& piece : ahead) {
        piece.records.read_counts_ahead();
        read_in(piece.glyphs.use_count());
    }
    if (lists)
        for (const KeptPiece& piece : ahead)
            piece.records.read_lists_ahead(piece.lists_added);
}

std::optional<std::size_t> KeptPieces::find(OfView& of_view, NodeId block)
{
    // The pieces mostly stand as they did, but where a block was taken out or added before.
    constexpr std::size_t kLookedAhead = 8;
    const std::vector<PlacedPiece>& pieces = of_view.placed;
    const std::size_t end = std::min(pieces.size(), of_view.after + kLookedAhead);
    for (std::size_t place = of_view.after; place < end; ++place)
        if (pieces[place].block == block)
            return place;
    if (!of_view.places_made) {
        of_view.places.clear();
        for (std::size_t place = of_view.after; place < pieces.size(); ++place)
            of_view.places.insert(pieces[place].block) = static_cast<std::uint32_t>(place + 1);
        of_view.places_made = true;
    }
    const std::uint32_t* place = of_view.places.find(block);
    if (!place || *place <= of_view.after || pieces[*place - 1].block != block)
        return std::nullopt;
    return *place - 1;
}

void KeptPieces::write_next(OfView& of_view, KeptPiece piece, PlacedPiece placed)
{
    std::vector<KeptPiece>& pieces = of_view.pieces;
    if (of_view.written == of_view.after) {
        if (of_view.after < pieces.size() && of_view.placed[of_view.after].block == placed.block) {
            ++of_view.after;
        } else {
            // Room for a few more, as a paste of many blocks adds them, so that the pieces after move
            // once for many.
            const std::size_t room = std::max<std::size_t>(16, (pieces.size() - of_view.after) / 8);
            of_view.stood.forget(of_view.placed, of_view.after);
            const auto at = static_cast<std::ptrdiff_t>(of_view.written);
            pieces.insert(pieces.begin() + at, room, KeptPiece{});
            of_view.placed.insert(of_view.placed.begin() + at, room, PlacedPiece{});
            of_view.after += room;
            of_view.places_made = false;
        }
    }
    of_view.placed[of_view.written] = placed;
    pieces[of_view.written++] = std::move(piece);
}

void KeptPieces::take_next(OfView& of_view, std::size_t from)
{
    // Those it passes over are spent: their blocks were taken out, or moved.
    if (from != of_view.written) {
        of_view.pieces[of_view.written] = std::move(of_view.pieces[from]);
        of_view.placed[of_view.written] = of_view.placed[from];
    }
    ++of_view.written;
}

bool KeptPieces::beside_as_before(const Document& doc, const OfView& of_view, KeptPiece& piece,
                                  std::span<const NodeId> ids, std::size_t index)
{
    const NodeId before = index > 0 ? ids[index - 1] : kNoNode;
    const NodeId after = index + 1 < ids.size() ? ids[index + 1] : kNoNode;
    // Every pass of the view reads them of each piece it keeps but those within a stretch, whose neighbours
    // are the blocks of the pieces beside them, as in the pass before, and a piece that a pass does not use
    // is let go: blocks that no edit has reached since stand as they were read.
    const auto reached = [&](NodeId block) {
        return block != kNoNode && std::ranges::binary_search(of_view.changed, block);
    };
    if (before == piece.before && after == piece.after && !reached(before) && !reached(after))
        return true;
    if (piece.neighbours != as_bits(neighbours_of(doc, ids, index)))
        return false;
    if (piece.picture_block &&
        (may_share_picture_row(doc, ids, index - 1) || may_share_picture_row(doc, ids, index + 1)))
        return false;
    piece.before = before;
    piece.after = after;
    return true;
}

std::optional<TakenOver> KeptPieces::take_over(Pass& pass, std::span<const NodeId> ids, std::size_t index,
                                               double top, std::uint32_t first_glyph, const PieceStart& start,
                                               bool stretches)
{
    OfView& of_view = views_.back();
    if (!of_view.keeping || of_view.pieces.empty() || pass.margins || holds_doubles(pass) ||
        pass.scope.style != &pass.base_style)
        return std::nullopt;
    if (std::ranges::binary_search(of_view.reached, ids[index]))
        return std::nullopt;
    const std::optional<std::size_t> found = find(of_view, ids[index]);
    LayoutResult& out = *pass.out;
    if (!found || out.links.size() + of_view.pieces[*found].links.size() > kMostGlyphLinks ||
        !beside_as_before(pass.doc, of_view, of_view.pieces[*found], ids, index) ||
        !keys_as_before(pass, of_view, of_view.placed[*found], ids[index]))
        return std::nullopt;
    // Its pictures stand as they stood while the image cache answers as it did of every size.
    if (const PieceObjects* objects = of_view.pieces[*found].objects.get();
        objects && !objects->images.empty() && sizes_answered(pass) != objects->sizes)
        return std::nullopt;
    read_ahead(of_view, *found, true);
    const std::size_t place = of_view.written;
    // A stretch proved before that holds it tells the layout of the boxes it took over, which its own record
    // need not.
    const std::optional<std::uint64_t> stood_layout = of_view.stood.boxes_layout_at(*found);
    take_next(of_view, *found);
    of_view.after = *found + 1;
    KeptPiece& piece = of_view.pieces[place];
    PlacedPiece& placed = of_view.placed[place];
    if (stood_layout)
        placed.boxes_layout = *stood_layout;
    const auto link_base = static_cast<std::uint32_t>(out.links.size());
    const std::array<std::size_t, kPagedLists> began = paged_list_sizes(out);
    const PieceRecords& records = piece.records;
    const PieceRecords::Counts& counts = records.counts();
    const std::span<const LayoutBox> boxes = records.boxes();
    // Where it stands as it stood, its block boxes lie in the room of the column before as they are to.
    const std::size_t first_box = out.boxes.size();
    const bool in_place = piece.placed_top == top && piece.first_box == first_box &&
                          out.boxes.take_over_in_place(placed.boxes_layout, counts.box_ends.front());
    if (in_place)
        ++pass.caches.work.pieces_boxes_in_place;
    else
        out.boxes.append_moved(boxes.first(counts.box_ends.front()), top);
    // The pieces after it may stand as they stood beside it, moved with it where it moved.
    const bool stretch = stretches && placed.boxes_layout == of_view.boxes_layout && !of_view.lists_taken;
    // Taken alone, it stands for the next pass as the sweep over it there would find.
    note_placed(pass, of_view, ids, index, place, out.piece_lines.size(), of_view.key_room.value_or(0));
    piece.first_box = static_cast<std::uint32_t>(first_box);
    piece.placed_top = top;
    write_list_starts(piece.list_starts, start);
    add_lists_moved(out, piece, boxes, top);
    if (piece.objects)
        add_objects_moved(out, *piece.objects, top);
    out.links.insert(out.links.end(), piece.links.begin(), piece.links.end());
    out.piece_lines.push_back({.first_glyph = first_glyph,
                               .glyph_count = piece.glyph_count,
                               .loose_before = static_cast<std::uint32_t>(out.glyphs.size()),
                               .link_base = link_base,
                               .top = top,
                               .glyphs = piece.glyphs,
                               .stretches = paged_stretches(out, began),
                               .summary = piece.summary});
    tally_piece(out, window_box_starts(start));
    // The measures of its tables hold as they did until an edit reaches one of them, which lets them go.
    ++pass.caches.work.pieces_taken_over;
    pass.caches.work.tables_taken_over += counts.tables;
    TakenOver taken{.end = top + piece.height, .blocks = 1, .glyphs = piece.glyph_count};
    if (stretch)
        take_over_stretch(pass, of_view, ids, index + 1, taken);
    return taken;
}

void KeptPieces::note_placed(Pass& pass, OfView& of_view, std::span<const NodeId> ids, std::size_t index,
                             std::size_t place, std::size_t line, float key_room)
{
    PlacedPiece& placed = of_view.placed[place];
    placed.boxes_layout = pass.out->boxes.layout();
    // A piece that holds a link numbers it on from those before, which a stretch copies none of.
    placed.line =
        of_view.pieces[place].links.empty() ? static_cast<std::uint32_t>(line) : PlacedPiece::kNoLine;
    // What the sweep over it reads, this pass proved of it here.
    if (placed.line != PlacedPiece::kNoLine)
        of_view.stood.note_alone({.index = index,
                                  .line = placed.line,
                                  .boxes_layout = placed.boxes_layout,
                                  .least = ids[index],
                                  .greatest = ids[index],
                                  .key_room = key_room,
                                  .sizes_shown = sizes_answered(pass) + 1,
                                  .tables = placed.tables},
                                 place);
}

bool KeptPieces::keys_as_before(Pass& pass, OfView& of_view, const PlacedPiece& placed, NodeId block)
{
    if (placed.key_room == 0)
        return true;
    // Every footnote of the flow is a sibling of the others, and its key's room is theirs.
    if (!of_view.key_room)
        of_view.key_room = key_room_of(pass, pass.doc.get(block));
    return *of_view.key_room == placed.key_room;
}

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
    const TalliedSizes earlier_sizes = tallied_sizes(*pass.earlier);
    const bool held = take_lists_of_stretch(pass, of_view, *at, stretch);
    tally_stretch(*pass.out, *pass.earlier, earlier_sizes, at->tallied, held, glyphs);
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
    pass.caches.work.pieces_lines_only_numbered += append_lines_taken_over(
        out.piece_lines, std::span(earlier.piece_lines).subspan(at.first_line, at.count), earlier,
        pass.held_lines, numbered);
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
        held = held && from[number] <= ends[number] && ends[number] <= (earlier.*list).size();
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
        of_view.lists_taken = take_stretch_of_list(out.*list, earlier.*list, from[number], ends[number],
                                                   at.moved.dy, of_view.lists_alike[number]) ||
                              of_view.lists_taken;
    });
    return true;
}

bool KeptPieces::keep(Pass& pass, std::span<const NodeId> ids, std::size_t index, const PieceStart& start,
                      double top, double height, std::span<const BaselineRun> runs, bool settled)
{
    OfView& of_view = views_.back();
    const LayoutResult& out = *pass.out;
    const PieceStart end(out);
    std::vector<NodeId> tables;
    const bool plain = of_view.keeping && !pass.margins && !holds_doubles(pass) &&
                       pass.scope.style == &pass.base_style &&
                       end.kept_line_starts == start.kept_line_starts &&
                       end.node_styles == start.node_styles && end.links <= kMostGlyphLinks &&
                       pass.out->piece_lines.back().glyphs && stands_alone(pass.doc, ids[index], tables);
    if (!plain)
        return false;
    const NodeView block = pass.doc.get(ids[index]);
    const bool picture_block = block.kind == NodeKind::Image || block.kind == NodeKind::Figure;
    if (picture_block &&
        (may_share_picture_row(pass.doc, ids, index - 1) || may_share_picture_row(pass.doc, ids, index + 1)))
        return false;
    std::optional<std::shared_ptr<const PieceObjects>> objects = objects_of(pass, start, top, settled);
    if (!objects)
        return false;
    KeptPiece piece{.height = height,
                    .glyph_count = pass.out->piece_lines.back().glyph_count,
                    .neighbours = as_bits(neighbours_of(pass.doc, ids, index)),
                    .before = index > 0 ? ids[index - 1] : kNoNode,
                    .after = index + 1 < ids.size() ? ids[index + 1] : kNoNode,
                    .objects = std::move(*objects),
                    .picture_block = picture_block};
    PieceRecords::Counts counts{
        .line_starts = static_cast<std::uint32_t>(out.line_starts.size() - start.line_starts),
        .column_handles = static_cast<std::uint32_t>(out.column_handles.size() - start.column_handles),
        .tables = static_cast<std::uint32_t>(tables.size())};
    std::size_t boxes = out.boxes.size() - start.boxes.boxes;
    counts.box_ends.front() = static_cast<std::uint32_t>(boxes);
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list) {
        boxes += (out.*kBoxLists[list]).size() - start.box_lists[list];
        counts.box_ends[list + 1] = static_cast<std::uint32_t>(boxes);
    }
    std::size_t role_boxes = 0;
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list) {
        role_boxes += (out.*kRoleBoxLists[list]).size() - start.role_box_lists[list];
        counts.role_box_ends[list] = static_cast<std::uint32_t>(role_boxes);
    }
    // The piece is summed up for the pages as every piece is, as it was laid out, in the block of its
    // records.
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        if (counts.box_ends[list + 1] > counts.box_ends[list])
            piece.lists_added |= 1U << list;
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list)
        if (counts.role_box_ends[list] > (list == 0 ? 0 : counts.role_box_ends[list - 1]))
            piece.lists_added |= 1U << (std::size(kBoxLists) + list);
    PieceLines& lines = pass.out->piece_lines.back();
    piece.records = PieceRecords(counts, summary_counts(out, lines, runs));
    lines.summary = piece.records.summary();
    write_summary(lines.summary, out, lines, runs);
    piece.summary = lines.summary;
    // Read whole: the rows of a table are a run, whose boxes take their place across the page from it. The
    // piece taken over adds them as boxes of their own, which read alike, as the pages cut from it do.
    const std::span<LayoutBox> kept_boxes = piece.records.boxes();
    for (std::size_t box = start.boxes.boxes; box < out.boxes.size(); ++box) {
        LayoutBox& kept = kept_boxes[box - start.boxes.boxes];
        kept = out.boxes[box];
        kept.y -= top;
    }
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        keep_moved(
            kept_boxes.subspan(counts.box_ends[list], counts.box_ends[list + 1] - counts.box_ends[list]),
            out.*kBoxLists[list], start.box_lists[list], top);
    const std::span<RoleBox> kept_role_boxes = piece.records.role_boxes();
    std::uint32_t role_from = 0;
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list) {
        keep_moved(kept_role_boxes.subspan(role_from, counts.role_box_ends[list] - role_from),
                   out.*kRoleBoxLists[list], start.role_box_lists[list], top);
        role_from = counts.role_box_ends[list];
    }
    keep_moved(piece.records.line_starts(), out.line_starts, start.line_starts, top);
    keep_moved(piece.records.column_handles(), out.column_handles, start.column_handles, top);
    piece.links.assign(out.links.begin() + static_cast<std::ptrdiff_t>(start.links), out.links.end());
    piece.glyphs = lines.glyphs;
    const float key_room = block.kind == NodeKind::Footnote ? key_room_of(pass, block) : 0;
    const std::uint64_t sizes_shown =
        piece.objects && !piece.objects->images.empty() ? piece.objects->sizes + 1 : 0;
    // Laid out here, its block boxes and the records of each list stand in this column where a piece taken
    // over here would stand, and the next pass takes it so, alone or in a stretch with those beside it.
    piece.first_box = static_cast<std::uint32_t>(start.boxes.boxes);
    piece.placed_top = top;
    write_list_starts(piece.list_starts, start);
    write_next(of_view, std::move(piece),
               {.block = ids[index],
                .tables = static_cast<std::uint32_t>(tables.size()),
                .key_room = key_room,
                .sizes_shown = sizes_shown});
    note_placed(pass, of_view, ids, index, of_view.written - 1, out.piece_lines.size() - 1,
                key_room != 0 ? key_room : of_view.key_room.value_or(0));
    return true;
}

void KeptPieces::end_pass(const Pass& pass)
{
    OfView& of_view = views_.back();
    of_view.generation = pass.out->generation;
    of_view.boxes_layout = pass.out->boxes.layout();
    of_view.stood.end_pass();
    // Those that the pass neither took over nor kept are let go.
    of_view.pieces.erase(of_view.pieces.begin() + static_cast<std::ptrdiff_t>(of_view.written),
                         of_view.pieces.end());
    of_view.placed.resize(of_view.written);
}

}  // namespace quorvel::flow
