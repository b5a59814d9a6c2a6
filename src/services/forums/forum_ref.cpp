/*
 * Converts between the text of a ref and its ForumRef. The table of sites drives both directions:
 * parsing finds the scheme in it and then reads host, path, keys and fragment, while printing puts
 * them back in a fixed order. The builders at the end fill or change a ForumRef and print it with
 * forum_ref_string(), so the refs they answer are in canonical form.
 */
#include "services/forums/forum_ref.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/digg_addresses.h"

namespace quorvel {
namespace {

struct Site {
    ForumSite site;
    std::string_view scheme;
    // Whether the text after the scheme begins with a host rather than with the path.
    bool has_host;
    const char* name;
};

// The rows must stand in the order of ForumSite, because site_of() uses the enumerator as an
// index.
constexpr Site kSites[] = {
    {ForumSite::Discourse, "discourse:", true, "Discourse"},
    {ForumSite::Lobsters, "lobsters:", false, "Lobsters"},
    {ForumSite::FourChan, "fourchan:", false, "4chan"},
    {ForumSite::StackExchange, "stackexchange:", true, "Stack Exchange"},
    {ForumSite::Bluesky, "bsky:", false, "Bluesky"},
    {ForumSite::Flarum, "flarum:", true, "Flarum"},
    {ForumSite::LessWrong, "lesswrong:", false, "LessWrong"},
    {ForumSite::Digg, "digg:", false, "Digg"},
    {ForumSite::X, "twitter:", false, "X"},
};

/// The pages of X that look like the profile of someone.
constexpr std::string_view kReserved[] = {
    "home",   "explore", "search",   "i",       "settings", "messages",   "notifications", "hashtag",
    "intent", "share",   "login",    "logout",  "signup",   "tos",        "privacy",       "compose",
    "jobs",   "about",   "download", "account", "lists",    "communities"};

const Site& site_of(ForumSite site)
{
    return kSites[static_cast<std::size_t>(site)];
}

bool is_host(std::string_view host)
{
    // The colon admits a port, as in "localhost:8080".
    return consists_of(host, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-.:"); }) &&
           !is_one_of(host.front(), "-.");
}

bool is_cursor(std::string_view cursor)
{
    // The cursor is kept percent-encoded, hence the "%". Characters that would end it in a ref,
    // such as "&" and "#", do not pass, so it can be printed back as it is.
    return consists_of(cursor, [](char c) { return is_url_unreserved(c) || is_one_of(c, "%:"); });
}

void read_path_and_keys(ForumRef& ref, std::string_view rest)
{
    // take_until() removes what it answers from `rest`, which is left with the fragment. This
    // comes first, so that a "?" within the fragment does not start the keys.
    const std::string_view target = take_until(rest, '#');
    const auto [path, keys] = split_once(target, '?').value_or(TextHalves{target, {}});
    ref.path = trimmed(path, "/");
    ref.fragment = rest;
    ref.page = forum::page_number(raw_query_value(keys, "page"));
    ref.query = form_decode(raw_query_value(keys, "query"));
    if (const std::string_view cursor = raw_query_value(keys, "cursor"); is_cursor(cursor))
        ref.cursor = cursor;
}

// The order is fixed and page 1 is left out, so equal refs give equal text: the words "cats" on
// page 2 give "query=cats&page=2".
std::string printed_keys(const ForumRef& ref)
{
    std::string keys;
    if (!ref.query.empty())
        append_separated(keys, "&", "query=" + forum::url_encode(ref.query));
    if (ref.page > 1)
        append_separated(keys, "&", "page=" + std::to_string(ref.page));
    if (!ref.cursor.empty()) {
        // Decoding and encoding again gives a Digg cursor one spelling, however its characters
        // were escaped.
        const bool normalised = ref.site == ForumSite::Digg;
        append_separated(
            keys, "&", "cursor=" + (normalised ? forum::url_encode(percent_decode(ref.cursor)) : ref.cursor));
    }
    return keys;
}

}  // namespace

std::optional<ForumRef> parse_forum_ref(std::string_view text)
{
    trim_ascii(text);
    const Site* site =
        std::ranges::find_if(kSites, [&](const Site& s) { return starts_with_ci(text, s.scheme); });
    if (site == std::end(kSites))
        return std::nullopt;
    text.remove_prefix(site->scheme.size());

    ForumRef ref{.site = site->site};
    if (site->has_host) {
        // From "flarum:Forum.Example/d/12" this takes off the host and stores "forum.example", so
        // refs that differ only in the case of the host compare equal. The path still has its
        // leading slash, which read_path_and_keys() trims.
        ref.host = ascii_lower(take_while(text, [](char c) { return !is_one_of(c, "/?#"); }));
        if (!is_host(ref.host))
            return std::nullopt;
    }
    read_path_and_keys(ref, text);

    // Filled in here so that "bsky:" and the full path of the feed parse to the same ref.
    if (ref.site == ForumSite::Bluesky && ref.path.empty())
        ref.path = forum::bsky_default_feed();
    if (ref.site == ForumSite::Digg && !forum::digg_ref_ok(ref))
        return std::nullopt;
    if (ref.site == ForumSite::X && !forum::x_path_ok(ref.path))
        return std::nullopt;
    return ref;
}

bool is_forum_ref(std::string_view text)
{
    return parse_forum_ref(text).has_value();
}

std::string forum_ref_string(const ForumRef& ref)
{
    const Site& site = site_of(ref.site);
    std::string text(site.scheme);
    if (site.has_host)
        append_separated(text += ref.host, "/", ref.path);
    else
        text += ref.path;
    // A board alone is written with a closing slash, so the path "g" prints as "fourchan:g/".
    // Parsing takes the slash off again.
    if (ref.site == ForumSite::FourChan && !ref.path.empty() && !contains(ref.path, '/'))
        text += '/';
    append_separated(text, "?", printed_keys(ref));
    append_separated(text, "#", ref.fragment);
    return text;
}

const char* forum_site_name(ForumSite site)
{
    return site_of(site).name;
}

namespace forum {

std::string with_page(ForumRef ref, int page)
{
    // The cursor and the fragment belong to the page being left. The query stays, so that paging
    // through a search keeps its words.
    ref.page = page;
    ref.cursor.clear();
    ref.fragment.clear();
    return forum_ref_string(ref);
}

std::string site_ref(ForumSite site, std::string_view path, std::string_view fragment)
{
    return sibling_ref({.site = site}, path, fragment);
}

// Takes just the site and host from `shown`; its query and cursor do not carry over.
std::string sibling_ref(const ForumRef& shown, std::string_view path, std::string_view fragment, int page)
{
    return forum_ref_string({.site = shown.site,
                             .host = shown.host,
                             .path = std::string(path),
                             .page = page,
                             .fragment = std::string(fragment)});
}

int page_number(std::string_view text)
{
    // The upper bound leaves room for page + 1, and "0" becomes 1.
    return std::clamp(leading_int(text), 1, std::numeric_limits<int>::max() - 1);
}

std::string bsky_default_feed()
{
    return concat({hosts::kBluesky, "/feed/whats-hot"});
}

bool x_handle_ok(std::string_view handle)
{
    constexpr std::size_t kLongest = 15;
    // Reserved names have the form of a handle, so only the list can tell them apart, whatever
    // their case.
    return handle.size() <= kLongest &&
           consists_of(handle, [](char c) { return is_ascii_alnum(c) || c == '_'; }) &&
           !is_one_of_ci(handle, kReserved);
}

bool x_path_ok(std::string_view path)
{
    constexpr std::size_t kMostDigits = 20;
    const auto post = split_once(path, "/status/");
    if (!post)
        return x_handle_ok(path);
    // "i" is a reserved name and would fail x_handle_ok(), so it is let through here, where it
    // stands in place of the author.
    return (post->before == "i" || x_handle_ok(post->before)) && all_digits(post->after) &&
           post->after.size() <= kMostDigits;
}

}  // namespace forum
}  // namespace quorvel
