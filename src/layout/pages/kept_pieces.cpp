#include "layout/pages/kept_pieces.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <memory>

#include "layout/blocks/blocks.h"
#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/page_breaks.h"
#include "layout/pages/kept_lists.h"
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

/// Copies the records that a piece standing at `top` added to `records` since `first`, each y from that top.
template <typename Record, typename Records>
void keep_moved(std::span<Record> kept, const Records& records, std::size_t first, double top)
{
    std::copy(records.begin() + static_cast<std::ptrdiff_t>(first), records.end(), kept.begin());
    for (Record& record : kept)
        record.y -= top;
}

/// Whether the piece of `ids[index]`, which put out what follows `start`, is of a kind kept, in a pass that
/// keeps pieces: laid out in the column's own style beside no double, with no line start, style of a node or
/// more links than the glyphs number, and its block standing alone; `tables` is left the tables it holds.
bool may_keep(const Pass& pass, std::span<const NodeId> ids, std::size_t index, const PieceStart& start,
              std::vector<NodeId>& tables)
{
    const PieceStart end(*pass.out);
    return !pass.margins && !holds_doubles(pass) && pass.scope.style == &pass.base_style &&
           end.kept_line_starts == start.kept_line_starts && end.node_styles == start.node_styles &&
           end.links <= kMostGlyphLinks && pass.out->piece_lines.back().glyphs &&
           stands_alone(pass.doc, ids[index], tables);
}

/// How many records of each list a piece put out since `start`, holding `tables` tables.
PieceRecords::Counts counts_since(const LayoutResult& out, const PieceStart& start, std::uint32_t tables)
{
    PieceRecords::Counts counts{
        .line_starts = static_cast<std::uint32_t>(out.line_starts.size() - start.line_starts),
        .column_handles = static_cast<std::uint32_t>(out.column_handles.size() - start.column_handles),
        .tables = tables};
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
    return counts;
}

/// The lists of `kBoxLists` and then of `kRoleBoxLists` that a piece of `counts` adds records to, a bit each.
std::uint32_t lists_added_of(const PieceRecords::Counts& counts)
{
    std::uint32_t lists = 0;
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        if (counts.box_ends[list + 1] > counts.box_ends[list])
            lists |= 1U << list;
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list)
        if (counts.role_box_ends[list] > (list == 0 ? 0 : counts.role_box_ends[list - 1]))
            lists |= 1U << (std::size(kBoxLists) + list);
    return lists;
}

/// Copies the records but the glyphs that a piece standing at `top` put out since `start` into `records`,
/// sized to them, each y from that top.
void keep_records(PieceRecords& records, const LayoutResult& out, const PieceStart& start, double top)
{
    const PieceRecords::Counts& counts = records.counts();
    // Read whole: the rows of a table are a run, whose boxes take their place across the page from it. The
    // piece taken over adds them as boxes of their own, which read alike, as the pages cut from it do.
    const std::span<LayoutBox> kept_boxes = records.boxes();
    for (std::size_t box = start.boxes.boxes; box < out.boxes.size(); ++box) {
        LayoutBox& kept = kept_boxes[box - start.boxes.boxes];
        kept = out.boxes[box];
        kept.y -= top;
    }
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        keep_moved(
            kept_boxes.subspan(counts.box_ends[list], counts.box_ends[list + 1] - counts.box_ends[list]),
            out.*kBoxLists[list], start.box_lists[list], top);
    const std::span<RoleBox> kept_role_boxes = records.role_boxes();
    std::uint32_t role_from = 0;
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list) {
        keep_moved(kept_role_boxes.subspan(role_from, counts.role_box_ends[list] - role_from),
                   out.*kRoleBoxLists[list], start.role_box_lists[list], top);
        role_from = counts.role_box_ends[list];
    }
    keep_moved(records.line_starts(), out.line_starts, start.line_starts, top);
    keep_moved(records.column_handles(), out.column_handles, start.column_handles, top);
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
    of_view.lists_standing = {};
    of_view.earlier_sizes.reset();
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

// The steps of taking a piece over alone are inlined in `take_over`, through which every such piece passes.
[[gnu::always_inline]] inline std::optional<std::size_t>
KeptPieces::piece_to_take(Pass& pass, OfView& of_view, std::span<const NodeId> ids, std::size_t index)
{
    if (!of_view.keeping || of_view.pieces.empty() || pass.margins || holds_doubles(pass) ||
        pass.scope.style != &pass.base_style)
        return std::nullopt;
    if (std::ranges::binary_search(of_view.reached, ids[index]))
        return std::nullopt;
    const std::optional<std::size_t> found = find(of_view, ids[index]);
    if (!found || pass.out->links.size() + of_view.pieces[*found].links.size() > kMostGlyphLinks ||
        !beside_as_before(pass.doc, of_view, of_view.pieces[*found], ids, index) ||
        !keys_as_before(pass, of_view, of_view.placed[*found], ids[index]))
        return std::nullopt;
    // Its pictures stand as they stood while the image cache answers as it did of every size.
    if (const PieceObjects* objects = of_view.pieces[*found].objects.get();
        objects && !objects->images.empty() && sizes_answered(pass) != objects->sizes)
        return std::nullopt;
    return found;
}

[[gnu::always_inline]] inline std::size_t KeptPieces::take_found(OfView& of_view, std::size_t found)
{
    read_ahead(of_view, found, true);
    const std::size_t place = of_view.written;
    // A stretch proved before that holds it tells the layout of the boxes it took over, which its own record
    // need not.
    const std::optional<std::uint64_t> stood_layout = of_view.stood.boxes_layout_at(found);
    take_next(of_view, found);
    of_view.after = found + 1;
    if (stood_layout)
        of_view.placed[place].boxes_layout = *stood_layout;
    return place;
}

[[gnu::always_inline]] inline std::size_t
KeptPieces::add_boxes_of_piece(Pass& pass, const KeptPiece& piece, const PlacedPiece& placed, double top)
{
    LayoutResult& out = *pass.out;
    const std::uint32_t box_count = piece.records.counts().box_ends.front();
    // Where it stands as it stood, its block boxes lie in the room of the column before as they are to.
    const std::size_t first_box = out.boxes.size();
    const bool in_place = piece.placed_top == top && piece.first_box == first_box &&
                          out.boxes.take_over_in_place(placed.boxes_layout, box_count);
    if (in_place)
        ++pass.caches.work.pieces_boxes_in_place;
    else
        out.boxes.append_moved(piece.records.boxes().first(box_count), top);
    return first_box;
}

[[gnu::always_inline]] inline void
KeptPieces::add_rest_of_piece(Pass& pass, const KeptPiece& piece, const PieceStart& start, double top,
                              std::uint32_t first_glyph, std::uint32_t link_base,
                              const std::array<std::size_t, kPagedLists>& began)
{
    LayoutResult& out = *pass.out;
    add_lists_moved(out, piece, piece.records.boxes(), top);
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
}

std::optional<TakenOver> KeptPieces::take_over(Pass& pass, std::span<const NodeId> ids, std::size_t index,
                                               double top, std::uint32_t first_glyph, const PieceStart& start,
                                               bool stretches)
{
    OfView& of_view = views_.back();
    const std::optional<std::size_t> found = piece_to_take(pass, of_view, ids, index);
    if (!found)
        return std::nullopt;
    const std::size_t place = take_found(of_view, *found);
    KeptPiece& piece = of_view.pieces[place];
    PlacedPiece& placed = of_view.placed[place];
    LayoutResult& out = *pass.out;
    const auto link_base = static_cast<std::uint32_t>(out.links.size());
    const std::array<std::size_t, kPagedLists> began = paged_list_sizes(out);
    const std::size_t first_box = add_boxes_of_piece(pass, piece, placed, top);
    // The pieces after it may stand as they stood beside it, moved with it where it moved.
    const bool stretch = stretches && placed.boxes_layout == of_view.boxes_layout && !of_view.lists_taken;
    // Taken alone, it stands for the next pass as the sweep over it there would find.
    note_placed(pass, of_view, ids, index, place, out.piece_lines.size(), of_view.key_room.value_or(0));
    piece.first_box = static_cast<std::uint32_t>(first_box);
    piece.placed_top = top;
    write_list_starts(piece.list_starts, start);
    add_rest_of_piece(pass, piece, start, top, first_glyph, link_base, began);
    // The measures of its tables hold as they did until an edit reaches one of them, which lets them go.
    ++pass.caches.work.pieces_taken_over;
    pass.caches.work.tables_taken_over += piece.records.counts().tables;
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

bool KeptPieces::keep(Pass& pass, std::span<const NodeId> ids, std::size_t index, const PieceStart& start,
                      double top, double height, std::span<const BaselineRun> runs, bool settled)
{
    OfView& of_view = views_.back();
    const LayoutResult& out = *pass.out;
    std::vector<NodeId> tables;
    if (!of_view.keeping || !may_keep(pass, ids, index, start, tables))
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
    const PieceRecords::Counts counts = counts_since(out, start, static_cast<std::uint32_t>(tables.size()));
    piece.lists_added = lists_added_of(counts);
    // The piece is summed up for the pages as every piece is, as it was laid out, in the block of its
    // records.
    PieceLines& lines = pass.out->piece_lines.back();
    piece.records = PieceRecords(counts, summary_counts(out, lines, runs));
    lines.summary = piece.records.summary();
    write_summary(lines.summary, out, lines, runs);
    piece.summary = lines.summary;
    keep_records(piece.records, out, start, top);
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
