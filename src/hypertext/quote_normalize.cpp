/*
 * Turns UTF-8 text into lower-case words joined by single spaces, and such text into keys for
 * matching. Code points are decoded with their carets, an `Index` filters and joins them, and the
 * word and trigram functions read the result. These split at every space, so they need text in the
 * form that `Index` builds.
 */
#include "hypertext/quote_normalize.h"

#include <algorithm>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/checksums.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

struct CodePoints {
    char32_t first;
    char32_t last;
};

/// From U+00C0 on everything is a letter, but for these.
constexpr CodePoints kNotLetters[] = {
    {U'×', U'×'},     {U'÷', U'÷'},     {0x2000, 0x206F}, {0x3000, 0x303F},
    {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFFC, 0xFFFD},
};

/// Latin, Latin-1, Greek and Cyrillic capitals, whose small letters all lie the same distance on.
constexpr CodePoints kCapitals[] = {{U'A', U'Z'}, {0xC0, 0xDE}, {0x391, 0x3A9}, {0x410, 0x42F}};
constexpr char32_t kToSmallLetter = U'a' - U'A';

bool is_among(char32_t code_point, std::span<const CodePoints> ranges)
{
    return std::ranges::any_of(
        ranges, [&](CodePoints range) { return code_point >= range.first && code_point <= range.last; });
}

// The second range of capitals spans ×, which `is_word` has already kept out when `add_segment`
// calls this.
char32_t small_letter(char32_t letter)
{
    return is_among(letter, kCapitals) ? letter + kToSmallLetter : letter;
}

}  // namespace

bool is_word(char32_t code_point)
{
    if (code_point < 0x80)
        return is_ascii_alnum(static_cast<char>(code_point));
    if (code_point < 0xC0)
        return code_point == U'ª' || code_point == U'µ' || code_point == U'º';
    return !is_among(code_point, kNotLetters);
}

std::string quote_normalize(std::string_view text)
{
    std::vector<quoting::Cp> cps;
    quoting::decode_span(text, {}, cps);
    quoting::Index index;
    index.add_segment(cps);
    return utf8_encode(index.text());
}

}  // namespace quorvel

namespace quorvel::quoting {
namespace {

constexpr Key kFirstWordFactor = 0x9E3779B97F4A7C15;
constexpr Key kThirdWordFactor = 0xC2B2AE3D27D4EB4F;

}  // namespace

void decode_span(std::string_view text, Caret start, std::vector<Cp>& cps)
{
    // `utf8_next` moves `at` by bytes, while the caret's offset counts code points.
    for (std::size_t at = 0; at < text.size(); ++start.offset)
        cps.push_back({utf8_next(text, at), start});
}

void Index::add_segment(std::span<const Cp> segment)
{
    // Each segment starts outside a word, so "ab" and then "cd" give "ab cd".
    bool in_word = false;
    for (const auto& [ch, place] : segment) {
        const bool continues_word = std::exchange(in_word, is_word(ch));
        if (!in_word)
            continue;
        // Written before a word rather than after one, the space can neither end the text nor be
        // doubled.
        if (!continues_word && !text_.empty())
            append(U' ', place);
        append(small_letter(ch), place);
    }
}

Caret Index::after(std::size_t index) const
{
    // Not the next character's caret, since dropped punctuation may lie between.
    Caret place = places_[index];
    ++place.offset;
    return place;
}

void Index::append(char32_t ch, Caret place)
{
    text_ += ch;
    if (keeps_places_)
        places_.push_back(place);
}

std::vector<Extract> words_of(std::u32string_view text)
{
    std::vector<Extract> words;
    // "ab cd" gives 0 to 2 and 3 to 5; the next start, 6, ends the loop.
    for (std::size_t start = 0; start < text.size(); start = words.back().end + 1)
        words.push_back({start, std::min(text.find(U' ', start), text.size())});
    return words;
}

std::vector<Key> word_hashes(std::u32string_view text)
{
    std::vector<Key> hashes;
    for (const auto [start, end] : words_of(text))
        hashes.push_back(fnv1a_hash(text.substr(start, end - start)));
    return hashes;
}

std::vector<Key> trigrams(std::span<const Key> words)
{
    std::vector<Key> keys;
    // Key `i` begins at word `i`, which `match_fuzzy` relies on to find a match's last word. Fewer
    // than three words give no keys.
    for (std::size_t i = 0; i + 2 < words.size(); ++i)
        keys.push_back((words[i] * kFirstWordFactor) ^ (words[i + 1] << 1) ^
                       (words[i + 2] * kThirdWordFactor));
    return keys;
}

}  // namespace quorvel::quoting
