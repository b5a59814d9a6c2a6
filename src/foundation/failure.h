#pragma once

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

}  // namespace quorvel
