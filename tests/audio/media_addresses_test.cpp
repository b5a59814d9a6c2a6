/*
 * Pins down how a playing time travels in the address of a sound, and how addresses and media
 * types are sorted by what can play them. Parsing turns a fragment into seconds;
 * media_time_address and format_audio_time turn seconds back into a fragment or clock text, and
 * the test with huge digits runs that path end to end. The table loops print the input beside a
 * failed check, so a new case needs just one more row.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include "audio/audio_tags_and_names.h"
#include "audio/media_addresses.h"

namespace quorvel {
namespace {

TEST(MediaAddresses, SplitsOffTheTimeFragment)
{
    const struct {
        std::string_view address;
        std::string_view base;
        std::optional<double> start;
        // An empty start means that the fragment was not taken as a time, and then base must keep
        // the whole address. Once a time is found the entire fragment goes, other parameters
        // included: "#x=1&t=30&t=40" leaves "a.mp3" and 30. Only the first t counts, so
        // "t=abc&t=4" is no time at all. Fields may pass 59 (1:75 is 60 + 75 = 135), and an end
        // before the start is dropped while the start stays.
        std::optional<double> end;
    } cases[] = {
        {"a.mp3#t=90", "a.mp3", 90, std::nullopt},
        {"a.mp3#t=1:30,2:05.5", "a.mp3", 90, 125.5},
        {"a.mp3#t=npt:12.5", "a.mp3", 12.5, std::nullopt},
        {"a.mp3#t=1:02:03.5", "a.mp3", 3723.5, std::nullopt},
        {"a.mp3#t=5.", "a.mp3", 5, std::nullopt},
        {"a.mp3#t=1:75", "a.mp3", 135, std::nullopt},
        {"a.mp3#t=20,10", "a.mp3", 20, std::nullopt},
        {"a.mp3#t=,20", "a.mp3", 0, 20},
        {"a.mp3#t=10,", "a.mp3", 10, std::nullopt},
        {"a.mp3#t%3D90", "a.mp3", 90, std::nullopt},
        {"a.mp3#x=1&t=30&t=40", "a.mp3", 30, std::nullopt},
        {"a.mp3#t=", "a.mp3", 0, std::nullopt},
        {"a.mp3#t=npt:", "a.mp3", 0, std::nullopt},
        {"a.mp3#T=90", "a.mp3#T=90", std::nullopt, std::nullopt},
        {"a.mp3#x=1&t=abc&t=4", "a.mp3#x=1&t=abc&t=4", std::nullopt, std::nullopt},
        {"a.mp3#chapter2", "a.mp3#chapter2", std::nullopt, std::nullopt},
        {"a.mp3#t=.5", "a.mp3#t=.5", std::nullopt, std::nullopt},
        {"a.mp3#t=1:", "a.mp3#t=1:", std::nullopt, std::nullopt},
        {"a.mp3#t=1::2", "a.mp3#t=1::2", std::nullopt, std::nullopt},
        {"a.mp3#t=1:2:3:4", "a.mp3#t=1:2:3:4", std::nullopt, std::nullopt},
        {"a.mp3#t=1.2.3", "a.mp3#t=1.2.3", std::nullopt, std::nullopt},
    };
    for (const auto& [address, base, start, end] : cases) {
        const MediaAddress split = split_media_address(address);
        EXPECT_EQ(split.base, base) << address;
        EXPECT_EQ(split.start, start) << address;
        EXPECT_EQ(split.end, end) << address;
    }
}

TEST(MediaAddresses, KeepsHugeTimesFinite)
{
    // 400 nines exceed the largest double, about 1.8e308, so a plain conversion would give
    // infinity.
    const std::string digits(400, '9');
    for (const std::string& fragment : {"t=" + digits, "t=" + digits + ":" + digits + ":00"}) {
        const std::optional<double> start = parse_media_time(fragment);
        ASSERT_TRUE(start) << fragment.size();
        EXPECT_TRUE(std::isfinite(*start));
        // The clock text stops at the largest 32-bit signed integer: 596523 * 3600 + 14 * 60 + 7 =
        // 2147483647 seconds.
        EXPECT_EQ(format_audio_time(*start), "596523:14:07");
        // These digits are the largest 64-bit signed integer, 9223372036854775807, divided by ten,
        // which fits a time counted in tenths. The prefix match leaves the digit after the point
        // open.
        EXPECT_THAT(media_time_address("a.mp3", *start), testing::StartsWith("a.mp3#t=922337203685477580"));
    }
}

TEST(MediaAddresses, WritesTimesToTheTenth)
{
    // Rounding comes before the choice to write a decimal: 89.96 becomes 90.0 and loses its ".0".
    // Halves go up, so 0.05 gives 0.1 and 1.25 gives 1.3, while negative times and NaN become 0.
    EXPECT_EQ(media_time_address("a.mp3", 89.96), "a.mp3#t=90");
    EXPECT_EQ(media_time_address("a.mp3", 12.34), "a.mp3#t=12.3");
    EXPECT_EQ(media_time_address("a.mp3", 0.05), "a.mp3#t=0.1");
    EXPECT_EQ(media_time_address("a.mp3", -4), "a.mp3#t=0");
    EXPECT_EQ(media_time_address("a.mp3", std::nan("")), "a.mp3#t=0");
    EXPECT_EQ(media_range_address("a.mp3", 1.25, 2), "a.mp3#t=1.3,2");
}

TEST(MediaAddresses, TellsWhatCanBePlayed)
{
    for (const std::string_view address :
         {"a.mp3", "a.ogg", "a.oga", "https://x.org/a.flac", "a.wav", "a.opus"})
        EXPECT_TRUE(is_playable_url(address)) << address;
    // The scheme counts as well as the extension: the gemini address is refused although it ends
    // in .mp3.
    for (const std::string_view address : {"a.m3u8", "a.mpd", "a.m4a", "a.mp4", "gemini://x/a.mp3"})
        EXPECT_FALSE(is_playable_url(address)) << address;
    // Needing the backend does not exclude being playable, as a.opus is expected to be both.
    EXPECT_TRUE(needs_media_backend("a.opus"));
    EXPECT_TRUE(type_needs_media_backend("audio/aac"));
    EXPECT_TRUE(type_needs_media_backend("video/mp4"));
    EXPECT_FALSE(type_needs_media_backend("audio/ogg"));
    EXPECT_FALSE(type_needs_media_backend("text/html"));
    // Case, surrounding blanks and parameters after the semicolon must not matter.
    EXPECT_TRUE(is_playable_type(" Audio/MPEG ; charset=x"));
    EXPECT_FALSE(is_playable_type("application/x-mpegURL"));
    EXPECT_TRUE(is_hls_type("application/x-mpegURL"));
}

TEST(AudioNames, FormatsTimesAndNames)
{
    // Seconds are cut, not rounded: 3599.99 must stay 59:59 rather than turn into an hour.
    for (const auto& [seconds, text] : {std::pair{3599.99, "59:59"},
                                        {3600.0, "1:00:00"},
                                        {-5.0, "0:00"},
                                        {245.9, "4:05"},
                                        {45296.0, "12:34:56"}})
        EXPECT_EQ(format_audio_time(seconds), text) << seconds;
    EXPECT_EQ(format_audio_time(std::nan("")), "0:00");
    // The query goes first, then the last path part is taken, past a trailing slash and with
    // backslashes as separators too. Broken escapes such as %zz or a cut-off %2 stay as written.
    for (const auto& [address, name] : {std::pair{"/music/My%20Song.mp3?x=1", "My Song.mp3"},
                                        {"/dir/sub/", "sub"},
                                        {"?x=1", ""},
                                        {"C:\\music\\b%zz.ogg", "b%zz.ogg"},
                                        {"a%2", "a%2"}})
        EXPECT_EQ(audio_name_of(address), name) << address;
}

TEST(AudioNames, TellsAudioAddressesByTheirExtension)
{
    for (const std::string_view address : {"HTTPS://x.org/SONG.MP3#t=10", "C:/music/a.flac",
                                           "datadir:examples/a.ogg", "music/a.wav", "file:///a.opus"})
        EXPECT_TRUE(is_audio_url(address)) << address;
    // A drive letter passes with forward slashes but not with backslashes, and an extension inside
    // the query does not count.
    for (const std::string_view address :
         {"C:\\music\\a.flac", "gemini://x/a.mp3", "a.mp3x", "a:b", "x.txt?y.wav"})
        EXPECT_FALSE(is_audio_url(address)) << address;
}

}  // namespace
}  // namespace quorvel
