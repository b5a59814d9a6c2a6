/*
 * Checks decompression of raw deflate, gzip and zlib data, along with the checksums and content
 * codings around it. Real streams come from shell commands run through the system's gzip, and
 * streams that gzip would not write are spelled out bit by bit and packed into bytes. The decoders
 * take an output limit and answer with the plain text or an empty optional. Because of the shell
 * commands, the tests need popen, gzip and the usual Unix tools.
 */
#include <array>
#include <cstdio>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/checksums.h"
#include "foundation/inflate.h"

namespace quorvel {
namespace {

using namespace std::string_literals;

// An output limit of 16 MiB, far above what the small samples need, so that a refusal in those
// tests comes from the data and not from the limit.
constexpr std::size_t kRoomy = 1 << 24;
// The size of a gzip header without optional fields, which is what gzip writes when it reads from
// a pipe and has no file name to store.
constexpr std::size_t kGzipHeaderSize = 10;

/// "hello" as a bare stream, and wrapped for zlib.
const std::string kRawHello = "\xCB\x48\xCD\xC9\xC9\x07\x00"s;
// Two header bytes go in front and the Adler-32 of the plain text follows, high byte first.
const std::string kZlibHello = "\x78\x9C" + kRawHello + "\x06\x2C\x02\x15";

// Runs a shell command and collects its standard output as raw bytes, zeros included. The deleter
// closes the pipe on return and expects exit status 0; for a pipeline that is normally the status
// of its last command.
std::string output_of(const std::string& command)
{
    const auto close = [](std::FILE* pipe) { EXPECT_EQ(pclose(pipe), 0); };
    const std::unique_ptr<std::FILE, decltype(close)> pipe(popen(command.c_str(), "r"), close);
    std::string output;
    std::array<char, 4096> chunk{};
    // With a null pipe the count is 0, so the loop ends at once and the result is empty.
    while (const std::size_t count = pipe ? std::fread(chunk.data(), 1, chunk.size(), pipe.get()) : 0)
        output.append(chunk.data(), count);
    return output;
}

std::string with_byte_flipped(std::string bytes, std::size_t index)
{
    // Flips the lowest bit of a private copy. An index past the end throws instead of writing out
    // of bounds.
    bytes.at(index) ^= 1;
    return bytes;
}

/// Packs a stream given as its bits in the order sent: Huffman codes high bit first, numbers low bit first.
std::string packed(std::string_view bits)
{
    // Deflate fills each byte from its lowest bit, so "1 10" sets bits 0 and 1 and gives 0x03.
    // Spaces are only for reading, and the last byte is padded with zero bits.
    std::string bytes;
    std::size_t count = 0;
    for (const char bit : bits) {
        if (bit == ' ')
            continue;
        if (count % 8 == 0)
            bytes += '\0';
        // The remainder binds tighter than the shift, so the bit moves by its place within the
        // byte.
        bytes.back() |= static_cast<char>((bit - '0') << count++ % 8);
    }
    return bytes;
}

// The final-block bit is 1, then block type 1 is sent low bit first as "10".
const std::string kFixedBlock = "1 10 ";
// Fixed codes for literals 0 to 143 are the value plus 0x30 in eight bits: 0x61 + 0x30 = 0x91.
const std::string kFixedLetterA = "10010001 ";
const std::string kFixedEnd = "0000000 ";

/// The head of a final dynamic block, by default of 258 literal symbols and one distance.
/// Its code lengths are written as 00 for 1, 01 for 2, 10 for "repeat" and 11 for "many zeros".
std::string dynamic_block(const std::string& counts = "10000 00000")
{
    // The first count is added to 257 and the second to 1, so 1 and 0 give 258 and 1. "0111" is
    // 14, read low bit first, and announces 18 code-length entries. Symbols 16, 18, 2 and 1 get
    // two bits each; canonical order then hands 00, 01, 10 and 11 to 1, 2, 16 and 18.
    return "1 01 " + counts + " 0111 010 000 010" + std::string(12 * 3, '0') + "010 000 010 ";
}

/// No codes for the 255 symbols after symbol 0.
const std::string kUnusedBytes = " 11 1111111 11 0101011 ";

TEST(Inflate, AgreesWithGzip)
{
    // Between them these give fixed, dynamic and stored blocks, long codes and overlapping matches.
    for (const std::string source :
         {"true", "echo hello", "seq 40000", "head -c 300000 /dev/zero", "yes abcdefghij | head -n 999",
          "cat \"$(command -v gzip)\"", "(seq 99999 | gzip -n | gzip -n; seq 9999)"}) {
        const std::string plain = output_of(source);
        for (const char* compressor : {" | gzip -1", " | gzip -9"}) {
            const std::string compressed = output_of(source + compressor);
            // A limit equal to the plain size must be enough, and one byte less must fail. Empty
            // output skips the second check, because its size minus one would wrap round.
            EXPECT_TRUE(gunzip(compressed, plain.size()) == plain) << source << compressor;
            EXPECT_TRUE(plain.empty() || !gunzip(compressed, plain.size() - 1)) << source << compressor;
        }
    }
}

TEST(Inflate, RefusesEveryTruncationAndSurvivesEveryDamagedByte)
{
    const std::string plain = output_of("seq 300");
    const std::string member = output_of("seq 300 | gzip");
    // Cuts off the header and the eight trailer bytes, a CRC-32 and a length, to leave the bare
    // deflate stream.
    const std::string raw = member.substr(kGzipHeaderSize, member.size() - kGzipHeaderSize - 8);
    ASSERT_EQ(inflate_raw(raw, kRoomy), plain);
    for (std::size_t size = 0; size < raw.size(); ++size)
        EXPECT_FALSE(inflate_raw(raw.substr(0, size), kRoomy)) << size;
    for (std::size_t index = 0; index < member.size(); ++index) {
        EXPECT_FALSE(gunzip(member.substr(0, index), kRoomy)) << index;
        // From byte 3 on, the header holds flags, time and system details. Flipping the lowest
        // flag bit only marks the data as text, so these changes still decode; a flip elsewhere
        // must be caught by the signature, the method, the stream or the trailer.
        const bool is_unchecked_header = index >= 3 && index < kGzipHeaderSize;
        EXPECT_EQ(gunzip(with_byte_flipped(member, index), kRoomy).has_value(), is_unchecked_header) << index;
    }
}

TEST(Inflate, DecodesEachBlockTypeAndCountsTheBytesUsed)
{
    // In the third case 21 bits are padded to three bytes, since a stored block's length starts on
    // a byte boundary. The fourth writes one "a" and copies 258 more from distance 1, which makes
    // 259. The last sends one zero byte and a match of length 3, which makes 4.
    const std::pair<std::string, std::string> cases[] = {
        {"\x01\x00\x00\xFF\xFF"s, ""},
        {"\x00\x02\x00\xFD\xFF"s + "oh" + kRawHello, "ohhello"},
        {packed("0 10 " + kFixedLetterA + kFixedEnd + "1 00") + "\x01\x00\xFE\xFF!"s, "a!"},
        {packed(kFixedBlock + kFixedLetterA + "11000101 00000" + kFixedEnd), std::string(259, 'a')},
        {packed(dynamic_block() + "00" + kUnusedBytes + "01 01 00  0 11 0 10"), std::string(4, '\0')},
    };
    for (const auto& [stream, plain] : cases) {
        std::size_t consumed = 0;
        // The limit is the exact plain size, and bytes after the final block must be neither
        // decoded nor counted.
        EXPECT_EQ(inflate_raw(stream + "junk that follows", plain.size(), &consumed), plain);
        EXPECT_EQ(consumed, stream.size()) << plain;
    }
}

TEST(Inflate, RefusesMalformedBlocks)
{
    // Each stream breaks one rule. "match before the start" reaches back 2 with one byte written.
    // The cases with 287 literals and 31 distances supply exactly 288 lengths, so just the
    // declared count is wrong. "over-subscribed" asks for three one-bit codes where two exist.
    const std::pair<std::string_view, std::string> cases[] = {
        {"reserved block type", packed("1 11")},
        {"stored length unconfirmed", "\x01\x01\x00\xFF\xFFx"s},
        {"stored past the end", "\x01\xFF\x00\x00\xFFx"s},
        {"match before the start", packed(kFixedBlock + kFixedLetterA + "0000001 00001" + kFixedEnd)},
        {"length symbol 286", packed(kFixedBlock + kFixedLetterA + "11000110 00000" + kFixedEnd)},
        {"distance symbol 30", packed(kFixedBlock + kFixedLetterA + "0000001 11110" + kFixedEnd)},
        {"287 literals", packed(dynamic_block("01111 00000") + "00" + kUnusedBytes + "00 11 0010100 1")},
        {"31 distances", packed(dynamic_block("00000 01111") + "00" + kUnusedBytes + "00 11 0010100 1")},
        {"nothing to repeat", packed(dynamic_block() + "10 00")},
        {"run past the lengths", packed(dynamic_block() + "00" + kUnusedBytes + "00 11 0000000 1")},
        {"no end of block", packed(dynamic_block() + "00 11 1111111 11 1101011 00 00")},
        {"over-subscribed", packed(dynamic_block() + "00" + kUnusedBytes + "00 00 00 1")},
        {"unassigned pattern", packed(dynamic_block() + "00" + kUnusedBytes + "01 01 00  0 11 1 10")},
    };
    for (const auto& [fault, stream] : cases) {
        std::size_t consumed = 99;
        // The added zero bytes keep a decoder from failing merely because the input ran out.
        EXPECT_FALSE(inflate_raw(stream + std::string(8, '\0'), kRoomy, &consumed)) << fault;
        // A refused stream must leave the caller's count as it was.
        EXPECT_EQ(consumed, 99u) << fault;
    }
}

TEST(Gunzip, SkipsOptionalHeaderFieldsAndLaterMembers)
{
    const std::string member = output_of("printf hello | gzip");
    std::string header = member.substr(0, kGzipHeaderSize);
    // Sets the flags for header checksum, extra field, name and comment.
    header[3] = 0x1E;
    // The extra field has length 3 and a zero byte inside, so it must be skipped by length,
    // whereas name and comment end at their zero. The two question marks fill the place of the
    // header checksum.
    const std::string full = header + "\x03\0x\0zname\0comment\0??"s + member.substr(kGzipHeaderSize);
    // The second member is ignored, so the text is "hello" once.
    EXPECT_EQ(gunzip(full + member, kRoomy), "hello");
    for (std::size_t size = 0; size < full.size(); ++size)
        EXPECT_FALSE(gunzip(full.substr(0, size), kRoomy)) << size;
}

TEST(ZlibInflate, ChecksHeaderAndTrailer)
{
    EXPECT_EQ(zlib_inflate(kZlibHello, kRoomy), "hello");
    // This header names a window larger than the format allows but passes the check on its two
    // bytes, and is accepted.
    EXPECT_EQ(zlib_inflate("\x88\x1C" + kZlibHello.substr(2), kRoomy), "hello");
    // The first header is no multiple of 31, the second asks for a preset dictionary, and the
    // third names a method other than deflate.
    for (const char* header : {"\x78\x9D", "\x78\xBB", "\x79\x18"})
        EXPECT_FALSE(zlib_inflate(header + kZlibHello.substr(2), kRoomy));
    EXPECT_FALSE(zlib_inflate(with_byte_flipped(kZlibHello, kZlibHello.size() - 1), kRoomy));
    EXPECT_FALSE(zlib_inflate(kZlibHello.substr(0, kZlibHello.size() - 1), kRoomy));
}

TEST(Adler32, DoesNotOverflowOnLongRunsOfHighBytes)
{
    // The first sum is 1 + 100000 * 255 = 25500001, which modulo 65521 is 12332, or 0x302C.
    // Without reduction along the way the second sum would pass 32 bits.
    EXPECT_EQ(adler32(std::string(100'000, '\xFF')), 0x149A302Cu);
}

TEST(CacheFileName, KeepsTheNamesAlreadyOnDisk)
{
    // The results are pinned because files are looked up by them: a changed hash would miss
    // whatever was stored under the old name.
    EXPECT_EQ(cache_file_name(""), "14650fb0739d0383");
    EXPECT_EQ(cache_file_name("abc"), "e16801510db89efd");
}

TEST(ContentEncoding, UndoesCodingsFromLastToFirst)
{
    const std::string gzipped = output_of("printf hello | gzip");
    // The octal escapes spell the same bytes as kRawHello, so "deflate" must also accept a stream
    // without the zlib wrapper.
    const std::string raw_then_gzipped = output_of(R"(printf '\313H\315\311\311\007\000' | gzip)");
    // Codings are undone from the right, with case, blanks and empty entries ignored. A gzip
    // listed twice over a body compressed once still yields the text, but an unsupported coding
    // next in line refuses. A list that leaves nothing to undo gives no result rather than the
    // body.
    const struct {
        std::string_view encoding;
        std::string body;
        std::optional<std::string> plain;
    } cases[] = {
        {" X-GZIP\t,, identity", gzipped, "hello"},
        {"deflate", kZlibHello, "hello"},
        {"deflate, gzip", raw_then_gzipped, "hello"},
        {"br, gzip, gzip", gzipped, "hello"},
        {"gzip", "hello", std::nullopt},
        {"gzip", gzipped.substr(0, 20), std::nullopt},
        {"deflate, gzip", gzipped, std::nullopt},
        {"br, gzip", gzipped, std::nullopt},
        {"gzip;q=1", gzipped, std::nullopt},
        {"identity", gzipped, std::nullopt},
        {"", gzipped, std::nullopt},
    };
    for (const auto& [encoding, body, plain] : cases)
        EXPECT_EQ(decode_content_encoding(encoding, body, kRoomy), plain) << encoding;
}

}  // namespace
}  // namespace quorvel
