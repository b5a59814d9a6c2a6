/*
 * Works out who wrote a passage and when. `own_attribution` reads what a block itself states,
 * `nearest_attribution` climbs from a node through the blocks around it, and `attribution_of`
 * first follows transclusions, into another document if need be; `attribution_at` starts from a
 * caret and heeds quote links. Agents are compared by `agent_key`, so a key passed in must have
 * that form. `AgentPassages` counts an agent's blocks without walking the whole tree, by keeping
 * the last document it saw and reading again what differs.
 */
#include "hypertext/attribution.h"

#include <algorithm>
#include <utility>

#include "document/links.h"
#include "document/metadata_record.h"
#include "document/node_building.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"

namespace quorvel {
namespace {

/// Ends a cycle of transclusions.
constexpr int kMaxTransclusionHops = 8;

bool names_agent(const Attribution& attribution, std::string_view key)
{
    return std::ranges::any_of(attribution.agents,
                               [&](const Agent& agent) { return agent_key(agent) == key; });
}

void add_agent(Attribution& attribution, Agent agent)
{
    // Made canonical first, so that two spellings of one profile are added once. A placeholder
    // name is dropped only when no reference comes with it.
    agent.ref = canonical_agent_ref(agent.ref);
    const bool is_nobody = agent.ref.empty() && is_placeholder_author(agent.name);
    if (!is_nobody && !names_agent(attribution, agent_key(agent)))
        attribution.agents.push_back(std::move(agent));
}

/// A message's first spans carry its profile link and its time, unless they are metadata on show.
const InlineSpan* header_span(NodeView message, std::size_t index)
{
    if (index >= message.spans.size())
        return nullptr;
    const InlineSpan& span = message.spans[index];
    return span.role == InlineRole::Metadata && !span.text.empty() ? nullptr : &span;
}

/// True of "2024-05-01" and "09:30", but not of "3 hours ago".
bool looks_like_time(std::string_view text)
{
    // The fourth character is a digit in "2024" and in "09:30", but an "o" in "3 hours ago".
    return text.size() >= 4 && is_ascii_digit(text[0]) && is_ascii_digit(text[3]);
}

void read_message_header(NodeView message, Attribution& attribution)
{
    Agent author = agent_from_mail_name(message.src());
    if (const InlineSpan* profile = header_span(message, 0); profile && profile->kind == InlineKind::Link)
        author.ref = profile->href().str();
    add_agent(attribution, std::move(author));

    if (const InlineSpan* time = header_span(message, 1))
        attribution.published = time->datetime().str();
    if (attribution.published.empty() && looks_like_time(message.summary()))
        attribution.published = message.summary().str();
}

void read_metadata(NodeView metadata, Attribution& attribution)
{
    // The first filled date of each sort wins, so one from the message header, read earlier,
    // stands; authors add up instead.
    for (const InlineSpan& span : metadata.spans) {
        if (is_author_span(span))
            add_agent(attribution, {.ref = span.kind == InlineKind::Link ? span.href().str() : "",
                                    .name = std::string(trimmed(span.text))});
        else if (attribution.published.empty() && rel_has(span.rel(), "published"))
            attribution.published = span.datetime().str();
        else if (attribution.updated.empty() && rel_has(span.rel(), "updated"))
            attribution.updated = span.datetime().str();
    }
}

/// Whether the text in such a block is never that of whoever wrote the text around it.
bool has_own_voice(NodeKind kind)
{
    return kind == NodeKind::Quote || kind == NodeKind::Article || kind == NodeKind::Message;
}

Attribution nearest_attribution(const Document& doc, NodeId id)
{
    Attribution found;
    for (; id != kNoNode; id = doc.get(id).parent) {
        Attribution own = own_attribution(doc, id);
        // Both dates come from the nearest block that states either, so that a date of an outer
        // block is not paired with one of an inner.
        if (found.dates_node == kNoNode) {
            found.published = std::move(own.published);
            found.updated = std::move(own.updated);
            found.dates_node = own.dates_node;
        }
        found.agents = std::move(own.agents);
        found.agents_node = own.agents_node;

        const NodeKind kind = doc.get(id).kind;
        // Stopping at a quote without an author marks the passage as quoted; an article or message
        // without one ends the climb too, but unmarked.
        found.quoted = found.agents.empty() && kind == NodeKind::Quote;
        if (!found.agents.empty() || has_own_voice(kind))
            break;
    }
    return found;
}

Attribution foreign_attribution(NodeView include, const DocumentLookup& lookup)
{
    const std::string_view page = without_fragment(include.src());
    const std::string_view fragment = include.src().view().substr(page.size());
    const LoadedDocument loaded = lookup ? lookup(std::string(page)) : LoadedDocument{};
    const Document* other = loaded.doc;
    if (!other)
        return {};

    NodeId shown = other->root;
    if (!fragment.empty()) {
        const NodeId named =
            loaded.anchors ? loaded.anchors->find_in(*other, fragment) : find_anchor_node(*other, fragment);
        shown = transclude_text_node(*other, named);
    }
    // The empty lookup keeps the search to one document beyond this one: a transclusion there that
    // leads to a third gives no answer, and pages that include each other cannot loop.
    Attribution attribution = attribution_of(*other, shown, {}, loaded.anchors);
    // The ids of the other document mean nothing in this one.
    for (NodeId* node : {&attribution.agents_node, &attribution.dates_node})
        if (*node != kNoNode)
            *node = include.id;
    return attribution;
}

const QuoteLink* innermost_link_at(const Document& doc, Caret caret, std::span<const QuoteLink> links)
{
    const QuoteLink* innermost = nullptr;
    for (const QuoteLink& link : links) {
        const bool covers =
            caret_cmp(doc, link.quote_start, caret) <= 0 && caret_cmp(doc, caret, link.quote_end) <= 0;
        // Of the links around the caret, the one that starts last is taken as innermost; where two
        // start together, the later in the list wins.
        if (covers && (!innermost || caret_cmp(doc, innermost->quote_start, link.quote_start) <= 0))
            innermost = &link;
    }
    return innermost;
}

}  // namespace

Attribution own_attribution(const Document& doc, NodeId id)
{
    const NodeView node = doc.get(id);
    Attribution attribution;
    if (node.kind == NodeKind::Message)
        read_message_header(node, attribution);
    for (const NodeId child : node.children)
        if (doc.get(child).kind == NodeKind::Metadata)
            read_metadata(doc.get(child), attribution);
    if (node.kind == NodeKind::Doc && attribution.agents.empty())
        add_agent(attribution, {.name = doc.meta.author});

    // `kNoNode` stays where nothing was found; `nearest_attribution` relies on that to keep
    // looking for dates.
    if (!attribution.agents.empty())
        attribution.agents_node = id;
    if (!attribution.published.empty() || !attribution.updated.empty())
        attribution.dates_node = id;
    return attribution;
}

Attribution attribution_of(const Document& doc, NodeId id, const DocumentLookup& lookup, AnchorIndex* anchors)
{
    // An include with a target in this document leads on to it; one without is looked up
    // elsewhere, unless its address is a bare fragment. In that case, or once the hops run out,
    // the climb starts from the node reached so far.
    for (int hop = 0; hop < kMaxTransclusionHops && doc.get(id).kind == NodeKind::Include; ++hop) {
        const NodeView include = doc.get(id);
        if (const NodeId shown = resolve_transclude_local(doc, include.src(), anchors))
            id = shown;
        else if (without_fragment(include.src()).empty())
            break;
        else
            return foreign_attribution(include, lookup);
    }
    return nearest_attribution(doc, id);
}

Attribution attribution_at(const Document& doc, Caret caret, std::span<const QuoteLink> links,
                           const DocumentLookup& lookup, AnchorIndex* anchors)
{
    const QuoteLink* link = innermost_link_at(doc, caret, links);
    if (!link)
        return attribution_of(doc, caret.node, lookup, anchors);
    // Even an empty answer is marked as quoted below, which lets `speaker_attribution` look for
    // whoever quotes the passage.
    Attribution attribution =
        link->in_quoted ? Attribution{} : attribution_of(doc, link->source, {}, anchors);
    attribution.quoted = true;
    return attribution;
}

Attribution speaker_attribution(const Document& doc, NodeId id, Attribution attribution)
{
    // Looks past quotes without an author for whoever quotes them: from a paragraph in an unnamed
    // quote within Ada's message it goes to the message and answers Ada. With no quote above, as
    // when only a link made the passage quoted, the node's own attribution answers. Each round
    // moves further up, so the loop ends.
    for (NodeId outer = id; outer != kNoNode && attribution.quoted && attribution.agents.empty();) {
        const NodeId quote = self_or_ancestor(doc, outer, NodeKind::Quote);
        if (quote == kNoNode) {
            attribution = attribution_of(doc, id);
            attribution.quoted = false;
            break;
        }
        outer = doc.get(quote).parent;
        if (outer != kNoNode)
            attribution = attribution_of(doc, outer);
    }
    return attribution;
}

std::vector<NodeId> nodes_by_agent(const Document& doc, std::string_view key)
{
    std::vector<NodeId> nodes;
    // Takes only nodes that name the agent themselves; those that merely inherit the agent are
    // left to `text_nodes_by_agent`.
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (names_agent(own_attribution(doc, node.id), key))
            nodes.push_back(node.id);
    return nodes;
}

std::vector<NodeId> text_nodes_by_agent(const Document& doc, std::string_view key)
{
    std::vector<NodeId> blocks;
    std::vector<bool> by_agent;  // For the current node and those above it.
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        // Cutting the stack to the walk's depth drops what an earlier branch left, so its last
        // entry is the parent's. In a message by Ada a paragraph inherits true, while an unnamed
        // quote gets false, and so does the text in it.
        by_agent.resize(walk.depth());
        const Attribution own = own_attribution(doc, node.id);
        const bool inherits = !by_agent.empty() && by_agent.back() && !has_own_voice(node.kind);
        by_agent.push_back(own.agents.empty() ? inherits : names_agent(own, key));
        if (by_agent.back() && is_text_node_kind(node.kind))
            blocks.push_back(node.id);
    }
    return blocks;
}

namespace {

/// Whether the walk from the root meets the node: each of the nodes above it is held by the next.
bool in_tree(const Document& doc, NodeId id)
{
    for (; id != doc.root; id = doc.get(id).parent) {
        const NodeId parent = doc.get(id).parent;
        if (parent == kNoNode || !doc.has(parent) || !position_of(doc.get(parent).children, id))
            return false;
    }
    return true;
}

}  // namespace

std::size_t AgentPassages::count(const Document& doc, std::string_view key)
{
    catch_up(doc);
    if (const auto found = counts_.find(key); found != counts_.end())
        return found->second;
    // The list takes nodes by id wherever they hang, so those that the root does not reach are
    // sifted out here.
    const auto count = static_cast<std::size_t>(std::ranges::count_if(attributed_, [&](NodeId id) {
        return in_tree(doc, id) && names_agent(own_attribution(doc, id), key);
    }));
    counts_.emplace(std::string(key), count);
    return count;
}

void AgentPassages::catch_up(const Document& doc)
{
    // Another root is taken for another document, to which nothing kept here applies.
    if (doc.root != before_.root) {
        before_ = {};
        attributed_.clear();
        counts_.clear();
    }
    // A block names whoever its metadata does, an edit of which writes the metadata alone: the block that
    // held it, and the one that holds it now, are read again with it.
    std::vector<NodeId> holders;
    bool counts_stand = doc.meta.author == before_.meta.author;
    doc.nodes.differences(before_.nodes, [&](std::size_t index) {
        const auto id = static_cast<NodeId>(index + 1);
        // Runs for each difference even once the counts are lost, as the list must stay right;
        // only the comparison in `stands` is then skipped.
        look_at(doc, id);
        counts_stand = counts_stand && stands(doc, id);
        for (const Document* state : {&doc, static_cast<const Document*>(&before_)})
            if (state->has(id) && state->get(id).kind == NodeKind::Metadata)
                holders.push_back(state->get(id).parent);
        return true;
    });
    for (const NodeId holder : holders) {
        look_at(doc, holder);
        counts_stand = counts_stand && stands(doc, holder);
    }
    // The author in `meta` belongs to no node, so a change of it would not show among the
    // differences.
    if (doc.meta.author != before_.meta.author)
        look_at(doc, doc.root);
    if (!counts_stand)
        counts_.clear();
    // Comes last, because `stands` compares against the previous state.
    before_ = doc;
}

bool AgentPassages::stands(const Document& doc, NodeId id) const
{
    if (doc.has(id) != before_.has(id))
        return false;
    if (!doc.has(id))
        return true;
    const NodeView now = doc.get(id);
    const NodeView then = before_.get(id);
    // A count rests on these: parent and children decide `in_tree`, the agents decide
    // `names_agent`. An edit that touches none of them keeps the counts.
    return now.kind == then.kind && now.parent == then.parent && now.children == then.children &&
           own_attribution(doc, id).agents == own_attribution(before_, id).agents;
}

void AgentPassages::look_at(const Document& doc, NodeId id)
{
    const bool names = doc.has(id) && !own_attribution(doc, id).agents.empty();
    // Inserting at the lower bound keeps the list sorted and free of duplicates, so looking at one
    // node twice does no harm.
    const auto place = std::ranges::lower_bound(attributed_, id);
    const bool kept = place != attributed_.end() && *place == id;
    if (names && !kept)
        attributed_.insert(place, id);
    else if (!names && kept)
        attributed_.erase(place);
}

}  // namespace quorvel
