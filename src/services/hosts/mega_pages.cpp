/*
 * Builds Markdown pages for a shared MEGA file or folder from a flat listing of nodes, and words
 * the host's error codes. Nodes name their parent by handle, so paths and folder totals come from
 * walks upwards through find_node and ancestors. A folder page first picks its folder, then sorts
 * the direct children and adds totals counted over the whole listing. Links to other nodes are
 * refs that reuse the handle and key of the given ref. The helpers pass pointers into the listing,
 * so it must stay unchanged while a page is made.
 */
#include "services/hosts/mega_pages.h"

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include "foundation/civil_time.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/hosts/host_text.h"

namespace quorvel {
namespace {

namespace mega {

/// How far a walk up the folders goes, so that a cycle of parents ends.
constexpr int kDeepest = 256;
constexpr std::string_view kSep = " · ";

using Nodes = std::vector<MegaNode>;

// A linear search in which the first node wins if a handle occurs twice. The pointer leads into
// `nodes`; it is null when the handle is not listed, which callers take as the end of a path or as
// not found.
const MegaNode* find_node(const Nodes& nodes, std::string_view handle)
{
    const auto found = std::ranges::find(nodes, handle, &MegaNode::handle);
    return found == nodes.end() ? nullptr : &*found;
}

std::string display_name(const MegaNode& node)
{
    return node.name.empty() ? concat({"(undecryptable ", node.handle, ")"}) : node.name;
}

/// A link of markup. Its label can hold nothing that markup would read.
std::string link(std::string_view label, std::string_view target)
{
    std::string cleaned = replace_bytes(label, "\t\n\r", ' ');
    // Brackets become parentheses before escaping, so "a[1]" is shown as "a(1)". The target is put
    // in as it is, so callers must pass one without a closing parenthesis.
    std::ranges::replace(cleaned, '[', '(');
    std::ranges::replace(cleaned, ']', ')');
    return concat({"[", esc(cleaned.empty() ? "(unnamed)" : cleaned), "](", target, ")"});
}

/// A link to a node of the folder; the name alone if the listing gave a handle that is no handle.
std::string node_link(const MegaRef& ref, std::string_view label, const MegaNode& node, bool is_file)
{
    // The handle comes from the listing and would go unescaped into the link target, so it has to
    // pass this check first.
    if (!is_mega_handle(node.handle))
        return esc(label);
    return link(label, node_ref(ref, node.handle, is_file));
}

/// The folders above a node, the nearest first. A listing whose parents run in a circle names each once.
std::vector<const MegaNode*> ancestors(const Nodes& nodes, const MegaNode& node)
{
    std::vector<const MegaNode*> chain;
    // The walk ends at an empty or unlisted parent, at a folder already in the chain, or at
    // kDeepest. If A lies in B and B in A, a file in A gets the chain A, B and no more.
    for (const MegaNode* above = node.parent.empty() ? nullptr : find_node(nodes, node.parent);
         above && chain.size() < kDeepest && std::ranges::find(chain, above) == chain.end();
         above = above->parent.empty() ? nullptr : find_node(nodes, above->parent))
        chain.push_back(above);
    return chain;
}

std::string path_line(const Nodes& nodes, const MegaNode& node, const MegaRef& ref)
{
    std::string line;
    const std::vector<const MegaNode*> chain = ancestors(nodes, node);
    // The chain begins with the nearest folder, so it is read backwards to put the top folder
    // first. A node without a listed parent gives an empty line, and the pages then leave out
    // "In".
    for (auto above = chain.rbegin(); above != chain.rend(); ++above) {
        const MegaNode& folder = **above;
        // The top folder is the folder link itself.
        const bool top = folder.parent.empty() || !find_node(nodes, folder.parent);
        append_separated(line, " / ",
                         top ? link(display_name(folder), node_ref(ref, {}, false))
                             : node_link(ref, display_name(folder), folder, false));
    }
    return line;
}

std::string date_of(std::int64_t time)
{
    return time > 0 ? format_utc_time(time, "%Y-%m-%d") : std::string();
}

struct Totals {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

/// The files and bytes below each folder, at any depth.
std::unordered_map<std::string, Totals> totals_of(const Nodes& nodes)
{
    std::unordered_map<std::string, Totals> totals;
    for (const MegaNode& file : nodes) {
        if (file.folder || file.parent.empty())
            continue;
        // A file counts for each folder above it: 10 bytes in B, which lies in A, add 1 file and
        // 10 bytes to both.
        for (const MegaNode* folder : ancestors(nodes, file)) {
            Totals& sum = totals[folder->handle];
            ++sum.files;
            // Stops at the limit of the type instead of overflowing, whatever sizes the listing
            // gives.
            sum.bytes = saturating_add(sum.bytes, file.size);
        }
    }
    return totals;
}

std::string summary(const Totals& sum)
{
    return fmt::format("{} {}, {}", sum.files, sum.files == 1 ? "file" : "files", human_size(sum.bytes));
}

// Orders by name without regard to ASCII case. The handle decides between names such as "a" and
// "A", so their order does not depend on the listing.
bool before(const MegaNode* a, const MegaNode* b)
{
    const std::string name_a = ascii_lower(a->name);
    const std::string name_b = ascii_lower(b->name);
    return name_a != name_b ? name_a < name_b : a->handle < b->handle;
}

const MegaNode* shown_folder(const Nodes& nodes, const MegaRef& ref)
{
    // The named node may turn out to be a file, so the caller has to check its kind.
    if (!ref.node.empty())
        return find_node(nodes, ref.node);
    // The parent of a shared folder may itself be missing from the listing, so an unlisted parent
    // marks the top just as an empty one does.
    const auto top = std::ranges::find_if(nodes, [&](const MegaNode& node) {
        return node.folder && (node.parent.empty() || !find_node(nodes, node.parent));
    });
    return top == nodes.end() ? nullptr : &*top;
}

}  // namespace mega

using namespace mega;

}  // namespace

std::string mega_file_markdown(std::string_view name, std::int64_t size, std::int64_t time,
                               const MegaRef& ref, const std::vector<MegaNode>& nodes)
{
    std::string page = concat({"# ", esc(name.empty() ? "(unnamed)" : name), "\n\n"});
    if (const MegaNode* node = ref.node.empty() ? nullptr : find_node(nodes, ref.node)) {
        if (const std::string path = path_line(nodes, *node, ref); !path.empty())
            page += concat({"In ", path, "\n\n"});
    }
    page += concat({"- Size: ", human_size(size), "\n"});
    if (const std::string date = date_of(time); !date.empty())
        page += concat({"- Uploaded: ", date, "\n"});
    MegaRef download = ref;
    download.download = true;
    // Inside a folder link this page is still about a file, even if the ref did not say so; the
    // flag makes link_text write "/file/" before the node. For a plain file link it changes
    // nothing in the text.
    download.node_is_file = ref.node_is_file || ref.folder;
    page += concat({"\n", link("Download", mega_ref_string(download)),
                    " (decrypted here; MEGA limits anonymous transfers per day)\n"});
    return page;
}

std::string mega_folder_markdown(const std::vector<MegaNode>& nodes, const MegaRef& ref)
{
    const MegaNode* folder = shown_folder(nodes, ref);
    if (!folder || !folder->folder)
        return "# Not found\n\nThis folder is not part of the MEGA folder link.\n";
    std::string page = concat({"# ", esc(display_name(*folder)), "\n\n"});
    if (const std::string path = path_line(nodes, *folder, ref); !path.empty())
        page += concat({"In ", path, "\n\n"});

    std::vector<const MegaNode*> folders;
    std::vector<const MegaNode*> files;
    for (const MegaNode& node : nodes) {
        if (node.parent == folder->handle)
            (node.folder ? folders : files).push_back(&node);
    }
    std::ranges::stable_sort(folders, before);
    std::ranges::stable_sort(files, before);
    const auto totals = totals_of(nodes);
    const auto sum = [&](const MegaNode& node) {
        // A folder with no files below it has no entry and counts as 0 files.
        const auto found = totals.find(node.handle);
        return found == totals.end() ? Totals{} : found->second;
    };

    page += concat({summary(sum(*folder)), "\n\n"});
    if (folders.empty() && files.empty())
        return page + "This folder is empty.\n";
    if (!folders.empty()) {
        page += "## Folders\n\n";
        for (const MegaNode* sub : folders)
            page += concat({"- ", node_link(ref, display_name(*sub) + "/", *sub, false), kSep,
                            summary(sum(*sub)), "\n"});
        page += "\n";
    }
    if (!files.empty()) {
        page += "## Files\n\n";
        for (const MegaNode* file : files) {
            page += concat(
                {"- ", node_link(ref, display_name(*file), *file, true), kSep, human_size(file->size)});
            if (const std::string date = date_of(file->time); !date.empty())
                page += concat({kSep, date});
            page += "\n";
        }
    }
    return page;
}

std::string mega_error_text(std::int64_t code)
{
    static constexpr std::pair<std::int64_t, std::string_view> kMessages[] = {
        {-2, "MEGA rejected the request (invalid arguments)"},
        {-3, "MEGA is busy; try again"},
        {-4, "MEGA rate limit reached; try again later"},
        {-6, "Too many requests to MEGA; try again later"},
        {-8, "This MEGA link has expired"},
        {-9, "Not found: the MEGA link was removed or its key is wrong"},
        {-11, "Access to this MEGA link is denied"},
        {-16, "MEGA blocked this link (taken down)"},
        {-17, "MEGA transfer quota exceeded; it recovers after a few hours"},
        {-18, "This MEGA link is temporarily unavailable"},
        {-19, "Too many connections to MEGA"},
        {-401, "The owner of this MEGA link is over their transfer quota"},
    };
    const auto* known = std::ranges::find(kMessages, code, &std::pair<std::int64_t, std::string_view>::first);
    // A code that is not in the table is shown as its number, such as "MEGA error -7".
    return known == std::end(kMessages) ? fmt::format("MEGA error {}", code) : std::string(known->second);
}

}  // namespace quorvel
