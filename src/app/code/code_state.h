#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "code/code_token.h"
#include "code/lsp_config.h"
#include "code/lsp_process.h"
#include "code/tag_lookup.h"
#include "document/caret.h"

namespace quorvel::app {

/// A document that a server has open. `revision` counts are the stamps of the buffer's document.
struct LspDoc {
    BufferId buffer_id = kNoBuffer;
    std::string file;  ///< The buffer's content file when it was opened.
    std::string path;
    std::string uri;
    std::int64_t version = 1;
    std::uint64_t synced_revision = 0;
    Ticks changed_at = 0;  ///< When a change that is not sent yet was first seen; 0 for none.
    std::int64_t tokens_version = 0;
};

enum class LspRequest : std::uint8_t { Definition, SemanticTokens };

/// A request that waits for its answer.
struct LspPending {
    LspRequest kind = LspRequest::Definition;
    std::int64_t id = 0;
    int slot = kNoView;
    BufferId buffer_id = kNoBuffer;
    std::uint64_t revision = 0;
    Caret caret{};
    std::string path;
    std::uint32_t line = 0;
    Ticks sent_at = 0;
};

/// What a view showed when the pump last looked at it.
struct LspSeen {
    BufferId buffer = kNoBuffer;
    std::string file;
};

/// A language server of this run, running or failed. A failed one is not started again.
struct LspServer {
    std::string key;   ///< Its command and project, as `lsp::server_key` writes them.
    std::string name;  ///< The file name of its program.
    std::string root;
    std::shared_ptr<lsp::Process> process;
    bool ready = false;   ///< It has answered "initialize".
    bool failed = false;  ///< With the reason in `error`.
    std::string error;
    std::int64_t next_id = 1;
    std::int64_t init_id = 0;
    std::vector<CodeToken> legend;
    std::vector<std::string> queue;  ///< Held until the server is ready.
    std::vector<LspDoc> docs;
    std::vector<LspPending> pending;
};

/// What Go to Definition and the language servers keep between uses.
struct CodeState {
    TagsCache tags;
    std::vector<lsp::ServerConf> lsp_confs;
    bool lsp_conf_loaded = false;  ///< "lsp.conf" is read once a run.
    std::vector<LspServer> lsp_servers;
    std::array<LspSeen, kViewCount> lsp_seen{};
};

}  // namespace quorvel::app
