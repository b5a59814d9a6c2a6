/*
 * Opens, edits and closes the prompt held in `app.prompt`. Kinds edited in the minibuffer get
 * their text back through `minibuf_sync_out`, while the find text is edited in place and searched
 * again by `find_retype`. Opening goes through `close_prompt`, which saves the find texts before
 * it resets the state; switching an open find bar does not.
 */
#include "app/prompts/prompt.h"

#include <utility>

#include "app/input/cursor_and_blink.h"
#include "app/prompts/find_bar.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "foundation/utf8.h"
#include "store/input_history.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// The exchange lowers the flag as it reads it, so only the first edit after the bar takes the
// focus empties the text.
void drop_fresh_text(PromptState& prompt)
{
    if (std::exchange(prompt.fresh, false))
        prompt.text.clear();
}

}  // namespace

const char* prompt_label(PromptKind kind)
{
    switch (kind) {
    case PromptKind::ExportAs: return "Export as: ";
    case PromptKind::SavePdfAs: return "Save PDF as: ";
    case PromptKind::OpenFile: return "Open file: ";
    case PromptKind::OpenInWindow: return "Open in window: ";
    case PromptKind::Url: return "URL: ";
    case PromptKind::ImagePath: return "Image path: ";
    case PromptKind::FigureImagePath: return "Figure image path: ";
    case PromptKind::Include: return "Include: ";
    default: return "";
    }
}

bool minibuf_active(const App& app)
{
    return prompt_uses_minibuf(app.prompt.kind);
}

bool find_prompt_open(const App& app)
{
    return is_find_prompt(app.prompt.kind);
}

bool prompt_has_keys(const App& app)
{
    return find_prompt_open(app) ? app.prompt.typing : app.prompt.kind != PromptKind::None;
}

void open_prompt(App& app, PromptKind kind, std::string text)
{
    close_prompt(app);
    app.prompt.kind = kind;
    app.prompt.text = std::move(text);
    app.prompt.origin_buffer = focused_pane(app).buffer;
    app.prompt.opened = now_ticks();
    if (!prompt_uses_minibuf(kind))
        return;
    app.minibuf.set_text(app.prompt.text);
    if (!prompt_keeps_history(kind))
        app.minibuf.select_all();
}

void close_prompt(App& app)
{
    // Has to come first: the searches still owed are kept in the prompt, which the reset below
    // empties.
    finish_owed_searches(app);
    if (find_prompt_open(app)) {
        app.last_search = std::move(app.prompt.text);
        app.last_replace = std::move(app.prompt.replace);
        for (Pane& pane : app.panes) {
            // The matches are told in the text read, which goes.
            pane.find_text = {};
            pane.find_cache.stamp = 0;
        }
    }
    app.minibuf.clear();
    app.prompt = {};
}

void leave_prompt(App& app)
{
    if (find_prompt_open(app))
        app.prompt.typing = false;
    else
        close_prompt(app);
}

void open_search(App& app, PromptKind kind, SearchFocus focus)
{
    // Taken before the kind and `typing` change below, since it asks how the bar stood before this
    // call.
    const bool chrome_has_field = app.ui->ready() && find_bar_shown(app) && !app.prompt.typing;
    // Switching between the two find kinds keeps the texts as typed; the remembered ones are
    // loaded only when the bar was not open.
    if (!find_prompt_open(app)) {
        close_prompt(app);
        app.prompt.text = app.last_search;
        app.prompt.replace = app.last_replace;
    }
    app.prompt.kind = kind;
    start_reading_searched_text(app);
    if (focus == SearchFocus::Take) {
        app.prompt.fresh = true;
        // Until the chrome has drawn its field, the prompt takes the keys, so that none is lost.
        app.prompt.typing = !chrome_has_field;
        app.key_focus = KeyFocus::Document;
        ++app.find_focus_serial;
    }
    reset_blink(app);
}

void type_into_prompt(App& app, std::string_view text)
{
    if (minibuf_active(app)) {
        app.minibuf.insert_utf8(text);
        minibuf_sync_out(app);
        return;
    }
    drop_fresh_text(app.prompt);
    app.prompt.text += text;
    find_retype(app);
}

void erase_in_prompt(App& app)
{
    // Fresh text is emptied whole here, which leaves no character for the next step to remove.
    drop_fresh_text(app.prompt);
    utf8_pop_back(app.prompt.text);
    find_retype(app);
}

void minibuf_sync_out(App& app)
{
    // Without this test, an open find bar would have its text overwritten by the minibuffer's.
    if (minibuf_active(app))
        app.prompt.text = app.minibuf.text();
}

std::size_t secret_answer_start(std::string_view text)
{
    const std::size_t mark = text.find('?');
    // `npos` is passed on as it is, since adding 1 would wrap it to 0 and make the whole text the
    // answer. For "pin?42" the mark is 3 and the answer starts at 4.
    return mark == std::string_view::npos ? mark : mark + 1;
}

void minibuf_commit_path_hist(App& app)
{
    record_input_history(kPathHistory, app.path_hist, app.minibuf.text());
}

void minibuf_commit_url_hist(App& app)
{
    // The whole text stays out of the history, not just the part after the mark.
    if (app.prompt.secret)
        return;
    record_input_history(kUrlHistory, app.url_hist, app.minibuf.text());
}

}  // namespace quorvel::app
