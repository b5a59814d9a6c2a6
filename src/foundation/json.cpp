#include "foundation/json.h"

#include <algorithm>

#include <fmt/format.h>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

const Json& or_null(const Json* value)
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const Json& kNull = *new Json;
    return value ? *value : kNull;
}

const Json* item_at(const Json& array, std::size_t index)
{
    return index < array.items.size() ? &array.items[index] : nullptr;
}

const Json* follow_step(const Json& value, std::string_view step)
{
    if (!value.is_array())
        return json_get(value, step);
    const auto index = parse_digits<std::size_t>(step);
    return index ? item_at(value, *index) : nullptr;
}

}  // namespace

bool Json::has(std::string_view key) const
{
    return json_get(*this, key) != nullptr;
}

const Json& Json::operator[](std::string_view key) const
{
    return or_null(json_get(*this, key));
}

const Json& Json::operator[](std::size_t index) const
{
    return or_null(item_at(*this, index));
}

const Json& Json::at(std::string_view path) const
{
    return or_null(json_path(*this, path));
}

std::int64_t Json::integer() const
{
    return is_string() ? leading_int<std::int64_t>(text) : saturate<std::int64_t>(number);
}

const Json* json_get(const Json& object, std::string_view key)
{
    const auto member = std::ranges::find(object.members, key, &JsonMember::key);
    return member != object.members.end() ? &member->value : nullptr;
}

const Json* json_path(const Json& root, std::string_view path)
{
    const Json* value = &root;
    while (value && !path.empty())
        value = follow_step(*value, take_until(path, '/'));
    return value;
}

const Json* json_find(const Json& root, std::string_view key)
{
    const Json* found = nullptr;
    json_walk(root, [&](std::string_view name, const Json& value) {
        if (name == key)
            found = &value;
        return found == nullptr;
    });
    return found;
}

void json_find_all(const Json& root, std::string_view key, std::vector<const Json*>& found)
{
    for (const auto& [name, value] : root.members) {
        if (name == key)
            found.push_back(&value);
        else
            json_find_all(value, key, found);
    }
    for (const Json& item : root.items)
        json_find_all(item, key, found);
}

std::int64_t json_number(const Json* value)
{
    return or_null(value).integer();
}

std::string json_quote(std::string_view text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        if (static_cast<unsigned char>(c) < ' ')
            quoted += fmt::format("\\u{:04x}", static_cast<int>(c));
        else
            quoted += c;
    }
    return quoted + '"';
}

}  // namespace quorvel
