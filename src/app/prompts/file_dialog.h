#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "app/prompts/prompt_state.h"

namespace quorvel::app {

struct App;

/// A file dialog of the system, shared between the frame and the thread on which it answers.
struct FileDialog {
    /// Both texts are empty when the user cancelled.
    struct Answer {
        std::string path;
        std::string error;
    };

    PromptKind kind = PromptKind::None;
    std::string suggestion;
    std::string location;  ///< The suggestion as an absolute path.
    std::string source_path;

    // Where the user was when the dialog opened.
    int view = 0;
    std::uint32_t buffer = 0;
    Caret caret;
    std::uint64_t edits = 0;

    std::mutex mutex;
    std::optional<Answer> answer;  ///< Guarded by `mutex`.
};

/// Asks for the file of a prompt, suggesting `text`: in the system's dialog, or in the minibuffer where
/// there is none. Does nothing while another dialog runs.
void open_file_dialog(App& app, PromptKind kind, std::string text = {}, std::string source_path = {});

/// Commits the answer of a dialog that has ended, unless the user has moved on in the meantime.
void poll_file_dialog(App& app);

}  // namespace quorvel::app
