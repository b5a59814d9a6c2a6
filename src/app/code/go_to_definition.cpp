/*
 * Turns a caret into a jump to where the name under it is defined, in two stages. A language
 * server is asked first, and its answer comes back in a later frame through the pump, which calls
 * `on_definition`. When no request could be sent, or the server answers with an error or no usable
 * place, the tags lookup takes over. Between question and answer the state lives in the server's
 * pending list, with the view, buffer, document stamp and caret of the moment, so that an answer
 * to an outdated question can be recognised and dropped.
 */
#include "app/code/go_to_definition.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/code/lsp_client.h"
#include "app/code/lsp_servers.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "code/lsp_messages.h"
#include "code/tag_file.h"
#include "code/tag_lookup.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/utf8.h"
#include "hypertext/selector_resolution.h"

namespace quorvel::app {
namespace {

/// The name at the caret; empty when the caret names no text of the document.
std::string name_at(const Document& doc, const Caret& caret)
{
    const NodeView node = doc.get(caret.node);
    // A caret can carry a span index that its node does not have, so the index is checked before
    // it is used.
    if (caret.span >= node.spans.size())
        return {};
    return identifier_at(node.spans[caret.span].text, caret.offset, node.src().view());
}

// Tests the node id against the range of ids the document has given out. Callers run this before
// they pass the caret to `get`, so a caret from another document or an earlier state is turned
// away first.
bool caret_in(const Document& doc, const Caret& caret)
{
    return caret.node != kNoNode && caret.node < doc.next_id();
}

/// What to tell someone who has no tags file, when a language server could have answered instead.
std::string server_hint(App& app, int view)
{
    const std::string name = lsp_server_name(app, view);
    if (name.empty() || !lsp::process_layer().supported())
        return {};
    // Installing is the default advice. It gives way to the failure reason when the program can be
    // found and a server of that name has failed, since installing it again would not help then.
    std::string hint = "or install " + name;
    for (const LspServer& server : app.lsp_servers)
        if (server.failed && server.name == name && !lsp::process_layer().find_program(name).empty())
            hint = name + " failed: " + server.error;
    return hint;
}

/// The caret's column on its line of the block, in the UTF-16 units that the protocol counts.
int utf16_caret_column(NodeView node, const Caret& caret)
{
    std::string text;
    std::size_t at = 0;
    // Joins the spans into one text, because a line may run across several of them, and notes the
    // caret's byte position on the way.
    for (std::uint32_t span = 0; span < node.spans.size(); ++span) {
        const std::string_view piece = node.spans[span].text;
        if (span == caret.span)
            at = text.size() + utf8_byte_offset(piece, caret.offset);
        text += piece;
    }
    // The search starts one byte before the caret, so a caret standing on a line feed still
    // belongs to the line which that feed ends. With "ab\ncd" and the caret at byte 4, the feed is
    // found at 2, the line is "cd" and one character precedes the caret. At byte 0 there is
    // nothing to search, and `at - 1` would wrap around.
    const std::size_t line_feed = at == 0 ? std::string::npos : text.rfind('\n', at - 1);
    const std::size_t line_start = line_feed == std::string::npos ? 0 : line_feed + 1;
    const std::size_t line_end = std::min(text.find('\n', at), text.size());
    const std::string_view line = std::string_view(text).substr(line_start, line_end - line_start);
    return lsp::utf16_column(line, utf8_length(std::string_view(text).substr(line_start, at - line_start)));
}

/// A definition that a server named: a local file and a line counted from 1.
struct ServerHit {
    std::string path;
    int line = 0;
};

std::vector<ServerHit> server_hits(const lsp::Message& answer)
{
    std::vector<ServerHit> hits;
    for (const lsp::Location& location : lsp::parse_locations(json_get(answer.json, "result"))) {
        if (!location.uri.starts_with("file:") || location.uri.size() == 5)
            continue;
        const std::string path = file_url_path(location.uri);
        if (!path.empty())
            hits.push_back({canonical_or_same(path), location.line + 1});
    }
    return hits;
}

}  // namespace

// Each check that fails returns false before anything is sent, which leaves the caller free to try
// the tags file.
bool lsp_definition(App& app, int view, const Caret& caret)
{
    const LspSource source = source_of(app, view);
    if (source.path.empty())
        return false;
    // No project root is required here: the user asked for this definition, so a lone file may
    // start a server too.
    LspServer* const server = server_for(app, source, false);
    DocBuffer* const buffer = server ? find_buf(app, view_pane(app, view).buffer) : nullptr;
    if (!buffer || !caret_in(buffer->doc, caret))
        return false;
    const std::uint32_t line = line_number(buffer->doc, caret);
    const NodeView node = buffer->doc.get(caret.node);
    if (line == 0 || caret.span >= node.spans.size())
        return false;
    const int column = utf16_caret_column(node, caret);

    // The server must hold the text that the caret refers to, so an unsent change goes out now and
    // does not wait for the pump's delay. The request follows it, in that order, even when both
    // are queued for a server that is not ready.
    LspDoc& doc = open_doc(*server, *buffer, source);
    if (doc.synced_revision != buffer->doc.stamp())
        send_change(*server, doc, *buffer);
    const std::int64_t id = server->next_id++;
    send(*server, lsp::request(id, "textDocument/definition",
                               lsp::position_params(doc.uri, static_cast<int>(line) - 1, column)));
    // The stamp is stored to be compared when the answer comes. The time runs from here, so a
    // server's slow start counts against the answer timeout as well.
    server->pending.push_back({.kind = LspRequest::Definition,
                               .id = id,
                               .slot = view,
                               .buffer_id = buffer->id,
                               .revision = buffer->doc.stamp(),
                               .caret = caret,
                               .path = source.path,
                               .line = line,
                               .sent_at = now_ticks()});
    flash_status(app, (server->ready ? "Asking " : "Starting ") + server->name + " …");
    return true;
}

// An answer may come long after the question. If the view has moved to another buffer, or the
// document's stamp has changed, it is dropped silently and the user is not pulled away.
void on_definition(App& app, LspServer& server, const LspPending& pending, const lsp::Message& answer)
{
    if (!is_view_slot(pending.slot) || view_pane(app, pending.slot).buffer != pending.buffer_id)
        return;
    const DocBuffer* const buffer = find_buf(app, pending.buffer_id);
    if (!buffer || buffer->doc.stamp() != pending.revision)
        return;
    if (const std::string error = answer.error(); !error.empty()) {
        ctags_definition(app, pending.slot, pending.caret, server.name + ": " + error);
        return;
    }
    const std::vector<ServerHit> hits = server_hits(answer);
    if (hits.empty()) {
        ctags_definition(app, pending.slot, pending.caret, server.name + " found none");
        return;
    }
    // Looks for the place where the caret already was when the request was made.
    const auto here = std::ranges::find_if(hits, [&](const ServerHit& hit) {
        return hit.line == static_cast<int>(pending.line) && hit.path == pending.path;
    });
    std::size_t chosen = 0;
    if (here != hits.end()) {
        if (hits.size() == 1) {
            flash_status(app, "This is the definition (" + server.name + ")");
            return;
        }
        // Asking again from one definition goes on to the next and wraps around at the end. With
        // three hits and the caret on the last, index 2, (2 + 1) % 3 gives 0 and the message says
        // "1 of 3".
        chosen = static_cast<std::size_t>(here - hits.begin() + 1) % hits.size();
    }
    const ServerHit& hit = hits[chosen];
    // A jump within the file stays within the buffer as it was opened.
    const bool same_file = hit.path == pending.path && content_file(*buffer) != pending.path;
    const std::string address = same_file ? buffer->path + "#line:" + std::to_string(hit.line)
                                          : line_address(hit.path, static_cast<std::uint32_t>(hit.line));
    if (!navigate_pane(app, pending.slot, address))
        return;
    std::string message = std::filesystem::path(hit.path).filename().string() + ":" +
                          std::to_string(hit.line) + " (" + server.name + ")";
    if (hits.size() > 1)
        message += ", " + std::to_string(chosen + 1) + " of " + std::to_string(hits.size());
    flash_status(app, message);
}

// Works without a server, and is also the fallback for a failed or empty answer, in which case
// `hint` carries what the server said.
bool ctags_definition(App& app, int view, const Caret& caret, const std::string& hint)
{
    if (!is_view_slot(view))
        return false;
    Pane& pane = view_pane(app, view);
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    const Document& doc = doc_of(app, pane);
    if (!buffer || !caret_in(doc, caret))
        return false;

    const std::string& file = content_file(*buffer);
    const std::string name = name_at(doc, caret);
    const TagAnswer answer =
        look_up_tag(app.tags, {.name = name, .file = file, .line = line_number(doc, caret), .hint = hint});
    // Without an address there is nowhere to go, but the message still tells why, and the result
    // follows whether the lookup counts as found.
    if (answer.address.empty()) {
        flash_status(app, answer.message);
        return answer.found;
    }
    if (!navigate_pane(app, view, answer.address))
        return false;
    flash_status(app, answer.message);
    return true;
}

bool go_to_definition(App& app, int view, const Caret& caret)
{
    if (!is_view_slot(view))
        return false;
    const Document& doc = doc_of(app, view_pane(app, view));
    if (!caret_in(doc, caret))
        return false;
    // Checked before either stage, so that no server is started or asked for a caret that stands
    // on no name.
    if (name_at(doc, caret).empty()) {
        flash_status(app, "No name at the caret");
        return false;
    }
    // True means that a request is on its way. The tags file is not tried now, but it may be
    // later, from `on_definition`.
    if (lsp_definition(app, view, caret))
        return true;
    return ctags_definition(app, view, caret, server_hint(app, view));
}

}  // namespace quorvel::app
