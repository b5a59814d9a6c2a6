#pragma once

#include <optional>

#include "layout/engine/pass.h"
#include "layout/text/line_table_cache.h"

namespace quorvel::flow {

/// The table of lines of a long paragraph after an edit in its runs, from the table before it. The lines
/// before the edit are kept as they were; from a line or two before it (`first_line_changed`: the line
/// before may take back the edited word, and every line of a word cut across them where a word may overrun
/// its line uncut) the lines are broken again as a whole breaking breaks them, the text read a window at a
/// time; and past the edit each line is asked, in turn:
/// - whether it begins where an earlier line began, moved by the edit (`MeetingPoint`): the rest of the
///   table is then the earlier lines from there on, those in the run that the edit ended in moved within
///   it and those after among the runs (`take_moved_lines`);
/// - else whether a rule of text alike tells the lines after it to break as those after the earlier line at
///   its depth did, which are then taken moved and the breaking goes on after them: characters alike in a
///   cut word (`EvenLines`), bytes that repeat a short period (`PeriodicLines`), runs that do
///   (`RepeatedRuns`).
/// At the end of the text the table is as broken. Nothing where the lines broken again hold a bare address,
/// whose link only a whole breaking finds; an edit that brings no "://" into a paragraph's running text that
/// held none is known to leave it without one (`stays_without_address_mark`), whatever its links hold.
/// An earlier table that holds only the lines before its character `known_chars`, as a long cell's lines
/// broken a part at a time do, gives nothing where no line meets its lines before that; or, given
/// `reached`, the lines broken again down to the first that ends past it, or a few hundred lines past the
/// edit, with `reached` told where the line after them begins: a letter that pushes characters on through
/// every line it holds, as in a word of characters alike, leaves the lines from there on to be broken
/// ahead.
std::optional<LineTable> break_after_edit(Pass& pass, const Paragraph& paragraph, double width,
                                          const EditedLines& edited, const LineTable::Key& key,
                                          std::optional<std::size_t> known_chars = std::nullopt,
                                          std::optional<TableFrontier>* reached = nullptr);

}  // namespace quorvel::flow
