#include "app/library/drafts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "app/library/generated_page.h"
#include "app/library/library_internal.h"
#include "app/library/stored_documents.h"
#include "app/navigation/open_address.h"
#include "app/navigation/show_document.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "document/caret.h"
#include "document/document_comparison.h"
#include "document/spare_room.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/format_choice.h"
#include "markup/markup.h"
#include "store/database.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kTitleBytes = 60;
constexpr std::string_view kDiscardWarning =
    "Could not autosave changes. Export a copy or repeat to discard.";

bool has_file_path(std::string_view path)
{
    return !path.empty() && !is_stored_document_address(path);
}

bool needs_draft(const DocBuffer& buffer)
{
    return buffer.dirty && !buffer.read_only && (buffer.path.empty() || !is_foreign_path(buffer.path));
}

/// The text that the buffer's file would get with this document.
std::optional<std::string> file_text(const DocBuffer& buffer, const Document& doc)
{
    return unless_invalid([&] { return serialize_document(doc, buffer.path); });
}

bool report_unstored_draft()
{
    std::fputs("Draft store unavailable — unsaved edits are only in memory\n", stderr);
    return false;
}

bool store_draft(DocBuffer& buffer, const std::string& text)
{
    if (!has_database())
        return report_unstored_draft();
    if (buffer.doc_key.empty())
        buffer.doc_key = file_doc_key(buffer.path);
    const std::string base = buffer.draft_id.empty() ? read_file(buffer.path).bytes : std::string();
    std::string id = database()->put_draft(
        {.key = buffer.doc_key, .text = text, .base = base, .title = draft_title(buffer.path, text)});
    if (id.empty())
        return report_unstored_draft();
    buffer.draft_id = std::move(id);
    return true;
}

void note_saved_text(App& app, DocBuffer& buffer, std::string_view text)
{
    buffer.saved_doc.reset();
    buffer.saved_content_id = content_id(text);
    app.saved_sizes[buffer.id] = {buffer.saved_content_id, text.size()};
}

/// Makes the text of the document as it was read, once an edit is to be kept.
void learn_saved_text(App& app, DocBuffer& buffer)
{
    if (!buffer.saved_doc)
        return;
    const Document read = *std::exchange(buffer.saved_doc, std::nullopt);
    if (const auto text = file_text(buffer, read))
        note_saved_text(app, buffer, *text);
}

/// Whether the text is known to be neither the saved one nor the draft, which spares hashing it.
bool plainly_new(App& app, const DocBuffer& buffer, std::string_view text)
{
    const auto saved = app.saved_sizes.find(buffer.id);
    return buffer.draft_id.empty() && saved != app.saved_sizes.end() &&
           saved->second.content_id == buffer.saved_content_id && saved->second.bytes != text.size();
}

/// The edits have been undone, so the buffer needs no draft.
bool end_edits(App& app, DocBuffer& buffer)
{
    end_draft(buffer);
    buffer.dirty = false;
    update_title(app);
    return true;
}

/// True when the buffer's edits are safe.
bool write_draft(App& app, DocBuffer& buffer)
{
    buffer.autosave_due = 0;
    if (!has_file_path(buffer.path))
        return write_stored_working(app, buffer);
    // With nowhere to keep a draft, all there is to learn is whether the edits were undone, and the
    // document as read tells that from the nodes that changed, with no text made.
    if (!has_database() && buffer.saved_doc)
        return same_tree(buffer.doc, *buffer.saved_doc) ? end_edits(app, buffer) : report_unstored_draft();

    learn_saved_text(app, buffer);
    const std::optional<std::string> text = file_text(buffer, buffer.doc);
    if (!text)
        return report_unstored_draft();
    if (plainly_new(app, buffer, *text))
        return store_draft(buffer, *text);
    const std::string id = content_id(*text);
    if (id == buffer.draft_id)
        return true;
    if (id != buffer.saved_content_id)
        return store_draft(buffer, *text);
    return end_edits(app, buffer);
}

bool stash(App& app, DocBuffer& buffer)
{
    return !needs_draft(buffer) || write_draft(app, buffer);
}

bool is_due(Ticks due, Ticks now)
{
    return due != 0 && static_cast<std::int32_t>(due - now) <= 0;
}

/// Whether `asked` is the refused action again, as the input right after it. Either way the warning ends:
/// it is consent for that one input alone.
bool repeats_warning(App& app, const DiscardWarning& asked)
{
    const std::optional<DiscardWarning> warning = std::exchange(app.discard_warning, std::nullopt);
    return warning && warning->action == asked.action && warning->buffer == asked.buffer &&
           warning->input + 1 == asked.input;
}

void warn_of_discarding(App& app, const DiscardWarning& refused)
{
    app.discard_warning = refused;
    flash_status(app, kDiscardWarning);
}

struct LoadedDraft {
    DraftHead head;
    Document doc;
};

/// The draft under a key, read in the format of `path`.
std::optional<LoadedDraft> load_draft(std::string_view key, std::string_view path)
{
    const std::optional<DraftHead> head = database()->find_draft(key);
    const std::optional<std::string> text = head ? database()->load_object(head->object) : std::nullopt;
    if (!text)
        return std::nullopt;
    return unless_invalid([&] { return LoadedDraft{*head, parse_document(*text, path)}; });
}

void adopt_draft(App& app, DocBuffer& buffer, const DraftHead& head)
{
    buffer.doc_key = head.key;
    buffer.draft_id = head.object;
    buffer.dirty = true;
    update_title(app);
}

std::string draft_row(const DraftHead& draft)
{
    const auto file = strip_prefix(draft.key, kFileKeyPrefix);
    const std::string target = file ? std::string(*file) : concat({kDraftScheme, draft.key});
    const std::string place = file ? concat({"`", *file, "`"}) : "no file";
    return concat({"- [", first_nonempty({draft.title, "untitled"}), "](", target, ") — ", place, ", ",
                   listed_time(draft.updated), "\n"});
}

/// Without a draft store nothing is kept here, so the page names what is unsaved in the open tabs.
std::string unkept_edits_text(const App& app)
{
    std::string text =
        "This build keeps no drafts: unsaved edits stay in their open tab and are lost when it "
        "closes or the program quits. To keep them, export a copy (Ctrl+Shift+S).\n\n";
    std::string rows;
    for (const DocBuffer& buffer : app.buffers)
        if (needs_draft(buffer))
            rows += buffer.path.empty() ? "- an untitled document\n"
                                        : concat({"- ", escape_markup(buffer.path), "\n"});
    if (rows.empty())
        return text + "No open document has unsaved edits.\n";
    return concat({text, "Open documents with unsaved edits:\n\n", rows});
}

std::string drafts_page_text(const App& app)
{
    std::string text = "# Unsaved drafts\n\n";
    if (!has_database())
        return text + unkept_edits_text(app);
    text += "Edits are kept here until they are saved (Ctrl+S) or dropped (File → Revert to Saved). "
            "Older versions stay in the revision store.\n\n";
    const std::vector<DraftHead> drafts = database()->list_drafts();
    if (drafts.empty())
        text += "No unsaved drafts.\n";
    for (const DraftHead& draft : drafts)
        text += draft_row(draft);
    return text;
}

}  // namespace

std::string draft_title(std::string_view path, std::string_view text)
{
    if (has_file_path(path))
        return path_title(path);
    while (!text.empty()) {
        const std::string_view words = trimmed(trimmed_left(take_until(text, '\n'), " #*"));
        if (!words.empty() && words != "---")
            return elide_bytes(words, kTitleBytes);
    }
    return "untitled";
}

void autosave_drafts(App& app)
{
    const Ticks now = now_ticks();
    for (DocBuffer& buffer : app.buffers) {
        if (is_due(buffer.autosave_due, now)) {
            buffer.autosave_due = 0;
            stash(app, buffer);
        }
    }
}

void note_undone_to_saved(App& app, BufferId id)
{
    DocBuffer* const buffer = find_buf(app, id);
    if (buffer && buffer->dirty && buffer->saved_doc && same_tree(buffer->doc, *buffer->saved_doc))
        end_edits(app, *buffer);
}

bool stash_draft(App& app, BufferId id)
{
    DocBuffer* const buffer = find_buf(app, id);
    return !buffer || stash(app, *buffer);
}

bool stash_or_confirm(App& app, BufferId id, Discarding action)
{
    const DiscardWarning asked{.action = action, .buffer = id, .input = app.inputs};
    const bool repeated = repeats_warning(app, asked);
    if (stash_draft(app, id) || repeated)
        return true;
    warn_of_discarding(app, asked);
    return false;
}

bool stash_all_or_confirm(App& app, Discarding action)
{
    const DiscardWarning asked{.action = action, .input = app.inputs};
    const bool repeated = repeats_warning(app, asked);
    bool all_safe = true;
    for (DocBuffer& buffer : app.buffers)
        all_safe = stash(app, buffer) && all_safe;
    if (all_safe || repeated)
        return true;
    warn_of_discarding(app, asked);
    return false;
}

void count_input(App& app, Input input)
{
    // The menu item that Enter chose, say, is the key's own doing; a click on one is an input of its own,
    // so that repeating a command through a menu is the repetition, however many clicks led to it.
    if (input == Input::Command && app.key_in_frame)
        return;
    app.key_in_frame = app.key_in_frame || input == Input::Key;
    ++app.inputs;
}

void begin_frame_inputs(App& app)
{
    app.key_in_frame = false;
}

void forget_discard_warnings(App& app)
{
    app.discard_warning.reset();
}

bool attach_draft(App& app, BufferId id)
{
    DocBuffer* const buffer = find_buf(app, id);
    if (!buffer)
        return false;
    buffer->doc_key.clear();
    buffer->saved_content_id.clear();
    buffer->saved_doc.reset();
    buffer->draft_id.clear();
    buffer->base_revision.clear();
    buffer->stored_title.clear();
    buffer->autosave_due = 0;
    if (buffer->read_only || !file_exists(buffer->path) || is_foreign_path(buffer->path))
        return false;

    buffer->doc_key = file_doc_key(buffer->path);
    // A document without a block of text gains the caret's first, so that the document as read holds it
    // too: an edit that undoes to it then ends the edits, and the block added later would copy the top's
    // list of blocks, which a long document of rules or pictures would then keep twice.
    Caret caret;
    ensure_valid_caret(buffer->doc, caret);
    // The list, fitted by the reader, doubled for that paragraph.
    fit_long_children(buffer->doc, buffer->doc.root);
    // A copy shares every node, and so costs nothing until the document is edited.
    buffer->saved_doc = buffer->doc;

    std::optional<LoadedDraft> draft = load_draft(buffer->doc_key, buffer->path);
    if (!draft)
        return false;
    buffer->doc = std::move(draft->doc);
    adopt_draft(app, *buffer, draft->head);
    if (content_id(read_file(buffer->path).bytes) == draft->head.base)
        flash_status(app, "Restored unsaved changes — Ctrl+S saves, File → Revert to Saved drops them");
    else
        flash_status(app, "Restored unsaved changes — the file has changed on disk since (File → Revert to "
                          "Saved shows it)");
    return true;
}

void open_drafts_page(App& app)
{
    app.drafts_page_text = drafts_page_text(app);
    show_generated_page(app, kDraftsAddress, app.drafts_page_text);
}

void refresh_drafts_pages(App& app)
{
    // With a store the page lists what the store keeps, which only a look into the store would tell.
    if (has_database())
        return;
    std::optional<std::string> text;
    for (int view = 0; view < kViewCount; ++view) {
        if (!view_live(app, view) || path_of(app, view_pane(app, view)) != kDraftsAddress)
            continue;
        if (!text)
            text = drafts_page_text(app);
        if (*text == app.drafts_page_text)
            return;
        show_doc_in_pane(app, view, parse_document(*text, ""), std::string(kDraftsAddress));
    }
    if (text)
        app.drafts_page_text = std::move(*text);
}

bool open_draft(App& app, int view, std::string_view address)
{
    const std::string key(strip_prefix(address, kDraftScheme).value_or(address));
    if (const auto path = strip_prefix(key, kFileKeyPrefix))
        return navigate_pane(app, view, std::string(*path), true, {});

    Pane& pane = app.panes[view];
    if (const auto open = std::ranges::find(app.buffers, key, &DocBuffer::doc_key);
        !key.empty() && open != app.buffers.end()) {
        pane.buffer = open->id;
        pane.layout = {};
        app.relayout = true;
        update_title(app);
        return true;
    }

    std::optional<LoadedDraft> draft = load_draft(key, "");
    if (!draft) {
        flash_status(app, "Draft not found");
        return false;
    }
    show_doc_in_pane(app, view, std::move(draft->doc), "");
    adopt_draft(app, buf(app, pane.buffer), draft->head);
    flash_status(app, "Draft restored — Save As gives it a file");
    return true;
}

void revert_buffer(App& app, BufferId id)
{
    DocBuffer* const buffer = find_buf(app, id);
    if (!buffer)
        return;
    if (!buffer->doc_key.empty())
        database()->drop_draft(buffer->doc_key);
    buffer->draft_id.clear();
    buffer->autosave_due = 0;
    buffer->dirty = false;
}

void note_saved(App& app, BufferId id, std::string_view text)
{
    DocBuffer* const buffer = find_buf(app, id);
    if (!buffer || buffer->path.empty())
        return;
    const std::string key = file_doc_key(buffer->path);
    if (buffer->doc_key != key)
        end_draft(*buffer);
    database()->record_save(key, text);
    buffer->doc_key = key;
    buffer->base_revision.clear();
    buffer->stored_title.clear();
    note_saved_text(app, *buffer, text);
    buffer->draft_id.clear();
    buffer->autosave_due = 0;
}

}  // namespace quorvel::app
