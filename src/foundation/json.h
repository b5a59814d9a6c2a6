#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace quorvel {

enum class JsonKind : std::uint8_t { Null, Bool, Number, String, Array, Object };

struct JsonMember;

/// One JSON value.
///
/// The fields of the other kinds stay false, zero and empty, and a lookup that misses answers a null
/// value, so a response of any shape can be read without checking each step:
///
///     for (const Json& post : answer["data"]["posts"].items)
///         add_post(post["title"].text, post["score"].integer(), post["pinned"].boolean);
struct Json {
    JsonKind kind = JsonKind::Null;
    bool boolean = false;
    double number = 0.0;
    /// A string's contents, escapes decoded.
    std::string text;
    /// An array's elements.
    std::vector<Json> items;
    /// An object's members in document order; a repeated key is kept twice.
    std::vector<JsonMember> members;

    bool is_null() const { return kind == JsonKind::Null; }
    bool is_bool() const { return kind == JsonKind::Bool; }
    bool is_number() const { return kind == JsonKind::Number; }
    bool is_string() const { return kind == JsonKind::String; }
    bool is_array() const { return kind == JsonKind::Array; }
    bool is_object() const { return kind == JsonKind::Object; }

    /// Whether this is an object with such a member, even a null one.
    bool has(std::string_view key) const;

    /// The first member with that key, or a null value.
    const Json& operator[](std::string_view key) const;

    /// The array item at that index, or a null value.
    const Json& operator[](std::size_t index) const;

    /// The value that a path such as "data/posts/0/title" leads to, or a null value.
    const Json& at(std::string_view path) const;

    /// A number truncated toward zero, or the integer a string begins with, saturating; otherwise 0.
    std::int64_t integer() const;
};

struct JsonMember {
    std::string key;
    Json value;
};

/// How far below the top value `json_parse` lets values nest.
inline constexpr int kMaxJsonDepth = 200;

/// Reads the first value of `text` and ignores what follows; any fault inside the value fails the whole.
std::optional<Json> json_parse(std::string_view text);

/// The text as a JSON string literal, quotes included.
std::string json_quote(std::string_view text);

/// Decodes the escapes of a string's body, given without its quotes; a lone surrogate becomes U+FFFD.
std::string json_unescape(std::string_view body);

/// The value of the hexadecimal digits, at most four, that `text` begins with; 0 when there are none.
unsigned json_hex4(std::string_view text);

/// The index of the quote that closes the string opened at `open`, or the text's size when none does.
std::size_t json_string_end(std::string_view text, std::size_t open);

/// The first member of `object` with that key, or no pointer, which tells absent from null.
const Json* json_get(const Json& object, std::string_view key);

/// Follows keys and array indices separated by "/"; no pointer when a step is missing.
const Json* json_path(const Json& root, std::string_view path);

/// The first value under `key` anywhere in the tree, depth first, or no pointer.
const Json* json_find(const Json& root, std::string_view key);

/// Appends every value under `key` anywhere in the tree, without searching inside those values.
void json_find_all(const Json& root, std::string_view key, std::vector<const Json*>& found);

/// `Json::integer` of what a lookup found, and 0 when it found nothing.
std::int64_t json_number(const Json* value);

/// Calls `visit(key, value)` for every object member in the tree, depth first.
/// A visitor that returns `bool` stops the walk by answering false, and the walk then answers false.
template <typename Visitor>
bool json_walk(const Json& root, Visitor&& visit)
{
    for (const auto& [key, value] : root.members) {
        if constexpr (std::is_void_v<decltype(visit(key, value))>)
            visit(key, value);
        else if (!visit(key, value))
            return false;
        if (!json_walk(value, visit))
            return false;
    }
    for (const Json& item : root.items) {
        if (!json_walk(item, visit))
            return false;
    }
    return true;
}

}  // namespace quorvel
