#pragma once

#include <array>
#include <memory>
#include <string>

#include "app/drawing/status_pictures.h"
#include "app/shell/ids.h"
#include "document/caret.h"

namespace quorvel::app {

class SelectionTextJob;

/// The message flashed in the status line, and the pictures of the bar's boxes.
struct StatusState {
    std::string status_text;
    Ticks status_since = 0;  ///< When it was flashed.
    Ticks status_until = 0;
    StatusPictures status_pictures;
};

/// What one frame leaves for the next.
struct FrameState {
    bool input_seen = false;  ///< A key or button event has arrived since the last frame.
    /// A key, a button or the wheel has come in this frame, whose picture the person is waiting for.
    bool answering_input = false;
    Ticks last_event = 0;           ///< When an event of any kind last arrived.
    Ticks last_other_than_key = 0;  ///< When an event last arrived that was no key and no typed text.
    bool screensaver_off = false;
    /// Layouts made once input paused have freed the room of those before them, among blocks still in use,
    /// which the heap keeps until it is asked to give its free pages back, as once the loop rests.
    bool free_pages_kept = false;

    /// The selection last seen in the focused view, whose changes become the primary selection.
    int primary_view = kMainView;
    BufferId primary_buffer = kNoBuffer;
    Selection primary_sel;
    /// The text of the last such change, still being made.
    std::shared_ptr<SelectionTextJob> primary_job;
    /// Where the last selection began whose text took longer than a frame waits for it; no node for none.
    Caret primary_slow_anchor;
};

struct SessionState {
    bool session_autosave = false;  ///< Off during start-up, which must not overwrite what it restores.
    Ticks session_checked = 0;
    std::string saved_session_text;
    std::array<std::string, kTileCount> pending_scroll_page;  ///< The pages that `pending_scroll` is for.
};

}  // namespace quorvel::app
