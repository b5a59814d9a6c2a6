#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The person's own keys to the services that need one. An environment variable overrides a saved value.

namespace quorvel {

enum class CatalogKey : std::uint8_t {
    IgdbClientId,
    IgdbAccessToken,
    RawgApiKey,
    TmdbReadToken,
    TmdbApiKey,
    DiscogsToken,
    WebxtrendToken,
    SimilarsNetKey,
    MatrixHomeserver,
    MatrixAccessToken,
};

inline constexpr std::size_t kCatalogKeyCount = static_cast<std::size_t>(CatalogKey::MatrixAccessToken) + 1;

struct CatalogKeyInfo {
    const char* config_key;
    const char* env_var;
};

const CatalogKeyInfo& catalog_key_info(CatalogKey key);

struct CatalogCredentials {
    std::array<std::string, kCatalogKeyCount> values{};  ///< By key; empty when not set.

    bool empty() const { return values == decltype(values){}; }
};

/// At most 511 printable ASCII characters, and no blank.
bool valid_catalog_credential(std::string_view text);

bool catalog_credential_from_environment(CatalogKey key);

/// The value to use. Reads the file each time.
std::string effective_catalog_credential(CatalogKey key);

/// The values, one to a line, as the argument of the command that saves them.
std::string catalog_credentials_command(const CatalogCredentials& credentials);
std::optional<CatalogCredentials> parse_catalog_credentials_command(std::string_view text);

/// Empty when there is no configuration directory.
std::string catalog_credentials_path();
CatalogCredentials load_catalog_credentials();

/// Writes the file, or removes it when nothing is set.
bool save_catalog_credentials(const CatalogCredentials& credentials);

}  // namespace quorvel
