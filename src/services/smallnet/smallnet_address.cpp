/*
 * Parses Gemini, Spartan, Nex and Finger addresses and resolves links for the first three. Each
 * parser takes the server and the remainder from the shared address code, shapes the remainder by
 * its protocol's rules and rebuilds `url` from the parts. The three resolvers share one routine
 * and differ in their scheme and in whether dot segments are removed from relative paths.
 */
#include "services/smallnet/smallnet_address.h"

#include <vector>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/smallnet/server_address.h"

namespace quorvel {
namespace {

using namespace smallnet;

constexpr Scheme kGemini{"gemini://", kGeminiPort};
constexpr Scheme kSpartan{"spartan://", 300};
constexpr Scheme kNex{"nex://", 1900};
constexpr Scheme kFinger{"finger://", 79};

// Also turns an empty path into "/" and a bare ?q into /?q.
std::string rooted(std::string_view path)
{
    return concat({path.starts_with('/') ? "" : "/", path});
}

enum class DotSegments { Kept, Removed };

// The cases run from the most complete link to the least, and each takes from the base what the
// link leaves out. An empty link means the page itself, and an absolute one is returned as it is,
// even when the base is invalid.
std::string resolve(const Scheme& scheme, std::string_view base, std::string_view link, DotSegments dots)
{
    if (link.empty() || is_absolute_link(link))
        return std::string(link.empty() ? base : link);
    const auto page = parse_server_address(base, scheme);
    if (!page)
        return {};
    // Has to come before the test for a single slash, which such a link would also pass; it names
    // a server of its own and borrows only the scheme.
    if (const auto elsewhere = strip_prefix(link, "//"))
        return concat({scheme.prefix, *elsewhere});

    const std::string server = origin(scheme, page->host, page->port);
    const std::string path = rooted(without_query(page->rest));
    if (link.starts_with('/'))
        return concat({server, link});
    if (link.starts_with('?'))
        return concat({server, path, link});
    // A fragment points into the same page, so here the page's query is kept, unlike in the cases
    // around it.
    if (link.starts_with('#'))
        return concat({server, rooted(page->rest), link});

    const std::string_view relative = without_query(link);
    const std::string merged = concat({directory_of(path), relative});
    return concat({server, dots == DotSegments::Removed ? remove_dot_segments(merged) : merged,
                   link.substr(relative.size())});
}

}  // namespace

bool is_gemini_url(std::string_view text)
{
    return starts_with_ci(text, kGemini.prefix);
}

bool is_spartan_url(std::string_view text)
{
    return starts_with_ci(text, kSpartan.prefix);
}

bool is_nex_url(std::string_view text)
{
    return starts_with_ci(text, kNex.prefix);
}

bool is_finger_url(std::string_view text)
{
    return starts_with_ci(text, kFinger.prefix);
}

std::optional<GeminiUrl> parse_gemini_url(std::string_view text)
{
    const auto address = parse_server_address(text, kGemini);
    if (!address)
        return std::nullopt;
    const std::string path = rooted(address->rest);
    return GeminiUrl{address->host, address->port, path,
                     origin(kGemini, address->host, address->port) + path};
}

std::optional<SpartanUrl> parse_spartan_url(std::string_view text)
{
    const auto address = parse_server_address(text, kSpartan);
    if (!address)
        return std::nullopt;
    const std::string target = rooted(address->rest);
    std::string_view query = target;
    const std::string_view path = take_until(query, '?');
    // `empty_query` tells /a? from /a. Both have an empty query, but only in the first is the path
    // shorter than the target.
    return SpartanUrl{
        .host = address->host,
        .port = address->port,
        .path = std::string(path),
        .query = std::string(query),
        .decoded_query = percent_decode(query),
        .empty_query = query.empty() && path != target,
        .url = origin(kSpartan, address->host, address->port) + target,
    };
}

std::optional<NexUrl> parse_nex_url(std::string_view text)
{
    const auto address = parse_server_address(text, kNex);
    if (!address)
        return std::nullopt;
    // Not rooted, unlike in the other parsers: a bare server keeps an empty path.
    const std::string path(address->rest);
    return NexUrl{address->host, address->port, path, origin(kNex, address->host, address->port) + path};
}

std::optional<FingerUrl> parse_finger_url(std::string_view text)
{
    if (!consume_prefix_ci(text, kFinger.prefix))
        return std::nullopt;
    text = without_fragment(text);
    std::string_view user = contains(text, '@') ? take_until(text, '@') : "";
    // Brackets stay part of the host here, which is why the address below is built without
    // `origin`: there are none to put back.
    const auto server = parse_authority(take_until(text, '/'), kFinger, HostLiterals::AsWritten);
    if (!server)
        return std::nullopt;
    if (user.empty())
        user = before_any(text, "/");
    std::string url = concat({kFinger.prefix, user, user.empty() ? "" : "@", server->host});
    if (server->port != kFinger.default_port)
        url += ":" + std::to_string(server->port);
    return FingerUrl{server->host, server->port, std::string(user), url};
}

std::string resolve_gemini_url(std::string_view base, std::string_view link)
{
    return resolve(kGemini, base, link, DotSegments::Removed);
}

std::string resolve_spartan_url(std::string_view base, std::string_view link)
{
    return resolve(kSpartan, base, link, DotSegments::Kept);
}

std::string resolve_nex_url(std::string_view base, std::string_view link)
{
    return resolve(kNex, base, link, DotSegments::Kept);
}

// Walks the segments with a stack, on which ".." takes back the one before it; at the root there
// is nothing to take and it is dropped. Thus /a/b/.. becomes /a/, and /.. becomes /.
std::string remove_dot_segments(std::string_view path)
{
    // The leading slash would otherwise count as an empty first segment that ".." could remove. It
    // is put back at the end.
    consume_prefix(path, "/");
    std::vector<std::string_view> kept;
    for (const std::string_view segment : split(path, '/')) {
        if (segment == ".." && !kept.empty())
            kept.pop_back();
        if (!is_one_of(segment, {".", ".."}))
            kept.push_back(segment);
    }
    // A path that ends in such a segment names a directory.
    if (is_one_of(after_last(path, '/'), {".", ".."}))
        kept.emplace_back();
    return "/" + join(kept, "/");
}

}  // namespace quorvel
