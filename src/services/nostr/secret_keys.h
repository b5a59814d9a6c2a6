#pragma once

#include <optional>
#include <string>
#include <string_view>

// A secret key travels as 64 hexadecimal digits; people see it as an nsec (NIP-19) or, encrypted under
// a password, an ncryptsec (NIP-49). What needs secp256k1 is here too, and answers that this build has
// none: nothing can be signed, derived or encrypted.

namespace quorvel {

/// The nsec of a secret key; empty unless it is 64 hexadecimal digits.
std::string nostr_nsec(std::string_view secret_key);

/// The secret key of an nsec, in lower case. A leading "nostr:" and surrounding blanks are allowed.
std::optional<std::string> nostr_decode_nsec(std::string_view text);

/// Whether the text is to be read as an ncryptsec; no checksum is checked.
bool is_ncryptsec(std::string_view text);

/// The secret key that a password opens. The reason for a failure replaces `error`, when given.
std::optional<std::string> nostr_ncryptsec_decrypt(std::string_view text, std::string_view password,
                                                   std::string* error = nullptr);

/// The ncryptsec of a secret key under a password; empty when it cannot be made, as always here.
std::string nostr_ncryptsec_encrypt(std::string_view secret_key, std::string_view password, int log_n,
                                    int key_security);

/// Whether events can be signed and keys derived.
bool nostr_signing_available();

/// A fresh random secret key; empty when none can be made.
std::string nostr_generate_secret();

/// The x-only public key of a secret key, in lower case; empty when it cannot be derived.
std::string nostr_pubkey_of(std::string_view secret_key);

/// A BIP-340 signature; empty when none can be made.
std::string nostr_sign_bip340(std::string_view secret_key, std::string_view message, std::string_view aux);

/// Overwrites the text with zeros and empties it. The store survives optimisation.
void nostr_wipe(std::string& text);

}  // namespace quorvel
