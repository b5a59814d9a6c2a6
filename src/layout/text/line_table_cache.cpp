#include "layout/text/line_table_cache.h"

#include <algorithm>
#include <bitset>
#include <functional>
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
    const auto found = std::ranges::find(tables_, key, &LineTable::key);
    if (found == tables_.end())
        return nullptr;
    std::rotate(found, found + 1, tables_.end());
    return &tables_.back();
}

void LineTableCache::store(LineTable table, const Paragraph& paragraph)
{
    fill_byte_offsets(table, paragraph);
    std::erase_if(tables_, [&](const LineTable& old) {
        return old.key.node == table.key.node && old.key.stamp != table.key.stamp;
    });
    if (tables_.size() == kMaxTables)
        tables_.erase(tables_.begin());
    tables_.push_back(std::move(table));
}

}  // namespace quorvel::flow
