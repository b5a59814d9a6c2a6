#include "layout/text/set_paragraphs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "layout/engine/caches.h"
#include "layout/page_breaks.h"
#include "layout/piece_glyphs.h"
#include "layout/text/line_setter.h"
#include "layout/text/paragraph.h"
#include "layout/ticks.h"
#include "layout/views_kept.h"
#include "typeset/fonts/font.h"

namespace quorvel::flow {

bool SetParagraphs::begin_pass(const DocStyle& style, const LayoutSettings& settings, std::uint32_t view)
{
    OfView& of_view = latest_view(views_, view, kViewsKept);
    SetLook look{look_of(style), settings};
    if (of_view.look && *of_view.look == look)
        return true;
    of_view.kept.clear();
    of_view.glyphs = 0;
    of_view.look = std::move(look);
    return false;
}

SetParagraph* SetParagraphs::find(const SetParagraph::Key& key)
{
    const auto found = kept().find(key.breaks.node);
    if (found == kept().end() || !(found->second.paragraph.key == key))
        return nullptr;
    found->second.used = true;
    return &found->second.paragraph;
}

SetParagraph* SetParagraphs::find_moved(const SetParagraph::Key& key)
{
    const auto found = kept().find(key.breaks.node);
    if (found == kept().end())
        return nullptr;
    const SetParagraph::Key& kept = found->second.paragraph.key;
    SetParagraph::Key moved = key;
    moved.x = kept.x;
    moved.breaks.width = kept.breaks.width;
    if (!(kept == moved))
        return nullptr;
    found->second.used = true;
    return &found->second.paragraph;
}

void SetParagraphs::store(SetParagraph paragraph)
{
    const NodeId node = paragraph.key.breaks.node;
    std::size_t& glyphs = views_.back().glyphs;
    const auto [at, added] = kept().try_emplace(node);
    if (!added)
        glyphs -= at->second.paragraph.glyphs_held();
    glyphs += paragraph.glyphs_held();
    at->second = Kept{std::move(paragraph)};
}

std::size_t SetParagraphs::bytes_held() const
{
    if (views_.empty())
        return 0;
    const std::unordered_map<NodeId, Kept>& kept = views_.back().kept;
    // An entry of the table is its pair and a link to the next; the buckets are a link each.
    std::size_t bytes = kept.bucket_count() * sizeof(void*);
    for (const auto& [node, entry] : kept) {
        const SetParagraph& paragraph = entry.paragraph;
        bytes += sizeof(std::pair<const NodeId, Kept>) + sizeof(void*);
        bytes += paragraph.lines.allocated_bytes() + paragraph.links.allocated_bytes();
        for (const std::string& link : paragraph.links)
            bytes += link.capacity() > std::string().capacity() ? link.capacity() + 1 : 0;
        if (const SetParagraph::Held* const held = paragraph.held())
            bytes +=
                held->offsets.capacity() * sizeof(double) + held->glyphs.capacity() * sizeof(PositionedGlyph);
    }
    return bytes;
}

void SetParagraphs::hand_to_piece(const std::shared_ptr<const PieceGlyphs>& glyphs, std::uint32_t first_glyph,
                                  std::uint32_t link_base)
{
    for (const NodeId node : in_piece_) {
        const auto found = kept().find(node);
        SetParagraph::InPages* const in_pages =
            found == kept().end() ? nullptr : found->second.paragraph.in_pages();
        if (!in_pages)
            continue;
        in_pages->piece_glyphs = glyphs;
        in_pages->first -= first_glyph;
        in_pages->links_before -= link_base;
    }
    in_piece_.clear();
}

void SetParagraphs::end_pass(bool of_pages)
{
    in_piece_.clear();
    // A letter in pages visits a few paragraphs of a document of many thousands.
    OfView& of_view = views_.back();
    if (of_pages && of_view.kept.size() <= 2 * of_view.looked_through)
        return;
    // A paragraph of a piece that a pass took over was not visited, and is kept while the piece is held.
    std::erase_if(kept(), [&](const auto& entry) {
        const SetParagraph::InPages* const in_pages = entry.second.paragraph.in_pages();
        const bool forgotten = !entry.second.used && !(in_pages && !in_pages->piece_glyphs.expired());
        if (forgotten)
            of_view.glyphs -= entry.second.paragraph.glyphs_held();
        return forgotten;
    });
    of_view.looked_through = of_view.kept.size();
    for (auto& [node, kept] : kept())
        kept.used = false;
}

bool has_objects(const Paragraph& paragraph)
{
    const auto is_object = [](const InlineSpan& span) {
        return span.kind == InlineKind::FootnoteRef || span.kind == InlineKind::Image ||
               span.kind == InlineKind::Math;
    };
    // A row of runs at a time, as a span: most paragraphs hold fewer runs than a chunk, and a table's cell
    // one.
    if (paragraph.spans.size() == 1)
        return is_object(paragraph.spans.front());
    for (std::size_t at = 0; at < paragraph.spans.size();) {
        const std::span<const InlineSpan> row = paragraph.spans.row_from(at);
        if (std::ranges::any_of(row, is_object))
            return true;
        at += row.size();
    }
    return false;
}

OutputMarks::OutputMarks(const Pass& pass)
{
    const LayoutResult& out = *pass.out;
    glyphs = out.glyphs.size();
    links = out.links.size();
    line_starts = out.line_starts.size();
    partial = out.partial;
    others = {out.boxes.size(), out.images.size(), out.math.size(), out.fold_markers.size(), pass.unsettled};
}

// Only the paragraphs of a band, which are few, keep their glyphs. Floats shape lines by their height, and a
// style variant is a style of the pass alone; pictures, formulas and notes have their own sizes and numbers.
std::optional<SetParagraph::Key> set_paragraph_key(const Pass& pass, const Paragraph& paragraph,
                                                   Column column, double y)
{
    // A long column cut into pages keeps its paragraphs where the pages hold their glyphs; not the cells of
    // its tables, which are measured again wherever their plan is made again.
    const bool kept_in_pages = pass.request.pages && pass.out == pass.whole && pass.scope.table_depth == 0;
    if (paragraph.stamp == 0 || (!pass.scope.viewport.limited() && !kept_in_pages) ||
        pass.floats.any_below(y) || pass.scope.measuring || pass.scope.style != &pass.base_style ||
        has_objects(paragraph))
        return std::nullopt;
    return SetParagraph::Key{.breaks = line_table_key(pass, paragraph, column.width),
                             .x = column.x,
                             .uncut_word_width = pass.scope.uncut_word_width,
                             .line_align = pass.scope.line_align,
                             .container = pass.scope.container,
                             .table_depth = pass.scope.table_depth,
                             .line_height = base_font(pass, paragraph).height()};
}

double baseline_at(double top, double depth, const Font& font)
{
    return static_cast<double>(top + depth + font.ascender());
}

double closing_at(double top, double depth, const Font& font)
{
    return static_cast<double>(top + depth + kClosingGap * font.height());
}

bool numbers_its_links(const Pass& pass, const SetParagraph& set)
{
    return pass.out->links.size() + set.links.size() <= kMostGlyphLinks;
}

bool lies_in_band(const Pass& pass, const Paragraph& paragraph, const SetParagraph& set, double top)
{
    const Font& font = base_font(pass, paragraph);
    const double pitch = font.height() * pass.settings.line_spacing;
    // A kept paragraph holds no objects, so no line reaches beyond its font.
    return std::ranges::all_of(set.lines, [&](const SetParagraph::Line& line) {
        const bool in_band =
            pass.in_band(static_cast<double>(top + line.depth), baseline_at(top, line.depth, font) + pitch);
        return in_band == !line.left_out;
    });
}

bool is_cut(const SetParagraph& set)
{
    return std::ranges::any_of(set.lines,
                               [](const SetParagraph::Line& line) { return line.left_out.has_value(); });
}

bool lies_out_of_band(const SetParagraph& set)
{
    return std::ranges::all_of(set.lines,
                               [](const SetParagraph::Line& line) { return line.left_out.has_value(); });
}

namespace {

/// Whether every line set of a paragraph of more than one line holds a single character, as in a column
/// squeezed below its narrowest, where a space goes with the character before it. Setting such a paragraph
/// again reads a character a line, and keeping it would keep a line's record beside every glyph of a table
/// of thousands of columns.
bool stands_a_character_a_line(const SetParagraph& record, std::span<const PositionedGlyph> glyphs,
                               std::size_t first)
{
    if (record.lines.size() < 2)
        return false;
    std::size_t from = first;
    for (const SetParagraph::Line& line : record.lines) {
        const auto characters = std::ranges::count_if(
            glyphs.subspan(from, line.glyphs_end - from),
            [](const PositionedGlyph& glyph) { return glyph.code_point != ' ' && !glyph.line_end; });
        if (characters > 1)
            return false;
        from = line.glyphs_end;
    }
    return true;
}

/// Whether every glyph of a paragraph set in `column`, from `first` on, gives back the offset that it was
/// set at from where it stands.
bool offsets_from_places(const SetParagraph& record, std::span<const PositionedGlyph> glyphs, Column column)
{
    std::size_t from = 0;
    for (const SetParagraph::Line& line : record.lines) {
        const double start = line_start(line.placing, column);
        for (std::size_t i = from; i < line.glyphs_end; ++i) {
            if (offset_from_place(glyphs[i].x, start) != record.held()->offsets[i])
                return false;
        }
        from = line.glyphs_end;
    }
    return true;
}

/// Keeps a paragraph of a long column laid out for pages without its glyphs, which the column's piece that
/// holds it keeps.
void keep_in_pages(Pass& pass, const SetParagraph& record, double top, std::size_t first,
                   std::uint32_t link_base)
{
    const LayoutResult& out = *pass.out;
    const Column column{record.key.x, record.key.breaks.width};
    const bool offsets_known = offsets_from_places(record, std::span(out.glyphs).subspan(first), column);
    if (pass.piece_top)
        pass.caches.set_paragraphs.note_in_piece(record.key.breaks.node);
    pass.caches.set_paragraphs.store({
        .key = record.key,
        .rooms = record.rooms,
        .glyphs_kept = SetParagraph::InPages{.first = pass.glyphs_held + static_cast<std::uint32_t>(first),
                                             .count = static_cast<std::uint32_t>(out.glyphs.size() - first),
                                             .links_before = link_base},
        .top = top,
        .link_base = link_base,
        .offsets_from_places = offsets_known,
        .lines = {record.lines.begin(), record.lines.end()},
        .links = {out.links.begin() + link_base, out.links.end()},
        .closing_start = record.closing_start,
        .end = record.end,
    });
}

}  // namespace

void keep_set_paragraph(Pass& pass, const Paragraph& paragraph, SetParagraph& record, double top,
                        const OutputMarks& before)
{
    // Raised or lowered text stands off its line's baseline, and is set again rather than worked back out.
    const LayoutResult& out = *pass.out;
    if (record.lines.empty() || OutputMarks(pass).others != before.others ||
        stands_a_character_a_line(record, out.glyphs, before.glyphs)) {
        return;
    }
    const Font& font = base_font(pass, paragraph);
    const std::size_t first = before.glyphs;
    const auto link_base = static_cast<std::uint32_t>(before.links);
    std::size_t from = first;
    for (SetParagraph::Line& line : record.lines) {
        const double baseline = baseline_at(top, line.depth, font);
        for (std::size_t i = from; i < line.glyphs_end; ++i) {
            const PositionedGlyph& glyph = out.glyphs[i];
            if (glyph.y != baseline || (glyph.link != 0 && glyph.link <= link_base))
                return;
        }
        from = line.glyphs_end;
        line.glyphs_end -= static_cast<std::uint32_t>(first);
    }
    const auto left_out = static_cast<std::size_t>(std::ranges::count_if(
        record.lines, [](const SetParagraph::Line& line) { return line.left_out.has_value(); }));
    const std::size_t starts = out.line_starts.size() - before.line_starts;
    if (from != out.glyphs.size() || starts < left_out || starts > left_out + 1 ||
        record.held()->offsets.size() != from - first || (out.partial != before.partial && left_out == 0)) {
        return;
    }
    if (starts > left_out) {
        // Placed again, it is the paragraph's own and stands below its closing gap.
        const LineStart& closing = out.line_starts.back();
        if (closing.node != paragraph.node)
            return;
        record.closing_start = SetParagraph::ClosingStart{closing.span, closing.offset, closing.x};
    }
    if (pass.request.pages) {
        keep_in_pages(pass, record, top, first, link_base);
        return;
    }
    // Kept as long as they are, for every paragraph in view.
    pass.caches.set_paragraphs.store({
        .key = record.key,
        .rooms = record.rooms,
        .glyphs_kept = std::make_unique<SetParagraph::Held>(SetParagraph::Held{
            .offsets = {record.held()->offsets.begin(), record.held()->offsets.end()},
            .glyphs = {out.glyphs.begin() + static_cast<std::ptrdiff_t>(first), out.glyphs.end()}}),
        .top = top,
        .link_base = link_base,
        .lines = {record.lines.begin(), record.lines.end()},
        .links = {out.links.begin() + link_base, out.links.end()},
        .closing_start = record.closing_start,
        .end = record.end,
    });
}

void SpareRecord::lend(SetParagraph& record)
{
    lines_.clear();
    record.lines = std::move(lines_);
    if (!held_)
        held_ = std::make_unique<SetParagraph::Held>();
    held_->offsets.clear();
    record.glyphs_kept = std::move(held_);
}

void SpareRecord::take_back(SetParagraph& record)
{
    // Some hundreds of lines: a long paragraph set whole once does not hold its room for the short ones.
    constexpr std::size_t kMostKept = 1024;
    if (record.lines.capacity() <= kMostKept)
        lines_ = std::move(record.lines);
    if (record.held() && record.held()->offsets.capacity() <= 4 * kMostKept)
        held_ = std::move(std::get<std::unique_ptr<SetParagraph::Held>>(record.glyphs_kept));
}

namespace {

/// Moves the glyphs of a kept paragraph to a top and a first link of their own.
void move_set_paragraph(SetParagraph& set, const Font& font, double top, std::uint32_t link_base)
{
    std::size_t from = 0;
    for (const SetParagraph::Line& line : set.lines) {
        const double baseline = baseline_at(top, line.depth, font);
        for (PositionedGlyph& glyph : std::span(set.held()->glyphs).subspan(from, line.glyphs_end - from)) {
            glyph.y = baseline;
            if (glyph.link != 0)
                glyph.link = glyph.link - set.link_base + link_base;
        }
        from = line.glyphs_end;
    }
    set.top = top;
    set.link_base = link_base;
}

/// Adds the glyphs of a kept paragraph to `out`, as the piece that holds them has them, where it still holds
/// them; false where it does not.
bool add_held_glyphs(const Pass& pass, const SetParagraph::InPages& kept, std::vector<PositionedGlyph>& out)
{
    if (!pass.request.pages || pass.out != pass.whole || kept.count == 0)
        return false;
    const std::shared_ptr<const PieceGlyphs> held = kept.piece_glyphs.lock();
    if (!held || kept.first > held->size() || kept.count > held->size() - kept.first)
        return false;
    held->append(out, kept.first, kept.first + kept.count);
    return true;
}

/// Adds the glyphs of a kept paragraph as the piece of the view's last long column that holds them has them,
/// moved to a top and a first link of their own, and keeps where they now are. Each is checked to stand on
/// the line of the paragraph that it stood on, so that a column that holds anything else there has the
/// paragraph set afresh.
bool read_back_from_pages(Pass& pass, const Paragraph& paragraph, SetParagraph& set, double top,
                          std::uint32_t link_base, Column placed)
{
    SetParagraph::InPages& in_pages = *set.in_pages();
    LayoutResult& out = *pass.out;
    const std::size_t first = out.glyphs.size();
    if (!add_held_glyphs(pass, in_pages, out.glyphs))
        return false;
    const Font& font = base_font(pass, paragraph);
    const std::span<PositionedGlyph> copied = std::span(out.glyphs).subspan(first);
    const Column column{set.key.x, set.key.breaks.width};
    const bool moved = placed.x != column.x || placed.width != column.width;
    std::size_t from = 0;
    for (const SetParagraph::Line& line : set.lines) {
        // The piece holds each y from its top, to which it rounded it.
        const double stood = to_ticks(baseline_at(set.top, line.depth, font));
        const double stands = baseline_at(top, line.depth, font);
        const double was_start = line_start(line.placing, placed);
        const double start = line_start(line.placing, column);
        for (PositionedGlyph& glyph : copied.subspan(from, line.glyphs_end - from)) {
            if (glyph.node != paragraph.node || glyph.y != stood) {
                out.glyphs.resize(first);
                return false;
            }
            glyph.y = stands;
            // As a kept paragraph's offsets move it.
            if (moved)
                glyph.x = static_cast<float>(start + offset_from_place(glyph.x, was_start));
            if (glyph.link != 0)
                glyph.link = glyph.link - in_pages.links_before + link_base;
        }
        from = line.glyphs_end;
    }
    if (from != copied.size()) {
        out.glyphs.resize(first);
        return false;
    }
    ++pass.caches.work.paragraphs_read_from_pages;
    // Until the piece at work holds them, in the column's numbers.
    in_pages.piece_glyphs.reset();
    in_pages.first = pass.glyphs_held + static_cast<std::uint32_t>(first);
    in_pages.links_before = link_base;
    if (pass.piece_top)
        pass.caches.set_paragraphs.note_in_piece(paragraph.node);
    set.top = top;
    set.link_base = link_base;
    return true;
}

}  // namespace

bool move_to_column(SetParagraph& set, Column column)
{
    const Column was{set.key.x, set.key.breaks.width};
    const bool same_width = column.width == was.width;
    if (!same_width && !set.rooms.hold(column.width))
        return false;
    // One kept in pages keeps no offsets, and is moved where its glyphs' places tell them, as a float does
    // near enough to the page's left edge; its glyphs are moved as they are read back from the piece that
    // holds them.
    if (set.in_pages() && (!set.offsets_from_places || std::abs(column.x) >= kPlacesTellOffsetsWithin ||
                           column.right() >= kPlacesTellOffsetsWithin))
        return false;
    for (const SetParagraph::Line& line : set.lines) {
        const LinePlacing& placing = line.placing;
        // Gaps widened to the column would widen otherwise in another width.
        if (!same_width && placing.stretched)
            return false;
        if (placing.mark != LinePlacing::Mark::None &&
            wrap_mark_fits(line_start(placing, column), placing.text_end, placing.mark_advance, column) !=
                (placing.mark == LinePlacing::Mark::Shown))
            return false;
    }
    if (SetParagraph::Held* const held = set.held()) {
        std::size_t from = 0;
        for (const SetParagraph::Line& line : set.lines) {
            const double start = line_start(line.placing, column);
            for (std::size_t i = from; i < line.glyphs_end; ++i)
                held->glyphs[i].x = static_cast<float>(start + held->offsets[i]);
            from = line.glyphs_end;
        }
    }
    if (set.closing_start)
        set.closing_start->x = column.x;
    set.key.x = column.x;
    set.key.breaks.width = column.width;
    return true;
}

std::optional<double> place_again(Pass& pass, const Paragraph& paragraph, SetParagraph& set, double top,
                                  std::optional<Column> kept_in)
{
    LayoutResult& out = *pass.out;
    const Font& font = base_font(pass, paragraph);
    // Most paragraphs of a band stand where they stood, after the same links, from one layout to the next.
    const auto link_base = static_cast<std::uint32_t>(out.links.size());
    if (set.in_pages()) {
        if (!read_back_from_pages(pass, paragraph, set, top, link_base,
                                  kept_in.value_or(Column{set.key.x, set.key.breaks.width})))
            return std::nullopt;
    } else {
        if (top != set.top || link_base != set.link_base)
            move_set_paragraph(set, font, top, link_base);
        out.glyphs.insert(out.glyphs.end(), set.held()->glyphs.begin(), set.held()->glyphs.end());
    }
    out.links.insert(out.links.end(), set.links.begin(), set.links.end());
    for (const SetParagraph::Line& line : set.lines) {
        if (!line.left_out)
            continue;
        out.line_starts.push_back({paragraph.node, line.left_out->span, line.left_out->offset, set.key.x,
                                   baseline_at(top, line.depth, font)});
        out.partial = true;
    }
    if (set.closing_start) {
        out.line_starts.push_back({paragraph.node, set.closing_start->span, set.closing_start->offset,
                                   set.closing_start->x, baseline_at(top, set.end, font)});
    }
    return closing_at(top, set.end, font);
}

}  // namespace quorvel::flow
