/*
 * Converts between short references, "threads:" and "activitypub:", and web addresses.
 * `parse_federated_ref` reads a reference into a kind and a value, and `federated_web_url` turns
 * that into an address; the other two conversions make a reference from an address and give an
 * empty string when it does not fit. References to Threads pass through `threads_page` in both
 * directions, so the same rules hold for reading and making them.
 */
#include "services/fediverse/federated_address.h"

#include <algorithm>

#include "foundation/http_url.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "foundation/utf8.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

std::optional<FederatedRef> threads_page(std::string_view page)
{
    constexpr std::size_t kLongestQuery = 256;
    if (const auto handle = strip_prefix(page, "@"); handle && is_threads_handle(*handle))
        return FederatedRef{FederatedKind::ThreadsProfile, std::string(*handle)};
    // The query must stand alone. This looks at the encoded text, so a raw '&' is refused while
    // "%26" passes and becomes part of the words.
    if (!consume_prefix(page, "search?q=") || page.find_first_of("#&") != page.npos)
        return std::nullopt;
    const std::string words = percent_decode(page);
    // The limit of 256 counts decoded bytes, so "%20" counts as one. Control characters are also
    // looked for after decoding, or "%0A" would slip through.
    if (words.empty() || words.size() > kLongestQuery || !is_valid_utf8(words) ||
        std::ranges::any_of(words, is_ascii_control))
        return std::nullopt;
    return FederatedRef{FederatedKind::ThreadsSearch, words};
}

}  // namespace

std::optional<FederatedRef> parse_federated_ref(std::string_view text)
{
    trim_ascii(text);
    if (consume_prefix_ci(text, "threads:"))
        return threads_page(text);
    if (!consume_prefix_ci(text, "activitypub:") || contains(text, '#'))
        return std::nullopt;
    // The scheme is not part of the reference; https is put back here, and the whole must then
    // parse as a web address.
    const FederatedRef object{FederatedKind::ActivityPub, concat({"https://", text})};
    return parse_http_url(object.value) ? std::optional(object) : std::nullopt;
}

std::string federated_web_url(const FederatedRef& ref)
{
    if (ref.kind == FederatedKind::ActivityPub)
        return ref.value;
    // Search words are stored decoded and must be encoded again; a handle has no characters that
    // need it.
    const std::string page = ref.kind == FederatedKind::ThreadsProfile
                                 ? "@" + ref.value
                                 : "search?q=" + forum::url_encode(ref.value);
    return concat({"https://www.", hosts::kThreads, "/", page});
}

std::string activitypub_ref(std::string_view url)
{
    const auto object = parse_http_url(url);
    return object && object->secure ? "activitypub:" + object->authority + object->target : std::string();
}

std::string threads_ref_from_web_url(std::string_view url)
{
    const auto web = web_url_parts(trimmed(url));
    if (!web || !is_one_of_ci(without_www(web->host), {hosts::kThreads, hosts::kThreadsFormer}))
        return {};
    std::string page(trimmed(web->path, "/"));
    // The search page is rebuilt from `q` alone, so other parameters are lost. Without `q` the
    // words are empty and the check below refuses the page.
    if (page == "search")
        page += "?q=" + forum::url_encode(query_value(web->query, "q").value_or(""));
    return threads_page(page) ? "threads:" + page : std::string();
}

bool is_threads_handle(std::string_view text)
{
    constexpr std::size_t kLongest = 30;
    // "." and ".." consist of permitted characters and need a refusal of their own.
    return text.size() <= kLongest && !is_one_of(text, {".", ".."}) &&
           consists_of(text, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "_."); });
}

}  // namespace quorvel
