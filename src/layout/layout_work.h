#pragma once

#include <cstddef>

namespace quorvel {

/// What an engine has done since it was made, of the work that an edit decides the amount of: so that what
/// an edit cost can be judged by more than the time it took.
struct LayoutWork {
    std::size_t cells_measured = 0;  ///< The times a table's cell was laid out alone to be measured.
    std::size_t runs_stepped = 0;    ///< The runs of blocks out of sight stepped over one at a time.
};

}  // namespace quorvel
