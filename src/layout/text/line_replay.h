#pragma once

#include <optional>

#include "layout/engine/pass.h"
#include "layout/text/line_stack.h"
#include "layout/text/line_table_cache.h"

/// A long paragraph set again from its table of lines: only the lines in the band are read and set, and
/// those above and below it are lent to the result as line starts read from the table itself.

namespace quorvel::flow {

/// Sets the lines of `table` that are in view onto `stack`, which stands where the paragraph does, without
/// reading the others; answers where the paragraph ends.
double replay_lines(Pass& pass, const Paragraph& paragraph, LineStack& stack, const LineTable& table);

/// The same of a table of a cell's lines from its start to where `frontier` stands, below the band, as a
/// placing down to there breaks them: the lines below the band are left out and their depth guessed.
/// Nothing where the lines end within the band.
std::optional<double> replay_lines_to_band(Pass& pass, const Paragraph& paragraph, LineStack& stack,
                                           const LineTable& table, const TableFrontier& frontier);

}  // namespace quorvel::flow
