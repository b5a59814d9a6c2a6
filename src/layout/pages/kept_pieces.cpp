#include "layout/pages/kept_pieces.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>

#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/page_breaks.h"
#include "layout/paginator.h"
#include "layout/ticks.h"
#include "layout/views_kept.h"

namespace quorvel::flow {
namespace {

constexpr int kMostDepth = 256;

/// The pages side by side that a glyph's x may be moved across by and back, as pages of up to three columns
/// move it.
constexpr int kShiftsUndone = 2;

/// A glyph's x moved across by a page, as `paginate` moves it.
float moved_across(float x, double by)
{
    x += by;
    return x;
}

bool comes_back(float x, double pitch)
{
    for (int shift = 1; shift <= kShiftsUndone; ++shift) {
        const double by = shift * pitch;
        if (moved_across(moved_across(x, by), -by) != x)
            return false;
    }
    return true;
}

bool undone_exactly(double dx, double pitch)
{
    for (int shift = 1; shift <= kShiftsUndone; ++shift)
        if (dx == shift * pitch)
            return true;
    return false;
}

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
/// kinds.
bool stands_alone(const Document& doc, NodeId block, std::vector<NodeId>& tables)
{
    std::vector<std::pair<NodeId, int>> open{{block, 0}};
    while (!open.empty()) {
        const auto [id, depth] = open.back();
        open.pop_back();
        if (!doc.has(id) || depth >= kMostDepth)
            return false;
        const Node& node = doc.get(id);
        switch (node.kind) {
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
        const bool plain_runs = std::ranges::all_of(node.spans, [](const InlineSpan& span) {
            return span.kind != InlineKind::FootnoteRef && span.kind != InlineKind::Image &&
                   span.kind != InlineKind::Math && span.kind != InlineKind::Cite;
        });
        if (!plain_runs)
            return false;
        for (const NodeId child : node.children)
            open.emplace_back(child, depth + 1);
    }
    return true;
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

/// Adds records kept from a piece's top to the end of `records`, moved down to `top`.
template <typename Record>
void add_moved(std::vector<Record>& records, std::span<const Record> kept, double top)
{
    const std::size_t first = records.size();
    records.insert(records.end(), kept.begin(), kept.end());
    for (Record& record : std::span(records).subspan(first))
        record.y += top;
}

/// Copies the records that a piece standing at `top` added to `records` since `first`, each y from that top.
template <typename Record>
void keep_moved(std::span<Record> kept, const std::vector<Record>& records, std::size_t first, double top)
{
    std::ranges::copy(std::span(records).subspan(first), kept.begin());
    for (Record& record : kept)
        record.y -= top;
}

/// The first byte at or after `at` at which a record may begin.
template <typename Record>
std::size_t aligned(std::size_t at)
{
    static_assert(std::is_trivially_copyable_v<Record> &&
                  alignof(Record) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    return (at + alignof(Record) - 1) / alignof(Record) * alignof(Record);
}

/// Reads the glyphs of a piece back from the pages that hold them, moved back to where they stood in the
/// long column and then down to a new top. False where some glyph does not stand where the pages would
/// place it, as pages cut from another column hold it: what was read is then to be dropped.
class GlyphsReadBack {
public:
    GlyphsReadBack(const PageMap& map, const PageSpec& spec, const KeptPiece& piece,
                   const std::array<double, 256>& half_ascents, double most_half_ascent)
        : map_(map), spec_(spec), piece_(piece), half_ascents_(half_ascents),
          first_page_(page_at(map, piece.top - most_half_ascent)),
          last_page_(page_at(map, piece.top + piece.height))
    {
    }

    bool read_back(std::span<PositionedGlyph> glyphs, double top, std::uint32_t link_base)
    {
        // Whole numbers of ticks add exactly, so the shift is the same for every glyph.
        const double down = top - piece_.top;
        const std::uint32_t renumbered = link_base - piece_.link_base;
        std::size_t page = first_page_;
        for (std::size_t at = 0; at < glyphs.size();) {
            const std::size_t end = at + read_on_page(page, glyphs.subspan(at), down, renumbered);
            if (end == glyphs.size())
                return true;
            // The next glyph stands on another page of those that the piece reached.
            const std::size_t was = page;
            page = first_page_;
            while (page <= last_page_ &&
                   (page == was || read_on_page(page, glyphs.subspan(end, 1), down, renumbered) == 0))
                ++page;
            if (page > last_page_)
                return false;
            at = end + 1;
        }
        return true;
    }

private:
    /// Reads back the glyphs from the first of `glyphs` on that stand on `page`, and answers how many.
    std::size_t read_on_page(std::size_t page, std::span<PositionedGlyph> glyphs, double down,
                             std::uint32_t renumbered) const
    {
        const PagePlacing placing = page_placing(map_, spec_, page);
        const double top = page == 0 ? -std::numeric_limits<double>::infinity() : map_.pages[page].top;
        const double next = page + 1 == map_.pages.size() ? std::numeric_limits<double>::infinity()
                                                          : map_.pages[page + 1].top;
        // Pages side by side in a spread each move what they show back into the long column, each from its
        // own page: the x moved back tells them apart, as the glyphs of a piece span less than a page.
        const bool across = placing.dx != 0;
        if (across && !(piece_.xs_come_back && undone_exactly(placing.dx, spec_.column_pitch)))
            return 0;
        const bool beside = map_.columns > 1;
        std::size_t count = 0;
        for (PositionedGlyph& glyph : glyphs) {
            const double y = to_ticks(glyph.y - placing.dy);
            // As `paginate` finds a glyph's page: the one that holds the point half its role's ascent above
            // its baseline, leaning half a pixel down.
            const double lowered = y - half_ascents_[static_cast<std::size_t>(glyph.role)] + kHalfPixel;
            if (!(top <= lowered) || next <= lowered || y + placing.dy != glyph.y)
                break;
            if (beside) {
                const float x = moved_across(glyph.x, -placing.dx);
                if (moved_across(x, placing.dx) != glyph.x || x < piece_.least_x || x > piece_.most_x)
                    break;
                glyph.x = x;
            }
            glyph.y = y + down;
            if (glyph.link != 0)
                glyph.link = glyph.link + renumbered;
            ++count;
        }
        return count;
    }

    const PageMap& map_;
    const PageSpec& spec_;
    const KeptPiece& piece_;
    const std::array<double, 256>& half_ascents_;
    std::size_t first_page_;
    std::size_t last_page_;
};

}  // namespace

std::array<ListStretch, kPagedLists> paged_stretches(const LayoutResult& out,
                                                     const std::array<std::size_t, kPagedLists>& from)
{
    const std::array<std::size_t, kPagedLists> to = paged_list_sizes(out);
    std::array<ListStretch, kPagedLists> stretches{};
    for (std::size_t list = 0; list < kPagedLists; ++list)
        stretches[list] = {static_cast<std::uint32_t>(from[list]),
                           static_cast<std::uint32_t>(to[list] - from[list])};
    return stretches;
}

std::shared_ptr<std::byte> shared_bytes(std::size_t size)
{
    auto block = std::make_shared_for_overwrite<std::max_align_t[]>((size + sizeof(std::max_align_t) - 1) /
                                                                    sizeof(std::max_align_t));
    std::byte* const first = reinterpret_cast<std::byte*>(block.get());
    return {std::move(block), first};
}

PieceLines piece_lines_of(const LayoutResult& out, const PieceStart& start, double top)
{
    return {.first_glyph = static_cast<std::uint32_t>(start.glyphs),
            .glyph_count = static_cast<std::uint32_t>(out.glyphs.size() - start.glyphs),
            .top = top,
            .stretches = paged_stretches(out, {start.line_starts, start.images, start.math,
                                               start.box_lists[kRulesList], start.box_lists[kTableRulesList],
                                               start.role_box_lists[kRoleRulesList]})};
}

namespace {

/// What a piece put out of one list of those the pages reckon with.
template <typename Record>
std::span<const Record> added(const std::vector<Record>& records, const PieceLines& lines, PagedList list)
{
    const ListStretch stretch = lines.stretches[static_cast<std::size_t>(list)];
    return std::span(records).subspan(stretch.first, stretch.count);
}

std::span<const PositionedGlyph> glyphs_of(const LayoutResult& out, const PieceLines& lines)
{
    return std::span(out.glyphs).subspan(lines.first_glyph, lines.glyph_count);
}

/// The lines as the page breaks cut them: a run on one baseline in one role.
bool begins_run(const PositionedGlyph* previous, const PositionedGlyph& glyph)
{
    return !previous || previous->y != glyph.y || previous->role != glyph.role;
}

bool across(const auto& box)
{
    return box.w > box.h;
}

}  // namespace

PieceSummary::Counts summary_counts(const LayoutResult& out, const PieceLines& lines)
{
    const auto count_across = [](const auto& boxes) {
        return static_cast<std::uint32_t>(
            std::ranges::count_if(boxes, [](const auto& box) { return across(box); }));
    };
    PieceSummary::Counts counts{
        .line_starts = lines.stretches[static_cast<std::size_t>(PagedList::line_starts)].count,
        .pictures = lines.stretches[static_cast<std::size_t>(PagedList::images)].count,
        .formulas = lines.stretches[static_cast<std::size_t>(PagedList::math)].count,
        .across = {count_across(added(out.rules, lines, PagedList::rules)),
                   count_across(added(out.table_rules, lines, PagedList::table_rules)),
                   count_across(added(out.role_rules, lines, PagedList::role_rules))}};
    const PositionedGlyph* previous = nullptr;
    for (const PositionedGlyph& glyph : glyphs_of(out, lines)) {
        counts.runs += begins_run(previous, glyph) ? 1 : 0;
        previous = &glyph;
    }
    return counts;
}

void write_summary(PieceSummary& summary, const LayoutResult& out, const PieceLines& lines)
{
    const double top = lines.top;
    std::size_t run = 0;
    const PositionedGlyph* previous = nullptr;
    for (const PositionedGlyph& glyph : glyphs_of(out, lines)) {
        if (begins_run(previous, glyph))
            summary.runs()[run++] = {glyph.y - top, glyph.role};
        previous = &glyph;
    }
    std::ranges::transform(added(out.line_starts, lines, PagedList::line_starts),
                           summary.line_starts().begin(),
                           [&](const LineStart& line) { return line.y - top; });
    std::ranges::transform(added(out.images, lines, PagedList::images), summary.pictures().begin(),
                           [&](const PositionedImage& image) {
                               return PieceSummary::Picture{.y = image.y - top,
                                                            .h = image.h,
                                                            .in_link = image.in_link,
                                                            .breaks_before = image.page_width > 0};
                           });
    std::ranges::transform(added(out.math, lines, PagedList::math), summary.formulas().begin(),
                           [&](const PositionedMath& formula) {
                               return PieceSummary::Formula{formula.y - top,
                                                            to_ticks(formula.size * formula.box->height),
                                                            to_ticks(formula.size * formula.box->depth)};
                           });
    // Each from the top down, as the page breaks read them: a table gives its border before the rules
    // between its rows.
    const auto keep_across = [&](const auto& boxes, std::span<PieceSummary::Across> kept) {
        auto at = kept.begin();
        for (const auto& box : boxes)
            if (across(box))
                *at++ = {box.y - top, box.h};
        const auto band = [](const PieceSummary::Across& mark) { return std::pair(mark.y, mark.h); };
        if (!std::ranges::is_sorted(kept, {}, band))
            std::ranges::sort(kept, {}, band);
    };
    keep_across(added(out.rules, lines, PagedList::rules), summary.across(0));
    keep_across(added(out.table_rules, lines, PagedList::table_rules), summary.across(1));
    keep_across(added(out.role_rules, lines, PagedList::role_rules), summary.across(2));
}

PieceSummary summary_of(const LayoutResult& out, const PieceLines& lines)
{
    const PieceSummary::Counts counts = summary_counts(out, lines);
    PieceSummary summary(shared_bytes(PieceSummary::size_for(counts)), counts);
    write_summary(summary, out, lines);
    return summary;
}

std::array<std::size_t, PieceRecords::kEnd + 1> PieceRecords::starts(const Counts& counts)
{
    std::array<std::size_t, kEnd + 1> at{};
    at[kBoxesAt] = aligned<LayoutBox>(sizeof(Counts));
    at[kRoleBoxesAt] = aligned<RoleBox>(at[kBoxesAt] + counts.box_ends.back() * sizeof(LayoutBox));
    at[kLineStartsAt] = aligned<LineStart>(at[kRoleBoxesAt] + counts.role_box_ends.back() * sizeof(RoleBox));
    at[kColumnHandlesAt] = aligned<ColumnHandle>(at[kLineStartsAt] + counts.line_starts * sizeof(LineStart));
    at[kTablesAt] = aligned<NodeId>(at[kColumnHandlesAt] + counts.column_handles * sizeof(ColumnHandle));
    at[kSummaryAt] = aligned<double>(at[kTablesAt] + counts.tables * sizeof(NodeId));
    at[kEnd] = at[kSummaryAt] + counts.summary_bytes;
    return at;
}

PieceRecords::PieceRecords(Counts counts, const PieceSummary::Counts& summary)
{
    counts.summary_bytes = static_cast<std::uint32_t>(PieceSummary::size_for(summary));
    const auto at = starts(counts);
    bytes_ = shared_bytes(at[kEnd]);
    new (bytes_.get()) Counts(counts);
    // The summary's counts, before its records, which `summary()` hands out to be written.
    PieceSummary(std::shared_ptr<std::byte>(bytes_, bytes_.get() + at[kSummaryAt]), summary);
    std::uninitialized_default_construct_n(reinterpret_cast<LayoutBox*>(bytes_.get() + at[kBoxesAt]),
                                           counts.box_ends.back());
    std::uninitialized_default_construct_n(reinterpret_cast<RoleBox*>(bytes_.get() + at[kRoleBoxesAt]),
                                           counts.role_box_ends.back());
    std::uninitialized_default_construct_n(reinterpret_cast<LineStart*>(bytes_.get() + at[kLineStartsAt]),
                                           counts.line_starts);
    std::uninitialized_default_construct_n(
        reinterpret_cast<ColumnHandle*>(bytes_.get() + at[kColumnHandlesAt]), counts.column_handles);
    std::uninitialized_default_construct_n(reinterpret_cast<NodeId*>(bytes_.get() + at[kTablesAt]),
                                           counts.tables);
}

PieceSummary PieceRecords::summary() const
{
    const Counts& sizes = counts();
    if (sizes.summary_bytes == 0)
        return {};
    return PieceSummary::written_at({bytes_, bytes_.get() + starts(sizes)[kSummaryAt]});
}

const PieceRecords::Counts& PieceRecords::counts() const
{
    static constexpr Counts kNone{};
    return bytes_ ? *std::launder(reinterpret_cast<const Counts*>(bytes_.get())) : kNone;
}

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
                    .web_content = pass.request.web_content};
    of_view.keeping = view_keeps_pieces(pass.request);
    if (!of_view.keeping || !of_view.look || *of_view.look != look)
        of_view.pieces.clear();
    of_view.look = std::move(look);
    // The pieces that an edit reached since the view's last pass are laid out again.
    pass.doc.nodes.catch_up(of_view.seen, [&](std::size_t index) {
        if (!of_view.pieces.empty())
            of_view.pieces.erase(block_of(pass.doc, static_cast<NodeId>(index + 1)));
    });
    for (auto& [block, piece] : of_view.pieces)
        piece.used = false;
    if (const PageSpec* spec = pass.request.pages->earlier_spec) {
        of_view.most_half_ascent = 0;
        for (std::size_t role = 0; role < of_view.half_ascents.size(); ++role) {
            of_view.half_ascents[role] = paging_extent(*spec, static_cast<FontRole>(role)).ascent / 2;
            of_view.most_half_ascent = std::max(of_view.most_half_ascent, of_view.half_ascents[role]);
        }
    }
}

std::optional<double> KeptPieces::take_over(Pass& pass, std::span<const NodeId> ids, std::size_t index,
                                            double top)
{
    OfView& of_view = views_.back();
    const ColumnOfPages& pages = *pass.request.pages;
    const LayoutResult* earlier = pass.earlier;
    if (!of_view.keeping || of_view.pieces.empty() || !pages.earlier_map || !pages.earlier_spec ||
        pages.cut_anew || !earlier || pass.margins || holds_doubles(pass) ||
        pass.scope.style != &pass.base_style)
        return std::nullopt;
    const auto found = of_view.pieces.find(ids[index]);
    if (found == of_view.pieces.end())
        return std::nullopt;
    KeptPiece& piece = found->second;
    LayoutResult& out = *pass.out;
    if (piece.generation != earlier->generation ||
        piece.neighbours != as_bits(neighbours_of(pass.doc, ids, index)) ||
        piece.first_glyph > earlier->glyphs.size() ||
        piece.glyph_count > earlier->glyphs.size() - piece.first_glyph ||
        pages.earlier_spec->column_pitch != of_view.look->column_pitch ||
        out.links.size() + piece.links.size() > kMostGlyphLinks)
        return std::nullopt;
    const auto link_base = static_cast<std::uint32_t>(out.links.size());
    const std::array<std::size_t, kPagedLists> began = paged_list_sizes(out);
    const std::size_t first = out.glyphs.size();
    // As bytes: a glyph's fields have defaults, so a vector would copy the glyphs one by one.
    static_assert(std::is_trivially_copyable_v<PositionedGlyph>);
    out.glyphs.resize(first + piece.glyph_count);
    std::memcpy(out.glyphs.data() + first, earlier->glyphs.data() + piece.first_glyph,
                piece.glyph_count * sizeof(PositionedGlyph));
    GlyphsReadBack glyphs(*pages.earlier_map, *pages.earlier_spec, piece, of_view.half_ascents,
                          of_view.most_half_ascent);
    if (!glyphs.read_back(std::span(out.glyphs).subspan(first), top, link_base)) {
        out.glyphs.resize(first);
        return std::nullopt;
    }
    const PieceRecords& records = piece.records;
    const PieceRecords::Counts& counts = records.counts();
    const std::span<const LayoutBox> boxes = records.boxes();
    for (const LayoutBox& box : boxes.first(counts.box_ends.front()))
        out.boxes.push_back({box.node, box.x, box.y + top, box.w, box.h});
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        add_moved(out.*kBoxLists[list],
                  boxes.subspan(counts.box_ends[list], counts.box_ends[list + 1] - counts.box_ends[list]),
                  top);
    const std::span<const RoleBox> role_boxes = records.role_boxes();
    std::uint32_t role_from = 0;
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list) {
        add_moved(out.*kRoleBoxLists[list],
                  role_boxes.subspan(role_from, counts.role_box_ends[list] - role_from), top);
        role_from = counts.role_box_ends[list];
    }
    add_moved(out.line_starts, records.line_starts(), top);
    add_moved(out.column_handles, records.column_handles(), top);
    out.links.insert(out.links.end(), piece.links.begin(), piece.links.end());
    out.piece_lines.push_back({.first_glyph = static_cast<std::uint32_t>(first),
                               .glyph_count = piece.glyph_count,
                               .top = top,
                               .stretches = paged_stretches(out, began),
                               .summary = records.summary()});
    // The measures of its tables hold as they did, and are kept for when an edit reaches one of them.
    for (const NodeId table : records.tables())
        pass.caches.plans_in_pages.still_hold(pass, table);
    piece.used = true;
    piece.top = top;
    piece.generation = out.generation;
    piece.first_glyph = static_cast<std::uint32_t>(first);
    piece.link_base = link_base;
    ++pass.caches.work.pieces_taken_over;
    pass.caches.work.tables_taken_over += records.tables().size();
    return piece.height;
}

bool KeptPieces::keep(const Pass& pass, std::span<const NodeId> ids, std::size_t index,
                      const PieceStart& start, double top, double height)
{
    OfView& of_view = views_.back();
    const LayoutResult& out = *pass.out;
    const PieceStart end(out);
    std::vector<NodeId> tables;
    const bool plain = of_view.keeping && !pass.margins && !holds_doubles(pass) &&
                       pass.scope.style == &pass.base_style && end.images == start.images &&
                       end.math == start.math && end.kept_line_starts == start.kept_line_starts &&
                       end.node_styles == start.node_styles && end.links <= kMostGlyphLinks &&
                       end.glyphs - start.glyphs <= std::numeric_limits<std::uint32_t>::max() &&
                       stands_alone(pass.doc, ids[index], tables);
    if (!plain)
        return false;
    const std::span<const PositionedGlyph> glyphs = std::span(out.glyphs).subspan(start.glyphs);
    const double pitch = pass.request.pages->column_pitch;
    KeptPiece piece{.top = top,
                    .height = height,
                    .generation = out.generation,
                    .first_glyph = static_cast<std::uint32_t>(start.glyphs),
                    .glyph_count = static_cast<std::uint32_t>(glyphs.size()),
                    .link_base = static_cast<std::uint32_t>(start.links),
                    .neighbours = as_bits(neighbours_of(pass.doc, ids, index)),
                    .xs_come_back = std::ranges::all_of(
                        glyphs, [&](const PositionedGlyph& glyph) { return comes_back(glyph.x, pitch); })};
    if (!glyphs.empty()) {
        const auto [least, most] = std::ranges::minmax(glyphs, {}, &PositionedGlyph::x);
        piece.least_x = least.x;
        piece.most_x = most.x;
        piece.xs_come_back = piece.xs_come_back && most.x - least.x < pitch;
    }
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
    PieceLines& lines = pass.out->piece_lines.back();
    piece.records = PieceRecords(counts, summary_counts(out, lines));
    lines.summary = piece.records.summary();
    write_summary(lines.summary, out, lines);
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
    std::ranges::copy(tables, piece.records.tables().begin());
    piece.links.assign(out.links.begin() + static_cast<std::ptrdiff_t>(start.links), out.links.end());
    of_view.pieces.insert_or_assign(ids[index], std::move(piece));
    return true;
}

void KeptPieces::end_pass()
{
    std::erase_if(views_.back().pieces, [](const auto& entry) { return !entry.second.used; });
}

}  // namespace quorvel::flow
