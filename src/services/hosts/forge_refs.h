#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// A page of GitHub ("github:OWNER/REPO/SECTION/…") or GitLab ("gitlab:GROUP/PROJECT/-/SECTION/…").
struct ForgeRef {
    enum class Kind {
        Repo,  ///< Without `repo`, the front page of the forge.
        Search,
        About,
        Tree,
        Blob,
        Raw,
        Releases,
        Tags,
        Issues,
        Pulls,
        Issue,
        Pull,
        PullReviews,
        PullFiles,
    };

    bool github = true;
    Kind kind = Kind::Repo;
    std::string repo;
    std::string query;
    std::string path;    ///< Within the repository, decoded.
    std::string ref;     ///< A branch, tag or commit, decoded.
    std::string number;  ///< Of an issue or a pull request.
    /// At most one of these three says which page of a list or thread it is.
    int page = 1;
    std::string after;
    std::string before;

    bool names_path() const { return kind == Kind::Tree || kind == Kind::Blob || kind == Kind::Raw; }
};

/// Whether the text has the scheme of a forge, whatever follows.
bool is_forge_ref(std::string_view text);

std::optional<ForgeRef> parse_forge_ref(std::string_view text);
std::string forge_ref_string(const ForgeRef& ref);

namespace forge {

/// Whether a relative path cannot climb out, and has no control character or backslash.
bool safe_path(std::string_view path);

/// The same, and made only of letters, digits and "-._".
bool safe_repo(std::string_view path);

std::string encoded_path(std::string_view path);

/// The repository and the word of the section, as both the ref and the web address have them.
std::string section_path(const ForgeRef& ref);

}  // namespace forge

}  // namespace quorvel
