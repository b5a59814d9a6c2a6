/*
 * Reads news and nntp addresses into an NntpRef and prints them back, and builds links to groups,
 * articles, parent levels and the navigation bar. Parsing splits the text from left to right,
 * settles server and path, and fills in a default host last. The link builders start from an
 * existing ref and pass through on_server_of, so a link stays on the server and the TLS setting of
 * the page it came from.
 */
#include "services/usenet/nntp_address.h"

#include <algorithm>
#include <limits>

#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"
#include "services/usenet/mail_text.h"

namespace quorvel {
namespace {

using Kind = NntpRef::Kind;

// The usual NNTP ports. Parsing starts from this value and server_label hides it, so both must
// agree.
constexpr int usual_port(bool tls)
{
    return tls ? 563 : 119;
}

bool read_authority(NntpRef& ref, std::string_view authority)
{
    constexpr int kHighestPort = 65535;
    // User data before "@" is dropped. What follows the last colon counts as a port if it is all
    // digits; otherwise it stays part of the host. An empty host fails, and so does a port such as
    // 0 or 70000.
    std::string_view host = after_last(authority, '@');
    if (const auto halves = split_last(host, ':'); halves && all_digits(halves->after)) {
        host = halves->before;
        ref.port = leading_int(halves->after);
    }
    ref.host = ascii_lower(host);
    return !host.empty() && ref.port >= 1 && ref.port <= kHighestPort;
}

bool read_path(NntpRef& ref, std::string_view path)
{
    // The order of the tests decides the kind: "a@b" is a message id even if it holds a slash,
    // "comp.*" a pattern, "comp.lang.c/12" an article and "comp.lang.c" a group.
    if (contains(path, '@')) {
        ref.kind = Kind::MessageId;
        ref.message_id = strip_brackets(path);
        return ref.message_id.find_first_of(" \t\r\n<>") == path.npos;
    }
    if (path.empty() || path.find_first_of("*?[") != path.npos) {
        ref.pattern = path;
        return true;
    }
    ref.kind = contains(path, '/') ? Kind::Article : Kind::Group;
    ref.group = take_until(path, '/');
    // A number that does not parse becomes 0, which the check below refuses for an article.
    ref.article = parse_digits<std::int64_t>(path).value_or(0);
    return !ref.group.empty() && ref.group.find_first_of(kXmlSpaces) == path.npos &&
           (ref.kind == Kind::Group || ref.article >= 1);
}

std::string percent_encode(std::string_view text)
{
    return percent_encode_component(text, "!$&'()*+,;=:@");
}

std::string printed_path(const NntpRef& ref)
{
    switch (ref.kind) {
    case Kind::Groups: return percent_encode(ref.pattern);
    case Kind::Group:
        // Page 1 is left out, so the first page of a group has a single address.
        return percent_encode(ref.group) + (ref.page > 1 ? "?page=" + std::to_string(ref.page) : "");
    case Kind::Article: return percent_encode(ref.group) + "/" + std::to_string(ref.article);
    case Kind::MessageId: break;
    }
    return percent_encode(ref.message_id);
}

// Takes the ref by value and overwrites its server fields, so callers fill in just the kind and
// what belongs to it.
std::string on_server_of(const NntpRef& base, NntpRef ref)
{
    ref.scheme = base.scheme;
    ref.host = base.host;
    ref.port = base.port;
    ref.tls = base.tls;
    return nntp_url_string(ref);
}

std::string_view without_wildcard(std::string_view name)
{
    return strip_suffix(name, ".*").value_or(name);
}

// "comp.lang.c" gives "comp.lang.*", and that gives "comp.*". A name without a dot gives an empty
// pattern, which stands for the whole list.
std::string parent_hierarchy(std::string_view name)
{
    const auto halves = split_last(without_wildcard(name), '.');
    return halves ? concat({halves->before, ".*"}) : std::string();
}

}  // namespace

bool is_nntp_url(std::string_view text)
{
    // take_until moves `text` past the colon, so the second test sees the rest: a scheme with
    // nothing after it is refused.
    return is_one_of_ci(take_until(text, ':'), {"news", "nntp", "nntps", "snews"}) && !text.empty();
}

std::optional<NntpRef> parse_nntp_url(std::string_view text)
{
    if (!is_nntp_url(text))
        return std::nullopt;
    const std::string_view scheme = take_until(text, ':');
    // Each call takes the part before its mark and leaves the rest behind. The fragment has to
    // come off before the query is split, and at the end `text` holds the fragment and `query` the
    // fields.
    std::string_view query = take_until(text, '#');
    std::string_view path = take_until(query, '?');

    const bool tls = is_one_of_ci(scheme, {"nntps", "snews"});
    NntpRef ref{
        .scheme = ascii_lower(scheme), .port = usual_port(tls), .tls = tls, .fragment = std::string(text)};
    // A server after "//" is optional for news and snews but required for nntp and nntps.
    const bool server_fits = consume_prefix(path, "//") ? read_authority(ref, take_until(path, '/'))
                                                        : !starts_with_ci(scheme, "nntp");
    if (!server_fits || !read_path(ref, percent_decode(trimmed_right(path, "/"))))
        return std::nullopt;
    // Has to wait for read_path, since the name of the group picks the default host.
    if (ref.host.empty())
        ref.host =
            starts_with_any(ref.group, {"gmane.", "gwene."}) ? hosts::kNewsArchive : hosts::kNewsServer;
    for (const auto& [key, value] : query_fields(query)) {
        if (key == "page" && all_digits(value))
            ref.page = std::clamp(leading_int(value), 1, std::numeric_limits<int>::max() - 1);
    }
    return ref;
}

std::string nntp_url_string(const NntpRef& ref)
{
    // The scheme is chosen anew from TLS and kind, not taken from ref.scheme, so a parsed address
    // may print under another scheme.
    const std::string_view scheme = ref.tls ? "nntps" : ref.kind == Kind::Article ? "nntp" : "news";
    std::string url = concat({scheme, "://", server_label(ref), "/", printed_path(ref)});
    append_separated(url, "#", ref.fragment);
    return url;
}

std::string nntp_groups_url(const NntpRef& base, std::string_view pattern)
{
    return on_server_of(base, {.pattern = std::string(pattern)});
}

std::string nntp_group_url(const NntpRef& base, std::string_view group, int page)
{
    return on_server_of(base, {.kind = Kind::Group, .group = std::string(group), .page = page});
}

std::string nntp_article_url(const NntpRef& base, std::string_view group, std::int64_t number)
{
    return on_server_of(base, {.kind = Kind::Article,
                               .group = std::string(group),
                               .article = number,
                               .fragment = "id:" + std::to_string(number)});
}

std::string nntp_msgid_url(const NntpRef& base, std::string_view message_id)
{
    return on_server_of(base, {.kind = Kind::MessageId, .message_id = std::string(message_id)});
}

std::string nntp_up_url(const NntpRef& ref)
{
    if (ref.kind == Kind::Article)
        return nntp_group_url(ref, ref.group, 1);
    if (ref.kind == Kind::Groups && ref.pattern.empty())
        return {};
    // A message id has neither group nor pattern, so it leads up to the whole list.
    return nntp_groups_url(ref, parent_hierarchy(first_nonempty({ref.group, ref.pattern})));
}

std::string server_label(const NntpRef& ref)
{
    return ref.port == usual_port(ref.tls) ? ref.host : ref.host + ":" + std::to_string(ref.port);
}

ServiceBar nntp_service_bar(const NntpRef& ref)
{
    const std::string home = nntp_groups_url(ref, {});
    const bool is_list = ref.kind == Kind::Groups;
    const std::string name = is_list ? ref.pattern : ref.group;

    ServiceRow trail{.links = {{server_label(ref), home, is_list && name.empty()}}};
    // The wildcard is removed so that the loop stops one level short: "comp.lang.*" gives "comp.*"
    // here, and the full name is added once, after the loop.
    const std::string_view levels = without_wildcard(name);
    for (std::size_t dot = levels.find('.'); dot != levels.npos; dot = levels.find('.', dot + 1)) {
        const std::string hierarchy = concat({levels.substr(0, dot), ".*"});
        trail.links.push_back({hierarchy, nntp_groups_url(ref, hierarchy)});
    }
    // The last entry is flagged for a group or a list; under an article the group remains a step
    // above the page.
    if (!name.empty())
        trail.links.push_back({name, is_list ? "" : nntp_group_url(ref, name, 1), ref.kind != Kind::Article});
    return {"nntp:" + ref.host, "Usenet", home, 0x6B4FBB, {trail}};
}

}  // namespace quorvel
