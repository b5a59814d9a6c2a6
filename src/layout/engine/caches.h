#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/string_map.h"
#include "layout/engine/stop_check.h"
#include "layout/layout_work.h"
#include "layout/tables/row_runs.h"
#include "layout/tables/table_plan_cache.h"
#include "layout/text/code_colors.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/paragraph_text.h"
#include "layout/text/set_paragraphs.h"

namespace quorvel::flow {

/// A formula as it was set.
struct SetFormula {
    std::shared_ptr<const MathBox> box;  ///< Null for a formula that failed.
    /// Where a bound on the size of formulas held, what stands in the formula's place.
    std::string notice;
};

/// What an engine keeps from one layout to the next.
struct Caches {
    LineTableCache line_tables;
    SetParagraphs set_paragraphs;
    TablePlanCache table_plans;
    RowRuns row_runs;
    StringMap<SetFormula> formulas;
    std::unordered_map<NodeId, CodeClasses> code_classes;
    std::vector<TextChar> spare_chars;  ///< Lent to each paragraph in turn, to save it the allocation.
    /// Lent to each scan of a narrowest form in turn, which holds the word it reads in it.
    std::vector<HeldChar> spare_word;
    LayoutWork work;
    StopCheck stop;
};

}  // namespace quorvel::flow
