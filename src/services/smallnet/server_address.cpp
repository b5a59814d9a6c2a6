/*
 * Holds the address handling that the small protocols share. A `Scheme` supplies the prefix and
 * default port; parsing strips the prefix and fragment and reads the server, and `origin` writes
 * the server back in normal form.
 */
#include "services/smallnet/server_address.h"

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel::smallnet {

std::optional<ServerAddress> parse_authority(std::string_view authority, const Scheme& scheme,
                                             HostLiterals literals)
{
    std::string_view host = authority;
    std::string_view port;
    if (literals == HostLiterals::Bracketed && consume_prefix(authority, "[")) {
        // For [::1]:70 the host is ::1 and the port 70. Without a closing bracket both halves are
        // empty, so the address is rejected below.
        const auto literal = split_once(authority, ']').value_or(TextHalves{});
        host = literal.before;
        port = strip_prefix(literal.after, ":").value_or("");
    } else if (const auto halves = split_last(authority, ':'); halves && all_digits(halves->after)) {
        host = halves->before;
        port = halves->after;
    }
    if (host.empty())
        return std::nullopt;
    // An absent port or one of zero falls back to the scheme's default.
    const int number = leading_int(port);
    return ServerAddress{.host = std::string(host), .port = number >= 1 ? number : scheme.default_port};
}

std::optional<ServerAddress> parse_server_address(std::string_view text, const Scheme& scheme)
{
    if (!consume_prefix_ci(text, scheme.prefix))
        return std::nullopt;
    text = without_fragment(text);
    auto address = parse_authority(take_while(text, [](char c) { return !is_one_of(c, "/?"); }), scheme);
    // `rest` is a view into the caller's text and must not outlive it. It is empty or begins with
    // a slash or question mark.
    if (address)
        address->rest = text;
    return address;
}

std::string origin(const Scheme& scheme, std::string_view host, int port)
{
    // A colon in the host marks an IPv6 literal, whose brackets were dropped in parsing and are
    // needed again before a port.
    std::string text =
        contains(host, ':') ? concat({scheme.prefix, "[", host, "]"}) : concat({scheme.prefix, host});
    if (port != scheme.default_port)
        text += ":" + std::to_string(port);
    return text;
}

bool is_absolute_link(std::string_view link)
{
    return url_parts(link) || link.starts_with("mailto:");
}

std::string_view directory_of(std::string_view path)
{
    // Cuts off what follows the last slash: /a/b gives /a/.
    return path.substr(0, path.size() - after_last(path, '/').size());
}

}  // namespace quorvel::smallnet
