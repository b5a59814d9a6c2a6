/*
 * Checks how sound gets from a path or an address to a decoder: by reading a local file, by
 * loading it on another thread, and by playing a remote item out of the media cache. Work on other
 * threads is awaited by polling a flag, and results are read after that flag is set. User
 * directories are replaced for the length of a test, so the cache that one test fills is its own.
 * Playback without a cached copy has to end with an error, as no HTTP client is there.
 */
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "audio/audio_load.h"
#include "audio/byte_feed.h"
#include "audio/media_cache.h"
#include "audio/media_playback.h"
#include "sound_fixtures.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using test::ScopedUserDirs;
using test::sine;
using test::wav_file;

// Takes the length from the vector, so the zero bytes of a WAV file are kept.
std::string text_of(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// Polls every 2 ms and gives up after 5 s without reporting it, so a caller has to check the state
// itself afterwards.
template <typename Shared>
void wait_for(const Shared& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(2ms);
}

TEST(AudioLoad, ReadsALocalFileOrSaysWhyNot)
{
    ScopedUserDirs dirs;
    const std::string empty = dirs.write("empty.wav", "");
    const std::string huge = dirs.write("huge.wav", "");
    // Growing the empty file gives it a size of 536870913 bytes, one more than 512 MiB, without
    // this test writing any content.
    std::filesystem::resize_file(huge, (std::uint64_t{512} << 20) + 1);
    // An empty file gives no bytes and no error, while the two failures give no bytes either. The
    // error text is therefore what tells them apart, not the size.
    const struct {
        std::string path;
        std::string error;
        std::size_t size;
    } cases[] = {
        {dirs.path("missing.wav"), "cannot open " + dirs.path("missing.wav"), 0},
        {empty, "", 0},
        {huge, "file too large to play", 0},
    };
    for (const auto& [path, message, size] : cases) {
        std::string error;
        EXPECT_EQ(read_local(path, error).size(), size) << path;
        EXPECT_EQ(error, message);
    }
}

TEST(AudioLoad, DecodesALocalFileOnItsOwnThread)
{
    ScopedUserDirs dirs;
    const std::string song = dirs.write("song.wav", text_of(wav_file(sine(440, 0.5, 8000), 8000, 1)));
    for (const auto& [path, error] :
         {std::pair{song, std::string()}, {dirs.path("none.wav"), "cannot open " + dirs.path("none.wav")}}) {
        std::shared_ptr<AudioLoad> load = start_local_load(path);
        // The decoder and the error are filled in by the loading thread, so they are looked at
        // after done is set and not before.
        wait_for([&] { return load->done.load(std::memory_order_acquire); });
        ASSERT_TRUE(load->done.load());
        EXPECT_EQ(load->decoder != nullptr, error.empty());
        EXPECT_EQ(load->error, error);
    }
}

TEST(AudioLoad, TellsRemoteAddresses)
{
    // The scheme may be in upper case, but both slashes are required, and a file address counts as
    // local.
    for (const auto& [address, expected] : {std::pair{"http://a", true},
                                            {"HTTPS://example.org/a.mp3", true},
                                            {"https:/", false},
                                            {"file:///a.mp3", false},
                                            {"/music/a.mp3", false}})
        EXPECT_EQ(remote(address), expected) << address;
}

// Returns once the playback has opened or the wait has run out. A failed start sets the flag too,
// so the caller still has to look at the error.
std::shared_ptr<MediaPlayback> play_remote(const std::string& address)
{
    std::shared_ptr<ByteFeed> feed = start_feed(address, true);
    EXPECT_TRUE(feed);
    std::shared_ptr<MediaPlayback> playback = media_start(address, remote_media_options(address, feed));
    wait_for([&] { return playback->opened.load(); });
    return playback;
}

TEST(AudioLoad, PlaysARemoteItemFromTheMediaCacheAlone)
{
    ScopedUserDirs dirs;
    const std::string cached = "https://example.org/cached.wav";
    const std::string wav = text_of(wav_file(sine(440, 0.5, 8000), 8000, 1));
    {
        // Fills the cache as an earlier playback would have: the total size is announced first,
        // then all bytes are written from offset 0. The feed is dropped at the end of the block,
        // before play_remote opens the same address.
        std::shared_ptr<ByteFeed> feed = feed_open_cached(cache_dir() + "/media", cached, 1 << 30, 100);
        ASSERT_TRUE(feed);
        feed_begin_sparse(*feed, static_cast<std::int64_t>(wav.size()));
        feed_write(*feed, 0, wav);
    }
    std::shared_ptr<MediaPlayback> playback = play_remote(cached);
    {
        // The playback may still be at work on its own thread, so its fields are read under its
        // mutex. The block releases the mutex before media_stop is called.
        const std::scoped_lock lock(playback->mutex);
        EXPECT_FALSE(playback->failed) << playback->error;
        EXPECT_EQ(playback->info.rate, 8000);
        EXPECT_NEAR(playback->info.duration, 0.5, 0.01);
    }
    media_stop(*playback);

    std::shared_ptr<MediaPlayback> uncached = play_remote("https://example.org/elsewhere.mp3");
    // Asked before the lock is taken, so the call does not run while this thread holds the mutex.
    EXPECT_TRUE(media_finished(*uncached));
    const std::scoped_lock lock(uncached->mutex);
    EXPECT_EQ(uncached->error, "this build has no HTTP client");
}

}  // namespace
}  // namespace quorvel
