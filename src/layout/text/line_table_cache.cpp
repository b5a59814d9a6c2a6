#include "layout/text/line_table_cache.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "document/document_comparison.h"
#include "foundation/hash_mix.h"
#include "layout/text/font_roles.h"

namespace quorvel::flow {
namespace {

constexpr std::size_t kMaxTables = 8;

/// All that sets the font of a run beside the run itself: the paragraph's font and the fonts that the style
/// names for kinds of runs, for relations and for metadata. Two runs alike are set in the same font while
/// these stay, so the key holds them in place of a walk over every run of the paragraph.
std::size_t run_fonts_hash(const Pass& pass, const Paragraph& paragraph)
{
    const DocStyle& style = pass.style();
    std::size_t hash = static_cast<std::size_t>(paragraph.font);
    const auto mix_font = [&](const InlineStyle& look) {
        mix_hash(hash, look.font ? static_cast<std::size_t>(*look.font) + 1 : 0);
    };
    std::ranges::for_each(style.inlines, mix_font);
    std::ranges::for_each(style.rels, mix_font);
    mix_font(style.metadata);
    return hash;
}

/// The bytes that two texts share from their starts, up to where a character starts in both: a byte that
/// starts a character in one text may end one in the other, where a lead byte meets other continuation
/// bytes.
std::size_t shared_start(const SpanText& before, const SpanText& now)
{
    const std::size_t shared = now.common_start(before);
    return std::min(now.character_start(shared), before.character_start(shared));
}

/// The same at their ends, of at most `most` bytes.
std::size_t shared_end(const SpanText& before, const SpanText& now, std::size_t most)
{
    const std::size_t shared = now.common_end(before, most);
    return std::min(now.size() - now.character_end(now.size() - shared),
                    before.size() - before.character_end(before.size() - shared));
}

/// Whether two runs are set alike, whatever their texts.
bool set_alike(const InlineSpan& a, const InlineSpan& b)
{
    return a.kind == b.kind && a.role == b.role && a.marks == b.marks && a.attributes == b.attributes;
}

bool same_run(const InlineSpan& a, const InlineSpan& b)
{
    return set_alike(a, b) && a.text.size() == b.text.size() && a.text.common_start(b.text) == a.text.size();
}

std::uint32_t chars_before(const SpanText& text, std::size_t byte)
{
    return static_cast<std::uint32_t>(byte >= text.size() ? text.length() : text.char_index(byte));
}

/// Whether run `run` is a note mark set after a comma, as one that follows another is: the comma is one more
/// character of the paragraph than its runs' texts hold.
bool follows_a_mark(InlineSpansView spans, std::size_t run)
{
    return run > 0 && run < spans.size() && spans[run].kind == InlineKind::FootnoteRef &&
           !spans[run].text.empty() && spans[run - 1].kind == InlineKind::FootnoteRef;
}

/// Whether an edit wrote, in either state, a note mark set after a comma, or put one in or took one out
/// just after it, where the comma may have come or gone: the edit's count of characters, which its runs'
/// texts tell, misses those commas, so that the earlier lines after it would be taken where they do not
/// stand.
bool moves_a_comma(InlineSpansView spans, TextPlace start, TextPlace end)
{
    const std::size_t last = std::min<std::size_t>(end.span, spans.size() - 1);
    for (std::size_t run = start.offset == 0 ? start.span : start.span + 1; run <= last; ++run)
        if (follows_a_mark(spans, run))
            return true;
    return false;
}

}  // namespace

void fill_byte_offsets(LineTable& table, const Paragraph& paragraph)
{
    TextPlace known;
    LineTable::Lines filled;
    table.lines.each([&](LineTable::Entry line) {
        TextPlace& place = line.place;
        if (place.span != known.span)
            known = {.span = place.span};
        place.byte =
            byte_after_chars(paragraph.spans[place.span].text, known.byte, place.offset - known.offset);
        known = place;
        filled.push_back(line);
    });
    table.lines = std::move(filled);
}

std::optional<TextEdit> text_edit(const SpanText& before, const SpanText& now)
{
    if (before == now)
        return std::nullopt;
    const std::size_t from = shared_start(before, now);
    const std::size_t after = shared_end(before, now, std::min(before.size(), now.size()) - from);
    const std::size_t end = now.size() - after;
    const std::size_t before_end = before.size() - after;
    return TextEdit{.from = from,
                    .end = end,
                    .bytes_added = static_cast<std::ptrdiff_t>(end) - static_cast<std::ptrdiff_t>(before_end),
                    .chars_added =
                        static_cast<std::ptrdiff_t>(utf8_length(now.substr(from, end - from))) -
                        static_cast<std::ptrdiff_t>(utf8_length(before.substr(from, before_end - from)))};
}

std::size_t chars_between(InlineSpansView spans, TextPlace from, TextPlace to)
{
    if (from.span == to.span)
        return to.offset - from.offset;
    std::size_t count = spans[from.span].text.length() - from.offset;
    for (std::size_t span = from.span + 1; span < to.span; ++span)
        count += spans[span].text.length();
    return count + to.offset;
}

std::optional<RunsEdit> runs_edit(InlineSpansView before, InlineSpansView now)
{
    const std::size_t common = std::min(before.size(), now.size());
    // Most runs on either side of an edit are copies, told alike by their bytes; a run alike in other bytes
    // is stepped over on its own, and those after it by their bytes again.
    std::size_t leading = 0;
    while (true) {
        leading += identical_runs_at_start(before.subspan(leading), now.subspan(leading));
        if (leading == common || !same_run(before[leading], now[leading]))
            break;
        ++leading;
    }
    if (leading == before.size() && leading == now.size())
        return std::nullopt;
    std::size_t trailing = 0;
    while (true) {
        trailing += std::min(
            identical_runs_at_end(before.first(before.size() - trailing), now.first(now.size() - trailing)),
            common - leading - trailing);
        if (trailing == common - leading ||
            !same_run(before[before.size() - 1 - trailing], now[now.size() - 1 - trailing]))
            break;
        ++trailing;
    }
    // The runs between those alike: from the first of them, which the two states may begin alike, to the
    // last, which they may end alike.
    const std::size_t first = leading;
    const std::size_t last_now = now.size() - trailing;
    const std::size_t last_before = before.size() - trailing;
    const bool begins_alike = first < last_now && first < last_before && set_alike(before[first], now[first]);
    const std::size_t from = begins_alike ? shared_start(before[first].text, now[first].text) : 0;
    RunsEdit edit;
    edit.start = {.span = static_cast<std::uint32_t>(first),
                  .offset = begins_alike ? chars_before(now[first].text, from) : 0,
                  .byte = from};
    edit.end = {.span = static_cast<std::uint32_t>(last_now)};
    edit.end_before = {.span = static_cast<std::uint32_t>(last_before)};
    if (last_now > first && last_before > first && set_alike(before[last_before - 1], now[last_now - 1])) {
        const SpanText& was = before[last_before - 1].text;
        const SpanText& is = now[last_now - 1].text;
        const std::size_t most = std::min(was.size() - (last_before - 1 == first ? from : 0),
                                          is.size() - (last_now - 1 == first ? from : 0));
        if (const std::size_t after = shared_end(was, is, most); after > 0) {
            edit.end = {.span = static_cast<std::uint32_t>(last_now - 1),
                        .offset = chars_before(is, is.size() - after),
                        .byte = is.size() - after};
            edit.end_before = {.span = static_cast<std::uint32_t>(last_before - 1),
                               .offset = chars_before(was, was.size() - after),
                               .byte = was.size() - after};
        }
    }
    edit.chars_added = static_cast<std::ptrdiff_t>(chars_between(now, edit.start, edit.end)) -
                       static_cast<std::ptrdiff_t>(chars_between(before, edit.start, edit.end_before));
    return edit;
}

LineTable::Shift RunsEdit::in_last_run() const
{
    return {.chars = chars_added,
            .spans = static_cast<std::ptrdiff_t>(end.span) - static_cast<std::ptrdiff_t>(end_before.span),
            .offset =
                static_cast<std::ptrdiff_t>(end.offset) - static_cast<std::ptrdiff_t>(end_before.offset),
            .bytes = static_cast<std::ptrdiff_t>(end.byte) - static_cast<std::ptrdiff_t>(end_before.byte)};
}

LineTable::Shift RunsEdit::after_last_run() const
{
    return {.chars = chars_added,
            .spans = static_cast<std::ptrdiff_t>(end.span) - static_cast<std::ptrdiff_t>(end_before.span)};
}

EvenFollowers even_lines_after(const LineTable::Lines& lines, std::size_t first)
{
    if (first >= lines.size())
        return {};
    LineTable::Entry before = lines[first];
    const std::size_t length = before.extent.length;
    EvenFollowers followers;
    // A stretch mostly runs to the end of its word, through whole runs of the table whose lines are all even
    // and alike, which their sums tell without reading them: only the runs where it ends are read.
    const auto take_run = [&](const LineTable::LineRunSum& sum, const LineTable::Shift& shift) {
        const LineTable::EvenRun& run = sum.even;
        if (!run.even || run.first.extent.length != length)
            return false;
        const LineTable::Entry start = LineTable::LineMoves::moved(run.first, shift);
        const std::size_t bytes = start.place.byte - before.place.byte;
        if (start.first != before.first + length || start.place.span != 0 ||
            followers.line_bytes.value_or(bytes) != bytes || (run.count > 1 && run.line_bytes != bytes))
            return false;
        followers.line_bytes = bytes;
        followers.lines += run.count;
        before = LineTable::LineMoves::moved(run.last, shift);
        return true;
    };
    const auto take_line = [&](const LineTable::Entry& line) {
        ++followers.read;
        const std::size_t bytes = line.place.byte - before.place.byte;
        if (line.first != before.first + length || line.place.span != 0 ||
            followers.line_bytes.value_or(bytes) != bytes)
            return false;
        followers.line_bytes = bytes;
        ++followers.lines;
        before = line;
        return line.extent.even && line.extent.length == length;
    };
    lines.each_from(first + 1, take_run, take_line);
    return followers;
}

LineTable::Key line_table_key(const Pass& pass, const Paragraph& paragraph, double width)
{
    return {.node = paragraph.node,
            .stamp = paragraph.stamp,
            // Of every role, whichever the runs use, so that a run's style may change and the lines of the
            // paragraph before still be taken up.
            .fonts_hash = pass.fonts_hash,
            .run_fonts_hash = run_fonts_hash(pass, paragraph),
            .width = width,
            .line_spacing = pass.settings.line_spacing,
            .auto_links = pass.settings.auto_links,
            .role = paragraph.role,
            .font = paragraph.font};
}

const LineTable* LineTableCache::find(const LineTable::Key& key)
{
    const auto found = std::ranges::find(tables_, key, [](const Kept& kept) { return kept.table.key; });
    if (found == tables_.end())
        return nullptr;
    std::rotate(found, found + 1, tables_.end());
    return &tables_.back().table;
}

std::optional<EditedLines> LineTableCache::find_edited(const LineTable::Key& key, const Paragraph& paragraph)
{
    LineTable::Key earlier_key = key;
    const auto found = std::ranges::find_if(tables_, [&](const Kept& kept) {
        earlier_key.stamp = kept.table.key.stamp;
        return kept.table.key == earlier_key;
    });
    if (found == tables_.end() || !found->table.links.empty())
        return std::nullopt;
    // The key holds what sets the fonts of the runs, so the runs that the edit left are set as they were.
    const InlineSpansView before = found->doc.get(key.node).spans;
    const std::optional<RunsEdit> edit = runs_edit(before, paragraph.spans);
    if (!edit || moves_a_comma(before, edit->start, edit->end_before) ||
        moves_a_comma(paragraph.spans, edit->start, edit->end))
        return std::nullopt;
    std::rotate(found, found + 1, tables_.end());
    return EditedLines{&tables_.back().table, *edit};
}

bool LineTableCache::holds_pictures(NodeId node, const InlineSpans& runs)
{
    const InlineSpansView now = runs;
    // The chunks that the runs known to hold none share from their start and from their end are theirs, also
    // where an edit between put runs in or took them out.
    const bool known = picture_free_.node == node;
    const std::size_t end = known ? runs.size() - runs.shared_at_end(picture_free_.runs) : runs.size();
    for (std::size_t at = known ? runs.shared_at_start(picture_free_.runs) : 0; at < end;) {
        const std::span<const InlineSpan> together = now.row_from(at);
        const std::span<const InlineSpan> row = together.first(std::min(together.size(), end - at));
        if (std::ranges::any_of(row, is_picture))
            return true;
        at += row.size();
    }
    if (runs.size() >= kRunsChunk)
        picture_free_ = {node, runs};
    return false;
}

void LineTableCache::store(LineTable table, const Paragraph& paragraph, const Document& doc)
{
    fill_byte_offsets(table, paragraph);
    store_filled(std::move(table), doc);
}

void LineTableCache::store_filled(LineTable table, const Document& doc)
{
    std::erase_if(tables_, [&](const Kept& old) {
        return old.table.key.node == table.key.node && old.table.key.stamp != table.key.stamp;
    });
    if (tables_.size() == kMaxTables)
        tables_.erase(tables_.begin());
    tables_.push_back({std::move(table), doc});
}

}  // namespace quorvel::flow
