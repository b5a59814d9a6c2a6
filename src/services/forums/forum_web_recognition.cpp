/*
 * Turns the web address of a forum page into the text of a ref. forum_ref_from_web_url cuts the
 * address into a WebPage, recognise picks one function by host, and that function maps path, query
 * and fragment to a ForumRef, or answers nullopt for a page it does not know. Digg is handled
 * apart and answers its text directly. Different spellings of one page are brought to the same
 * ref, and an anchor that names a post or comment takes the form "id:" plus its id.
 */
#include <optional>
#include <string>
#include <vector>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/digg_addresses.h"
#include "services/forums/forum_web_address.h"

namespace quorvel {
namespace {

// Holds only views, so it must not outlive the address it was cut from. Code below may index past
// the end, since a segment that is not there reads as empty text.
struct WebPage {
    std::string_view path;  ///< Without slashes at its ends.
    std::vector<std::string_view> segments;
    std::string_view query;
    std::string_view fragment;

    /// A segment; empty beyond the last.
    std::string_view operator[](std::size_t index) const
    {
        return index < segments.size() ? segments[index] : "";
    }
    std::size_t depth() const { return segments.size(); }
    int number() const { return forum::page_number(raw_query_value(query, "page")); }
};

using Recognised = std::optional<ForumRef>;

ForumRef page_at(ForumSite site, std::initializer_list<std::string_view> segments,
                 std::string_view fragment = {})
{
    return {.site = site, .path = join(segments, "/"), .fragment = std::string(fragment)};
}

ForumRef search_for(ForumSite site, std::string_view encoded_words)
{
    return {.site = site, .path = "search", .query = form_decode(encoded_words)};
}

bool is_slug(std::string_view text)
{
    return consists_of(text, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-_"); });
}

/// Removes a final "page/N" from the path, and answers N.
std::optional<int> take_page_suffix(std::string_view& path)
{
    // For "newest/page/3" this leaves "newest" and answers 3. For "page/3" there is no further
    // slash to split at, so the path becomes empty, which stands for the front page. A path
    // without the suffix is left untouched.
    const auto last = split_last(path, '/');
    if (!last || !all_digits(last->after) || after_last(last->before, '/') != "page")
        return std::nullopt;
    path = split_last(last->before, '/').value_or(TextHalves{}).before;
    return forum::page_number(last->after);
}

Recognised lobsters_page(const WebPage& web)
{
    std::string_view path = web.path;
    // The ".json" goes first, since in "newest/page/2.json" it would hide the page number. A
    // number in the path wins over one in the query.
    consume_suffix(path, ".json");
    const int page = take_page_suffix(path).value_or(web.number());

    ForumRef ref = page_at(ForumSite::Lobsters, {path}, web.fragment);
    ref.page = page;
    const auto segments = split(path, '/');
    // A lone "~" names nobody; it fails this test and is refused at the end of the chain below.
    const bool is_user = path.starts_with('~') && segments[0].size() > 1;
    if (path == "hottest")
        ref.path.clear();
    else if (segments[0] == "s" && segments.size() > 1)
        ref.path = concat({"s/", segments[1]});
    else if (is_user && segments.size() == 1)
        ref.path += "/stories";
    else if (!is_user && !is_one_of(segments[0], {"s", "t"}) &&
             !is_one_of(path, {"", "newest", "active", "recent"}))
        return std::nullopt;
    return ref;
}

Recognised fourchan_page(const WebPage& web)
{
    if (web[1] == "thread" && all_digits(web[2])) {
        // An anchor such as "p123" names a post and becomes "id:123"; another anchor is kept as it
        // is.
        const bool names_post = web.fragment.starts_with('p') && all_digits(web.fragment.substr(1));
        return page_at(ForumSite::FourChan, {web[0], "thread", web[2]},
                       names_post ? concat({"id:", web.fragment.substr(1)}) : std::string(web.fragment));
    }
    // "g", "g/catalog" and "g/2" all lead to the board "g"; the page number is dropped.
    if (web.depth() == 1 || web[1] == "catalog" || all_digits(web[1]))
        return page_at(ForumSite::FourChan, {web[0]});
    return std::nullopt;
}

bool is_stack_exchange_community(std::string_view host)
{
    // The bare domain does not count as lying below itself, so it is a community only if it is
    // listed among the own domains, which are tested first.
    const auto lies_below = [host](std::string_view domain) {
        return host != domain && host_in_domain(host, domain);
    };
    return is_one_of(host, hosts::kStackExchangeOwnDomains) ||
           ((lies_below(hosts::kStackOverflow) || lies_below(hosts::kStackExchange)) &&
            !is_one_of(host, hosts::kStackExchangeServices));
}

Recognised stack_exchange_page(const WebPage& web, std::string_view host)
{
    ForumRef ref{.site = ForumSite::StackExchange,
                 .host = std::string(host),
                 .page = web.number(),
                 .fragment = std::string(web.fragment)};
    if (is_one_of(web[0], {"questions", "q"}) && all_digits(web[1])) {
        ref.path = concat({"questions/", web[1]});
        // The number in the query counts pages of answers here, not of a list, so it is reset.
        ref.page = 1;
        // Both "questions/12/title/34" and "questions/12/title#34" name answer 34 and give the
        // fragment "id:34". Behind the short "q" form the fragment stays unchanged.
        const std::string_view answer = all_digits(web[3]) ? web[3] : web.fragment;
        if (web[0] == "questions" && all_digits(answer))
            ref.fragment = concat({"id:", answer});
    } else if (web.depth() == 3 && web[0] == "questions" && web[1] == "tagged") {
        ref.path = web.path;
    } else if (web[0] == "users" && all_digits(web[1])) {
        ref.path = concat({"users/", web[1]});
        ref.fragment.clear();
    } else if (!is_one_of(web.path, {"", "questions"})) {
        return std::nullopt;
    }
    return ref;
}

Recognised lesswrong_page(const WebPage& web)
{
    constexpr ForumSite kSite = ForumSite::LessWrong;
    if (is_one_of(web.path, {"", "quicktakes"}))
        return page_at(kSite, {web.path});
    if (web.path == "search")
        return search_for(kSite, raw_query_value(web.query, "query"));
    // The pages below all carry a name or id in the second segment, so one test here covers them.
    if (!is_slug(web[1]))
        return std::nullopt;
    if (web[0] == "posts") {
        const std::string_view comment = raw_query_value(web.query, "commentId");
        ForumRef ref = page_at(kSite, {"posts", web[1]}, is_slug(comment) ? concat({"id:", comment}) : "");
        if (is_slug(web[2]))
            append_separated(ref.path, "/", web[2]);
        return ref;
    }
    // Wiki pages and tags share the form "w/NAME", so an address with "tag" gives the same ref as
    // one with "w".
    if (web.depth() == 2 && is_one_of(web[0], {"users", "w", "tag"}))
        return page_at(kSite, {web[0] == "users" ? "users" : "w", web[1]});
    return std::nullopt;
}

Recognised x_page(const WebPage& web)
{
    ForumRef ref;
    if (web[1] == "status")
        ref = page_at(ForumSite::X, {web[0], "status", web[2]});
    else if (web[0] == "i" && web[1] == "web" && web[2] == "status")
        ref = page_at(ForumSite::X, {"i", "status", web[3]});
    else if (web.depth() == 1 ||
             (web.depth() == 2 && is_one_of(web[1], {"with_replies", "media", "highlights"})))
        ref = page_at(ForumSite::X, {web[0]});
    // The branches only rearrange segments and check no names or numbers. x_path_ok judges the
    // result, also the empty path that is left when no branch applies.
    return forum::x_path_ok(ref.path) ? Recognised(ref) : std::nullopt;
}

Recognised bluesky_page(const WebPage& web)
{
    constexpr ForumSite kSite = ForumSite::Bluesky;
    if (web.path.empty())
        return page_at(kSite, {forum::bsky_default_feed()}, web.fragment);
    // A search without words is not taken here, matches nothing below and so ends as unrecognised.
    if (const auto words = raw_query_value(web.query, "q"); web.path == "search" && !words.empty())
        return search_for(kSite, words);
    if (web.depth() == 2 && web[0] == "profile")
        return page_at(kSite, {web[1]}, web.fragment);
    // Decoding before encoding gives a tag one spelling, however the address had escaped it.
    if (web.depth() == 2 && web[0] == "hashtag")
        return page_at(kSite, {"hashtag", forum::url_encode(percent_decode(web[1]))}, web.fragment);
    if (web.depth() == 4 && web[0] == "profile" && is_one_of(web[2], {"post", "feed"}))
        return page_at(kSite, {web[1], web[2], web[3]}, web.fragment);
    return std::nullopt;
}

Recognised recognise(std::string_view host, const WebPage& web)
{
    const std::string_view bare = without_www(host);
    if (bare == hosts::kLobsters)
        return lobsters_page(web);
    if (is_one_of(host, {hosts::kFourChanBoards, hosts::kFourChanOldBoards}))
        return fourchan_page(web);
    if (is_stack_exchange_community(bare))
        return stack_exchange_page(web, bare);
    if (bare == hosts::kLessWrong)
        return lesswrong_page(web);
    if (is_one_of(strip_prefix(host, "mobile.").value_or(bare), {hosts::kX, hosts::kXFormer}))
        return x_page(web);
    if (bare == hosts::kBluesky)
        return bluesky_page(web);
    return std::nullopt;
}

}  // namespace

std::string forum_ref_from_web_url(std::string_view url)
{
    const auto parts = web_url_parts(trimmed(url));
    // An address with a user name or password before the host is refused, as a ref has no place
    // for it.
    if (!parts || !parts->user_info.empty())
        return {};
    const std::string host = ascii_lower(parts->host);
    WebPage web{.path = trimmed(parts->path, "/"), .query = parts->query, .fragment = parts->fragment};
    // For the root of a site the list stays empty, so that depth() is 0 there.
    if (!web.path.empty())
        web.segments = split(web.path, '/');

    if (without_www(host) == hosts::kDigg)
        return forum::digg_ref_from_web(web.path, raw_query_value(web.query, "filter"));
    const Recognised ref = recognise(host, web);
    return ref ? forum_ref_string(*ref) : std::string();
}

}  // namespace quorvel
