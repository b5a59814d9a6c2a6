#pragma once

#include <cstdint>
#include <string>

#include "document/caret.h"

namespace quorvel::app {

/// What the one open prompt asks for.
enum class PromptKind : std::uint8_t {
    None,

    // Shown in the find bar.
    Find,
    FindReplace,

    // Edited in the minibuffer.
    ExportAs,
    SavePdfAs,
    OpenFile,
    OpenInWindow,
    Url,
    ImagePath,
    FigureImagePath,
    Include,

    // Typed straight into `PromptState::text`.
    LinkHref,
    CitationKey,
    StretchSummary,
    HistoryFilter,
};

constexpr bool is_find_prompt(PromptKind kind)
{
    return kind == PromptKind::Find || kind == PromptKind::FindReplace;
}

constexpr bool prompt_uses_minibuf(PromptKind kind)
{
    return kind >= PromptKind::ExportAs && kind <= PromptKind::Include;
}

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
    std::uint32_t origin_buffer = 0;

    NodeId node = kNoNode;  ///< With `span`, what an in-place prompt edits.
    std::uint32_t span = 0;
};

}  // namespace quorvel::app
