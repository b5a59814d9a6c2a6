#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "code/lsp_config.h"
#include "code/lsp_process.h"
#include "code/tag_lookup.h"

namespace quorvel::app {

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
};

/// What Go to Definition and the language servers keep between uses.
struct CodeState {
    TagsCache tags;
    std::vector<lsp::ServerConf> lsp_confs;
    bool lsp_conf_loaded = false;  ///< "lsp.conf" is read once a run.
    std::vector<LspServer> lsp_servers;
};

}  // namespace quorvel::app
