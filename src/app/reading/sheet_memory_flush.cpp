#include "app/reading/sheet_memory_flush.h"

#include "app/shell/app.h"
#include "app/shell/status_message.h"

namespace quorvel::app {

void flush_sheet_memories(App& app, bool force)
{
    if (force)
        app.sheet_memories.flush(now_ticks());
    else
        app.sheet_memories.flush_when_quiet(now_ticks());
}

}  // namespace quorvel::app
