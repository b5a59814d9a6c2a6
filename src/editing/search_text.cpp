#include "editing/search_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "editing/text_search.h"
#include "foundation/ascii.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// How many blocks a match is looked for in one by one after the block of the match before.
constexpr int kBlocksStepped = 8;

/// No UTF-8 holds this byte.
constexpr char kBlockEnd = '\xFF';

constexpr std::uint64_t kEachByte = 0x0101010101010101;

/// Eight ASCII bytes in lower case at once: a byte from "A" to "Z" gains 0x20. The top bit of each byte of
/// the sums tells whether it is at least "A", and whether it is above "Z".
std::uint64_t lower_ascii_word(std::uint64_t word)
{
    const std::uint64_t at_least_a = word + (0x80 - 'A') * kEachByte;
    const std::uint64_t above_z = word + (0x7F - 'Z') * kEachByte;
    return word | ((at_least_a & ~above_z & 0x80 * kEachByte) >> 2);
}

char lower_ascii(char byte)
{
    return static_cast<char>(byte + (static_cast<unsigned char>(byte - 'A') < 26 ? 'a' - 'A' : 0));
}

/// Each code point folded, and written as one sequence: a malformed byte too, as the code point it reads as.
/// Folding makes no code point longer, so the text is written into room as long as itself; ASCII, which
/// most text is, goes eight bytes at a time.
void append_folded(std::string& out, std::string_view text)
{
    std::size_t to = out.size();
    out.resize(to + text.size());
    for (std::size_t at = 0; at < text.size();) {
        std::uint64_t word = 0;
        if (text.size() - at >= sizeof word) {
            std::memcpy(&word, text.data() + at, sizeof word);
            if ((word & 0x80 * kEachByte) == 0) {
                word = lower_ascii_word(word);
                std::memcpy(out.data() + to, &word, sizeof word);
                at += sizeof word;
                to += sizeof word;
                continue;
            }
        }
        if (is_ascii(text[at])) {
            out[to++] = lower_ascii(text[at++]);
            continue;
        }
        std::string folded;
        utf8_append(folded, fold_code_point(utf8_next(text, at)));
        if (to + folded.size() > out.size() - (text.size() - at))
            out.resize(to + folded.size() + (text.size() - at));
        std::ranges::copy(folded, out.data() + to);
        to += folded.size();
    }
    out.resize(to);
}

std::size_t code_points_in(std::string_view text)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(text, [](char byte) { return !is_utf8_continuation(byte); }));
}

}  // namespace

/// Turns the bytes of matches into carets. The bytes asked for rise from one call to the next, so that the
/// code points before each are counted from the one before, and a long span holding many matches is
/// counted through once.
class SearchText::Placer {
public:
    explicit Placer(const SearchText& text) : text_(text) {}

    Selection select(std::size_t at, std::size_t length)
    {
        std::size_t last = at + length - 1;
        while (is_utf8_continuation(text_.text_[last]))
            --last;
        const Caret first = caret_at(at);
        Selection selection{first, last == at ? first : caret_at(last)};
        ++selection.active.offset;
        return selection;
    }

private:
    /// The caret before the code point that begins at byte `at`, in the span that holds it.
    Caret caret_at(std::size_t at)
    {
        // Most matches lie in the block of the one before or soon after it; the rest are found by halving.
        const std::vector<std::size_t>& starts = text_.block_starts_;
        std::size_t next = block_ + 1;
        for (int step = 0; step < kBlocksStepped && next < starts.size() && starts[next] <= at; ++step)
            ++next;
        if (next < starts.size() && starts[next] <= at)
            next = static_cast<std::size_t>(
                std::upper_bound(starts.begin() + static_cast<std::ptrdiff_t>(next), starts.end(), at) -
                starts.begin());
        block_ = next - 1;
        const Block& block = text_.blocks_[block_];
        const auto first = text_.span_starts_.begin() + block.first_span;
        const auto span = std::upper_bound(first, first + block.span_count, at) - 1;
        const auto span_index = static_cast<std::size_t>(span - text_.span_starts_.begin());
        if (span_index != counted_span_ || at < counted_to_) {
            counted_span_ = span_index;
            counted_to_ = *span;
            counted_ = 0;
        }
        counted_ += code_points_in(std::string_view(text_.text_).substr(counted_to_, at - counted_to_));
        counted_to_ = at;
        return {block.id, static_cast<std::uint32_t>(span - first), static_cast<std::uint32_t>(counted_)};
    }

    const SearchText& text_;
    std::size_t block_ = 0;
    std::size_t counted_span_ = std::string::npos;  ///< Into `span_starts_`.
    std::size_t counted_to_ = 0;
    std::size_t counted_ = 0;
};

SearchText::SearchText(const Document& doc, std::span<const NodeId> skip)
{
    const std::vector<NodeId> searched = text_nodes_except(doc, skip);
    std::size_t bytes = 0;
    for (const NodeId id : searched)
        for (const InlineSpan& span : doc.get(id).spans)
            bytes += span.text.size() + 1;
    text_.reserve(bytes);
    for (const NodeId id : searched) {
        const Node& node = doc.get(id);
        ids_ascend_ = ids_ascend_ && (blocks_.empty() || blocks_.back().id < id);
        blocks_.push_back({id, static_cast<std::uint32_t>(span_starts_.size()),
                           static_cast<std::uint32_t>(node.spans.size())});
        block_starts_.push_back(text_.size());
        for (const InlineSpan& span : node.spans) {
            span_starts_.push_back(text_.size());
            append_folded(text_, span.text);
        }
        text_ += kBlockEnd;
    }
}

SearchText::Matches SearchText::matches(std::string_view needle, std::size_t limit) const
{
    Matches found;
    std::string wanted;
    append_folded(wanted, needle);
    found.length = wanted.size();
    if (wanted.empty())
        return found;
    for (std::size_t at = text_.find(wanted); at != std::string::npos && found.size() < limit;
         at = text_.find(wanted, at + wanted.size()))
        found.starts.push_back(at);
    return found;
}

std::vector<Selection> SearchText::select(const Matches& matches, std::size_t first, std::size_t last) const
{
    last = std::min(last, matches.size());
    std::vector<Selection> selections;
    selections.reserve(last > first ? last - first : 0);
    Placer placer(*this);
    for (std::size_t index = first; index < last; ++index)
        selections.push_back(placer.select(matches.starts[index], matches.length));
    return selections;
}

std::vector<Selection> SearchText::select_among(const Matches& matches, std::span<const NodeId> blocks) const
{
    std::size_t first = blocks_.size();
    std::size_t last = 0;
    NodeId seen = kNoNode;
    for (const NodeId block : blocks) {
        if (block == std::exchange(seen, block))
            continue;
        if (const std::size_t index = block_index(block); index != blocks_.size()) {
            first = std::min(first, index);
            last = std::max(last, index);
        }
    }
    if (first > last)
        return {};
    const auto begin = std::ranges::lower_bound(matches.starts, block_starts_[first]);
    const auto end = last + 1 < block_starts_.size()
                         ? std::ranges::lower_bound(matches.starts, block_starts_[last + 1])
                         : matches.starts.end();
    return select(matches, static_cast<std::size_t>(begin - matches.starts.begin()),
                  static_cast<std::size_t>(end - matches.starts.begin()));
}

std::optional<std::size_t> SearchText::index_of(const Matches& matches, Caret anchor) const
{
    if (matches.starts.empty() || !holds(anchor.node))
        return std::nullopt;
    // Another caret may stand for the same byte, such as the end of the span before the match.
    const auto found = std::ranges::lower_bound(matches.starts, byte_at(anchor));
    if (found == matches.starts.end())
        return std::nullopt;
    const auto index = static_cast<std::size_t>(found - matches.starts.begin());
    if (select(matches, index, index + 1).front().anchor != anchor)
        return std::nullopt;
    return index;
}

std::vector<Selection> SearchText::find(std::string_view needle, std::size_t limit) const
{
    const Matches found = matches(needle, limit);
    return select(found, 0, found.size());
}

std::optional<Selection> SearchText::next(std::string_view needle, Caret from) const
{
    std::string wanted;
    append_folded(wanted, needle);
    if (wanted.empty() || !holds(from.node))
        return std::nullopt;
    // Past the end the search goes round to the start, and so comes to what lies before the caret last.
    std::size_t at = text_.find(wanted, byte_at(from));
    if (at == std::string::npos)
        at = text_.find(wanted);
    return match_at(at, wanted.size());
}

std::optional<Selection> SearchText::previous(std::string_view needle, Caret from) const
{
    std::string wanted;
    append_folded(wanted, needle);
    if (wanted.empty() || !holds(from.node))
        return std::nullopt;
    // A match must end at or before the caret; else the last of the page, which may hold the caret.
    const std::size_t end = byte_at(from);
    std::size_t at = end < wanted.size() ? std::string::npos : text_.rfind(wanted, end - wanted.size());
    if (at == std::string::npos)
        at = text_.rfind(wanted);
    return match_at(at, wanted.size());
}

std::size_t SearchText::block_index(NodeId block) const
{
    const auto found = ids_ascend_ ? std::ranges::lower_bound(blocks_, block, {}, &Block::id)
                                   : std::ranges::find(blocks_, block, &Block::id);
    return found != blocks_.end() && found->id == block ? static_cast<std::size_t>(found - blocks_.begin())
                                                        : blocks_.size();
}

std::size_t SearchText::byte_at(Caret caret) const
{
    const std::size_t index = block_index(caret.node);
    const Block& block = blocks_[index];
    // Each block is followed by the byte that ends it.
    const std::size_t block_end =
        index + 1 < block_starts_.size() ? block_starts_[index + 1] - 1 : text_.size() - 1;
    if (caret.span >= block.span_count)
        return block_end;
    const std::size_t span = block.first_span + caret.span;
    const std::size_t span_end = caret.span + 1 < block.span_count ? span_starts_[span + 1] : block_end;
    std::size_t at = span_starts_[span];
    for (std::uint32_t passed = 0; at < span_end && passed < caret.offset; ++passed)
        do
            ++at;
        while (at < span_end && is_utf8_continuation(text_[at]));
    return at;
}

std::optional<Selection> SearchText::match_at(std::size_t at, std::size_t length) const
{
    if (at == std::string::npos)
        return std::nullopt;
    return Placer(*this).select(at, length);
}

}  // namespace quorvel
