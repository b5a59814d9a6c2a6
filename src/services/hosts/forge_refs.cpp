/*
 * Reads the refs of GitHub and GitLab pages into ForgeRef and writes them back as text. Reading
 * strips the scheme, takes the query and then the path, and gives a result only if every part and
 * their combination are acceptable. One table of sections serves both directions, so a word is
 * read and written alike. The helpers in the `forge` namespace check and encode paths for the code
 * that builds web addresses.
 */
#include "services/hosts/forge_refs.h"

#include <algorithm>
#include <limits>

#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

using Kind = ForgeRef::Kind;
using namespace forge;

// Ties a kind to its word in the path. Several kinds may share a word: the reader gets the first
// row and read_number refines it, while the writer looks rows up by kind.
struct Section {
    Kind kind;
    std::string_view github_word;
    // A row that gives one word uses it for both forges.
    std::string_view gitlab_word = github_word;

    std::string_view word(const ForgeRef& ref) const { return ref.github ? github_word : gitlab_word; }
};

/// The reader takes the first row with its word.
constexpr Section kSections[] = {
    {Kind::Repo, ""},
    {Kind::About, "about"},
    {Kind::Tree, "tree"},
    {Kind::Blob, "blob"},
    {Kind::Raw, "raw"},
    {Kind::Releases, "releases"},
    {Kind::Tags, "tags"},
    {Kind::Issues, "issues"},
    {Kind::Issue, "issues"},
    {Kind::Pulls, "pulls", "merge_requests"},
    {Kind::Pull, "pull", "merge_requests"},
    {Kind::PullReviews, "pull", "merge_requests"},
    {Kind::PullFiles, "pull", "merge_requests"},
    {Kind::Search, ""},
};

// Cursors are opaque, so only their length and alphabet are checked.
bool is_cursor(std::string_view text)
{
    constexpr std::size_t kLongest = 512;
    return text.size() <= kLongest &&
           consists_of(text, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "_-/+="); });
}

// Returning false rejects the whole ref. An unknown name is accepted and dropped, and a repeated
// one overwrites the earlier value.
bool read_parameter(ForgeRef& ref, const QueryField& field)
{
    const std::string value = percent_decode(field.value);
    // Branch names may contain slashes, so the value is held to the rules for a path.
    if (field.name == "ref")
        return safe_path(ref.ref = value);
    if (field.name == "after")
        return is_cursor(ref.after = value);
    if (field.name == "before")
        return is_cursor(ref.before = value);
    if (field.name == "page") {
        // A value that is no number becomes 0 and fails the range check. The largest int is
        // excluded too, so adding one to a page cannot overflow.
        ref.page = parse_digits(field.value).value_or(0);
        return ref.page >= 1 && ref.page < std::numeric_limits<int>::max();
    }
    if (field.name == "q" && ref.kind == Kind::Search)
        ref.query = trimmed(value);
    return true;
}

/// Removes the repository, and what parts it from the section.
std::string_view take_repo(std::string_view& path, bool github)
{
    // For GitHub the repository ends at the second slash: "a/b/issues/5" splits into "a/b" and
    // "issues/5". If there is no slash, the inner result wraps round to 0 and the outer search
    // finds none either. GitLab groups can nest, so "/-/" marks the end there, and its three
    // characters are skipped.
    const std::size_t end = github ? path.find('/', path.find('/') + 1) : path.find("/-/");
    const std::string_view repo = path.substr(0, end);
    path = end == path.npos ? "" : path.substr(end + (github ? 1 : 3));
    return repo;
}

bool read_number(ForgeRef& ref, std::string_view rest)
{
    // Taken before the kind is overwritten. Only the word "pull" leads to Kind::Pull here;
    // "merge_requests" finds the row of Pulls first, so tabs are refused for GitLab.
    const bool has_tabs = ref.kind == Kind::Pull;
    ref.kind = ref.kind == Kind::Issues ? Kind::Issue : Kind::Pull;
    ref.number = take_until(rest, '/');
    if (has_tabs && is_one_of(rest, {"reviews", "files"}))
        ref.kind = rest == "files" ? Kind::PullFiles : Kind::PullReviews;
    else if (!rest.empty())
        return false;
    // No leading zero, so each number has one spelling and 0 is excluded.
    return all_digits(ref.number) && !ref.number.starts_with('0');
}

// An empty section word finds the row of Repo, which comes before that of Search. A repository
// needs at least an owner and a name, hence the slash.
bool read_repo_page(ForgeRef& ref, std::string_view path)
{
    ref.repo = take_repo(path, ref.github);
    const std::string_view word = take_until(path, '/');
    const Section* section =
        std::ranges::find_if(kSections, [&](const Section& s) { return s.word(ref) == word; });
    if (!contains(ref.repo, '/') || !safe_repo(ref.repo) || section == std::end(kSections))
        return false;

    ref.kind = section->kind;
    if (ref.names_path()) {
        // Decoded before the check, so that an encoded ".." is caught as well. An empty path is
        // valid only for a tree, where it means the root.
        ref.path = percent_decode(path);
        return safe_path(ref.path) || (ref.kind == Kind::Tree && path.empty());
    }
    // "issues" alone is a list, but "issues/5" is one issue. Kind::Pull always needs its number.
    const bool is_list = ref.kind == Kind::Issues || ref.kind == Kind::Pulls;
    if (ref.kind == Kind::Pull || (is_list && !path.empty()))
        return read_number(ref, path);
    return path.empty();
}

// GitLab threads and releases are paged by one cursor, with the page left at 1. Everything else is
// paged by number and takes no cursor, and About has a single page.
bool paging_fits(const ForgeRef& ref)
{
    const bool by_cursor =
        !ref.github && (ref.kind == Kind::Issue || ref.kind == Kind::Pull || ref.kind == Kind::Releases);
    if (by_cursor)
        return ref.page == 1 && (ref.after.empty() || ref.before.empty());
    return ref.after.empty() && ref.before.empty() && (ref.kind != Kind::About || ref.page == 1);
}

bool search_fits(const ForgeRef& ref)
{
    return !ref.query.empty() && ref.ref.empty() && is_valid_utf8(ref.query) &&
           std::ranges::none_of(ref.query, is_ascii_control);
}

}  // namespace

bool is_forge_ref(std::string_view text)
{
    return starts_with_any_ci(text, {"github:", "gitlab:"});
}

std::optional<ForgeRef> parse_forge_ref(std::string_view text)
{
    if (!is_forge_ref(text))
        return std::nullopt;
    ForgeRef ref{.github = equals_ci(take_until(text, ':'), "github")};
    text = without_fragment(text);
    std::string_view path = take_until(text, '?');
    consume_prefix(path, "/");
    consume_suffix(path, "/");
    // Set before the parameters are read, since "q" is kept only for a search.
    if (path == "search")
        ref.kind = Kind::Search;

    // Reading the parameters fills `ref` as a side effect and stops at the first bad one. An empty
    // path is the front page of the forge.
    const bool valid =
        std::ranges::all_of(query_fields(text),
                            [&](const QueryField& field) { return read_parameter(ref, field); }) &&
        (ref.kind == Kind::Search ? search_fits(ref) : path.empty() || read_repo_page(ref, path));
    return valid && paging_fits(ref) ? std::optional(ref) : std::nullopt;
}

// Empty parts are left out together with their separators, page 1 is not written, and the keys
// have a fixed order. Files of pull request 12 in "a/b" give "github:a/b/pull/12/files".
std::string forge_ref_string(const ForgeRef& ref)
{
    std::string text =
        (ref.github ? "github:" : "gitlab:") + (ref.kind == Kind::Search ? "search" : section_path(ref));
    append_separated(text, "/", encoded_path(ref.path));
    append_separated(text, "/", ref.number);
    append_separated(text, "/",
                     ref.kind == Kind::PullReviews ? "reviews"
                     : ref.kind == Kind::PullFiles ? "files"
                                                   : "");

    std::string keys;
    const auto add = [&keys](std::string_view key, std::string_view value) {
        if (!value.empty())
            append_separated(keys, "&", concat({key, "=", percent_encode_component(value)}));
    };
    add("q", ref.query);
    add("ref", ref.ref);
    add("page", ref.page > 1 ? std::to_string(ref.page) : "");
    add("after", ref.after);
    add("before", ref.before);
    append_separated(text, "?", keys);
    return text;
}

bool forge::safe_path(std::string_view path)
{
    return consists_of(path, [](char c) { return !is_ascii_control(c) && c != '\\'; }) &&
           std::ranges::none_of(split(path, '/'), [](std::string_view segment) {
               // An empty segment rules out "/a", "a//b" and the empty path.
               return is_one_of(segment, {"", ".", ".."});
           });
}

bool forge::safe_repo(std::string_view path)
{
    return safe_path(path) &&
           consists_of(path, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-._/"); });
}

// Slashes stay as they are and the rest is encoded: "a b/c" becomes "a%20b/c".
std::string forge::encoded_path(std::string_view path)
{
    return percent_encode_component(trimmed(path, "/"), "/");
}

std::string forge::section_path(const ForgeRef& ref)
{
    std::string path = ref.repo;
    // The result of the search is used unchecked, which holds because every kind has a row; a new
    // kind needs one too. The empty word of Repo adds nothing, leaving just the repository.
    append_separated(path, ref.github ? "/" : "/-/",
                     std::ranges::find(kSections, ref.kind, &Section::kind)->word(ref));
    return path;
}

}  // namespace quorvel
