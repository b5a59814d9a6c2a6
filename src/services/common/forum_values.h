#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/civil_time.h"
#include "foundation/json.h"

// What every adapter reads from a response and prints on a page. A member that is missing or of another
// type reads as 0 or as empty.

namespace quorvel::forum {

/// A number member, or the integer that a string member begins with, saturated.
std::int64_t num(const Json& object, std::string_view key);

const std::string& str(const Json& object, std::string_view key);
const std::vector<Json>& arr(const Json& object, std::string_view key);

/// "1 reply", "0 replies".
std::string count(std::int64_t n, std::string_view singular, std::string_view plural);

/// "999", "1.2K", "123M": digits are cut, never rounded.
std::string compact(std::int64_t n);

/// "1.2K replies".
std::string compact_count(std::int64_t n, std::string_view singular, std::string_view plural);

/// "2024-01-02T03:04:05Z"; empty for a time of 0 or less.
std::string iso_from_unix(UnixTime seconds);

/// "2024-01-02 03:04 UTC" for a time in ISO form; any other text as it is.
std::string short_time(std::string_view text);

using quorvel::json_quote;

/// Escapes all but letters, digits and "-._~".
std::string url_encode(std::string_view text);

/// Whether the text is 8-4-4-4-12 hexadecimal digits.
bool is_uuid(std::string_view text);

/// The host of an address as it is shown beside a link: without a port or "www.".
std::string_view shown_host(std::string_view address);

}  // namespace quorvel::forum
