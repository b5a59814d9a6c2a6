#pragma once

#include "app/drawing/text_tally.h"
#include "app/shell/count_job.h"

namespace quorvel::app {

/// A first count of a long document's text for the status line.
using TextCountJob = CountJob<TextTally>;

}  // namespace quorvel::app
