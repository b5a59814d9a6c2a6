#include "audio/dr_libs.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#define MA_NO_DEVICE_IO
#define MA_NO_ENGINE
#define MA_NO_NODE_GRAPH
#define MA_NO_RESOURCE_MANAGER
#define MA_NO_GENERATION
#define MA_NO_THREADING
#define MA_DR_MP3_FLOAT_OUTPUT
#define MINIAUDIO_IMPLEMENTATION
#include <miniaudio.h>

namespace quorvel::dr {
namespace {

/// How far before the frame sought a restart begins, so that the bit reservoir (at most 511 bytes) and
/// the filters hold what a decoding from the start would.
constexpr std::size_t kMp3LeadFrames = 4;
constexpr std::uint64_t kMp3LeadBytes = 2048;

/// A FLAC frame's header, one constant subframe and its check take at least this many bytes.
constexpr std::uint64_t kFlacLeastFrameBytes = 8;
/// Below this span a FLAC seek decodes on rather than bisect further.
constexpr std::uint64_t kFlacSearchSpan = 1 << 12;

}  // namespace

/// Where an MPEG frame that yields sound ends, in bytes and in PCM frames from the start.
struct FrameEnd {
    std::uint64_t byte = 0;
    std::uint64_t pcm = 0;
};

struct Mp3 {
    ma_dr_mp3 state{};
    ByteStream stream{};
    std::vector<FrameEnd> frame_ends;  ///< In stream order, once the stream has been indexed.
};

struct Flac {
    ma_dr_flac* state = nullptr;
    ByteStream stream{};
    std::uint64_t size = 0;  ///< Of the whole stream; 0 when not known.
    CommentHandler comments = nullptr;
    void* user = nullptr;
};

struct Wav {
    ma_dr_wav state{};
    ByteStream stream{};
};

namespace {

template <typename Origin>
SeekOrigin origin_of(Origin origin, Origin start)
{
    return origin == start ? SeekOrigin::Start : SeekOrigin::Current;
}

size_t read_stream(void* user, void* out, size_t bytes)
{
    const ByteStream& stream = *static_cast<const ByteStream*>(user);
    return stream.read(stream.user, out, bytes);
}

ma_bool32 seek_mp3(void* user, int offset, ma_dr_mp3_seek_origin origin)
{
    const ByteStream& stream = *static_cast<const ByteStream*>(user);
    return stream.seek(stream.user, offset, origin_of(origin, ma_dr_mp3_seek_origin_start)) ? MA_TRUE
                                                                                            : MA_FALSE;
}

ma_bool32 seek_flac(void* user, int offset, ma_dr_flac_seek_origin origin)
{
    const ByteStream& stream = static_cast<const Flac*>(user)->stream;
    return stream.seek(stream.user, offset, origin_of(origin, ma_dr_flac_seek_origin_start)) ? MA_TRUE
                                                                                             : MA_FALSE;
}

size_t read_flac(void* user, void* out, size_t bytes)
{
    const ByteStream& stream = static_cast<const Flac*>(user)->stream;
    return stream.read(stream.user, out, bytes);
}

ma_bool32 seek_wav(void* user, int offset, ma_dr_wav_seek_origin origin)
{
    const ByteStream& stream = *static_cast<const ByteStream*>(user);
    return stream.seek(stream.user, offset, origin_of(origin, ma_dr_wav_seek_origin_start)) ? MA_TRUE
                                                                                            : MA_FALSE;
}

void walk_comments(const Flac& flac, const ma_dr_flac_metadata& block)
{
    if (flac.comments == nullptr || block.type != MA_DR_FLAC_METADATA_BLOCK_TYPE_VORBIS_COMMENT)
        return;
    ma_dr_flac_vorbis_comment_iterator comments;
    ma_dr_flac_init_vorbis_comment_iterator(&comments, block.data.vorbis_comment.commentCount,
                                            block.data.vorbis_comment.pComments);
    ma_uint32 length = 0;
    while (const char* comment = ma_dr_flac_next_vorbis_comment(&comments, &length))
        if (flac.comments(flac.user, std::string_view(comment, length)))
            return;
}

void flac_meta(void* user, ma_dr_flac_metadata* block)
{
    walk_comments(*static_cast<const Flac*>(user), *block);
}

/// A new handle that `open` has set up, or null when it could not.
template <typename Handle, typename Open>
Handle* make_handle(Open open)
{
    auto* handle = new (std::nothrow) Handle{};
    if (handle != nullptr && !open(*handle)) {
        delete handle;
        return nullptr;
    }
    return handle;
}

/// How many indexed frames precede the place where decoding restarts to reach `frame`: far enough back
/// for the reservoir and the filters to hold what a decoding from the start would. 0 for the start.
std::size_t restart_point(const Mp3& mp3, std::uint64_t frame)
{
    const auto ends_before = std::ranges::upper_bound(mp3.frame_ends, frame, {}, &FrameEnd::pcm);
    auto restart = static_cast<std::size_t>(ends_before - mp3.frame_ends.begin());
    const std::uint64_t sought = restart > 0 ? mp3.frame_ends[restart - 1].byte : 0;
    for (std::size_t back = 0; restart > 0; ++back) {
        if (back > kMp3LeadFrames && sought - mp3.frame_ends[restart - 1].byte >= kMp3LeadBytes)
            break;
        --restart;
    }
    return restart;
}

/// Decodes on from a restart until a frame with sound ends at a byte that the index knows, and numbers
/// the frames from there.
bool find_place(Mp3& mp3)
{
    for (;;) {
        const ma_uint32 count = ma_dr_mp3_decode_next_frame(&mp3.state);
        if (count == 0)
            return false;
        const std::uint64_t end = mp3.state.streamCursor - mp3.state.dataSize;
        const auto known = std::ranges::lower_bound(mp3.frame_ends, end, {}, &FrameEnd::byte);
        if (known != mp3.frame_ends.end() && known->byte == end) {
            mp3.state.currentPCMFrame = known->pcm - count;
            return true;
        }
    }
}

/// Leaves the library only the seek that decodes on from a frame: its bisection and its seek table both
/// divide by the number of the frame they land on, and step back from a target behind it, which frames
/// numbered out of order turn into a division by zero or a negative byte.
bool adopt_flac(Flac& flac)
{
    if (flac.state == nullptr)
        return false;
    flac.state->_noSeekTableSeek = MA_TRUE;
    flac.state->_noBinarySearchSeek = MA_TRUE;
    return true;
}

/// A seek may leave the library in a frame whose header it read but whose samples it did not decode, or
/// decoded for another header: more samples left than the frame holds, more than the stream allows, or
/// another count of channels. Reading would take them from beyond the decoded samples; the frame is
/// passed over instead, and the library goes on to decode the next.
void drop_unsound_frame(ma_dr_flac& state)
{
    const auto& frame = state.currentFLACFrame;
    const bool sound = frame.subframes[0].pSamplesS32 != nullptr &&
                       frame.pcmFramesRemaining <= frame.header.blockSizeInPCMFrames &&
                       frame.header.blockSizeInPCMFrames <= state.maxBlockSizeInPCMFrames &&
                       ma_dr_flac__get_channel_count_from_channel_assignment(
                           frame.header.channelAssignment) == state.channels;
    if (!sound && frame.pcmFramesRemaining > 0)
        state.currentFLACFrame.pcmFramesRemaining = 0;
}

/// The first frame of sound that starts at or after `byte`, and the number of its first PCM frame.
std::optional<std::uint64_t> flac_frame_after(ma_dr_flac& state, std::uint64_t byte, std::uint64_t end)
{
    ma_uint64 landed = 0;
    if (ma_dr_flac__seek_to_approximate_flac_frame_to_byte(&state, byte, byte, end, &landed) == MA_FALSE)
        return std::nullopt;
    ma_uint64 first = 0;
    ma_dr_flac__get_pcm_frame_range_of_current_flac_frame(&state, &first, nullptr);
    return first;
}

/// Narrows the bytes to a span whose start leads to a frame at or before the target, then decodes on from
/// there. False when the frames found do not lead to the target, and the caller decodes from the start.
bool bisect_flac(Flac& flac, std::uint64_t frame)
{
    ma_dr_flac& state = *flac.state;
    std::uint64_t low = state.firstFLACFramePosInBytes;
    std::uint64_t high = flac.size;
    while (high - low > kFlacSearchSpan) {
        const std::uint64_t middle = low + (high - low) / 2;
        const std::optional<std::uint64_t> first = flac_frame_after(state, middle, high);
        if (first && *first <= frame)
            low = middle;
        else
            high = middle;
    }
    const std::optional<std::uint64_t> first = flac_frame_after(state, low, flac.size);
    if (!first || *first > frame ||
        ma_dr_flac__decode_flac_frame_and_seek_forward_by_pcm_frames(&state, frame - *first) == MA_FALSE) {
        ma_dr_flac__seek_to_first_frame(&state);
        return false;
    }
    state.currentPCMFrame = frame;
    return true;
}

}  // namespace

Mp3* mp3_open(const ByteStream& stream)
{
    return make_handle<Mp3>([&](Mp3& mp3) {
        mp3.stream = stream;
        return ma_dr_mp3_init(&mp3.state, read_stream, seek_mp3, &mp3.stream, nullptr) == MA_TRUE;
    });
}

void mp3_close(Mp3* mp3)
{
    if (mp3 == nullptr)
        return;
    ma_dr_mp3_uninit(&mp3->state);
    delete mp3;
}

StreamShape mp3_shape(const Mp3& mp3)
{
    return {static_cast<int>(mp3.state.channels), static_cast<int>(mp3.state.sampleRate), 0};
}

std::uint64_t mp3_index_frames(Mp3& mp3)
{
    mp3.frame_ends.clear();
    if (ma_dr_mp3_seek_to_start_of_stream(&mp3.state) == MA_FALSE)
        return 0;
    std::uint64_t pcm = 0;
    while (const ma_uint32 count = ma_dr_mp3_decode_next_frame_ex(&mp3.state, nullptr)) {
        pcm += count;
        mp3.frame_ends.push_back({mp3.state.streamCursor - mp3.state.dataSize, pcm});
    }
    ma_dr_mp3_seek_to_start_of_stream(&mp3.state);
    return pcm;
}

std::uint64_t mp3_read(Mp3& mp3, float* out, std::uint64_t frames)
{
    return ma_dr_mp3_read_pcm_frames_f32(&mp3.state, frames, out);
}

// A decoder that starts in the middle of a stream lacks the bit reservoir, and its first frames yield no
// sound, which the library's own seeks do not count: they land late. Here decoding restarts well before
// the frame sought, and learns where it is from the byte at which the first frame with sound ends.
bool mp3_seek(Mp3& mp3, std::uint64_t frame)
{
    const std::size_t restart = restart_point(mp3, frame);
    if (frame == 0 || restart == 0)
        return ma_dr_mp3_seek_to_pcm_frame(&mp3.state, frame) == MA_TRUE;
    if (ma_dr_mp3__on_seek_64(&mp3.state, mp3.frame_ends[restart - 1].byte, ma_dr_mp3_seek_origin_start) ==
        MA_FALSE)
        return false;
    ma_dr_mp3_reset(&mp3.state);
    if (!find_place(mp3))
        return false;
    if (mp3.state.currentPCMFrame > frame)
        return ma_dr_mp3_seek_to_start_of_stream(&mp3.state) == MA_TRUE &&
               ma_dr_mp3_seek_forward_by_pcm_frames__brute_force(&mp3.state, frame) == MA_TRUE;
    return ma_dr_mp3_seek_forward_by_pcm_frames__brute_force(&mp3.state, frame - mp3.state.currentPCMFrame) ==
           MA_TRUE;
}

bool mp3_restart_at(Mp3& mp3, std::uint64_t byte, std::uint64_t frame)
{
    if (ma_dr_mp3__on_seek_64(&mp3.state, byte, ma_dr_mp3_seek_origin_start) == MA_FALSE)
        return false;
    ma_dr_mp3_reset(&mp3.state);
    mp3.state.currentPCMFrame = frame;
    return true;
}

Flac* flac_open_memory(const void* data, std::size_t size, CommentHandler comments, void* user)
{
    return make_handle<Flac>([&](Flac& flac) {
        flac.comments = comments;
        flac.user = user;
        flac.size = size;
        flac.state = ma_dr_flac_open_memory_with_metadata(data, size, flac_meta, &flac, nullptr);
        return adopt_flac(flac);
    });
}

Flac* flac_open(const ByteStream& stream, CommentHandler comments)
{
    return make_handle<Flac>([&](Flac& flac) {
        flac.stream = stream;
        flac.comments = comments;
        flac.user = stream.user;
        flac.size = stream.size;
        flac.state = ma_dr_flac_open_with_metadata(read_flac, seek_flac, flac_meta, &flac, nullptr);
        return adopt_flac(flac);
    });
}

void flac_close(Flac* flac)
{
    if (flac == nullptr)
        return;
    ma_dr_flac_close(flac->state);
    delete flac;
}

StreamShape flac_shape(const Flac& flac)
{
    return {flac.state->channels, static_cast<int>(flac.state->sampleRate), flac.state->totalPCMFrameCount};
}

std::uint64_t flac_read(Flac& flac, float* out, std::uint64_t frames)
{
    drop_unsound_frame(*flac.state);
    return ma_dr_flac_read_pcm_frames_f32(flac.state, frames, out);
}

bool flac_seek(Flac& flac, std::uint64_t frame)
{
    ma_dr_flac& state = *flac.state;
    const bool far = flac.size > state.firstFLACFramePosInBytes + kFlacSearchSpan &&
                     state.container == ma_dr_flac_container_native && frame > state.currentPCMFrame &&
                     frame - state.currentPCMFrame > state.maxBlockSizeInPCMFrames;
    if (far && bisect_flac(flac, frame))
        return true;
    if (ma_dr_flac_seek_to_pcm_frame(&state, frame) == MA_TRUE)
        return true;
    // The library's own way back, to where it was, takes a stream that stood at its start to be there
    // still, and keeps a frame half read: reading would then take samples that were never decoded.
    ma_dr_flac__seek_to_first_frame(&state);
    return false;
}

std::uint64_t flac_frames_in(const Flac& flac, std::uint64_t bytes)
{
    return (bytes / kFlacLeastFrameBytes + 1) *
           std::max<std::uint64_t>(flac.state->maxBlockSizeInPCMFrames, 1);
}

Wav* wav_open(const ByteStream& stream)
{
    return make_handle<Wav>([&](Wav& wav) {
        wav.stream = stream;
        return ma_dr_wav_init(&wav.state, read_stream, seek_wav, &wav.stream, nullptr) == MA_TRUE;
    });
}

void wav_close(Wav* wav)
{
    if (wav == nullptr)
        return;
    ma_dr_wav_uninit(&wav->state);
    delete wav;
}

StreamShape wav_shape(const Wav& wav)
{
    return {wav.state.channels, static_cast<int>(wav.state.sampleRate), wav.state.totalPCMFrameCount};
}

std::uint64_t wav_read(Wav& wav, float* out, std::uint64_t frames)
{
    return ma_dr_wav_read_pcm_frames_f32(&wav.state, frames, out);
}

bool wav_seek(Wav& wav, std::uint64_t frame)
{
    return ma_dr_wav_seek_to_pcm_frame(&wav.state, frame) == MA_TRUE;
}

AdpcmBlocks wav_adpcm_blocks(const Wav& wav)
{
    if (wav.state.translatedFormatTag != MA_DR_WAVE_FORMAT_ADPCM)
        return {};
    const int channels = wav.state.channels;
    return {wav.state.dataChunkDataPos, wav.state.fmt.blockAlign, static_cast<std::uint32_t>(7 * channels),
            channels};
}

std::uint64_t wav_frames_in(const Wav& wav, std::uint64_t bytes)
{
    const ma_uint16 encoding = wav.state.translatedFormatTag;
    if (encoding == MA_DR_WAVE_FORMAT_ADPCM || encoding == MA_DR_WAVE_FORMAT_DVI_ADPCM) {
        // Two frames in every byte of one channel, and a few more in each block's header.
        const std::uint64_t blocks = bytes / std::max<std::uint64_t>(wav.state.fmt.blockAlign, 1) + 1;
        return bytes * 2 / std::max<std::uint64_t>(wav.state.channels, 1) + blocks * 2;
    }
    const std::uint64_t frame = ma_dr_wav_get_bytes_per_pcm_frame(const_cast<ma_dr_wav*>(&wav.state));
    return frame == 0 ? 0 : bytes / frame;
}

std::uint64_t wav_data_start(const Wav& wav)
{
    return wav.state.dataChunkDataPos;
}

std::string_view mp3_version()
{
    return ma_dr_mp3_version_string();
}

std::string_view flac_version()
{
    return ma_dr_flac_version_string();
}

std::string_view wav_version()
{
    return ma_dr_wav_version_string();
}

}  // namespace quorvel::dr
