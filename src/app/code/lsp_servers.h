#pragma once

#include <string>

// Which language server serves the file that a view shows, started when first needed.

namespace quorvel::app {

struct App;
struct LspServer;

/// A local source file of a view, in a language that a server could serve.
struct LspSource {
    std::string file;  ///< The file that holds the buffer's text.
    std::string path;  ///< Its canonical path; empty when the view shows no such file.
    std::string language;
};

LspSource source_of(App& app, int view);

/// The server for a source, started if need be; null when there is none or it failed. With `require_root`
/// a file outside any project starts none.
LspServer* server_for(App& app, const LspSource& source, bool require_root);

/// The name of the server that the view's file would be served by; empty for none.
std::string lsp_server_name(App& app, int view);

}  // namespace quorvel::app
