/*
 * Checks how titles are read from ID3v2 tags and Vorbis comments, and how an opened MP3 reports
 * the one it carries. A helper builds the tags in memory, so a case can pick the version, flags,
 * frame name and raw text. The last test joins such a tag to a fixture and takes it through
 * sniffing and opening.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "audio/audio_decoder.h"
#include "audio/decoder_record.h"
#include "sound_fixtures.h"

namespace quorvel {
namespace {

using namespace std::string_literals;

/// An ID3v2 tag of one frame, with plain 32-bit sizes where the version has them.
std::vector<std::uint8_t> tag(int version, std::uint8_t flags, const std::string& id, const std::string& data)
{
    std::string frame = id;
    const auto size = static_cast<std::uint32_t>(data.size());
    if (version == 2) {
        frame += {static_cast<char>(size >> 16), static_cast<char>(size >> 8), static_cast<char>(size)};
    } else {
        // Version 4 defines this size with seven bits to a byte, which agrees with the plain form
        // only below 128, so data for version 4 must stay that short.
        frame += {static_cast<char>(size >> 24), static_cast<char>(size >> 16), static_cast<char>(size >> 8),
                  static_cast<char>(size)};
        // The suffix keeps both zero bytes; a plain literal would end at the first and add
        // nothing. Version 2 frames have no such flag bytes.
        frame += "\0\0"s;
    }
    frame += data;
    const auto body = static_cast<std::uint32_t>(frame.size());
    std::string bytes = "ID3"s + static_cast<char>(version) + '\0' + static_cast<char>(flags);
    // The tag's own size has seven bits to a byte in all versions and leaves out the ten header
    // bytes: 300 would be written as 0, 0, 2, 44.
    bytes += {static_cast<char>(body >> 21 & 0x7F), static_cast<char>(body >> 14 & 0x7F),
              static_cast<char>(body >> 7 & 0x7F), static_cast<char>(body & 0x7F)};
    bytes += frame;
    return {bytes.begin(), bytes.end()};
}

TEST(AudioTags, ReadsTheTitleOfAnId3Tag)
{
    // The first byte of the data names the text encoding: 0 Latin-1, 1 UTF-16 with a byte order
    // mark, 2 big-endian UTF-16, 3 UTF-8. A lone surrogate comes out as three bytes, and blanks at
    // the ends are dropped.
    const struct {
        std::vector<std::uint8_t> tag;
        std::string title;
    } cases[] = {
        {tag(3, 0, "TIT2", "\x01\xFF\xFE \0 \0S\0o\0n\0g\0\t\0"s), "Song"},
        {tag(3, 0, "TIT2", "\x01\xFE\xFF\0S\0o\0n\0g"s), "Song"},
        {tag(3, 0, "TIT2", "\x02\0A\xD8\x3D\xDE\x00"s), "A\U0001F600"},
        {tag(3, 0, "TIT2",
             "\x01\xFF\xFE"
             "A\0\x00\xD8"s),
         "A\xED\xA0\x80"},
        {tag(3, 0, "TIT2", "\x00\xE9t\xE9\0ignored"s), "\u00E9t\u00E9"},
        {tag(3, 0, "TIT2", "\x03  caf\xC3\xA9 "s), "caf\u00E9"},
        {tag(4, 0x80, "TIT2", "\x03Hidden"s), ""},
        {tag(4, 0, "TIT2",
             "\x03"
             "Four"s),
         "Four"},
        {tag(2, 0, "TT2", "\x00Two"s), "Two"},
        {tag(2, 0, "TIT", "\x00Two"s), ""},
        {tag(3, 0, "TALB",
             "\x00"
             "Album"s),
         ""},
        {tag(3, 0, "TIT2", ""s), ""},
    };
    for (const auto& [bytes, title] : cases)
        EXPECT_EQ(id3v2_title(bytes), title) << title;
    std::vector<std::uint8_t> cut = tag(3, 0, "TIT2", "\x03Title"s);
    // The frame still claims six bytes of data but three are left, so no part of the title is
    // given.
    cut.resize(cut.size() - 3);
    EXPECT_EQ(id3v2_title(cut), "");
}

TEST(AudioTags, ReadsTheTitleOfAVorbisComment)
{
    std::string title = "before";
    EXPECT_TRUE(comment_title("TITLE=  Blue  ", title));
    EXPECT_EQ(title, "Blue");
    // An empty value clears the title yet returns false, whereas a comment with another key leaves
    // the title as it was.
    EXPECT_FALSE(comment_title("Title=", title));
    EXPECT_EQ(title, "");
    title = "kept";
    EXPECT_FALSE(comment_title("TITLES=x", title));
    EXPECT_FALSE(comment_title("ARTIST=Someone", title));
    EXPECT_EQ(title, "kept");
}

TEST(AudioTags, GivesAnMp3ItsTagsTitle)
{
    std::vector<std::uint8_t> bytes = tag(3, 0, "TIT2", "\x03Tones"s);
    const std::vector<std::uint8_t> mp3 = test::fixture_bytes("tones.mp3");
    bytes.insert(bytes.end(), mp3.begin(), mp3.end());
    EXPECT_EQ(sniff_audio(bytes), AudioFormat::Mp3);
    AudioDecoderPtr decoder = open_audio(bytes);
    ASSERT_TRUE(decoder);
    EXPECT_EQ(audio_title(*decoder), "Tones");
}

}  // namespace
}  // namespace quorvel
