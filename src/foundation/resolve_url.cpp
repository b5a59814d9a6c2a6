/*
 * Resolves a link against the address of its page by trying the forms of reference in turn, from a
 * complete address down to a relative path. Each form keeps a shorter or longer part of the base,
 * and only a relative path goes through the removal of dot segments.
 */
#include "foundation/resolve_url.h"

#include <cstddef>
#include <vector>

#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kSchemeSeparator = "://";

bool has_scheme(std::string_view reference)
{
    // A colon counts only before the first "/", "?" or "#": "mailto:x" has a scheme, "a/b:c" has
    // none.
    const std::size_t colon = before_any(reference, "/?#").find(':');
    return colon != npos && colon > 0;
}

/// Resolves the "." and ".." segments of a path that begins with "/", never climbing above the root.
std::string without_dot_segments(std::string_view path)
{
    const std::vector<std::string_view> segments = split(path.substr(1), '/');
    std::vector<std::string_view> kept;
    for (const std::string_view segment : segments) {
        // A ".." with nothing left to remove fails both conditions and is dropped, which keeps the
        // path at the root.
        if (segment == ".." && !kept.empty())
            kept.pop_back();
        else if (segment != ".." && segment != ".")
            kept.push_back(segment);
    }
    // A final dot segment names a folder, so an empty segment is added for the closing slash:
    // "/a/b/.." becomes "/a/".
    if (is_one_of(segments.back(), {".", ".."}))
        kept.emplace_back();
    return "/" + join(kept, "/");
}

}  // namespace

std::string resolve_url(std::string_view base, std::string_view reference)
{
    reference = trimmed(reference);
    const std::size_t scheme_end = base.find(kSchemeSeparator);
    if (reference.empty() || scheme_end == npos || has_scheme(reference))
        return std::string(reference);

    if (reference.starts_with("//"))
        return concat({base.substr(0, scheme_end + 1), reference});
    if (reference.starts_with('#'))
        return concat({before_any(base, "#"), reference});
    if (reference.starts_with('?'))
        return concat({before_any(base, "?#"), reference});

    // The search starts behind "://" so that its slashes do not end the origin. Without a later
    // delimiter the whole base is the origin.
    const std::string_view origin =
        base.substr(0, base.find_first_of("/?#", scheme_end + kSchemeSeparator.size()));
    if (reference.starts_with('/'))
        return concat({origin, reference});

    const std::string_view path = before_any(base.substr(origin.size()), "?#");
    const std::string_view folder = path.empty() ? "/" : path.substr(0, path.rfind('/') + 1);
    return concat({origin, without_dot_segments(concat({folder, reference}))});
}

}  // namespace quorvel
