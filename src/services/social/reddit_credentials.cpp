/*
 * Finds the Reddit client id and secret in two environment variables or in a small configuration
 * file, and writes that file. The file holds one "key=value" line for each value, which
 * is_clean_value protects by refusing line breaks before anything is written. Callers that want
 * the values in force use effective_reddit_credentials, as load_reddit_credentials reads the file
 * alone.
 */
#include "services/social/reddit_credentials.h"

#include <algorithm>
#include <string_view>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestValue = 255;
constexpr std::string_view kIdKey = "client_id=";
constexpr std::string_view kSecretKey = "client_secret=";

/// Printable, without blanks, and of a length that the file can hold on one line.
bool is_clean_value(std::string_view value)
{
    // The cast keeps bytes above 127 from comparing as negative, so UTF-8 text passes. An empty
    // value passes too, which lets the save function go on to remove the file.
    return value.size() <= kLongestValue && std::ranges::all_of(value, [](char c) {
               const auto byte = static_cast<unsigned char>(c);
               return byte > 32 && byte != 127;
           });
}

}  // namespace

bool reddit_credentials_from_environment()
{
    return !environment_value("QUORVEL_REDDIT_CLIENT_ID").empty() &&
           !environment_value("QUORVEL_REDDIT_CLIENT_SECRET").empty();
}

std::string reddit_credentials_path()
{
    return user_path(DirKind::Config, "reddit.conf");
}

RedditCredentials load_reddit_credentials()
{
    RedditCredentials credentials;
    const std::string path = reddit_credentials_path();
    const FileContents file = path.empty() ? FileContents{} : read_file(path);
    // The view points into the bytes of `file`, which must outlive the loop. Other lines are
    // ignored, and of repeated keys the last one wins.
    std::string_view text = file.bytes;
    while (!text.empty()) {
        std::string_view line = take_line(text);
        consume_suffix(line, "\r");
        if (consume_prefix(line, kIdKey))
            credentials.client_id = line;
        else if (consume_prefix(line, kSecretKey))
            credentials.client_secret = line;
    }
    return credentials;
}

RedditCredentials effective_reddit_credentials()
{
    // The environment counts only as a pair, and the two sources are never mixed.
    if (reddit_credentials_from_environment())
        return {environment_value("QUORVEL_REDDIT_CLIENT_ID"),
                environment_value("QUORVEL_REDDIT_CLIENT_SECRET")};
    return load_reddit_credentials();
}

bool save_reddit_credentials(const RedditCredentials& credentials)
{
    const auto& [id, secret] = credentials;
    // Half a pair is refused: both values are set, or both are empty.
    if (no_save() || !is_clean_value(id) || !is_clean_value(secret) || id.empty() != secret.empty())
        return false;
    const std::string path = reddit_credentials_path();
    if (path.empty())
        return false;
    // Success means that the file is gone, so it is also reported when there was none to remove.
    if (id.empty())
        return remove_file(path) || !path_exists(path);
    // The secret is closed to other users from the moment its file exists.
    return write_file_atomic(path, concat({kIdKey, id, "\n", kSecretKey, secret, "\n"}),
                             FileAccess::OwnerOnly);
}

}  // namespace quorvel
