#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// An http or https address, taken apart as a client needs it.
struct HttpUrl {
    bool secure = false;    ///< True for https.
    std::string host;       ///< In its own letter case, without the brackets of an IPv6 literal.
    std::string authority;  ///< Host and port as written, brackets included.
    int port = 0;           ///< The explicit port, else the scheme's.
    std::string target;     ///< The path and the query; always begins with "/".

    bool operator==(const HttpUrl&) const = default;
};

/// Reads an http or https address strictly: no blanks, control characters or user information.
std::optional<HttpUrl> parse_http_url(std::string_view text);

/// Whether both addresses are valid and the redirect does not drop from https to http.
bool http_redirect_keeps_security(std::string_view from, std::string_view to);

/// The address to follow for a redirect: `to`, moved to https if it would drop there from https to http.
/// `upgraded`, when given, tells whether it was moved. Absent when either address is invalid.
std::optional<std::string> secure_redirect_target(std::string_view from, std::string_view to,
                                                  bool* upgraded = nullptr);

/// The absolute http or https address that a Location header means in the response to `base`.
std::optional<std::string> resolve_http_redirect(std::string_view base, std::string_view location);

/// The bytes that a partial response carries.
struct ContentRange {
    static constexpr std::int64_t kUnknownTotal = -1;

    std::int64_t first = 0;
    std::int64_t last = 0;  ///< Inclusive.
    std::int64_t total = kUnknownTotal;

    bool operator==(const ContentRange&) const = default;
};

/// Reads a Content-Range value: "bytes FIRST-LAST/TOTAL", with "*" for an unknown total.
std::optional<ContentRange> parse_content_range(std::string_view text);

}  // namespace quorvel
