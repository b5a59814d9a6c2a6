/*
 * Exports the focused document, saves a copy of a PDF and opens files in the focused view. An
 * export is first checked for reasons against it, then serialized in memory, and only then
 * written. Opening tries the cheaper sources first and ends in replace_focused_document, which
 * puts the file into the buffer already shown. The results tell the prompt that asked whether its
 * action succeeded, and the status line tells the user why not.
 */
#include "app/prompts/file_prompts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "app/history/nav_history.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/view_address.h"
#include "app/library/drafts.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "foundation/atomic_file.h"
#include "foundation/console.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "import/format_choice.h"
#include "markup/sexpr_document.h"
#include "store/database.h"
#include "store/store_keys.h"

namespace quorvel::app {
namespace {

/// Empty when nothing speaks against it.
std::string reason_not_to_export(const App& app, const std::string& path)
{
    // The first reason that applies is the one reported, so a name that is both taken and of an
    // unwritable format is reported as taken.
    if (name_taken(path))
        return "Export target already exists; choose another filename";
    if (app.xml_failed_paths.contains(path))
        return "Cannot overwrite an XML file that failed to import";
    if (path_uses_sexpr(path))
        return concat({"S-expressions are read-only — use ", written_format_endings()});
    if (path_uses_html(path))
        return concat({"Cannot write HTML — use ", written_format_endings()});
    if (const std::string_view ending = unwritten_ending(path); !ending.empty())
        return concat({"Cannot write ", ending, " — use ", written_format_endings()});
    return {};
}

/// Empty once the whole file is on the disk, else why it is not.
std::string failure_to_write(const Document& doc, const std::string& path)
{
    // The whole text is made before any file is created, so a document that the format cannot hold
    // leaves nothing on the disk.
    std::string text;
    try {
        text = serialize_document(doc, path);
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    const std::optional<ReplaceFailure> failure = create_new_file(path, text);
    if (!failure)
        return {};
    // An empty string means success to the caller, so a failure without a reason of its own needs
    // this general text.
    return failure->reason.empty() ? "the file could not be written" : failure->reason;
}

// The buffer keeps its id while its document changes, so whatever described the old page is
// cleared here: its raw source, observation and flags. The draft is attached last, when document
// and path are already the new ones.
void load_into_buffer(App& app, DocBuffer& buffer, const std::string& path)
{
    buffer.doc = load_doc(app, path);
    buffer.path = path;
    buffer.content_path = derived_content_path(path);
    buffer.raw_source.reset();
    buffer.observation = {};
    buffer.observation_id = 0;
    buffer.dirty = false;
    buffer.read_only = false;
    buffer.new_tab = false;
    attach_draft(app, buffer.id);
}

void show_from_the_top(App& app, Pane& pane, DocBuffer& buffer)
{
    // A fresh caret need not name a place in this document, so it is made valid before the
    // selection is built from it.
    Caret start;
    ensure_valid_caret(buffer.doc, start);
    pane.sel = selection_at(start);
    pane.scroll_y = 0;
    pane.layout = {};
    reset_pane_locator(pane);
    // Comes after the selection is set, because the buffer's history restarts from this document
    // and this selection.
    buffer.history.reset(buffer.doc, pane.sel);
    // Height hints are kept by buffer id, which has not changed, so those of the old document
    // would otherwise be taken for the new one.
    drop_height_hints_for_buf(app, buffer.id);
    refresh_views_of_buf(app, buffer.id, app.focus, true);
    app.relayout = true;
}

bool replace_focused_document(App& app, const std::string& path)
{
    Pane& pane = focused_pane(app);
    NavHistory& history = view_nav(app, app.focus);
    // The place being left is recorded while the pane still shows it; after loading, the address,
    // selection and scroll position would be those of the new file.
    nav_history_capture(history, pane_address(app, pane), pane.sel, pane.scroll_y);
    history.pending = -1;
    history.link = {};
    // A refusal leaves the document in place, and the false result keeps the open prompt on
    // screen.
    if (!stash_or_confirm(app, pane.buffer, Discarding::Replacing))
        return false;

    DocBuffer& buffer = buf(app, pane.buffer);
    load_into_buffer(app, buffer, path);
    show_from_the_top(app, pane, buffer);
    // The buffer is reused and usually has its tab already; it is added only when missing, so that
    // it is not listed twice.
    if (std::ranges::count(app.tabs, buffer.id) == 0)
        app.tabs.push_back(buffer.id);
    update_title(app);
    push_nav_history(app, app.focus, path);
    // Reading the file has told the console what became of it.
    flash_status(app, "Opened " + path);
    return true;
}

}  // namespace

bool export_document(App& app, const std::string& path)
{
    // Any objection ends the export before the document is serialized.
    if (const std::string reason = reason_not_to_export(app, path); !reason.empty()) {
        flash_status(app, reason);
        return false;
    }
    if (const std::string why = failure_to_write(buf(app, focused_pane(app).buffer).doc, path);
        !why.empty()) {
        const std::string failure = concat({"Failed to save: ", path, " — ", why});
        flash_status(app, failure);
        console_line(stderr, "{}\n", failure);
        return false;
    }
    // What was written is what is shown, and where that is only the beginning of the file, the copy is too.
    const std::vector<SourceNotice>& notices = buf(app, focused_pane(app).buffer).doc.notices;
    const bool in_part = std::ranges::any_of(notices, &SourceNotice::shows_part);
    flash_status(app, concat({"Exported ", path,
                              in_part ? " — only the part that is shown, not the whole file" : ""}));
    console_line(stdout, "Exported: {}\n", path);
    return true;
}

// Reads source_path from app.prompt, so it has to run before the prompt is closed, as commit_path
// does.
bool save_pdf_copy(App& app, const std::string& destination)
{
    // Only the downloads folder itself is created when needed; any other missing folder makes the
    // copy fail with the system's message.
    if (const std::string downloads = downloads_dir(); parent_dir(destination) == downloads)
        ensure_dir(downloads);

    std::error_code error;
    // Without copy options an existing destination is an error and not overwritten, which the
    // file_exists branch below turns into its own message.
    std::filesystem::copy_file(app.prompt.source_path, destination, error);
    if (!error)
        flash_status(app, "Saved PDF to " + destination);
    else if (error == std::errc::file_exists)
        flash_status(app, "PDF destination already exists. Choose another filename.");
    else
        flash_status(app, "Could not save PDF: " + error.message());
    return !error;
}

bool open_in_focused_view(App& app, const std::string& path)
{
    // The order matters: installed files are recognized by their address before the path is looked
    // for on the disk, where they might be reported as not found.
    if (!data_address_path(path).empty())
        return navigate_pane(app, app.focus, path);
    if (!path_exists(path)) {
        flash_status(app, "Open: file not found");
        console_line(stderr, "Open: file not found: {}\n", path);
        return false;
    }
    // A file that has been imported is shown from the database under its "db:" address instead of
    // being read again.
    if (const auto stored = database()->find_imported_document(file_doc_key(path)))
        return navigate_pane(app, app.focus, "db:" + stored->key);

    // Only views numbered below kTileCount can switch to a buffer that is already open; any other
    // view goes on to load the file in place of its own document.
    if (const BufferId open = find_buffer(app, path); open != kNoBuffer && app.focus < kTileCount) {
        select_view_tab(app, app.focus, open);
        flash_status(app, "Switched to " + path);
        return true;
    }
    return replace_focused_document(app, path);
}

std::string path_or_installed_file(const std::string& path)
{
    // Anything at the path itself wins, and the installed files are not searched then. When
    // neither is found, the path comes back unchanged, so that open_in_focused_view can report it
    // as missing.
    const std::string installed = path_exists(path) ? "" : find_data_address(path);
    return installed.empty() ? path : installed;
}

}  // namespace quorvel::app
