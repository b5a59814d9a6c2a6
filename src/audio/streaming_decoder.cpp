/*
 * Opens audio from a feed that may still be filling, and serves the decoders' reads and seeks from
 * it. `open_audio_feed` sniffs the format first; a streamable one on an unfinished feed is decoded
 * through `feed_read` and `feed_seek`, and anything else is awaited whole and opened from memory.
 * The callbacks share `read_pos`, `armed` and `interrupted` in the decoder. After an interruption
 * the flag stays set until `audio_rearm` clears it. For MP3, the length and byte seeking rest on
 * an estimate from the first frame's bitrate.
 */
#include "audio/streaming_decoder.h"

#include <array>
#include <cmath>
#include <limits>

#include "audio/decoder_record.h"
#include "audio/dr_libs.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kSniffBytes = 64;
// Limits how much of the head is fetched in search of tags: 16 MiB.
constexpr std::uint32_t kTagBytes = 16 << 20;
// An end beyond any resource, so that the wait covers all of it.
constexpr std::int64_t kWholeResource = std::numeric_limits<std::int64_t>::max();

/// Bitrates in kbit/s by bitrate index: MPEG-1 layers I, II and III, then MPEG-2 layer I and layers II and
/// III.
constexpr std::array<std::array<int, 16>, 5> kBitrates = {{
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
}};

// Callers take a negative result to mean that the wait was cut short. `snapshot` is the seek
// generation that the wait is measured against.
std::int64_t wait_range(ByteFeed& feed, std::int64_t from, std::int64_t to, const FeedWait& wait,
                        std::int64_t snapshot)
{
    return feed_wait(feed, from, to, feed_wait_stopped(wait, snapshot));
}

/// The size of the whole resource; 0 while it is not known.
std::uint64_t known_size(const ByteFeed& feed)
{
    const std::int64_t total = feed.total.load();
    return total > 0 ? static_cast<std::uint64_t>(total) : 0;
}

std::size_t feed_read(void* user, void* out, std::size_t n)
{
    AudioDecoder& decoder = *static_cast<AudioDecoder*>(user);
    // `feed_copy` takes a 32-bit count, so a larger request is shortened and the caller gets a
    // short read.
    const auto count =
        static_cast<std::int64_t>(std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
    if (decoder.read_pos > std::numeric_limits<std::int64_t>::max() - count)
        return 0;
    // An interruption is only noted here: whatever has arrived is still copied. The flag tells a
    // short read of this kind from the end of the data.
    if (wait_range(*decoder.feed, decoder.read_pos, decoder.read_pos + count, decoder.wait, decoder.armed) <
        0)
        decoder.interrupted = true;
    const std::size_t copied =
        screen_wav_read(decoder, decoder.read_pos, out,
                        feed_copy(*decoder.feed, decoder.read_pos, out, static_cast<std::uint32_t>(count)));
    // Moves by what was delivered, not by what was asked for, so the next read continues without a
    // gap.
    decoder.read_pos += static_cast<std::int64_t>(copied);
    return copied;
}

// Moves the position without waiting for bytes; the next read does that. A negative total means
// the size is not known, and then there is no upper bound. The end itself is a valid target.
bool feed_seek(void* user, int offset, dr::SeekOrigin origin)
{
    AudioDecoder& decoder = *static_cast<AudioDecoder*>(user);
    const std::int64_t base = origin == dr::SeekOrigin::Start ? 0 : decoder.read_pos;
    const std::int64_t target = base + offset;
    const std::int64_t total = decoder.feed->total.load();
    if (target < 0 || (total >= 0 && target > total))
        return false;
    decoder.read_pos = target;
    return true;
}

// The header must have passed `mpeg_frame_header`, because layer bits of 0 would give layer 4 and
// a wrong row. For the bytes FF FB 90, the version bits say MPEG-1, the layer bits 01 give layer
// 3, and index 9 of row 2 is 128 kbit/s.
int mpeg_bitrate(std::span<const std::uint8_t> header)
{
    const bool mpeg1 = (header[1] & 0x18) == 0x18;
    const int layer = 4 - ((header[1] >> 1) & 0x03);  // 1, 2 or 3
    const std::size_t row = mpeg1 ? static_cast<std::size_t>(layer - 1) : (layer == 1 ? 3 : 4);
    return kBitrates[row][header[2] >> 4];
}

/// Where the first MPEG frame header lies in the bytes at hand, behind any ID3v2 tag.
std::optional<std::size_t> first_frame_header(std::span<const std::uint8_t> head)
{
    std::size_t start = 0;
    if (const std::optional<std::size_t> tag_end = id3v2_end(head)) {
        // When the tag reaches past the bytes at hand there is no answer, since a scan within the
        // tag could take picture data for a frame header.
        if (head.size() < *tag_end + 4)
            return std::nullopt;
        start = *tag_end;
    } else if (head.size() <= 3) {
        return std::nullopt;
    }
    for (std::size_t at = start; at + 4 <= head.size(); ++at)
        if (mpeg_frame_header(head.subspan(at)))
            return at;
    return std::nullopt;
}

/// The length of an MPEG stream whose size is known, from the bitrate of its first frame. Leaves the
/// count at 0 when it cannot tell.
void estimate_mp3_length(AudioDecoder& decoder, std::span<const std::uint8_t> head)
{
    const std::int64_t total = decoder.feed->total.load();
    const std::optional<std::size_t> header = first_frame_header(head);
    if (total <= 0 || !header || head.size() < *header + 5)
        return;
    decoder.data_start = static_cast<std::int64_t>(*header);
    // The table holds 0 for indexes 0 and 15, which name no usable bitrate, so the length is left
    // unknown.
    const int kbps = mpeg_bitrate(head.subspan(*header));
    if (kbps == 0 || decoder.data_start >= total)
        return;
    // 4,000,000 bytes at 128 kbit/s last 250 seconds, which is 11,025,000 frames at 44,100 Hz. A
    // variable bitrate makes this a rough figure, hence `frames_estimated`.
    const double seconds = static_cast<double>(total - decoder.data_start) * 8 / (kbps * 1000.0);
    decoder.frames = static_cast<std::uint64_t>(seconds * decoder.rate);
    decoder.frames_estimated = decoder.frames != 0;
}

bool open_streaming_mp3(AudioDecoder& decoder)
{
    decoder.mp3 = dr::mp3_open({&decoder, feed_read, feed_seek});
    if (decoder.mp3 == nullptr)
        return false;
    // Must come before the estimate, which multiplies by `decoder.rate`.
    adopt_shape(decoder, dr::mp3_shape(*decoder.mp3), false);
    const std::vector<std::uint8_t> head = feed_head(*decoder.feed, kTagBytes);
    estimate_mp3_length(decoder, head);
    const std::int64_t total = decoder.feed->total.load();
    // The ratio is what `seek_mp3_by_byte` uses to turn a frame into a byte position.
    if (decoder.frames != 0 && total > decoder.data_start)
        decoder.bytes_per_frame =
            static_cast<double>(total - decoder.data_start) / static_cast<double>(decoder.frames);
    decoder.title = id3v2_title(head);
    return true;
}

bool open_streaming_flac(AudioDecoder& decoder)
{
    // Read once, so that opening and adopting work from the same size even if the total becomes
    // known in between.
    const std::uint64_t size = known_size(*decoder.feed);
    decoder.flac = dr::flac_open({&decoder, feed_read, feed_seek, size}, flac_comment);
    if (decoder.flac == nullptr)
        return false;
    adopt_flac(decoder, size);
    // A title that is already set wins over one from an ID3v2 tag.
    if (decoder.title.empty())
        decoder.title = id3v2_title(feed_head(*decoder.feed, kTagBytes));
    return true;
}

bool open_streaming_wav(AudioDecoder& decoder)
{
    decoder.wav = dr::wav_open({&decoder, feed_read, feed_seek});
    return decoder.wav != nullptr && adopt_wav(decoder, known_size(*decoder.feed));
}

// The default serves MP3, the one other format that `open_streaming` opens.
std::string_view refusal(AudioFormat format)
{
    switch (format) {
    case AudioFormat::Wav: return "not a readable WAV file";
    case AudioFormat::Flac: return "not a readable FLAC file";
    default: return "not a readable MP3 file";
    }
}

AudioDecoderPtr open_streaming(std::shared_ptr<ByteFeed> feed, const FeedWait& wait, AudioFormat format,
                               std::string* error)
{
    // The decoder lives on the heap because its address goes to the read and seek callbacks and
    // must not change when the pointer is handed on.
    AudioDecoderPtr decoder(new AudioDecoder{});
    decoder->feed = std::move(feed);
    decoder->streaming = true;
    decoder->wait = wait;
    // Set before opening, as the openers already read through `feed_read`, which waits against
    // this snapshot.
    decoder->armed = feed_wait_snapshot(wait);
    decoder->format = format;
    bool opened = false;
    if (format == AudioFormat::Flac)
        opened = open_streaming_flac(*decoder);
    else if (format == AudioFormat::Wav)
        opened = open_streaming_wav(*decoder);
    else
        opened = open_streaming_mp3(*decoder);
    if (!opened) {
        // The lock guards `ended` and `error`, which the download may be changing. An interruption
        // is reported first, then a failed download, because either can make the decoder refuse
        // data that is not at fault.
        const std::scoped_lock lock(decoder->feed->mutex);
        if (decoder->interrupted)
            report(error, "stopped");
        else if (decoder->feed->ended && !decoder->feed->error.empty())
            report(error, decoder->feed->error);
        else
            report(error, refusal(format));
        return nullptr;
    }
    if (!playable_shape(*decoder)) {
        report(error, kUnsupportedShape);
        return nullptr;
    }
    return decoder;
}

AudioDecoderPtr open_whole(std::shared_ptr<ByteFeed> feed, const FeedWait& wait, std::string* error)
{
    if (wait_range(*feed, 0, kWholeResource, wait, feed_wait_snapshot(wait)) < 0) {
        report(error, "stopped");
        return nullptr;
    }
    {
        const std::scoped_lock lock(feed->mutex);
        // The wait also ends when a download fails, so the error is checked before the bytes are
        // used.
        if (!feed->error.empty()) {
            report(error, feed->error);
            return nullptr;
        }
    }
    AudioDecoderPtr decoder(new AudioDecoder{});
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    // `decoder->bytes` keeps the storage behind `data` for as long as the decoder lives. The feed
    // is moved only afterwards, since this call still needs it.
    decoder->bytes = feed_whole(*feed, &data, &size);
    decoder->feed = std::move(feed);
    return open_memory(std::move(decoder), {data, size}, error);
}

}  // namespace

AudioFormat feed_sniff(ByteFeed& feed, const FeedWait& wait)
{
    const std::int64_t snapshot = feed_wait_snapshot(wait);
    if (wait_range(feed, 0, kSniffBytes, wait, snapshot) < 0)
        return AudioFormat::Unknown;
    std::vector<std::uint8_t> head = feed_head(feed, kSniffBytes);
    std::optional<std::int64_t> wanted;
    // An Ogg page has 27 header bytes, then a segment table whose length is in byte 26. The sum
    // adds the first eight bytes of the packet, which can tell the codec: one segment gives 36.
    if (head.size() >= 27 && head[0] == 'O' && head[1] == 'g' && head[2] == 'g' && head[3] == 'S')
        wanted = head[26] + 35;
    else if (const std::optional<std::size_t> tag_end = id3v2_end(head))
        wanted = static_cast<std::int64_t>(*tag_end) + 4;
    if (wanted) {
        if (wait_range(feed, 0, *wanted, wait, snapshot) < 0)
            return AudioFormat::Unknown;
        // The lower bound keeps the head from shrinking below the first 64 bytes when `wanted` is
        // smaller.
        head = feed_head(feed, static_cast<std::uint32_t>(std::max<std::int64_t>(*wanted, kSniffBytes)));
    }
    return sniff_audio(head);
}

AudioDecoderPtr open_audio_feed(std::shared_ptr<ByteFeed> feed, const FeedWait& wait, std::string* error)
{
    bool cached = false;
    {
        const std::scoped_lock lock(feed->mutex);
        cached = static_cast<bool>(feed->file);
    }
    if (cached && !feed_wait_answer(*feed, feed_wait_stopped(wait, feed_wait_snapshot(wait)))) {
        report(error, "stopped");
        return nullptr;
    }
    const AudioFormat format = feed_sniff(*feed, wait);
    bool ended = false;
    {
        // Read after sniffing, as the download may finish during that wait. A finished feed is
        // opened from memory even when its format could be streamed.
        const std::scoped_lock lock(feed->mutex);
        ended = feed->ended;
    }
    if (!ended && audio_streamable(format))
        return open_streaming(std::move(feed), wait, format, error);
    return open_whole(std::move(feed), wait, error);
}

bool audio_streaming(const AudioDecoder& decoder)
{
    return decoder.streaming;
}

void audio_rearm(AudioDecoder& decoder)
{
    // Without a generation counter there is no seek to follow, so `armed` stays as it is.
    decoder.interrupted = false;
    if (decoder.wait.generation != nullptr)
        decoder.armed = decoder.wait.generation->load();
}

bool audio_interrupted(const AudioDecoder& decoder)
{
    return decoder.interrupted;
}

// Needs an open MP3 decoder with a known size and `bytes_per_frame` set. With data from byte 1,000
// and 0.36 bytes a frame, frame 100,000 maps to byte 37,000. The result is held between the first
// frame and the last byte, and `frame` goes along as the position that the restarted decoder
// stands for.
bool seek_mp3_by_byte(AudioDecoder& decoder, std::uint64_t frame)
{
    const std::int64_t total = decoder.feed->total.load();
    double byte = std::trunc(static_cast<double>(decoder.data_start) +
                             decoder.bytes_per_frame * static_cast<double>(frame));
    byte = std::max(byte, static_cast<double>(decoder.data_start));
    byte = std::min(byte, static_cast<double>(std::max<std::int64_t>(total - 1, 0)));
    return dr::mp3_restart_at(*decoder.mp3, static_cast<std::uint64_t>(byte), frame);
}

}  // namespace quorvel
