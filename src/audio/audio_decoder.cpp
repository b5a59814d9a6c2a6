/*
 * Recognises the format of an audio file held in memory, opens the matching library decoder on it,
 * and reads, seeks and closes through one record whatever the format. open_audio moves the bytes
 * into the record; open_memory then sniffs them, opens by format and checks the resulting shape.
 * WAV and MP3 are read through read_memory and seek_memory, which share read_pos, while FLAC and
 * Ogg Vorbis get the bytes directly. In either case the bytes must stay in place as long as the
 * decoder lives. A failed open answers null and puts the reason in the error string, if one is
 * given.
 */
#include "audio/audio_decoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <limits>
#include <new>

#include <stb/stb_vorbis.h>

#include "audio/decoder_record.h"
#include "audio/dr_libs.h"
#include "audio/vorbis_headers.h"
#include "foundation/numbers.h"

namespace quorvel {
namespace {

// Frames asked of the library at a time. It takes its count of floats as an int, and 65536 frames
// of 8 channels are 524288 floats, well within that.
constexpr std::size_t kVorbisChunk = 65536;
/// The least memory given to an Ogg Vorbis decoder, which the smallest streams need.
constexpr std::uint64_t kVorbisLeastArena = 256 << 10;

// Indexed by the value of AudioFormat, so the names must keep the order of that enumeration.
constexpr std::array kFormatNames = {"unknown", "WAV", "MP3", "FLAC", "Ogg Vorbis", "Opus"};

bool bytes_at(std::span<const std::uint8_t> data, std::size_t at, std::string_view expected)
{
    return data.size() >= at + expected.size() &&
           std::memcmp(data.data() + at, expected.data(), expected.size()) == 0;
}

bool riff_wave(std::span<const std::uint8_t> data)
{
    // The four bytes between the two marks hold a size, which plays no part here.
    return (bytes_at(data, 0, "RIFF") || bytes_at(data, 0, "RF64")) && bytes_at(data, 8, "WAVE");
}

/// The format of an Ogg stream's first packet, if the data holds one.
std::optional<AudioFormat> ogg_format(std::span<const std::uint8_t> data)
{
    if (data.size() < 36 || !bytes_at(data, 0, "OggS"))
        return std::nullopt;
    // An Ogg page header has 27 bytes, the last of which counts the entries of the segment table
    // that follows it.
    const std::size_t segments = data[26];
    // Asks for eight bytes of the packet, the length of OpusHead: with one segment the packet
    // starts at 28 and the data must reach 36. Answering Unknown rather than nothing ends the
    // sniffing, since the data has already shown itself to be Ogg.
    if (data.size() < segments + 35)
        return AudioFormat::Unknown;
    const std::size_t packet = 27 + segments;
    if (bytes_at(data, packet, "\x01vorbis"))
        return AudioFormat::OggVorbis;
    if (bytes_at(data, packet, "OpusHead"))
        return AudioFormat::Opus;
    return AudioFormat::Unknown;
}

/// The format behind an ID3v2 tag, if the data opens with one.
std::optional<AudioFormat> tagged_format(std::span<const std::uint8_t> data)
{
    const std::optional<std::size_t> audio = id3v2_end(data);
    if (!audio)
        return std::nullopt;
    // The tag may claim to end beyond the data. bytes_at then answers false and the file counts as
    // MP3, as does all else behind a tag that is not FLAC.
    return bytes_at(data, *audio, "fLaC") ? AudioFormat::Flac : AudioFormat::Mp3;
}

AudioFormat sniff_headers(std::span<const std::uint8_t> data)
{
    if (data.size() >= 10)
        if (const std::optional<AudioFormat> format = tagged_format(data))
            return *format;
    return mpeg_frame_header(data) ? AudioFormat::Mp3 : AudioFormat::Unknown;
}

std::size_t read_memory(void* user, void* out, std::size_t bytes)
{
    AudioDecoder& decoder = *static_cast<AudioDecoder*>(user);
    const auto at = static_cast<std::size_t>(decoder.read_pos);
    // The inner minimum keeps the subtraction from wrapping when the position is past the end.
    // With 100 bytes, a position of 90 and 32 asked for, 10 are copied.
    std::size_t count = std::min(bytes, decoder.memory.size() - std::min(at, decoder.memory.size()));
    if (count > 0)
        std::memcpy(out, decoder.memory.data() + at, count);
    // Takes effect once adopt_wav has filled in the block layout. A refused header turns the count
    // into 0, so the position stays where it is and the library sees a read that failed.
    count = screen_wav_read(decoder, decoder.read_pos, out, count);
    decoder.read_pos += static_cast<std::int64_t>(count);
    return count;
}

/// Refuses a place outside the bytes, as the libraries' own readers of memory do: a chunk that they skip by
/// what its header claims, in steps of 2 GiB, then ends at the first step that would leave the file.
bool seek_memory(void* user, int offset, dr::SeekOrigin origin)
{
    AudioDecoder& decoder = *static_cast<AudioDecoder*>(user);
    const std::int64_t base = origin == dr::SeekOrigin::Start ? 0 : decoder.read_pos;
    const std::int64_t target = base + offset;
    // The place just behind the last byte is allowed; a read there gives no bytes.
    if (target < 0 || target > static_cast<std::int64_t>(decoder.memory.size()))
        return false;
    decoder.read_pos = target;
    return true;
}

// Read through callbacks over the bytes, as MP3 is, so that each MS-ADPCM block header is looked at before
// the library takes its predictors.
bool open_wav(AudioDecoder& decoder, std::span<const std::uint8_t> data, std::string* error)
{
    // The library reads through the callbacks while it opens, so the bytes and the position have
    // to be set first. It also keeps the record's address, so the record must not move afterwards.
    decoder.memory = data;
    decoder.read_pos = 0;
    decoder.wav = dr::wav_open({&decoder, read_memory, seek_memory});
    // When adopt_wav refuses, the open handle stays in the record, and AudioDecoderDeleter closes
    // it.
    if (decoder.wav == nullptr || !adopt_wav(decoder, data.size())) {
        report(error, "not a readable WAV file");
        return false;
    }
    return true;
}

// The library's own memory reader does not keep its stream position, which the seeks rest on: MP3 is read
// through callbacks over the same bytes instead.
bool open_mp3(AudioDecoder& decoder, std::span<const std::uint8_t> data, std::string* error)
{
    decoder.memory = data;
    decoder.read_pos = 0;
    decoder.mp3 = dr::mp3_open({&decoder, read_memory, seek_memory});
    if (decoder.mp3 == nullptr) {
        report(error, "not a readable MP3 file");
        return false;
    }
    // The length is left out here because the next line takes it from mp3_index_frames.
    adopt_shape(decoder, dr::mp3_shape(*decoder.mp3), false);
    decoder.frames = dr::mp3_index_frames(*decoder.mp3);
    decoder.title = id3v2_title(data);
    return true;
}

bool open_flac(AudioDecoder& decoder, std::span<const std::uint8_t> data, std::string* error)
{
    decoder.flac = dr::flac_open_memory(data.data(), data.size(), flac_comment, &decoder);
    if (decoder.flac == nullptr) {
        report(error, "not a readable FLAC file");
        return false;
    }
    adopt_flac(decoder, data.size());
    // The library is handed flac_comment with the record, so a title may have been set while
    // opening. The ID3 tag is only the fallback.
    if (decoder.title.empty())
        decoder.title = id3v2_title(data);
    return true;
}

// As the library's own opener, except that a stream it refuses is simply dropped: its memory is all the
// arena's, and the library's clean-up would walk tables that a failed open left half made.
stb_vorbis* start_vorbis(std::span<const std::uint8_t> data, stb_vorbis_alloc memory)
{
    // The decoder is set up on the stack and moves into the arena once its headers have been read.
    stb_vorbis opening;
    vorbis_init(&opening, &memory);
    opening.stream = const_cast<std::uint8_t*>(data.data());
    opening.stream_start = opening.stream;
    opening.stream_end = opening.stream + data.size();
    opening.stream_len = static_cast<unsigned>(data.size());
    opening.push_mode = 0;
    if (start_decoder(&opening) == 0)
        return nullptr;
    // Takes its room from the same arena and must precede the copy, so that the copied state
    // counts this block as used.
    stb_vorbis* vorbis = vorbis_alloc(&opening);
    if (vorbis == nullptr)
        return nullptr;
    *vorbis = opening;
    // Primes the overlap with the block that follows. It has to work on the copy in the arena, as
    // the one on the stack ends with this function.
    vorbis_pump_first_frame(vorbis);
    return vorbis;
}

bool open_vorbis(AudioDecoder& decoder, std::span<const std::uint8_t> data, std::string* error)
{
    // start_vorbis narrows the length to unsigned, and this limit keeps that from losing bits.
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        report(error, "file too large");
        return false;
    }
    // Given memory of its own, the library allocates nothing, and a stream whose tables outgrow what its
    // headers announced fails instead of taking more.
    const std::optional<VorbisDemand> demand = check_vorbis_headers(data);
    // The arena's length is passed on as an int, hence the limit.
    if (demand && demand->memory <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        // A demand of 100 KiB is raised to 256 KiB, while one of 1 MiB stays as it is.
        const std::uint64_t arena = std::max(kVorbisLeastArena, demand->memory);
        // Without the memory both pointers stay null, and the file is reported as unreadable
        // instead of an exception leaving the function.
        decoder.vorbis_arena.reset(new (std::nothrow) char[arena]);
        if (decoder.vorbis_arena)
            decoder.vorbis = start_vorbis(data, {decoder.vorbis_arena.get(), static_cast<int>(arena)});
    }
    if (decoder.vorbis == nullptr) {
        decoder.vorbis_arena.reset();
        report(error, "not a readable Ogg Vorbis file");
        return false;
    }
    const stb_vorbis_info info = stb_vorbis_get_info(decoder.vorbis);
    decoder.channels = info.channels;
    decoder.rate = static_cast<int>(info.sample_rate);
    decoder.frames = stb_vorbis_stream_length_in_samples(decoder.vorbis);
    const stb_vorbis_comment comments = stb_vorbis_get_comment(decoder.vorbis);
    // Stops at the first comment that comment_title accepts.
    for (int i = 0; i < comments.comment_list_length; ++i)
        if (comment_title(comments.comment_list[i], decoder.title))
            break;
    return true;
}

bool open_by_format(AudioDecoder& decoder, std::span<const std::uint8_t> data, std::string* error)
{
    switch (decoder.format) {
    case AudioFormat::Wav: return open_wav(decoder, data, error);
    case AudioFormat::Mp3: return open_mp3(decoder, data, error);
    case AudioFormat::Flac: return open_flac(decoder, data, error);
    case AudioFormat::OggVorbis: return open_vorbis(decoder, data, error);
    // Opus is recognised only so that it gets a reason of its own.
    case AudioFormat::Opus: report(error, "Opus audio is not supported yet"); return false;
    case AudioFormat::Unknown: break;
    }
    report(error, "not an audio file quorvel can play (MP3, FLAC, Ogg Vorbis, WAV)");
    return false;
}

// The library is told the room in floats but answers in frames. For 100000 stereo frames the loop
// asks for 131072 floats, then for 68928. A short answer does not end the loop; only zero or less
// does.
std::size_t read_vorbis(AudioDecoder& decoder, float* out, std::size_t frames)
{
    std::size_t done = 0;
    while (done < frames) {
        const std::size_t want = std::min(frames - done, kVorbisChunk);
        const int got = stb_vorbis_get_samples_float_interleaved(
            decoder.vorbis, decoder.channels, out + done * static_cast<std::size_t>(decoder.channels),
            static_cast<int>(want * static_cast<std::size_t>(decoder.channels)));
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool seek_mp3(AudioDecoder& decoder, std::uint64_t frame)
{
    // Cleared before anything else, so that a seek back from the end makes audio_read deliver
    // again.
    decoder.at_end = false;
    // Frame 0 is left to the library, which needs no estimate to find the start.
    if (decoder.streaming && decoder.bytes_per_frame > 0 && frame != 0)
        return seek_mp3_by_byte(decoder, frame);
    // The library would have to decode a frame beyond the last to land at the very end.
    if (decoder.frames != 0 && !decoder.frames_estimated && frame >= decoder.frames) {
        // The library's own position is left alone; audio_read answers 0 for as long as this flag
        // is set.
        decoder.at_end = true;
        return true;
    }
    return dr::mp3_seek(*decoder.mp3, frame);
}

}  // namespace

// The library handles go before the record, because the bytes, the arena and the callback state
// they use belong to it.
void AudioDecoderDeleter::operator()(AudioDecoder* decoder) const
{
    if (decoder == nullptr)
        return;
    dr::mp3_close(decoder->mp3);
    dr::flac_close(decoder->flac);
    dr::wav_close(decoder->wav);
    if (decoder->vorbis != nullptr)
        stb_vorbis_close(decoder->vorbis);
    delete decoder;
}

void adopt_shape(AudioDecoder& decoder, const dr::StreamShape& shape, bool with_length)
{
    decoder.channels = shape.channels;
    decoder.rate = shape.rate;
    if (with_length)
        decoder.frames = shape.frames;
}

// Cuts the length the header claims down to what a file of this size can hold. A size of 0 leaves
// the claim as it is, and a length of 0, which audio_seek takes as unknown, remains 0.
void adopt_flac(AudioDecoder& decoder, std::uint64_t size)
{
    adopt_shape(decoder, dr::flac_shape(*decoder.flac));
    if (size != 0)
        decoder.frames = std::min(decoder.frames, dr::flac_frames_in(*decoder.flac, size));
}

bool adopt_wav(AudioDecoder& decoder, std::uint64_t size)
{
    adopt_shape(decoder, dr::wav_shape(*decoder.wav));
    const std::uint64_t start = dr::wav_data_start(*decoder.wav);
    // With 1044 bytes and data from byte 44, 1000 bytes are left, which is 250 frames of 16-bit
    // stereo. A data start beyond the end leaves 0 instead of wrapping.
    if (size != 0)
        decoder.frames =
            std::min(decoder.frames, dr::wav_frames_in(*decoder.wav, size - std::min(size, start)));
    decoder.adpcm = dr::wav_adpcm_blocks(*decoder.wav);
    // A block alignment of 0 means there are no ADPCM blocks to screen. Otherwise a block must be
    // longer than its header, or it would hold no packed samples.
    return decoder.adpcm.block_align == 0 || decoder.adpcm.block_align > decoder.adpcm.header;
}

// Recognises a block header by its place and its length. With data from byte 100 and blocks of
// 256, reads at 100, 356 and 612 qualify if they are exactly as long as a header. Its first bytes
// are the predictors, one for each channel, and one out of range makes the whole read count as 0.
std::size_t screen_wav_read(const AudioDecoder& decoder, std::int64_t at, const void* bytes,
                            std::size_t count)
{
    const dr::AdpcmBlocks& blocks = decoder.adpcm;
    const auto start = static_cast<std::int64_t>(blocks.data_start);
    if (blocks.block_align == 0 || count != blocks.header || at < start ||
        (at - start) % blocks.block_align != 0)
        return count;
    const auto* header = static_cast<const std::uint8_t*>(bytes);
    for (int channel = 0; channel < blocks.channels; ++channel)
        if (header[channel] >= dr::kAdpcmPredictors)
            return 0;
    return count;
}

void report(std::string* error, std::string_view reason)
{
    if (error != nullptr)
        error->assign(reason);
}

// Both ends of each range are accepted. Checked before a decoder is handed out, so its owner can
// multiply by the channel count without meeting 0.
bool playable_shape(const AudioDecoder& decoder)
{
    return decoder.channels >= 1 && decoder.channels <= 8 && decoder.rate >= 1000 && decoder.rate <= 384000;
}

// Answers where the tag ends by its own claim, which can lie beyond the data; callers must check
// before reading there.
std::optional<std::size_t> id3v2_end(std::span<const std::uint8_t> data)
{
    if (data.size() < 10 || !bytes_at(data, 0, "ID3"))
        return std::nullopt;
    std::size_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if (data[i] >= 0x80)
            return std::nullopt;
        // Each byte carries seven bits: 0, 0, 2, 1 give 2 * 128 + 1 = 257, so the tag ends at 267,
        // or at 277 with a footer. A byte with its top bit set is no such size, and the data is
        // then not taken as tagged.
        size = size << 7 | data[i];
    }
    const bool footer = (data[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

// Eleven set bits alone are a weak mark, so the reserved values of version, layer and sample rate
// and the invalid bit rate 15 are turned down too. FF FB 90 passes: version 1, layer III, bit rate
// index 9, sample rate index 0.
bool mpeg_frame_header(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= 4 && bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x18) != 0x08 &&
           (bytes[1] & 0x06) != 0 && (bytes[2] >> 4) != 15 && (bytes[2] & 0x0C) != 0x0C;
}

AudioFormat sniff_audio(std::span<const std::uint8_t> data)
{
    if (data.size() < 4)
        return AudioFormat::Unknown;
    // Below 12 bytes the WAVE mark cannot be complete, and an Ogg page would not fit either.
    if (data.size() < 12)
        return bytes_at(data, 0, "fLaC") ? AudioFormat::Flac : sniff_headers(data);
    if (riff_wave(data))
        return AudioFormat::Wav;
    // A RIFF file that is not WAVE falls through to sniff_headers and ends as Unknown, since it
    // starts with neither ID3 nor 0xFF. The MPEG test comes last because it rests on a few bits,
    // not on a name.
    if (!bytes_at(data, 0, "RIFF") && !bytes_at(data, 0, "RF64")) {
        if (bytes_at(data, 0, "fLaC"))
            return AudioFormat::Flac;
        if (const std::optional<AudioFormat> format = ogg_format(data))
            return *format;
    }
    return sniff_headers(data);
}

std::string_view audio_format_name(AudioFormat format)
{
    const auto index = static_cast<std::size_t>(format);
    // A value outside the table gets the name of the unknown format.
    return index < kFormatNames.size() ? kFormatNames[index] : kFormatNames[0];
}

bool audio_streamable(AudioFormat format)
{
    return format == AudioFormat::Wav || format == AudioFormat::Mp3 || format == AudioFormat::Flac;
}

// Takes over the record. On failure it is destroyed on return, which also closes whatever a
// library had already opened. The bytes behind the span must outlive the decoder that is returned.
AudioDecoderPtr open_memory(AudioDecoderPtr record, std::span<const std::uint8_t> data, std::string* error)
{
    record->format = sniff_audio(data);
    if (!open_by_format(*record, data, error))
        return nullptr;
    if (!playable_shape(*record)) {
        report(error, kUnsupportedShape);
        return nullptr;
    }
    return record;
}

AudioDecoderPtr open_audio(std::vector<std::uint8_t> bytes, std::string* error)
{
    AudioDecoderPtr record(new AudioDecoder{});
    record->bytes = std::move(bytes);
    // Taken before the record is moved into the call. The move passes on only the pointer, so the
    // vector and the span into it stay valid.
    const std::span<const std::uint8_t> data = record->bytes;
    return open_memory(std::move(record), data, error);
}

AudioFormat audio_format(const AudioDecoder& decoder)
{
    return decoder.format;
}

int audio_channels(const AudioDecoder& decoder)
{
    return decoder.channels;
}

int audio_rate(const AudioDecoder& decoder)
{
    return decoder.rate;
}

std::uint64_t audio_frames(const AudioDecoder& decoder)
{
    return decoder.frames;
}

std::string audio_title(const AudioDecoder& decoder)
{
    return decoder.title;
}

// The buffer must have room for frames times channels floats. The answer counts frames, and 0
// means that nothing more came.
std::size_t audio_read(AudioDecoder& decoder, float* out, std::size_t frames)
{
    if (frames == 0)
        return 0;
    switch (decoder.format) {
    case AudioFormat::Wav: return dr::wav_read(*decoder.wav, out, frames);
    case AudioFormat::Mp3: return decoder.at_end ? 0 : dr::mp3_read(*decoder.mp3, out, frames);
    case AudioFormat::Flac: return dr::flac_read(*decoder.flac, out, frames);
    case AudioFormat::OggVorbis: return read_vorbis(decoder, out, frames);
    case AudioFormat::Opus:
    case AudioFormat::Unknown: break;
    }
    return 0;
}

bool audio_seek(AudioDecoder& decoder, std::uint64_t frame)
{
    // An exact length limits the target: frame 5000 of 1000 becomes 1000, which for MP3 sets
    // at_end. An unknown or estimated length must not limit it, as the real end may lie further
    // on.
    if (decoder.frames != 0 && !decoder.frames_estimated)
        frame = std::min(frame, decoder.frames);
    switch (decoder.format) {
    case AudioFormat::Wav: return dr::wav_seek(*decoder.wav, frame);
    case AudioFormat::Mp3: return seek_mp3(decoder, frame);
    case AudioFormat::Flac: return dr::flac_seek(*decoder.flac, frame);
    // The library takes a 32-bit sample number. A plain cast would turn 4294967301 into 5 and land
    // near the start, whereas saturating keeps it at the far end.
    case AudioFormat::OggVorbis: return stb_vorbis_seek(decoder.vorbis, saturate<unsigned>(frame)) != 0;
    case AudioFormat::Opus:
    case AudioFormat::Unknown: break;
    }
    return false;
}

}  // namespace quorvel
