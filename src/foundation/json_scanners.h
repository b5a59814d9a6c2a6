#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// These read a few fields straight from JSON text, without building a tree. A key is found by searching
// for its quoted spelling, at any depth; pass the text through `json_top_level` to hide nested keys.

namespace quorvel {

/// The decoded string under the first `key` that stands where a key can; empty for any other value.
std::string json_str_field(std::string_view text, std::string_view key);

/// The integer part of the number under the first `key`, saturating; 0 for any other value.
std::int64_t json_int_field(std::string_view text, std::string_view key);

/// Whether the value under the first `key` is the literal true.
bool json_bool_field(std::string_view text, std::string_view key);

/// The object under the first `key`, braces included, as a view into `text`; empty for any other value.
std::string_view json_object_after_key(std::string_view text, std::string_view key);

/// The objects, braces included, that lead the first array found under `key`.
std::vector<std::string> json_object_array_after_key(std::string_view text, std::string_view key);

/// The text with every object and array inside the outermost one replaced by null.
std::string json_top_level(std::string_view text);

}  // namespace quorvel
