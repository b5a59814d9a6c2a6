/*
 * Moves documents between buffers and the local store: saving, opening, importing and listing
 * them. Saving, importing and opening a working copy all end in bind_to_stored, which ties the
 * buffer to the stored document and notes the revision and content it now matches. That revision
 * is sent along with the next save, so the store can tell whether the document has moved on
 * meanwhile. make_stored_copy picks the route for a buffer by its address: nothing to do, open an
 * existing copy, save a new document, or import a file or a fetched page.
 */
#include "app/library/stored_documents.h"

#include <cstdio>
#include <utility>

#include "app/library/drafts.h"
#include "app/library/generated_page.h"
#include "app/library/library_internal.h"
#include "app/navigation/show_document.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_slots.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "import/format_choice.h"
#include "services/remote_addresses.h"
#include "store/database.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

/// Records that the buffer's document, whose markup is given, is the working revision of `stored`.
void bind_to_stored(App& app, DocBuffer& buffer, const StoredDocument& stored, std::string_view markup)
{
    end_draft(buffer);
    buffer.doc_key = stored.key;
    buffer.path = stored_document_address(stored.key);
    // The next save sends this as its expected revision, so it has to follow each accepted write.
    // If a save based on A yields B, a buffer still holding A would be taken for an outdated one.
    buffer.base_revision = stored.revision;
    buffer.stored_title = stored.title;
    buffer.saved_content_id = content_id(markup);
    buffer.saved_doc.reset();
    buffer.dirty = false;
    update_title(app);
}

bool save_working_revision(App& app, DocBuffer& buffer)
{
    // A document that cannot be serialized gives no text, and the save ends before the store is
    // asked.
    const auto text = unless_invalid([&] { return serialize_stored_document(buffer.doc); });
    if (!text)
        return false;
    const std::string markup = markup_of(buffer.doc);
    const auto stored = database()->save_stored_document({.key = buffer.doc_key,
                                                          .expected_revision = buffer.base_revision,
                                                          .title = draft_title(buffer.path, markup)},
                                                         *text);
    if (stored)
        bind_to_stored(app, buffer, *stored, markup);
    return stored.has_value();
}

std::string document_row(const StoredDocument& stored)
{
    // Line breaks and brackets in a title would break the Markdown link, so they become spaces:
    // "Plan (v2)" is listed as "Plan  v2 ".
    const std::string title = replace_bytes(first_nonempty({stored.title, "untitled"}), "\n\r()[]", ' ');
    std::string row = concat({"- [", title, "](", stored_document_address(stored.key), ")"});
    if (database()->find_document_origin(stored.key))
        row += concat({" · [Original](", stored_original_address(stored.key), ")"});
    return concat({row, " — ", listed_time(stored.updated), "\n"});
}

bool refuse(App& app, std::string_view message)
{
    flash_status(app, message);
    return false;
}

bool open_in_focused_view(App& app, std::string_view key)
{
    return open_stored_document(app, app.focus, stored_document_address(key));
}

/// Imports the buffer's document, with the file or response that it was read from as its original.
bool import_buffer(App& app, DocBuffer& buffer, std::string_view source, bool fetched)
{
    if (fetched && !buffer.raw_source)
        return refuse(app, "Cannot preserve original source: response bytes unavailable");
    if (!has_database())
        return false;

    const FileContents file = fetched ? FileContents{} : read_file(buffer.path);
    // This is a view into either the buffer's response bytes or `file`, so both have to stay in
    // place until the import is done.
    const std::string_view bytes = fetched ? *buffer.raw_source : file.bytes;
    const auto working = unless_invalid([&] { return serialize_stored_document(buffer.doc); });
    // A file is parsed again from its bytes on disk, because the buffer may hold unsaved edits
    // that belong only to the working text. For a fetched page the working text serves as the
    // original too.
    const auto original = fetched ? working : unless_invalid([&] {
        return serialize_stored_document(parse_document(bytes, buffer.path));
    });
    // A file that could not be read is refused here as well, even if its empty contents parse.
    if (!working || !original || !(fetched || file))
        return refuse(app, "Cannot import an invalid source document");

    const std::string markup = markup_of(buffer.doc);
    const auto stored = database()->import_stored_document({.source = source,
                                                            .source_bytes = bytes,
                                                            .original = *original,
                                                            .working = *working,
                                                            .title = draft_title(buffer.path, markup)});
    if (!stored)
        return false;
    bind_to_stored(app, buffer, *stored, markup);
    // The response bytes are let go only after the store has taken them; a failed import keeps
    // them for another try.
    buffer.raw_source.reset();
    return true;
}

}  // namespace

bool write_stored_working(App& app, DocBuffer& buffer)
{
    // Only new documents without a path and stored working copies are written. Files and remote
    // pages must be imported through make_stored_copy first.
    if (buffer.new_tab || buffer.read_only ||
        !(buffer.path.empty() || is_stored_document_address(buffer.path)))
        return false;
    // The key stays on the buffer even if the save fails, so a retry writes the same document
    // instead of starting a second one.
    if (buffer.doc_key.empty())
        buffer.doc_key = new_doc_key();
    if (has_database() && save_working_revision(app, buffer))
        return true;
    std::fputs("Document store unavailable or working revision changed\n", stderr);
    return false;
}

bool save_stored_buffer(App& app, BufferId id)
{
    DocBuffer* const buffer = find_buf(app, id);
    return buffer && write_stored_working(app, *buffer);
}

void open_stored_documents_page(App& app)
{
    std::string text = "# Local documents\n\n";
    // Without a store nothing is saved here, and a new document stays in memory only.
    if (!has_database()) {
        text += "This build keeps no local documents: a new document stays in its tab until it closes. To "
                "keep one, export it (Ctrl+Shift+S).\n";
        show_generated_page(app, kDocumentsAddress, text);
        return;
    }
    text +=
        "Edits are saved automatically. Open Document Revisions to move through a document’s history.\n\n";
    const std::vector<StoredDocument> documents = database()->list_stored_documents();
    if (documents.empty())
        text += "No local documents. Use File → New Document.\n";
    for (const StoredDocument& stored : documents)
        text += document_row(stored);
    show_generated_page(app, kDocumentsAddress, text);
}

bool open_stored_document(App& app, int view, std::string_view address)
{
    // A copy, since the address may be the path of the buffer that is about to be replaced.
    const std::string path(address);
    const auto key = stored_document_key(path);
    // The view's present buffer is stashed or confirmed before it is replaced; a refusal leaves
    // the view as it is.
    if (!key || !stash_or_confirm(app, app.panes[view].buffer, Discarding::Replacing))
        return false;
    const auto stored = database()->find_stored_document(*key);
    const auto doc = stored ? load_revision(*key, stored->revision) : std::nullopt;
    if (!doc)
        return refuse(app, "Local document not found");
    show_doc_in_pane(app, view, *doc, path);
    // The pane's buffer is looked up after the document is shown, since showing it may have
    // changed which buffer the pane holds.
    bind_to_stored(app, buf(app, app.panes[view].buffer), *stored, markup_of(*doc));
    return true;
}

bool open_stored_original(App& app, int view, std::string_view address)
{
    const std::string path(address);
    const auto key = stored_original_key(path);
    if (!key)
        return false;
    const auto origin = database()->find_document_origin(*key);
    // The revision recorded with the origin is loaded, not the current one, so later edits do not
    // show up here.
    auto doc = origin ? load_revision(*key, origin->revision) : std::nullopt;
    if (!doc)
        return refuse(app, "Original source snapshot not found");
    // This comes after the load, so a missing snapshot is reported without first asking about the
    // present buffer.
    if (!stash_or_confirm(app, app.panes[view].buffer, Discarding::Replacing))
        return false;
    // No bind_to_stored follows, so the snapshot does not become the document's working copy.
    show_doc_in_pane(app, view, std::move(*doc), path);
    return true;
}

bool make_stored_copy(App& app, BufferId id)
{
    DocBuffer* const buffer = find_buf(app, id);
    if (!buffer || buffer->read_only)
        return false;
    const std::string& path = buffer->path;
    if (is_stored_document_address(path))
        return true;
    // An original already belongs to a stored document, so that document's working copy is opened
    // instead of making another.
    if (const auto key = stored_original_key(path))
        return open_in_focused_view(app, *key);
    if (path.empty())
        return write_stored_working(app, *buffer);

    const bool fetched = is_in_app_remote_url(path);
    // Any address that is not remote is taken as a file path, which needs a store to import into
    // and a file that exists.
    if (!fetched && !(has_database() && file_exists(path)))
        return false;
    const std::string source = fetched ? path : file_doc_key(path);
    // The source identifies an earlier import, so the same file or page leads back to its existing
    // copy rather than to a duplicate.
    const auto existing = database()->find_imported_document(source);
    if (!existing)
        return import_buffer(app, *buffer, source, fetched);
    // Opening the existing copy would put other text in place of the unsaved edits, so a dirty
    // buffer stays where it is.
    if (buffer->dirty)
        return refuse(app, "Local copy already exists; unsaved file edits remain in drafts");
    return open_in_focused_view(app, existing->key);
}

std::optional<Document> load_stored_revision_ref(std::string_view reference)
{
    // A reference that does not parse and a revision that does not load both give an empty result,
    // so callers have one failure to handle.
    const auto ref = parse_revision_address(reference);
    return ref ? load_revision(ref->key, ref->revision) : std::nullopt;
}

}  // namespace quorvel::app
