#pragma once

#include <cstddef>
#include <span>

#include "layout/engine/pass.h"

// A long flow of blocks laid out in runs: what lies out of sight is stepped over a run of blocks at a time,
// on hints kept side by side, and the boxes of whole parts of runs are taken over from the layout before.
//
// In `flow_runs.cpp`, in this order:
// - runs: where one ends (`run_end`), and whether the run kept for blocks still fits them (`run_fits`);
// - stepping over a run (`step_over_run`): the boxes it records, taken over from the last layout where they
//   lie as they did, placed again where an edit above moved them, else written;
// - keeping the hints of blocks just laid out as a run (`keep_as_run`);
// - stepping over blocks not measured at the column's width on the pass's estimates of them
//   (`step_over_estimated`; the estimates are in `estimates.h`), and the rough guess at the rest of a first
//   look (`may_guess_rest`, `guess_rest`);
// - `lay_out_in_runs`, which walks the flow through all of these.
// Where a run's blocks end and the boxes they get are in `run_steps.h`; the parts of runs taken over at once
// from the layout before, and those kept for the next, in `flow_parts.h`.

namespace quorvel::flow {

/// A flow this long is stepped over in runs of blocks, whose hints are kept side by side, so that a layout
/// reads neither the nodes nor the hints of the blocks out of sight one by one.
constexpr std::size_t kLongFlow = 128;

/// Lays out a long flow of blocks from `y`, stepping over in runs those out of sight; answers where the next
/// begins.
double lay_out_in_runs(Pass& pass, std::span<const NodeId> ids, Column column, double y);

}  // namespace quorvel::flow
