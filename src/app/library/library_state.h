#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "app/shell/ids.h"
#include "foundation/string_map.h"
#include "store/revision_change_kind.h"
#include "store/revision_graph.h"

namespace quorvel::app {

/// What the revision panel lists.
struct RevisionPanel {
    std::string doc_key;  ///< Empty when the focused buffer belongs to no stored document.
    RevisionGraph graph;
    std::string compare_base;           ///< The revision chosen for a comparison.
    std::string menu_target;            ///< The revision that was right-clicked last.
    StringMap<RevisionChange> changes;  ///< By revision, of any document.
};

/// What the person did, as it is counted for the warnings about unsaved edits.
enum class Input {
    Key,      ///< A key pressed, whoever takes it.
    Press,    ///< A button pressed outside the chrome, a gamepad's button, a drop, a request to close.
    Command,  ///< A command of the chrome, which is an input of its own unless a key of the frame gave it.
};

/// What would give up a buffer's unsaved edits. Only a repetition of the one refused goes ahead, so that a
/// warning about closing a tab is no consent to replacing its document.
enum class Discarding {
    Closing,    ///< The buffer goes, with its tab.
    Replacing,  ///< Another document takes the buffer's view: a file or page opened there, Back, Forward.
    Quitting,   ///< Every buffer goes with the program.
};

/// The action that was refused because edits could not be kept. Repeated as the very next input, it goes
/// ahead; any other input, or an edit, ends the warning.
struct DiscardWarning {
    Discarding action = Discarding::Closing;
    BufferId buffer = kNoBuffer;  ///< None where every buffer goes.
    std::uint64_t input = 0;      ///< The input that was refused, as `LibraryState::inputs` counted it.
};

/// The size of the text whose content id a buffer holds as saved, so that an autosave knows a text of
/// another size to differ without hashing it.
struct SavedSize {
    std::string content_id;
    std::size_t bytes = 0;
};

struct LibraryState {
    RevisionPanel revision_panel;
    std::optional<DiscardWarning> discard_warning;
    std::string drafts_page_text;  ///< What the drafts page said when it was last made.
    /// The person's deliberate inputs so far, by which a warning knows whether its action is repeated next.
    std::uint64_t inputs = 0;
    bool key_in_frame = false;  ///< A key has been counted among the events of this frame.
    std::unordered_map<BufferId, SavedSize> saved_sizes;
};

}  // namespace quorvel::app
