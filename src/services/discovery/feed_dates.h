#pragma once

#include <string>
#include <string_view>

// Feed dates come as RFC 822 dates (RSS) or ISO 8601 timestamps (Atom, Dublin Core). Both are shown, not
// computed with: a zone is named, never applied.

namespace quorvel::feed {

/// "2024-01-07 10:00 UTC", "2024-01-07 10:00 -0500", or the trimmed text when it cannot be read.
std::string format_date(std::string_view text);

/// The date as a machine reads it ("2006-01-02T15:04:00+05:30"); empty when it cannot be read.
std::string iso_datetime(std::string_view text);

}  // namespace quorvel::feed
