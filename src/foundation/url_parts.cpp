/*
 * Takes addresses and queries apart by cutting the text at delimiters, without checking more than
 * the scheme and, for web addresses, the host. The cuts for a full address are made in one place,
 * `schemeless_url_parts`; `url_parts` removes the scheme before it, and `web_url_parts` adds its
 * conditions on top. Pieces are views into the caller's text, which must outlive them; just
 * `rooted_target` and `query_value` build new strings. A missing delimiter gives an empty piece,
 * not a failure.
 */
#include "foundation/url_parts.h"

#include <cstddef>

#include "foundation/ascii.h"
#include "foundation/paths.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

bool is_scheme(std::string_view text)
{
    const auto is_scheme_char = [](char c) { return is_ascii_alnum(c) || is_one_of(c, "+-."); };
    return consists_of(text, is_scheme_char) && is_ascii_alpha(text.front());
}

/// The halves around the first separator; without one, everything is before it.
TextHalves cut_at(std::string_view text, char separator)
{
    return split_once(text, separator).value_or(TextHalves{.before = text});
}

// "[::1]:8080" is searched from the "]" on, giving host "[::1]" and port "8080". If the bracket is
// never closed, the search starts at the beginning and the first colon cuts.
TextHalves split_host_and_port(std::string_view text)
{
    // The colons inside an IPv6 literal do not begin a port.
    const std::size_t bracket = text.starts_with('[') ? text.find(']') : std::string_view::npos;
    const std::size_t colon = text.find(':', bracket == std::string_view::npos ? 0 : bracket);
    if (colon == std::string_view::npos)
        return {.before = text};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

}  // namespace

std::optional<UrlParts> url_parts(std::string_view url)
{
    const auto halves = split_once(url, "://");
    if (!halves || !is_scheme(halves->before))
        return std::nullopt;
    UrlParts parts = schemeless_url_parts(halves->after);
    parts.scheme = halves->before;
    return parts;
}

std::optional<UrlParts> web_url_parts(std::string_view url)
{
    const auto parts = is_web_url(url) ? url_parts(url) : std::nullopt;
    if (!parts || parts->host.empty())
        return std::nullopt;
    return parts;
}

UrlParts schemeless_url_parts(std::string_view text)
{
    // The order of the cuts matters. The fragment goes first because it may hold any of the other
    // delimiters, and the authority ends before "@" and ":" are looked for, so those in a path
    // mean nothing. "me@host:81/a?b=/c#d?e" gives fragment "d?e", authority "me@host:81", target
    // "/a?b=/c", path "/a" and query "b=/c".
    const auto [resource, fragment] = cut_at(text, '#');
    const std::string_view authority = before_any(resource, "/?");
    const std::string_view target = resource.substr(authority.size());
    const auto [user_info, server] = split_last(authority, '@').value_or(TextHalves{.after = authority});
    const auto [host, port] = split_host_and_port(server);
    const auto [path, query] = cut_at(target, '?');
    return {.authority = authority,
            .user_info = user_info,
            .host = host,
            .port = port,
            .target = target,
            .path = path,
            .query = query,
            .fragment = fragment};
}

std::string rooted_target(const UrlParts& parts)
{
    // A target cut by `schemeless_url_parts` is empty or begins with "/" or "?", so an empty path
    // is the one case that lacks the slash: "?q=1" becomes "/?q=1".
    return concat({parts.path.empty() ? "/" : "", parts.target});
}

std::string_view without_fragment(std::string_view url)
{
    return before_any(url, "#");
}

std::string_view without_query(std::string_view url)
{
    return before_any(url, "?#");
}

std::vector<std::string_view> path_segments(std::string_view path)
{
    return split_nonempty(without_query(path), '/');
}

std::vector<QueryField> query_fields(std::string_view query)
{
    std::vector<QueryField> fields;
    for (std::string_view field : split_nonempty(query, '&')) {
        // The first "=" separates, so "a=b=c" has the value "b=c".
        const auto [name, value] = cut_at(field, '=');
        fields.push_back({name, value});
    }
    return fields;
}

std::string_view raw_query_value(std::string_view query, std::string_view name)
{
    while (!query.empty()) {
        // `take_until` also shortens `query`, which is what ends the loop. A field without "="
        // does not match here: in "a&a=1" the name "a" finds "1".
        if (const auto field = split_once(take_until(query, '&'), '='); field && field->before == name)
            return field->after;
    }
    return {};
}

std::optional<std::string> query_value(std::string_view query, std::string_view name, PlusSign plus)
{
    for (const QueryField& field : query_fields(query)) {
        // The name is compared as written, before any decoding; only the value is decoded.
        if (field.name == name)
            return plus == PlusSign::Space ? form_decode(field.value) : percent_decode(field.value);
    }
    return std::nullopt;
}

bool host_in_domain(std::string_view host, std::string_view domain)
{
    const auto labels = strip_suffix_ci(host, domain);
    // What is left of the host must be nothing or end at a label boundary: "old." passes, "bad"
    // from "badexample.org" does not. An empty domain is a suffix of every host, so it is refused
    // separately.
    return !domain.empty() && labels && (labels->empty() || labels->ends_with('.'));
}

std::string_view without_www(std::string_view host)
{
    return strip_prefix_ci(host, "www.").value_or(host);
}

}  // namespace quorvel
