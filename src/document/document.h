#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/node.h"
#include "document/node_table.h"

namespace quorvel {

/// What is known about a document as a whole.
struct DocumentMeta {
    std::string title;
    std::string lang;
    std::string author;
    std::string front_matter;  ///< Of a markup document, as it was written.
    std::string native_url;    ///< Our own address for an imported page that was known by its content.

    bool operator==(const DocumentMeta&) const = default;
};

/// What the program says of the source that a document was read from, such as a file shown only in part. It
/// is shown above the document but is none of its text, so that nothing written, counted or edited takes it.
struct SourceNotice {
    std::string text;
    bool shows_part = false;  ///< The document holds only the beginning of its source.

    bool operator==(const SourceNotice&) const = default;
};

/// The runs of the long block that was last swept of runs with neither text nor target, which hold none such
/// but the caret's, where `void_run` says. A later state's runs that lie in the very chunks these do are
/// these runs, since an edit writes a chunk of its own, so sweeping that state reads only the chunks written
/// since. The editing code keeps it with the document, so that it lives as long as the document and its
/// copies.
struct SweptRuns {
    InlineSpans runs;
    std::optional<std::size_t> void_run;
};

/// A tree of blocks linked by id. Nothing here fails: a bad id reads as an empty paragraph, and what is
/// written to it is lost.
///
/// A copy is independent, may go to another thread, and costs next to nothing, because it shares every
/// node that neither side has changed, in pieces of a few neighbours. Sharing sets two rules for what
/// reads and writes nodes:
/// - Do not write through a reference from `edit` after the document has been copied or a stamp read.
/// - A view from `get` lives until the next write to the document, be it to that node, to a neighbour, the
///   creation of a node or a link: get it again after one. Debug builds check this at each read through it.
struct Document {
    /// Every node ever created, also those since taken out of the tree; node `id` is at `id - 1`.
    NodeTable nodes;
    NodeId root = kNoNode;
    DocumentMeta meta;
    /// The document is plain text or source code, held as code blocks that form one body of lines.
    bool plain_lines = false;
    std::vector<SourceNotice> notices;
    SweptRuns swept_runs;

    /// The id that the next node created will have; `kIdBound` once no more can be made.
    NodeId next_id() const { return static_cast<NodeId>(nodes.size() + 1); }

    /// Whether `id` names a node, be it in the tree or not.
    bool has(NodeId id) const { return in_range(id) && nodes.id(id - 1) == id; }

    /// A node for reading; for a bad id, an empty paragraph whose id is `kNoNode`.
    [[gnu::always_inline]] NodeView get(NodeId id) const { return in_range(id) ? nodes[id - 1] : NodeView(); }

    /// A node for writing, which counts as changing it.
    Node& edit(NodeId id);

    /// Holds the nodes written since in the words they use, as a document at rest should: for a reader of
    /// a finished document. Counts as a write.
    void pack() { nodes.pack(); }
    /// Packs the nodes made since the last packing, but the last few: for a reader that packs as it goes,
    /// where it holds no reference from `edit`, so that a long document's whole nodes never all lie in
    /// memory together. Counts as a write.
    void pack_recent() { nodes.pack_recent(); }

    /// Changes whenever this node does (not its descendants), and is the same in a copy; 0 for a bad id.
    Stamp stamp(NodeId id) const { return in_range(id) ? nodes.stamp(id - 1) : 0; }

    /// Changes whenever any node does, and is the same in a copy.
    Stamp stamp() const { return nodes.stamp(); }

    /// Makes a node, as the last child of `parent` if one is given. A `Doc` node becomes the root. Answers
    /// `kNoNode`, making none, once the next id would be `kIdBound`. On a thread whose work apart has been
    /// given up, throws `WorkGivenUp` first, making none: a reader far into a long text stops there.
    NodeId create(NodeKind kind, NodeId parent = kNoNode);

    /// Adds a run to a node, never merging it with the one before, and answers it for further settings.
    InlineSpan& append_text(NodeId id, std::string_view text, InlineKind kind = InlineKind::Text);
    InlineSpan& append_span(NodeId id, InlineSpan span);

    /// Link a fresh or detached node: last, at `index` (last if that is beyond the end), or right after
    /// `sibling`. False, with nothing changed, for a bad id or a sibling that no parent lists.
    bool add_child(NodeId parent, NodeId child);
    bool insert_child(NodeId parent, std::size_t index, NodeId child);
    bool insert_after(NodeId sibling, NodeId node);

    /// Links fresh or detached nodes in their order at `index` (last if that is beyond the end), in one pass.
    /// False, with nothing changed, for a bad id among them.
    bool insert_children(NodeId parent, std::size_t index, std::span<const NodeId> children);

    /// Takes a node, with all below it, out of its parent. It keeps its id and can be linked again.
    void detach(NodeId id);

    /// Takes the children of `parent` from position `first` up to, not with, position `end` out of it in one
    /// pass, but for those of a kind that `stays` holds to. They keep their ids and can be linked again.
    void detach_children(NodeId parent, std::size_t first, std::size_t end,
                         bool (*stays)(NodeKind) = nullptr);

private:
    // The subtraction wraps for `kNoNode`, so one comparison does for both ends.
    bool in_range(NodeId id) const { return id - 1 < nodes.size(); }
};

}  // namespace quorvel
