#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel::flow {

/// A set of numbers below a bound, such as a table's rows or cells, marked in any order and given up in
/// theirs, for a bit each.
class NumberMarks {
public:
    explicit NumberMarks(std::size_t bound) : bits_((bound + 63) / 64) {}

    void mark(std::uint32_t number)
    {
        std::uint64_t& bits = bits_[number / 64];
        const std::uint64_t bit = std::uint64_t{1} << (number % 64);
        count_ += (bits & bit) == 0;
        bits |= bit;
    }

    bool marked(std::uint32_t number) const { return (bits_[number / 64] >> (number % 64) & 1) != 0; }

    /// Gives `each` the numbers marked, in their order.
    template <typename Each>
    void each(Each&& each) const
    {
        for (std::size_t word = 0; word < bits_.size(); ++word) {
            for (std::uint64_t bits = bits_[word]; bits != 0; bits &= bits - 1)
                each(
                    static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
        }
    }

    std::vector<std::uint32_t> in_order() const
    {
        std::vector<std::uint32_t> numbers;
        numbers.reserve(count_);
        each([&](std::uint32_t number) { numbers.push_back(number); });
        return numbers;
    }

private:
    std::vector<std::uint64_t> bits_;
    std::size_t count_ = 0;
};

}  // namespace quorvel::flow
