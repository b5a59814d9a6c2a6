#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/numbers.h"
#include "foundation/quoted_text.h"
#include "foundation/text.h"

namespace quorvel {

inline bool read_field(std::string_view& line, std::string& text)
{
    std::optional<std::string> field = take_quoted_field(line);
    if (field)
        text = std::move(*field);
    return field.has_value();
}

template <std::integral Number>
bool read_field(std::string_view& line, Number& number)
{
    line = trimmed_left(line, kAsciiSpaces);
    const std::optional<Number> field = take_int<Number>(line);
    number = field.value_or(0);
    return field.has_value();
}

/// Reads the quoted texts and integers that a line begins with, in order. False when one is not there.
template <typename... Fields>
bool read_fields(std::string_view line, Fields&... fields)
{
    return (read_field(line, fields) && ...);
}

}  // namespace quorvel
