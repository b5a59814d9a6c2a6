#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// Gives the reason for a failure to a caller who asked for one, and returns false.
inline bool fail(std::string* error, std::string_view reason)
{
    if (error)
        *error = reason;
    return false;
}

/// The same for a function that answers an optional: gives the reason, and returns nothing.
inline std::nullopt_t fail_with_nothing(std::string* error, std::string_view reason)
{
    fail(error, reason);
    return std::nullopt;
}

}  // namespace quorvel
