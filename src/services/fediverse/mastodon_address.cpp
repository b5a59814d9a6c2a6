/*
 * Converts between Mastodon web addresses, "mastodon:" refs and the MastodonRef struct, for the
 * explore page, tags, accounts and single posts. Both text forms are read by page_at and written
 * by web_path, so these two must agree on the paths. Names are checked on the way in only; the
 * writers trust the struct they are given.
 */
#include "services/fediverse/mastodon_address.h"

#include "foundation/http_url.h"
#include "foundation/paths.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

std::optional<MastodonRef> page_at(std::string_view host, std::string_view path)
{
    MastodonRef ref{.host = ascii_lower(host)};
    // Makes "/explore/" and "/@reader/" the same pages as without the slash.
    consume_suffix(path, "/");
    if (path == "/explore") {
        ref.explore = true;
        return ref;
    }
    if (consume_prefix(path, "/tags/")) {
        // The check runs on the decoded tag, so an encoded "/" cannot slip into it. Lower case
        // gives "/tags/News" and "/tags/news" one ref.
        ref.tag = ascii_lower(percent_decode(path));
        return mastodon::tag_name(ref.tag) ? std::optional(ref) : std::nullopt;
    }
    if (!consume_prefix(path, "/@"))
        return std::nullopt;
    const auto status = split_once(path, '/');
    if (status && !all_digits(status->after))
        return std::nullopt;
    ref.account = status ? status->before : path;
    ref.status_id = status ? status->after : "";
    return mastodon::account_name(ref.account) ? std::optional(ref) : std::nullopt;
}

std::string web_path(const MastodonRef& ref)
{
    // A ref stands for one page: explore goes before a tag, and a tag before an account.
    if (ref.explore)
        return "/explore";
    if (!ref.tag.empty())
        return "/tags/" + forum::url_encode(ref.tag);
    std::string path = "/@" + ref.account;
    append_separated(path, "/", ref.status_id);
    return path;
}

}  // namespace

std::optional<MastodonRef> parse_mastodon_ref(std::string_view text)
{
    const auto rest = strip_prefix_ci(trimmed(text), "mastodon:");
    // The scheme is swapped for https so that the parser for web addresses can split host and
    // path.
    const auto url = rest ? parse_http_url(concat({"https://", *rest})) : std::nullopt;
    return url ? page_at(url->authority, url->target) : std::nullopt;
}

std::string mastodon_ref_string(const MastodonRef& ref)
{
    return "mastodon:" + ref.host + web_path(ref);
}

std::string mastodon_web_url(const MastodonRef& ref)
{
    return "https://" + ref.host + web_path(ref);
}

std::string mastodon_ref_from_web_url(std::string_view url, bool any_host)
{
    const auto web = parse_http_url(trimmed(url));
    // Other sites use "/@name" paths too, so without any_host the host must be a known instance.
    if (!web || !(any_host || is_one_of_ci(web->authority, hosts::kMastodonInstances)))
        return {};
    // A feed has to be refused here: dots are allowed in names, so "/@reader.rss" would pass as an
    // account called "reader.rss".
    const std::string_view path = before_any(web->target, "?");
    const auto ref = path_ends_with_ci(path, ".rss") ? std::nullopt : page_at(web->authority, path);
    return ref ? mastodon_ref_string(*ref) : std::string();
}

bool mastodon::account_name(std::string_view text)
{
    const auto remote = split_once(text, '@');
    const std::string_view name = remote ? remote->before : text;
    // "." and ".." consist of allowed characters but have a special meaning as path segments.
    if (!consists_of(name, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "_.-"); }) ||
        is_one_of(name, {".", ".."}))
        return false;
    // The part after the "@" is optional, but if present it must look like a host, with no dot at
    // either end.
    return !remote ||
           (consists_of(remote->after, [](char c) { return is_ascii_alnum(c) || is_one_of(c, ".-"); }) &&
            trimmed(remote->after, ".") == remote->after);
}

bool mastodon::tag_name(std::string_view text)
{
    // Every non-ASCII byte is let through, to allow tags in any script, so the text must be valid
    // UTF-8 as a whole.
    return is_valid_utf8(text) &&
           consists_of(text, [](char c) { return is_ascii_alnum(c) || c == '_' || !is_ascii(c); });
}

}  // namespace quorvel
