#include "layout/text/paragraph.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/text/font_roles.h"
#include "layout/text/line_flow.h"
#include "layout/text/line_replay.h"
#include "layout/text/line_stack.h"
#include "layout/text/line_table_edit.h"
#include "layout/text/measure_take_up.h"
#include "layout/text/periodic_lines.h"
#include "layout/text/run_repeats.h"
#include "layout/text/set_paragraphs.h"
#include "layout/text/text_images.h"
#include "typeset/images/image_cache.h"

namespace quorvel::flow {
namespace {

/// A paragraph of fewer bytes is broken again sooner than its table is kept, and would only crowd others out.
constexpr std::size_t kMinCachedBytes = 1024;

/// What the sizes of a paragraph's pictures were told by, for its table of lines to be checked against: a
/// picture may change its size as it loads, while the text and the fonts, which the rest of the key holds,
/// stay. A note mark is set from its own text alone, and a formula from its source and the fonts. A long
/// paragraph is told from the chunks of runs that an edit wrote.
std::uint64_t picture_sizes(Pass& pass, const Paragraph& paragraph)
{
    if (!pass.images)
        return 0;
    const bool holds = paragraph.own_runs
                           ? pass.caches.line_tables.holds_pictures(paragraph.node, *paragraph.own_runs)
                           : std::ranges::any_of(paragraph.spans, is_picture);
    // A count of 0 would pass for a paragraph without a picture.
    return holds ? pass.images->sizes_changed() + 1 : 0;
}

/// A paragraph of more source than this takes longer than a frame to break into lines.
constexpr std::size_t kLongerThanAFrame = std::size_t{1} << 20;

/// Whether a first look at the paragraph should stop breaking its lines below the band and guess the rest:
/// one of many formulas, each set as it is broken, or one of more source than a frame's work breaks, as a
/// source file or a text of one block is.
bool guessed_below_band(const Paragraph& paragraph)
{
    std::size_t bytes = 0;
    for (const InlineSpan& span : paragraph.spans) {
        if (span.kind == InlineKind::Math)
            return true;
        bytes += span.text.size();
        if (bytes > kLongerThanAFrame)
            return true;
    }
    return false;
}

/// A paragraph of more source than this takes about as long to break into lines as a view takes to lay out.
constexpr std::size_t kLongerThanAView = std::size_t{1} << 16;

/// Whether a view's layout that puts the rows in its band first is placing the paragraph in a table's cell,
/// one long enough that its lines below the band are worth leaving to the later layout that settles those
/// rows: the cell's row takes its height from the plan, so no place in view hangs on where the cell's lines
/// end, and a letter that moves the column the cell stands in breaks every line of it at its new width.
bool leaves_cell_lines_below_band(const Pass& pass, const Paragraph& paragraph)
{
    if (!(pass.request.band_rows_first || pass.request.cells_to_band) || pass.scope.table_depth == 0 ||
        pass.scope.measuring)
        return false;
    std::size_t bytes = 0;
    for (const InlineSpan& span : paragraph.spans) {
        bytes += span.kind == InlineKind::Math ? span.src().size() : span.text.size();
        if (bytes > kLongerThanAView)
            return true;
    }
    return false;
}

/// Whether the paragraph's runs hold at least `least` bytes of source, read a row of runs at a time: a
/// paragraph of a million runs is long after its first few, and a table's cell of one run is read as a span.
bool holds_bytes(const Paragraph& paragraph, std::size_t least)
{
    std::size_t bytes = 0;
    for (std::size_t at = 0; at < paragraph.spans.size();) {
        const std::span<const InlineSpan> row = paragraph.spans.row_from(at);
        for (const InlineSpan& span : row) {
            bytes += span.kind == InlineKind::Math ? span.src().size() : span.text.size();
            if (bytes >= least)
                return true;
        }
        at += row.size();
    }
    return false;
}

bool is_cacheable(const Paragraph& paragraph)
{
    return paragraph.stamp != 0 && holds_bytes(paragraph, kMinCachedBytes);
}

/// Where the lines of a paragraph end, and whether its text may write the address of a picture to show.
struct SetLines {
    double bottom = 0;
    bool marks_addresses = true;
    /// The runs that the search for pictures' written addresses reads, where the table of lines knows them.
    std::optional<std::vector<std::uint32_t>> address_runs{};
};

/// Sets a paragraph that keeps no table of lines, or places it again as it was last set.
SetLines set_whole(Pass& pass, const Paragraph& paragraph, Column column, double y)
{
    const std::optional<SetParagraph::Key> key = set_paragraph_key(pass, paragraph, column, y);
    if (!key) {
        const FlowedLines lines = flow_lines(pass, paragraph, column, y);
        return {lines.bottom, lines.may_mark_addresses};
    }
    SetParagraphs& kept = pass.caches.set_paragraphs;
    SetParagraph* known = kept.find(*key);
    if (known && lies_in_band(pass, paragraph, *known, y) && numbers_its_links(pass, *known)) {
        if (const std::optional<double> bottom = place_again(pass, paragraph, *known, y)) {
            ++pass.caches.work.paragraphs_placed_again;
            if (is_cut(*known))
                ++pass.caches.work.cut_paragraphs_placed_again;
            return {*bottom};
        }
    }
    // A column that a letter elsewhere moved, or a view's new width, most often leaves its lines where they
    // were.
    SetParagraph* const moved = known ? nullptr : kept.find_moved(*key);
    const std::optional<Column> kept_in =
        moved ? std::optional(Column{moved->key.x, moved->key.breaks.width}) : std::nullopt;
    if (moved && lies_in_band(pass, paragraph, *moved, y) && numbers_its_links(pass, *moved) &&
        move_to_column(*moved, column)) {
        if (const std::optional<double> bottom = place_again(pass, paragraph, *moved, y, kept_in)) {
            ++pass.caches.work.paragraphs_placed_in_moved_columns;
            if (is_cut(*moved))
                ++pass.caches.work.cut_paragraphs_placed_again;
            return {*bottom};
        }
    }

    const OutputMarks before(pass);
    SetParagraph record{*key};
    SpareRecord& spare = pass.caches.spare_record;
    spare.lend(record);
    const FlowedLines lines = flow_lines(pass, paragraph, column, y, {.record = &record});
    // One that the band left wholly out put out no glyphs to place again, and a layout that measures the
    // whole document would keep every paragraph of it.
    if (!lies_out_of_band(record)) {
        ++pass.caches.work.paragraphs_set;
        if (lines.left_lines_out)
            ++pass.caches.work.cut_paragraphs_set;
        keep_set_paragraph(pass, paragraph, record, y, before);
    }
    spare.take_back(record);
    return {lines.bottom};
}

/// Whether a long cell's lines may be broken ahead of the layout that places them: a text of one run of plain
/// text, whose lines its characters alone tell.
bool breaks_lines_ahead(const Paragraph& paragraph)
{
    return paragraph.spans.size() == 1 && paragraph.spans.front().kind == InlineKind::Text &&
           !paragraph.is_code();
}

/// Carries the lines of a cell broken ahead for its text before an edit past it: those from a line or two
/// before the edit are broken again until they meet the earlier ones, which are taken moved, and where the
/// lines stop moves with them. False where none meets them, or the text may now hold an address.
bool carry_past_edit(Pass& pass, const Paragraph& paragraph, double width, const LineTable::Key& key,
                     LinesAhead& ahead)
{
    LineTable::Key earlier_key = key;
    earlier_key.stamp = ahead.table.key.stamp;
    if (!(ahead.table.key == earlier_key) || ahead.table.lines.empty())
        return false;
    const std::optional<RunsEdit> edit = runs_edit(ahead.doc.get(key.node).spans, paragraph.spans);
    if (!edit)
        return false;
    ahead.table.end = ahead.frontier.depth;
    std::optional<TableFrontier> reached;
    std::optional<LineTable> carried = break_after_edit(pass, paragraph, width, {&ahead.table, *edit}, key,
                                                        ahead.frontier.next.offset, &reached);
    if (!carried || carried->marks_addresses)
        return false;
    // Lines that met the earlier ones took those down to the frontier, moved; lines that ran on past it
    // without meeting them end where they stopped.
    if (!reached) {
        LineTable::Shift shift = edit->in_last_run();
        shift.depth = carried->end - ahead.table.end;
        const LineTable::Entry next =
            LineTable::LineMoves::moved({.place = ahead.frontier.next, .top = ahead.frontier.depth}, shift);
        reached = TableFrontier{.next = next.place, .lines = carried->lines.size(), .depth = next.top};
    }
    ahead.frontier = *reached;
    ahead.table = std::move(*carried);
    ahead.doc = pass.doc;
    return true;
}

/// The lines broken ahead of the cell, for its text now, last among those kept; null where there are none.
LinesAhead* lines_ahead_of(Pass& pass, const Paragraph& paragraph, double width, const LineTable::Key& key)
{
    std::vector<LinesAhead>& cells = pass.caches.lines_ahead;
    const auto found =
        std::ranges::find(cells, key.node, [](const LinesAhead& cell) { return cell.table.key.node; });
    if (found == cells.end())
        return nullptr;
    if (!(found->table.key == key) && !carry_past_edit(pass, paragraph, width, key, *found)) {
        cells.erase(found);
        return nullptr;
    }
    std::rotate(found, found + 1, cells.end());
    return &cells.back();
}

/// Breaks the cell's lines ahead as far as the layout's bound leaves lines to spare. Once they reach the
/// text's end they are kept as the paragraph's table, as placing the whole cell would keep it, and the layout
/// that places the whole cell finds it. A line placed so reads and sets each of its characters, where a
/// measure finds most lines of a word cut across them from its bytes: each counts for two against the bound.
void break_more_lines_ahead(Pass& pass, const Paragraph& paragraph, Column column, double y)
{
    MeasureBound& bound = pass.measure_bound;
    std::vector<LinesAhead>& cells = pass.caches.lines_ahead;
    LinesAhead* const ahead = &cells.back();
    constexpr std::size_t kCountsFor = 2;
    if (bound.broken + kCountsFor <= bound.lines && !ahead->frontier.ended) {
        const TableFrontier from = ahead->frontier;
        LineTable part{ahead->table.key};
        // What the lines ahead set or note is for no result.
        LayoutResult aside;
        aside.fonts = pass.out->fonts;
        LayoutResult* const page = std::exchange(pass.out, &aside);
        break_lines_ahead(pass, paragraph, column, y, part, ahead->frontier,
                          (bound.lines - bound.broken) / kCountsFor);
        pass.out = page;
        bound.broken += kCountsFor * (ahead->frontier.lines - from.lines);
        const SpanText& text = paragraph.spans.front().text;
        TextPlace known = from.next;
        part.lines.each([&](LineTable::Entry line) {
            line.place.byte = byte_after_chars(text, known.byte, line.place.offset - known.offset);
            known = line.place;
            ahead->table.lines.push_back(line);
        });
        ahead->table.end = part.end;
    }
    if (!ahead->frontier.ended) {
        bound.any_stopped = true;
        return;
    }
    LineTable table = std::move(ahead->table);
    cells.pop_back();
    table.marks_addresses = false;
    table.marks_bare_addresses = false;
    table.repeats = repeats_from(paragraph.spans.front().text, 0);
    ++pass.caches.work.tables_broken_ahead;
    pass.caches.line_tables.store_filled(std::move(table), pass.doc);
}

/// Where a layout places a long cell only down to below the band, the lines it broke from the cell's start,
/// and where they stop, are kept, so that the next layout of the cell sets the band from them, after an edit
/// too, rather than breaking the text from its start again. Where a layout that settles the rows bounds the
/// lines it breaks, the rest of its lines are broken ahead with the lines that the measures leave to spare,
/// into a table that the layouts after it go on with, a few cells at a time, each for its latest text and
/// width.
void break_cell_lines_ahead(Pass& pass, const Paragraph& paragraph, Column column, double y, LineTable placed,
                            const std::optional<TableFrontier>& left_at)
{
    if (placed.marks_addresses || !breaks_lines_ahead(paragraph))
        return;
    constexpr std::size_t kCellsAhead = 4;
    std::vector<LinesAhead>& cells = pass.caches.lines_ahead;
    auto found =
        std::ranges::find(cells, placed.key.node, [](const LinesAhead& cell) { return cell.table.key.node; });
    const bool seeds = left_at && placed.lines.size() == left_at->lines;
    // Lines kept for the same text and width go on, unless the placing broke further than they reach.
    const bool keeps = found != cells.end() && found->table.key == placed.key &&
                       !(seeds && found->frontier.lines < left_at->lines);
    if (keeps) {
        std::rotate(found, found + 1, cells.end());
    } else {
        if (found != cells.end())
            cells.erase(found);
        if (cells.size() == kCellsAhead)
            cells.erase(cells.begin());
        LinesAhead fresh{.table = LineTable{placed.key}, .doc = pass.doc};
        fresh.table.marks_addresses = false;
        fresh.table.marks_bare_addresses = false;
        if (seeds) {
            fill_byte_offsets(placed, paragraph);
            fresh.table.lines = std::move(placed.lines);
            fresh.frontier = *left_at;
        }
        cells.push_back(std::move(fresh));
    }
    if (pass.measure_bound.lines > 0)
        break_more_lines_ahead(pass, paragraph, column, y);
}

/// A long cell placed down to below the band, whose lines from its start to there were broken before, for
/// its text now or before an edit, sets the band from them rather than breaking its text from its start.
std::optional<SetLines> set_from_lines_ahead(Pass& pass, const Paragraph& paragraph, Column column, double y,
                                             const LineTable::Key& key)
{
    if (!breaks_lines_ahead(paragraph))
        return std::nullopt;
    LinesAhead* const ahead = lines_ahead_of(pass, paragraph, column.width, key);
    if (!ahead)
        return std::nullopt;
    LineStack stack(pass, paragraph, column, y);
    const std::optional<double> bottom =
        replay_lines_to_band(pass, paragraph, stack, ahead->table, ahead->frontier);
    if (!bottom)
        return std::nullopt;
    ++pass.caches.work.cells_set_from_lines_ahead;
    pass.caches.address_marks.note(pass.doc, paragraph.node, paragraph.stamp, false);
    if (pass.measure_bound.lines > 0)
        break_more_lines_ahead(pass, paragraph, column, y);
    return SetLines{*bottom, false};
}

/// How many lines above the band a long cell placed from its measure's places begins at least: a line's
/// glyphs may reach a little above it.
constexpr double kLinesAboveBand = 4;

/// A view's own layout sets a long cell's band from the lines broken ahead of it where they reach it, and
/// else breaks them from the text's start where the band lies fewer lines than this below it, a few
/// milliseconds' worth, and keeps them, so that the letters after it set the band from them; further down
/// it breaks them from its measure's places at each layout, a place's lines at most, until the lines broken
/// ahead reach the band.
constexpr double kLinesBrokenToTheBand = 4'000;

/// How deep the lines broken ahead of a cell reach, for its text now or before an edit: not at all where none
/// are.
double depth_broken_ahead(const Pass& pass, NodeId cell)
{
    for (const LinesAhead& ahead : pass.caches.lines_ahead)
        if (ahead.table.key.node == cell)
            return ahead.frontier.depth;
    return 0;
}

/// The start of the last place of a measure that `holds`, with the lines above it: nothing where none does,
/// or where edits since moved the lines above it, whose depth is then not known.
template <class Holds>
std::optional<TableFrontier> last_place_where(const MeasurePlaces& places, Holds holds)
{
    std::size_t low = 0;
    std::size_t high = places.size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (holds(middle))
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0 || places.shift(low - 1).lines != 0)
        return std::nullopt;
    const std::size_t place = low - 1;
    return TableFrontier{
        .next = places.at(place), .lines = places.lines(place), .depth = places.found(place).depth};
}

/// A long cell whose text was measured at its room, placed by a view's own layout in a band far below the
/// lines broken ahead of it, or holding a caret that a layout seeks beyond the band, breaks only the lines
/// of the band and of the caret, each from the last start its measure kept above them, rather than every
/// line from its text's start. What it sets is where breaking the whole text sets it. Below the band, the
/// view's own layout leaves the rest to be guessed and broken ahead, as a placing down to the band does; the
/// layout that seeks a caret ends the cell as deep as the measure of its text as it is now found it. Any
/// other layout that breaks the whole text breaks it, noting where each line begins.
std::optional<SetLines> set_from_measure(Pass& pass, const Paragraph& paragraph, Column column, double y,
                                         const LineTable::Key& key, Tail tail)
{
    const std::optional<Caret>& sought = pass.request.caret_line;
    const bool seeks = sought && sought->node == paragraph.node && sought->span == 0;
    if (pass.scope.table_depth == 0 || pass.scope.measuring || !breaks_lines_ahead(paragraph) ||
        (tail == Tail::Whole && !seeks))
        return std::nullopt;
    const double pitch = line_pitch(pass, base_font(pass, paragraph));
    const double above = pass.scope.viewport.band_top() - y - kLinesAboveBand * pitch;
    if (tail == Tail::LeftBelowBand &&
        (above < kLinesBrokenToTheBand * pitch || above <= depth_broken_ahead(pass, paragraph.node)))
        return std::nullopt;
    const SpanText& text = paragraph.spans.front().text;
    // The layout that seeks a caret is told exactly where it is; a view's own layout leaves the rest below
    // its band to be guessed in any case, and so may go on from a measure of the text before an edit, from
    // a place that the edit left as it was.
    const bool exact = tail == Tail::Whole;
    const MeasureResumes::Kept* const measure =
        exact ? pass.caches.measure_resumes.finished_of(key, pass.settings, text)
              : pass.caches.measure_resumes.latest_of(key, pass.settings);
    if (!measure || (!exact && marks_addresses(pass, paragraph)))
        return std::nullopt;
    const std::size_t shared = exact ? text.size() : text.common_start(measure->text);
    const MeasurePlaces& places = measure->places;
    // The last place before which the text and the lines read stand as the measure found them.
    std::size_t valid = places.size();
    while (!exact && valid > 0 && places.read_to(valid - 1) + MeasureTakeUp::kBytesPastPlace > shared)
        --valid;
    const std::optional<TableFrontier> band = last_place_where(
        places, [&](std::size_t place) { return place < valid && places.found(place).depth <= above; });
    const std::optional<TableFrontier> caret =
        seeks && exact
            ? last_place_where(places,
                               [&](std::size_t place) { return places.at(place).offset <= sought->offset; })
            : std::nullopt;
    if (!band && !caret)
        return std::nullopt;
    const FlowedLines lines =
        flow_from_places(pass, paragraph, column, y,
                         {.band = band.value_or(TableFrontier{}),
                          .caret = caret,
                          .sought = seeks ? sought->offset : 0,
                          .end = exact ? std::optional(measure->end.depth) : std::nullopt});
    pass.caches.address_marks.note(pass.doc, paragraph.node, paragraph.stamp, false);
    // The lines below the band, and those stepped over, are still to be broken ahead, as where the band is
    // set from the lines broken ahead, for the layout that places the whole cell to find.
    if (tail == Tail::LeftBelowBand) {
        LineTable none{key};
        none.marks_addresses = false;
        break_cell_lines_ahead(pass, paragraph, column, y, std::move(none), std::nullopt);
    }
    return SetLines{lines.bottom, false};
}

/// The runs that the search for pictures' written addresses reads, where a table of lines that marks
/// addresses knows them.
std::optional<std::vector<std::uint32_t>> address_runs_of(const LineTable& table)
{
    return table.marks_addresses ? table.address_runs : std::nullopt;
}

/// Has the key of lines just broken, which holds the pictures' count from before, hold the count after:
/// the breaking asked each of the paragraph's pictures once, in turn, and the first asking of one read it,
/// which moves the count by the picture's first answer alone. So where none of the answers was still
/// awaited, the lines stand as the image cache now answers, and the next layout finds them; where one was,
/// its answer may have come in between two askings, and the lines are broken again once.
void note_pictures_read(Pass& pass, const Paragraph& paragraph, std::size_t unsettled, LineTable::Key& key)
{
    if (key.picture_sizes != 0 && pass.unsettled == unsettled)
        key.picture_sizes = picture_sizes(pass, paragraph);
}

/// Keeps the table of a paragraph's lines broken whole, with what its later layouts read of its runs.
void store_whole_table(Pass& pass, const Paragraph& paragraph, LineTable table, std::size_t unsettled,
                       SetLines& set)
{
    note_pictures_read(pass, paragraph, unsettled, table.key);
    // The text of a long paragraph of one run that repeats a short period is told so once, here, rather than
    // read through again after its first letter.
    if (paragraph.spans.size() == 1 && is_running_text(paragraph.spans.front().kind) && !paragraph.is_code())
        table.repeats = repeats_from(paragraph.spans.front().text, 0);
    // So are the stretches of the runs of a paragraph of many that repeat a short period, and whether any of
    // its runs of running text may hold a bare address.
    if (paragraph.spans.size() > 1 && !paragraph.is_code())
        find_run_repeats(pass, paragraph, table);
    table.marks_bare_addresses = table.marks_addresses && marks_bare_addresses(paragraph);
    if (table.marks_addresses)
        table.address_runs = runs_read_for_written_addresses(paragraph.spans);
    set.address_runs = address_runs_of(table);
    pass.caches.line_tables.store(std::move(table), paragraph, pass.doc);
}

SetLines set_kept_lines(Pass& pass, const Paragraph& paragraph, Column column, double y)
{
    LineTable table{line_table_key(pass, paragraph, column.width)};
    table.key.picture_sizes = picture_sizes(pass, paragraph);
    LineTableCache& cache = pass.caches.line_tables;
    if (const LineTable* known = cache.find(table.key)) {
        pass.caches.address_marks.note(pass.doc, paragraph.node, paragraph.stamp, known->marks_addresses);
        LineStack stack(pass, paragraph, column, y);
        return {replay_lines(pass, paragraph, stack, *known), known->marks_addresses,
                address_runs_of(*known)};
    }
    // After a letter typed into a long paragraph, only the lines around it are broken again.
    if (const std::optional<EditedLines> edited = cache.find_edited(table.key, paragraph)) {
        const std::size_t unsettled = pass.unsettled;
        if (std::optional<LineTable> carried =
                break_after_edit(pass, paragraph, column.width, *edited, table.key)) {
            note_pictures_read(pass, paragraph, unsettled, carried->key);
            ++pass.caches.work.tables_taken_up;
            pass.caches.address_marks.note(pass.doc, paragraph.node, paragraph.stamp,
                                           carried->marks_addresses);
            LineStack stack(pass, paragraph, column, y);
            const SetLines set{replay_lines(pass, paragraph, stack, *carried), carried->marks_addresses,
                               address_runs_of(*carried)};
            if (stack.left_lines_out())
                cache.store_filled(std::move(*carried), pass.doc);
            return set;
        }
    }
    const Tail tail = pass.request.rough_tail && guessed_below_band(paragraph) ? Tail::GuessedBelowBand
                      : leaves_cell_lines_below_band(pass, paragraph)          ? Tail::LeftBelowBand
                                                                               : Tail::Whole;
    if (tail != Tail::GuessedBelowBand) {
        if (const std::optional<SetLines> set = set_from_measure(pass, paragraph, column, y, table.key, tail))
            return *set;
    }
    if (tail == Tail::LeftBelowBand) {
        if (const std::optional<SetLines> set = set_from_lines_ahead(pass, paragraph, column, y, table.key))
            return *set;
    }
    const std::size_t unsettled = pass.unsettled;
    const FlowedLines lines = flow_lines(pass, paragraph, column, y, {.table = &table, .tail = tail});
    SetLines set{lines.bottom, table.marks_addresses};
    if (tail == Tail::LeftBelowBand && lines.guessed) {
        break_cell_lines_ahead(pass, paragraph, column, y, std::move(table), lines.left_at);
        return set;
    }
    if (lines.left_lines_out && !lines.guessed)
        store_whole_table(pass, paragraph, std::move(table), unsettled, set);
    return set;
}

SetLines layout_lines(Pass& pass, const Paragraph& paragraph, Column column, double y)
{
    if (!pass.scope.viewport.limited() || pass.floats.any_below(y))
        return set_whole(pass, paragraph, column, y);
    return is_cacheable(paragraph) ? set_kept_lines(pass, paragraph, column, y)
                                   : set_whole(pass, paragraph, column, y);
}

}  // namespace

double layout_paragraph(Pass& pass, Paragraph paragraph, Column column, double y)
{
    if (pass.scope.small_text)
        paragraph.font = small_role(paragraph.font);
    const SetLines lines = layout_lines(pass, paragraph, column, y);
    y = lines.bottom;
    // A text without an address names no picture, and a long one is not read through again to learn so.
    // Lines that do not know it, as a cell's measured whole, ask before the pictures are looked for: most
    // texts hold none, and a table of a million cells would set up the search at each.
    if (lines.marks_addresses && pass.settings.auto_images && !paragraph.is_code() &&
        !is_mono_role(paragraph.font) && (lines.address_runs || marks_addresses(pass, paragraph))) {
        // A long one whose table of lines knows the runs that may name a picture reads those alone.
        y = layout_text_images(pass, paragraph, column, y,
                               lines.address_runs ? &*lines.address_runs : nullptr);
    }
    return y;
}

double layout_text(Pass& pass, const NodeView& node, BlockRole role, FontRole font, Column column, double y)
{
    return layout_paragraph(
        pass, {node.id, node.spans, role, font, pass.doc.stamp(node.id), &node.runs_kept()}, column, y);
}

double layout_role_text(Pass& pass, const NodeView& node, BlockRole role, Column column, double y)
{
    const FontRole font = pass.style(role).font;
    const bool header = pass.scope.in_header_cell && font == FontRole::regular;
    return layout_text(pass, node, role, header ? FontRole::bold : font, column, y);
}

double layout_text_and_children(Pass& pass, const NodeView& node, BlockRole role, Column column, double y)
{
    if (!node.spans.empty() || node.children.empty())
        y = layout_role_text(pass, node, role, column, y);
    return layout_children_sequential(pass, node.children, column, y);
}

}  // namespace quorvel::flow
