/*
 * Holds the small conversions from which a reader builds an XPost: refs, times, image addresses,
 * video labels, facets and index ranges. The facet makers set the expected text and the link but
 * leave start and end at 0, so the reader has to add the indices itself. Unusable input mostly
 * falls back to a default or to the text as given, not to an error.
 */
#include <cstdio>

#include <fmt/format.h>

#include "foundation/civil_time.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/forum_ref.h"
#include "services/social/x_posts.h"

namespace quorvel::forum::x {
namespace {

std::string web_search(std::string_view path_and_key, std::string_view value)
{
    return concat({"https://", hosts::kX, path_and_key, url_encode(value)});
}

// Saturating comes before the lower bound, so a value too large for 32 bits becomes the largest
// index instead of wrapping, and -3 becomes 0.
std::int32_t index_of(const Json& item)
{
    const std::int64_t value = item.is_number() || item.is_string() ? item.integer() : 0;
    return std::max<std::int32_t>(0, saturate<std::int32_t>(value));
}

}  // namespace

std::string display_name(const XPost& post)
{
    return post.name.empty() ? "@" + post.screen_name : concat({post.name, " (@", post.screen_name, ")"});
}

std::string x_ref(std::string_view path, std::string_view cursor)
{
    return forum_ref_string({.site = ForumSite::X, .path = std::string(path), .cursor = std::string(cursor)});
}

std::string status_ref(std::string_view screen_name, std::string_view id)
{
    // Without a handle "i" takes its place, so the path keeps its three parts and the id still
    // names the post.
    return x_ref(concat({screen_name.empty() ? "i" : screen_name, "/status/", id}));
}

XMedia video_media(bool gif, std::string_view thumbnail, std::string_view url, std::int64_t duration_ms)
{
    std::string label = gif ? "GIF" : "Video";
    if (!gif && duration_ms > 0) {
        // Rounds to the nearest second: 83600 ms gives 84, shown as "1:24". Minutes do not roll
        // over into hours, so 3725000 ms reads "62:05". The addition saturates because a reader
        // may pass the largest integer.
        const std::int64_t seconds = saturating_add(duration_ms, 500) / 1000;
        label += fmt::format(" ({}:{:02})", seconds / 60, seconds % 60);
    }
    return {.kind = XMedia::Kind::Video,
            .src = std::string(thumbnail),
            .video = std::string(url),
            .label = std::move(label)};
}

std::string pbs_sized(std::string_view url, std::string_view size)
{
    // The old query goes first, so a size already in the address is replaced and not doubled.
    const std::string_view base = before_any(url, "?");
    if (base.starts_with(concat({"https://", hosts::kXImages, "/media/"})))
        return concat({base, "?name=", size});
    return std::string(base);
}

std::string twitter_time(std::string_view text)
{
    // Each buffer is one longer than the width in the sscanf format, which leaves room for the
    // closing null.
    char weekday[4] = {};
    char month[4] = {};
    char zone[6] = {};
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int year = 0;
    const std::string copy(text);
    if (std::sscanf(copy.c_str(), "%3s %3s %d %d:%d:%d %5s %d", weekday, month, &day, &hour, &minute, &second,
                    zone, &year) != 8)
        return copy;
    const auto number = month_from_name(month);
    const std::string_view offset = zone;
    // The month must be spelled as the first three letters of its own name, even if
    // month_from_name accepts more. The length check keeps the substr calls below within the zone,
    // where "+0530" becomes "+05:30".
    if (!number || month_name(*number).substr(0, 3) != month || offset.size() < 3)
        return copy;
    const std::string zone_text =
        offset == "+0000" ? std::string("Z") : concat({offset.substr(0, 3), ":", offset.substr(3)});
    std::string iso = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}{}", year, *number, day, hour, minute,
                                  second, zone_text);
    // The widths in the format are minimums, so odd numbers can print longer. A usual time has 20
    // or 25 characters and is not cut.
    iso.resize(std::min<std::size_t>(iso.size(), 39));
    return iso;
}

Facet link_facet(std::string_view short_link, std::string_view target, std::string_view shown)
{
    return {.text = std::string(short_link),
            .link = {.target = std::string(target), .label = std::string(shown)}};
}

Facet mention_facet(std::string_view handle)
{
    return {.text = concat({"@", handle}), .link = {.target = x_ref(handle), .rel = "mention"}};
}

Facet hashtag_facet(std::string_view tag)
{
    return {.text = concat({"#", tag}), .link = {.target = web_search("/hashtag/", tag), .rel = "tag"}};
}

Facet cashtag_facet(std::string_view symbol)
{
    const std::string text = concat({"$", symbol});
    return {.text = text, .link = {.target = web_search("/search?q=", text), .rel = "tag"}};
}

Facet media_facet(std::string_view short_link)
{
    return {.text = std::string(short_link), .link = {.hidden = true}};
}

std::pair<std::int32_t, std::int32_t> read_indices(const Json& indices)
{
    return {index_of(indices[std::size_t{0}]), index_of(indices[std::size_t{1}])};
}

void read_range(XPost& post, const Json& range)
{
    if (!range.is_array())
        return;
    post.range_start = read_indices(range).first;
    // Does not go through index_of, which would raise a negative end to 0 and leave no text; here
    // it stays negative and means the end. With fewer than two items the default of -1 stays.
    if (range.items.size() >= 2)
        post.range_end = saturate<std::int32_t>(json_number(&range.items[1]));
}

}  // namespace quorvel::forum::x
