#include "layout/text/line_table_cache.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <optional>
#include <string_view>

#include "foundation/hash_mix.h"
#include "layout/text/font_roles.h"

namespace quorvel::flow {
namespace {

constexpr std::size_t kMaxTables = 8;

std::size_t fonts_hash(const Pass& pass, const Paragraph& paragraph)
{
    std::size_t hash = 0;
    std::bitset<kFontRoleCount> seen;
    for (const InlineSpan& span : paragraph.spans) {
        const FontRole role = span_font(pass.style(), paragraph.font, span);
        const auto number = static_cast<std::size_t>(role);
        mix_hash(hash, number);
        if (seen[number])
            continue;
        seen.set(number);
        const Font& font = pass.font(role);
        mix_hash(hash, font.size());
        mix_hash(hash, std::hash<std::string>{}(font.face().path));
    }
    return hash;
}

void fill_byte_offsets(LineTable& table, const Paragraph& paragraph)
{
    TextPlace known;
    for (LineTable::Entry& line : table.lines) {
        TextPlace& place = line.place;
        if (place.span != known.span)
            known = {.span = place.span};
        const std::string_view rest = std::string_view(paragraph.spans[place.span].text).substr(known.byte);
        place.byte = known.byte + utf8_byte_offset(rest, place.offset - known.offset);
        known = place;
    }
}

/// The edit that makes `now` of `before`, from the first character in which they part to the last; nothing
/// where they read alike.
std::optional<TextEdit> text_edit(const SpanText& before, const SpanText& now)
{
    if (before == now)
        return std::nullopt;
    const std::size_t from = now.character_start(now.common_start(before));
    const std::size_t shared_end = now.common_end(before, std::min(before.size(), now.size()) - from);
    const std::size_t end = now.character_end(now.size() - shared_end);
    const std::size_t before_end = before.size() - (now.size() - end);
    return TextEdit{.from = from,
                    .end = end,
                    .bytes_added = static_cast<std::ptrdiff_t>(end) - static_cast<std::ptrdiff_t>(before_end),
                    .chars_added =
                        static_cast<std::ptrdiff_t>(utf8_length(now.substr(from, end - from))) -
                        static_cast<std::ptrdiff_t>(utf8_length(before.substr(from, before_end - from)))};
}

}  // namespace

LineTable::Key line_table_key(const Pass& pass, const Paragraph& paragraph, double width)
{
    return {.node = paragraph.node,
            .stamp = paragraph.stamp,
            .fonts_hash = fonts_hash(pass, paragraph),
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
    const InlineSpans& before = found->doc.get(key.node).spans;
    if (before.size() != 1 || paragraph.spans.size() != 1)
        return std::nullopt;
    const InlineSpan& was = before.front();
    const InlineSpan& now = paragraph.spans.front();
    if (was.kind != now.kind || was.role != now.role || was.marks != now.marks)
        return std::nullopt;
    const std::optional<TextEdit> edit = text_edit(was.text, now.text);
    if (!edit)
        return std::nullopt;
    std::rotate(found, found + 1, tables_.end());
    return EditedLines{&tables_.back().table, *edit};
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
