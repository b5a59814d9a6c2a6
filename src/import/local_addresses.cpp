#include "import/local_addresses.h"

#include "foundation/paths.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"

namespace quorvel {

std::string address_off_this_machine(std::string_view address, std::string_view base)
{
    if (address.empty() || address.starts_with('#'))
        return std::string(address);
    std::string resolved = resolve_url(base, address);
    if (starts_with_any_ci(resolved, {"file:", "/", "\\", "~"}) || looks_like_local_path(resolved))
        resolved.clear();
    return resolved;
}

}  // namespace quorvel
