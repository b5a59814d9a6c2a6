// Files whose headers lie: each opens and plays what it truly holds, or fails with a reason, and never
// makes a decoder read or write beyond its memory or take what the header asks for in place of the file.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "audio/audio_decoder.h"
#include "audio/byte_feed.h"
#include "audio/streaming_decoder.h"
#include "audio/vorbis_headers.h"
#include "sound_fixtures.h"
#include "support/time_budget.h"

namespace quorvel {
namespace {

using test::fixture_bytes;
using test::put_le;

using Bytes = std::vector<std::uint8_t>;

void append(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void put_page(Bytes& out, std::span<const std::uint8_t> lacing, std::span<const std::uint8_t> body,
              std::uint8_t flags, std::uint32_t sequence)
{
    append(out, "OggS");
    out.push_back(0);
    out.push_back(flags);
    put_le(out, 0, 8);
    put_le(out, 0x5157, 4);
    put_le(out, sequence, 4);
    put_le(out, 0, 4);
    out.push_back(static_cast<std::uint8_t>(lacing.size()));
    out.insert(out.end(), lacing.begin(), lacing.end());
    out.insert(out.end(), body.begin(), body.end());
}

/// Ogg pages that hold the packets, as many as their segments need, numbered on from `sequence`; the
/// decoder does not check the pages' checksums.
Bytes ogg_pages(const std::vector<Bytes>& packets, std::uint8_t flags, std::uint32_t sequence)
{
    Bytes lacing;
    Bytes body;
    for (const Bytes& packet : packets) {
        std::size_t left = packet.size();
        for (; left >= 255; left -= 255)
            lacing.push_back(255);
        lacing.push_back(static_cast<std::uint8_t>(left));
        body.insert(body.end(), packet.begin(), packet.end());
    }
    constexpr std::uint8_t kContinued = 1;
    Bytes out;
    std::size_t at = 0;
    for (std::size_t segment = 0; segment < lacing.size(); segment += 255) {
        const std::span<const std::uint8_t> table =
            std::span(lacing).subspan(segment, std::min<std::size_t>(255, lacing.size() - segment));
        std::size_t length = 0;
        for (const std::uint8_t value : table)
            length += value;
        const bool runs_on = segment > 0 && lacing[segment - 1] == 255;
        put_page(out, table, std::span(body).subspan(at, length), runs_on ? kContinued : flags, sequence++);
        at += length;
    }
    return out;
}

Bytes ogg_page(const std::vector<Bytes>& packets, std::uint8_t flags, std::uint32_t sequence)
{
    return ogg_pages(packets, flags, sequence);
}

Bytes identification()
{
    Bytes packet;
    append(packet, "\x01vorbis");
    put_le(packet, 0, 4);
    packet.push_back(2);
    put_le(packet, 44100, 4);
    for (int bitrate = 0; bitrate < 3; ++bitrate)
        put_le(packet, 0, 4);
    packet.push_back(0xB8);
    packet.push_back(1);
    return packet;
}

Bytes comments(std::uint32_t vendor_length, std::uint32_t count, std::uint32_t first_length)
{
    Bytes packet;
    append(packet, "\x03vorbis");
    put_le(packet, vendor_length, 4);
    put_le(packet, count, 4);
    put_le(packet, first_length, 4);
    append(packet, "TITLE=x");
    packet.push_back(1);
    return packet;
}

/// A setup header of one codebook, packed from the low bit up as Vorbis packs it.
class SetupBits {
public:
    SetupBits()
    {
        append(bytes_, "\x05vorbis");
        put(0, 8);  // one codebook
        put(0x564342, 24);
    }
    SetupBits& put(std::uint64_t value, unsigned count)
    {
        for (unsigned i = 0; i < count; ++i, ++bit_) {
            if (bit_ % 8 == 0)
                bytes_.push_back(0);
            bytes_.back() |= static_cast<std::uint8_t>(((value >> i) & 1) << (bit_ % 8));
        }
        return *this;
    }
    /// The bits so far, and a tail of zeros to end the packet.
    Bytes take()
    {
        put(0, 64);
        return bytes_;
    }
    /// The bits so far and nothing more.
    Bytes cut() const { return bytes_; }

private:
    Bytes bytes_;
    std::uint64_t bit_ = 0;
};

Bytes ogg_vorbis(const Bytes& comment_packet, const Bytes& setup_packet)
{
    Bytes file = ogg_page({identification()}, 2, 0);
    const Bytes rest = ogg_page({comment_packet, setup_packet}, 0, 1);
    file.insert(file.end(), rest.begin(), rest.end());
    return file;
}

Bytes plain_setup()
{
    // Four entries of one bit each, no lookup: a well-formed book.
    return SetupBits().put(1, 16).put(4, 24).put(0, 2).put(0, 20).put(0, 4).take();
}

TEST(HostileAudio, RefusesOggHeadersThatClaimMoreThanThePacketHolds)
{
    const struct {
        std::string name;
        Bytes file;
    } cases[] = {
        {"a vendor of 4 GiB", ogg_vorbis(comments(0xFFFFFFFF, 1, 7), plain_setup())},
        {"a vendor longer than the packet", ogg_vorbis(comments(27, 0, 0), plain_setup())},
        {"half a billion comments", ogg_vorbis(comments(0, 0x20000001, 7), plain_setup())},
        {"every count of comments", ogg_vorbis(comments(0, 0xFFFFFFFF, 7), plain_setup())},
        {"a comment of 4 GiB", ogg_vorbis(comments(0, 1, 0xFFFFFFF0), plain_setup())},
        {"sixteen million entries in a few bits",
         ogg_vorbis(comments(0, 1, 7), SetupBits().put(1, 16).put(0xFFFFFF, 24).put(1, 1).put(0, 5).take())},
        {"lattice values beyond the packet", ogg_vorbis(comments(0, 1, 7), SetupBits()
                                                                               .put(0xFFFF, 16)
                                                                               .put(4, 24)
                                                                               .put(0, 2)
                                                                               .put(0, 20)
                                                                               .put(2, 4)
                                                                               .put(0, 64)
                                                                               .put(15, 4)
                                                                               .put(0, 1)
                                                                               .take())},
        {"a setup header cut short", ogg_vorbis(comments(0, 1, 7), SetupBits().put(1, 16).cut())},
    };
    for (const auto& [name, file] : cases) {
        EXPECT_FALSE(check_vorbis_headers(file)) << name;
        std::string error;
        EXPECT_FALSE(open_audio(file, &error)) << name;
        EXPECT_EQ(error, "not a readable Ogg Vorbis file") << name;
    }
    EXPECT_TRUE(check_vorbis_headers(ogg_vorbis(comments(0, 1, 7), plain_setup())));
}

TEST(HostileAudio, GivesAnOggDecoderWhatItsHeadersNeedAndNoMore)
{
    const Bytes ogg = fixture_bytes("tones.ogg");
    const std::optional<VorbisDemand> demand = check_vorbis_headers(ogg);
    ASSERT_TRUE(demand);
    EXPECT_EQ(demand->channels, 1);
    EXPECT_EQ(demand->rate, 22050U);
    EXPECT_LT(demand->memory, std::uint64_t{1} << 20);

    // Every count and length in the headers, overwritten with a lie: each file opens or fails, and one
    // that opens plays within its own memory.
    std::mt19937 random(83);
    const std::array<std::uint32_t, 4> lies = {0xFFFFFFFF, 0x7FFFFFFF, 0x20000001,
                                               static_cast<std::uint32_t>(ogg.size())};
    for (std::size_t at = 28; at < 4096 && at + 4 <= ogg.size(); at += 1 + random() % 5) {
        Bytes file = ogg;
        const std::uint32_t lie = lies[random() % lies.size()];
        for (std::size_t i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(lie >> (8 * i));
        AudioDecoderPtr decoder = open_audio(std::move(file));
        if (!decoder)
            continue;
        std::vector<float> block(4096 * static_cast<std::size_t>(audio_channels(*decoder)));
        while (audio_read(*decoder, block.data(), 4096) == 4096) {
        }
    }
}

/// The packets that the first two pages of a stream hold, the comments and the setup of an Ogg Vorbis file.
std::vector<Bytes> second_page_packets(const Bytes& ogg, std::size_t page)
{
    std::vector<Bytes> packets(1);
    const std::size_t segments = ogg[page + 26];
    std::size_t body = page + 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) {
        const std::uint8_t length = ogg[page + 27 + i];
        packets.back().insert(packets.back().end(), ogg.begin() + static_cast<std::ptrdiff_t>(body),
                              ogg.begin() + static_cast<std::ptrdiff_t>(body + length));
        body += length;
        if (length < 255 && i + 1 < segments)
            packets.emplace_back();
    }
    return packets;
}

TEST(HostileAudio, OpensAnOggFileWhoseCommentsHoldALargePicture)
{
    // The comments are the file's own bytes: however large, they are no lie, and need room of their own.
    const Bytes ogg = fixture_bytes("tones.ogg");
    constexpr std::size_t kSecondPage = 58;
    const std::size_t second_page_end = 3409;
    const std::vector<Bytes> packets = second_page_packets(ogg, kSecondPage);
    ASSERT_EQ(packets.size(), 2U);
    const std::string picture = "METADATA_BLOCK_PICTURE=" + std::string(3 << 20, 'A');
    Bytes comment;
    append(comment, "\x03vorbis");
    put_le(comment, 0, 4);
    put_le(comment, 2, 4);
    put_le(comment, picture.size(), 4);
    append(comment, picture);
    put_le(comment, 10, 4);
    append(comment, "TITLE=Big ");
    comment.push_back(1);
    Bytes file(ogg.begin(), ogg.begin() + kSecondPage);
    const Bytes pages = ogg_pages({comment, packets[1]}, 0, 1);
    file.insert(file.end(), pages.begin(), pages.end());
    file.insert(file.end(), ogg.begin() + static_cast<std::ptrdiff_t>(second_page_end), ogg.end());
    std::string error;
    AudioDecoderPtr decoder = open_audio(file, &error);
    ASSERT_TRUE(decoder) << error;
    EXPECT_EQ(audio_title(*decoder), "Big");
    EXPECT_EQ(audio_frames(*decoder), audio_frames(*open_audio(ogg)));
}

/// An MS-ADPCM WAV of `blocks` blocks of 64 bytes; `bad` names the block whose header names predictor 228.
Bytes ms_adpcm(int blocks, int bad)
{
    constexpr int kBlock = 64;
    constexpr int kFramesPerBlock = (kBlock - 7) * 2 + 2;
    Bytes format;
    put_le(format, 2, 2);
    put_le(format, 1, 2);
    put_le(format, 8000, 4);
    put_le(format, 8000 * kBlock / kFramesPerBlock, 4);
    put_le(format, kBlock, 2);
    put_le(format, 4, 2);
    put_le(format, 32, 2);
    put_le(format, kFramesPerBlock, 2);
    put_le(format, 7, 2);
    for (const auto& [first, second] :
         {std::pair{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}}) {
        put_le(format, static_cast<std::uint16_t>(first), 2);
        put_le(format, static_cast<std::uint16_t>(second), 2);
    }
    Bytes data;
    for (int block = 0; block < blocks; ++block) {
        data.push_back(block == bad ? 228 : static_cast<std::uint8_t>(block % 7));
        put_le(data, 16, 2);
        put_le(data, 0, 4);
        for (int i = 7; i < kBlock; ++i)
            data.push_back(static_cast<std::uint8_t>(i * 37));
    }
    Bytes file;
    append(file, "RIFF");
    put_le(file, 4 + 8 + format.size() + 8 + data.size(), 4);
    append(file, "WAVEfmt ");
    put_le(file, format.size(), 4);
    file.insert(file.end(), format.begin(), format.end());
    append(file, "data");
    put_le(file, data.size(), 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

std::size_t frames_read(AudioDecoder& decoder)
{
    std::vector<float> block(1000);
    std::size_t total = 0;
    while (const std::size_t got = audio_read(decoder, block.data(), block.size()))
        total += got;
    return total;
}

/// Opens the bytes as a stream over a feed that holds them all but has not ended.
AudioDecoderPtr open_as_stream(const Bytes& bytes, std::string* error)
{
    auto feed = std::make_shared<ByteFeed>();
    feed_begin_sparse(*feed, static_cast<std::int64_t>(bytes.size()));
    feed_write(*feed, 0, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    static const std::atomic<bool> stop = true;
    return open_audio_feed(feed, {&stop, nullptr}, error);
}

TEST(HostileAudio, EndsMsAdpcmAtABlockThatNamesAnUnknownPredictor)
{
    constexpr std::size_t kFramesPerBlock = 116;
    for (const bool streaming : {false, true}) {
        for (const int bad : {-1, 0, 1, 3}) {
            const Bytes file = ms_adpcm(4, bad);
            std::string error;
            AudioDecoderPtr decoder = streaming ? open_as_stream(file, &error) : open_audio(file, &error);
            ASSERT_TRUE(decoder) << error;
            const std::size_t sound =
                bad < 0 ? 4 * kFramesPerBlock : static_cast<std::size_t>(bad) * kFramesPerBlock;
            EXPECT_EQ(frames_read(*decoder), sound)
                << "bad block " << bad << (streaming ? ", streaming" : "");
            audio_seek(*decoder, 3 * kFramesPerBlock + 5);
            EXPECT_EQ(frames_read(*decoder), bad < 0 ? kFramesPerBlock - 5 : 0) << "bad block " << bad;
        }
    }
}

TEST(HostileAudio, BoundsALengthByWhatTheFileHolds)
{
    // A PCM data chunk that claims 4 GiB around 300 frames.
    Bytes wav = test::wav_file(test::sine(440, 0.1, 3000), 3000, 1);
    for (std::size_t i = 0; i < 4; ++i)
        wav[40 + i] = 0xFF;
    AudioDecoderPtr decoder = open_audio(wav);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(audio_frames(*decoder), 300U);

    // A FLAC stream that claims 2^36 frames in 15 kB.
    Bytes flac = fixture_bytes("tones.flac");
    flac[21] |= 0x0F;
    for (std::size_t i = 22; i < 26; ++i)
        flac[i] = 0xFF;
    decoder = open_audio(flac);
    ASSERT_TRUE(decoder);
    EXPECT_LT(audio_frames(*decoder), std::uint64_t{100} << 20);
    EXPECT_TRUE(audio_seek(*decoder, 8000));
    EXPECT_EQ(frames_read(*decoder), 2U * 8000);
}

TEST(HostileAudio, StopsAtAChunkShorterThanWhatItsReaderTakes)
{
    // A "fact" chunk of one byte, whose reader takes four, and an RF64 size chunk of none, whose reader
    // takes 24: the library then skips what is left of the chunk, nearly 2^64 bytes, in steps of 2 GiB, and
    // a reader that let a step past the end succeed took the library through all of them.
    const Bytes pcm = test::wav_file(test::sine(440, 0.1, 3000), 3000, 1);
    Bytes fact = pcm;
    const Bytes short_fact = {'f', 'a', 'c', 't', 1, 0, 0, 0, 0, 0, 0, 0};
    fact.insert(fact.begin() + 36, short_fact.begin(), short_fact.end());
    Bytes rf64 = pcm;
    std::copy_n("RF64\xFF\xFF\xFF\xFF", 8, rf64.begin());
    Bytes empty_sizes = {'d', 's', '6', '4', 0, 0, 0, 0};
    empty_sizes.resize(empty_sizes.size() + 24);
    rf64.insert(rf64.begin() + 12, empty_sizes.begin(), empty_sizes.end());

    for (const bool streaming : {false, true}) {
        for (const Bytes* file : {&fact, &rf64}) {
            const test::Stopwatch began;
            std::string error;
            AudioDecoderPtr decoder = streaming ? open_as_stream(*file, &error) : open_audio(*file, &error);
            EXPECT_TRUE(test::ended_within(began, test::time_budget(std::chrono::milliseconds(500))))
                << (file == &fact ? "fact" : "RF64") << (streaming ? ", streaming" : "");
            if (decoder) {
                EXPECT_LE(frames_read(*decoder), 300U);
            }
        }
    }
}

TEST(HostileAudio, SeeksAFlacWhoseFramesLie)
{
    // Frames numbered out of order, and a frame longer than the stream's largest: seeks that the library
    // would have made by dividing by zero, and reads beyond the samples it decoded.
    for (const std::string name : {"frames-out-of-order.flac", "frame-beyond-block.flac"}) {
        AudioDecoderPtr decoder = open_audio(fixture_bytes(name));
        ASSERT_TRUE(decoder) << name;
        for (const std::uint64_t frame : {12000ULL, 149ULL, 23000ULL, 100ULL, 4097ULL, 1ULL << 40}) {
            audio_seek(*decoder, frame);
            std::vector<float> block(4096 * static_cast<std::size_t>(audio_channels(*decoder)));
            EXPECT_LE(audio_read(*decoder, block.data(), 4096), 4096U) << name << " at " << frame;
        }
    }
}

}  // namespace
}  // namespace quorvel
