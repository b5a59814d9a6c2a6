#pragma once

#include <atomic>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

namespace quorvel {

/// A string the size of one pointer, for attributes that are nearly always empty. It is assigned from,
/// compared with, joined to and passed as `std::string` or `std::string_view`; `str()` makes a
/// `std::string` of it where one is wanted, and settles the type where `?:` or a template cannot.
///
/// Up to seven bytes, such as a footnote's label, an alignment or a picture's alternative text, are held in
/// the word itself. A longer text lies in one block of its own, with its size and a count of the copies that
/// share it: a picture's address costs a block of its length and eight bytes more.
class SharedString {
public:
    SharedString() = default;
    SharedString(std::string_view text);
    SharedString(const std::string& text) : SharedString(std::string_view(text)) {}
    SharedString(const char* text) : SharedString(std::string_view(text)) {}
    SharedString(const SharedString& other) noexcept : word_(plain(other.word_)) { hold(word_); }
    SharedString(SharedString&& other) noexcept : word_(std::exchange(other.word_, 0)) {}
    SharedString& operator=(SharedString other) noexcept
    {
        std::swap(word_, other.word_);
        return *this;
    }
    // Constant, so that a record of empty values can be made before the program starts.
    constexpr ~SharedString()
    {
        if (word_ != 0 && (word_ & kInWord) == 0)
            release(word_ & kBlockAddress);
    }

    std::string str() const { return std::string(view()); }
    std::string_view view() const
    {
        if (word_ == 0)
            return {};
        if (const Block* held = block())
            return {held->bytes(), held->size};
        return {in_word(), (word_ >> 1) & kMostInWord};
    }
    operator std::string() const { return str(); }
    operator std::string_view() const { return view(); }

    bool empty() const { return word_ == 0; }
    std::size_t size() const { return view().size(); }
    bool starts_with(std::string_view prefix) const { return view().starts_with(prefix); }
    bool starts_with(char first) const { return view().starts_with(first); }
    bool ends_with(std::string_view suffix) const { return view().ends_with(suffix); }
    bool ends_with(char last) const { return view().ends_with(last); }

    /// Whether both read their bytes from one place, as the copies of a long text do; then they are equal.
    bool shares_with(const SharedString& other) const { return block() && block() == other.block(); }

    /// The bytes asked for on the heap, also where copies share them; 0 for a text held in the word.
    std::size_t allocated_bytes() const;

    void clear() { *this = SharedString(); }
    SharedString& operator+=(std::string_view more);
    SharedString& operator+=(char more) { return *this += std::string_view(&more, 1); }

    template <std::convertible_to<std::string_view> Text>
    bool operator==(const Text& other) const
    {
        return view() == std::string_view(other);
    }

    template <class Text>
    friend std::string operator+(const std::same_as<SharedString> auto& left, const Text& right)
    {
        std::string joined = left.str();
        joined += right;
        return joined;
    }

    template <class Text>
    friend std::string
    operator+(Text left,
              const std::same_as<SharedString> auto& right) requires(!std::same_as<Text, SharedString>)
    {
        std::string joined{std::move(left)};
        joined += right.view();
        return joined;
    }

    friend std::ostream& operator<<(std::ostream& out, const SharedString& text);

    /// Lets fmt print it.
    friend std::string_view format_as(const SharedString& text) { return text.view(); }

private:
    static_assert(std::endian::native == std::endian::little, "the tag lies in the word's first byte");
    static_assert(sizeof(std::uintptr_t) == 8);

    /// The low bit of the word's first byte, which no block's address has, marks a text held in the word:
    /// the next three bits are its size, and the seven bytes after it its bytes, those past the text nought.
    static constexpr std::uintptr_t kInWord = 1;
    static constexpr std::size_t kMostInWord = 7;
    /// Bits that the string itself leaves at nought, and reads past, so that a record that holds one string
    /// alone may tell in them which of its fields that is (`RareFields`): bits 4 to 7 of a text in the word,
    /// and bits 1 to 3 of a block's address, which the allocator aligns to sixteen bytes.
    static constexpr std::uintptr_t kSpareInWord = 0xF0;
    static constexpr std::uintptr_t kSpareInBlock = 0xE;
    static constexpr std::uintptr_t kBlockAddress = ~std::uintptr_t{0xF};
    static_assert(__STDCPP_DEFAULT_NEW_ALIGNMENT__ >= 16);
    static constexpr std::uintptr_t plain(std::uintptr_t word)
    {
        return word & ~(word & kInWord ? kSpareInWord : kSpareInBlock);
    }
    template <class Fields>
    friend class RareFields;

    /// A text too long for the word. No NUL ends it, as none is asked for: a text of 16 bytes then takes
    /// the allocator's chunk of 32 rather than 48.
    struct Block {
        mutable std::atomic<std::uint32_t> owners{1};
        std::uint32_t size = 0;

        const char* bytes() const { return reinterpret_cast<const char*>(this + 1); }
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    static_assert(sizeof(Block) == 8);

    const Block* block() const
    {
        return word_ != 0 && (word_ & kInWord) == 0 ? reinterpret_cast<const Block*>(word_ & kBlockAddress)
                                                    : nullptr;
    }
    const char* in_word() const { return reinterpret_cast<const char*>(&word_) + 1; }

    /// Counts one more owner of the block that `word` names, if it names one.
    static void hold(std::uintptr_t word) noexcept
    {
        if (word != 0 && (word & kInWord) == 0)
            reinterpret_cast<const Block*>(word & kBlockAddress)
                ->owners.fetch_add(1, std::memory_order_relaxed);
    }
    // Out of line, so that the many destructors of empty values stay a test and a branch.
    [[gnu::noinline]] static void release(std::uintptr_t address) noexcept;

    std::uintptr_t word_ = 0;
};

}  // namespace quorvel
