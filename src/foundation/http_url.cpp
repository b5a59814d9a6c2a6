#include "foundation/http_url.h"

#include <algorithm>
#include <vector>

#include "foundation/ascii.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {
namespace {

constexpr int kHttpPort = 80;
constexpr int kHttpsPort = 443;

bool has_space_or_control(std::string_view text)
{
    return std::ranges::any_of(text, [](char c) { return c == ' ' || is_ascii_control(c); });
}

/// The host without the brackets of an IPv6 literal; empty when those are malformed.
std::string_view unbracketed(std::string_view host)
{
    if (!consume_prefix(host, "["))
        return host;
    const auto literal = split_once(host, ']');
    return literal && literal->after.empty() ? literal->before : std::string_view();
}

std::optional<int> port_number(const UrlParts& parts, bool secure)
{
    if (parts.authority == parts.host)
        return secure ? kHttpsPort : kHttpPort;
    const auto port = parse_digits<std::uint16_t>(parts.port);
    if (!port || *port == 0)
        return std::nullopt;
    return *port;
}

std::optional<std::string> if_valid(std::string_view address)
{
    if (!parse_http_url(address))
        return std::nullopt;
    return std::string(address);
}

/// The http address `text`, whose parts are `url`, under https.
std::string moved_to_https(std::string_view text, const HttpUrl& url)
{
    const std::string host = contains(url.host, ':') ? concat({"[", url.host, "]"}) : url.host;
    const std::string port = url.port == kHttpPort ? "" : ":" + std::to_string(url.port);
    const std::string_view rest = text.substr(std::string_view("http://").size() + url.authority.size());
    return concat({"https://", host, port, rest});
}

/// An absolute path without its empty, "." and ".." segments. A directory keeps its final "/".
std::string normalised_path(std::string_view path)
{
    std::vector<std::string_view> kept;
    for (std::string_view segment : split_nonempty(path, '/')) {
        if (segment == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
    }
    const bool directory = !kept.empty() && ends_with_any(path, {"/", "/.", "/.."});
    return concat({"/", join(kept, "/"), directory ? "/" : ""});
}

/// The target that a location on the same origin means from a page at `base_path`.
std::string resolve_target(std::string_view base_path, std::string_view location)
{
    if (location.starts_with('/'))
        return std::string(location);
    if (location.starts_with('?'))
        return concat({base_path, location});
    const std::string_view directory = base_path.substr(0, base_path.rfind('/') + 1);
    const std::string_view path = without_query(location);
    return normalised_path(concat({directory, path})).append(location.substr(path.size()));
}

/// A number that is not negative, which "-0" is not either.
std::optional<std::int64_t> byte_position(std::string_view text)
{
    text = trimmed(text);
    const bool minus = consume_prefix(text, "-");
    const auto position = parse_digits<std::int64_t>(text);
    return minus && position != 0 ? std::nullopt : position;
}

}  // namespace

std::optional<HttpUrl> parse_http_url(std::string_view text)
{
    const auto parts = web_url_parts(text);
    if (!parts || has_space_or_control(text))
        return std::nullopt;
    // Either character can make two readers of one address disagree about its host.
    if (contains(parts->authority, '@') || contains(parts->authority, '\\'))
        return std::nullopt;

    const bool secure = equals_ci(parts->scheme, "https");
    const std::string_view host = unbracketed(parts->host);
    const auto port = port_number(*parts, secure);
    if (host.empty() || !port)
        return std::nullopt;
    return HttpUrl{.secure = secure,
                   .host = std::string(host),
                   .authority = std::string(parts->authority),
                   .port = *port,
                   .target = rooted_target(*parts)};
}

bool http_redirect_keeps_security(std::string_view from, std::string_view to)
{
    const auto source = parse_http_url(from);
    const auto destination = parse_http_url(to);
    return source && destination && (!source->secure || destination->secure);
}

std::optional<std::string> secure_redirect_target(std::string_view from, std::string_view to, bool* upgraded)
{
    if (upgraded)
        *upgraded = false;
    if (http_redirect_keeps_security(from, to))
        return std::string(to);
    const auto destination = parse_http_url(to);
    if (!destination || !parse_http_url(from))
        return std::nullopt;

    auto target = if_valid(moved_to_https(to, *destination));
    if (upgraded)
        *upgraded = target.has_value();
    return target;
}

std::optional<std::string> resolve_http_redirect(std::string_view base, std::string_view location)
{
    const auto url = parse_http_url(base);
    if (!url || location.empty() || has_space_or_control(location))
        return std::nullopt;

    const bool names_scheme = contains(before_any(location, "/?#"), ':');
    if (names_scheme)
        return if_valid(location);
    const std::string_view scheme = url->secure ? "https:" : "http:";
    if (location.starts_with("//"))
        return if_valid(concat({scheme, location}));
    if (location.starts_with('#'))
        return concat({without_fragment(base), location});
    return concat({scheme, "//", url->authority, resolve_target(without_query(url->target), location)});
}

std::optional<ContentRange> parse_content_range(std::string_view text)
{
    text = trimmed(text);
    if (!consume_prefix_ci(text, "bytes "))
        return std::nullopt;
    const auto first = byte_position(take_until(text, '-'));
    const auto last = byte_position(take_until(text, '/'));
    if (!first || !last || *last < *first)
        return std::nullopt;

    if (trimmed(text) == "*")
        return ContentRange{.first = *first, .last = *last};
    const auto total = byte_position(text);
    if (!total || *total <= *last)
        return std::nullopt;
    return ContentRange{.first = *first, .last = *last, .total = *total};
}

}  // namespace quorvel
