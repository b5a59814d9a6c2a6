#include "editing/search_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "editing/text_search.h"
#include "foundation/ascii.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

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

/// How often a byte stands in a folded text, roughly, as prose has them: the more, the higher. A search looks
/// first for the rarest bytes of its needle, so as to stop as seldom as it can where they are not the rest.
int commonness(unsigned char byte)
{
    constexpr std::string_view kLettersByUse = "zqjxkvbpygfwmucldrhsnioate";
    if (byte == ' ')
        return 40;
    if (const std::size_t letter = kLettersByUse.find(static_cast<char>(byte));
        letter != std::string_view::npos)
        return 10 + static_cast<int>(letter);
    if (byte == '\n' || byte == ',' || byte == '.')
        return 20;
    return byte >= 0x80 ? 12 : 8;
}

/// The two rarest bytes of a needle, by which the places where it may stand are told sixteen at a time: a
/// word of common letters is looked for in a long text some times faster than from each place of its first
/// letter.
class Probe {
public:
    explicit Probe(std::string_view wanted) : wanted_(wanted)
    {
        const auto rarer = [&](std::size_t a, std::size_t b) {
            return commonness(static_cast<unsigned char>(wanted[a])) <
                   commonness(static_cast<unsigned char>(wanted[b]));
        };
        for (std::size_t at = 1; at < wanted.size(); ++at)
            if (rarer(at, first_))
                first_ = at;
        second_ = wanted.size() == 1 ? first_ : first_ == 0 ? 1 : 0;
        for (std::size_t at = 0; at < wanted.size(); ++at)
            if (at != first_ && rarer(at, second_))
                second_ = at;
    }

    /// Of the sixteen places from `at` on, those where both bytes stand as in the needle, the first in the
    /// lowest bit. The text goes on at least `size() - 1` bytes past the last of them.
    unsigned places(const char* at) const
    {
#if defined(__SSE2__)
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + first_));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + second_));
        return static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(wanted_[first_])),
                                            _mm_cmpeq_epi8(second, _mm_set1_epi8(wanted_[second_])))));
#else
        unsigned found = 0;
        for (unsigned place = 0; place < 16; ++place)
            if (at[place + first_] == wanted_[first_] && at[place + second_] == wanted_[second_])
                found |= 1u << place;
        return found;
#endif
    }

    bool found_at(const char* at) const
    {
        return std::memcmp(at, wanted_.data(), wanted_.size()) == 0;
    }

private:
    std::string_view wanted_;
    std::size_t first_ = 0;
    std::size_t second_ = 0;
};

/// Where `wanted` is first found in `text` from byte `from`, as `std::string_view::find` answers.
std::size_t find_in(std::string_view text, std::string_view wanted, std::size_t from)
{
    const std::size_t length = wanted.size();
    if (length > text.size() || from > text.size() - length)
        return std::string_view::npos;
    if (length == 0)
        return from;
    const char* const data = text.data();
    if (length == 1) {
        const void* found = std::memchr(data + from, wanted[0], text.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - data)
                     : std::string_view::npos;
    }
    const Probe probe(wanted);
    // Places from which the whole needle fits.
    const std::size_t end = text.size() - length + 1;
    std::size_t at = from;
    for (; end - at >= 16; at += 16)
        for (unsigned places = probe.places(data + at); places != 0; places &= places - 1)
            if (const std::size_t place = at + static_cast<std::size_t>(std::countr_zero(places));
                probe.found_at(data + place))
                return place;
    for (; at < end; ++at)
        if (probe.found_at(data + at))
            return at;
    return std::string_view::npos;
}

/// Where `wanted` is last found in `text` at or before byte `last`, as `std::string_view::rfind` answers.
std::size_t find_last_in(std::string_view text, std::string_view wanted, std::size_t last)
{
    const std::size_t length = wanted.size();
    if (length > text.size())
        return std::string_view::npos;
    // The places left to look at, from the first of the text.
    std::size_t count = std::min(last, text.size() - length) + 1;
    if (length == 0)
        return count - 1;
    const char* const data = text.data();
    const Probe probe(wanted);
    for (; count >= 16; count -= 16)
        for (unsigned places = probe.places(data + count - 16); places != 0;) {
            const auto top = static_cast<unsigned>(std::bit_width(places) - 1);
            if (probe.found_at(data + count - 16 + top))
                return count - 16 + top;
            places &= ~(1u << top);
        }
    while (count > 0)
        if (probe.found_at(data + --count))
            return count;
    return std::string_view::npos;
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
        // Most matches lie in the block of the one before; the rest are found from the sample before them.
        if (!block_ || !block_->holds(at))
            block_ = text_.holding(at);
        const Spans spans = text_.spans_of(*block_);
        const std::size_t span = spans.holding(at);
        if (block_->block != counted_block_ || span != counted_span_ || at < counted_to_) {
            counted_block_ = block_->block;
            counted_span_ = span;
            counted_to_ = spans[span];
            counted_ = 0;
        }
        counted_ += code_points_in(std::string_view(text_.text_).substr(counted_to_, at - counted_to_));
        counted_to_ = at;
        return {text_.id_of(block_->block), static_cast<std::uint32_t>(span),
                static_cast<std::uint32_t>(counted_)};
    }

    const SearchText& text_;
    std::optional<BlockPlace> block_;
    std::size_t counted_block_ = std::string::npos;
    std::size_t counted_span_ = 0;
    std::size_t counted_to_ = 0;
    std::size_t counted_ = 0;
};

SearchText::SearchText(const Document& doc, std::span<const NodeId> skip)
{
    // Counted first, so that the text and the starts are asked for once, at their sizes.
    std::size_t bytes = 0;
    std::size_t blocks = 0;
    visit_text_nodes_except(doc, skip, [&](NodeView node) {
        ++blocks;
        bytes += 1;
        for (const InlineSpan& span : node.spans)
            bytes += span.text.size();
    });
    // With a little room to spare, so that the first letters that an edit brings in do not copy it whole.
    text_.reserve(bytes + bytes / 64);
    NodeId last = kNoNode;
    visit_text_nodes_except(doc, skip, [&](NodeView node) {
        const std::size_t block = block_count();
        if (id_runs_.empty() || node.id != last + 1) {
            ids_ascend_ = ids_ascend_ && (id_runs_.empty() || node.id > last);
            id_runs_.push_back({node.id, block});
        }
        last = node.id;
        if (samples_.empty() || text_.size() - samples_.back().start > kSampleBytes)
            samples_.push_back({block, text_.size()});
        ++block_count_;
        if (node.spans.size() > 1)
            split_blocks_.push_back({block, span_starts_.size()});
        for (std::size_t span = 0; span < node.spans.size(); ++span) {
            if (span > 0)
                span_starts_.push_back(text_.size());
            append_folded(text_, node.spans[span].text);
        }
        text_ += kBlockEnd;
    });
}

SearchText::Matches SearchText::matches(std::string_view needle, std::size_t limit) const
{
    Matches found{.limit = limit};
    append_folded(found.needle, needle);
    found.length = found.needle.size();
    search_into(found, 0, text_.size());
    return found;
}

SearchText::Matches SearchText::matches(std::string_view needle, std::size_t limit,
                                        const Matches& shorter) const
{
    Matches found{.limit = limit};
    append_folded(found.needle, needle);
    found.length = found.needle.size();
    if (!whole(shorter) || shorter.needle.empty() || !found.needle.starts_with(shorter.needle)) {
        search_into(found, 0, text_.size());
        return found;
    }
    // Every place where the shorter needle is found, also one that overlaps a match, lies within a match
    // that a search from the start finds, as each goes on from the end of the last; so does each place of the
    // longer needle, which the same search finds first among them.
    const std::string_view text = text_;
    std::size_t from = 0;
    for (const std::size_t start : shorter.starts) {
        for (std::size_t at = std::max(start, from); at < start + shorter.length && found.size() < limit;
             ++at) {
            if (text.substr(at, found.length) == found.needle) {
                found.starts.push_back(at);
                from = at + found.length;
                at = from - 1;
            }
        }
    }
    return found;
}

void SearchText::search_into(Matches& found, std::size_t from, std::size_t to) const
{
    const std::string_view wanted = found.needle;
    if (wanted.empty())
        return;
    const std::string_view text = std::string_view(text_).substr(0, to);
    for (std::size_t at = find_in(text, wanted, from);
         at != std::string_view::npos && found.size() < found.limit;
         at = find_in(text, wanted, at + wanted.size()))
        found.starts.push_back(at);
}

void SearchText::rematch(Matches& kept, std::size_t start, std::size_t old_end, std::size_t new_end) const
{
    std::vector<std::size_t>& starts = kept.starts;
    const bool all_looked_for = starts.size() >= kept.limit;
    // Where the first as many as were looked for end, no search went further.
    if (kept.needle.empty() || (all_looked_for && (starts.empty() || start >= starts.back() + kept.length)))
        return;
    const auto first = std::ranges::lower_bound(starts, start);
    const auto after = std::ranges::lower_bound(first, starts.end(), old_end);
    const auto moved = static_cast<std::ptrdiff_t>(new_end) - static_cast<std::ptrdiff_t>(old_end);
    for (auto later = after; later != starts.end(); ++later)
        *later = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(*later) + moved);

    Matches block{.length = kept.length, .needle = kept.needle};
    search_into(block, start, new_end);
    const auto at = starts.erase(first, after);
    starts.insert(at, block.starts.begin(), block.starts.end());
    if (starts.size() > kept.limit)
        starts.resize(kept.limit);
    else if (all_looked_for && starts.size() < kept.limit)
        // The search had stopped at the last match, in this block or after it; it goes on from there.
        search_into(kept, starts.empty() ? new_end : std::max(starts.back() + kept.length, new_end),
                    text_.size());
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

namespace {

/// Whether the end of `needle` is also a beginning of it, as of "aa" or "abab": a search from the start of
/// a block may then pass over a place of it that one from further on finds.
bool overlaps_itself(std::string_view needle)
{
    // The longest border of each beginning, as a string matcher finds them.
    std::vector<std::size_t> border(needle.size() + 1, 0);
    for (std::size_t at = 1, length = 0; at < needle.size(); ++at) {
        while (length > 0 && needle[at] != needle[length])
            length = border[length];
        if (needle[at] == needle[length])
            ++length;
        border[at + 1] = length;
    }
    return !needle.empty() && border[needle.size()] > 0;
}

/// The earliest and the latest of the places in `shown` that lie in `block`.
std::optional<std::pair<Caret, Caret>> reach_in(NodeId block, std::span<const Caret> shown)
{
    const auto before = [](const Caret& a, const Caret& b) {
        return a.span != b.span ? a.span < b.span : a.offset < b.offset;
    };
    std::optional<std::pair<Caret, Caret>> reach;
    for (const Caret& place : shown) {
        if (place.node != block)
            continue;
        if (!reach)
            reach.emplace(place, place);
        else if (before(place, reach->first))
            reach->first = place;
        else if (before(reach->second, place))
            reach->second = place;
    }
    return reach;
}

}  // namespace

std::vector<Selection> SearchText::select_among(std::string_view needle, std::span<const NodeId> blocks,
                                                std::span<const Caret> shown) const
{
    std::size_t first = block_count();
    std::size_t last = 0;
    NodeId seen = kNoNode;
    for (const NodeId block : blocks) {
        if (block == std::exchange(seen, block))
            continue;
        if (const std::size_t index = block_index(block); index != block_count()) {
            first = std::min(first, index);
            last = std::max(last, index);
        }
    }
    std::string wanted;
    append_folded(wanted, needle);
    std::vector<Selection> selections;
    if (first > last || wanted.empty())
        return selections;
    // No match runs past the end of a block, so those from the start of one are those of the whole text.
    std::size_t from = place_of(first).start;
    std::size_t end = place_of(last).end;
    // A needle that cannot overlap itself is found alike from anywhere, so a long block is searched only
    // about what is in sight of it.
    if (!overlaps_itself(wanted)) {
        if (const auto reach = reach_in(id_of(first), shown))
            from = std::max(from, byte_at(reach->first) - std::min(byte_at(reach->first), wanted.size() - 1));
        if (const auto reach = reach_in(id_of(last), shown))
            end = std::min(end, byte_at(reach->second) + wanted.size());
    }
    const std::string_view text = std::string_view(text_).substr(0, end);
    Placer placer(*this);
    for (std::size_t at = find_in(text, wanted, from); at != std::string_view::npos;
         at = find_in(text, wanted, at + wanted.size()))
        selections.push_back(placer.select(at, wanted.size()));
    return selections;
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
    // Past the end the search goes round to the start, and so comes to what lies before the caret last: there
    // only, as nothing was found from it on.
    const std::size_t caret = byte_at(from);
    std::size_t at = find_in(text_, wanted, caret);
    if (at == std::string::npos)
        at = find_in(std::string_view(text_).substr(0, caret + wanted.size() - 1), wanted, 0);
    return match_at(at, wanted.size());
}

std::optional<Selection> SearchText::next(const Matches& all, Caret from) const
{
    if (all.starts.empty() || !holds(from.node))
        return std::nullopt;
    // Each place of the needle lies within a match of `all`, the first of them being the first of the text.
    const std::string_view text = text_;
    const std::size_t caret = byte_at(from);
    const auto first = std::ranges::lower_bound(all.starts, caret, {},
                                                [&](std::size_t start) { return start + all.length - 1; });
    for (auto start = first; start != all.starts.end(); ++start) {
        for (std::size_t at = std::max(*start, caret); at < *start + all.length; ++at)
            if (text.substr(at, all.length) == all.needle)
                return match_at(at, all.length);
    }
    return match_at(all.starts.front(), all.length);
}

std::optional<Selection> SearchText::previous(std::string_view needle, Caret from) const
{
    std::string wanted;
    append_folded(wanted, needle);
    if (wanted.empty() || !holds(from.node))
        return std::nullopt;
    // A match must end at or before the caret; else the last of the page, which may hold the caret: one that
    // ends past it, as none ends before.
    const std::size_t end = byte_at(from);
    const std::size_t after = end < wanted.size() ? 0 : end - wanted.size() + 1;
    std::size_t at = after == 0 ? std::string::npos : find_last_in(text_, wanted, after - 1);
    if (at == std::string::npos) {
        at = find_last_in(std::string_view(text_).substr(after), wanted, std::string::npos);
        if (at != std::string::npos)
            at += after;
    }
    return match_at(at, wanted.size());
}

std::size_t SearchText::Spans::holding(std::size_t at) const
{
    return static_cast<std::size_t>(std::ranges::upper_bound(rest, at) - rest.begin());
}

std::size_t SearchText::block_index(NodeId block) const
{
    const auto index_in = [&](auto run) {
        const std::size_t end = run + 1 != id_runs_.end() ? (run + 1)->block : block_count();
        return block >= run->first && block - run->first < end - run->block
                   ? run->block + (block - run->first)
                   : block_count();
    };
    if (!ids_ascend_) {
        for (auto run = id_runs_.begin(); run != id_runs_.end(); ++run)
            if (const std::size_t index = index_in(run); index != block_count())
                return index;
        return block_count();
    }
    const auto after = std::ranges::upper_bound(id_runs_, block, {}, &IdRun::first);
    return after == id_runs_.begin() ? block_count() : index_in(after - 1);
}

NodeId SearchText::id_of(std::size_t block) const
{
    const auto run = std::ranges::upper_bound(id_runs_, block, {}, &IdRun::block) - 1;
    return run->first + (block - run->block);
}

SearchText::BlockPlace SearchText::place_of(std::size_t block) const
{
    const auto sample = std::ranges::upper_bound(samples_, block, {}, &Sample::block) - 1;
    return walk_from(sample, [&](const BlockPlace& place) { return place.block < block; });
}

SearchText::BlockPlace SearchText::holding(std::size_t at) const
{
    const auto sample = std::ranges::upper_bound(samples_, at, {}, &Sample::start) - 1;
    return walk_from(sample, [&](const BlockPlace& place) { return place.end < at; });
}

template <class GoOn>
SearchText::BlockPlace SearchText::walk_from(std::vector<Sample>::const_iterator sample, GoOn go_on) const
{
    const std::size_t next = sample + 1 != samples_.end() ? (sample + 1)->start : text_.size();
    // Each block after the sample's first begins within `kSampleBytes` of it, so the bytes that end all but
    // the last lie there; the last ends where the next sample begins.
    const std::size_t window = std::min(next, sample->start + kSampleBytes + 1);
    BlockPlace place{.block = sample->block, .start = sample->start};
    for (;;) {
        const void* end = place.start < window
                              ? std::memchr(text_.data() + place.start, kBlockEnd, window - place.start)
                              : nullptr;
        place.end = end ? static_cast<std::size_t>(static_cast<const char*>(end) - text_.data()) : next - 1;
        if (place.end == next - 1 || !go_on(place))
            return place;
        place = {.block = place.block + 1, .start = place.end + 1};
    }
}

SearchText::Spans SearchText::spans_of(const BlockPlace& place) const
{
    const auto split = std::ranges::lower_bound(split_blocks_, place.block, {}, &SplitBlock::block);
    if (split == split_blocks_.end() || split->block != place.block)
        return {.first = place.start};
    const std::size_t end = split + 1 != split_blocks_.end() ? (split + 1)->first : span_starts_.size();
    return {.first = place.start, .rest = std::span(span_starts_).subspan(split->first, end - split->first)};
}

std::size_t SearchText::byte_at(Caret caret) const
{
    const BlockPlace place = place_of(block_index(caret.node));
    const Spans spans = spans_of(place);
    const std::size_t end = place.end;
    if (caret.span >= spans.count())
        return end;
    const std::size_t span_end = caret.span + 1 < spans.count() ? spans[caret.span + 1] : end;
    std::size_t at = spans[caret.span];
    for (std::uint32_t passed = 0; at < span_end && passed < caret.offset; ++passed)
        do
            ++at;
        while (at < span_end && is_utf8_continuation(text_[at]));
    return at;
}

void SearchText::retext(const Document& doc, std::span<const NodeId> changed, Matches* kept)
{
    for (const NodeId id : changed) {
        const std::size_t block = block_index(id);
        if (block == block_count())
            continue;
        const BlockPlace place = place_of(block);
        const NodeView node = doc.get(id);
        std::string folded;
        std::vector<std::size_t> starts;
        for (std::size_t span = 0; span < node.spans.size(); ++span) {
            if (span > 0)
                starts.push_back(place.start + folded.size());
            append_folded(folded, node.spans[span].text);
        }
        const auto moved =
            static_cast<std::ptrdiff_t>(folded.size()) - static_cast<std::ptrdiff_t>(place.end - place.start);
        text_.replace(place.start, place.end - place.start, folded);
        if (kept)
            rematch(*kept, place.start, place.end, place.start + folded.size());
        const auto shift = [&](std::size_t& at) {
            at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + moved);
        };
        for (Sample& sample : samples_)
            if (sample.start > place.start)
                shift(sample.start);
        // The block's own spans begin anew; those of the blocks after it move with them.
        const auto split = std::ranges::lower_bound(split_blocks_, block, {}, &SplitBlock::block);
        const bool own = split != split_blocks_.end() && split->block == block;
        const std::size_t own_first = own ? split->first : span_starts_.size();
        for (std::size_t index = 0; index < span_starts_.size(); ++index) {
            if (index >= own_first && index < own_first + starts.size())
                span_starts_[index] = starts[index - own_first];
            else if (span_starts_[index] > place.start)
                shift(span_starts_[index]);
        }
        resample(static_cast<std::size_t>(std::ranges::upper_bound(samples_, block, {}, &Sample::block) -
                                          samples_.begin() - 1));
    }
}

void SearchText::resample(std::size_t sample)
{
    const std::size_t end_block = sample + 1 < samples_.size() ? samples_[sample + 1].block : block_count();
    std::size_t start = samples_[sample].start;
    for (std::size_t block = samples_[sample].block + 1; block < end_block; ++block) {
        start = static_cast<std::size_t>(static_cast<const char*>(std::memchr(text_.data() + start, kBlockEnd,
                                                                              text_.size() - start)) -
                                         text_.data()) +
                1;
        if (start - samples_[sample].start > kSampleBytes) {
            samples_.insert(samples_.begin() + static_cast<std::ptrdiff_t>(sample) + 1, Sample{block, start});
            ++sample;
        }
    }
}

std::optional<Selection> SearchText::match_at(std::size_t at, std::size_t length) const
{
    if (at == std::string::npos)
        return std::nullopt;
    return Placer(*this).select(at, length);
}

}  // namespace quorvel
