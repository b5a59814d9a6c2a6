#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/caret.h"
#include "editing/minibuffer.h"

namespace quorvel::app {

/// What the one open prompt asks for.
enum class PromptKind : std::uint8_t {
    None,

    // Shown in the find bar.
    Find,
    FindReplace,

    // Edited in the minibuffer, with an input history and path completion.
    ExportAs,
    SavePdfAs,
    OpenFile,
    OpenInWindow,
    Url,
    ImagePath,
    FigureImagePath,
    Include,

    // Edited in the minibuffer without either; what the prompt suggests is selected, so that typing replaces
    // it.
    LinkHref,
    CitationKey,
    StretchSummary,
    HistoryFilter,
};

constexpr bool is_find_prompt(PromptKind kind)
{
    return kind == PromptKind::Find || kind == PromptKind::FindReplace;
}

/// Every prompt but the find bar's edits its text in the minibuffer.
constexpr bool prompt_uses_minibuf(PromptKind kind)
{
    return kind >= PromptKind::ExportAs;
}

/// Up and Down browse the input history of these prompts, and Tab completes a path.
constexpr bool prompt_keeps_history(PromptKind kind)
{
    return kind >= PromptKind::ExportAs && kind <= PromptKind::Include;
}

/// A search of the find bar that waits for the text it searches to be read, for the find text as it was then.
struct OwedSearch {
    enum class Kind : std::uint8_t { Retype, Forward, Backward };
    Kind kind = Kind::Retype;
    std::string text;
};

/// The open prompt; by default, none.
struct PromptState {
    PromptKind kind = PromptKind::None;
    std::string text;
    std::string replace;
    std::string source_path;  ///< The file that `SavePdfAs` copies.

    bool typing = false;  ///< The find prompt takes the keys itself, rather than the chrome or the document.
    bool fresh = false;   ///< The find text counts as selected, so that typing replaces it.
    Caret origin;         ///< Where search-as-you-type starts.
    Selection match;      ///< What the find bar selected last.
    BufferId origin_buffer = kNoBuffer;
    std::vector<OwedSearch> owed;  ///< Of the find bar, in the order asked.
    Ticks opened = 0;  ///< A message flashed after this answers the prompt, and shows in its line.

    /// The stretch whose summary the prompt edits, or the bibliography entry whose key it sets. A link or a
    /// citation of the selection has none: the selection is styled only once the prompt is answered.
    NodeId node = kNoNode;

    /// What a server asked for, when the prompt answers it; the status line shows it beside the prompt.
    std::string asked;
    /// What follows the first "?" of a `Url` prompt is a secret: it is drawn masked, and neither the input
    /// history nor anything that outlasts the fetch keeps it.
    bool secret = false;
    bool instead_of_dialog = false;  ///< The system has no file dialog, and the prompt asks in its place.
};

struct FileDialog;

/// The open prompt, and what outlasts it.
struct PromptsState {
    PromptState prompt;
    Minibuffer minibuf;
    std::shared_ptr<FileDialog> file_dialog;  ///< Null unless one is running.

    std::vector<std::string> path_hist;  ///< Oldest first.
    std::vector<std::string> url_hist;   ///< Likewise.

    std::string last_search;  ///< With `last_replace`, what the find bar held when it closed.
    std::string last_replace;
    std::uint64_t find_focus_serial = 0;  ///< Rises whenever the chrome's find field should take the focus.
};

}  // namespace quorvel::app
