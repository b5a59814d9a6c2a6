#include "layout/blocks/figure_rows.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <span>
#include <vector>

#include "document/tree_walk.h"
#include "foundation/utf8.h"
#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/engine/pictures.h"
#include "typeset/images/image_cache.h"

namespace quorvel::flow {
namespace {

constexpr double kGapEm = 1.5;
constexpr double kDefaultWidthEm = 14;

/// A figure asks for an em of width for every so many characters of its caption.
constexpr double kCaptionCharsPerEm = 8;

/// How far pictures shrink to share a row.
constexpr double kMaxShrink = 0.75;

/// Seats found between two looks at whether the program has been asked to end, and whose pictures' headers
/// are read at once.
constexpr std::size_t kSeatsBetweenStopChecks = 256;

bool figure_in_row(const Document& doc, const NodeView& block)
{
    return (block.kind == NodeKind::Image || block.kind == NodeKind::Figure) &&
           side_named(block.float_side()) == FloatSide::None && picture_of(doc, block);
}

bool joins(const Document& doc, NodeId id)
{
    return doc.has(id) && figure_in_row(doc, doc.get(id));
}

}  // namespace

bool joins_picture_row(const Document& doc, NodeId id)
{
    return joins(doc, id);
}

namespace {

/// Whether the rows of the pass's flows are kept with the view's hints from one layout to the next.
bool kept_with_view(const Pass& pass)
{
    return pass.request.height_hints && !pass.scope.measuring;
}

PictureRuns& runs_of_pass(Pass& pass)
{
    return kept_with_view(pass) ? pass.request.height_hints->picture_runs() : pass.memo.picture_runs;
}

std::size_t caption_length(const Document& doc, const NodeView& figure)
{
    std::size_t length = 0;
    for (const NodeView node : TreeWalk(doc, figure.id)) {
        if (node.kind == NodeKind::Image)
            continue;
        for (const InlineSpan& span : node.spans)
            length += utf8_length(span.text);
    }
    return length;
}

RowSeat seat_for(Pass& pass, const NodeView& block, double row_width)
{
    const double widest = row_width * pass.settings.image_fraction;
    const double usual = kDefaultWidthEm * pass.em();
    const std::size_t unsettled = pass.unsettled;
    const auto picture = fit_block_picture(pass, *picture_of(pass.doc, block), widest);
    double preferred = picture ? picture->w : usual;
    if (block.kind == NodeKind::Figure)
        preferred =
            std::max({preferred, usual, caption_length(pass.doc, block) * pass.em() / kCaptionCharsPerEm});
    return {.node = block.id,
            .sized = picture.has_value(),
            .awaited = pass.unsettled != unsettled,
            .w = picture ? picture->w : 0,
            .h = picture ? picture->h : 0,
            .preferred = std::min(preferred, widest)};
}

/// The width of each picture of a row: one height for all, or if a size is unknown all widths shrunk alike
/// until they fit.
std::vector<double> fit_row(std::span<const RowSeat> row, double room)
{
    const bool level = std::ranges::all_of(row, [](const RowSeat& seat) { return seat.sized && seat.h > 0; });
    const auto share = [&](const RowSeat& seat) { return level ? seat.w / seat.h : seat.preferred; };
    double total = 0;
    for (const RowSeat& seat : row)
        total += share(seat);
    double factor = total > 0 ? room / total : 1;
    for (const RowSeat& seat : row)
        factor = std::min(factor, level ? seat.h : 1);

    std::vector<double> widths;
    widths.reserve(row.size());
    for (const RowSeat& seat : row)
        widths.push_back(row.size() == 1 ? seat.preferred : share(seat) * factor);
    return widths;
}

double gap(const Pass& pass)
{
    return kGapEm * pass.em();
}

std::span<const RowSeat> seats_of_row(const PictureRun& run, std::size_t row)
{
    return std::span(run.seats).subspan(run.row_begin(row), run.row_end(row) - run.row_begin(row));
}

/// Where each picture of a row goes across the column, worked out once for all the blocks of the row.
const RowAcross& row_across(Pass& pass, const PictureRun& run, std::size_t row, Column column)
{
    const std::size_t begin = run.row_begin(row);
    const std::size_t end = run.row_end(row);
    RowAcross& across = pass.memo.row_across;
    if (across.of(run.parent, begin, end, run.sizes, column))
        return across;
    const std::span<const RowSeat> seats = seats_of_row(run, row);
    const double between = gap(pass);
    across = {.parent = run.parent, .begin = begin, .end = end, .sizes = run.sizes, .column = column};
    across.widths = fit_row(seats, run.width - static_cast<double>(seats.size() - 1) * between);
    double total = between * static_cast<double>(seats.size() - 1);
    for (const double width : across.widths)
        total += width;
    double x = column.x + std::max((column.width - total) / 2, 0.0);
    for (const double width : across.widths) {
        across.x.push_back(x);
        x += width + between;
    }
    return across;
}

/// Rows as they were broken again from a seat on.
struct Rebroken {
    std::vector<std::uint32_t> starts;
    std::size_t met = 0;  ///< The seat from which the rows are those of before.
};

/// Breaks the seats from `from`, which begins a row, into rows as they come, each taking what fits. Once a
/// row would begin past `settled` where one of `before` began, the rows from there are those of `before`,
/// which held the same seats, and breaking stops.
Rebroken break_into_rows(const Pass& pass, std::span<const RowSeat> seats, double width, std::size_t from,
                         std::size_t settled, std::span<const std::uint32_t> before)
{
    std::vector<std::uint32_t> starts(before.begin(), std::ranges::lower_bound(before, from));
    const double between = gap(pass);
    std::size_t count = 0;
    double preferred = 0;
    for (std::size_t seat = from; seat < seats.size(); ++seat) {
        const double next = seats[seat].preferred;
        if (count > 0 && static_cast<double>(count) * between + (preferred + next) * kMaxShrink > width) {
            count = 0;
            preferred = 0;
        }
        if (count == 0) {
            const auto old = std::ranges::lower_bound(before, seat);
            if (seat > settled && old != before.end() && *old == seat) {
                starts.insert(starts.end(), old, before.end());
                return {std::move(starts), seat};
            }
            starts.push_back(static_cast<std::uint32_t>(seat));
        }
        preferred += next;
        ++count;
    }
    return {std::move(starts), seats.size()};
}

void forget_seats(Pass& pass, const PictureRun& run, std::size_t begin, std::size_t end)
{
    HeightHints& hints = *pass.request.height_hints;
    for (std::size_t seat = begin; seat < end; ++seat)
        hints.forget_block(run.seats[seat].node);
}

/// Has the image cache read at once the headers of the pictures of the seats to be found next, which a long
/// run would otherwise read one by one.
void read_headers_ahead(Pass& pass, const PictureRun& run)
{
    if (!pass.images)
        return;
    std::vector<std::string> sources;
    const std::size_t end = std::min(run.seats.size(), run.seated + kSeatsBetweenStopChecks);
    for (std::size_t seat = run.seated; seat < end; ++seat)
        if (const std::optional<NodeView> picture = picture_of(pass.doc, pass.doc.get(run.seats[seat].node)))
            sources.push_back(picture->src());
    pass.images->read_headers(sources, pass.request.base_path);
}

/// Finds seats after those found until the row that holds `wanted` is closed by the seat after it, or the run
/// ends, breaking them into rows as they come.
void seat_through(Pass& pass, PictureRun& run, std::size_t wanted)
{
    const double between = gap(pass);
    std::size_t count = run.seated - run.row_starts.back();
    double preferred = 0;
    for (std::size_t seat = run.row_starts.back(); seat < run.seated; ++seat)
        preferred += run.seats[seat].preferred;
    bool headers_read = false;
    while (run.seated < run.seats.size() && run.row_starts.back() <= wanted) {
        if (!headers_read || run.seated % kSeatsBetweenStopChecks == 0) {
            pass.caches.stop.give_up_if_asked();
            read_headers_ahead(pass, run);
            headers_read = true;
        }
        RowSeat& seat = run.seats[run.seated];
        seat = seat_for(pass, pass.doc.get(seat.node), run.width);
        if (count > 0 &&
            static_cast<double>(count) * between + (preferred + seat.preferred) * kMaxShrink > run.width) {
            run.row_starts.push_back(static_cast<std::uint32_t>(run.seated));
            count = 0;
            preferred = 0;
        }
        preferred += seat.preferred;
        ++count;
        ++run.seated;
    }
}

/// The run around a block, whose seats are found as layouts come to them.
PictureRun make_run(Pass& pass, const NodeView& block, double width)
{
    PictureRun run{.parent = block.parent, .width = width, .base_path = pass.request.base_path};
    const NodeIdsView siblings = pass.doc.get(block.parent).children;
    // Found by halving where the siblings' ids rise, as a long flow of a file's blocks does: each picture
    // among many blocks would otherwise read them all.
    const std::optional<std::size_t> place = position_of(siblings, block.id);
    const auto own = place ? siblings.begin() + static_cast<std::ptrdiff_t>(*place) : siblings.end();
    if (own == siblings.end() || block.id == pass.request.cut) {
        run.seats.push_back({.node = block.id});
    } else {
        const auto first = std::find_if_not(std::reverse_iterator(own), siblings.rend(), [&](NodeId id) {
                               return joins(pass.doc, id);
                           }).base();
        const auto last =
            std::find_if_not(own, siblings.end(), [&](NodeId id) { return joins(pass.doc, id); });
        run.begin = static_cast<std::size_t>(first - siblings.begin());
        run.seats.reserve(static_cast<std::size_t>(last - first));
        for (auto id = first; id != last; ++id)
            run.seats.push_back({.node = *id});
    }
    const auto [lowest, highest] = std::ranges::minmax(run.seats, {}, &RowSeat::node);
    run.lowest = lowest.node;
    run.highest = highest.node;
    run.ascending = std::ranges::is_sorted(run.seats, std::ranges::less_equal{}, &RowSeat::node);
    run.sizes = pass.images ? pass.images->sizes_changed() : 0;
    return run;
}

/// Where a block stands in the rows of its run.
struct RowPlace {
    PictureRun* run = nullptr;
    std::size_t seat = 0;
    std::size_t row = 0;
};

void refresh_flow(Pass& pass, NodeId parent, double width);

RowPlace place_of(Pass& pass, const NodeView& block, double width)
{
    if (block.id == pass.request.cut) {
        pass.memo.alone = make_run(pass, block, width);
        seat_through(pass, pass.memo.alone, 0);
        return {&pass.memo.alone, 0, 0};
    }
    PictureRuns::Flow& flow = runs_of_pass(pass).make(block.parent);
    // A flow laid out block by block, rather than stepped over where it is out of sight, may come here
    // with its changes not yet taken in; once they are, the blocks after in the pass find its runs as they
    // are, until a picture read changes a size.
    const FlowOfRows seen{.parent = block.parent,
                          .width = width,
                          .sizes = pass.images ? pass.images->sizes_changed() : 0,
                          .kept_with_view = kept_with_view(pass)};
    if (pass.memo.flow_of_rows != seen) {
        if (seen.kept_with_view)
            refresh_flow(pass, block.parent, width);
        flow.drop_runs([&](const PictureRun& run) {
            return run.width != width || run.base_path != pass.request.base_path;
        });
        pass.memo.flow_of_rows = seen;
    }
    const auto in_row = [&](PictureRun& run, std::size_t seat) {
        seat_through(pass, run, seat);
        return RowPlace{&run, seat, run.row_of(seat)};
    };
    const PictureRuns::Flow::Found found = flow.find(block.id);
    pass.caches.work.picture_runs_looked_at += found.looked_at;
    if (found.run)
        return in_row(*found.run, found.seat);
    PictureRun& run = flow.add(make_run(pass, block, width));
    return in_row(run, run.find(block.id));
}

/// The blocks of a row, laid out from its top; the first of them records its box, and each of the others
/// records its own as it comes.
double place_row(Pass& pass, const PictureRun& run, std::size_t row, Column column, double top)
{
    // The blocks laid out may ask for another row, as a figure's insides do.
    const RowAcross across = row_across(pass, run, row, column);
    const std::span<const RowSeat> seats = seats_of_row(run, row);
    double bottom = top;
    {
        const ScopeGuard guard(pass);
        pass.scope.in_figure = true;
        pass.scope.in_figure_row = true;
        for (std::size_t member = 0; member < seats.size(); ++member) {
            const NodeId id = seats[member].node;
            const NodeView block = pass.doc.get(id);
            const auto content =
                block.kind == NodeKind::Image ? std::span<const NodeId>(&id, 1) : std::span(block.children);
            bottom =
                std::max(bottom, layout_each(pass, content, {across.x[member], across.widths[member]}, top));
        }
    }
    bottom += pass.space_after(BlockRole::Figure);
    pass.memo.placed_row = {.first = seats.front().node, .top = top, .bottom = bottom};
    return pass.add_box(seats.front().node, {across.x.front(), across.widths.front()}, top, bottom);
}

/// Where the row that a block follows in was placed in this pass, if the block comes right after it: its
/// first block was laid out just before, or stepped over on its hint.
std::optional<PlacedRow> row_followed(const Pass& pass, NodeId first, double width, double y)
{
    if (pass.memo.placed_row.first == first)
        return pass.memo.placed_row;
    if (!pass.request.height_hints)
        return std::nullopt;
    const std::optional<HeightHints::Hint> hint = pass.request.height_hints->known(first);
    if (!hint || hint->advance < 1 || hint->width != static_cast<float>(width))
        return std::nullopt;
    return PlacedRow{.first = first, .top = y - static_cast<double>(hint->box_h), .bottom = y};
}

/// Records the box of a block that the row before it took the room of.
double follow_row(Pass& pass, const PictureRun& run, const RowPlace& place, Column column, double y)
{
    const std::size_t begin = run.row_begin(place.row);
    const std::optional<PlacedRow> placed = row_followed(pass, run.seats[begin].node, column.width, y);
    if (!placed)
        return y;
    const RowAcross& across = row_across(pass, run, place.row, column);
    // While a picture of the row is awaited, the row's height is not settled.
    if (std::ranges::any_of(seats_of_row(run, place.row), &RowSeat::awaited))
        ++pass.unsettled;
    const std::size_t member = place.seat - begin;
    pass.memo.rides_row = run.seats[place.seat].node;
    pass.add_box(pass.memo.rides_row, {across.x[member], across.widths[member]}, placed->top, placed->bottom);
    return y;
}

/// Whether a run still stands as it did among the parent's children, between blocks that do not join it,
/// perhaps moved up or down by blocks before it; it then notes its place.
bool stands_as_it_did(const Pass& pass, PictureRun& run, NodeIdsView children)
{
    std::size_t begin = run.begin;
    if (begin >= children.size() || children[begin] != run.seats.front().node) {
        const auto found = std::ranges::find(children, run.seats.front().node);
        if (found == children.end())
            return false;
        begin = static_cast<std::size_t>(found - children.begin());
    }
    const std::size_t end = begin + run.seats.size();
    if (end > children.size())
        return false;
    for (std::size_t seat = 0; seat < run.seats.size(); ++seat)
        if (children[begin + seat] != run.seats[seat].node)
            return false;
    run.begin = begin;
    return (begin == 0 || !joins(pass.doc, children[begin - 1])) &&
           (end == children.size() || !joins(pass.doc, children[end]));
}

/// The seats of a run whose blocks an edit touched, in order.
std::vector<std::size_t> touched_seats(PictureRun& run, const PictureRuns::Flow& flow)
{
    std::vector<std::size_t> touched;
    if (flow.all_touched) {
        for (std::size_t seat = 0; seat < run.seated; ++seat)
            touched.push_back(seat);
        return touched;
    }
    // Those not yet seated are seated as they are once a layout comes to them.
    for (const NodeId id : flow.touched)
        if (const std::size_t seat = run.find(id); seat < run.seated)
            touched.push_back(seat);
    std::ranges::sort(touched);
    return touched;
}

/// Whether a child of the parent that an edit touched, outside the run, may have come to join it.
bool may_join(const Pass& pass, PictureRun& run, const PictureRuns::Flow& flow)
{
    return std::ranges::any_of(
        flow.touched, [&](NodeId id) { return joins(pass.doc, id) && run.find(id) == PictureRun::npos; });
}

/// Brings one kept run up to date with the document and the pictures' sizes, breaking into rows again from
/// the first row that changed until the rows meet those of before; false where it must be made afresh.
bool bring_up_to_date(Pass& pass, PictureRun& run, const PictureRuns::Flow& flow)
{
    const NodeView parent = pass.doc.get(run.parent);
    if ((flow.reshaped || (!flow.all_touched && may_join(pass, run, flow))) &&
        !stands_as_it_did(pass, run, parent.children))
        return false;
    const bool sizes_changed = pass.images && run.sizes != pass.images->sizes_changed();
    const std::vector<std::size_t> touched = touched_seats(run, flow);
    if (touched.empty() && !sizes_changed)
        return true;

    // A block that changed is seated again and moves its row, whose height it may change though its seat
    // stays; once a picture's size may have changed, every block is seated again, and moves its row where
    // its seat changed.
    std::size_t first = run.seated;
    std::size_t last = 0;
    auto next_touched = touched.begin();
    const std::size_t count = sizes_changed ? run.seated : touched.size();
    for (std::size_t number = 0; number < count; ++number) {
        if (number % kSeatsBetweenStopChecks == 0)
            pass.caches.stop.give_up_if_asked();
        const std::size_t seat = sizes_changed ? number : touched[number];
        const bool edited = next_touched != touched.end() && *next_touched == seat;
        next_touched += edited;
        const NodeId id = run.seats[seat].node;
        if (!joins(pass.doc, id))
            return false;
        const RowSeat found = seat_for(pass, pass.doc.get(id), run.width);
        if (edited || found != run.seats[seat]) {
            run.seats[seat] = found;
            first = std::min(first, seat);
            last = std::max(last, seat);
        }
    }
    run.sizes = pass.images ? pass.images->sizes_changed() : 0;
    if (first > last)
        return true;
    const std::size_t from = run.row_begin(run.row_of(first));
    Rebroken rows =
        break_into_rows(pass, std::span(run.seats).first(run.seated), run.width, from, last, run.row_starts);
    // The hints of the blocks whose rows were broken again were measured in the rows of before.
    forget_seats(pass, run, from, rows.met);
    run.row_starts = std::move(rows.starts);
    return true;
}

/// Brings the kept runs of a parent's children up to date, at a width, and forgets those that it cannot.
void refresh_flow(Pass& pass, NodeId parent, double width)
{
    PictureRuns& kept = pass.request.height_hints->picture_runs();
    PictureRuns::Flow* flow = kept.empty() ? nullptr : kept.of(parent);
    if (!flow)
        return;
    const bool unchanged = flow->touched.empty() && !flow->all_touched && !flow->reshaped;
    flow->drop_runs([&](PictureRun& run) {
        const bool sizes_alike = !pass.images || run.sizes == pass.images->sizes_changed();
        if (unchanged && sizes_alike && run.width == width && run.base_path == pass.request.base_path)
            return false;
        const bool kept_alike = run.width == width && run.base_path == pass.request.base_path &&
                                pass.doc.has(parent) && bring_up_to_date(pass, run, *flow);
        // The hints of a run made afresh must not outlast the rows that they were measured in.
        if (!kept_alike)
            forget_seats(pass, run, 0, run.seats.size());
        return !kept_alike;
    });
    flow->touched.clear();
    flow->all_touched = false;
    flow->reshaped = false;
}

}  // namespace

void bring_picture_rows_up_to_date(Pass& pass, std::span<const NodeId> ids, Column column)
{
    if (kept_with_view(pass) && !ids.empty() && pass.doc.has(ids.front()))
        refresh_flow(pass, pass.doc.get(ids.front()).parent, column.width);
}

std::optional<double> layout_figure_row(Pass& pass, const NodeView& block, Column column, double y)
{
    if (pass.scope.in_figure || pass.scope.in_margin || !figure_in_row(pass.doc, block))
        return std::nullopt;
    const RowPlace place = place_of(pass, block, column.width);
    const PictureRun& run = *place.run;
    const std::size_t begin = run.row_begin(place.row);
    if (place.seat != begin)
        return follow_row(pass, run, place, column, y);
    if (run.row_end(place.row) - begin == 1 && block.kind == NodeKind::Image)
        return std::nullopt;
    return place_row(pass, run, place.row, column, y + pass.space_before(BlockRole::Figure));
}

}  // namespace quorvel::flow
