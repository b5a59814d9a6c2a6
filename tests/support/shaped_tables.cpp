/*
 * Computes test tables by arithmetic alone: a cell's content follows from the shape and the cell's
 * place, with no state kept between calls. Any cell can therefore be asked for by itself, in any
 * order, and agrees with the Markdown of the whole table. The shape functions fill in a
 * `TableShape`, `shaped_cell` turns a place into a kind and a text, and `shaped_table_markdown`
 * walks the rows and adds the markup that the kind calls for.
 */
#include "support/shaped_tables.h"

#include <array>

namespace quorvel::test {
namespace {

// The count of sixteen matters: `words` and `runs` XOR two numbers below it, and the result stays
// a valid index. Each word starts with a lower-case ASCII letter, which `identifier` relies on to
// capitalise it.
constexpr std::array<std::string_view, 16> kWords = {
    "the",    "of",     "buffer", "harbour", "letter", "margin",  "evening", "reader",
    "window", "stream", "socket", "morning", "café",   "written", "options", "understanding"};

/// The widest word is longer than the longest of the others.
constexpr std::size_t kShortestLongWord = 40;
constexpr std::size_t kLongestLongWord = 60;
constexpr std::size_t kWidestWord = 72;

/// A number of its own for every cell, mixed from the shape's seed and the cell's place.
std::uint64_t mix(std::uint64_t seed, std::uint64_t row, std::uint64_t col)
{
    // The unsigned arithmetic may wrap around. The shifts below fold high bits into the low ones,
    // so that near places still draw unlike numbers.
    std::uint64_t value = seed * 0x9e3779b97f4a7c15u + row * 0xbf58476d1ce4e5b9u + col * 0x94d049bb133111ebu;
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9u;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebu;
    return value ^ (value >> 31);
}

std::string words(std::uint64_t draw, std::size_t count)
{
    std::string text;
    for (std::size_t word = 0; word < count; ++word) {
        text += word == 0 ? "" : " ";
        // `%` binds tighter than `^`: four bits of the draw are XORed with the word's position. A
        // draw of 0 thus gives "the of buffer" rather than "the the the". From the seventeenth
        // word on the sequence repeats.
        text += kWords[(draw >> (word % 16 * 4)) % kWords.size() ^ word % kWords.size()];
    }
    return text;
}

/// An identifier of `letters` letters, its words run together as a library's names are.
std::string identifier(std::uint64_t draw, std::size_t letters)
{
    std::string text;
    for (std::size_t word = 0; text.size() < letters; ++word) {
        std::string part(kWords[(draw >> (word % 16 * 4)) % kWords.size()]);
        // The cut below counts bytes, so the word with a two-byte letter is swapped for a plain
        // one: letters and bytes stay equal.
        if (part == "café")
            part = "cafe";
        if (!text.empty())
            part[0] = static_cast<char>(part[0] - 'a' + 'A');
        text += part;
    }
    // The last word may be cut short: a draw of 0 and 5 letters give "theThe", then "theTh".
    text.resize(letters);
    return text;
}

ShapedCell wrapping(std::uint64_t draw)
{
    // 12 to 30 words.
    return {ShapedCellKind::Wrapping, words(draw, 12 + draw % 19)};
}

/// Words in Markdown, some of them set as inline code, in links or emphasised.
ShapedCell runs(std::uint64_t draw, std::size_t count)
{
    std::string text;
    for (std::size_t word = 0; word < count; ++word) {
        const std::string_view one = kWords[(draw >> (word % 16 * 4)) % kWords.size() ^ word % kWords.size()];
        text += word == 0 ? "" : " ";
        // Three remainders of nine give markup, the other six a plain word. The code runs are 5 to
        // 13 letters long before their "()".
        switch ((draw >> (word % 13 * 5)) % 9) {
        case 0: text += "`" + identifier(draw >> word % 11, 5 + word % 9) + "()`"; break;
        case 1: text += "[" + std::string(one) + "](https://example.org/" + std::to_string(word) + ")"; break;
        case 2: text += "*" + std::string(one) + "*"; break;
        default: text += one;
        }
    }
    return {ShapedCellKind::Runs, text};
}

bool is_wide(const TableShape& shape, std::size_t col)
{
    return (shape.wide_first && col == 0) || (shape.wide_last && col + 1 == shape.columns);
}

}  // namespace

TableShape table_shape(std::uint64_t seed, std::size_t rows)
{
    // One draw settles the whole shape, each choice reading it from another shift. The place (0,
    // 0) is free for this, as cells count theirs from 1.
    const std::uint64_t draw = mix(seed, 0, 0);
    return {.seed = seed,
            .columns = 2 + seed % 7,
            .rows = rows,
            .wide_first = (draw >> 8) % 3 == 0,
            .wide_last = (draw >> 12) % 3 == 0,
            .long_word_every = 20 + (draw >> 16) % 300,
            .row_numbers = (draw >> 28) % 4 != 0};
}

TableShape reference_shape(std::size_t rows)
{
    // Seed 0 with four columns is also what `shaped_head` recognises as the reference table, so
    // changing either changes the head.
    return {.seed = 0, .columns = 4, .rows = rows, .long_word_every = 150};
}

TableShape long_names_shape(std::size_t rows)
{
    return {.seed = 0,
            .columns = 4,
            .rows = rows,
            .long_word_every = 900,
            .long_word_column = 1,
            .long_word_letters = 59,
            .number_column = 2};
}

TableShape mixed_runs_shape(std::size_t rows)
{
    return {
        .seed = 5, .columns = 6, .rows = rows, .wide_last = true, .long_word_every = 0, .mixed_runs = true};
}

TableShape identifiers_shape(std::size_t rows)
{
    // With a long word in every row, the test in `shaped_cell` becomes 0 == 0 for each row. The
    // widest word then has 71 letters.
    return {.seed = 0,
            .columns = 2,
            .rows = rows,
            .long_word_every = 1,
            .long_word_column = 1,
            .long_word_letters = 70,
            .head = {"key", "id"}};
}

ShapedPlace widest_word_cell(const TableShape& shape)
{
    // Two thirds of the way down: row 666 of 1000.
    return {shape.rows * 2 / 3, shape.long_word_column.value_or(mix(shape.seed, 1, 1) % shape.columns)};
}

ShapedCell shaped_cell(const TableShape& shape, ShapedPlace place)
{
    const std::uint64_t draw = mix(shape.seed, place.row + 1, place.col + 1);
    const ShapedPlace widest = widest_word_cell(shape);
    // Tested before all else, so that no other rule can take the widest word's cell.
    if (place.row == widest.row && place.col == widest.col)
        return {ShapedCellKind::LongWord,
                identifier(draw, shape.long_word_column ? shape.long_word_letters + 1 : kWidestWord)};
    // `long_word_every` must not be 0 where a column is given, since the row is taken modulo it.
    // At 900 the long names fall in rows 450, 1350 and so on; the others have 4 to 16 letters.
    if (shape.long_word_column && place.col == *shape.long_word_column) {
        // The others of its column are names too, shorter ones.
        return place.row % shape.long_word_every == shape.long_word_every / 2
                   ? ShapedCell{ShapedCellKind::LongWord, identifier(draw >> 8, shape.long_word_letters)}
                   : ShapedCell{ShapedCellKind::Words, identifier(draw >> 8, 4 + draw % 13)};
    }
    // Here the long words, of 40 to 60 letters, fall by chance in any column, even in place of a
    // row number. The test for 0 comes before the modulo that it guards.
    if (!shape.long_word_column && shape.long_word_every > 0 && draw % shape.long_word_every == 0)
        return {ShapedCellKind::LongWord,
                identifier(draw >> 8,
                           kShortestLongWord + (draw >> 20) % (kLongestLongWord - kShortestLongWord + 1))};
    // Two cells in three outside the first column, with 2 to 25 words in a wide column and 2 to 10
    // elsewhere.
    if (shape.mixed_runs && place.col > 0 && (draw >> 40) % 3 != 0)
        return runs(draw, 2 + (draw >> 44) % (is_wide(shape, place.col) ? 24 : 9));
    if (is_wide(shape, place.col))
        return draw % 5 < 2 ? wrapping(draw)
                            : ShapedCell{ShapedCellKind::Words, words(draw >> 3, 3 + draw % 5)};
    // A wide first column has returned above, so it is never numbered. Rows count from 0.
    if (place.col == 0 && shape.row_numbers)
        return {ShapedCellKind::Number, std::to_string(place.row)};
    // An empty `number_column` equals no column, so this needs no test of its own.
    if (place.col == shape.number_column)
        return {ShapedCellKind::Number, std::to_string(draw % 100'000)};
    // Of forty equal parts, three are empty cells, three numbers, two code, two links, one wraps,
    // and the other 29 hold one to three words.
    switch ((draw >> 32) % 40) {
    case 0:
    case 1:
    case 2: return {};
    case 3:
    case 4:
    case 5: return {ShapedCellKind::Number, std::to_string(draw % 100'000)};
    case 6:
    case 7: return {ShapedCellKind::Code, identifier(draw >> 5, 4 + draw % 9)};
    case 8:
    case 9: return {ShapedCellKind::Link, words(draw >> 7, 1 + draw % 3)};
    case 10: return wrapping(draw);
    default: return {ShapedCellKind::Words, words(draw >> 9, 1 + draw % 3)};
    }
}

std::vector<std::string> shaped_head(const TableShape& shape)
{
    if (!shape.head.empty())
        return shape.head;
    if (shape.seed == 0 && shape.columns == 4)
        return {"#", "name", "value", "note"};
    std::vector<std::string> head;
    // "#" stands only over a column that `shaped_cell` numbers, hence the same conditions.
    for (std::size_t col = 0; col < shape.columns; ++col)
        head.push_back(col == 0 && shape.row_numbers && !shape.wide_first ? "#" : "c" + std::to_string(col));
    return head;
}

std::string shaped_table_markdown(const TableShape& shape)
{
    std::string text;
    text.reserve(shape.rows * shape.columns * 12);
    for (const std::string& word : shaped_head(shape))
        text += "| " + word + " ";
    text += "|\n";
    for (std::size_t col = 0; col < shape.columns; ++col)
        text += "|---";
    text += "|\n";
    for (std::size_t row = 0; row < shape.rows; ++row) {
        for (std::size_t col = 0; col < shape.columns; ++col) {
            const ShapedCell cell = shaped_cell(shape, {row, col});
            text += "| ";
            switch (cell.kind) {
            case ShapedCellKind::Code: text += "`" + cell.text + "`"; break;
            case ShapedCellKind::Link:
                text += "[" + cell.text + "](https://example.org/" + std::to_string(row) + ")";
                break;
            // `Runs` cells already carry their Markdown, and an empty cell adds nothing between
            // its bars.
            default: text += cell.text;
            }
            text += " ";
        }
        text += "|\n";
    }
    return text;
}

}  // namespace quorvel::test
