#include "layout/text/formula_cache.h"

#include <algorithm>

namespace quorvel::flow {

void FormulaCache::forget_unused()
{
    std::erase_if(kept_, [&](const auto& entry) { return entry.second.pass != pass_; });
    bound_ = std::max(kLeastBound, 2 * kept_.size());
}

}  // namespace quorvel::flow
