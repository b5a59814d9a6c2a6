#include "store/snapshot_images.h"

#include <cstddef>
#include <mutex>
#include <optional>
#include <utility>

#include "document/document.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/string_map.h"
#include "store/database.h"
#include "store/object_store.h"
#include "store/snapshot_refs.h"
#include "store/url_cache.h"

namespace quorvel {

namespace {

/// The outcome of each search for a snapshot's copy of a picture: its path, or empty when there was none.
class CopyMemo {
public:
    std::optional<std::string> find(std::string_view source) const
    {
        const std::scoped_lock lock(mutex_);
        const auto found = paths_.find(source);
        return found == paths_.end() ? std::nullopt : std::optional(found->second);
    }

    void remember(std::string_view source, std::string path)
    {
        const std::scoped_lock lock(mutex_);
        paths_.insert_or_assign(std::string(source), std::move(path));
    }

    void clear()
    {
        const std::scoped_lock lock(mutex_);
        paths_.clear();
    }

private:
    mutable std::mutex mutex_;
    StringMap<std::string> paths_;
};

CopyMemo& copy_memo()
{
    // Never destroyed: the image workers may outlive `main`.
    static CopyMemo& memo = *new CopyMemo;
    return memo;
}

std::string stored_copy(std::string_view source, const SnapshotRef& ref)
{
    if (const auto known = copy_memo().find(source); known && (known->empty() || file_exists(*known)))
        return *known;
    std::string path = database()->snapshot_image_copy(ref);
    if (!file_exists(path))
        path.clear();
    copy_memo().remember(source, path);
    return path;
}

/// Calls `visit` with the source of each picture in a node, and with what it answers for the node or the
/// span that the source is of.
template <typename AnyNode, typename Visit>
void for_each_remote_src(AnyNode& node, Visit visit)
{
    const auto fetched = [](const auto& holder) {
        return has_image_fetch_scheme(live_address(holder.src()));
    };
    if (node.kind == NodeKind::Image && fetched(node))
        visit(node);
    // The runs are read through the constant node and only those visited are reached through `node`, so that
    // rewriting a few leaves the chunks of the rest shared with the document's copies.
    const InlineSpansView spans = std::as_const(node).spans;
    for (std::size_t at = 0; at < spans.size(); ++at)
        if (spans[at].kind == InlineKind::Image && fetched(spans[at]))
            visit(node.spans[at]);
}

bool has_remote_src(NodeView node)
{
    bool found = false;
    for_each_remote_src(node, [&](const auto&) { found = true; });
    return found;
}

}  // namespace

std::vector<std::string> remote_image_srcs(const Document& doc)
{
    std::vector<std::string> addresses;
    StringSet seen;
    for (const NodeView node : doc.nodes) {
        for_each_remote_src(node, [&](const auto& holder) {
            if (const auto [address, is_new] = seen.insert(live_address(holder.src())); is_new)
                addresses.push_back(*address);
        });
    }
    return addresses;
}

void rewrite_snapshot_images(Document& doc, std::string_view id)
{
    // Looking first keeps the nodes without pictures shared with the document's copies.
    for (NodeId node = 1; node < doc.next_id(); ++node)
        if (has_remote_src(doc.get(node)))
            for_each_remote_src(doc.edit(node),
                                [&](auto& holder) { holder.set_src(snapshot_ref_string(id, holder.src())); });
}

std::string snapshot_image_path(std::string_view source)
{
    const std::optional<SnapshotRef> ref = parse_snapshot_ref(source);
    if (!ref)
        return url_cache_body_path(source);
    const std::string copy = stored_copy(source, *ref);
    return copy.empty() ? url_cache_body_path(ref->address) : copy;
}

bool snapshot_restore_body(std::string_view address, const std::string& path)
{
    if (path.empty())
        return false;
    const std::optional<UrlCacheEntry> entry = database()->url_cache_find(live_address(address));
    return entry && object_link_to(entry->object_hash, path) && file_exists(path);
}

void snapshot_close()
{
    copy_memo().clear();
}

}  // namespace quorvel
