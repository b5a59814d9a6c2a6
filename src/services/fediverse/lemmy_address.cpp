/*
 * Converts between web addresses of Lemmy pages and "lemmy:" refs, and checks the host names that
 * refs are built on. The functions keep no state and report text that does not fit with an empty
 * string or false. Web addresses are recognised by their path alone, since an instance can have
 * any host.
 */
#include "services/fediverse/lemmy_address.h"

#include <algorithm>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {
namespace {

constexpr std::string_view kScheme = "lemmy:";

bool is_host_label(std::string_view label)
{
    constexpr std::size_t kLongest = 63;
    // A label may hold hyphens but not begin or end with one, which is what comparing it with its
    // trimmed self tests.
    return label.size() <= kLongest && trimmed(label, "-") == label &&
           consists_of(label, [](char c) { return is_ascii_alnum(c) || c == '-'; });
}

}  // namespace

bool is_lemmy_ref(std::string_view text)
{
    const auto rest = strip_prefix_ci(trimmed(text), kScheme);
    return rest && !rest->empty() && !rest->starts_with('/');
}

bool is_lemmy_url(std::string_view url)
{
    constexpr std::string_view kMarkers[] = {"/c/", "/post/", "/api/v3/", "/api/alpha/"};
    const auto web = web_url_parts(trimmed(url));
    return web && std::ranges::any_of(
                      kMarkers, [&](std::string_view marker) { return contains_ci(web->path, marker); });
}

std::string lemmy_ref_from_url(std::string_view url)
{
    trim_ascii(url);
    if (!is_lemmy_url(url))
        return {};
    const UrlParts web = *web_url_parts(url);
    // Runs from the path to the end of the whole address, so a query survives: "/c/books?page=2"
    // on A.example gives "lemmy:a.example/c/books?page=2".
    const std::string_view rest(web.path.begin(), url.end());
    return contains(rest, "api/v3/") ? std::string() : concat({kScheme, ascii_lower(web.host), rest});
}

std::string lemmy_web_url(std::string_view text)
{
    if (!is_lemmy_ref(text))
        return {};
    // Cutting by length works for any spelling of the scheme, which is_lemmy_ref matches without
    // regard to case.
    std::string_view path = trimmed(text).substr(kScheme.size());
    const std::string_view host = take_until(path, '/');
    return concat({"https://", host, "/", path.starts_with("api/") ? "" : path});
}

std::string lemmy_alpha_api_url(std::string_view url)
{
    const auto halves = split_once(url, "/api/v3/");
    return halves ? concat({halves->before, "/api/alpha/", halves->after}) : std::string(url);
}

std::string lemmy_instance_host(std::string_view text)
{
    constexpr std::size_t kShortest = 4;
    constexpr std::size_t kLongest = 253;
    // The scheme may be left out, but one other than http or https is refused.
    if (!consume_prefix(text, "https://") && !consume_prefix(text, "http://") && contains(text, "://"))
        return {};
    const std::string_view host = before_any(text, "/?#");
    const bool numeric = consists_of(host, [](char c) { return is_ascii_digit(c) || c == '.'; });
    if (host.size() < kShortest || host.size() > kLongest || !contains(host, '.') || numeric)
        return {};
    return std::ranges::all_of(split(host, '.'), is_host_label) ? ascii_lower(host) : std::string();
}

std::string lemmy_query_escape(std::string_view text)
{
    return percent_encode_component(text);
}

}  // namespace quorvel
