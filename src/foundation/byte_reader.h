#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Numbers and runs of bytes as binary formats store them.

namespace quorvel {

/// The number that `bytes` spell with the least significant byte first; bytes beyond the eighth are lost
/// off the top.
std::uint64_t read_little_endian(std::string_view bytes);

/// The number that `bytes` spell with the most significant byte first; only the last eight count.
std::uint64_t read_big_endian(std::string_view bytes);

/// Takes bytes from the front of untrusted input. The first failure sticks and empties the input, so that a
/// reader may carry on to its end and ask only then.
class ByteReader {
public:
    explicit ByteReader(std::string_view bytes) : rest_(bytes) {}

    /// Fails unless the condition holds, and answers it.
    bool require(bool condition)
    {
        if (!condition) {
            ok_ = false;
            rest_ = {};
        }
        return condition;
    }

    /// The next `count` bytes; none when there are fewer.
    std::string_view take(std::uint64_t count)
    {
        if (!require(count <= rest_.size()))
            return {};
        const std::string_view taken = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return taken;
    }

    /// The next `count` bytes, or fewer at the end, which is a failure all the same.
    std::string_view take_at_most(std::uint64_t count);

    void skip(std::uint64_t count) { take(count); }

    std::uint8_t byte()
    {
        const std::string_view taken = take(1);
        return taken.empty() ? 0 : static_cast<std::uint8_t>(taken.front());
    }

    /// The number in the next bytes, as many as `T` has, the least significant first; 0 when they are
    /// missing.
    template <std::unsigned_integral T>
    T little_endian()
    {
        return static_cast<T>(read_little_endian(take(sizeof(T))));
    }

    /// The number in the next bytes, as many as `T` has, the most significant first; 0 when they are missing.
    template <std::unsigned_integral T>
    T big_endian()
    {
        return static_cast<T>(read_big_endian(take(sizeof(T))));
    }

    void expect(std::string_view bytes) { require(take(bytes.size()) == bytes); }

    /// An announced count of items, if the rest can hold that many of `min_item_size` bytes; else 0.
    std::size_t plausible_count(std::uint64_t count, std::size_t min_item_size)
    {
        return require(count <= rest_.size() / min_item_size) ? count : 0;
    }

    bool ok() const { return ok_; }

    /// Whether all was read, and without a failure.
    bool finished() const { return ok_ && rest_.empty(); }

private:
    std::string_view rest_;
    bool ok_ = true;
};

}  // namespace quorvel
