#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Decoded audio is interleaved 32-bit floats; lengths and positions are counted in frames, one sample for
// every channel.

namespace quorvel {

enum class AudioFormat : std::uint8_t { Unknown, Wav, Mp3, Flac, OggVorbis, Opus };

/// An open decoder. What it holds is its own file's business.
struct AudioDecoder;

struct AudioDecoderDeleter {
    void operator()(AudioDecoder* decoder) const;
};

using AudioDecoderPtr = std::unique_ptr<AudioDecoder, AudioDecoderDeleter>;

/// The format that the first bytes announce.
AudioFormat sniff_audio(std::span<const std::uint8_t> data);

std::string_view audio_format_name(AudioFormat format);

/// Whether the format can be decoded from its start while the rest is still arriving.
bool audio_streamable(AudioFormat format);

/// Decodes a whole file held in memory. Null on failure, with the reason in `error` when it is given.
AudioDecoderPtr open_audio(std::vector<std::uint8_t> bytes, std::string* error = nullptr);

AudioFormat audio_format(const AudioDecoder& decoder);
int audio_channels(const AudioDecoder& decoder);
int audio_rate(const AudioDecoder& decoder);

/// The length in frames; 0 when it is not known.
std::uint64_t audio_frames(const AudioDecoder& decoder);

/// The title that the tags give; empty when they give none.
std::string audio_title(const AudioDecoder& decoder);

/// Writes up to `frames` frames and answers how many it wrote. Fewer means the end, or for a decoder
/// over a feed, that the bytes did not come in time.
std::size_t audio_read(AudioDecoder& decoder, float* out, std::size_t frames);

/// Moves to a frame; a frame past a known end goes to the end. False when the decoder refused.
bool audio_seek(AudioDecoder& decoder, std::uint64_t frame);

}  // namespace quorvel
