#pragma once

#include <optional>
#include <string>
#include <string_view>

// What a Gemini transport reports of the server it reached. No transport is built in, so nothing fills
// these yet; the certificates panel and the error pages read them.

namespace quorvel {

/// What a server's certificate says, as the transport formats it.
struct GeminiCertDetails {
    std::string subject;
    std::string issuer;
    std::string valid_from;
    std::string valid_until;
    bool names_match = false;  ///< Subject and issuer are the same name.
    bool signature_ok = false;
    bool signature_checked = false;  ///< Whether the self-signature could be verified at all.
};

struct GeminiPeer {
    std::string host;
    int port = 0;
    std::string fingerprint;   ///< Of the certificate it presented.
    bool first_visit = false;  ///< This fetch trusted the certificate on first contact.
    std::optional<GeminiCertDetails> details;
};

/// Whether the certificate signs itself: "Yes (self-signature verified)", "No", or one of two unknowns.
std::string_view gemini_self_signed_text(const GeminiCertDetails& details);

}  // namespace quorvel
