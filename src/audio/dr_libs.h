#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// A narrow door to the MP3, FLAC and WAV decoders, whose declarations exist only in the one file that
// compiles them. Every handle is made by an opener here and freed by its closer.

namespace quorvel::dr {

enum class SeekOrigin : std::uint8_t { Start, Current };

/// How a decoder reads its bytes. `user` is handed back to both functions.
struct ByteStream {
    void* user = nullptr;
    std::size_t (*read)(void* user, void* out, std::size_t bytes) = nullptr;
    bool (*seek)(void* user, int offset, SeekOrigin origin) = nullptr;
    std::uint64_t size = 0;  ///< Of the whole stream; 0 when not known.
};

/// Called for each Vorbis comment of a FLAC stream while it opens, until it answers true.
using CommentHandler = bool (*)(void* user, std::string_view comment);

struct Mp3;
struct Flac;
struct Wav;

struct StreamShape {
    int channels = 0;
    int rate = 0;
    std::uint64_t frames = 0;  ///< 0 when not known.
};

Mp3* mp3_open(const ByteStream& stream);
void mp3_close(Mp3* mp3);
StreamShape mp3_shape(const Mp3& mp3);
/// Goes through the whole stream, noting where each frame ends so that seeks land exactly, and back to
/// its start. Answers the length in frames.
std::uint64_t mp3_index_frames(Mp3& mp3);
std::uint64_t mp3_read(Mp3& mp3, float* out, std::uint64_t frames);
/// Exact once the stream has been indexed; otherwise it decodes from the start.
bool mp3_seek(Mp3& mp3, std::uint64_t frame);
/// Goes on decoding from a byte offset of the stream, counting frames from `frame` there.
bool mp3_restart_at(Mp3& mp3, std::uint64_t byte, std::uint64_t frame);

Flac* flac_open_memory(const void* data, std::size_t size, CommentHandler comments, void* user);
Flac* flac_open(const ByteStream& stream, CommentHandler comments);
void flac_close(Flac* flac);
StreamShape flac_shape(const Flac& flac);
std::uint64_t flac_read(Flac& flac, float* out, std::uint64_t frames);
/// Exact. Far targets in a stream of known size are found by bisection on the frames' own numbers.
bool flac_seek(Flac& flac, std::uint64_t frame);
/// The most frames that `bytes` of the stream can hold.
std::uint64_t flac_frames_in(const Flac& flac, std::uint64_t bytes);

Wav* wav_open(const ByteStream& stream);
void wav_close(Wav* wav);
StreamShape wav_shape(const Wav& wav);
std::uint64_t wav_read(Wav& wav, float* out, std::uint64_t frames);
bool wav_seek(Wav& wav, std::uint64_t frame);

/// Where the blocks of an MS-ADPCM stream lie, each opening with a header of `header` bytes that names
/// the predictor of each channel. `block_align` is 0 for every other encoding.
struct AdpcmBlocks {
    std::uint64_t data_start = 0;
    std::uint32_t block_align = 0;
    std::uint32_t header = 0;
    int channels = 0;
};
AdpcmBlocks wav_adpcm_blocks(const Wav& wav);
/// The most frames that `bytes` of the stream's data can hold.
std::uint64_t wav_frames_in(const Wav& wav, std::uint64_t bytes);
/// Where the stream's data starts.
std::uint64_t wav_data_start(const Wav& wav);
/// How many predictors an MS-ADPCM block header may name.
inline constexpr std::uint8_t kAdpcmPredictors = 7;

std::string_view mp3_version();
std::string_view flac_version();
std::string_view wav_version();

}  // namespace quorvel::dr
