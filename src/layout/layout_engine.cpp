#include "layout/layout_engine.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "foundation/huge_pages.h"
#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/engine/spent_room.h"
#include "layout/glyph_index.h"
#include "layout/pages/piece_output.h"

namespace quorvel {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz";
constexpr double kPaperMarginEm = 0.75;
constexpr double kEndPadding = 24;
/// More than any view shows below the end of a document.
constexpr double kBeyondTheEnd = 100000;

std::uint64_t next_generation()
{
    static std::atomic<std::uint64_t> latest{0};
    return ++latest;
}

void refresh_height_hints(const flow::Pass& pass)
{
    const LayoutRequest& request = pass.request;
    if (!request.height_hints)
        return;
    request.height_hints->refresh(pass.doc, {.settings = pass.settings,
                                             .body_size = pass.fonts.body_size(),
                                             .cut = request.cut,
                                             .list_columns = request.web_content,
                                             .hide_chrome = request.hide_chrome,
                                             .chrome_in_panel = request.chrome_in_panel});
}

/// Makes room for a glyph to every byte, since growing the vector would copy tens of megabytes: in `spare`,
/// the room of a spent layout of the document, where it is about as large, which the system has then backed
/// already.
void reserve_whole_document(LayoutResult& result, const Document& doc, std::vector<PositionedGlyph>& spare)
{
    constexpr std::size_t kMarkerGlyphs = 4;
    std::size_t glyphs = 0;
    for (const NodeView node : doc.nodes) {
        if (node.parent == kNoNode)
            continue;
        glyphs += kMarkerGlyphs;
        for (const InlineSpan& span : node.spans)
            glyphs += span.text.size();
    }
    if (spare.capacity() >= glyphs && spare.capacity() / 2 <= glyphs) {
        result.glyphs = std::move(spare);
        result.glyphs.clear();
    } else {
        // With room for what the letters typed next add, which the system backs only once it is written.
        const std::size_t room = glyphs + glyphs / 32;
        result.glyphs.reserve(room);
        prefer_huge_pages(result.glyphs.data(), room * sizeof(PositionedGlyph));
    }
    std::vector<PositionedGlyph>().swap(spare);
    result.boxes.reserve(doc.nodes.size());
}

/// A view laid out again over a band, as after its first screen, most often writes as many glyphs as its
/// last layout there did. Where no spent layout left room for them, `result` takes as much as that layout
/// holds at once: a vector that grows to them holds its old room beside the new one at each step, which in
/// a table squeezed to a character a line is tens of megabytes beside those of the view's last layout.
/// Where that layout holds the rows of a table in a room of its own, the table that takes them over writes
/// on in that room instead, and room made here would only stand beside it until then.
void make_room_for_glyphs(LayoutResult& result, const LayoutResult* earlier, const flow::RowRuns& row_runs)
{
    if (!earlier || earlier->band_bottom <= earlier->band_top ||
        result.glyphs.capacity() >= earlier->glyphs.size())
        return;
    if (earlier->glyphs.capacity() * sizeof(PositionedGlyph) >= kBlocksOfTheirOwn &&
        row_runs.any_among(earlier->boxes))
        return;
    result.glyphs.reserve(earlier->glyphs.capacity());
}

void lay_paper(flow::Pass& pass)
{
    if (pass.style().margin_background.a == 0 && pass.style().margin_image.empty())
        return;
    const Column paper = pass.text_column.inset(-kPaperMarginEm * pass.em());
    pass.out->page_left = paper.x;
    pass.out->page_width = paper.width;
}

/// Lets the desk show all the way above an article that opens the document, and below one that ends it.
void extend_outer_page_gaps(BoxList& gaps, double content_top, double content_bottom)
{
    if (gaps.empty())
        return;
    if (LayoutBox& first = gaps.front(); first.y <= content_top + flow::kHalfPixel) {
        first.h += first.y;
        first.y = 0;
    }
    if (LayoutBox& last = gaps.back(); last.y + last.h >= content_bottom - flow::kHalfPixel)
        last.h += kBeyondTheEnd;
}

}  // namespace

LayoutEngine::LayoutEngine(FontSet& fonts, ImageCache* images)
    : fonts_(&fonts), images_(images), style_(&default_style()), caches_(std::make_unique<flow::Caches>())
{
}

LayoutEngine::~LayoutEngine() = default;

void LayoutEngine::set_style(const DocStyle* style)
{
    style_ = style ? style : &default_style();
}

Column LayoutEngine::text_column(double width) const
{
    const double side = std::max(width * settings.margin_fraction, settings.min_margin);
    const Column column{side, std::max(width - 2 * side, flow::kMinTextWidth)};
    if (settings.measure_chars <= 0)
        return column;
    const double letter =
        static_cast<double>(fonts_->pick(FontRole::regular).measure(kAlphabet)) / kAlphabet.size();
    const double limit = std::max(settings.measure_chars * letter, flow::kMinTextWidth);
    return column.width > limit ? Column{side + (column.width - limit) / 2, limit} : column;
}

LayoutResult LayoutEngine::layout(const Document& doc, const LayoutRequest& request)
{
    try {
        return lay_out(doc, request);
    } catch (const flow::LayoutStopped&) {
        // What the layout was making may be half made, its plans and tables among it.
        flow::StopCheck stop = std::move(caches_->stop);
        caches_ = std::make_unique<flow::Caches>();
        caches_->stop = std::move(stop);
        LayoutResult result;
        result.fonts = fonts_;
        result.generation = next_generation();
        result.stopped = true;
        result.boxes.settle();
        return result;
    }
}

void LayoutEngine::set_stop_asked(std::function<bool()> asked)
{
    caches_->stop.set(std::move(asked));
}

LayoutResult LayoutEngine::lay_out(const Document& doc, const LayoutRequest& request)
{
    LayoutResult result;
    result.boxes = room_for_boxes(request.earlier, request.viewport.limited());
    result.boxes.begin_again();
    // A layout of a whole document reserves room for all its glyphs, and would only give the spare up.
    if (request.viewport.limited()) {
        lend_spare_room(result);
        make_room_for_glyphs(result, request.earlier, caches_->row_runs);
    }
    result.fonts = fonts_;
    result.generation = next_generation();
    if (request.viewport.limited()) {
        result.band_top = request.viewport.band_top();
        result.band_bottom = request.viewport.band_bottom();
    }
    if (doc.root == kNoNode) {
        result.boxes.settle();
        return result;
    }
    // The pieces of a long column for pages hold their own glyphs: the column's own room holds a piece's
    // glyphs alone while it is laid out.
    if (!request.viewport.limited() && !request.pages)
        reserve_whole_document(result, doc, spare_whole_);
    if (request.pages)
        lend_room_of_pieces(result);

    flow::Pass pass{.doc = doc,
                    .request = request,
                    .settings = settings,
                    .fonts = *fonts_,
                    .images = images_,
                    .caches = *caches_,
                    .base_style = *style_,
                    .text_column = text_column(request.width),
                    .fonts_hash = flow::fonts_hash(*fonts_),
                    .image_base = request.base_path,
                    .out = &result,
                    .whole = &result,
                    .earlier = request.earlier,
                    .held_lines = request.pages ? &spare_of_pieces_.held : nullptr,
                    .scope = {.style = style_, .viewport = request.viewport},
                    .measure_bound = {.lines = request.measure_lines}};
    // The glyphs of the cells placed last, and of the lines replayed last, were set in the look of the view's
    // last pass, which a style changed in place may have left without a column moving.
    if (!caches_->set_paragraphs.begin_pass(*style_, settings, request.view)) {
        caches_->placed_cells.reset();
        caches_->replayed_bands.forget_view(request.view);
    }
    refresh_height_hints(pass);
    lay_paper(pass);
    const double bottom = flow::layout_node(pass, doc.root, pass.text_column, settings.margin_y);
    // Held lines still standing past the column's end, where it holds fewer lines than the column it took
    // their room over from, would hold their glyphs for as long as the column is shown.
    if (request.pages) {
        result.piece_lines.let_go_from(result.piece_lines.size());
        spare_of_pieces_.held.standing_in = nullptr;
    }
    caches_->set_paragraphs.end_pass(request.pages.has_value());
    caches_->formulas.end_pass();
    // Only the next layout of the view may take over the cells placed, and only from this one.
    if (caches_->placed_cells && caches_->placed_cells->generation != result.generation)
        caches_->placed_cells.reset();
    caches_->work.most_chars_read = caches_->spare_chars.most_read;
    caches_->spare_chars.end_pass();
    caches_->work.spare_chars_kept = caches_->spare_chars.chars.capacity();
    caches_->work.paragraphs_kept = caches_->set_paragraphs.size();
    caches_->work.glyphs_kept = caches_->set_paragraphs.glyphs();
    result.boxes.settle();
    result.cells_unsettled = pass.measure_bound.any_stopped;
    // The next layout of the view shares what it takes over of these rather than copying it.
    result.stepped_over.seal();
    if (request.viewport.limited()) {
        result.band_top = pass.band().band_top();
        result.band_bottom = pass.band().band_bottom();
    }

    extend_outer_page_gaps(result.page_gaps, settings.margin_y, bottom);
    const double margins_bottom =
        pass.margins ? std::max(pass.margins->left.bottom, pass.margins->right.bottom) : 0;
    result.height =
        std::max({bottom, pass.floats.bottom(), margins_bottom}) + settings.margin_y + kEndPadding;
    result.styles.assign(std::move_iterator(pass.variants.begin()), std::move_iterator(pass.variants.end()));
    // A long column is read for its pages and let go of; the pages are indexed where their glyphs stand.
    if (!request.pages) {
        if (pass.earlier)
            note_kinship(result, *pass.earlier);
        index_glyphs(result, pass.earlier);
    }
    if (request.viewport.limited())
        note_room_used(result);
    return result;
}

namespace {

/// Whether `boxes` hold a run of blocks stepped over.
bool holds_stepped_runs(const LayoutBoxes& boxes)
{
    return std::ranges::any_of(boxes.runs(), [](const BoxRun& run) { return !run.spans; });
}

/// Whether a table of the layout after `earlier` takes its rows over from `earlier`'s boxes, which are then
/// read while that layout is written in other room, the `spare`. Where none is kept, as once input pauses,
/// the boxes of a view that steps over runs of blocks are handed on all the same unless a long table, or
/// one whose glyphs take a room of their own, is among them: the few rows of the short tables in sight cost
/// less to write again than those runs in new room, and no spare holds every box a second time at rest.
bool rows_read_from(const LayoutResult& earlier, const LayoutBoxes& spare, const flow::RowRuns& row_runs)
{
    // Most of such a view's runs are of blocks stepped over, one for about every 32 of them, which the look
    // passes over: it reads the runs of rows alone, by their count first, the quicker look.
    if (spare.capacity() == 0 && holds_stepped_runs(earlier.boxes))
        return row_runs.any_long_among(earlier.boxes) ||
               (earlier.glyphs.capacity() * sizeof(PositionedGlyph) >= kBlocksOfTheirOwn &&
                row_runs.any_among(earlier.boxes));
    return row_runs.any_among(earlier.boxes);
}

/// Gives back the room of boxes beyond what a flow of as many makes. Room given back at all, which copies
/// the boxes, keeps only what a layout of as many takes as it is (`make_room_for_flow`): room for the blocks
/// inside those in the band besides, not the eighth more that a flow's room grows by.
void give_back_unfilled_room(LayoutBoxes& boxes)
{
    if (boxes.capacity() > boxes.size() + boxes.size() / 8 + LayoutBoxes::kRoomForInnerBoxes)
        boxes.give_back_room_beyond(boxes.size() + LayoutBoxes::kRoomForInnerBoxes);
}

}  // namespace

LayoutBoxes LayoutEngine::room_for_boxes(LayoutResult* earlier, bool band)
{
    LayoutBoxes room = std::exchange(spare_boxes_, {});
    if (!earlier)
        return room;
    // A column for pages takes no table's rows over from the column before, whose pieces hold them, and
    // those of its pieces that stand where they stood take their block boxes over where they lie in that
    // column's room: the new column is written there, whichever room is the larger.
    if (!earlier->piece_lines.empty()) {
        spare_boxes_ = std::move(room);
        return std::move(earlier->boxes);
    }
    // The earlier layout's boxes are read while the new one is made only by a table that takes its rows'
    // over; without one, the new layout fills their room, and a long document's boxes are held once, not
    // in the view's layout and in the spare room both.
    if (earlier->boxes.capacity() <= room.capacity() || rows_read_from(*earlier, room, caches_->row_runs))
        return room;
    const BoxRoom kept = band ? box_room_of(*earlier) : BoxRoom::AsItIs;
    if (kept == BoxRoom::NotHandedOn)
        return room;
    if (kept == BoxRoom::Fitted)
        give_back_unfilled_room(earlier->boxes);
    return std::move(earlier->boxes);
}

LayoutEngine::BoxRoom LayoutEngine::box_room_of(const LayoutResult& earlier) const
{
    // Room that a first look filled with the blocks it measured below its band is not handed on from view to
    // view once its layouts write a few of them. Boxes of blocks stepped over in runs are, for the new
    // layout to take over where they lie as they did, in room no larger than a flow of them makes.
    if (!too_roomy_for_boxes(earlier.boxes.capacity(), 0))
        return BoxRoom::AsItIs;
    return earlier.boxes.runs().empty() ? BoxRoom::NotHandedOn : BoxRoom::Fitted;
}

void LayoutEngine::fit_room_for_boxes(LayoutResult& layout)
{
    // A first look's room holds a box for each block inside those it measured, several times those that the
    // layouts stepping over them in runs hold; it is handed on as it is while it is less than four times
    // what they fill, and would be held so at rest, in the view or in the spare. Room that holds no runs is
    // a layout's that measured its blocks, which the next fills again. A view's room of runs stepped over
    // that is handed on to its next layout once no spare is kept needs none: the spare would hold a copy.
    if (holds_stepped_runs(layout.boxes) && !rows_read_from(layout, {}, caches_->row_runs)) {
        give_back_unfilled_room(layout.boxes);
        spare_boxes_ = {};
        return;
    }
    for (LayoutBoxes* boxes : {&layout.boxes, &spare_boxes_})
        if (!boxes->runs().empty())
            give_back_unfilled_room(*boxes);
}

const LayoutWork& LayoutEngine::work() const
{
    return caches_->work;
}

namespace {

/// Takes `spent` as the spare where it has more room.
template <typename Vector>
void keep_larger(Vector& spare, Vector& spent)
{
    if (spent.capacity() > spare.capacity())
        spare = std::move(spent);
}

/// Room for this many bytes is kept whatever the layouts write.
constexpr std::size_t kRoomAlwaysKept = std::size_t{64} << 10;

/// Gives `spare` up where it has room for more than four times what the latest layouts wrote: the next
/// layout grows its own as far as it needs, and room that no layout fills would be held for nothing.
template <typename Vector>
void give_up_beyond(Vector& spare, std::size_t used)
{
    const std::size_t kept = std::max(4 * used, kRoomAlwaysKept / sizeof(typename Vector::value_type));
    if (spare.capacity() > kept)
        Vector().swap(spare);
}

/// Hands `result` the spare's room, emptied.
template <typename Vector>
void lend(Vector& spare, Vector& result)
{
    result = std::exchange(spare, {});
    result.clear();
}

/// Takes `step` over each of the vectors of glyphs, lines, links, line starts and their index that one
/// layout, or the room spared of one, and another hold, in pairs.
template <typename One, typename Other, typename Step>
void each_room(One& one, Other& other, Step step)
{
    step(one.glyphs, other.glyphs);
    step(one.lines, other.lines);
    step(one.glyph_order, other.glyph_order);
    step(one.node_runs, other.node_runs);
    step(one.link_runs, other.link_runs);
    step(one.links, other.links);
    step(one.line_starts, other.line_starts);
    step(one.line_start_runs, other.line_start_runs);
}

}  // namespace

void empty_keeping_room(LayoutResult& layout)
{
    LayoutResult emptied;
    each_room(layout, emptied, [](auto& kept, auto& empty) { lend(kept, empty); });
    emptied.band_top = layout.band_top;
    emptied.band_bottom = layout.band_bottom;
    layout = std::move(emptied);
}

void keep_only_boxes_and_room(LayoutResult& layout)
{
    LayoutResult kept;
    each_room(kept, layout, [](auto& room, auto& held) { room.swap(held); });
    kept.fonts = layout.fonts;
    kept.boxes = std::move(layout.boxes);
    kept.stepped_over = std::move(layout.stepped_over);
    kept.band_top = layout.band_top;
    kept.band_bottom = layout.band_bottom;
    kept.generation = layout.generation;
    layout = std::move(kept);
}

void write_in_room_of(LayoutResult& layout, LayoutResult& earlier)
{
    each_room(layout, earlier, [](auto& written, auto& room) {
        using Room = std::decay_t<decltype(room)>;
        // What is made only once every glyph is placed, the index of lines, nodes and links, has nothing
        // written yet, and moves into the earlier room at no cost: so a view of a wide table holds that
        // index once too, not in its layout and in the spare room beside it. A room small enough to be
        // kept whatever the layouts write stays for the layout after it.
        if (written.empty() && room.capacity() * sizeof(room[0]) >= kRoomAlwaysKept) {
            written.swap(room);
            written.clear();
            Room().swap(room);
            return;
        }
        // Only a block mapped apart from the heap goes back to the system when it is freed: a smaller room
        // would stay with the allocator either way, and is not worth the copy. A room given up already, as
        // by a table in a cell of one that took it over, holds nothing.
        if (room.capacity() * sizeof(room[0]) < kBlocksOfTheirOwn || room.capacity() < written.size())
            return;
        room.assign(written.begin(), written.end());
        written.swap(room);
        Room().swap(room);
    });
}

void LayoutEngine::note_room_used(const LayoutResult& result)
{
    latest_[1] = latest_[0];
    latest_[0].generation = result.generation;
    latest_[0].boxes = result.boxes.size();
    each_room(latest_[0], result, [](std::size_t& used, const auto& written) { used = written.size(); });
}

bool LayoutEngine::too_roomy_for_boxes(std::size_t capacity, std::uint64_t besides) const
{
    std::size_t wanted = 0;
    for (const RoomUsed& latest : latest_)
        if (latest.generation != besides)
            wanted = std::max(wanted, latest.boxes);
    // A flow makes room for the blocks inside those of the band besides its own, which is not room to spare.
    return capacity > std::max(4 * wanted, kRoomAlwaysKept / sizeof(LayoutBoxes::Kept)) +
                          LayoutBoxes::kRoomForInnerBoxes;
}

void LayoutEngine::lend_spare_room(LayoutResult& result)
{
    each_room(spare_, result, [](auto& spare, auto& lent) { lend(spare, lent); });
}

void LayoutEngine::lend_room_of_pieces(LayoutResult& result)
{
    static_assert(std::tuple_size_v<decltype(SpareOfPieces::role_boxes)> == std::size(flow::kRoleBoxLists));
    // The lists of `kBoxLists` lend no room: a column shares their chunks with the one before instead.
    lend(spare_of_pieces_.lines, result.piece_lines);
    // The held lines stand in no column's room until a stretch of this pass takes it over.
    spare_of_pieces_.held.standing_in = nullptr;
    for (std::size_t list = 0; list < std::size(flow::kRoleBoxLists); ++list)
        lend(spare_of_pieces_.role_boxes[list], result.*flow::kRoleBoxLists[list]);
    lend(spare_of_pieces_.line_starts, result.line_starts);
    lend(spare_of_pieces_.column_handles, result.column_handles);
}

void LayoutEngine::keep_room_of_pieces(LayoutResult& spent)
{
    const auto keep = [](auto& spare, auto& room) {
        room.clear();
        keep_larger(spare, room);
    };
    // The spent column's lines are held as they are, for the next column to take their holds over; those
    // held before, which the column just laid out has taken what it could of, are emptied for its room.
    spent.piece_lines.swap(spare_of_pieces_.held.lines);
    spare_of_pieces_.held.generation = spent.generation;
    keep(spare_of_pieces_.lines, spent.piece_lines);
    for (std::size_t list = 0; list < std::size(flow::kRoleBoxLists); ++list)
        keep(spare_of_pieces_.role_boxes[list], spent.*flow::kRoleBoxLists[list]);
    keep(spare_of_pieces_.line_starts, spent.line_starts);
    keep(spare_of_pieces_.column_handles, spent.column_handles);
}

std::size_t LayoutEngine::bytes_of_set_paragraphs() const
{
    return caches_->set_paragraphs.bytes_held();
}

std::size_t LayoutEngine::boxes_kept_for_pieces() const
{
    std::size_t kept = 0;
    for (const std::vector<RoleBox>& list : spare_of_pieces_.role_boxes)
        kept += list.capacity();
    return kept + spare_of_pieces_.column_handles.capacity();
}

void LayoutEngine::recycle(LayoutResult&& spent)
{
    keep_larger(spare_boxes_, spent.boxes);
    // A long column for pages holds few glyphs of its own, and its pieces' stay with the pieces kept; the
    // room of its pieces' lines is the next column's.
    if (!spent.piece_lines.empty()) {
        keep_room_of_pieces(spent);
        return;
    }
    // A layout of the whole document has room for a glyph to every byte, which is kept twice only until
    // the program lets it go.
    if (spent.band_bottom <= spent.band_top) {
        spare_whole_ = std::move(spent.glyphs);
        return;
    }
    each_room(spare_, spent, [](auto& spare, auto& room) { keep_larger(spare, room); });
    // What the spent layout itself wrote does not count: the layouts after it are what the room is for.
    RoomUsed wanted;
    for (const RoomUsed& latest : latest_)
        if (latest.generation != spent.generation)
            each_room(wanted, latest,
                      [](std::size_t& most, std::size_t used) { most = std::max(most, used); });
    each_room(spare_, wanted, [](auto& spare, std::size_t used) { give_up_beyond(spare, used); });
    if (too_roomy_for_boxes(spare_boxes_.capacity(), spent.generation))
        spare_boxes_ = {};
}

std::uint64_t fresh_generation()
{
    return next_generation();
}

}  // namespace quorvel
