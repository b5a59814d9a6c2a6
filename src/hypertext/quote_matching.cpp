#include "hypertext/quote_matching.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace quorvel::quoting {
namespace {

constexpr std::size_t kNowhere = std::u32string_view::npos;

/// Keeps an approximate match below every exact one.
constexpr float kBestFuzzyScore = 0.99f;

/// Texts that repeat themselves have a hit for every pair of repeats; beyond this they do not match.
constexpr std::size_t kMaxHits = std::size_t{1} << 20;

/// A trigram that the text has at one word and the quote at another.
struct Hit {
    std::size_t text_word = 0;
    std::size_t quote_trigram = 0;
};

/// A stretch of the text, by the words at which its first and last hits begin.
struct Window {
    std::size_t first_word = 0;
    std::size_t last_word = 0;
    std::size_t distinct_trigrams = 0;
};

std::size_t find_words(std::u32string_view text, std::u32string_view words, std::size_t from)
{
    for (std::size_t at = text.find(words, from); at != kNowhere; at = text.find(words, at + 1)) {
        const std::size_t end = at + words.size();
        if ((at == 0 || text[at - 1] == U' ') && (end == text.size() || text[end] == U' '))
            return at;
    }
    return kNowhere;
}

/// In the order of the text; none if there are too many.
std::vector<Hit> find_hits(const Quote& quote, std::u32string_view text)
{
    std::unordered_map<Key, std::vector<std::size_t>> in_quote;
    for (std::size_t number = 0; number < quote.trigrams.size(); ++number)
        in_quote[quote.trigrams[number]].push_back(number);

    const std::vector<Key> in_text = trigrams(word_hashes(text));
    std::vector<Hit> hits;
    for (std::size_t word = 0; word < in_text.size(); ++word) {
        const auto found = in_quote.find(in_text[word]);
        if (found == in_quote.end())
            continue;
        if (hits.size() + found->second.size() > kMaxHits)
            return {};
        for (const std::size_t number : found->second)
            hits.push_back({word, number});
    }
    return hits;
}

Window best_window(const Quote& quote, const std::vector<Hit>& hits)
{
    const std::size_t width = quote.words.size() + quote.words.size() / 2 + 2;
    std::vector<std::size_t> occurrences(quote.trigrams.size());
    std::size_t distinct = 0;
    Window best;
    auto oldest = hits.begin();
    for (const Hit& hit : hits) {
        if (occurrences[hit.quote_trigram]++ == 0)
            ++distinct;
        for (; hit.text_word - oldest->text_word > width; ++oldest)
            if (--occurrences[oldest->quote_trigram] == 0)
                --distinct;
        if (distinct > best.distinct_trigrams)
            best = {oldest->text_word, hit.text_word, distinct};
    }
    return best;
}

}  // namespace

std::optional<Match> match_exact(const Quote& quote, std::u32string_view text)
{
    Extract extract{kNowhere, 0};
    for (const Index& piece : quote.pieces) {
        const std::size_t at = find_words(text, piece.text(), extract.end);
        if (at == kNowhere)
            return std::nullopt;
        extract = {std::min(extract.start, at), at + piece.text().size()};
    }
    return Match{extract};
}

std::optional<Match> match_fuzzy(const Quote& quote, std::u32string_view text)
{
    const std::vector<Hit> hits = find_hits(quote, text);
    if (hits.empty())
        return std::nullopt;
    const Window window = best_window(quote, hits);
    const float share =
        static_cast<float>(window.distinct_trigrams) / static_cast<float>(quote.trigrams.size());
    if (share < kLeastFuzzyScore)
        return std::nullopt;

    const std::vector<Extract> words = words_of(text);
    return Match{{words[window.first_word].start, words[window.last_word + 2].end},
                 std::min(share, kBestFuzzyScore)};
}

}  // namespace quorvel::quoting
