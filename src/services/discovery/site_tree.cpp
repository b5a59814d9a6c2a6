/*
 * Builds the folder tree of a site from its sitemap entries in three steps. Entries are first
 * placed in a temporary tree of owned nodes keyed by raw path segment, then chains of unnamed
 * single-child folders are merged, and last the result is flattened into a vector whose nodes
 * refer to one another by index. Merging must precede flattening, as indices, depths and page
 * counts are fixed there. `site_url_key` serves both to drop repeated entries and to find a page
 * later.
 */
#include "services/discovery/site_tree.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "foundation/percent_coding.h"
#include "foundation/site_address.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// Each node owns its children, so the tree is freed with its root. The keys stay undecoded:
// "a%20b" and "a b" are separate children although both are named "a b".
struct TmpNode {
    std::string name;
    std::string url;
    std::string lastmod;
    std::map<std::string, std::unique_ptr<TmpNode>> children;  ///< By raw segment.
};

std::string strip_www(std::string_view text)
{
    return std::string(text.starts_with("www.") ? text.substr(4) : text);
}

/// The name of a page without the extension of the program that made it.
std::string page_name(std::string name)
{
    const std::string lower = ascii_lower(name);
    for (const std::string_view extension : {".html", ".htm", ".php", ".aspx", ".shtml"}) {
        // The size check keeps a name that is nothing but an extension, such as ".php", from
        // becoming empty. The case of the name does not matter: "Index.HTML" becomes "Index".
        if (lower.ends_with(extension) && name.size() > extension.size()) {
            name.resize(name.size() - extension.size());
            break;
        }
    }
    return name;
}

/// The segments under which an entry is placed. A very deep path keeps its tail in its last name, so
/// that nothing that walks the tree need go deeper than `kMaxSiteDepth`.
std::vector<std::string> entry_segments(const SiteAddress& address, std::string_view site_host)
{
    std::vector<std::string> segments;
    // Pages on another host of the site go into a folder named after that host: for "example.com",
    // an entry at "blog.example.com/2024/post" gives "blog.example.com", "2024", "post".
    if (strip_www(address.host) != site_host)
        segments.push_back(address.host);
    std::string_view path = address.path;
    std::string_view query;
    // The query is cut off before the path is split, so a slash inside it makes no folder.
    if (const std::size_t mark = path.find('?'); mark != std::string_view::npos) {
        query = path.substr(mark);
        path = path.substr(0, mark);
    }
    for (const std::string_view piece : split_nonempty(path, '/'))
        segments.emplace_back(piece);
    // The query belongs to the last name, which keeps "/list?page=1" and "/list?page=2" apart as
    // two pages. For "/?p=7" the query is the one segment.
    if (!query.empty()) {
        if (segments.empty())
            segments.emplace_back(query);
        else
            segments.back() += query;
    }
    if (segments.size() > kMaxSiteDepth) {
        // The tail is copied before the resize destroys it. Of 66 segments the first 63 stay and
        // the last three are joined into the 64th.
        const std::vector<std::string> tail(segments.begin() + kMaxSiteDepth - 1, segments.end());
        segments.resize(kMaxSiteDepth - 1);
        segments.push_back(join(tail, "/"));
    }
    return segments;
}

void place_entry(TmpNode& root, const SitemapEntry& entry, const std::vector<std::string>& segments)
{
    // An entry without segments, the home page, lands on the root itself.
    TmpNode* node = &root;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        std::unique_ptr<TmpNode>& child = node->children[segments[i]];
        if (!child) {
            child = std::make_unique<TmpNode>();
            const std::string name = percent_decode(segments[i]);
            // The extension is dropped from the last segment alone, and the name is settled when
            // the node is first made. A folder made on the way to a deeper page keeps its full
            // name if an entry names it later.
            child->name = i + 1 == segments.size() ? page_name(name) : name;
        }
        node = child.get();
    }
    node->url = entry.loc;
    node->lastmod = entry.lastmod;
}

/// A folder that no entry names and that holds one child becomes one node with it.
void collapse(TmpNode& node, bool keep)
{
    // Children are merged first, so a chain folds from its end: if "/blog/2024/post" is the one
    // page under "blog", that node becomes "blog/2024/post".
    for (auto& [segment, child] : node.children)
        collapse(*child, false);
    if (keep)
        return;
    while (node.url.empty() && node.children.size() == 1) {
        // The child is taken out of the map first, because assigning `node.children` below
        // destroys the old map and whatever it still owns.
        std::unique_ptr<TmpNode> child = std::move(node.children.begin()->second);
        node.name += concat({"/", child->name});
        node.url = std::move(child->url);
        node.lastmod = std::move(child->lastmod);
        node.children = std::move(child->children);
    }
}

std::int32_t flatten(SiteTree& tree, const TmpNode& node, std::int32_t parent, std::int32_t depth)
{
    // The node is appended before its children, which gives the pre-order and puts the root at 0.
    // It is addressed by index afterwards, as the recursion grows the vector and may move its
    // elements.
    const auto index = static_cast<std::int32_t>(tree.nodes.size());
    tree.nodes.push_back({node.name, node.url, node.lastmod, parent, depth, {}, 0});
    std::vector<const TmpNode*> order;
    for (const auto& [segment, child] : node.children)
        order.push_back(child.get());
    // Pages come before folders and names are compared without ASCII case. Names that are then
    // equal keep the map's order, so the result does not depend on the order of the entries.
    std::ranges::stable_sort(order, [](const TmpNode* a, const TmpNode* b) {
        const bool a_folder = !a->children.empty();
        const bool b_folder = !b->children.empty();
        if (a_folder != b_folder)
            return b_folder;
        return ascii_lower(a->name) < ascii_lower(b->name);
    });
    std::vector<std::int32_t> children;
    // A folder with an address of its own and two plain pages below it counts 3.
    std::int32_t pages = node.url.empty() ? 0 : 1;
    for (const TmpNode* child : order) {
        const std::int32_t placed = flatten(tree, *child, index, depth + 1);
        children.push_back(placed);
        pages += tree.nodes[placed].pages;
    }
    tree.nodes[index].children = std::move(children);
    tree.nodes[index].pages = pages;
    return index;
}

}  // namespace

SiteTree build_site_tree(std::string_view host, const std::vector<SitemapEntry>& entries)
{
    SiteTree tree;
    tree.host = ascii_lower(host);
    const std::string site_host = strip_www(tree.host);
    TmpNode root{.name = "/"};
    std::unordered_set<std::string> seen;
    for (const SitemapEntry& entry : entries) {
        const std::optional<SiteAddress> address = split_url(entry.loc);
        // An address that cannot be split is dropped before its key is recorded; a key already
        // seen drops the later entry.
        if (!address || !seen.insert(site_url_key(entry.loc)).second)
            continue;
        place_entry(root, entry, entry_segments(*address, site_host));
    }
    // The root is exempt from merging, so it stays "/" at index 0 even above a single page.
    // Without entries it is the lone node, with 0 pages.
    collapse(root, true);
    flatten(tree, root, -1, 0);
    return tree;
}

std::string site_url_key(std::string_view address)
{
    const std::optional<SiteAddress> parts = split_url(address);
    if (!parts)
        return std::string(address);
    return strip_www(parts->host) + percent_decode(trimmed_right(parts->path, "/"));
}

std::int32_t site_tree_find(const SiteTree& tree, std::string_view address)
{
    const std::string key = site_url_key(address);
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        const SiteNode& node = tree.nodes[i];
        // The check for an address keeps an empty `address` from matching a folder that has none.
        // Keys are worked out anew on each call, one for every page node passed.
        if (!node.url.empty() && site_url_key(node.url) == key)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}

}  // namespace quorvel
