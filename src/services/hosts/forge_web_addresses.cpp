/*
 * Translates between forge refs and web addresses, and derives from a ref the page above it, the
 * address of a file's bytes and the bar of links. An address from the web is first rearranged into
 * the shape of a ref, then parsed and written again, so it meets the same rules as a typed ref.
 * The outgoing functions rely on a ForgeRef that is already valid and build on section_path and
 * the encoders next to the parser.
 */
#include "services/hosts/forge_web_addresses.h"

#include <algorithm>
#include <initializer_list>

#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "services/common/hosts.h"

namespace quorvel {
namespace {

using Kind = ForgeRef::Kind;
using namespace forge;

// The slash at the end belongs to the prefix that forge_ref_from_web looks for, so a longer host
// name that merely begins the same does not match.
std::string web_root(bool github)
{
    return concat({"https://", github ? hosts::kGitHub : hosts::kGitLab, "/"});
}

// HEAD stands for the default branch when none is named. A slash within a branch is encoded, so
// the branch stays one segment.
std::string encoded_ref(const ForgeRef& ref)
{
    return ref.ref.empty() ? "HEAD" : percent_encode_component(ref.ref);
}

/// The web puts the branch into the path, right after the section; a ref has it as a key.
std::string with_branch_as_key(std::string_view path, bool github)
{
    // For GitHub the section is the third segment: "a/b/tree/main/src" becomes
    // "a/b/tree/src?ref=main". For GitLab it follows the "-"; without one the index lies past the
    // end and the path is returned unchanged.
    auto segments = split(path, '/');
    const auto dash = std::ranges::find(segments, "-");
    const std::size_t section = github ? 2 : static_cast<std::size_t>(dash - segments.begin()) + 1;
    if (section >= segments.size() || !is_one_of(segments[section], {"tree", "blob", "raw"}))
        return std::string(path);
    // A section without a branch has no counterpart, and the caller takes the empty text as no
    // ref.
    if (section + 1 == segments.size())
        return {};
    // Taken before the erase, which moves the later segments down.
    const std::string_view branch = segments[section + 1];
    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(section) + 1);
    // HEAD is dropped, since a ref without the key means the same. The branch is still in its
    // encoded form, and only a bare "&" would end the key early.
    return join(segments, "/") + (branch == "HEAD" ? "" : "?ref=" + replace_all(branch, "&", "%26"));
}

}  // namespace

std::string forge_web_url(const ForgeRef& ref)
{
    std::string url = web_root(ref.github);
    if (ref.kind == Kind::Search)
        return url + (ref.github ? "search?type=repositories&q=" : "explore/projects?name=") +
               percent_encode_component(ref.query);
    // About has no address of its own on the web, so the repository's page is used.
    url += ref.kind == Kind::About ? ref.repo : section_path(ref);
    // A file needs the branch between section and path, as in "a/b/blob/HEAD/src/x.c"; other pages
    // have their number there. The reviews of a pull request get the same address as the pull
    // request.
    append_separated(url, "/", ref.names_path() ? encoded_ref(ref) : ref.number);
    append_separated(url, "/", ref.kind == Kind::PullFiles ? "files" : encoded_path(ref.path));
    return url;
}

std::string forge_ref_from_web(std::string_view url)
{
    const bool github = consume_prefix_ci(url, web_root(true));
    if (!github && !consume_prefix_ci(url, web_root(false)))
        return {};
    const std::string path = with_branch_as_key(without_query(url), github);
    // GitLab's project search would otherwise be read as a repository named "explore/projects".
    if (path.empty() || (!github && trimmed(path, "/") == "explore/projects"))
        return {};
    const auto ref = parse_forge_ref((github ? "github:" : "gitlab:") + path);
    return ref ? forge_ref_string(*ref) : std::string();
}

// Undoes one thing at a time, the innermost first: paging, then the tab, the number, the last path
// segment, the section and finally the repository. The order matters, as page 3 of an issue leads
// to its first page, not to the list of issues.
std::string forge_up_url(ForgeRef ref)
{
    if (ref.page > 1 || !ref.after.empty() || !ref.before.empty()) {
        ref.page = 1;
        ref.after.clear();
        ref.before.clear();
    } else if (ref.kind == Kind::PullReviews || ref.kind == Kind::PullFiles) {
        ref.kind = Kind::Pull;
    } else if (!ref.number.empty()) {
        ref.kind = ref.kind == Kind::Issue ? Kind::Issues : Kind::Pulls;
        ref.number.clear();
    } else if (!ref.path.empty()) {
        // Keeps what precedes the last slash: "src/x.c" becomes "src", and "x.c" becomes empty.
        ref.path.resize(split_last(ref.path, '/').value_or(TextHalves{}).before.size());
        // The root of the default branch is the repository's own page. With a branch chosen it
        // must remain a tree, or the branch would be lost.
        ref.kind = ref.path.empty() && ref.ref.empty() ? Kind::Repo : Kind::Tree;
    } else if (ref.kind == Kind::Repo && ref.repo.empty()) {
        return {};
    } else {
        // A section leads to its repository; a repository or a search leads to the front page.
        ref = {.github = ref.github, .repo = ref.kind == Kind::Repo ? "" : ref.repo};
    }
    return forge_ref_string(ref);
}

std::string forge_raw_url(const ForgeRef& ref)
{
    if (ref.github)
        return concat({"https://", hosts::kGitHubRaw, "/", ref.repo, "/", encoded_ref(ref), "/",
                       encoded_path(ref.path)});
    // GitLab wants the whole file path as one component, so its slashes are encoded too: "src/x.c"
    // becomes "src%2Fx.c".
    return api_base(ref) + "/repository/files/" + percent_encode_component(ref.path) +
           "/raw?ref=" + encoded_ref(ref);
}

std::string forge_filename(const ForgeRef& ref)
{
    return std::string(after_last(ref.path, '/'));
}

std::optional<ServiceBar> forge_service_bar(std::string_view text)
{
    const auto ref = parse_forge_ref(text);
    if (!ref)
        return std::nullopt;
    ServiceBar bar = ref->github ? ServiceBar{"github", "GitHub", "github:", 0x57606A}
                                 : ServiceBar{"gitlab", "GitLab", "gitlab:", 0xC55327};
    // The front page and a search have no repository for the links to point into, so they get the
    // bar without rows.
    if (ref->repo.empty())
        return bar;

    // Completes a page with the current forge and repository. A link is current for its own kind
    // and for the further kinds listed, so "Issues" stays marked while a single issue is open.
    const auto link = [&](const char* label, ForgeRef page, std::initializer_list<Kind> also_current = {}) {
        page.github = ref->github;
        page.repo = ref->repo;
        return ServiceLink{label, forge_ref_string(page),
                           ref->kind == page.kind || std::ranges::count(also_current, ref->kind) > 0};
    };
    bar.rows.push_back(
        {.links = {
             link("Files", {.kind = ref->ref.empty() ? Kind::Repo : Kind::Tree, .ref = ref->ref},
                  {Kind::Repo, Kind::Tree, Kind::Blob, Kind::Raw}),
             link("About", {.kind = Kind::About}),
             link("Releases", {.kind = Kind::Releases}),
             link("Tags", {.kind = Kind::Tags}),
             link("Issues", {.kind = Kind::Issues}, {Kind::Issue}),
             link(ref->github ? "Pull requests" : "Merge requests", {.kind = Kind::Pulls},
                  {Kind::Pull, Kind::PullReviews, Kind::PullFiles}),
         }});
    // A number on anything but an issue means a pull request or one of its tabs. GitLab has no
    // such row, as the parser accepts no tabs for it.
    if (ref->github && !ref->number.empty() && ref->kind != Kind::Issue) {
        bar.rows.push_back({.links = {
                                link("Conversation", {.kind = Kind::Pull, .number = ref->number}),
                                link("Reviews", {.kind = Kind::PullReviews, .number = ref->number}),
                                link("Review comments", {.kind = Kind::PullFiles, .number = ref->number}),
                            }});
    }
    return bar;
}

std::string forge::api_base(const ForgeRef& ref)
{
    // GitHub takes owner and name as two segments; GitLab takes the full project path as one
    // encoded component, "g%2Fp" for "g/p".
    return ref.github ? concat({"https://", hosts::kGitHubApi, "/repos/", ref.repo})
                      : web_root(false) + "api/v4/projects/" + percent_encode_component(ref.repo);
}

}  // namespace quorvel
