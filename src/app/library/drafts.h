#pragma once

#include <string>
#include <string_view>

#include "app/library/library_state.h"
#include "app/shell/ids.h"

namespace quorvel::app {

// A draft keeps the unsaved edits of a file. An untitled or stored document needs none: its edits become
// its working revision.

struct App;

/// The title of a file's path, or else the first words of the text.
std::string draft_title(std::string_view path, std::string_view text);

/// Writes the drafts that are due. Called every frame.
void autosave_drafts(App& app);

/// Writes the buffer's draft if it needs one. True when nothing is left unsaved.
bool stash_draft(App& app, BufferId id);

/// Whether the buffer's document may be given up by `action`. When its edits cannot be kept, the answer is
/// no and a warning, unless the input before was the same action for the same buffer, and was refused.
bool stash_or_confirm(App& app, BufferId id, Discarding action);

/// The same for all buffers at once, as before quitting.
bool stash_all_or_confirm(App& app, Discarding action);

/// Counts one deliberate input of the person's. A warning about unsaved edits holds until the next one.
void count_input(App& app, Input input);

/// Begins the count of a frame's events, before the first of them.
void begin_frame_inputs(App& app);

/// After an undo or a redo, takes the mark of unsaved edits off at once where they came to nothing and the
/// document as read tells that from the nodes that changed; elsewhere the next draft finds it out.
void note_undone_to_saved(App& app, BufferId id);

/// Makes the next discarding of edits warn again. Called after every edit and save.
void forget_discard_warnings(App& app);

/// Starts the bookkeeping of a buffer that was just filled. True when a draft replaced its document.
bool attach_draft(App& app, BufferId id);

/// Shows the list of drafts in the focused view.
void open_drafts_page(App& app);

/// Makes the drafts pages on screen again where what they list has changed, as when a tab with unsaved
/// edits has closed. Called every frame.
void refresh_drafts_pages(App& app);

/// Opens the draft that a `draft:` address names.
bool open_draft(App& app, int view, std::string_view address);

/// Drops the buffer's draft and its unsaved state. The caller reads the file again.
void revert_buffer(App& app, BufferId id);

/// Records that the buffer's file was written with this text. `dirty` is left to the caller.
void note_saved(App& app, BufferId id, std::string_view text);

}  // namespace quorvel::app
