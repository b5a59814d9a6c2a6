/*
 * Lets the user pick a file in the system's dialog and commits the choice as if it had been typed
 * into a prompt. open_file_dialog notes the view, buffer, caret and edit count in a FileDialog
 * that the app and the pending callback both own. The callback, possibly on another thread, only
 * stores an answer under the mutex. poll_file_dialog has to be called repeatedly to pick that
 * answer up, and acts on it unless the user's place has changed. Without a window system, or when
 * the dialog fails, the minibuffer asks instead.
 */
#include "app/prompts/file_dialog.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_video.h>
#include <fmt/core.h>

#include "app/prompts/commit_prompt.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "foundation/console.h"

namespace quorvel::app {
namespace {

using SharedDialog = std::shared_ptr<FileDialog>;

// No driver means that video is not running, and "kmsdrm" draws straight to the display, with no
// desktop to show a dialog.
bool has_window_system()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) != "kmsdrm";
}

bool inserts_image(PromptKind kind)
{
    return kind == PromptKind::ImagePath || kind == PromptKind::FigureImagePath;
}

// The overload with an error code does not throw for a path that cannot be resolved; such a path
// is returned as given.
std::string absolute_if_possible(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

void open_file_prompt(App& app, PromptKind kind, std::string text, std::string source_path)
{
    open_prompt(app, kind, std::move(text));
    app.prompt.source_path = std::move(source_path);
}

/// Runs on any thread, and takes over the reference that `user_data` points to.
void SDLCALL file_dialog_callback(void* user_data, const char* const* paths, int /*filter*/)
{
    // Owns the heap-allocated reference from here on and frees it on return, even if the app has
    // dropped the dialog by then.
    const std::unique_ptr<SharedDialog> holder(static_cast<SharedDialog*>(user_data));
    FileDialog::Answer answer;
    // SDL passes a null list for an error and a list that starts with null for a cancelled dialog.
    // The latter leaves both texts of the answer empty.
    if (!paths)
        answer.error = *SDL_GetError() ? SDL_GetError() : "No file dialog available";
    else if (*paths)
        answer.path = *paths;

    FileDialog& dialog = **holder;
    // Declared after `holder`, so the mutex is unlocked before the last reference to the dialog
    // can go.
    const std::scoped_lock lock(dialog.mutex);
    dialog.answer = std::move(answer);
}

void show_system_dialog(const SharedDialog& dialog, SDL_Window* parent)
{
    const char* location = dialog->location.empty() ? nullptr : dialog->location.c_str();
    // SDL carries only a raw pointer, so a separate shared reference is put on the heap for the
    // callback to take back. It also keeps the location's characters alive while the dialog runs.
    void* user_data = std::make_unique<SharedDialog>(dialog).release();
    if (dialog->kind == PromptKind::ExportAs || dialog->kind == PromptKind::SavePdfAs)
        SDL_ShowSaveFileDialog(file_dialog_callback, user_data, parent, nullptr, 0, location);
    else
        SDL_ShowOpenFileDialog(file_dialog_callback, user_data, parent, nullptr, 0, location, false);
}

std::optional<FileDialog::Answer> answer_of(FileDialog& dialog)
{
    const std::scoped_lock lock(dialog.mutex);
    return dialog.answer;
}

/// Why the dialog's answer no longer applies; null while it does.
const char* reason_to_cancel(App& app, const FileDialog& dialog)
{
    // Saving a PDF copies from source_path, so it does not matter which view or buffer has the
    // focus by then.
    const Pane& pane = focused_pane(app);
    if (dialog.kind != PromptKind::SavePdfAs && (app.focus != dialog.view || pane.buffer != dialog.buffer))
        return "File selection cancelled because the active view changed";
    // An image goes in at the caret, so the caret must not have moved and the edit count must be
    // the same: 7 at opening and 8 now cancels the insertion.
    if (inserts_image(dialog.kind) &&
        (browsing(app) || pane.sel.active != dialog.caret || buf(app, pane.buffer).edits != dialog.edits))
        return "Image insertion cancelled because the document or caret changed";
    return nullptr;
}

/// The system's reason, often a long one about its drivers, goes to standard error: flashed, it would hide
/// the keys of the prompt that answers in the dialog's place.
void fall_back_to_minibuffer(App& app, const FileDialog& dialog, std::string_view error)
{
    console_line(stderr, "File dialog: {}\n", error);
    if (const char* reason = reason_to_cancel(app, dialog)) {
        flash_status(app, reason);
        return;
    }
    open_file_prompt(app, dialog.kind, dialog.suggestion, dialog.source_path);
    app.prompt.instead_of_dialog = true;
}

void commit_chosen_file(App& app, const FileDialog& dialog, std::string path)
{
    if (const char* reason = reason_to_cancel(app, dialog)) {
        flash_status(app, reason);
        return;
    }
    // Going through a real prompt gives a chosen file the same handling as a typed one.
    open_file_prompt(app, dialog.kind, std::move(path), dialog.source_path);
    commit_prompt(app);
    // A failed export or open leaves its prompt open for correction; here the user never typed in
    // one, so it is closed in any case.
    close_prompt(app);
}

}  // namespace

void open_file_dialog(App& app, PromptKind kind, std::string text, std::string source_path)
{
    if (!has_window_system()) {
        open_file_prompt(app, kind, std::move(text), std::move(source_path));
        return;
    }
    // Images are refused up front while browsing, since reason_to_cancel would turn the answer
    // down anyway.
    if (app.file_dialog || (inserts_image(kind) && browsing(app)))
        return;

    const Pane& pane = focused_pane(app);
    app.file_dialog = std::make_shared<FileDialog>();
    FileDialog& dialog = *app.file_dialog;
    dialog.kind = kind;
    // Has to be worked out before `text` is moved into the suggestion on the next line.
    dialog.location = absolute_if_possible(text);
    dialog.suggestion = std::move(text);
    dialog.source_path = std::move(source_path);
    dialog.view = app.focus;
    dialog.buffer = pane.buffer;
    dialog.caret = pane.sel.active;
    dialog.edits = buf(app, pane.buffer).edits;
    show_system_dialog(app.file_dialog, app.window);
}

void poll_file_dialog(App& app)
{
    auto answer = app.file_dialog ? answer_of(*app.file_dialog) : std::nullopt;
    if (!answer)
        return;
    // The slot is emptied before the answer is acted on, so a new dialog can be opened from then
    // on, while the local reference keeps this one alive. A cancelled dialog matches neither
    // branch and is dropped silently.
    const SharedDialog dialog = std::exchange(app.file_dialog, nullptr);
    if (!answer->error.empty())
        fall_back_to_minibuffer(app, *dialog, answer->error);
    else if (!answer->path.empty())
        commit_chosen_file(app, *dialog, std::move(answer->path));
}

}  // namespace quorvel::app
