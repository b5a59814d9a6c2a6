/*
 * Recognises the addresses of the small protocols and hands a reference to the resolver that
 * matches the scheme of its base.
 */
#include "services/smallnet/resolve_reference.h"

#include "services/smallnet/gopher_address.h"
#include "services/smallnet/smallnet_address.h"

namespace quorvel {

bool is_smallnet_url(std::string_view address)
{
    return is_gemini_url(address) || is_gopher_url(address) || is_spartan_url(address) ||
           is_nex_url(address) || is_finger_url(address);
}

std::string resolve_smallnet_url(std::string_view base, std::string_view reference)
{
    if (is_gemini_url(base))
        return resolve_gemini_url(base, reference);
    if (is_gopher_url(base))
        return resolve_gopher_url(base, reference);
    if (is_spartan_url(base))
        return resolve_spartan_url(base, reference);
    // A Finger base ends here with an empty result, even when the reference is absolute.
    return is_nex_url(base) ? resolve_nex_url(base, reference) : std::string();
}

}  // namespace quorvel
