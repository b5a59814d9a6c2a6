/*
 * Extracts titles from ID3v2 tags and from comments of the form title=value, and builds the texts
 * and names shown for audio. A tag passes through a chain: its end is found, the layout of its
 * frames is worked out, the title frame is searched for, and its text is turned into UTF-8 and
 * trimmed. Later steps index bytes without checks of their own and rely on the sizes tested before
 * them. The functions for times, names and extensions stand apart from this and work on their
 * arguments alone.
 */
#include "audio/audio_tags_and_names.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include <fmt/format.h>

#include "audio/decoder_record.h"
#include "audio/dr_libs.h"
#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/user_dirs.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::string_view kSpacesAndTabs = " \t";

// stb_vorbis has no version macro; this is the release its header carries.
constexpr std::string_view kVorbisVersion = "1.22";

/// Appends a UTF-16 unit as a code point, a lone surrogate too, which has no proper UTF-8 form.
void append_code_unit(std::string& text, char32_t unit)
{
    if (unit < 0xD800 || unit > 0xDFFF) {
        utf8_append(text, unit);
        return;
    }
    // The three-byte pattern is written by hand: 0xD800 becomes ED A0 80.
    text += static_cast<char>(0xE0 | unit >> 12);
    text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (unit & 0x3F));
}

// With 7 bits for each byte the top bit is dropped: 00 00 02 01 gives 2 × 128 + 1 = 257, where 8
// bits would give 513. More than four bytes of 8 bits would push the first ones out of the result.
std::uint32_t big_endian(std::span<const std::uint8_t> bytes, int bits_per_byte)
{
    std::uint32_t value = 0;
    const std::uint32_t mask = (1U << bits_per_byte) - 1;
    for (const std::uint8_t byte : bytes)
        value = value << bits_per_byte | (byte & mask);
    return value;
}

/// How the frames of a tag are laid out.
struct FrameLayout {
    std::size_t first = 10;  ///< Where the first frame header starts.
    std::size_t id_size = 4;
    std::size_t header_size = 10;
    int size_bits = 8;  ///< Of each byte of a frame's size: 7 where sizes are synchsafe.
    std::string_view title_id = "TIT2";
};

// The tag must hold its full 10-byte header, since the version and flags are read without a check.
// The result is empty when no room is left for even one frame header.
std::optional<FrameLayout> frame_layout(std::span<const std::uint8_t> tag)
{
    const std::uint8_t version = tag[3];
    const bool extended = (tag[5] & 0x40) != 0;
    if (version == 2) {
        // The 10 bytes of the tag header and the 6 of one frame header.
        if (tag.size() < 16)
            return std::nullopt;
        return FrameLayout{.first = 10, .id_size = 3, .header_size = 6, .size_bits = 8, .title_id = "TT2"};
    }
    const int size_bits = version == 4 ? 7 : 8;
    if (version >= 3 && extended && tag.size() >= 14) {
        const std::size_t extension = big_endian(tag.subspan(10, 4), size_bits);
        // In version 4 the extension's size includes its own four bytes, in version 3 it does not.
        // A size of 6 puts the first frame at 16 in version 4 and at 20 in version 3.
        const std::size_t first = version == 4 ? 10 + extension : 14 + extension;
        if (tag.size() < first + 10)
            return std::nullopt;
        return FrameLayout{.first = first, .size_bits = size_bits};
    }
    if (tag.size() < 20)
        return std::nullopt;
    return FrameLayout{.first = 10, .size_bits = size_bits};
}

/// The data of the title frame of a tag.
std::optional<std::span<const std::uint8_t>> title_frame(std::span<const std::uint8_t> tag,
                                                         const FrameLayout& layout)
{
    std::size_t at = layout.first;
    while (at + layout.header_size <= tag.size()) {
        // A zero where an id should start is padding, so no more frames follow.
        if (tag[at] == 0)
            return std::nullopt;
        const std::span<const std::uint8_t> header = tag.subspan(at, layout.header_size);
        // The size field comes right after the id and is as long as the id in both layouts, three
        // bytes or four, hence `id_size` twice.
        const std::size_t size = big_endian(header.subspan(layout.id_size, layout.id_size), layout.size_bits);
        const std::size_t data = at + layout.header_size;
        // The loop condition keeps `data` within the tag, so the subtraction cannot wrap, while
        // adding an untrusted size to `data` might.
        if (size > tag.size() - data)
            return std::nullopt;
        const std::string_view id(reinterpret_cast<const char*>(header.data()), layout.id_size);
        if (id == layout.title_id)
            return tag.subspan(data, size);
        // Even a frame of size 0 moves on by its header, so the loop ends.
        at = data + size;
    }
    return std::nullopt;
}

// Latin-1 bytes equal the first 256 code points, so each is appended as it is, up to the first
// zero.
std::string latin1_text(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (const std::uint8_t byte : bytes) {
        if (byte == 0)
            break;
        utf8_append(text, byte);
    }
    return text;
}

std::string utf16_text(std::span<const std::uint8_t> bytes, bool big)
{
    std::string text;
    const auto unit_at = [&](std::size_t i) {
        return big ? static_cast<char32_t>(bytes[i] << 8 | bytes[i + 1])
                   : static_cast<char32_t>(bytes[i + 1] << 8 | bytes[i]);
    };
    // An odd byte at the end is left out, as it makes no whole unit.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t unit = unit_at(i);
        if (unit == 0)
            break;
        // A pair needs two more bytes after this unit. D83D DE00 joins to U+1F600, and the extra
        // step of 2 skips the second half.
        if (const auto paired = i + 3 < bytes.size() ? join_surrogates(unit, unit_at(i + 2)) : std::nullopt) {
            utf8_append(text, *paired);
            i += 2;
            continue;
        }
        append_code_unit(text, unit);
    }
    return text;
}

// The frame must not be empty: its first byte names the encoding and the rest is text.
std::string frame_text(std::span<const std::uint8_t> frame)
{
    const std::uint8_t encoding = frame[0];
    const std::span<const std::uint8_t> text = frame.subspan(1);
    switch (encoding) {
    case 0: return latin1_text(text);
    case 3:
        // Already UTF-8, so the bytes are copied unchecked up to the first zero.
        return std::string(reinterpret_cast<const char*>(text.data()),
                           std::find(text.begin(), text.end(), 0) - text.begin());
    case 1:
        if (text.size() < 2)
            return {};
        // A byte order mark decides the order and is skipped: FE FF is big-endian, FF FE
        // little-endian. Under four bytes there is a mark but no whole unit after it.
        if ((text[0] == 0xFE && text[1] == 0xFF) || (text[0] == 0xFF && text[1] == 0xFE))
            return text.size() < 4 ? std::string() : utf16_text(text.subspan(2), text[0] == 0xFE);
        return utf16_text(text, false);
    // Encoding 2 is big-endian without a mark; unknown values are read as little-endian.
    default: return text.size() < 2 ? std::string() : utf16_text(text, encoding == 2);
    }
}

}  // namespace

std::string id3v2_title(std::span<const std::uint8_t> data)
{
    const std::optional<std::size_t> end = id3v2_end(data);
    // The top flag marks a tag with extra zero bytes put in by unsynchronisation. They are not
    // taken out here, so such a tag gives no title.
    if (!end || (data[5] & 0x80) != 0)
        return {};
    // The data may stop before the tag does; a title frame that lies whole in the part at hand is
    // still found.
    const std::span<const std::uint8_t> tag = data.first(std::min(data.size(), *end));
    const std::optional<FrameLayout> layout = frame_layout(tag);
    if (!layout)
        return {};
    const std::optional<std::span<const std::uint8_t>> frame = title_frame(tag, *layout);
    if (!frame || frame->empty())
        return {};
    return std::string(trimmed(frame_text(*frame), kSpacesAndTabs));
}

bool comment_title(std::string_view comment, std::string& title)
{
    // The length is tested first, so that index 5 exists. "TITLE= Dawn " gives "Dawn".
    if (comment.size() <= 5 || !starts_with_ci(comment, "title") || comment[5] != '=')
        return false;
    // `title` is overwritten even when the value is blank, and the answer is then false.
    title = trimmed(comment.substr(6), kSpacesAndTabs);
    return !title.empty();
}

// `user` must point to an AudioDecoder. The first title found stays, and later comments do not
// replace it.
bool flac_comment(void* user, std::string_view comment)
{
    std::string& title = static_cast<AudioDecoder*>(user)->title;
    return !title.empty() || comment_title(comment, title);
}

std::string audio_describe(const AudioDecoder& decoder)
{
    std::string channels;
    if (decoder.channels == 1)
        channels = "mono";
    else if (decoder.channels == 2)
        channels = "stereo";
    else
        channels = fmt::format("{} channels", decoder.channels);
    return fmt::format("{} · {} Hz · {}", audio_format_name(decoder.format), decoder.rate, channels);
}

std::string audio_decoder_versions()
{
    return fmt::format("dr_mp3 {}, dr_flac {}, dr_wav {}, stb_vorbis {}", dr::mp3_version(),
                       dr::flac_version(), dr::wav_version(), kVorbisVersion);
}

std::string format_audio_time(double seconds)
{
    // Negative times and NaN both fail the comparison and show as 0:00.
    const std::int32_t whole = seconds > 0 ? saturate<std::int32_t>(seconds) : 0;
    if (whole < 3600)
        return fmt::format("{}:{:02}", whole / 60, whole % 60);
    // 3,725 seconds become 1:02:05; below an hour the hours are left out, so 75 seconds are 1:15.
    return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string audio_name_of(std::string_view address)
{
    const std::string_view path = trimmed_right(address.substr(0, address.find_first_of("#?")), "/");
    // Decoding comes last, so that an encoded slash does not split the name:
    // "music/My%20Song.mp3?x=1" gives "My Song.mp3". With no separator, npos + 1 wraps to 0 and
    // the whole text is kept.
    return percent_decode(path.substr(path.find_last_of("/\\") + 1));
}

bool url_has_extension(std::string_view address, WordList extensions)
{
    consume_prefix(address, kDataScheme);
    const std::size_t colon = address.find(':');
    const std::size_t slash = address.find('/');
    // In "C:/a.mp3" the colon belongs to a drive, not to a scheme.
    const bool on_drive = colon == 1 && slash == 2;
    // A missing slash counts as npos, so a colon with no slash after it is also taken for a
    // scheme. A plain relative path has no colon and passes.
    if (colon < slash && !on_drive && !starts_with_any_ci(address, {"http://", "https://", "file:"}))
        return false;
    // The query and fragment are cut first, so "a.mp3?x=1" still matches ".mp3".
    return ends_with_any_ci(address.substr(0, address.find_first_of("?#")), extensions);
}

bool is_audio_url(std::string_view address)
{
    return url_has_extension(address, {".mp3", ".ogg", ".oga", ".flac", ".wav", ".opus"});
}

}  // namespace quorvel
