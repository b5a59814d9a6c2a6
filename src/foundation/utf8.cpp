/*
 * Decodes, encodes, measures and cuts UTF-8 in text that may hold any bytes. `character_size`
 * looks only at structure and carries the functions that count or find positions; `utf8_decode`
 * also judges the value and carries those that produce code points or repaired text. The two must
 * agree on the size of every character, valid or not, or indexes and offsets would drift from the
 * decoded text. Counting, seeking and validating pass over ASCII eight bytes at a time and take
 * single characters where that fails.
 */
#include "foundation/utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestSequence = 4;
constexpr std::size_t kContinuationBits = 6;
constexpr char32_t kContinuationMask = 0x3F;
constexpr char32_t kContinuationTag = 0x80;
// A byte is ASCII when its top bit is clear, so a zero result under this mask clears eight bytes
// at once. The mask is the same in every byte, so byte order does not matter.
constexpr std::uint64_t kHighBitOfEachByte = 0x8080808080808080;

/// What sets apart the sequences of one length.
struct SequenceForm {
    // The least code point that needs this length; a smaller one in this form is overlong.
    char32_t smallest;
    // The fixed high bits of the lead byte, which announce the length.
    char32_t lead_tag;
    // The bits of the lead byte that carry part of the code point.
    char32_t lead_mask;
};

/// Indexed by the number of continuation bytes.
constexpr std::array<SequenceForm, kLongestSequence> kForms{{
    {0x0, 0x00, 0x7F},
    {0x80, 0xC0, 0x1F},
    {0x800, 0xE0, 0x0F},
    {0x10000, 0xF0, 0x07},
}};

/// The size of the character at `at`, which lies inside the text.
std::size_t character_size(std::string_view text, std::size_t at)
{
    if (is_ascii(text[at]))
        return 1;
    // The leading one bits give the length: 0xE2 is 1110 0010 and announces three. A continuation
    // byte has a single one and so counts as a stray of size 1.
    const auto announced = static_cast<std::size_t>(std::countl_one(static_cast<unsigned char>(text[at])));
    // The length is compared with the bytes left before any following byte is looked at, so a
    // sequence cut off by the end of the text is never read past it.
    const bool complete = announced <= kLongestSequence && announced <= text.size() - at &&
                          std::ranges::all_of(text.substr(at + 1, announced - 1), is_utf8_continuation);
    return complete ? announced : 1;
}

/// How many of the bytes from `at` on, up to `most`, are ASCII, taken eight at a time where they all are, as
/// in most text; the count stops short of the eight that hold the first other byte.
std::size_t ascii_run(std::string_view text, std::size_t at, std::size_t most)
{
    // `at` must not lie past the end. Fewer than eight remaining bytes are not examined, so a
    // result of 0 does not mean that the next byte is not ASCII; callers then advance by one
    // character. Twenty ASCII bytes give 16.
    const std::size_t start = at;
    const std::size_t end = at + std::min(most, text.size() - at);
    for (std::uint64_t word = 0; end - at >= sizeof word; at += sizeof word) {
        // Copied rather than read through a cast pointer, since the position need not be aligned
        // for a 64-bit value.
        std::memcpy(&word, text.data() + at, sizeof word);
        if ((word & kHighBitOfEachByte) != 0)
            break;
    }
    return at - start;
}

std::string mark_if_shortened(std::string_view kept, std::size_t full_size, std::string_view mark)
{
    return concat({kept, kept.size() < full_size ? mark : ""});
}

}  // namespace

Utf8Char utf8_decode(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return {};
    const auto lead = static_cast<unsigned char>(text[at]);
    if (is_ascii(text[at]))
        return {.code_point = lead, .size = 1, .valid = true};

    // Most text past ASCII is of scripts of three bytes a character, read at once.
    constexpr std::size_t kThreeBytes = 3;
    if ((lead & 0xF0) == 0xE0 && text.size() - at >= kThreeBytes) {
        const auto second = static_cast<unsigned char>(text[at + 1]);
        const auto third = static_cast<unsigned char>(text[at + 2]);
        if ((second & 0xC0) == kContinuationTag && (third & 0xC0) == kContinuationTag) {
            // For E2 82 AC the parts are 0x2000, 0x80 and 0x2C, together U+20AC.
            const char32_t code_point = (lead & kForms[2].lead_mask) << 2 * kContinuationBits |
                                        (second & kContinuationMask) << kContinuationBits |
                                        (third & kContinuationMask);
            // An overlong form or a surrogate, such as ED A0 80 for 0xD800, is invalid but keeps
            // its full size of three, as `character_size` has it.
            if (code_point < kForms[2].smallest || !is_scalar_value(code_point))
                return {.size = kThreeBytes};
            return {.code_point = code_point, .size = kThreeBytes, .valid = true};
        }
    }
    // Else the lead byte announces the sequence's length, and a sequence cut short or broken is one byte
    // that is no character.
    const auto size = static_cast<std::size_t>(std::countl_one(lead));
    // One leading one bit is a continuation byte without a lead, and more than four begin no
    // sequence.
    if (size < 2 || size > kLongestSequence || size > text.size() - at)
        return {.size = 1};
    const SequenceForm& form = kForms[size - 1];
    char32_t code_point = lead & form.lead_mask;
    for (std::size_t following = 1; following < size; ++following) {
        const char byte = text[at + following];
        if (!is_utf8_continuation(byte))
            return {.size = 1};
        code_point = code_point << kContinuationBits | (static_cast<unsigned char>(byte) & kContinuationMask);
    }
    // Reached with the structure intact, so the whole sequence is one invalid character: C0 80 is
    // an overlong zero of size 2, and F4 90 80 80 gives 0x110000, beyond the last code point.
    if (code_point < form.smallest || !is_scalar_value(code_point))
        return {.size = size};
    return {.code_point = code_point, .size = size, .valid = true};
}

char32_t utf8_next(std::string_view text, std::size_t& at)
{
    const Utf8Char character = utf8_decode(text, at);
    // At or past the end the size is 0 and `at` stays put, so a loop must test the position itself
    // and not wait for a special result.
    at += character.size;
    return character.code_point;
}

std::size_t utf8_previous(std::string_view text, std::size_t at)
{
    at = std::min(at, text.size());
    // The byte before `at` belongs to the previous character, and `utf8_floor` finds where that
    // one starts.
    return at == 0 ? 0 : utf8_floor(text, at - 1);
}

void utf8_append(std::string& text, char32_t code_point)
{
    if (!is_scalar_value(code_point))
        code_point = kReplacementCharacter;
    std::size_t following = 0;
    // Finds the shortest form that holds the code point, so nothing overlong is written. U+20AC is
    // at least 0x800 but below 0x10000, so two bytes follow the lead.
    while (following + 1 < kForms.size() && code_point >= kForms[following + 1].smallest)
        ++following;

    text += static_cast<char>(kForms[following].lead_tag | code_point >> following * kContinuationBits);
    // The test lowers the counter before the body uses it, so the groups of six bits go out from
    // high to low: after the lead E2, U+20AC adds 82 and then AC.
    while (following-- > 0)
        text += static_cast<char>(kContinuationTag |
                                  (code_point >> following * kContinuationBits & kContinuationMask));
}

std::string utf8_encode(char32_t code_point)
{
    return utf8_encode({&code_point, 1});
}

std::string utf8_encode(std::u32string_view code_points)
{
    std::string text;
    for (const char32_t code_point : code_points)
        utf8_append(text, code_point);
    return text;
}

std::u32string utf8_code_points(std::string_view text)
{
    std::u32string code_points;
    // A character takes at least one byte, so the byte count is enough room for all code points.
    code_points.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
        code_points += utf8_next(text, at);
    return code_points;
}

bool is_valid_utf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        // ASCII, which most text is, goes eight bytes at a time.
        std::uint64_t word = 0;
        if (text.size() - at >= sizeof word) {
            std::memcpy(&word, text.data() + at, sizeof word);
            if ((word & kHighBitOfEachByte) == 0) {
                at += sizeof word;
                continue;
            }
        }
        const std::size_t size = character_size(text, at);
        // A size of 1 for a byte that is not ASCII is how `character_size` reports a stray or a
        // broken sequence.
        if (size == 1 && !is_ascii(text[at]))
            return false;
        at += size;
    }
    return true;
}

std::string utf8_repaired(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
        utf8_append(repaired, utf8_next(text, at));
    return repaired;
}

std::string_view without_bom(std::string_view text)
{
    return strip_prefix(text, kByteOrderMark).value_or(text);
}

std::size_t utf8_length(std::string_view text)
{
    return utf8_length_up_to(text, text.size());
}

std::size_t utf8_length_up_to(std::string_view text, std::size_t limit)
{
    std::size_t length = 0;
    for (std::size_t at = 0; at < text.size() && length < limit;) {
        // The run is limited to what is still wanted, so the count cannot pass `limit`. When it is
        // 0, the single step below guarantees progress.
        const std::size_t ascii = ascii_run(text, at, limit - length);
        at += ascii;
        length += ascii;
        if (ascii == 0) {
            at += character_size(text, at);
            ++length;
        }
    }
    return length;
}

std::size_t utf8_byte_offset(std::string_view text, std::size_t index)
{
    return utf8_place_of(text, index).value_or(text.size());
}

std::optional<std::size_t> utf8_place_of(std::string_view text, std::size_t index)
{
    std::size_t at = 0;
    while (index > 0 && at < text.size()) {
        const std::size_t ascii = ascii_run(text, at, index);
        at += ascii;
        index -= ascii;
        if (ascii == 0) {
            at += character_size(text, at);
            --index;
        }
    }
    // An index equal to the number of characters is still a place, the end: in "aé" index 2 gives
    // byte 3, and index 3 gives nothing.
    if (index > 0)
        return std::nullopt;
    return at;
}

std::size_t utf8_char_index(std::string_view text, std::size_t at)
{
    // Counts the whole characters before the one that holds `at`: in "aéb" byte 2 lies inside "é",
    // the cut leaves "a", and the index is 1.
    return utf8_length(utf8_cut(text, at));
}

std::size_t utf8_floor(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    std::size_t lead = at;
    // No character has more than three continuation bytes, so looking back further is pointless
    // even in a long run of strays.
    while (lead > 0 && at - lead < kLongestSequence - 1 && is_utf8_continuation(text[lead]))
        --lead;
    // The byte found is the start only if its character reaches as far as `at`. In "€" byte 2
    // leads back to 0, and 0 + 3 is past 2. In "a" followed by a stray 0x80, the "a" ends at 1, so
    // the stray stands alone and 1 is the answer.
    return lead + character_size(text, lead) > at ? lead : at;
}

std::size_t utf8_ceil(std::string_view text, std::size_t at)
{
    if (at >= text.size())
        return text.size();
    const std::size_t lead = utf8_floor(text, at);
    return lead == at ? at : lead + character_size(text, lead);
}

std::string_view utf8_substr(std::string_view text, std::size_t first, std::size_t count)
{
    text.remove_prefix(utf8_byte_offset(text, first));
    // A text has no more characters than bytes, so a count of at least its size, `npos` included,
    // takes everything without counting.
    return count >= text.size() ? text : text.substr(0, utf8_byte_offset(text, count));
}

std::string_view utf8_cut(std::string_view text, std::size_t max_bytes)
{
    return text.substr(0, utf8_floor(text, max_bytes));
}

std::string elide_bytes(std::string_view text, std::size_t max_bytes, std::string_view mark)
{
    // The mark comes on top of `max_bytes`: "abcdef" cut to 4 with the default mark becomes
    // "abcd…", seven bytes long.
    return mark_if_shortened(utf8_cut(text, max_bytes), text.size(), mark);
}

void utf8_pop_back(std::string& text)
{
    // Goes back over continuation bytes without checking that a lead byte announced them, so "a"
    // followed by a stray 0x80 loses both. Text made up of continuation bytes alone is emptied
    // here, hence the second test.
    while (!text.empty() && is_utf8_continuation(text.back()))
        text.pop_back();
    if (!text.empty())
        text.pop_back();
}

}  // namespace quorvel
