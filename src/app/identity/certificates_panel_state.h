#pragma once

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/smallnet/gemini_peer.h"
#include "services/smallnet/gemini_trust.h"

namespace quorvel::app {

/// What this run knows of one Gemini server.
struct GeminiSiteCert {
    std::string host;
    int port = kGeminiDefaultPort;
    std::string fingerprint;   ///< Of the certificate it presented last.
    bool first_visit = false;  ///< Trusted on the first visit of this run, and still the one presented.
    std::optional<GeminiCertDetails> details;
    std::optional<GeminiCertificateChange> change;  ///< A refused certificate that waits for a decision.
    std::string pending_address;                    ///< The page whose fetch the change stopped.
    /// The certificate presented last is the trusted one: a fetch succeeded with it, or the person trusted
    /// it. A refusal kept or a pin forgotten leaves it unknown until the next fetch succeeds.
    bool trusted = false;
};

struct CertificatesPanel {
    std::unordered_map<std::string, GeminiSiteCert> sites;  ///< By site key.
    std::string selected;         ///< The site key of the row whose details are shown.
    std::vector<GeminiPin> pins;  ///< As the store listed them last.
    std::string error;
};

}  // namespace quorvel::app
