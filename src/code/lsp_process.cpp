/*
 * Keeps the process layer through which language servers are started: the replacement if one is
 * set, else a built-in one that refuses each launch with a reason.
 */
#include "code/lsp_process.h"

#include <utility>

#include "foundation/failure.h"

namespace quorvel::lsp {
namespace {

class AbsentProcessLayer final : public ProcessLayer {
public:
    bool supported() const override { return false; }
    std::int64_t client_pid() const override { return 0; }
    std::string find_program(std::string_view) const override { return {}; }

    std::shared_ptr<Process> spawn_server(const Launch&, std::string* error) override
    {
        fail(error, "language servers are not available in this build");
        return nullptr;
    }
};

std::shared_ptr<ProcessLayer> g_replacement;

}  // namespace

ProcessLayer& process_layer()
{
    static AbsentProcessLayer absent;
    return g_replacement ? *g_replacement : absent;
}

void use_process_layer(std::shared_ptr<ProcessLayer> replacement)
{
    // This releases the layer held before, so a reference from an earlier `process_layer` call may
    // no longer be valid.
    g_replacement = std::move(replacement);
}

}  // namespace quorvel::lsp
