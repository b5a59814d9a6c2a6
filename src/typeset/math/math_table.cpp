/*
 * Turns the bytes of an OpenType MATH table into a `MathTable`. `parse_math_table` follows the
 * three offsets in the header to the constants, the glyph info and the variants, and each reader
 * fills its own part of the result. `Reader` carries the bounds check and the scaling to em, so
 * the functions above it can follow offsets and counts from the font without testing them first.
 * `read_coverage` links glyphs to records: the position of a glyph in its list is the index of its
 * record in the array beside it.
 */
#include "typeset/math/math_table.h"

#include <algorithm>
#include <cstddef>

namespace quorvel {
namespace {

// These two limits bound how many records are taken for one glyph, whatever count the font states.
constexpr std::size_t kMaxVariants = 64;
constexpr std::size_t kMaxParts = 32;

constexpr std::size_t kWordSize = 2;
constexpr std::size_t kValueRecordSize = 4;
constexpr std::size_t kVariantRecordSize = 4;
constexpr std::size_t kRangeRecordSize = 6;
constexpr std::size_t kPartRecordSize = 10;

constexpr std::uint16_t kGlyphListFormat = 1;
constexpr std::uint16_t kGlyphRangesFormat = 2;
constexpr std::uint16_t kExtenderFlag = 1;

struct ConstantField {
    std::size_t offset;
    float MathConstants::*member;
};

// This field is a plain unsigned word, not a value record, so it is read by `length` and stands
// outside the lists below.
constexpr std::size_t kDisplayOperatorMinHeightOffset = 6;

// Percentages are stored as whole numbers, so 70 becomes 0.7; they do not depend on the units per
// em.
constexpr ConstantField kPercentFields[] = {
    {0, &MathConstants::script_percent_scale_down},
    {2, &MathConstants::script_script_percent_scale_down},
    {212, &MathConstants::radical_degree_bottom_raise_percent},
};

// Each offset counts from the start of the constants and leads to a record of four bytes. The
// value is in the first two; the device offset in the other two is not read.
constexpr ConstantField kValueFields[] = {
    {12, &MathConstants::axis_height},
    {16, &MathConstants::accent_base_height},
    {24, &MathConstants::subscript_shift_down},
    {28, &MathConstants::subscript_top_max},
    {32, &MathConstants::subscript_baseline_drop_min},
    {36, &MathConstants::superscript_shift_up},
    {40, &MathConstants::superscript_shift_up_cramped},
    {44, &MathConstants::superscript_bottom_min},
    {48, &MathConstants::superscript_baseline_drop_max},
    {52, &MathConstants::sub_superscript_gap_min},
    {56, &MathConstants::superscript_bottom_max_with_subscript},
    {60, &MathConstants::space_after_script},
    {64, &MathConstants::upper_limit_gap_min},
    {68, &MathConstants::upper_limit_baseline_rise_min},
    {72, &MathConstants::lower_limit_gap_min},
    {76, &MathConstants::lower_limit_baseline_drop_min},
    {80, &MathConstants::stack_top_shift_up},
    {84, &MathConstants::stack_top_display_style_shift_up},
    {88, &MathConstants::stack_bottom_shift_down},
    {92, &MathConstants::stack_bottom_display_style_shift_down},
    {96, &MathConstants::stack_gap_min},
    {100, &MathConstants::stack_display_style_gap_min},
    {120, &MathConstants::fraction_numerator_shift_up},
    {124, &MathConstants::fraction_numerator_display_style_shift_up},
    {128, &MathConstants::fraction_denominator_shift_down},
    {132, &MathConstants::fraction_denominator_display_style_shift_down},
    {136, &MathConstants::fraction_numerator_gap_min},
    {140, &MathConstants::fraction_num_display_style_gap_min},
    {144, &MathConstants::fraction_rule_thickness},
    {148, &MathConstants::fraction_denominator_gap_min},
    {152, &MathConstants::fraction_denom_display_style_gap_min},
    {164, &MathConstants::overbar_vertical_gap},
    {168, &MathConstants::overbar_rule_thickness},
    {172, &MathConstants::overbar_extra_ascender},
    {176, &MathConstants::underbar_vertical_gap},
    {180, &MathConstants::underbar_rule_thickness},
    {184, &MathConstants::underbar_extra_descender},
    {188, &MathConstants::radical_vertical_gap},
    {192, &MathConstants::radical_display_style_vertical_gap},
    {196, &MathConstants::radical_rule_thickness},
    {200, &MathConstants::radical_extra_ascender},
    {204, &MathConstants::radical_kern_before_degree},
    {208, &MathConstants::radical_kern_after_degree},
};

/// Reads big-endian words at offsets from some place in the table; beyond the table's end they are 0.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, float units_per_em)
        : bytes_(bytes), units_per_em_(units_per_em)
    {
    }

    /// How many bytes lie between this place and the end of the table.
    std::size_t size() const { return bytes_.size(); }

    std::uint16_t word(std::size_t at) const
    {
        // The bytes 0x01 and 0xF4 give 500, which `length` makes 0.5 em at 1000 units per em. A
        // word with only its first byte inside the table counts as beyond the end.
        return at + kWordSize <= size() ? static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]) : 0;
    }

    float length(std::size_t at) const { return word(at) / units_per_em_; }
    float signed_length(std::size_t at) const { return static_cast<std::int16_t>(word(at)) / units_per_em_; }
    float percent(std::size_t at) const { return static_cast<std::int16_t>(word(at)) / 100.0f; }

    // An offset past the end is clamped to it and gives an empty reader, in which every word is 0
    // and every count therefore too.
    Reader from(std::size_t at) const { return {bytes_.subspan(std::min(at, size())), units_per_em_}; }

    /// The subtable whose offset is stored at `at`; an empty one when that offset is 0.
    Reader subtable(std::size_t at) const { return from(word(at) == 0 ? size() : word(at)); }

private:
    // A view of the caller's bytes, needed only while parsing: the finished `MathTable` holds
    // values, not views.
    std::span<const std::uint8_t> bytes_;
    float units_per_em_;
};

void read_glyph_range(std::vector<GlyphId>& glyphs, Reader record)
{
    const GlyphId first = record.word(0);
    const GlyphId last = record.word(2);
    const std::size_t index = record.word(4);
    // A range that runs backwards adds nothing.
    if (last < first)
        return;
    // The first glyph gets the coverage index given in the record: glyphs 10 to 12 at index 5 fill
    // places 5 to 7. The list only grows here, so a range that comes out of order keeps what is
    // already set, and places that no range fills stay 0.
    glyphs.resize(std::max(glyphs.size(), index + (last - first) + 1));
    for (GlyphId glyph = first; glyph <= last; ++glyph)
        glyphs[index + (glyph - first)] = glyph;
}

/// The glyph of each coverage index, for no more than `wanted` of them.
std::vector<GlyphId> read_coverage(Reader coverage, std::size_t wanted)
{
    std::vector<GlyphId> glyphs;
    const std::uint16_t format = coverage.word(0);
    const Reader records = coverage.from(4);
    // Any other format runs through the loop without adding a glyph, so the list stays empty.
    for (std::size_t i = 0; i < coverage.word(2); ++i) {
        if (format == kGlyphListFormat)
            glyphs.push_back(records.word(i * kWordSize));
        else if (format == kGlyphRangesFormat)
            read_glyph_range(glyphs, records.from(i * kRangeRecordSize));
    }
    // The array beside the coverage has only `wanted` records; further glyphs would take their
    // data from whatever follows it.
    glyphs.resize(std::min(glyphs.size(), wanted));
    return glyphs;
}

void read_constants(MathConstants& constants, Reader table)
{
    // Without constants the defaults of `MathConstants` stay. In a longer table that is cut short,
    // the fields past its end become 0 instead.
    if (table.size() <= 8)
        return;
    constants.display_operator_min_height = table.length(kDisplayOperatorMinHeightOffset);
    for (const auto& [offset, member] : kPercentFields)
        constants.*member = table.percent(offset);
    for (const auto& [offset, member] : kValueFields)
        constants.*member = table.signed_length(offset);
}

// Italic corrections and accent positions share this layout: a coverage offset, a count, then one
// value record for each covered glyph. An absent table has a count of 0 and gives an empty map.
std::unordered_map<GlyphId, float> read_glyph_values(Reader table)
{
    std::unordered_map<GlyphId, float> values;
    const std::vector<GlyphId> glyphs = read_coverage(table.subtable(0), table.word(2));
    const Reader records = table.from(4);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        values[glyphs[i]] = records.signed_length(i * kValueRecordSize);
    return values;
}

void read_glyph_info(MathTable& math, Reader table)
{
    if (table.size() < 8)
        return;
    math.italics = read_glyph_values(table.subtable(0));
    math.top_accents = read_glyph_values(table.subtable(2));
}

std::vector<MathPart> read_assembly(Reader table)
{
    std::vector<MathPart> parts;
    // The first four bytes hold the assembly's italic correction, which is skipped; the count of
    // parts follows at 4 and the records start at 6.
    for (std::size_t i = 0; i < std::min<std::size_t>(table.word(4), kMaxParts); ++i) {
        const Reader record = table.from(6 + i * kPartRecordSize);
        parts.push_back({.glyph = record.word(0),
                         .start_connector = record.length(2),
                         .end_connector = record.length(4),
                         .full_advance = record.length(6),
                         .extender = (record.word(8) & kExtenderFlag) != 0});
    }
    return parts;
}

MathTable::Construction read_construction(Reader table)
{
    MathTable::Construction construction{.parts = read_assembly(table.subtable(0))};
    // The count and the records are in the construction itself, while the parts lie in a subtable
    // of their own. Variants keep the font's order, on which `Layout::stretch` relies to find the
    // smallest that fits.
    for (std::size_t i = 0; i < std::min<std::size_t>(table.word(2), kMaxVariants); ++i) {
        const Reader record = table.from(4 + i * kVariantRecordSize);
        construction.variants.push_back({.glyph = record.word(0), .size = record.length(2)});
    }
    return construction;
}

void read_variants(MathTable& math, Reader table)
{
    constexpr std::size_t kHeaderSize = 10;
    if (table.size() < kHeaderSize)
        return;
    math.constants.min_connector_overlap = table.length(0);

    // Construction offsets count from the start of the variants table, not from the list that
    // holds them, hence `table.subtable`.
    const auto read_axis = [&](auto& constructions, const std::vector<GlyphId>& glyphs, std::size_t offsets) {
        for (std::size_t i = 0; i < glyphs.size(); ++i)
            constructions[glyphs[i]] = read_construction(table.subtable(offsets + i * kWordSize));
    };
    const std::size_t vertical_count = table.word(6);
    const std::size_t horizontal_count = table.word(8);
    read_axis(math.vertical, read_coverage(table.subtable(2), vertical_count), kHeaderSize);
    // The horizontal offsets follow all the vertical ones: with 3 vertical glyphs they start at 10
    // + 3 * 2 = 16. The stated count must be used, as the coverage may have listed fewer glyphs.
    read_axis(math.horizontal, read_coverage(table.subtable(4), horizontal_count),
              kHeaderSize + vertical_count * kWordSize);
}

}  // namespace

// Lengths are divided by `units_per_em`, which must not be 0. A subtable whose offset is 0 leaves
// its part of the result at the defaults.
MathTable parse_math_table(std::span<const std::uint8_t> bytes, float units_per_em)
{
    const Reader header(bytes, units_per_em);
    MathTable math;
    read_constants(math.constants, header.subtable(4));
    read_glyph_info(math, header.subtable(6));
    read_variants(math, header.subtable(8));
    return math;
}

}  // namespace quorvel
