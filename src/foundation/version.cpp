/*
 * Holds the compiled-in version text and builds from it a User-Agent that names the purpose and
 * the project's address.
 */
#include "foundation/version.h"

#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kProjectAddress = "https://pellivant.example/quorvel";

}  // namespace

std::string_view version_string()
{
    return QUORVEL_VERSION;
}

std::string user_agent(std::string_view suffix)
{
    return concat({"quorvel/", version_string(), " (", suffix, "; +", kProjectAddress, ")"});
}

}  // namespace quorvel
