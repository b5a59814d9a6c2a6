#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Long tables of many shapes, each drawn from a seed, for the tests and the benchmarks of typing into them:
// cells empty, short, of words that wrap over several lines, of one word longer than its column can show,
// of inline code and of links, and a first or a last column wider than the others.

namespace quorvel::test {

enum class ShapedCellKind { Empty, Words, Number, Wrapping, LongWord, Code, Link, Runs };

/// A cell's content: its words, the text of its code or its link, or, for `Runs`, its words in Markdown with
/// inline code, links and emphasis among them.

struct ShapedCell {
    ShapedCellKind kind = ShapedCellKind::Empty;
    std::string text{};
};

struct TableShape {
    std::uint64_t seed = 1;
    std::size_t columns = 4;
    std::size_t rows = 1000;
    bool wide_first = false;  ///< The first column holds text that wraps, where the others mostly number.
    bool wide_last = false;
    /// One cell in so many holds a word of 40 to 60 letters; 0 for none.
    std::size_t long_word_every = 100;
    bool row_numbers = true;  ///< The first column numbers the rows, unless it is a wide one.
    /// Where given, the one column that holds those words, in every `long_word_every`th row, each
    /// `long_word_letters` long, and the widest word, one letter longer.
    std::optional<std::size_t> long_word_column{};
    std::size_t long_word_letters = 0;
    std::optional<std::size_t> number_column{};  ///< A column of numbers, where given, as the first may be.
    std::vector<std::string> head{};             ///< The words of the head, where given.
    /// Its cells of several words hold inline code, links and emphasis among them, in fonts that reach
    /// otherwise below the baseline than the text's.
    bool mixed_runs = false;
};

/// A shape of `rows` rows, drawn from `seed`, which also gives its columns: 2 to 8, one more for each seed
/// of seven in a row.
TableShape table_shape(std::uint64_t seed, std::size_t rows);

/// The table of a library's reference, `| # | name | value | note |`, with an identifier of 40 to 60 letters
/// without a space in a cell here and there.
TableShape reference_shape(std::size_t rows);

/// The reference's table whose name column holds names, of 59 letters in every 900th row, beside a column of
/// numbers.
TableShape long_names_shape(std::size_t rows);

/// A table `| key | id |` whose every id is 70 letters without a space.
TableShape identifiers_shape(std::size_t rows);

/// A table of six columns whose cells of several words mix inline code, links and emphasis into them, many
/// of them wrapping, as an interface's reference does.
TableShape mixed_runs_shape(std::size_t rows);

/// The place of a cell among the table's body rows, below its head.
struct ShapedPlace {
    std::size_t row = 0;
    std::size_t col = 0;
};

/// The cell of the table that holds its widest word, which is longer than any other.
ShapedPlace widest_word_cell(const TableShape& shape);

/// The cell at a place of the table's body.
ShapedCell shaped_cell(const TableShape& shape, ShapedPlace place);

/// The words of the table's head.
std::vector<std::string> shaped_head(const TableShape& shape);

/// The table in Markdown, its head first.
std::string shaped_table_markdown(const TableShape& shape);

}  // namespace quorvel::test
