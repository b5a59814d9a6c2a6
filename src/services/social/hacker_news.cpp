/*
 * Recognizes Hacker News web addresses, turns them into "hn:" references and back, and builds the
 * service bar and comment text for such pages. Everything that has to judge an address goes
 * through parse_hn_url, so the reference and the bar accept the same set of pages. The table of
 * lists serves both directions: its paths identify a list in an address and give the bar its
 * links.
 */
#include "services/social/hacker_news.h"

#include <algorithm>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "import/html/fragment_import.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

constexpr std::string_view kScheme = "hn:";

struct List {
    std::string_view key;
    std::string_view label;
    std::string_view path;
};

constexpr List kLists[] = {
    {"top", "Top", "news"},   {"new", "New", "newest"},    {"best", "Best", "best"},
    {"ask", "Ask HN", "ask"}, {"show", "Show HN", "show"},
};

std::string web_page(std::string_view path)
{
    return concat({"https://", hosts::kHackerNews, "/", path});
}

}  // namespace

std::optional<HnPage> parse_hn_url(std::string_view address)
{
    const auto url = web_url_parts(trimmed(address));
    if (!url || !equals_ci(url->authority, hosts::kHackerNews))
        return std::nullopt;
    // An address with no path, or just "/", counts as "news", the path of the first list, so the
    // bare host opens Top.
    const std::string_view path = first_nonempty({strip_prefix(url->path, "/").value_or(""), "news"});
    const std::string_view id = raw_query_value(url->query, "id");
    // The list is matched on its path but reported by its key: "newest?p=3" gives list "new", page
    // 3. A missing, zero or negative "p" becomes page 1.
    if (const List* list = std::ranges::find(kLists, path, &List::path); list != std::end(kLists))
        return HnPage{.list = std::string(list->key),
                      .page = std::max(leading_int(raw_query_value(url->query, "p")), 1)};
    // Zero and negative numbers are refused, because 0 in HnPage::item means that no item is set.
    if (const auto item = leading_int<std::int64_t>(id); path == "item" && item > 0)
        return HnPage{.item = item};
    if (path == "user" && consists_of(id, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-._"); }))
        return HnPage{.user = std::string(id)};
    return std::nullopt;
}

bool is_hn_url(std::string_view address)
{
    return parse_hn_url(address).has_value();
}

bool is_hn_ref(std::string_view text)
{
    return starts_with_ci(trimmed(text), kScheme);
}

std::string hn_ref_from_url(std::string_view address)
{
    // The second parse may be dereferenced because is_hn_url has just parsed the same trimmed
    // address. The target is used rather than the path since it keeps the query: "/item?id=1"
    // becomes "hn:item?id=1".
    return is_hn_url(address) ? concat({kScheme, trimmed_left(web_url_parts(trimmed(address))->target, "/")})
                              : std::string();
}

std::string hn_web_url(std::string_view text)
{
    const auto path = strip_prefix_ci(trimmed(text), kScheme);
    return path ? web_page(*path) : std::string();
}

std::optional<ServiceBar> hn_service_bar(std::string_view address)
{
    const auto page = parse_hn_url(address);
    if (!page)
        return std::nullopt;
    ServiceRow row;
    // On an item or user page the list is empty and equals no key, so no link is marked as
    // current.
    for (const List& list : kLists)
        row.links.push_back({std::string(list.label), web_page(list.path), list.key == page->list});
    return ServiceBar{"hn", "Hacker News", web_page("news"), 0xFF6600, {row}};
}

void hn_append_html(Document& doc, NodeId parent, std::string_view html)
{
    // Relative links in the text are resolved against the root of the site.
    html_append_blocks(doc, parent, html, {.base_url = web_page({}), .gt_quotes = true});
}

}  // namespace quorvel
