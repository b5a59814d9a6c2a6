/*
 * Keeps each running language server in step with the buffers, once a frame. First the visible
 * views are compared with what was last seen, which may start servers and open documents; then
 * each server has its messages read, its process checked, its overdue requests dropped and its
 * documents brought up to date. Messages sent through `send` wait in the server's queue until
 * "initialize" is answered, and are then released in order. A server that fails loses its process,
 * documents and requests but stays in the list, so that it is not started again.
 */
#include "app/code/lsp_pump.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/code/go_to_definition.h"
#include "app/code/lsp_client.h"
#include "app/code/lsp_servers.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "code/lsp_messages.h"
#include "code/lsp_semantic_tokens.h"
#include "foundation/paths.h"
#include "markup/plain_text.h"

namespace quorvel::app {
namespace {

// Spaces out the updates while someone types, since each one carries the whole text.
constexpr Ticks kChangeDelayMs = 300;
// A request exactly 30000 ms old is still kept; at 30001 ms it is dropped.
constexpr Ticks kAnswerTimeoutMs = 30000;

// Bypasses the queue, for messages that must go out before the server is ready or whose sender has
// checked that it is. Without a process the message is dropped.
void send_now(LspServer& server, std::string message)
{
    if (server.process)
        server.process->send(std::move(message));
}

// The reply needs one entry for each item asked about, in the same order, and null says that there
// is no setting. Three items give "[null,null,null]"; missing or empty items give "[]".
std::string configuration_result(const lsp::Message& message)
{
    const Json* const params = json_get(message.json, "params");
    const Json* const items = params ? json_get(*params, "items") : nullptr;
    if (!items || !items->is_array() || items->items.empty())
        return "[]";
    std::string result = "[null";
    for (std::size_t index = 1; index < items->items.size(); ++index)
        result += ",null";
    return result + "]";
}

// Every request gets a reply, null when its method is not handled, because a server may wait for
// one. It goes out directly, as a server can ask before it is ready. The id is returned as the
// text it came in.
void answer_request(LspServer& server, const lsp::Message& message)
{
    std::string result = "null";
    if (message.method == "workspace/configuration")
        result = configuration_result(message);
    else if (message.method == "workspace/workspaceFolders")
        result = "[{\"uri\":" + lsp::json_quote(file_url(server.root)) +
                 ",\"name\":" + lsp::json_quote(std::filesystem::path(server.root).filename().string()) +
                 "}]";
    send_now(server, lsp::response(message.id_text, result));
}

// Marks the server and leaves its lists and process alone, since the caller may still be in the
// middle of reading messages. `pump_server` lets go of them afterwards.
void fail(LspServer& server, std::string error)
{
    server.failed = true;
    server.error = std::move(error);
}

// Ends the start-up. On an error the message is shown before the text is moved into the server,
// where Go to Definition later finds it.
void on_initialized(App& app, LspServer& server, const lsp::Message& message)
{
    if (std::string error = message.error(); !error.empty()) {
        flash_status(app, server.name + " did not start: " + error);
        fail(server, std::move(error));
        return;
    }
    server.ready = true;
    server.legend = lsp::semantic_legend(json_get(message.json, "result"));
    // The protocol wants "initialized" ahead of the other notifications, so it goes out before the
    // held messages. Those follow in the order they were queued, which keeps each didOpen ahead of
    // its changes and requests.
    send_now(server, lsp::notification("initialized", "{}"));
    for (std::string& held : std::exchange(server.queue, {}))
        send_now(server, std::move(held));
}

void on_tokens(App& app, const LspPending& pending, const lsp::Message& message, const LspServer& server)
{
    DocBuffer* const buffer = find_buf(app, pending.buffer_id);
    // Token positions fit just the text they were computed from. If the document has changed
    // since, or the server reports an error, the overlays stay as they are.
    if (!buffer || buffer->doc.stamp() != pending.revision || !message.error().empty())
        return;
    buffer->code_overlays = lsp::semantic_overlays(
        buffer->doc, lsp::parse_semantic_tokens(json_get(message.json, "result")), server.legend);
    app.relayout = true;
}

void on_response(App& app, LspServer& server, const lsp::Message& message)
{
    // The answer to "initialize" has no entry in the pending list, so it is recognised by its own
    // id first.
    if (message.id == server.init_id) {
        on_initialized(app, server, message);
        return;
    }
    // An id that is not in the list, such as that of a request which has expired, is ignored.
    const auto match = std::ranges::find(server.pending, message.id, &LspPending::id);
    if (match == server.pending.end())
        return;
    // Copied and erased before it is acted on, so the handlers work on a value that does not
    // depend on the list.
    const LspPending pending = *match;
    server.pending.erase(match);
    if (pending.kind == LspRequest::SemanticTokens)
        on_tokens(app, pending, message, server);
    else
        on_definition(app, server, pending, message);
}

void on_notification(App& app, const LspServer& server, const lsp::Message& message)
{
    if (message.method != "window/showMessage")
        return;
    const Json* const params = json_get(message.json, "params");
    // In the protocol type 1 is an error and higher numbers are warnings, information and logs.
    // Those are left out, as is a message without a numeric type.
    const Json* const type = params ? json_get(*params, "type") : nullptr;
    if (!params || !params->is_object() || !type || !type->is_number() || type->number > 1)
        return;
    const Json* const text = json_get(*params, "message");
    flash_status(app, server.name + ": " + (text && text->is_string() ? text->text : std::string{}));
}

void read_messages(App& app, LspServer& server)
{
    for (const std::string& text : server.process->receive()) {
        const lsp::Message message = lsp::parse_message(text);
        switch (message.kind) {
        case lsp::MessageKind::Response: on_response(app, server, message); break;
        case lsp::MessageKind::Request: answer_request(server, message); break;
        case lsp::MessageKind::Notification: on_notification(app, server, message); break;
        case lsp::MessageKind::Other: break;
        }
        // A failed "initialize" ends the reading, and messages received after it in the same batch
        // are not acted on.
        if (server.failed)
            return;
    }
}

// Dropping the entry itself would lose its key and reason, and `server_for` would then start the
// same server again.
void let_go(LspServer& server)
{
    server.pending.clear();
    server.docs.clear();
    server.process.reset();
}

// Silence is reported for a definition, which the user is waiting for. A token request goes
// quietly, and is not repeated until the document gets a new version.
void expire_requests(App& app, LspServer& server, Ticks now)
{
    std::erase_if(server.pending, [&](const LspPending& pending) {
        if (now - pending.sent_at <= kAnswerTimeoutMs)
            return false;
        if (pending.kind == LspRequest::Definition)
            flash_status(app, "No answer from " + server.name);
        return true;
    });
}

void close_doc(App& app, LspServer& server, const LspDoc& doc)
{
    if (DocBuffer* const buffer = find_buf(app, doc.buffer_id))
        buffer->code_overlays.clear();
    // Goes through `send`, so that for a server still starting the close is queued behind the open
    // it belongs to.
    send(server, lsp::notification("textDocument/didClose", lsp::did_close_params(doc.uri)));
}

bool tokens_asked(const LspServer& server, BufferId buffer)
{
    return std::ranges::any_of(server.pending, [&](const LspPending& pending) {
        return pending.kind == LspRequest::SemanticTokens && pending.buffer_id == buffer;
    });
}

void ask_tokens(LspServer& server, LspDoc& doc, Ticks now)
{
    const std::int64_t id = server.next_id++;
    // Noted when asking and not when answered, so an error or a timeout does not cause the same
    // version to be asked for again every frame.
    doc.tokens_version = doc.version;
    send_now(server,
             lsp::request(id, "textDocument/semanticTokens/full", lsp::semantic_tokens_params(doc.uri)));
    // The revision is that of the text last sent, which `on_tokens` compares with the document's
    // stamp.
    server.pending.push_back({.kind = LspRequest::SemanticTokens,
                              .id = id,
                              .buffer_id = doc.buffer_id,
                              .revision = doc.synced_revision,
                              .sent_at = now});
}

/// False when the document is to be closed.
bool keep_doc(App& app, LspServer& server, LspDoc& doc, Ticks now)
{
    const DocBuffer* const buffer = find_buf(app, doc.buffer_id);
    if (!buffer)
        return false;
    const std::string& file = content_file(*buffer);
    // The content file may get another name that leads to the same canonical path. The server's
    // document is still the right one then, and just the name is updated. Any other change of file
    // closes it.
    if (file != doc.file && canonical_or_same(file) == doc.path)
        doc.file = file;
    if (file != doc.file)
        return false;
    if (buffer->doc.stamp() != doc.synced_revision) {
        // The wait counts from the first change not sent, so text that keeps changing still goes out.
        if (doc.changed_at == 0)
            doc.changed_at = now | 1;
        else if (now - doc.changed_at >= kChangeDelayMs)
            send_change(server, doc, *buffer);
    }
    // Tokens are asked for when the server has the current text, this version has not been asked
    // about and no earlier token request for the buffer is open. At version 3 with
    // `tokens_version` 2 one request goes out, and then the numbers match.
    if (server.ready && !server.legend.empty() && doc.synced_revision == buffer->doc.stamp() &&
        doc.tokens_version != doc.version && !tokens_asked(server, doc.buffer_id))
        ask_tokens(server, doc, now);
    return true;
}

void keep_docs(App& app, LspServer& server, Ticks now)
{
    for (std::size_t index = 0; index < server.docs.size();) {
        if (keep_doc(app, server, server.docs[index], now)) {
            ++index;
            continue;
        }
        // A copy, because erasing invalidates the reference into the list while `close_doc` still
        // needs the URI and buffer. The index stays put: after removing entry 1 of three, the old
        // entry 2 stands there.
        const LspDoc closed = server.docs[index];
        server.docs.erase(server.docs.begin() + static_cast<std::ptrdiff_t>(index));
        close_doc(app, server, closed);
    }
}

void look_at_views(App& app)
{
    for (const int view : live_views(app)) {
        if (!is_view_slot(view))
            continue;
        const DocBuffer* const buffer = find_buf(app, app.panes[static_cast<std::size_t>(view)].buffer);
        if (!buffer)
            continue;
        LspSeen& seen = app.lsp_seen[static_cast<std::size_t>(view)];
        const std::string& file = content_file(*buffer);
        if (seen.buffer == buffer->id && seen.file == file)
            continue;
        // Recorded before it is known whether a server applies, so a view whose file has none is
        // not examined again every frame.
        seen = {buffer->id, file};
        const LspSource source = source_of(app, view);
        if (source.path.empty())
            continue;
        // Merely showing a file starts a server just when the file lies in a project.
        if (LspServer* const server = server_for(app, source, true))
            open_doc(*server, *buffer, source);
    }
}

void pump_server(App& app, LspServer& server, Ticks now)
{
    if (server.failed || !server.process)
        return;
    // Reading comes before the check of the process, so messages that a server sent before it
    // stopped are still acted on.
    read_messages(app, server);
    if (server.failed) {
        let_go(server);
        return;
    }
    if (std::string reason; !server.process->running(&reason)) {
        flash_status(app, server.name + " stopped: " + reason);
        fail(server, std::move(reason));
        let_go(server);
        return;
    }
    expire_requests(app, server, now);
    keep_docs(app, server, now);
}

}  // namespace

void send(LspServer& server, std::string message)
{
    if (server.ready)
        send_now(server, std::move(message));
    else
        server.queue.push_back(std::move(message));
}

void send_change(LspServer& server, LspDoc& doc, const DocBuffer& buffer)
{
    // The version rises and the stamp is taken even if the message is queued, because the queued
    // text is a snapshot of this very state.
    ++doc.version;
    doc.synced_revision = buffer.doc.stamp();
    doc.changed_at = 0;
    send(server,
         lsp::notification("textDocument/didChange",
                           lsp::did_change_params(doc.uri, doc.version, serialize_plain_text(buffer.doc))));
}

LspDoc& open_doc(LspServer& server, const DocBuffer& buffer, const LspSource& source)
{
    const std::string uri = file_url(source.path);
    // The server knows a document by its URI, so two buffers of one file share an entry and the
    // latest one opened takes it over. The text is sent again if the buffer differs, even at an
    // equal stamp, as stamps belong to their own document.
    if (const auto open = std::ranges::find(server.docs, uri, &LspDoc::uri); open != server.docs.end()) {
        open->file = source.file;
        if (open->buffer_id != buffer.id || open->synced_revision != buffer.doc.stamp()) {
            open->buffer_id = buffer.id;
            send_change(server, *open, buffer);
        }
        return *open;
    }
    // The 1 sent here matches the initial `version` of the entry made below. The reference
    // returned holds until the list of documents changes.
    send(server, lsp::notification("textDocument/didOpen",
                                   lsp::did_open_params(uri, lsp::language_id(source.language), 1,
                                                        serialize_plain_text(buffer.doc))));
    server.docs.push_back({.buffer_id = buffer.id,
                           .file = source.file,
                           .path = source.path,
                           .uri = uri,
                           .synced_revision = buffer.doc.stamp()});
    return server.docs.back();
}

void poll_lsp(App& app)
{
    // Done before the loop, because it can add to `lsp_servers` and so move the elements that the
    // loop walks over.
    if (lsp::process_layer().supported())
        look_at_views(app);
    const Ticks now = now_ticks();
    for (LspServer& server : app.lsp_servers)
        pump_server(app, server, now);
}

}  // namespace quorvel::app
