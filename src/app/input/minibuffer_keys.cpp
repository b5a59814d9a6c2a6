/*
 * Edits the text line of an open prompt by key. edit_line tries Escape, then completion and
 * history where the prompt keeps them, then the kLineBindings table; when one of them uses the
 * key, minibuffer_key calls minibuf_sync_out. minibuffer_binds answers for a key without knowing
 * the prompt, so its tests have to be kept in step with edit_line.
 */
#include "app/input/minibuffer_keys.h"

#include <algorithm>

#include "app/input/key_press.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

struct LineBinding {
    Chord chord;
    void (Minibuffer::*action)();
};

// The first row that matches wins. Ctrl+Backspace must stand before plain Backspace, whose chord
// refuses no flag and would otherwise take it and delete by backspace.
constexpr LineBinding kLineBindings[] = {
    // With Ctrl too, so that no arrow reaches the document behind the prompt.
    {{SDLK_LEFT}, &Minibuffer::move_left},
    {{SDLK_RIGHT}, &Minibuffer::move_right},
    {{SDLK_HOME}, &Minibuffer::move_home},
    {{SDLK_A, kCtrl}, &Minibuffer::move_home},
    {{SDLK_END}, &Minibuffer::move_end},
    {{SDLK_E, kCtrl}, &Minibuffer::move_end},
    {{SDLK_U, kCtrl}, &Minibuffer::kill_line},
    {{SDLK_W, kCtrl}, &Minibuffer::kill_word_back},
    {{SDLK_BACKSPACE, kCtrl}, &Minibuffer::kill_word_back},
    {{SDLK_BACKSPACE}, &Minibuffer::backspace},
    {{SDLK_DELETE}, &Minibuffer::delete_forward},
};

// The same keys as the cases in browse_history_or_complete; a key added to one belongs in the
// other.
constexpr Chord kHistoryKeys[] = {{SDLK_TAB}, {SDLK_UP}, {SDLK_DOWN}};

bool complete_path(App& app)
{
    // Text with a scheme is no path to complete, so Tab counts as unused here.
    if (app.prompt.kind == PromptKind::Url && contains(app.minibuf.text(), "://"))
        return false;
    if (!app.minibuf.tab_complete_path())
        flash_status(app, "No path completions");
    return true;
}

bool browse_history_or_complete(App& app, const KeyPress& press)
{
    const auto& history = app.prompt.kind == PromptKind::Url ? app.url_hist : app.path_hist;
    switch (press.key) {
    case SDLK_TAB: return complete_path(app);
    case SDLK_UP: app.minibuf.history_older(history); return true;
    case SDLK_DOWN: app.minibuf.history_newer(history); return true;
    default: return false;
    }
}

bool edit_line(App& app, const KeyPress& press)
{
    if (press.key == SDLK_ESCAPE) {
        close_prompt(app);
        return true;
    }
    if (prompt_keeps_history(app.prompt.kind) && browse_history_or_complete(app, press))
        return true;
    for (const auto& [chord, action] : kLineBindings) {
        if (press.is(chord)) {
            (app.minibuf.*action)();
            return true;
        }
    }
    return false;
}

}  // namespace

bool minibuffer_key(App& app, const KeyPress& press)
{
    if (!minibuf_active(app) || !edit_line(app, press))
        return false;
    // Runs after every key that was used, including an Escape that has just closed the prompt.
    minibuf_sync_out(app);
    return true;
}

bool minibuffer_binds(const KeyPress& press)
{
    const auto line_binding = [&press](const LineBinding& row) { return press.is(row.chord); };
    return press.key == SDLK_ESCAPE || press.is_any(kHistoryKeys) ||
           std::ranges::any_of(kLineBindings, line_binding);
}

}  // namespace quorvel::app
