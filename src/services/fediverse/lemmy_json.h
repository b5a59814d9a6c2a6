#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "foundation/json_scanners.h"

// The servers that speak Lemmy's API differ in what they call a field and in how deep they put it.

namespace quorvel::lemmy {

/// The first of these string fields that is not empty.
inline std::string any_field(std::string_view object, std::initializer_list<std::string_view> keys)
{
    for (const std::string_view key : keys) {
        if (std::string value = json_str_field(object, key); !value.empty())
            return value;
    }
    return {};
}

/// The object that a view holds under `key`, or the view itself if it holds none.
inline std::string_view subject_of(std::string_view view, std::string_view key)
{
    const std::string_view inner = json_object_after_key(view, key);
    return inner.empty() ? view : inner;
}

}  // namespace quorvel::lemmy
