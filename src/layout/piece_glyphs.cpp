#include "layout/piece_glyphs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>

namespace quorvel {

namespace {

/// What a glyph tells in its first byte that it changes from the guess.
enum Changed : std::uint8_t {
    kLook = 1,      ///< Its marks, role, kind, node, span, link or colour.
    kBaseline = 2,  ///< Its y.
    kOffset = 4,    ///< Its offset is not one past the glyph's before.
    kLineEnd = 8,
    kAdvance = 16,  ///< Its advance is not the one its character of its role had before.
    kPlace = 32,    ///< Its x is not where the advance before ends, plus the bearing its character had.
    kWide = 64,     ///< Its code point is written in three bytes, not one.
};

constexpr char32_t kOneByte = 0x80;
/// Set in the first byte of a glyph of ASCII of which everything else is guessed, which that byte holds
/// whole.
constexpr std::uint8_t kGuessedAscii = 0x80;
/// In place of a short length, where a length of four bytes follows.
constexpr std::uint16_t kWhole = 0x8000;
/// Lengths are most often whole sixty-fourths of a pixel, as the fonts' advances are.
constexpr float kSixtyFourths = 64;

/// `length` in sixty-fourths of a pixel, as `short_length` reads it back to the bit, or `kWhole`.
std::uint16_t as_short(float length)
{
    const float steps = length * kSixtyFourths;
    if (!(steps > -32768 && steps < 32768) || steps != static_cast<float>(static_cast<int>(steps)))
        return kWhole;
    const auto written = static_cast<std::uint16_t>(static_cast<std::int16_t>(steps));
    if (written == kWhole)
        return kWhole;
    const float back = static_cast<float>(static_cast<std::int16_t>(written)) / kSixtyFourths;
    return std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(length) ? written : kWhole;
}

float short_length(std::uint16_t written)
{
    return static_cast<float>(static_cast<std::int16_t>(written)) / kSixtyFourths;
}

/// What the glyphs read so far tell of those still to come.
struct Guesses {
    struct Seen {
        char32_t code_point = 0;
        FontRole role = FontRole::regular;
        bool known = false;
        float advance = 0;
        float bearing = 0;
    };

    std::array<Seen, 128> seen{};
    PositionedGlyph before{};

    void forget() { *this = Guesses{}; }
    Seen& of(char32_t code_point) { return seen[code_point & 127]; }

    /// Where the glyph after `before` begins.
    float pen() const { return before.x + before.advance; }

    void note(const PositionedGlyph& glyph, float pen)
    {
        of(glyph.code_point) = {.code_point = glyph.code_point,
                                .role = glyph.role,
                                .known = true,
                                .advance = glyph.advance,
                                .bearing = glyph.x - pen};
        before = glyph;
    }
};

bool same_look(const PositionedGlyph& one, const PositionedGlyph& other)
{
    return one.marks == other.marks && one.role == other.role && one.kind == other.kind &&
           one.node == other.node && one.span == other.span && one.link == other.link &&
           one.color.r == other.color.r && one.color.g == other.color.g && one.color.b == other.color.b &&
           one.color.a == other.color.a;
}

template <typename Value>
bool same_bits(Value one, Value other)
{
    if constexpr (sizeof(Value) == 4)
        return std::bit_cast<std::uint32_t>(one) == std::bit_cast<std::uint32_t>(other);
    else
        return std::bit_cast<std::uint64_t>(one) == std::bit_cast<std::uint64_t>(other);
}

/// The most bytes a glyph takes: its first byte, three of its code point, nineteen of its look, eight of its
/// baseline, four of its offset, and six each of its advance and its place.
constexpr std::size_t kMostBytesOfAGlyph = 1 + 3 + 19 + 8 + 4 + 6 + 6;

/// Writes into room made for a stretch of glyphs at a time.
class Writer {
public:
    explicit Writer(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

    /// Makes room for `glyphs` more glyphs.
    void make_room(std::size_t glyphs)
    {
        const std::size_t wanted = written_ + glyphs * kMostBytesOfAGlyph;
        if (bytes_.size() < wanted)
            bytes_.resize(std::max(wanted, 2 * bytes_.size()));
    }

    std::size_t written() const { return written_; }

    template <typename Value>
    void put(Value value)
    {
        std::memcpy(bytes_.data() + written_, &value, sizeof(Value));
        written_ += sizeof(Value);
    }

    void put_bytes(std::uint32_t value, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i)
            bytes_[written_ + i] = static_cast<std::uint8_t>(value >> (8 * i));
        written_ += count;
    }

private:
    std::vector<std::uint8_t>& bytes_;
    std::size_t written_ = 0;
};

class Reader {
public:
    explicit Reader(const std::uint8_t* at) : at_(at) {}

    const std::uint8_t* at() const { return at_; }

    template <typename Value>
    Value take()
    {
        Value value;
        std::memcpy(&value, at_, sizeof(Value));
        at_ += sizeof(Value);
        return value;
    }

    std::uint32_t take_bytes(std::size_t count)
    {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i)
            value |= static_cast<std::uint32_t>(at_[i]) << (8 * i);
        at_ += count;
        return value;
    }

private:
    const std::uint8_t* at_;
};

/// Writes `length` short where it can be, else whole.
void put_length(Writer& out, float length)
{
    const std::uint16_t written = as_short(length);
    out.put(written);
    if (written == kWhole)
        out.put(length);
}

/// Writes `place - pen` short where `pen` plus it reads back as `place` to the bit; else writes `kWhole`,
/// after which the place is to be written whole, and answers false.
bool put_length(Writer& out, float length, float place, float pen)
{
    std::uint16_t written = as_short(length);
    if (written != kWhole &&
        std::bit_cast<std::uint32_t>(pen + short_length(written)) != std::bit_cast<std::uint32_t>(place))
        written = kWhole;
    out.put(written);
    return written != kWhole;
}

float take_length(Reader& in)
{
    const auto written = in.take<std::uint16_t>();
    return written == kWhole ? in.take<float>() : short_length(written);
}

void write_glyph(Writer& out, Guesses& guesses, const PositionedGlyph& glyph)
{
    const PositionedGlyph& before = guesses.before;
    const Guesses::Seen& seen = guesses.of(glyph.code_point);
    const bool known = seen.known && seen.code_point == glyph.code_point && seen.role == glyph.role;
    const float pen = guesses.pen();
    std::uint8_t changed = 0;
    if (!same_look(glyph, before))
        changed |= kLook;
    if (!same_bits(glyph.y, before.y))
        changed |= kBaseline;
    if (glyph.offset != before.offset + 1)
        changed |= kOffset;
    if (glyph.line_end)
        changed |= kLineEnd;
    if (!known || !same_bits(glyph.advance, seen.advance))
        changed |= kAdvance;
    if (!known || !same_bits(glyph.x, pen + seen.bearing))
        changed |= kPlace;
    if (glyph.code_point >= kOneByte)
        changed |= kWide;
    // What every guess told stays the guess.
    if (changed == 0) {
        out.put(static_cast<std::uint8_t>(kGuessedAscii | glyph.code_point));
        guesses.before = glyph;
        return;
    }
    out.put(changed);
    out.put_bytes(glyph.code_point, changed & kWide ? 3 : 1);
    if (changed & kLook) {
        out.put(glyph.marks);
        out.put(glyph.role);
        out.put(glyph.kind);
        out.put(glyph.node);
        out.put(std::uint32_t{glyph.span});
        out.put(std::uint32_t{glyph.link});
        out.put(glyph.color);
    }
    if (changed & kBaseline)
        out.put(glyph.y);
    if (changed & kOffset)
        out.put(glyph.offset);
    if (changed & kAdvance)
        put_length(out, glyph.advance);
    // Told from where the advance before ends: the bearing, or where a line begins below the one before.
    if (changed & kPlace && !put_length(out, glyph.x - pen, glyph.x, pen))
        out.put(glyph.x);
    guesses.note(glyph, pen);
}

/// Reads the glyph after `guesses.before` over it.
void read_glyph(Reader& in, Guesses& guesses)
{
    PositionedGlyph& glyph = guesses.before;
    const float pen = guesses.pen();
    const auto first = in.take<std::uint8_t>();
    if (first & kGuessedAscii) {
        glyph.code_point = static_cast<char32_t>(first & ~kGuessedAscii);
        glyph.line_end = false;
        ++glyph.offset;
        const Guesses::Seen& seen = guesses.of(glyph.code_point);
        glyph.advance = seen.advance;
        glyph.x = pen + seen.bearing;
        return;
    }
    const std::uint8_t changed = first;
    glyph.code_point = static_cast<char32_t>(in.take_bytes(changed & kWide ? 3 : 1));
    if (changed & kLook) {
        glyph.marks = in.take<Marks>();
        glyph.role = in.take<FontRole>();
        glyph.kind = in.take<InlineKind>();
        glyph.node = in.take<std::uint32_t>();
        glyph.span = in.take<std::uint32_t>();
        glyph.link = in.take<std::uint32_t>();
        glyph.color = in.take<Rgba>();
    }
    glyph.line_end = (changed & kLineEnd) != 0;
    if (changed & kBaseline)
        glyph.y = in.take<double>();
    glyph.offset = changed & kOffset ? in.take<std::uint32_t>() : glyph.offset + 1;
    const Guesses::Seen& seen = guesses.of(glyph.code_point);
    glyph.advance = changed & kAdvance ? take_length(in) : seen.advance;
    if (changed & kPlace) {
        const auto written = in.take<std::uint16_t>();
        glyph.x = written == kWhole ? in.take<float>() : pen + short_length(written);
    } else {
        glyph.x = pen + seen.bearing;
    }
    guesses.note(glyph, pen);
}

}  // namespace

namespace {

/// Where the latest read of a piece's glyphs ended, with what it had to guess from: the paragraphs of a
/// piece are read back one after another as a column lays the piece out again, each from where the one
/// before it ended rather than from the start of its stretch.
struct ReadTo {
    std::uint64_t serial = 0;  ///< Of the glyphs read; 0 for none.
    std::size_t at = 0;        ///< The number of the glyph to read next.
    const std::uint8_t* byte = nullptr;
    Guesses guesses;
};

std::atomic<std::uint64_t> g_serials{0};

}  // namespace

PieceGlyphs::PieceGlyphs(std::span<const PositionedGlyph> glyphs)
    : serial_(g_serials.fetch_add(1, std::memory_order_relaxed) + 1),
      count_(static_cast<std::uint32_t>(glyphs.size()))
{
    // Written where they grow, then held in room of their size: a view keeps one for every piece.
    thread_local std::vector<std::uint8_t> written;
    const std::size_t stretches = (glyphs.size() + kStretch - 1) / kStretch;
    if (stretches > 1)
        stretches_ = std::make_unique<std::uint32_t[]>(stretches);
    Writer out(written);
    Guesses guesses;
    for (std::size_t at = 0; at < glyphs.size(); ++at) {
        if (at % kStretch == 0) {
            guesses.forget();
            out.make_room(std::min(kStretch, glyphs.size() - at));
            if (stretches_)
                stretches_[at / kStretch] = static_cast<std::uint32_t>(out.written());
        }
        write_glyph(out, guesses, glyphs[at]);
    }
    byte_count_ = out.written();
    bytes_ = std::make_unique_for_overwrite<std::uint8_t[]>(byte_count_);
    std::copy_n(written.begin(), byte_count_, bytes_.get());
    // A column of pages written once keeps no room for its longest piece.
    if (written.size() > std::size_t{1} << 20)
        std::vector<std::uint8_t>().swap(written);
}

void PieceGlyphs::append(std::vector<PositionedGlyph>& to, std::size_t from, std::size_t end) const
{
    end = std::min<std::size_t>(end, count_);
    if (from >= end)
        return;
    // Grown as a vector grows, as a column adds the glyphs of many paragraphs one after another.
    if (to.capacity() < to.size() + (end - from))
        to.reserve(std::max(to.size() + (end - from), 2 * to.capacity()));
    thread_local ReadTo read_to;
    std::size_t at = from - from % kStretch;
    Reader in(bytes_.get() + (stretches_ ? stretches_[at / kStretch] : 0));
    if (read_to.serial == serial_ && read_to.at <= from && read_to.at > at) {
        at = read_to.at;
        in = Reader(read_to.byte);
    }
    Guesses& guesses = read_to.guesses;
    for (; at < end; ++at) {
        if (at % kStretch == 0)
            guesses.forget();
        read_glyph(in, guesses);
        if (at >= from)
            to.push_back(guesses.before);
    }
    read_to.serial = serial_;
    read_to.at = end;
    read_to.byte = in.at();
}

std::size_t PieceGlyphs::bytes_held() const
{
    const std::size_t stretches = stretches_ ? (count_ + kStretch - 1) / kStretch : 0;
    return byte_count_ + stretches * sizeof(std::uint32_t);
}

}  // namespace quorvel
