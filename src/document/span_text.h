#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "document/copy_on_write.h"
#include "document/piece_text.h"

namespace quorvel {

/// The text of a run: a short one in the object itself, a longer one in one block of its own, and a very
/// long one, such as a whole book set as one paragraph, in shared pieces with their counts.
///
/// It is read as a `std::string_view` or copied to a `std::string`, as a string would be, and edited by
/// `replace` and its kin. Reading a text held in pieces that way joins them once, until the next edit; the
/// work of a letter, which edits, counts, and finds a character's byte, reads the pieces in place instead,
/// through `piece` or the counts, which a text in one block answers as a text of one piece.
class SpanText {
public:
    /// A text of this many bytes or more is held in pieces.
    static constexpr std::size_t kInPieces = 64 * 1024;
    /// One held in pieces that shrinks below this is joined into one block again. Apart from `kInPieces`,
    /// so that typing and erasing at the edge does not join and cut the text at each key.
    static constexpr std::size_t kOutOfPieces = kInPieces / 2;

    SpanText() = default;
    SpanText(std::string_view text) { assign(text); }
    SpanText(const std::string& text) : SpanText(std::string_view(text)) {}
    SpanText(const char* text) : SpanText(std::string_view(text)) {}
    // A text kept in place is copied and dropped here, as most runs' are, where a call would cost more.
    SpanText(const SpanText& other)
    {
        if (other.form() <= kInPlace)
            std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        else
            copy_held(other);
    }
    // Likewise moved, and the one moved from left empty.
    SpanText(SpanText&& other) noexcept
    {
        if (other.form() > kInPlace) {
            take(other);
            return;
        }
        std::memcpy(static_cast<void*>(this), &other, sizeof *this);
        other.set_form(kEmpty);
        other.bytes_[0] = '\0';
    }
    SpanText& operator=(const SpanText& other);
    SpanText& operator=(SpanText&& other) noexcept;
    ~SpanText()
    {
        if (form() > kInPlace)
            release();
    }

    // Most texts are not in pieces, and are read here without a call.
    std::size_t size() const { return form() == kPieces ? pieces_size() : flat_view().size(); }
    bool empty() const { return size() == 0; }
    /// The whole text; joins the pieces of one held in them, until the next edit.
    std::string_view view() const { return form() == kPieces ? joined() : flat_view(); }
    operator std::string_view() const { return view(); }
    explicit operator std::string() const { return str(); }
    std::string str() const { return std::string(view()); }
    const char* data() const { return view().data(); }
    char operator[](std::size_t at) const;
    std::string_view::const_iterator begin() const { return view().begin(); }
    std::string_view::const_iterator end() const { return view().end(); }
    char front() const { return (*this)[0]; }
    char back() const { return (*this)[size() - 1]; }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool starts_with(char first) const { return !empty() && front() == first; }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
    bool ends_with(char last) const { return !empty() && back() == last; }
    std::size_t find(std::string_view part, std::size_t from = 0) const { return view().find(part, from); }
    std::size_t find(char byte, std::size_t from = 0) const { return view().find(byte, from); }
    std::size_t find_first_of(std::string_view bytes, std::size_t from = 0) const
    {
        return view().find_first_of(bytes, from);
    }
    std::size_t find_first_not_of(std::string_view bytes, std::size_t from = 0) const
    {
        return view().find_first_not_of(bytes, from);
    }
    std::size_t find_first_not_of(char byte, std::size_t from = 0) const
    {
        return view().find_first_not_of(byte, from);
    }
    std::string substr(std::size_t at, std::size_t count = std::string::npos) const;

    /// The characters, as `utf8_length` counts them.
    std::size_t length() const;
    /// The words that begin in the text, as `count_words` counts them, and likewise leaves `after_space`.
    std::size_t words(bool& after_space) const;
    /// The characters, or `limit` if there are more, as `utf8_length_up_to` counts them.
    std::size_t length_up_to(std::size_t limit) const;
    /// The byte at which character `index` starts, as `utf8_place_of` finds it.
    std::optional<std::size_t> place_of(std::size_t index) const;
    /// The same, but the size of the text when there is no such character, as `utf8_byte_offset` says.
    std::size_t byte_offset(std::size_t index) const { return place_of(index).value_or(size()); }
    /// The character that holds byte `at`, as `utf8_char_index` finds it.
    std::size_t char_index(std::size_t at) const;
    /// The line feeds before byte `at`; a text held in pieces counts those of the pieces before its own.
    std::size_t line_ends_before(std::size_t at) const;

    /// The byte at which the character holding byte `at` starts, as `utf8_floor` finds it.
    std::size_t character_start(std::size_t at) const;
    /// The byte at which it ends, unless one starts there, as `utf8_ceil` finds it.
    std::size_t character_end(std::size_t at) const;

    /// How many bytes the two share from their starts on; pieces that they share are not read.
    std::size_t common_start(const SpanText& other) const;
    /// How many bytes the two share at their ends, no more than `most`; likewise.
    std::size_t common_end(const SpanText& other, std::size_t most) const;
    /// Of two texts held in pieces, the pieces that they hold alike at their starts and at their ends: how
    /// many from the start, and where those at the end begin.
    std::pair<std::size_t, std::size_t> shared_pieces(const SpanText& other) const;

    /// The text in order, in one piece unless it is held in pieces; none when it is empty.
    std::size_t piece_count() const;
    std::string_view piece(std::size_t index) const;
    /// The byte at which a piece begins.
    std::size_t piece_start(std::size_t index) const;
    /// The piece that holds byte `at`; the last one past the end.
    std::size_t piece_at(std::size_t at) const;
    /// Whether the text is held in pieces.
    bool in_pieces() const { return form() == kPieces; }
    /// Where the list of the pieces of a text held in them lies, which copies share until one is edited,
    /// with the whole text once it is joined; null for a text not in pieces. And the bytes of the two.
    const void* pieces_list() const;
    std::size_t pieces_list_bytes() const;

    /// Puts `text` in place of up to `count` bytes from byte `at` on, which must not lie past the end.
    void replace(std::size_t at, std::size_t count, std::string_view text);
    void insert(std::size_t at, std::string_view text) { replace(at, 0, text); }
    void erase(std::size_t at = 0, std::size_t count = std::string::npos) { replace(at, count, {}); }
    void append(std::string_view text) { replace(size(), 0, text); }
    void append(std::size_t count, char byte) { append(std::string(count, byte)); }
    void assign(std::string_view text) { replace(0, size(), text); }
    void clear() { *this = SpanText(); }
    /// Cuts the text to `count` bytes, or adds `fill` up to them.
    void resize(std::size_t count, char fill = '\0');
    void push_back(char byte) { *this += byte; }
    SpanText& operator+=(std::string_view more)
    {
        append(more);
        return *this;
    }
    SpanText& operator+=(char more) { return *this += std::string_view(&more, 1); }

    // Two texts kept in place, as most runs' are, are compared here without a call: the same form is the
    // same length.
    friend bool operator==(const SpanText& left, const SpanText& right)
    {
        if (left.form() <= kInPlace && right.form() <= kInPlace)
            return left.form() == right.form() &&
                   std::memcmp(left.bytes_, right.bytes_, kInPlace - left.form()) == 0;
        return equal_held(left, right);
    }
    template <std::convertible_to<std::string_view> Text>
    bool operator==(const Text& other) const requires(!std::same_as<Text, SpanText>)
    {
        return view() == std::string_view(other);
    }

    friend std::ostream& operator<<(std::ostream& out, const SpanText& text);
    /// Lets fmt print it.
    friend std::string_view format_as(const SpanText& text) { return text.view(); }

private:
    /// The pieces, and the whole text joined from them when someone reads it so.
    struct Long;
    /// Packed into the bytes before the one that tells the forms apart: a text in a block of its own is
    /// shorter than `kInPieces`, and its room less than twice that, so both fit in fewer bits than a word.
    struct [[gnu::packed]] Heap {
        char* data;
        std::uint32_t size;
        std::uint16_t capacity_low;
        std::uint8_t capacity_high;

        Heap(char* bytes, std::size_t length, std::size_t room)
            : data(bytes), size(static_cast<std::uint32_t>(length)),
              capacity_low(static_cast<std::uint16_t>(room)),
              capacity_high(static_cast<std::uint8_t>(room >> 16))
        {
        }
        /// Not counting the zero byte after the text.
        std::size_t capacity() const { return capacity_low | std::size_t{capacity_high} << 16; }
    };

    /// A text kept in place ends in a zero byte, as the others do. No more than a string keeps in itself,
    /// as readers may hold a view of a longer text while the run that holds it moves.
    static constexpr std::size_t kInPlace = 15;
    /// The last byte says which form holds the text: for a text kept in place, how many bytes it is shorter
    /// than the most it may be, so that the byte after the longest is the zero that ends it; or one of these.
    static constexpr std::uint8_t kHeap = 0xFE;
    static constexpr std::uint8_t kPieces = 0xFF;
    static constexpr std::uint8_t kEmpty = kInPlace;

    std::uint8_t form() const { return static_cast<std::uint8_t>(bytes_[kInPlace]); }
    void set_form(std::uint8_t form) { bytes_[kInPlace] = static_cast<char>(form); }
    /// The form of a text of `size` bytes kept in place.
    static std::uint8_t form_in_place(std::size_t size) { return static_cast<std::uint8_t>(kInPlace - size); }

    const PieceText& pieces() const;
    char* flat_data() { return form() == kHeap ? heap().data : bytes_; }
    std::size_t pieces_size() const;
    std::string_view joined() const;
    std::string_view flat_view() const
    {
        return form() == kHeap ? std::string_view(heap().data, heap().size)
                               : std::string_view(bytes_, kInPlace - form());
    }
    void replace_flat(std::size_t at, std::size_t count, std::string_view text);
    /// Whether two texts are equal where either is not kept in place.
    static bool equal_held(const SpanText& left, const SpanText& right);
    void become_pieces(PieceText pieces);
    /// Takes the text of another, which is left empty; this one must hold nothing.
    void take(SpanText& other) noexcept;
    /// Copies a text that is not kept in place into this one, which holds nothing.
    void copy_held(const SpanText& other);
    void release() noexcept;

    Heap& heap() { return *std::launder(reinterpret_cast<Heap*>(bytes_)); }
    const Heap& heap() const { return *std::launder(reinterpret_cast<const Heap*>(bytes_)); }
    CopyOnWrite<Long>& held() { return *std::launder(reinterpret_cast<CopyOnWrite<Long>*>(bytes_)); }
    const CopyOnWrite<Long>& held() const
    {
        return *std::launder(reinterpret_cast<const CopyOnWrite<Long>*>(bytes_));
    }

    /// A text kept in place, a `Heap` or a `CopyOnWrite<Long>`, as the form in the last byte says: a union
    /// would round the size of the three up to a word before the byte that tells them apart.
    alignas(char*) char bytes_[kInPlace + 1] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kEmpty};
    static_assert(sizeof(Heap) <= kInPlace && sizeof(void*) <= kInPlace);
    static_assert((2 * kInPieces) >> 24 == 0, "a block's room fits its 24 bits");
};
static_assert(sizeof(SpanText) == 16, "a run's text is two words");

}  // namespace quorvel
