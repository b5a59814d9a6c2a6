/*
 * Checks that audio files in four formats are recognised, decoded, seeked and described correctly,
 * and that bad input is refused with a message or ends cleanly. The same three seconds of sound, a
 * steady tone and then a rising one, exist as WAV, MP3, FLAC and Ogg Vorbis, so one loop can hold
 * each decoder to the same frequencies. Seeks are judged against a second decoder that reads the
 * file from start to end. Decoders count in frames while the buffers hold interleaved samples, so
 * the two agree without a factor for mono sound alone.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "audio/audio_decoder.h"
#include "audio/audio_tags_and_names.h"
#include "sound_fixtures.h"

namespace quorvel {
namespace {

using namespace std::string_literals;
using test::fixture_bytes;
using test::measured_frequency;
using test::sine;
using test::wav_file;

// The length comes from the view and not from a terminator, so zero bytes inside a std::string
// survive. A plain literal would be cut at its first zero, which is why such cases carry the s
// suffix.
std::vector<std::uint8_t> bytes_of(std::string_view text)
{
    return {text.begin(), text.end()};
}

/// The frequency of the fixtures at a time: the sweep rises exponentially.
double tone_at(double seconds)
{
    // The sweep runs from 500 Hz at 1 s to 500 * 2.2 = 1100 Hz at 3 s. Halfway, at 2 s, it is at
    // 500 * sqrt(2.2), about 742 Hz.
    return seconds < 1 ? 440 : 500 * std::pow(2.2, (seconds - 1) / 2);
}

/// The fixtures' sound as a WAV file.
std::vector<std::uint8_t> tones_wav()
{
    constexpr int kRate = 22050;
    std::vector<float> samples = sine(440, 1, kRate);
    // The phase is summed step by step because the frequency changes. Multiplying the current
    // frequency by the time would give a different pitch from the one tone_at promises.
    double phase = 0;
    for (int i = 0; i < 2 * kRate; ++i) {
        phase += 2 * std::numbers::pi * tone_at(1 + static_cast<double>(i) / kRate) / kRate;
        samples.push_back(static_cast<float>(0.5 * std::sin(phase)));
    }
    return wav_file(samples, kRate, 1);
}

// One encoded file with what a decoder must report about it. The name is there for failure
// messages.
struct Sample {
    std::string name;
    std::vector<std::uint8_t> bytes;
    AudioFormat format;
    int rate;
};

// A call builds fresh copies, so a test may move the bytes out of a sample. FLAC has a rate of
// 8000, unlike the others, so times have to be turned into frames with the sample's own rate.
std::vector<Sample> samples()
{
    return {{"WAV", tones_wav(), AudioFormat::Wav, 22050},
            {"MP3", fixture_bytes("tones.mp3"), AudioFormat::Mp3, 22050},
            {"FLAC", fixture_bytes("tones.flac"), AudioFormat::Flac, 8000},
            {"Ogg Vorbis", fixture_bytes("tones.ogg"), AudioFormat::OggVorbis, 22050}};
}

// Reads from the decoder's current position until a read gives nothing. audio_read counts frames,
// so a full stereo block of 4096 frames adds 8192 floats.
std::vector<float> read_all(AudioDecoder& decoder)
{
    std::vector<float> all;
    std::vector<float> block(4096 * static_cast<std::size_t>(audio_channels(decoder)));
    const auto channels = static_cast<std::size_t>(audio_channels(decoder));
    while (const std::size_t got = audio_read(decoder, block.data(), 4096))
        all.insert(all.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got * channels));
    return all;
}

// Cuts mono sound by time: 0.2 to 0.8 s at a rate of 8000 are the samples 1600 to 6399. The end is
// clamped to what exists but the start is not, so `from` must lie within the sound.
std::vector<float> slice(const std::vector<float>& samples, int rate, double from, double to)
{
    const auto first = static_cast<std::size_t>(from * rate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * rate));
    return {samples.begin() + static_cast<std::ptrdiff_t>(first),
            samples.begin() + static_cast<std::ptrdiff_t>(last)};
}

/// Where in `reference` the block best matches, searching `span` frames around `expected`.
std::int64_t matching_offset(const std::vector<float>& reference, const std::vector<float>& block,
                             std::int64_t expected, std::int64_t span)
{
    // Stays -1 if the block fits at no place in the range. Of several equally good places the
    // earliest wins, because a later one must be strictly better.
    std::int64_t best = -1;
    double best_error = std::numeric_limits<double>::max();
    for (std::int64_t at = std::max<std::int64_t>(0, expected - span); at <= expected + span; ++at) {
        // Later offsets would reach even further past the end, so the search can stop here.
        if (static_cast<std::size_t>(at) + block.size() > reference.size())
            break;
        double error = 0;
        for (std::size_t i = 0; i < block.size(); ++i) {
            const double d = reference[static_cast<std::size_t>(at) + i] - block[i];
            error += d * d;
        }
        if (error < best_error) {
            best_error = error;
            best = at;
        }
    }
    return best;
}

TEST(AudioDecoder, HoldsTheTonesOfEachFormat)
{
    for (Sample& sample : samples()) {
        std::string error;
        // The bytes are moved out of the sample; its other fields stay usable for the checks
        // below.
        AudioDecoderPtr decoder = open_audio(std::move(sample.bytes), &error);
        ASSERT_TRUE(decoder) << sample.name << ": " << error;
        EXPECT_EQ(audio_format(*decoder), sample.format) << sample.name;
        EXPECT_EQ(audio_channels(*decoder), 1) << sample.name;
        EXPECT_EQ(audio_rate(*decoder), sample.rate) << sample.name;
        const double seconds = static_cast<double>(audio_frames(*decoder)) / sample.rate;
        EXPECT_NEAR(seconds, 3.0, 0.1) << sample.name;
        const std::vector<float> all = read_all(*decoder);
        // The frames that can be read must match the announced number to within a millisecond,
        // which is 22 frames at 22050. The sample count serves as the frame count because the
        // sound is mono.
        EXPECT_NEAR(static_cast<double>(all.size()) / sample.rate, seconds, 0.001) << sample.name;
        // The slice keeps clear of the start of the sound and of the change to the sweep at 1 s. A
        // tolerance of 4.4 Hz is 1 % of the tone.
        EXPECT_NEAR(measured_frequency(slice(all, sample.rate, 0.2, 0.8), sample.rate), 440, 4.4)
            << sample.name;
        // The sweep changes by 2 % in a tenth of a second, and an encoder may delay the sound by a little.
        for (const double at : {1.3, 2.0, 2.7})
            EXPECT_NEAR(measured_frequency(slice(all, sample.rate, at - 0.05, at + 0.05), sample.rate),
                        tone_at(at), tone_at(at) * 0.03)
                << sample.name << " at " << at;
    }
}

TEST(AudioDecoder, SeeksLandWhereAsked)
{
    for (Sample& sample : samples()) {
        // The reference decoder gets a copy, since the second decoder takes the sample's own bytes
        // further down.
        std::vector<std::uint8_t> copy = sample.bytes;
        AudioDecoderPtr reference_decoder = open_audio(std::move(copy));
        const std::vector<float> reference = read_all(*reference_decoder);
        AudioDecoderPtr decoder = open_audio(std::move(sample.bytes));
        ASSERT_TRUE(decoder) << sample.name;
        // The times go back and forth, so seeks in both directions are covered. They all lie in
        // the sweep, where the pitch keeps changing; in the steady tone before 1 s a block would
        // match equally well one period later.
        for (const double seconds : {1.3, 1.1, 2.5, 1.7}) {
            const auto frame = static_cast<std::uint64_t>(seconds * sample.rate);
            ASSERT_TRUE(audio_seek(*decoder, frame)) << sample.name << " to " << seconds;
            std::vector<float> block(1024);
            ASSERT_EQ(audio_read(*decoder, block.data(), block.size()), block.size()) << sample.name;
            // Searching a quarter of a second to either side lets a failure say where the seek
            // really landed. The offset itself must be exact.
            const std::int64_t landed =
                matching_offset(reference, block, static_cast<std::int64_t>(frame), sample.rate / 4);
            EXPECT_EQ(landed, static_cast<std::int64_t>(frame)) << sample.name << " to " << seconds;
        }
    }
}

TEST(AudioDecoder, SeeksExactlyInAStereoMp3)
{
    const std::vector<std::uint8_t> bytes = fixture_bytes("sweep-stereo.mp3");
    AudioDecoderPtr reference_decoder = open_audio(bytes);
    ASSERT_TRUE(reference_decoder);
    EXPECT_EQ(audio_channels(*reference_decoder), 2);
    EXPECT_EQ(audio_rate(*reference_decoder), 44100);
    const std::vector<float> reference = read_all(*reference_decoder);
    AudioDecoderPtr decoder = open_audio(bytes);
    // The targets go forwards and backwards on one decoder, which has moved on by 1024 frames
    // after each seek and read.
    for (const std::uint64_t frame : {30000U, 5000U, 61111U, 1153U}) {
        ASSERT_TRUE(audio_seek(*decoder, frame));
        std::vector<float> block(2 * 1024);
        ASSERT_EQ(audio_read(*decoder, block.data(), 1024), 1024U);
        // Samples are interleaved, so frame 30000 begins at sample 60000. The comparison does not
        // check where the reference ends, so the fixture must hold at least 61111 + 1024 = 62135
        // frames.
        const auto first = reference.begin() + static_cast<std::ptrdiff_t>(2 * frame);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), first)) << frame;
    }
}

TEST(AudioDecoder, SeekingToTheEndLeavesNothingToRead)
{
    for (Sample& sample : samples()) {
        AudioDecoderPtr decoder = open_audio(std::move(sample.bytes));
        ASSERT_TRUE(decoder) << sample.name;
        // A target beyond the end is no failure: the decoder goes to the end and the next read
        // gives nothing.
        EXPECT_TRUE(audio_seek(*decoder, audio_frames(*decoder) + 1000)) << sample.name;
        std::vector<float> block(256);
        EXPECT_EQ(audio_read(*decoder, block.data(), block.size()), 0U) << sample.name;
        EXPECT_EQ(audio_read(*decoder, block.data(), 0), 0U) << sample.name;
        // Reaching the end is not final either, since a seek back makes the decoder deliver full
        // blocks again.
        ASSERT_TRUE(audio_seek(*decoder, 0)) << sample.name;
        EXPECT_EQ(audio_read(*decoder, block.data(), block.size()), block.size()) << sample.name;
    }
}

TEST(AudioDecoder, SniffsTheFormatFromTheFirstBytes)
{
    // An Ogg page header of 4 + 22 + 1 + 1 = 28 bytes: one segment, 19 bytes long. The codec's own
    // signature has to follow directly, and it tells Vorbis from Opus.
    const std::string ogg_page = std::string("OggS") + std::string(22, '\0') + '\x01' + '\x13';
    // An ID3 tag with a header of 10 bytes and a body of 2, so the sound begins at byte 12. The
    // length is passed because the header contains zeros.
    const std::string tag = std::string("ID3\x03\x00\x00\x00\x00\x00\x02", 10) + "xx";
    // A tag alone suggests MP3, even when cut short, but FLAC data behind it wins. Without a tag,
    // the MPEG header bits decide: in the third byte the bit rate index 0 is accepted and 15
    // (0xF0) is not, and 0x9C has the reserved sample rate index 3. The second byte 0xEB has the
    // reserved version.
    const struct {
        std::string bytes;
        AudioFormat format;
    } cases[] = {
        {"", AudioFormat::Unknown},
        {"fLa", AudioFormat::Unknown},
        {"fLaC", AudioFormat::Flac},
        {"RIFF\x10\0\0\0WAVEfmt "s, AudioFormat::Wav},
        {"RIFF\x10\0\0\0AVI LIST"s, AudioFormat::Unknown},
        {ogg_page + "\x01vorbis" + std::string(10, '\0'), AudioFormat::OggVorbis},
        {ogg_page + "OpusHead" + std::string(10, '\0'), AudioFormat::Opus},
        {ogg_page.substr(0, 27) + '\x30' + std::string(20, '\0'), AudioFormat::Unknown},
        {tag + "fLaC", AudioFormat::Flac},
        {tag + "abcd", AudioFormat::Mp3},
        {tag.substr(0, 11), AudioFormat::Mp3},
        {"\xFF\xFB\x90\x64", AudioFormat::Mp3},
        {"\xFF\xFB\x00\x64"s, AudioFormat::Mp3},
        {"\xFF\xFB\xF0\x64", AudioFormat::Unknown},
        {"\xFF\xFB\x9C\x64", AudioFormat::Unknown},
        {"\xFF\xEB\x90\x64", AudioFormat::Unknown},
        {"hello world, this is text", AudioFormat::Unknown},
    };
    for (const auto& [bytes, format] : cases) {
        const std::vector<std::uint8_t> data = bytes_of(bytes);
        EXPECT_EQ(sniff_audio(data), format) << bytes;
    }
}

TEST(AudioDecoder, RefusesWhatItCannotPlay)
{
    const std::string ogg_opus =
        std::string("OggS") + std::string(22, '\0') + '\x01' + '\x13' + "OpusHead" + std::string(40, '\0');
    // As 9 channels these are 100 frames, and as one channel 900.
    const std::vector<float> silence(900, 0.0F);
    // A format that is recognised but broken further on is named in its message, while unknown
    // data gets the list of what can be played. Nine channels and a rate of 999 fail although the
    // WAV file itself is well formed.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::string error;
    } cases[] = {
        {bytes_of(ogg_opus), "Opus audio is not supported yet"},
        {bytes_of("plain text that no decoder reads"),
         "not an audio file quorvel can play (MP3, FLAC, Ogg Vorbis, WAV)"},
        {bytes_of("RIFF\x10\0\0\0WAVEfmt \x01\x02"s), "not a readable WAV file"},
        {bytes_of("fLaC\0\0\0\0"s), "not a readable FLAC file"},
        {wav_file(silence, 8000, 9), "unsupported channel count or sample rate"},
        {wav_file(silence, 999, 1), "unsupported channel count or sample rate"},
    };
    for (const auto& [bytes, message] : cases) {
        std::string error;
        EXPECT_FALSE(open_audio(bytes, &error)) << message;
        EXPECT_EQ(error, message);
    }
    std::string error;
    // The counterpart of the refusals above: 8 channels at a rate of 384000 are still accepted,
    // here with 100 frames.
    EXPECT_TRUE(open_audio(wav_file(std::vector<float>(800, 0.0F), 384000, 8), &error)) << error;
}

TEST(AudioDecoder, DescribesItselfAndItsLibraries)
{
    AudioDecoderPtr decoder = open_audio(fixture_bytes("tones.mp3"));
    ASSERT_TRUE(decoder);
    EXPECT_EQ(audio_describe(*decoder), "MP3 · 22050 Hz · mono");
    // MatchesRegex compares the whole string, so order and separators count, while the numbers may
    // change with the libraries.
    EXPECT_THAT(audio_decoder_versions(),
                testing::MatchesRegex("dr_mp3 [0-9.]+, dr_flac [0-9.]+, dr_wav [0-9.]+, stb_vorbis [0-9.]+"));
    EXPECT_EQ(audio_format_name(static_cast<AudioFormat>(9)), "unknown");
    EXPECT_TRUE(audio_streamable(AudioFormat::Flac));
    EXPECT_FALSE(audio_streamable(AudioFormat::OggVorbis));
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(AudioDecoder, PlaysWhatIsLeftOfADamagedFile)
{
    for (const Sample& sample : samples()) {
        const std::size_t size = sample.bytes.size();
        // The cuts range from a bare start of 12 bytes to a file that lacks just its last byte.
        for (const std::size_t cut : {std::size_t{12}, std::size_t{200}, size / 3, size / 2, size - 1}) {
            std::vector<std::uint8_t> bytes(sample.bytes.begin(),
                                            sample.bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            // The bytes are altered in place, so the clean cut has to be tried before the
            // scrambled one.
            for (const bool scramble : {false, true}) {
                // From a third of the data on, every seventh byte changes; in a cut of 12 bytes
                // these are bytes 4 and 11. The formula alters whatever value it meets, because b
                // * 31 + 17 differs from b by an odd number: 100 becomes 3117, which is 45 in a
                // byte.
                if (scramble)
                    for (std::size_t i = bytes.size() / 3; i < bytes.size(); i += 7)
                        bytes[i] = static_cast<std::uint8_t>(bytes[i] * 31 + 17);
                std::string error;
                AudioDecoderPtr decoder = open_audio(bytes, &error);
                // Refusing a damaged file is fine as long as a reason is given.
                if (!decoder) {
                    EXPECT_FALSE(error.empty()) << sample.name << " cut at " << cut;
                    continue;
                }
                const std::vector<float> all = read_all(*decoder);
                // The whole sound has 3 * 22050 samples at the most common rate here, so a limit
                // of four seconds catches a decoder that goes on inventing sound.
                EXPECT_LE(all.size(), 4U * 22050) << sample.name << " cut at " << cut;
                // The seek may fail on damaged data, so its result is not checked. What counts is
                // that the reading after it comes to an end.
                audio_seek(*decoder, audio_frames(*decoder) / 2);
                read_all(*decoder);
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
