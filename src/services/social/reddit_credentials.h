#pragma once

#include <string>

namespace quorvel {

struct RedditCredentials {
    std::string client_id{};
    std::string client_secret{};
};

/// Whether the environment gives both values.
bool reddit_credentials_from_environment();

/// Empty when there is no configuration directory.
std::string reddit_credentials_path();
RedditCredentials load_reddit_credentials();

/// Those of the environment, or else those of the file.
RedditCredentials effective_reddit_credentials();

/// Writes the file, or removes it when both values are empty.
bool save_reddit_credentials(const RedditCredentials& credentials);

}  // namespace quorvel
