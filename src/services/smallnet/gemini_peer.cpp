/*
 * Words the result so that a verified signature outranks matching names, which alone leave the
 * answer at unknown.
 */
#include "services/smallnet/gemini_peer.h"

namespace quorvel {

std::string_view gemini_self_signed_text(const GeminiCertDetails& details)
{
    if (details.signature_checked)
        return details.signature_ok ? "Yes (self-signature verified)" : "No";
    return details.names_match ? "Unknown (subject and issuer match; signature not verified)" : "Unknown";
}

}  // namespace quorvel
