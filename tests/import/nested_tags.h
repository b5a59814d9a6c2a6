#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel::test {

/// Enough tags to overflow the stack, and for any quadratic step to stand out from linear work.
inline constexpr std::size_t kHostileTagCount = 100'000;

/// The tags repeated until they hold `count` of them.
inline std::string repeated_tags(std::string_view tags, std::size_t count = kHostileTagCount)
{
    std::string text;
    const auto per_copy =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(1, std::ranges::count(tags, '<')));
    for (std::size_t i = 0; i < count / per_copy; ++i)
        text += tags;
    return text;
}

}  // namespace quorvel::test
