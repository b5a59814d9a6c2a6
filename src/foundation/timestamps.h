#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "foundation/civil_time.h"

namespace quorvel {

/// Reads an RFC 3339 date-time strictly. Seconds are optional, a fraction is ignored, the zone is required.
std::optional<UnixTime> parse_timestamp(std::string_view text);

/// The age of `then` in one short unit, such as "3 h ago"; "just now" within a minute or in the future.
std::string short_age(UnixTime then, UnixTime now);

/// The tooltip of a date-time text: its UTC time, its local time and its distance from `now`, a line each.
/// Empty unless the text is a timestamp between 1970 and January 2038.
std::string timestamp_hover_text(std::string_view text, UnixTime now);

}  // namespace quorvel
