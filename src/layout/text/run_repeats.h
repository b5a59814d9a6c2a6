#pragma once

#include <cstddef>
#include <vector>

#include "document/node.h"
#include "layout/engine/pass.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

/// The runs of a paragraph from `from` to `end` that repeat, each alike the run `period` after it, as a
/// paragraph of many formulas of one width between spaces does: each period holds a space, where a line may
/// break.
using RunRepeats = LineTable::RunRepeats;

/// How far a formula reaches, and one that reaches otherwise than most at its place in a stretch.
using RunReach = LineTable::RunReach;
using UnusualReach = LineTable::UnusualReach;

/// Stretches of runs that repeat, and the formulas in them that reach otherwise.
struct RunRepeatsFound {
    std::vector<RunRepeats> stretches;
    std::vector<UnusualReach> unusual;
};

/// The stretches of the runs of a paragraph of many that repeat a period, of a few runs or of the few longer
/// ones at which runs recur alike most often, rising and apart, each as long as it repeats the shortest
/// period it does, and the formulas in them that reach otherwise than most at their place; none where too
/// few runs repeat. Runs repeat where their lines break
/// alike: formulas whose sources differ but whose boxes are of one width, as x_{10} to x_{99} are, are alike;
/// so are pictures of other files fitted to boxes of one size, as missing ones are; so are short texts of
/// one kind and font that differ only in letters of one width, as the words w10 to w99 of a font whose digits
/// are as wide are, and note marks whose labels differ only in digits set as wide; and the others where they
/// are equal. A line's depth reads how far its formulas and pictures reach: where a few reach otherwise, as
/// x_{12} reaches less far below than x_{13}, they are noted; where many do, a stretch holds formulas of one
/// reach alone.
void find_run_repeats(Pass& pass, const Paragraph& paragraph, LineTable& table);

/// The stretches of runs that repeat among the runs that an edit wrote, where it wrote as many as a paragraph
/// looked through for them holds, added to those carried past it (`carry_run_repeats`): a paste over a
/// paragraph, or an undo back across many of its runs, leaves no stretch to carry where it wrote.
void find_run_repeats_written(Pass& pass, const Paragraph& paragraph, const RunsEdit& edit, LineTable& table);

/// What is left, in the runs after an edit, of the stretches of runs that repeated before it, `before`'s,
/// with the formulas that reach otherwise: all but the runs it wrote, of those long enough to be worth it.
void carry_run_repeats(const LineTable& before, const RunsEdit& edit, LineTable& after);

}  // namespace quorvel::flow
