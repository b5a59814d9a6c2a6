#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/anchor_index.h"
#include "document/caret.h"
#include "foundation/string_map.h"
#include "hypertext/agents.h"
#include "hypertext/quote_links.h"

namespace quorvel {

/// Who wrote a part of a document, and when.
struct Attribution {
    std::vector<Agent> agents{};   ///< Each once, with its reference in canonical form.
    std::string published{};       ///< As the document has it.
    std::string updated{};         ///< Likewise.
    NodeId agents_node = kNoNode;  ///< The block that names the agents.
    NodeId dates_node = kNoNode;   ///< The block that gives the dates.
    bool quoted = false;           ///< The text is quoted from elsewhere.

    bool operator==(const Attribution&) const = default;
};

/// A document that is already loaded, and the index of its anchors kept with it, if one is.
struct LoadedDocument {
    const Document* doc = nullptr;
    AnchorIndex* anchors = nullptr;
};

/// Finds a document that is already loaded by its address, or answers none.
using DocumentLookup = std::function<LoadedDocument(const std::string& address)>;

/// What a block states itself: as a message, through its metadata children, or as the root.
Attribution own_attribution(const Document& doc, NodeId id);

/// The nearest attribution at or above a block, up to a quote, article or message. A transclusion is
/// attributed as what it shows, for which `lookup` may supply another document; what it names in this one
/// is found through `anchors` where an index is kept with it.
Attribution attribution_of(const Document& doc, NodeId id, const DocumentLookup& lookup = {},
                           AnchorIndex* anchors = nullptr);

/// As `attribution_of`, but a caret in a linked quote is attributed to the quoted message.
Attribution attribution_at(const Document& doc, Caret caret, std::span<const QuoteLink> links,
                           const DocumentLookup& lookup = {}, AnchorIndex* anchors = nullptr);

/// Who speaks a block with this attribution: a quote of unknown origin is spoken by whoever quotes it.
Attribution speaker_attribution(const Document& doc, NodeId id, Attribution attribution);

/// The blocks that themselves name the agent with this `agent_key`, in document order.
std::vector<NodeId> nodes_by_agent(const Document& doc, std::string_view key);

/// The blocks of a document that themselves name someone, kept through its edits, and the passages of
/// each agent counted among them: an edit that leaves every block naming whom it named, where it stood, as
/// typing does, leaves the counts standing, and any other counts them again among those blocks alone.
class AgentPassages {
public:
    /// How many blocks `nodes_by_agent(doc, key)` answers.
    std::size_t count(const Document& doc, std::string_view key);

private:
    void catch_up(const Document& doc);
    void look_at(const Document& doc, NodeId id);
    /// Whether the node names whom it named, where it stood, holding what it held.
    bool stands(const Document& doc, NodeId id) const;

    Document before_;                 ///< As it was when last read, sharing its pieces.
    std::vector<NodeId> attributed_;  ///< The blocks that name someone, in the order of their ids.
    StringMap<std::size_t> counts_;   ///< By agent key, as the document stood when last read.
};

/// The text blocks that the agent with this `agent_key` wrote, in document order.
std::vector<NodeId> text_nodes_by_agent(const Document& doc, std::string_view key);

}  // namespace quorvel
