// Opens any bytes as audio, from memory and as a stream over a feed that holds them but has not ended, and
// plays each decoder that opens: reads, seeks to the start, the middle, the end and past it, reads after
// every seek, and stretches what it reads at another tempo, as the player does after a change of speed.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_decoder.h"
#include "audio/audio_tags_and_names.h"
#include "audio/byte_feed.h"
#include "audio/streaming_decoder.h"
#include "audio/time_stretch.h"

namespace {

using namespace quorvel;

constexpr std::size_t kBlockFrames = 4096;
/// Enough to reach well into any file that the fuzzer makes, and few enough to keep each run short.
constexpr std::size_t kMostFrames = 1 << 18;

/// Reads up to `most` frames, and stretches them when a tempo is given.
void play(AudioDecoder& decoder, std::size_t most, double tempo)
{
    const auto channels = static_cast<std::size_t>(audio_channels(decoder));
    std::vector<float> block(kBlockFrames * channels);
    TimeStretch stretch;
    if (tempo != 1) {
        stretch.setup(audio_rate(decoder), audio_channels(decoder));
        stretch.set_tempo(tempo);
    }
    std::vector<float> out(kBlockFrames * channels);
    for (std::size_t done = 0; done < most;) {
        const std::size_t got = audio_read(decoder, block.data(), kBlockFrames);
        if (got == 0 || got > kBlockFrames)
            return;
        done += got;
        if (tempo == 1)
            continue;
        stretch.input.insert(stretch.input.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(got * channels));
        while (stretch.input_end() >= stretch.needed())
            stretch.step();
        while (stretch.take_ready(out.data(), kBlockFrames) > 0) {
        }
    }
}

void exercise(AudioDecoder& decoder, std::uint64_t salt)
{
    (void)audio_title(decoder);
    (void)audio_describe(decoder);
    const std::uint64_t frames = audio_frames(decoder);
    play(decoder, kMostFrames, 1);
    const std::array<std::uint64_t, 8> targets = {0,
                                                  frames / 3,
                                                  frames > 0 ? frames - 1 : 0,
                                                  frames,
                                                  frames + 1,
                                                  salt % (frames + 4096),
                                                  std::uint64_t{1} << 40,
                                                  std::numeric_limits<std::uint64_t>::max()};
    for (const std::uint64_t target : targets) {
        (void)audio_seek(decoder, target);
        play(decoder, 2 * kBlockFrames, 1);
    }
    (void)audio_seek(decoder, salt % (frames + 1));
    play(decoder, 4 * kBlockFrames, 0.5 + static_cast<double>(salt % 8) / 4);
}

std::uint64_t salt_of(const std::uint8_t* data, std::size_t size)
{
    std::uint64_t salt = 1469598103934665603u;
    for (std::size_t i = size > 16 ? size - 16 : 0; i < size; ++i)
        salt = (salt ^ data[i]) * 1099511628211u;
    return salt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::uint64_t salt = salt_of(data, size);
    if (AudioDecoderPtr decoder = open_audio(std::vector<std::uint8_t>(data, data + size)))
        exercise(*decoder, salt);

    // A feed whose size is known and whose bytes are all present streams WAV, MP3 and FLAC without ever
    // waiting: a read past the end is short at once.
    auto feed = std::make_shared<ByteFeed>();
    feed_begin_sparse(*feed, static_cast<std::int64_t>(size));
    feed_write(*feed, 0, std::string_view(reinterpret_cast<const char*>(data), size));
    std::atomic<bool> stop = true;
    if (AudioDecoderPtr decoder = open_audio_feed(feed, {&stop, nullptr}))
        exercise(*decoder, salt);
    return 0;
}
