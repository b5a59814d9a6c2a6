#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// The pieces of an address as written: views into its text, without their delimiters and empty where
/// it has none. Nothing is decoded, folded or validated; `parse_http_url` is the strict reader.
struct UrlParts {
    std::string_view scheme;     ///< Before "://".
    std::string_view authority;  ///< User information, host and port together.
    std::string_view user_info;  ///< Before the authority's last "@".
    std::string_view host;       ///< An IPv6 literal keeps its brackets.
    std::string_view port;       ///< After the ":" that follows the host.
    std::string_view target;     ///< The path and the query together, with the "?" between them.
    std::string_view path;       ///< With its leading "/".
    std::string_view query;      ///< After "?".
    std::string_view fragment;   ///< After "#".
};

/// Splits "scheme://authority/path?query#fragment". Absent unless the text begins with a scheme and "://".
std::optional<UrlParts> url_parts(std::string_view url);

/// `url_parts` for an http or https address (the scheme in either case) with a host; otherwise absent.
std::optional<UrlParts> web_url_parts(std::string_view url);

/// Splits "authority/path?query#fragment": an address without its scheme, or just a path or a target.
UrlParts schemeless_url_parts(std::string_view text);

/// The target as a request names it: beginning with "/" even where the address has no path.
std::string rooted_target(const UrlParts& parts);

/// The text before the first "#".
std::string_view without_fragment(std::string_view url);

/// The text before the first "?" or "#".
std::string_view without_query(std::string_view url);

/// The non-empty, undecoded segments of a path, up to any "?" or "#": "/a//b/?c" gives "a" and "b".
std::vector<std::string_view> path_segments(std::string_view path);

/// One "name=value" field of a query, undecoded. A field without "=" has an empty value.
struct QueryField {
    std::string_view name;
    std::string_view value;
};

/// The non-empty fields of a query (the text after "?"), in order.
std::vector<QueryField> query_fields(std::string_view query);

/// The undecoded value of the first field of a query with exactly that name; empty without one.
std::string_view raw_query_value(std::string_view query, std::string_view name);

/// What a "+" in a query value stands for.
enum class PlusSign { Space, Literal };

/// The percent-decoded value of the first field of a query with exactly that name, if there is one.
std::optional<std::string> query_value(std::string_view query, std::string_view name,
                                       PlusSign plus = PlusSign::Space);

/// Whether `host` is `domain` or one of its subdomains, in either case: "old.example.org" is in
/// "example.org", "badexample.org" is not.
bool host_in_domain(std::string_view host, std::string_view domain);

/// The host without one leading "www." in either case.
std::string_view without_www(std::string_view host);

}  // namespace quorvel
