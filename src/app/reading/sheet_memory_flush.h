#pragma once

namespace quorvel::app {

struct App;

/// Stores how page images were last viewed: once the changes have settled, or at once when forced.
void flush_sheet_memories(App& app, bool force);

}  // namespace quorvel::app
