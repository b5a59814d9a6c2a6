#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/caret.h"

// Text reduced to its words, so that a quote and its source compare equal across differences of case,
// punctuation and spacing.

namespace quorvel {

/// Whether a code point is a letter or digit rather than a space, punctuation or a placeholder.
bool is_word(char32_t code_point);

/// The words of a text in lower case, joined by single spaces.
std::string quote_normalize(std::string_view text);

}  // namespace quorvel

namespace quorvel::quoting {

/// A code point and the caret before it.
struct Cp {
    char32_t ch = 0;
    Caret place{};
};

/// Appends the code points of a span's text, the first of which is at `start`.
void decode_span(std::string_view text, Caret start, std::vector<Cp>& cps);

/// Whether an `Index` remembers where its characters came from.
enum class Places : std::uint8_t { Dropped, Kept };

/// A normalised text under construction.
class Index {
public:
    explicit Index(Places places = Places::Dropped) : keeps_places_(places == Places::Kept) {}

    /// Adds the words of a segment, which never runs into the one before.
    void add_segment(std::span<const Cp> segment);

    const std::u32string& text() const { return text_; }

    /// The carets around character `index`, for an index that keeps its places.
    Caret before(std::size_t index) const { return places_[index]; }
    Caret after(std::size_t index) const;

private:
    void append(char32_t ch, Caret place);

    bool keeps_places_;
    std::u32string text_;
    std::vector<Caret> places_;
};

/// A range of characters in a normalised text; `end` is exclusive.
struct Extract {
    std::size_t start = 0;
    std::size_t end = 0;
};

/// Stands for a word or for three words in a row, and only within one search.
using Key = std::uint64_t;

/// The words of a normalised text.
std::vector<Extract> words_of(std::u32string_view text);

/// The key of each word of a normalised text.
std::vector<Key> word_hashes(std::u32string_view text);

/// The key of every three consecutive words.
std::vector<Key> trigrams(std::span<const Key> words);

}  // namespace quorvel::quoting
