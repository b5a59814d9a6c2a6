#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/lsp_config.h"

// The one seam to language-server processes, as in `process_layer().spawn_server(launch, &error)`. The
// program ships with a layer that starts none. For the main thread only.

namespace quorvel::lsp {

/// A server that was started. Destroying it ends the server.
class Process {
public:
    virtual ~Process() = default;

    /// Writes one message, given as JSON text.
    virtual void send(std::string message) = 0;

    /// The messages that have arrived whole since the last call, in order. Never waits.
    virtual std::vector<std::string> receive() = 0;

    /// False, with the reason, once the server has stopped.
    virtual bool running(std::string* error) const = 0;
};

struct Launch {
    Command command;
    std::string root;  ///< The directory of the project.
    std::string log;   ///< The file for the server's diagnostics; empty for none.
};

class ProcessLayer {
public:
    virtual ~ProcessLayer() = default;

    /// Whether servers can be started at all.
    virtual bool supported() const = 0;

    /// The id of this program's own process; 0 when it is not known.
    virtual std::int64_t client_pid() const = 0;

    /// The full path of an executable of that name; empty for none.
    virtual std::string find_program(std::string_view name) const = 0;

    /// Null, with the reason, when the server cannot be started.
    virtual std::shared_ptr<Process> spawn_server(const Launch& launch, std::string* error) = 0;
};

/// The layer in use.
ProcessLayer& process_layer();

/// Puts a layer in place; null goes back to starting nothing.
void use_process_layer(std::shared_ptr<ProcessLayer> replacement);

}  // namespace quorvel::lsp
