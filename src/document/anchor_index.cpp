#include "document/anchor_index.h"

#include <algorithm>
#include <optional>

#include "document/kinds.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "foundation/vector_room.h"

namespace quorvel {
namespace {

/// The bytes of a block's text that its hash reads: a name is compared in full only with the blocks whose
/// text begins as it does, and a long paragraph is not read whole at each letter.
constexpr std::size_t kHeadBytes = 64;

struct Hasher {
    std::uint32_t hash = 2166136261U;  // FNV-1a over the lowered bytes.
    void add(std::string_view bytes)
    {
        for (char c : bytes) {
            hash ^= static_cast<unsigned char>(ascii_lower(c));
            hash *= 16777619U;
        }
    }
    std::uint32_t done() const { return hash == 0 ? 1 : hash; }
};

std::uint32_t hash_of(std::string_view text)
{
    Hasher hasher;
    hasher.add(text);
    return hasher.done();
}

std::uint32_t head_hash(NodeView node)
{
    Hasher hasher;
    std::size_t left = kHeadBytes;
    for (const InlineSpan& span : node.spans) {
        if (left == 0)
            break;
        const std::string_view text = std::string_view(span.text).substr(0, left);
        hasher.add(text);
        left -= text.size();
    }
    return hasher.done();
}

/// The bits of the pairs of neighbouring bytes, lowered, that the pieces of a text hold, read as one.
class BytePairs {
public:
    void add(std::string_view bytes)
    {
        for (char c : bytes) {
            const auto byte = static_cast<unsigned char>(ascii_lower(c));
            if (any_)
                bits_ |= std::uint32_t{1} << ((previous_ * 31U + byte) % 32U);
            previous_ = byte;
            any_ = true;
        }
    }
    std::uint32_t bits() const { return bits_; }

private:
    std::uint32_t bits_ = 0;
    unsigned previous_ = 0;
    bool any_ = false;
};

std::uint32_t byte_pairs(NodeView node)
{
    BytePairs pairs;
    for (const InlineSpan& span : node.spans)
        pairs.add(span.text);
    return pairs.bits();
}

/// Whether a block's text is `name`, ASCII case aside, read no further than `name` is long.
bool text_is(NodeView node, std::string_view name)
{
    for (const InlineSpan& span : node.spans) {
        const std::string_view text = span.text;
        if (text.size() > name.size() || !equals_ci(text, name.substr(0, text.size())))
            return false;
        name.remove_prefix(text.size());
    }
    return name.empty();
}

/// Where a node stands in document order, as the places of it and its ancestors among their siblings, or
/// none for a node out of the tree.
std::optional<std::vector<std::size_t>> document_place(const Document& doc, NodeId id)
{
    std::vector<std::size_t> place;
    for (; id != doc.root; id = doc.get(id).parent) {
        if (id == kNoNode || !doc.has(id))
            return std::nullopt;
        const std::optional<std::size_t> index = child_index(doc, id);
        if (!index)
            return std::nullopt;
        place.push_back(*index);
    }
    std::ranges::reverse(place);
    return place;
}

/// Of the nodes in the tree that `each` offers, the first in document order.
template <typename Each>
NodeId first_in_document(const Document& doc, Each each)
{
    NodeId first = kNoNode;
    std::vector<std::size_t> first_place;
    each([&](NodeId id) {
        if (id == first)
            return;
        std::optional<std::vector<std::size_t>> place = document_place(doc, id);
        if (place && (first == kNoNode || *place < first_place)) {
            first = id;
            first_place = std::move(*place);
        }
    });
    return first;
}

bool consume_qualifier(std::string_view& anchor, std::string_view qualifier)
{
    return anchor.size() > qualifier.size() && consume_prefix_ci(anchor, qualifier);
}

}  // namespace

void AnchorIndex::Places::tidy(const std::vector<Hash>& current, std::size_t live)
{
    // Put in order once the entries since outnumber the square root of those in order, so that a look-up
    // reads about as many out of order as an edit costs in the end, or once most entries are stale.
    const auto since = static_cast<double>(recent_.size());
    const bool many_since = since > 64 && since * since > static_cast<double>(sorted_.size());
    const bool many_stale = sorted_.size() + recent_.size() > 2 * live + 64;
    if (!many_since && !many_stale)
        return;
    sorted_.insert(sorted_.end(), recent_.begin(), recent_.end());
    // A first reading's entries are let go of with their room, which later edits need little of.
    recent_ = {};
    std::erase_if(sorted_, [&](const Entry& entry) {
        return entry.second >= current.size() || current[entry.second] != entry.first;
    });
    std::ranges::sort(sorted_);
    sorted_.erase(std::ranges::unique(sorted_).begin(), sorted_.end());
    if (sorted_.capacity() > 2 * sorted_.size() + 64)
        trim_room(sorted_);
}

template <typename Visit>
void AnchorIndex::Places::visit(Hash hash, const std::vector<Hash>& current, Visit visit) const
{
    const auto live = [&](const Entry& entry) {
        return entry.first == hash && entry.second < current.size() && current[entry.second] == hash;
    };
    for (auto at = std::ranges::lower_bound(sorted_, Entry{hash, 0});
         at != sorted_.end() && at->first == hash; ++at)
        if (live(*at))
            visit(at->second);
    for (const Entry& entry : recent_)
        if (live(entry))
            visit(entry.second);
}

void AnchorIndex::catch_up(const Document& doc)
{
    const NodeTable& nodes = doc.nodes;
    if (nodes.stamp() == seen_.table.stamp() && nodes.size() == seen_.table.size())
        return;
    const auto count = [](std::size_t& counter, bool was, bool is) {
        counter = counter + (is ? 1 : 0) - (was ? 1 : 0);
    };
    // Places past the table's end are forgotten first, so that a table that shrank and grew again reads
    // its new nodes afresh.
    for (std::size_t place = nodes.size(); place < label_of_.size(); ++place) {
        count(labels_, label_of_[place] != 0, false);
        count(texts_, text_of_[place] != 0, false);
        count(headings_live_, heading_[place], false);
    }
    label_of_.resize(std::min(label_of_.size(), nodes.size()));
    text_of_.resize(label_of_.size());
    heading_.resize(label_of_.size());
    pairs_of_.resize(label_of_.size());
    label_of_.resize(nodes.size(), 0);
    text_of_.resize(nodes.size(), 0);
    heading_.resize(nodes.size(), false);
    pairs_of_.resize(nodes.size(), 0);
    nodes.differences(seen_.table, [&](std::size_t index) {
        if (index >= nodes.size())
            return true;
        const NodeView node = nodes[index];
        const auto place = static_cast<Place>(index);
        const Hash label = node.label().empty() ? 0 : hash_of(node.label());
        if (label != label_of_[index]) {
            count(labels_, label_of_[index] != 0, label != 0);
            label_of_[index] = label;
            if (label != 0)
                labels_by_hash_.add(label, place);
        }
        const Hash text = is_text_node_kind(node.kind) ? head_hash(node) : 0;
        if (text != text_of_[index]) {
            count(texts_, text_of_[index] != 0, text != 0);
            text_of_[index] = text;
            if (text != 0)
                texts_by_hash_.add(text, place);
        }
        const bool heading = is_text_node_kind(node.kind) && is_heading_kind(node.kind);
        pairs_of_[index] = heading ? byte_pairs(node) : 0;
        if (heading != heading_[index]) {
            count(headings_live_, heading_[index], heading);
            heading_[index] = heading;
            if (heading)
                headings_.push_back(place);
        }
        return true;
    });
    labels_by_hash_.tidy(label_of_, labels_);
    texts_by_hash_.tidy(text_of_, texts_);
    if (headings_.size() > 2 * headings_live_ + 64) {
        std::erase_if(headings_, [&](Place place) { return place >= heading_.size() || !heading_[place]; });
        std::ranges::sort(headings_);
        headings_.erase(std::ranges::unique(headings_).begin(), headings_.end());
        trim_room(headings_);
    }
    seen_.table = nodes;
}

NodeId AnchorIndex::by_label(const Document& doc, std::string_view name, bool notes_only) const
{
    // The first made of the nodes so labelled, in the tree or not, as a walk through the table finds it.
    std::optional<Place> first;
    labels_by_hash_.visit(hash_of(name), label_of_, [&](Place place) {
        const NodeView node = doc.nodes[place];
        if ((!first || place < *first) && (!notes_only || node.kind == NodeKind::Footnote) &&
            equals_ci(node.label(), name))
            first = place;
    });
    return first ? doc.nodes[*first].id : kNoNode;
}

NodeId AnchorIndex::by_text(const Document& doc, std::string_view name) const
{
    return first_in_document(doc, [&](auto offer) {
        texts_by_hash_.visit(hash_of(name.substr(0, kHeadBytes)), text_of_, [&](Place place) {
            if (text_is(doc.nodes[place], name))
                offer(doc.nodes[place].id);
        });
    });
}

NodeId AnchorIndex::heading_containing(const Document& doc, std::string_view name) const
{
    BytePairs wanted;
    wanted.add(name);
    const std::uint32_t pairs = wanted.bits();
    return first_in_document(doc, [&](auto offer) {
        for (Place place : headings_)
            if (place < heading_.size() && heading_[place] && (pairs_of_[place] & pairs) == pairs &&
                contains_ci(plain_text(doc.nodes[place]), name))
                offer(doc.nodes[place].id);
    });
}

NodeId AnchorIndex::find(const Document& doc, std::string_view href) const
{
    std::string_view anchor = href;
    if (!consume_qualifier(anchor, "#") || doc.root == kNoNode)
        return kNoNode;
    if (consume_qualifier(anchor, "fn:"))
        return first_text_node(doc, by_label(doc, anchor, true));
    consume_qualifier(anchor, "id:");
    consume_qualifier(anchor, "cite:");
    // As the walk looks: a label first, then a block of that very text, then a heading that holds it.
    if (const NodeId labelled = by_label(doc, anchor, false))
        return labelled;
    if (const NodeId exact = by_text(doc, anchor))
        return exact;
    return heading_containing(doc, anchor);
}

}  // namespace quorvel
