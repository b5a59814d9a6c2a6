#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// How to fetch one file of a repository.
struct GitBlob {
    std::string url;
    std::string name;
    std::string_view header;  ///< A whole line that the request must carry, or nothing.
};

/// Whether the text has the scheme "git:", whatever follows.
bool is_git_ref(std::string_view text);

/// Reads "git:HOST/REPOSITORY?path=…&ref=…" or "…?blob=ID". The host is GitHub's, GitLab's or "radicle".
std::optional<GitBlob> parse_git_ref(std::string_view text);

}  // namespace quorvel
