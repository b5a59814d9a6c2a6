#pragma once

#include <optional>

#include "layout/engine/pass.h"
#include "layout/text/line_table_cache.h"

namespace quorvel::flow {

/// The table of lines of a paragraph after an edit in its runs, from the table before: the lines before the
/// edit are kept, those from a line or two before it are broken again as `LineFlow::run` breaks them,
/// until one begins where an earlier line began in the text after the edit, and the rest are the earlier
/// ones, moved. Nothing where the lines broken again hold a bare address.
std::optional<LineTable> break_after_edit(Pass& pass, const Paragraph& paragraph, double width,
                                          const EditedLines& edited, const LineTable::Key& key);

}  // namespace quorvel::flow
