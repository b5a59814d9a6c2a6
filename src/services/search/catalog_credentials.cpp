/*
 * Finds, stores and passes on the keys for outside services. A lookup asks the environment first
 * and then a file of name=value lines, which it reads afresh. To be saved, a set of keys can
 * travel as one string with a line per key, parsed back by position. The same character check
 * guards parsing, loading and saving, and it keeps line breaks out of the values, since one would
 * upset both formats.
 */
#include "services/search/catalog_credentials.h"

#include <algorithm>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestCredential = 511;

// Indexed by the number of the CatalogKey, so the rows must keep the order of the enum. Saved
// files hold the first name of a row, so renaming it orphans the value saved under the old name.
constexpr CatalogKeyInfo kKeys[kCatalogKeyCount] = {
    {"igdb_client_id", "QUORVEL_IGDB_CLIENT_ID"},
    {"igdb_access_token", "QUORVEL_IGDB_ACCESS_TOKEN"},
    {"rawg_api_key", "QUORVEL_RAWG_API_KEY"},
    {"tmdb_read_token", "QUORVEL_TMDB_READ_TOKEN"},
    {"tmdb_api_key", "QUORVEL_TMDB_API_KEY"},
    {"discogs_token", "QUORVEL_DISCOGS_TOKEN"},
    {"webxtrend_token", "QUORVEL_WEBXTREND_TOKEN"},
    {"similars_net_key", "QUORVEL_SIMILARS_NET_KEY"},
    {"matrix_homeserver", "QUORVEL_MATRIX_HOMESERVER"},
    {"matrix_access_token", "QUORVEL_MATRIX_ACCESS_TOKEN"},
};

}  // namespace

const CatalogKeyInfo& catalog_key_info(CatalogKey key)
{
    return kKeys[static_cast<std::size_t>(key)];
}

bool valid_catalog_credential(std::string_view text)
{
    // An empty text passes, which lets keys that are not set go through the command and the save.
    return text.size() <= kLongestCredential &&
           std::ranges::all_of(text, [](char c) { return c >= '!' && c <= '~'; });
}

bool catalog_credential_from_environment(CatalogKey key)
{
    return !environment_value(catalog_key_info(key).env_var).empty();
}

std::string effective_catalog_credential(CatalogKey key)
{
    const std::string value = environment_value(catalog_key_info(key).env_var);
    return value.empty() ? load_catalog_credentials().values[static_cast<std::size_t>(key)] : value;
}

std::string catalog_credentials_command(const CatalogCredentials& credentials)
{
    return join(credentials.values, "\n");
}

std::optional<CatalogCredentials> parse_catalog_credentials_command(std::string_view text)
{
    const std::vector<std::string_view> lines = split(text, '\n');
    // Keys that are not set travel as empty lines, so there must be exactly one line per key, ten
    // in all, or positions would no longer match keys.
    if (lines.size() != kCatalogKeyCount || !std::ranges::all_of(lines, valid_catalog_credential))
        return std::nullopt;
    CatalogCredentials credentials;
    std::ranges::copy(lines, credentials.values.begin());
    return credentials;
}

std::string catalog_credentials_path()
{
    return user_path(DirKind::Config, "catalog-credentials.conf");
}

CatalogCredentials load_catalog_credentials()
{
    CatalogCredentials credentials;
    const FileContents file = read_file(catalog_credentials_path());
    for (const std::string_view line : split_lines(file.bytes)) {
        const auto entry = split_once(line, '=');
        // An unfit line is passed over alone, so the other keys still load. If a name occurs
        // twice, the later line wins.
        if (!entry || !valid_catalog_credential(entry->after))
            continue;
        for (std::size_t key = 0; key < kCatalogKeyCount; ++key) {
            if (entry->before == kKeys[key].config_key)
                credentials.values[key] = entry->after;
        }
    }
    return credentials;
}

bool save_catalog_credentials(const CatalogCredentials& credentials)
{
    const std::string path = catalog_credentials_path();
    // Every value is checked before anything is written, so one unfit value leaves the saved file
    // as it was.
    if (no_save() || path.empty() || !std::ranges::all_of(credentials.values, valid_catalog_credential))
        return false;
    // A failed removal still counts as success when there is no file at the path.
    if (credentials.empty())
        return remove_file(path) || !path_exists(path);
    std::string text;
    for (std::size_t key = 0; key < kCatalogKeyCount; ++key) {
        if (!credentials.values[key].empty())
            text += concat({kKeys[key].config_key, "=", credentials.values[key], "\n"});
    }
    return write_file_atomic(path, text, FileAccess::OwnerOnly);
}

}  // namespace quorvel
