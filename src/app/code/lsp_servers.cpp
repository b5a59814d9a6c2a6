/*
 * Decides which language server belongs to a view's file and starts it on first use. `source_of`
 * reduces the view to a local file and its language; `server_for` turns these into a command and a
 * project root, whose combined key finds the server already there or leads to a new one. Failed
 * servers stay in the same list under their key, so a failure holds for the rest of the run.
 */
#include "app/code/lsp_servers.h"

#include <filesystem>
#include <utility>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "code/file_language.h"
#include "code/lsp_messages.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/version.h"
#include "markup/plain_text.h"

namespace quorvel::app {
namespace {

/// Enough of a file's text to tell an interpreter line.
constexpr std::size_t kSniffBytes = 256;

/// The local file behind a buffer. A stored document would name the file it came from, but this system
/// keeps no record of that.
std::string local_file_of(const DocBuffer& buffer)
{
    const std::string& file = content_file(buffer);
    if (file.empty() || !file_exists(file))
        return {};
    return canonical_or_same(file);
}

void load_conf(App& app)
{
    // The flag is set before the reading, so the configuration is read a single time whatever
    // comes of it.
    if (std::exchange(app.lsp_conf_loaded, true))
        return;
    app.lsp_confs = lsp::read_conf();
}

std::string program_name(const lsp::Command& command)
{
    return command.empty() ? std::string{} : lsp::server_name(command);
}

/// A server that cannot be started is remembered with its reason, which Go to Definition reports.
LspServer* start_server(App& app, LspServer server, const lsp::Command& command)
{
    std::string error;
    server.process =
        lsp::process_layer().spawn_server({command, server.root, lsp::server_log_path(command)}, &error);
    if (!server.process) {
        server.failed = true;
        server.error = std::move(error);
        app.lsp_servers.push_back(std::move(server));
        return nullptr;
    }
    // The first id of a new server, 1, goes to "initialize", and `on_response` recognises the
    // answer by it.
    server.init_id = server.next_id++;
    // Sent straight to the process: `send` would queue it until the server is ready, which it
    // becomes by answering this very message.
    server.process->send(lsp::request(
        server.init_id, "initialize",
        lsp::initialize_params(lsp::process_layer().client_pid(), file_url(server.root), version_string())));
    app.lsp_servers.push_back(std::move(server));
    // Points into the vector, so it holds until another server is added.
    return &app.lsp_servers.back();
}

}  // namespace

LspSource source_of(App& app, int view)
{
    if (!is_view_slot(view))
        return {};
    const Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    // The pane may show a document other than the buffer's own, and positions in that one would
    // not fit the file.
    if (!buffer || &doc_of(app, pane) != &buffer->doc)
        return {};
    const std::string path = local_file_of(*buffer);
    if (path.empty())
        return {};
    std::string language = source_language(path, {});
    // The name is tried first, since it costs no text. Otherwise the start of the text decides: at
    // most 256 bytes, while a text of 100 bytes keeps its length.
    if (language.empty()) {
        std::string head = serialize_plain_text(buffer->doc);
        head.resize(std::min(head.size(), kSniffBytes));
        language = source_language(path, head);
    }
    if (language.empty() || lsp::language_id(language).empty())
        return {};
    return {content_file(*buffer), path, std::move(language)};
}

LspServer* server_for(App& app, const LspSource& source, bool require_root)
{
    if (!lsp::process_layer().supported())
        return nullptr;
    load_conf(app);
    const lsp::Command command = lsp::server_command(source.language, app.lsp_confs);
    if (command.empty())
        return nullptr;
    bool found = false;
    std::string root = lsp::project_root(source.path, &found);
    const std::string key = lsp::server_key(command, root);
    // A failed server gives null here and is not started again. The match comes before the
    // `require_root` test, so a server already running for a lone file is still found.
    for (LspServer& server : app.lsp_servers)
        if (server.key == key)
            return server.failed ? nullptr : &server;
    if (require_root && !found)
        return nullptr;
    return start_server(app, {.key = key, .name = program_name(command), .root = std::move(root)}, command);
}

std::string lsp_server_name(App& app, int view)
{
    const LspSource source = source_of(app, view);
    if (source.path.empty())
        return {};
    // Names the server without starting it, and loads the configuration itself because
    // `server_for` may not have run yet.
    load_conf(app);
    return program_name(lsp::server_command(source.language, app.lsp_confs));
}

}  // namespace quorvel::app
