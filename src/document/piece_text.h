#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvel {

/// A long text held as pieces of a few kilobytes, each with its counts, that copies share.
///
/// An edit copies and counts again only the pieces it touches, so that a letter typed into a paragraph of
/// many megabytes costs what it does in a short one; the whole text's characters and words are the sums of
/// its pieces'. The pieces are never written once made, so copies may be read on different threads.
///
/// Every piece but the first begins where a character begins, on a byte that continues none, so that no
/// character lies across two pieces and each piece can be read as text of its own.
class PieceText {
public:
    PieceText() = default;
    explicit PieceText(std::string_view text);

    /// The bytes.
    std::size_t size() const { return byte_ends_.empty() ? 0 : byte_ends_.back(); }
    bool empty() const { return pieces_.empty(); }
    /// The characters, as `utf8_length` counts them.
    std::size_t length() const { return char_ends_.empty() ? 0 : char_ends_.back(); }
    /// The words that begin in the text, as `count_words` counts them, and likewise leaves `after_space`.
    std::size_t words(bool& after_space) const;

    /// The byte at which character `index` starts, as `utf8_place_of` finds it.
    std::optional<std::size_t> place_of(std::size_t index) const;
    /// The character that holds byte `at`, as `utf8_char_index` finds it.
    std::size_t char_index(std::size_t at) const;
    /// The line feeds before byte `at`.
    std::size_t line_ends_before(std::size_t at) const;

    char operator[](std::size_t at) const;
    /// Up to `count` bytes from byte `at` on, copied.
    std::string substr(std::size_t at, std::size_t count = std::string::npos) const;
    /// The whole text, copied.
    std::string str() const;

    /// Puts `text` in place of up to `count` bytes from byte `at` on, which must not lie past the end.
    void replace(std::size_t at, std::size_t count, std::string_view text);
    void insert(std::size_t at, std::string_view text) { replace(at, 0, text); }
    void erase(std::size_t at, std::size_t count = std::string::npos) { replace(at, count, {}); }
    void append(std::string_view text) { replace(size(), 0, text); }

    /// The pieces, for reading the text in place, in order.
    std::size_t piece_count() const { return pieces_.size(); }
    std::string_view piece(std::size_t index) const { return pieces_[index]->bytes; }
    /// The byte at which a piece begins.
    std::size_t piece_start(std::size_t index) const { return index == 0 ? 0 : byte_ends_[index - 1]; }
    /// The bytes of the list of pieces and of their sums, beside the pieces'.
    std::size_t list_bytes() const
    {
        return pieces_.capacity() * sizeof(pieces_[0]) + (byte_ends_.capacity() + char_ends_.capacity() +
                                                          word_ends_.capacity() + line_end_ends_.capacity()) *
                                                             sizeof(std::size_t);
    }
    /// The piece that holds byte `at`; the last one past the end.
    std::size_t piece_at(std::size_t at) const;

    /// How many bytes the two share from their starts on; pieces that they share are not read.
    std::size_t common_start(const PieceText& other) const;
    /// How many bytes the two share at their ends, no more than `most`; likewise.
    std::size_t common_end(const PieceText& other, std::size_t most) const;
    /// The pieces that the two hold alike at their starts and at their ends, told by their holders alone: how
    /// many from the start, and where those at the end begin, never before the first of them.
    std::pair<std::size_t, std::size_t> shared_pieces(const PieceText& other) const;

    /// Whether both hold the same bytes, however they are cut.
    friend bool operator==(const PieceText& left, const PieceText& right);
    friend bool operator==(const PieceText& left, std::string_view right);

private:
    struct Piece {
        std::string bytes;
        std::uint32_t chars = 0;
        /// Counted as if a space came before.
        std::uint32_t words = 0;
        std::uint32_t line_ends = 0;
        bool starts_in_word = false;
        bool ends_on_space = false;
    };
    using Pieces = std::vector<std::shared_ptr<const Piece>>;

    static std::shared_ptr<const Piece> make_piece(std::string bytes);
    /// Cuts a text into pieces of about the size that edits keep them at.
    static Pieces cut(std::string_view text);
    /// The running sums, from piece `first` on.
    void sum_from(std::size_t first);

    Pieces pieces_;
    std::vector<std::size_t> byte_ends_;      ///< Where each piece ends, in bytes from the start.
    std::vector<std::size_t> char_ends_;      ///< Likewise in characters.
    std::vector<std::size_t> word_ends_;      ///< Likewise in words, counted as if a space came before.
    std::vector<std::size_t> line_end_ends_;  ///< Likewise in line feeds.
};

}  // namespace quorvel
