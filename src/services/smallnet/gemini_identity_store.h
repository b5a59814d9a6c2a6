#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The client certificates that the person presents to Gemini servers, each on the scopes they chose. They
// live in the state directory's "gemini-identities", open to its owner alone. A change made while nothing
// may be saved is kept in memory, and from then on that directory's store stays there for the whole run.
// A store that cannot be read refuses every change until it is mended by hand, so nothing is lost.
// Every function may run on any thread; a failure replaces the text at `error` when one is given.

namespace quorvel {

struct GeminiIdentity {
    std::string sha256;  ///< Of the certificate; unique within a store.
    std::string name;
    std::string created;
    std::string certificate;
    std::string key;                ///< Private and unencrypted.
    std::vector<std::string> uses;  ///< The scopes on which it is presented.
    bool saved = false;             ///< In the file, rather than in memory only.
};

/// The whole text of the file.
std::string gemini_identities_serialize(const std::vector<GeminiIdentity>& identities);

/// The identities of a file's text, in order; nothing at the first fault.
std::optional<std::vector<GeminiIdentity>> gemini_identities_parse(std::string_view text, std::string* error);

/// Empty, with the reason, when the store cannot be read.
std::vector<GeminiIdentity> gemini_identities_list(std::string_view dir, std::string* error);

/// The longest of the identity's scopes that covers the address, the first of equal ones; empty for none.
std::string gemini_identity_scope_for(const GeminiIdentity& identity, std::string_view address);

/// The identity whose covering scope is the most specific, the earlier one of equals; null for none.
const GeminiIdentity* gemini_identity_for(const std::vector<GeminiIdentity>& identities,
                                          std::string_view address);

std::optional<GeminiIdentity> gemini_identity_for_url(std::string_view dir, std::string_view address);

bool gemini_identity_add(std::string_view dir, bool persist, GeminiIdentity identity, std::string* error);
bool gemini_identity_remove(std::string_view dir, bool persist, std::string_view sha256, std::string* error);
bool gemini_identity_rename(std::string_view dir, bool persist, std::string_view sha256,
                            std::string_view name, std::string* error);

/// Presents the identity on the page of the address and below; the scope leaves any other identity.
bool gemini_identity_use(std::string_view dir, bool persist, std::string_view sha256,
                         std::string_view address, std::string* error);

bool gemini_identity_drop_scope(std::string_view dir, bool persist, std::string_view sha256,
                                std::string_view scope, std::string* error);

/// Withdraws every scope of every identity that covers the address.
bool gemini_identity_stop_using(std::string_view dir, bool persist, std::string_view address,
                                std::string* error);

}  // namespace quorvel
