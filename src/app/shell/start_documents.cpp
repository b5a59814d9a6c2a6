/*
 * Opens the documents named on the command line and puts them into the two tiles, in three steps
 * that `app_init` calls in order. `open_start_documents` fills the buffers, the tabs and both
 * panes. `record_start_pages` then begins each tile's history, and `navigate_start_addresses` goes
 * on to addresses that the first step could not simply load as a file. The later steps read
 * `buffers` and `panes` as the first left them.
 */
#include "app/shell/start_documents.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <utility>

#include "app/history/nav_history.h"
#include "app/history/visit_recording.h"
#include "app/media/open_media_address.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/start_paths.h"
#include "app/views/view_slots.h"
#include "audio/media_addresses.h"
#include "document/caret.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/user_dirs.h"
#include "hypertext/locator.h"
#include "import/format_choice.h"
#include "import/pandoc.h"
#include "services/remote_addresses.h"
#include "store/database.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

bool names_a_place(const Locator& locator)
{
    return !locator.cuts.empty() || locator.point;
}

// A media address that also names a place within it is opened as a document rather than played.
bool is_media_argument(const std::string& argument)
{
    return is_playable_url(argument) && !names_a_place(parse_locator(split_media_address(argument).base));
}

/// The folder to list while a local file plays; empty for any other media.
std::string media_folder(const std::string& address)
{
    if (address.starts_with(kDataScheme) || is_web_url(address))
        return {};
    std::error_code error;
    // For "/music/a.ogg" this gives "/music". If the path cannot be made absolute, the result is
    // empty, as for web media.
    return std::filesystem::absolute(split_media_address(address).base, error).parent_path().string();
}

std::string welcome_address()
{
    std::string address = find_default_document();
    if (address.empty())
        std::cerr << "Note: examples/welcome.md not found; starting empty.\n";
    return address;
}

/// Opens the stored document that a file was copied into, which has the person's later edits.
bool open_stored_copy(App& app, const std::string& path)
{
    // Only a file can have been imported under a file key.
    if (path.empty() || path.starts_with(kDataScheme) || is_in_app_remote_url(path))
        return false;
    const auto stored = database()->find_imported_document(file_doc_key(path));
    if (!stored)
        return false;
    const auto text =
        database()->load_stored_document_revision(stored->key, stored->revision, kAnyRevisionSize);
    if (!text)
        return false;
    // The text is parsed before `add_buffer` runs, so a text that fails to parse leaves no buffer
    // behind and the caller can open the file itself.
    try {
        DocBuffer& buffer =
            buf(app, add_buffer(app, parse_stored_document(*text), stored_document_address(stored->key)));
        buffer.doc_key = stored->key;
        buffer.base_revision = stored->revision;
        buffer.stored_title = stored->title;
        // Taken from the document as parsed and serialized again, not from the stored text.
        buffer.saved_content_id = content_id(serialize_document(buffer.doc, {}));
        return true;
    } catch (const std::invalid_argument& fault) {
        std::cerr << "Cannot import " << path << ": " << fault.what() << '\n';
        return false;
    }
}

// Adds one buffer in every case: the stored copy, the loaded file or a page that tells of the
// failure.
void open_start_document(App& app, const std::string& argument)
{
    if (open_stored_copy(app, argument))
        return;
    std::string error;
    const std::string file = is_in_app_remote_url(argument) ? argument : resolve_open_path(argument, &error);
    // A failed import has been tried and reported once already.
    const BufferId id = add_buffer(
        app, file.empty() ? import_failure_page(argument, error) : load_doc_or_placeholder(app, file),
        argument);
    // The buffer goes by the argument as given; the file actually read is noted only when it
    // differs.
    if (file != argument)
        buf(app, id).content_path = file;
}

// The caret must be made valid for this document before the selection collapses onto it, and the
// undo history starts from that selection, so it is reset last.
void show_in_tile(Pane& tile, DocBuffer& buffer)
{
    tile.buffer = buffer.id;
    ensure_valid_caret(buffer.doc, tile.sel.active);
    tile.sel.anchor = tile.sel.active;
    buffer.history.reset(buffer.doc, tile.sel);
}

// A path that exists as written is a plain file, even if its name could be read as a locator.
bool needs_navigation(const std::string& path)
{
    return is_in_app_remote_url(path) || (!path_exists(path) && names_a_place(parse_locator(path)));
}

}  // namespace

std::string start_argument_path(const std::string& argument)
{
    Locator locator = parse_locator(argument);
    // Any page that is not a "file:" address is emptied here, so the next test hands the argument
    // back untouched.
    locator.page = locator.page.starts_with("file:") ? file_url_path(locator.page) : "";
    if (locator.page.empty())
        return argument;
    return names_a_place(locator) ? format_locator(locator) : locator.page;
}

void open_start_documents(App& app)
{
    std::string first = start_argument_path(app.options.open_path);
    const std::string second = start_argument_path(app.options.open_path2);
    // For a media argument, `first` becomes the folder to list and `media` keeps the address. Web
    // media have no folder, so the welcome page opens beside them.
    const std::string media = is_media_argument(first) ? std::exchange(first, media_folder(first)) : "";

    open_start_document(app, first.empty() ? welcome_address() : first);
    if (!second.empty())
        open_start_document(app, second);
    // The visit is recorded only if playing began.
    if (!media.empty() && play_audio(app, media))
        record_media_visit(app, kNoView, media, VisitKind::External, 0, {}, false);

    for (const DocBuffer& buffer : app.buffers)
        app.tabs.push_back(buffer.id);
    show_in_tile(app.panes[kMainView], app.buffers.front());
    // With a single document, front and back are the same buffer and both tiles show it.
    show_in_tile(app.panes[kSplitView], app.buffers.back());
}

void record_start_pages(App& app)
{
    app.split = app.buffers.size() > 1;
    for (const int view : {kMainView, kSplitView}) {
        // Without a path on the command line, or for a tile not shown, the history begins but no
        // visit is recorded. The flag is turned on again after the loop.
        app.record_visits = !app.options.open_path.empty() && view_live(app, view);
        view_nav(app, view).visit.kind = VisitKind::External;
        push_nav_history(app, view, path_of(app, app.panes[view]));
    }
    app.record_visits = true;
}

void navigate_start_addresses(App& app)
{
    for (const int view : live_views(app)) {
        DocBuffer& buffer = buf(app, app.panes[view].buffer);
        if (!needs_navigation(buffer.path))
            continue;
        buffer.read_only = true;
        // The navigation picks up this kind of visit, and clearing it afterwards keeps it from
        // marking later ones.
        app.next_visit.kind = VisitKind::External;
        // `navigate_to_url` is given no view, so the tile is focused first; the main tile gets the
        // focus back at the end.
        focus_view(app, view);
        navigate_to_url(app, std::exchange(buffer.path, {}));
        app.next_visit = {};
    }
    focus_view(app, kMainView);
}

}  // namespace quorvel::app
