#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/anchor_index.h"
#include "document/caret.h"
#include "document/document.h"

namespace quorvel {

/// How a block refers to something.
enum class LinkEdgeKind : std::uint8_t { Link, Cite, Include, About };

/// The word shown for a kind: "link", "cite", "include" or "about".
std::string_view link_edge_kind_name(LinkEdgeKind kind);

/// One outgoing reference.
struct LinkEdge {
    NodeId node = kNoNode;  ///< The block that holds the reference.
    LinkEdgeKind kind = LinkEdgeKind::Link;
    std::string rel;  ///< A link's relation words; empty for the other kinds.
    std::string target;

    friend bool operator==(const LinkEdge&, const LinkEdge&) = default;
};

/// A reference to a label, with an excerpt of the block that makes it.
struct BacklinkEntry : LinkEdge {
    std::string context;
};

/// The references of every node, also of those taken out of the tree, in the order of the nodes' ids.
std::vector<LinkEdge> collect_link_edges(const Document& doc);

/// The references to a label, which may begin with "#"; case does not matter.
std::vector<BacklinkEntry> collect_backlinks(const Document& doc, std::string_view label);

/// `collect_backlinks` of one state of a document after another, as the backlinks window follows the edits:
/// as each entry is made of its own node alone, only the nodes that changed since the state before are read
/// again, and the answer is the whole collection's.
class KeptBacklinks {
public:
    /// Brings the entries up to `doc` and `label`; answers whether they may be other than they were. Where
    /// `shown` holds a copy of the entries as they were, it is brought to them by the same changes, so that a
    /// long list is not copied again at each edit.
    bool update(const Document& doc, std::string_view label, std::vector<BacklinkEntry>* shown = nullptr);
    const std::vector<BacklinkEntry>& entries() const { return entries_; }

private:
    /// Answers whether it could, and tells in `touched` whether any entry went or came.
    bool follow_edit(const Document& doc, bool& touched, std::vector<BacklinkEntry>* shown);

    bool collected_ = false;
    Document before_;
    std::string label_;
    std::vector<BacklinkEntry> entries_;  ///< In the order of their nodes' ids.
};

/// The name by which a block can be linked to: its label, else that of its heading or the heading's text.
std::string address_label(const Document& doc, NodeId id);

/// The block that a transclusion of "#name" or "name" shows; `kNoNode` if there is none in this document.
/// Found through `anchors` where an index is kept with the document, which answers as the walk does.
NodeId resolve_transclude_local(const Document& doc, std::string_view target, AnchorIndex* anchors = nullptr);

/// The start of the block that a "#" link names, found through `anchors` where one is kept with the
/// document, so that a link in a long document is followed without a walk through it.
std::optional<Caret> jump_to_href(const Document& doc, std::string_view href, AnchorIndex* anchors = nullptr);

/// A one-line excerpt of the block that a "#" link names, found through `anchors` where one is kept with
/// the document, so that asking again after each edit reads only what the edit changed.
std::optional<std::string> link_preview_text(const Document& doc, std::string_view href,
                                             AnchorIndex* anchors = nullptr);

}  // namespace quorvel
