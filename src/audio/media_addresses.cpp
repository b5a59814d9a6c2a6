/*
 * Decides from an address's extension or a content type whether something can be played, and by
 * whom: our own decoders, a media backend or neither. The URL and type tests mirror each other,
 * and both ask the backend about HLS and DASH separately from its mere presence. The rest reads
 * and writes the "#t=start,end" fragment: parse_media_range finds it, parse_times and parse_clock
 * turn it into seconds, and the address builders write times rounded to tenths.
 */
#include "audio/media_addresses.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "audio/audio_tags_and_names.h"
#include "audio/media_backend.h"
#include "foundation/ascii.h"
#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kDashType = "application/dash+xml";
constexpr double kLongestTime = std::numeric_limits<double>::max();

std::string mime_base(std::string_view type)
{
    // Drops parameters and case: "Audio/MPEG; x=1" becomes "audio/mpeg".
    return ascii_lower(trimmed(take_until(type, ';')));
}

bool is_own_type(std::string_view base)
{
    // Expects the output of mime_base, since parameters or capitals would defeat the comparison.
    return is_one_of(base, {"audio/mpeg", "audio/mp3", "audio/mpeg3", "audio/x-mpeg", "audio/x-mp3",
                            "audio/flac", "audio/x-flac", "audio/wav", "audio/x-wav", "audio/wave",
                            "audio/vnd.wave", "audio/ogg", "audio/vorbis", "application/ogg"});
}

bool has_backend()
{
    return !media_backend_name().empty();
}

/// Reads "[[hours:]minutes:]seconds[.fraction]".
std::optional<double> parse_clock(std::string_view text)
{
    // Each colon promotes what was read so far by a factor of 60: "1:02:03.5" goes 1, 62, 3723 and
    // then 3723.5. Fields are not held below 60, so "90:00" is 5400.
    double seconds = 0;
    for (int field = 0; field < 3; ++field) {
        const std::string_view digits = take_while(text, is_ascii_digit);
        if (digits.empty())
            return std::nullopt;
        seconds = seconds * 60 + leading_double(digits);
        // A colon demands another field, so "1:" fails on its empty digits and a third colon runs
        // out of the loop.
        if (consume_prefix(text, ":"))
            continue;
        // The added zero lets "5." read as 5.0.
        if (consume_prefix(text, "."))
            seconds += leading_double(concat({"0.", take_while(text, is_ascii_digit), "0"}));
        // A link may carry any number of digits: the time stays finite, so that it converts safely.
        return text.empty() ? std::optional(std::min(seconds, kLongestTime)) : std::nullopt;
    }
    return std::nullopt;
}

std::string tenths_text(double seconds)
{
    // Negative times and NaN become 0, and huge ones saturate instead of overflowing. 83.46 gives
    // 835 tenths, written "83.5"; 90 is written "90".
    const std::int64_t tenths = seconds > 0 ? saturate<std::int64_t>(std::round(seconds * 10)) : 0;
    return std::to_string(tenths / 10) + (tenths % 10 == 0 ? "" : "." + std::to_string(tenths % 10));
}

std::optional<MediaRange> parse_times(std::string_view value)
{
    consume_prefix(value, "npt:");
    const std::string_view first = take_until(value, ',');
    // An empty start, as in ",20", means from the beginning, while an unreadable one rejects the
    // whole value.
    const std::optional<double> start = first.empty() ? 0.0 : parse_clock(first);
    if (!start)
        return std::nullopt;
    const std::optional<double> end = parse_clock(value);
    // A missing, unreadable or not later end is dropped and the start kept: "20,10" plays from 20
    // with no end.
    return MediaRange{*start, end > start ? end : std::nullopt};
}

}  // namespace

bool is_video_url(std::string_view address)
{
    return url_has_extension(
        address, {".mp4", ".m4v", ".webm", ".mkv", ".mov", ".ogv", ".avi", ".3gp", ".mpg", ".mpeg"});
}

bool is_hls_url(std::string_view address)
{
    return url_has_extension(address, {".m3u8"});
}

bool is_stream_playlist_url(std::string_view address)
{
    return url_has_extension(address, {".m3u8", ".mpd"});
}

bool needs_media_backend(std::string_view address)
{
    return is_video_url(address) || is_stream_playlist_url(address) ||
           url_has_extension(address, {".opus", ".m4a", ".aac", ".mka", ".weba"});
}

bool is_playable_url(std::string_view address)
{
    // Playlists are settled first: they also pass needs_media_backend, so the line below would
    // accept them from a backend that cannot play their kind.
    if (is_stream_playlist_url(address))
        return is_hls_url(address) ? media_backend_plays_hls() : media_backend_plays_dash();
    return is_audio_url(address) || (needs_media_backend(address) && has_backend());
}

bool is_hls_type(std::string_view type)
{
    return is_one_of(mime_base(type), {"application/vnd.apple.mpegurl", "application/x-mpegurl"});
}

bool is_stream_playlist_type(std::string_view type)
{
    return is_hls_type(type) || mime_base(type) == kDashType;
}

bool type_needs_media_backend(std::string_view type)
{
    const std::string base = mime_base(type);
    // Playlist types begin with "application/" and need naming; beyond them, audio and video types
    // outside our own list go to the backend.
    return is_stream_playlist_type(base) ||
           (!is_own_type(base) && starts_with_any(base, {"audio/", "video/"}));
}

bool is_playable_type(std::string_view type)
{
    if (is_stream_playlist_type(type))
        return is_hls_type(type) ? media_backend_plays_hls() : media_backend_plays_dash();
    return is_own_type(mime_base(type)) || (type_needs_media_backend(type) && has_backend());
}

std::optional<MediaRange> parse_media_range(std::string_view fragment)
{
    // Decoded before splitting, so an encoded "&" separates parts too. "id=2&t=10,20" gives 10 to
    // 20.
    const std::string decoded = percent_decode(fragment);
    for (const std::string_view part : split(decoded, '&'))
        if (const auto value = strip_prefix(part, "t="))
            return parse_times(*value);
    return std::nullopt;
}

std::optional<double> parse_media_time(std::string_view fragment)
{
    const std::optional<MediaRange> range = parse_media_range(fragment);
    return range ? std::optional(range->start) : std::nullopt;
}

MediaAddress split_media_address(std::string_view address)
{
    std::string_view fragment = address;
    const std::string_view base = take_until(fragment, '#');
    if (const std::optional<MediaRange> range = parse_media_range(fragment))
        return {std::string(base), range->start, range->end};
    // A fragment that names no time stays in the base, as it may mean something else.
    return {std::string(address)};
}

std::string media_time_address(std::string_view address, double seconds)
{
    // Appends without looking for a fragment, so the address should come without one.
    return concat({address, "#t=", tenths_text(seconds)});
}

std::string media_range_address(std::string_view address, double start, double end)
{
    // Start and end are rounded separately: 10.01 and 10.04 both become "10", and reading that
    // back yields no end.
    return concat({media_time_address(address, start), ",", tenths_text(end)});
}

}  // namespace quorvel
