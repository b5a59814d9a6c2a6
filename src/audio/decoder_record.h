#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_decoder.h"
#include "audio/byte_feed.h"
#include "audio/dr_libs.h"

// What an open decoder holds, for the files of the decoders alone.

struct stb_vorbis;

namespace quorvel {

struct AudioDecoder {
    std::vector<std::uint8_t> bytes;  ///< What a memory decoder reads, unless the bytes are the feed's own.
    std::shared_ptr<ByteFeed> feed;   ///< Kept so that the bytes read stay alive.
    bool streaming = false;           ///< Reads the feed while it is still being filled.
    std::int64_t read_pos = 0;        ///< Of the next byte that the library reads through the callbacks.
    FeedWait wait{};
    std::int64_t armed = 0;  ///< The generation at which the reads began.
    bool interrupted = false;
    AudioFormat format = AudioFormat::Unknown;
    int channels = 0;
    int rate = 0;
    std::uint64_t frames = 0;
    bool frames_estimated =
        false;                    ///< `frames` rests on the first frame's bitrate, and does not bound seeks.
    std::int64_t data_start = 0;  ///< Of the first MPEG frame, for seeks by byte.
    double bytes_per_frame = 0;   ///< Of an MPEG stream, for seeks by byte; 0 when not known.
    std::string title;

    std::span<const std::uint8_t> memory{};  ///< What the callbacks read when there is no growing feed.
    bool at_end = false;  ///< Sought to the end of an MPEG stream, where its decoder cannot go itself.

    dr::AdpcmBlocks adpcm{};  ///< Of an MS-ADPCM stream, whose block headers are checked as they are read.

    dr::Mp3* mp3 = nullptr;
    dr::Flac* flac = nullptr;
    dr::Wav* wav = nullptr;
    stb_vorbis* vorbis = nullptr;
    std::unique_ptr<char[]> vorbis_arena;  ///< All the Ogg Vorbis decoder's memory, so that none can leak.
};

/// Opens the decoder that the bytes call for, checks the stream, and answers the record; null with the
/// reason on failure.
AudioDecoderPtr open_memory(AudioDecoderPtr record, std::span<const std::uint8_t> data, std::string* error);

/// Takes what an open FLAC decoder found, its length bounded by what `size` bytes can hold as in
/// `adopt_wav`.
void adopt_flac(AudioDecoder& decoder, std::uint64_t size);

/// Takes what an open WAV decoder found, its length bounded by the bytes that `size` of a whole stream
/// can hold; 0 when the size is not known. False when its blocks cannot hold their own headers.
bool adopt_wav(AudioDecoder& decoder, std::uint64_t size);

/// What a read of `count` bytes at `at` may hand the WAV decoder: none for an MS-ADPCM block header that
/// names a predictor the format lacks, which ends the stream there.
std::size_t screen_wav_read(const AudioDecoder& decoder, std::int64_t at, const void* bytes,
                            std::size_t count);

/// Seeks a streaming MPEG decoder by the byte that the average frame size points at.
bool seek_mp3_by_byte(AudioDecoder& decoder, std::uint64_t frame);

/// Takes the channels, rate and, unless `with_length` is false, the length that a library found.
void adopt_shape(AudioDecoder& decoder, const dr::StreamShape& shape, bool with_length = true);

/// Gives the reason of a failure to whoever asked for it.
void report(std::string* error, std::string_view reason);

/// Whether the channels and rate are ones the player can handle.
bool playable_shape(const AudioDecoder& decoder);
inline constexpr std::string_view kUnsupportedShape = "unsupported channel count or sample rate";

/// Where the audio after an ID3v2 tag starts; nothing unless the data opens with a well-formed tag header.
std::optional<std::size_t> id3v2_end(std::span<const std::uint8_t> data);

/// Whether an MPEG audio frame header starts the bytes.
bool mpeg_frame_header(std::span<const std::uint8_t> bytes);

/// The title of an ID3v2 tag at the start of the data; empty when there is none.
std::string id3v2_title(std::span<const std::uint8_t> data);

/// Takes the title from a "TITLE=" Vorbis comment. True when it set one that is not empty.
bool comment_title(std::string_view comment, std::string& title);

/// The comment handler of FLAC streams, whose user is the decoder record.
bool flac_comment(void* user, std::string_view comment);

}  // namespace quorvel
