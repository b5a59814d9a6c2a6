/*
 * Carries out the commands on whole documents: making, saving, exporting, reloading and reverting
 * them, and quitting. Saving goes to the local database, never over the file a document came from;
 * a file outside it is written through the export dialog. The longest path is reload, which first
 * deals with the program's own pages, then with unsaved edits, then with remote pages, and only
 * then reads a file again.
 */
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/about/about_page.h"
#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/history/visit_recording.h"
#include "app/input/cursor_and_blink.h"
#include "app/library/drafts.h"
#include "app/library/revision_panel.h"
#include "app/library/stored_documents.h"
#include "app/navigation/follow_link.h"
#include "app/navigation/open_address.h"
#include "app/prompts/file_dialog.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/reading_places.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "editing/selecting.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "import/format_choice.h"
#include "import/pandoc.h"
#include "layout/included_documents.h"
#include "services/remote_addresses.h"
#include "store/database.h"
#include "store/stored_addresses.h"
#include "typeset/images/image_cache.h"

namespace quorvel::app {
namespace {

DocBuffer& focused_buffer(App& app)
{
    return buf(app, focused_pane(app).buffer);
}

void new_document(App& app)
{
    const BufferId id = add_buffer(app, parse_document("# Untitled\n", {}), {});
    // The tab has to be in the strip before show_tab selects it. From then on the focused pane is
    // the one that shows the new buffer.
    app.tabs.push_back(id);
    show_tab(app, id);

    DocBuffer& buffer = buf(app, id);
    Selection& selection = focused_pane(app).sel;
    // Selects the "Untitled" heading so that typing replaces it. The history starts after this, so
    // undo goes back to this state and no further.
    select_node(buffer.doc, selection, selection.active.node);
    buffer.history.reset(buffer.doc, selection);

    app.key_focus = KeyFocus::Document;
    // The save happens while the message is being chosen. If it fails the document stays open all
    // the same.
    flash_status(app, save_stored_buffer(app, id) ? "New local document — type its title"
                                                  : "Local database unavailable; document remains in memory");
    update_title(app);
}

/// Null when nothing stands in the way.
const char* why_not_saved(const App& app, const Pane& pane, const std::string& path)
{
    // The first reason that applies is the one shown. The source view belongs to the pane, while
    // the other three are looked up by the buffer's path.
    if (shows_source_view(pane))
        return "Source view is read-only — return to the document to save";
    if (app.xml_failed_paths.contains(path))
        return "Invalid XML is read-only — fix the file and reload";
    if (app.jats_paths.contains(path))
        return "JATS article: read-only";
    if (app.binary_paths.contains(path))
        return "Binary file: nothing to save";
    return nullptr;
}

void save(App& app)
{
    const DocBuffer& buffer = focused_buffer(app);
    // A stored document saves itself as it is edited.
    if (buffer.new_tab || is_stored_document_address(buffer.path))
        return;
    // Without a refusal the document first becomes a stored copy and is then saved. The pane's
    // buffer is looked up afresh for the second step, in case making the copy changed it.
    if (const char* refusal = why_not_saved(app, focused_pane(app), buffer.path)) {
        flash_status(app, refusal);
    } else if (make_stored_copy(app, buffer.id) && save_stored_buffer(app, focused_pane(app).buffer)) {
        forget_discard_warnings(app);
        flash_status(app, "Saved working document in local database");
    } else {
        flash_status(
            app, "Could not save to local database; original was not changed — Ctrl+Shift+S exports a copy");
    }
}

void edit_local_copy(App& app)
{
    flash_status(app, make_stored_copy(app, focused_pane(app).buffer)
                          ? "Editing local database copy; original preserved"
                          : "Could not make local copy; original preserved");
}

void view_original(App& app)
{
    // The key is missing unless the path is that of a stored document. Navigation is tried only
    // when the store knows an origin, and a failure at any of the three steps gives the same
    // message.
    const auto key = stored_document_key(focused_buffer(app).path);
    const bool shown = key && database()->find_document_origin(*key) &&
                       navigate_pane(app, app.focus, stored_original_address(*key));
    flash_status(app, shown ? "Viewing immutable original; Back returns to working copy"
                            : "This document has no imported original");
}

/// A file beside the document's own; a bare name when the document has no folder that could be written to.
std::string export_suggestion(std::string_view address, std::string_view extension)
{
    // None of these addresses has a folder to write beside, so the suggestion is just
    // "untitled.md" or "untitled.xml".
    if (address.empty() || address.ends_with(':') || is_in_app_remote_url(address) ||
        is_stored_document_address(address) || is_stored_original_address(address) ||
        is_stored_revision_address(address))
        return concat({"untitled", extension});
    // Strips the prefix from `address` itself, so it must come before the path is built. For
    // ".md", "/docs/notes.html" gives "/docs/notes-export.md", while "datadir:guide.html" gives
    // the bare "guide-export.md".
    const bool installed = consume_prefix(address, "datadir:");
    const std::filesystem::path path(address);
    const std::string name = concat({path.stem().string(), "-export", extension});
    return installed ? name : (path.parent_path() / name).string();
}

void ask_where_to_export(App& app, UiCommand command)
{
    const DocBuffer& buffer = focused_buffer(app);
    if (buffer.new_tab)
        return;
    // Only the plain copy of a remote page is suggested as "page.md"; the XML and Markdown exports
    // of one fall through to "untitled".
    const bool copy_of_page = command == UiCommand::ExportACopy && is_in_app_remote_url(buffer.path);
    const std::string_view extension = command == UiCommand::ExportAsXML ? ".xml" : ".md";
    open_file_dialog(app, PromptKind::ExportAs,
                     copy_of_page ? "page.md" : export_suggestion(buffer.path, extension));
}

// Plain and Forced both stop at unsaved edits, and Forced also discards the cached import of a
// local file. Revert gives the edits up.
enum class ReloadKind { Plain, Forced, Revert };

/// False when the address is none of the program's own pages or stored documents.
bool reload_own_page(App& app, const std::string& address, ReloadKind kind)
{
    if (address == kDraftsAddress) {
        open_drafts_page(app);
    } else if (address == kDocumentsAddress) {
        open_stored_documents_page(app);
    } else if (address == kAboutAddress) {
        open_about_page(app);
    } else if (is_stored_document_address(address)) {
        // Reverting does nothing to a stored document, but the address still counts as handled, so
        // reload goes no further.
        if (kind != ReloadKind::Revert)
            flash_status(app, open_stored_document(app, app.focus, address)
                                  ? "Reloaded local working revision"
                                  : "Could not reload local document");
    } else if (is_stored_revision_address(address)) {
        navigate_pane(app, app.focus, address, false);
    } else if (is_stored_original_address(address)) {
        if (!open_stored_original(app, app.focus, address))
            flash_status(app, "Could not reload immutable original");
    } else {
        return false;
    }
    return true;
}

/// True when the buffer has edits that a reload would lose.
bool keep_edits(App& app, const DocBuffer& buffer)
{
    // Clean buffers and those with a foreign path never hold up a reload.
    if (!buffer.dirty || is_foreign_path(buffer.path))
        return false;
    const bool stashed = stash_draft(app, buffer.id);
    // Stashing finds out when the edits have all been undone, and then there is nothing to keep.
    if (stashed && !buffer.dirty)
        return false;
    // The reload is called off either way; the message tells whether the edits are in a draft or
    // only in memory.
    flash_status(
        app, stashed ? "Unsaved changes are kept as a draft — File → Revert to Saved drops them"
                     : "Unsaved changes are only in memory; nothing was reloaded — File → Revert to Saved "
                       "drops them");
    return true;
}

void read_file_again(App& app, DocBuffer& buffer)
{
    // Noted while the old document is still in place, and used again only after the views show the
    // new one.
    const std::vector<ReadingPlace> places = note_reading_places(app, buffer.id);
    // Cleared before load_doc, so that included documents are read again too.
    clear_external_doc_cache();
    // A picture that was missing or broken may have been mended since, and reading again is how to see it.
    app.images.retry_failed_loads();
    buffer.doc = load_doc(app, buffer.path);
    buffer.dirty = false;
    // The observation belonged to the document just replaced.
    buffer.observation = {};
    buffer.observation_id = 0;
    // Has to follow the load, which would otherwise replace whatever the draft brings in.
    attach_draft(app, buffer.id);
    refresh_views_of_buf(app, buffer.id, kNoView, true);
    drop_height_hints_for_buf(app, buffer.id);
    return_to_reading_places(app, places);
    // Earlier undo steps refer to the replaced document, so the history starts again from the one
    // just read.
    buffer.history.reset(buffer.doc, focused_pane(app).sel);
    reset_blink(app);
    update_title(app);
    app.relayout = true;
}

void reload(App& app, ReloadKind kind, std::string_view done)
{
    DocBuffer& buffer = focused_buffer(app);
    // A copy, because the steps below may change the buffer while the address is still needed for
    // the later checks and the message.
    const std::string path = buffer.path;
    if (path.empty() || reload_own_page(app, path, kind))
        return;
    // Reverting drops the edits first, so the file is read without them. The other kinds stop here
    // if there is anything to keep.
    if (kind == ReloadKind::Revert)
        revert_buffer(app, buffer.id);
    else if (keep_edits(app, buffer))
        return;

    // A remote page is fetched anew by refetch_page, so nothing is read or reported here.
    if (is_in_app_remote_url(path)) {
        refetch_page(app, app.focus);
        return;
    }
    // Must come before the file is read, or load_doc could be given the earlier import again.
    if (kind == ReloadKind::Forced && looks_like_local_path(path) && is_pandoc_path(path))
        invalidate_import(path);
    read_file_again(app, buffer);
    // Reverting is not counted as a visit to the page.
    if (kind != ReloadKind::Revert)
        record_reload_visit(app, app.focus);
    flash_status(app, concat({done, path}));
}

}  // namespace

bool run_document_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case NewDocument: new_document(app); break;
    case OpenFile: open_file_dialog(app, PromptKind::OpenFile); break;
    case CompareWithRevision: revision_compare_action(app, argument); break;
    case Save: save(app); break;
    case EditLocalCopy: edit_local_copy(app); break;
    case OpenEditableDocument: toggle_revision_snapshot(app); break;
    case ViewOriginal: view_original(app); break;
    // The three exports share one helper, which tells them apart by the command to choose the
    // extension and the name.
    case ExportACopy:
    case ExportAsXML:
    case ExportAsMarkdown: ask_where_to_export(app, command); break;
    case Reload: reload(app, ReloadKind::Plain, "Reloaded "); break;
    case ForceReload: reload(app, ReloadKind::Forced, "Force reloaded "); break;
    case RevertToSaved: reload(app, ReloadKind::Revert, "Reverted to "); break;
    case Drafts: navigate_to_url(app, std::string(kDraftsAddress)); break;
    case LocalDocuments: navigate_to_url(app, std::string(kDocumentsAddress)); break;
    case Quit:
        // The program goes on running unless the unsaved edits are stashed or their loss is
        // confirmed.
        if (stash_all_or_confirm(app, Discarding::Quitting))
            app.running = false;
        break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
