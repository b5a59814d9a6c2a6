/*
 * Splits an address into origin and path and compares the two separately: origins must be equal,
 * while paths may nest. Text that does not parse gives an empty scope and is covered by nothing.
 */
#include "services/smallnet/gemini_scope.h"

#include <optional>

#include "foundation/text.h"
#include "services/smallnet/smallnet_address.h"

namespace quorvel {
namespace {

struct ScopeParts {
    std::string origin;
    std::string path;
};

std::optional<ScopeParts> scope_parts(std::string_view text)
{
    const auto address = parse_gemini_url(text);
    if (!address)
        return std::nullopt;
    const std::string host = ascii_lower(address->host);
    // A colon marks an IPv6 host, which gets brackets so that its own colons stay apart from the
    // port's.
    std::string origin =
        contains(host, ':') ? concat({"gemini://[", host, "]"}) : concat({"gemini://", host});
    if (address->port != kGeminiPort)
        origin += ":" + std::to_string(address->port);
    const std::string_view path = before_any(address->path, "?");
    return ScopeParts{std::move(origin), path.empty() ? "/" : std::string(path)};
}

}  // namespace

std::string gemini_scope_of_page(std::string_view address)
{
    const auto parts = scope_parts(address);
    return parts ? parts->origin + parts->path : std::string();
}

std::string gemini_scope_of_site(std::string_view address)
{
    const auto parts = scope_parts(address);
    return parts ? parts->origin + "/" : std::string();
}

bool gemini_scope_covers(std::string_view scope, std::string_view address)
{
    const auto within = scope_parts(scope);
    const auto page = scope_parts(address);
    if (!within || !page || within->origin != page->origin)
        return false;
    // "/app/../other" lies outside "/app/", however it is written.
    const std::string prefix = remove_dot_segments(within->path);
    const std::string path = remove_dot_segments(page->path);
    if (!path.starts_with(prefix))
        return false;
    // A match must end on a segment boundary: "/app" covers "/app" and "/app/x", but in "/apple"
    // the character at index 4 is "l", so it is outside.
    return path.size() == prefix.size() || prefix.ends_with('/') || path[prefix.size()] == '/';
}

}  // namespace quorvel
