#pragma once

#include <string>
#include <string_view>
#include <vector>

// Gemini servers are trusted on first use: the fingerprint of the first certificate a server presents is
// pinned, and a later, different one is refused until the person approves it. Pins live in the state
// directory's "gemini-known-hosts" when `persist` allows it, and otherwise for the running program only.
// Fingerprints are SHA-256, as 64 lower-case hexadecimal digits. Every operation may run on any thread.

namespace quorvel {

inline constexpr int kGeminiDefaultPort = 1965;

/// One pinned server.
struct GeminiPin {
    std::string host;  ///< Its ASCII letters lowered.
    int port = kGeminiDefaultPort;
    std::string fingerprint;
    bool saved = false;  ///< In the file, rather than for this run only.
};

/// A certificate that differs from the pin in force.
struct GeminiCertificateChange {
    std::string host;
    int port = kGeminiDefaultPort;
    std::string pinned;
    std::string presented;
};

/// A certificate met on first contact, held for the person's approval.
struct GeminiCertificateFirstUse {
    std::string host;
    int port = kGeminiDefaultPort;
    std::string fingerprint;
};

/// Whether a connection may go on. A changed certificate fills `change`; a first contact fills `first_use`
/// when one is given, and is otherwise trusted at once. Both records are reset first.
bool gemini_tofu_check(std::string_view dir, bool persist, std::string_view host, int port,
                       std::string_view fingerprint, std::string* error, GeminiCertificateChange* change,
                       GeminiCertificateFirstUse* first_use);

/// Trusts a first-contact certificate; true also when it is already the pin.
bool gemini_tofu_approve_first_use(std::string_view dir, bool persist,
                                   const GeminiCertificateFirstUse& first_use, std::string* error);

/// Makes the presented certificate of a change the pin in force, unless the pin moved since.
bool gemini_tofu_replace(std::string_view dir, bool persist, const GeminiCertificateChange& change,
                         std::string* error);

/// Drops every pin of a server; true also when it had none.
bool gemini_tofu_forget(std::string_view dir, bool persist, std::string_view host, int port,
                        std::string* error);

/// The pins in force, saved and for this run, in the order of their keys. A file that cannot be read leaves
/// its reason in `error` and its pins out.
std::vector<GeminiPin> gemini_tofu_list(std::string_view dir, std::string* error);

}  // namespace quorvel
