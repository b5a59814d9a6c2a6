/*
 * Parses the paths of Digg pages and derives from them whether a ref is valid, which page lies
 * above it, its web address and its rows of links. digg_path is the one place that knows the
 * grammar: the first segment selects the parser for searches, posts or topics, and what fits none
 * of their forms is Invalid. The other functions branch on the kind it returns. Its results point
 * into the path they were parsed from, so that text must outlive them.
 */
#include "services/forums/digg_addresses.h"

#include <algorithm>
#include <span>

#include "foundation/text.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"

namespace quorvel::forum {
namespace {

using namespace digg;
using Segments = std::span<const std::string_view>;

constexpr std::string_view kEveryTopic = "all";
constexpr std::string_view kUsualView = "trending";
constexpr int kMostSourcePages = 25;

bool is_key_of(std::string_view key, std::span<const Choice> choices)
{
    return std::ranges::find(choices, key, &Choice::key) != choices.end();
}

bool is_short_id(std::string_view text)
{
    return text.size() >= 6 && text.size() <= 16 &&
           consists_of(text, [](char c) { return is_ascii_lower(c) || is_ascii_digit(c); });
}

// Reads what follows the topic. Views are tried before story ids, because "newest" and "trending"
// would also pass as short ids.
DiggPath topic_path(std::string_view topic, Segments rest)
{
    const std::string_view view = rest.empty() ? kUsualView : rest[0];
    // "tech" is the trending feed without a range, and "tech/top" the top feed of "today".
    if (rest.size() <= 1 && is_key_of(view, kViews))
        return {
            .kind = DiggPathKind::Feed, .topic = topic, .view = view, .range = view == "top" ? "today" : ""};
    // Only "top" takes a range: "tech/top/7d" is a feed, "tech/hot/7d" is Invalid.
    if (rest.size() == 2 && view == "top" && (rest[1].empty() || is_key_of(rest[1], kRanges)))
        return {.kind = DiggPathKind::Feed, .topic = topic, .view = view, .range = rest[1]};
    // A story belongs to a real topic, so "all" cannot hold one.
    if (rest.size() == 1 && topic != kEveryTopic && is_short_id(rest[0]))
        return {.kind = DiggPathKind::WebStory, .topic = topic, .id = rest[0]};
    return {};
}

DiggPath search_path(Segments rest)
{
    const std::string_view sort = rest.empty() ? "relevance" : rest[0];
    if (rest.size() <= 1 && is_key_of(sort, kSorts))
        return {.kind = DiggPathKind::Search, .sort = sort};
    return {};
}

DiggPath post_path(Segments rest)
{
    // Past this check a second segment can only be "comments", so the number of segments alone
    // tells the remaining kinds apart.
    if (rest.empty() || !is_uuid(rest[0]) || (rest.size() > 1 && rest[1] != "comments"))
        return {};
    if (rest.size() <= 2)
        return {.kind = rest.size() == 1 ? DiggPathKind::Post : DiggPathKind::Comments, .id = rest[0]};
    if (rest.size() == 3 && is_uuid(rest[2]))
        return {.kind = DiggPathKind::Replies, .id = rest[0], .comment = rest[2]};
    return {};
}

// Links each choice to what `target_of` makes of its key and marks the one that equals `current`.
// An empty `current` marks none.
template <typename TargetOf>
ServiceRow choice_row(std::string label, std::span<const Choice> choices, std::string_view current,
                      TargetOf target_of)
{
    ServiceRow row{.label = std::move(label)};
    for (const Choice& choice : choices)
        row.links.push_back({std::string(choice.label), target_of(choice.key), choice.key == current});
    return row;
}

}  // namespace

DiggPath digg_path(std::string_view path)
{
    // The front page is the usual view of every topic.
    if (path.empty())
        return topic_path(kEveryTopic, {});
    // One closing slash is ignored, so "tech/" means the same as "tech".
    consume_suffix(path, "/");
    const auto segments = split(path, '/');
    const Segments rest = Segments(segments).subspan(1);
    if (segments[0] == "search")
        return search_path(rest);
    if (segments[0] == "post")
        return post_path(rest);
    return is_key_of(segments[0], kTopics) ? topic_path(segments[0], rest) : DiggPath{};
}

bool digg_ref_ok(const ForumRef& ref)
{
    const DiggPathKind kind = digg_path(ref.path).kind;
    // A search must have a query and any other page must have none. The comparison rejects both
    // mismatches: a search with an empty query gives true == true, a feed with a query false ==
    // false.
    if (kind == DiggPathKind::Invalid || (kind == DiggPathKind::Search) == ref.query.empty())
        return false;
    // A story steps through its sources by page; everything else goes on by cursor.
    if (kind == DiggPathKind::Post || kind == DiggPathKind::WebStory)
        return ref.cursor.empty() && ref.page <= kMostSourcePages;
    return ref.page == 1;
}

std::string digg_up_path(std::string_view path)
{
    switch (const DiggPath parsed = digg_path(path); parsed.kind) {
    // Replies go straight up to the post and skip the list of comments.
    case DiggPathKind::Comments:
    case DiggPathKind::Replies: return concat({"post/", parsed.id});
    // The last segment is dropped: "tech/top/7d" goes up to "tech/top", and "tech", having no
    // slash, to the front page.
    case DiggPathKind::Feed:
    case DiggPathKind::WebStory: return std::string(split_last(path, '/').value_or(TextHalves{}).before);
    default: return {};
    }
}

std::string digg_web_url(const ForumRef& ref)
{
    const DiggPath path = digg_path(ref.path);
    if (path.kind == DiggPathKind::WebStory)
        return concat({"https://", hosts::kDigg, "/", path.topic, "/", path.id});
    if (path.kind != DiggPathKind::Feed)
        return {};
    // The topic "all" is left out of the address, and the usual view needs no filter. The range is
    // not carried over: "tech/top/7d" ends in "/tech?filter=top".
    std::string url = concat({"https://", hosts::kDigg, "/", path.topic == kEveryTopic ? "" : path.topic});
    if (path.view != kUsualView)
        append_separated(url, "?filter=", path.view);
    return url;
}

std::string digg_ref_from_web(std::string_view path, std::string_view filter)
{
    const DiggPath parsed = digg_path(path);
    if (parsed.kind == DiggPathKind::WebStory)
        return digg_ref(path);
    // The web site names the view in its filter and not in the path, so only a bare topic is
    // taken: "tech" with "top" becomes "tech/top". An unknown filter is dropped and leaves the
    // usual view.
    if (parsed.kind == DiggPathKind::Feed && !contains(path, '/'))
        return feed_ref(parsed.topic, is_key_of(filter, kViews) ? filter : "");
    return {};
}

std::vector<ServiceRow> digg_service_rows(const ForumRef& ref)
{
    const DiggPath path = digg_path(ref.path);
    const bool is_feed = path.kind == DiggPathKind::Feed;
    // The topics are offered on every page, but one is marked only on a feed. Changing the topic
    // returns to the usual view.
    std::vector rows{
        choice_row("", kTopics, is_feed ? path.topic : "", [](auto topic) { return feed_ref(topic, {}); })};
    if (path.kind == DiggPathKind::Search) {
        // The query goes along, as a search without one is not valid.
        rows.push_back(choice_row("Sort", kSorts, path.sort, [&](auto sort) {
            return forum_ref_string(
                {.site = ForumSite::Digg, .path = concat({"search/", sort}), .query = ref.query});
        }));
    }
    if (is_feed)
        rows.push_back(
            choice_row("Sort", kViews, path.view, [&](auto view) { return feed_ref(path.topic, view); }));
    // Only feeds of the view "top" have a range, so the row is missing elsewhere.
    if (!path.range.empty())
        rows.push_back(choice_row("From", kRanges, path.range,
                                  [&](auto range) { return feed_ref(path.topic, path.view, range); }));
    return rows;
}

std::string digg::digg_ref(std::string_view path, std::string_view fragment)
{
    return site_ref(ForumSite::Digg, path, fragment);
}

std::string digg::feed_ref(std::string_view topic, std::string_view view, std::string_view range)
{
    // Gives the front page its empty path instead of "all".
    if (topic == kEveryTopic && view.empty())
        return digg_ref({});
    // A range needs its view: "tech" with only "7d" would make "tech/7d", which digg_path rejects.
    std::string path(topic);
    append_separated(path, "/", view);
    append_separated(path, "/", range);
    return digg_ref(path);
}

}  // namespace quorvel::forum
