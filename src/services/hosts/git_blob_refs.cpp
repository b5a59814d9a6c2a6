/*
 * Reads "git:" refs, which name a file or an object in a git repository, and works out the address
 * to fetch it from, a file name and, where needed, a request header. The text is split into host,
 * repository and keys, and the host decides which function judges the combination of keys. Any
 * unknown, repeated or unfitting part means no result.
 */
#include "services/hosts/git_blob_refs.h"

#include <algorithm>

#include "foundation/http_url.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"
#include "services/hosts/forge_web_addresses.h"

namespace quorvel {
namespace {

using namespace forge;

// An empty field means that the key was not given.
struct Keys {
    std::string path;
    std::string ref;
    std::string blob;
};

std::optional<Keys> read_keys(std::string_view query)
{
    Keys keys;
    while (!query.empty()) {
        std::string_view value = take_until(query, '&');
        const std::string_view name = take_until(value, '=');
        std::string* field = name == "path"   ? &keys.path
                             : name == "ref"  ? &keys.ref
                             : name == "blob" ? &keys.blob
                                              : nullptr;
        // The value is decoded before it is checked. safe_path refuses an empty value, so a field
        // once read is never empty, and a filled field here means a repeated key.
        if (!field || !field->empty() || !safe_path(*field = percent_decode(value)))
            return std::nullopt;
    }
    return keys;
}

// Full SHA-1 ids only; abbreviated ones are refused.
bool is_object_id(std::string_view text)
{
    return text.size() == 40 && consists_of(text, is_hex_digit);
}

std::optional<GitBlob> on_forge(bool github, std::string_view repo, const Keys& keys)
{
    // Clone addresses often end in ".git", which is not part of the name in the addresses built
    // here.
    consume_suffix(repo, ".git");
    // GitHub has exactly one slash, between owner and name, while GitLab may have more for nested
    // groups.
    const auto slashes = std::ranges::count(repo, '/');
    if (!safe_repo(repo) || slashes == 0 || (github && slashes > 1))
        return std::nullopt;

    const ForgeRef file{.github = github,
                        .kind = ForgeRef::Kind::Raw,
                        .repo = std::string(repo),
                        .path = keys.path,
                        .ref = keys.ref};
    // A path may come with or without a ref; without one, forge_raw_url falls back to HEAD.
    if (keys.blob.empty() && !keys.path.empty())
        return GitBlob{forge_raw_url(file), forge_filename(file)};
    // An object id already fixes the content, so neither path nor ref may accompany it.
    if (!is_object_id(keys.blob) || !keys.path.empty() || !keys.ref.empty())
        return std::nullopt;
    const std::string id = ascii_lower(keys.blob);
    // GitHub answers this address with JSON unless the header asks for the raw bytes; GitLab has a
    // separate address for them.
    if (github)
        return GitBlob{api_base(file) + "/git/blobs/" + id, id,
                       "Accept: application/vnd.github.raw+json\r\n"};
    return GitBlob{api_base(file) + "/repository/blobs/" + id + "/raw", id};
}

std::optional<GitBlob> on_radicle(std::string_view repo, const Keys& keys)
{
    // Base58 leaves out four characters that are easily confused.
    const auto is_base58 = [](char c) { return is_ascii_alnum(c) && !is_one_of(c, "0OIl"); };
    // Takes the seed's host off the front, so that `repo` holds only the repository id afterwards.
    const std::string seed = concat({"https://", take_until(repo, '/'), "/"});
    // The ref must be a full commit id here, not a branch, and a path is required.
    if (!parse_http_url(seed) || !consists_of(strip_prefix(repo, "rad:z").value_or(""), is_base58) ||
        !is_object_id(keys.ref) || keys.path.empty() || !keys.blob.empty())
        return std::nullopt;
    return GitBlob{concat({seed, "raw/", repo, "/", keys.ref, "/", encoded_path(keys.path)}),
                   std::string(after_last(keys.path, '/'))};
}

}  // namespace

bool is_git_ref(std::string_view text)
{
    return starts_with_ci(text, "git:");
}

std::optional<GitBlob> parse_git_ref(std::string_view text)
{
    if (!consume_prefix_ci(text, "git:"))
        return std::nullopt;
    text = without_fragment(text);
    std::string_view repo = take_until(text, '?');
    // Leaves the rest in `repo`: for "radicle" that is the seed followed by the repository id,
    // otherwise the path of the repository.
    const std::string_view host = take_until(repo, '/');
    const auto keys = read_keys(text);
    if (keys && is_one_of(host, {hosts::kGitHub, hosts::kGitLab}))
        return on_forge(host == hosts::kGitHub, repo, *keys);
    return keys && host == "radicle" ? on_radicle(repo, *keys) : std::nullopt;
}

}  // namespace quorvel
