#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

// Numbers that binary formats store as runs of bytes.

namespace quorvel {

/// The number that `bytes` spell with the least significant byte first; bytes beyond the eighth are lost
/// off the top.
std::uint64_t read_little_endian(std::string_view bytes);

/// The number that `bytes` spell with the most significant byte first; only the last eight count.
std::uint64_t read_big_endian(std::string_view bytes);

/// Takes little-endian numbers and runs of bytes from the front of a byte string. Taking more than is left
/// gives 0, or what is left, and the reader remembers that it ran short.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::string_view bytes) : rest_(bytes) {}

    template <std::unsigned_integral T>
    T take()
    {
        if (rest_.size() < sizeof(T)) {
            short_ = true;
            rest_ = {};
            return 0;
        }
        const auto value = static_cast<T>(read_little_endian(rest_.substr(0, sizeof(T))));
        rest_.remove_prefix(sizeof(T));
        return value;
    }

    std::string_view take_bytes(std::size_t count);
    void skip(std::size_t count) { take_bytes(count); }
    bool short_read() const { return short_; }

private:
    std::string_view rest_;
    bool short_ = false;
};

}  // namespace quorvel
