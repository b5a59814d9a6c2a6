/*
 * Splits Gopher addresses into their parts, puts them together again and resolves links against
 * them. The first character after the server's slash is the item type, and what follows is the
 * selector. Parsing decodes the parts and then writes the address anew from them, so `url` has one
 * form however the input was spelled. A relative link ends in that same writer.
 */
#include "services/smallnet/gopher_address.h"

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/smallnet/server_address.h"
#include "services/smallnet/smallnet_address.h"

namespace quorvel {
namespace {

using namespace smallnet;

constexpr Scheme kGopher{"gopher://", 70};
constexpr char kSearchType = '7';

/// A search follows the selector after a "?" or, as it is sent, after a tab.
void read_selector(GopherUrl& item, std::string_view raw)
{
    const bool is_search = item.type == kSearchType;
    // For a search, `take_until` also moves `raw` past the question mark, leaving the search alone
    // in it. Both /7/find?cats and /7/find%09cats give the selector /find and the search cats.
    const std::string decoded = percent_decode(is_search ? take_until(raw, '?') : raw);
    std::string_view fields = decoded;
    item.selector = take_until(fields, '\t');
    if (is_search)
        item.search = raw.empty() ? std::string(before_any(fields, "\t")) : percent_decode(raw);
}

std::string normalised(std::string_view address)
{
    // An address that does not parse becomes the empty string, the `url` of a default item.
    return parse_gopher_url(address).value_or(GopherUrl{}).url;
}

}  // namespace

bool is_gopher_url(std::string_view text)
{
    return starts_with_ci(text, kGopher.prefix);
}

std::optional<GopherUrl> parse_gopher_url(std::string_view text)
{
    const auto address = parse_server_address(text, kGopher);
    if (!address)
        return std::nullopt;
    GopherUrl item{.host = address->host, .port = address->port};
    if (const auto path = strip_prefix(address->rest, "/"); path && !path->empty()) {
        item.type = path->front();
        read_selector(item, path->substr(1));
    }
    item.url = gopher_url_string(item);
    return item;
}

std::string gopher_url_string(const GopherUrl& item)
{
    std::string url =
        origin(kGopher, item.host, item.port) + '/' + item.type + percent_encode_path(item.selector);
    append_separated(url, "?", percent_encode_path(item.search));
    return url;
}

std::string resolve_gopher_url(std::string_view base, std::string_view link)
{
    if (link.empty() || is_absolute_link(link))
        return std::string(link.empty() ? base : link);
    auto page = parse_gopher_url(base);
    if (!page)
        return {};
    // Otherwise the page's old search would end up in the addresses built from its selector below.
    page->search.clear();
    if (link.starts_with('/'))
        return normalised(concat({origin(kGopher, page->host, page->port), link}));
    if (link.starts_with('?'))
        return normalised(concat({gopher_url_string(*page), link}));
    // The page's item type stays: from /0/docs/a.txt the link b.txt leads to /0/docs/b.txt.
    page->selector = concat({directory_of(page->selector), percent_decode(without_fragment(link))});
    return gopher_url_string(*page);
}

}  // namespace quorvel
