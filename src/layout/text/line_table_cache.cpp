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

/// Lines of a stretch: enough that a long paragraph has few stretches, few enough that copying one is quick.
constexpr std::size_t kStretchLines = 1024;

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

}  // namespace

std::optional<TextEdit> text_edit(const SpanText& before, const SpanText& now)
{
    if (before == now)
        return std::nullopt;
    const std::size_t shared_start = now.common_start(before);
    // A byte that starts a character in one text may end one in the other, where a lead byte meets other
    // continuation bytes: the edit starts and ends where both texts start a character.
    const std::size_t from =
        std::min(now.character_start(shared_start), before.character_start(shared_start));
    const std::size_t shared_end = now.common_end(before, std::min(before.size(), now.size()) - from);
    const std::size_t after = std::min(now.size() - now.character_end(now.size() - shared_end),
                                       before.size() - before.character_end(before.size() - shared_end));
    const std::size_t end = now.size() - after;
    const std::size_t before_end = before.size() - after;
    return TextEdit{.from = from,
                    .end = end,
                    .bytes_added = static_cast<std::ptrdiff_t>(end) - static_cast<std::ptrdiff_t>(before_end),
                    .chars_added =
                        static_cast<std::ptrdiff_t>(utf8_length(now.substr(from, end - from))) -
                        static_cast<std::ptrdiff_t>(utf8_length(before.substr(from, before_end - from)))};
}

LineTable::Entry LineTable::Lines::operator[](std::size_t index) const
{
    const auto holder = std::ranges::upper_bound(ends_, index);
    const auto number = static_cast<std::size_t>(holder - ends_.begin());
    const Stretch& stretch = stretches_[number];
    const std::size_t before = number == 0 ? 0 : ends_[number - 1];
    return moved((*stretch.lines)[stretch.first + index - before], stretch.shift);
}

void LineTable::Lines::push_back(const Entry& line)
{
    if (owns_last() && stretches_.back().count < kStretchLines) {
        stretches_.back().lines->push_back(line);
        ++stretches_.back().count;
        ++ends_.back();
        return;
    }
    add({std::make_shared<std::vector<Entry>>(1, line), 0, 1});
}

void LineTable::Lines::append_moved(const Lines& other, std::size_t first, std::size_t end, Shift shift)
{
    std::size_t start = 0;
    for (const Stretch& stretch : other.stretches_) {
        const std::size_t from = std::max(first, start);
        const std::size_t to = std::min(end, start + stretch.count);
        if (from < to)
            add({stretch.lines, stretch.first + (from - start), to - from, stretch.shift + shift});
        start += stretch.count;
    }
}

// Two short stretches side by side are copied into one, so that a table keeps about as many stretches as
// its lines fill, however many edits it went through.
void LineTable::Lines::add(Stretch stretch)
{
    if (!stretches_.empty() && stretches_.back().count + stretch.count <= kStretchLines) {
        const Stretch& last = stretches_.back();
        auto joined = std::make_shared<std::vector<Entry>>();
        joined->reserve(kStretchLines);
        for (const Stretch* part : {&last, static_cast<const Stretch*>(&stretch)})
            for (std::size_t at = part->first; at < part->first + part->count; ++at)
                joined->push_back(moved((*part->lines)[at], part->shift));
        const std::size_t count = joined->size();
        stretches_.back() = {std::move(joined), 0, count};
        ends_.back() += stretch.count;
        return;
    }
    ends_.push_back(size() + stretch.count);
    stretches_.push_back(std::move(stretch));
}

bool LineTable::Lines::owns_last() const
{
    if (stretches_.empty())
        return false;
    const Stretch& last = stretches_.back();
    return last.lines.use_count() == 1 && last.first + last.count == last.lines->size() &&
           last.shift.chars == 0 && last.shift.bytes == 0 && last.shift.depth == 0;
}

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
