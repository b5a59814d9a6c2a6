#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a line looks like on its own. The reader goes by these tests, and the writer steers clear of them.
// Each takes the line without its indentation.

namespace quorvel {

/// Opens every extension block, and closes one when it stands alone.
inline constexpr std::string_view kColons = ":::";

/// Begins the text of a list item whose nested list is folded.
inline constexpr std::string_view kFoldMark = "[+] ";

/// The fewest characters that make a fence, a rule or a heading's underline.
inline constexpr std::size_t kMinRun = 3;

/// A bullet or a number, with the blank after it.
struct ListMarker {
    std::size_t length = 0;
    int number = 0;  ///< 0 for a bullet, else at least 1.

    bool numbered() const { return number > 0; }
};

std::optional<ListMarker> list_marker(std::string_view line);

/// Where the "]:" stands that ends the label of a footnote definition; 0 when the line opens none.
std::size_t footnote_def_close(std::string_view line);

/// Whether the line is `kMinRun` or more of one of `bytes`, and nothing else.
bool is_run_of(std::string_view line, std::string_view bytes);

/// Whether the line ends the paragraph or footnote before it without a blank line between.
bool interrupts_paragraph(std::string_view line);

/// Whether the line is ":::", perhaps with a blank and a remark after it.
bool is_closing_line(std::string_view line);

/// Whether the line holds dashes, and besides only bars, colons and blanks.
bool looks_like_table_separator(std::string_view line);

/// The trimmed cells of a table row. An escaped bar stays in its cell, and loses its backslash.
std::vector<std::string> split_table_row(std::string_view line);

/// The same into `cells`, whose strings a long table's rows then use again.
void split_table_row(std::string_view line, std::vector<std::string>& cells);

}  // namespace quorvel
