#include <algorithm>
#include <cstddef>
#include <iterator>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/tree_walk.h"
#include "hypertext/quote_linker.h"

// How the linker reads a thread: each message's text, words and quotes, and, after an edit, which messages
// changed and whether the thread's shape did.

namespace quorvel::quoting {

Index index_of(std::span<const Line> lines, LineChoice choice, Places places)
{
    Index index(places);
    for (const Line& line : lines)
        if ((line.depth == 0) != (choice == LineChoice::QuotedOnly) || choice == LineChoice::WithQuoted)
            index.add_segment(line.cps);
    return index;
}

std::vector<Key> distinct(std::vector<Key> keys)
{
    std::ranges::sort(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.shrink_to_fit();
    return keys;
}

Message read_message(const Document& doc, NodeId id, std::uint32_t reading)
{
    const Node& node = doc.get(id);
    const std::vector<Line> lines = collect_lines(doc, id);
    Message message{.node = id,
                    .parent = node.parent,
                    .label = node.label(),
                    .answers = node.alt(),
                    .own_text = index_of(lines, LineChoice::Own, Places::Dropped).text(),
                    .quotes = quotes_of(lines),
                    .reading = reading};
    const std::vector<Key> own = word_hashes(message.own_text);
    message.trigrams = distinct(trigrams(own));
    message.words = distinct(own);
    message.quoted_words =
        distinct(word_hashes(index_of(lines, LineChoice::QuotedOnly, Places::Dropped).text()));
    message.outcomes.resize(message.quotes.size());
    return message;
}

bool placed_as_read(const Message& message, const Node& node)
{
    return message.parent == node.parent && message.label.view() == node.label().view() &&
           message.answers.view() == node.alt().view();
}

Linker::Changes Linker::changes_since(const Document& doc)
{
    Changes changes;
    // An earlier state of the document may lack nodes made since, which no stamp then tells of.
    changes.shape = !read_ || doc.next_id() < next_id_;
    next_id_ = doc.next_id();
    // The messages that changed are told also where the shape did, as those that stay are kept as read.
    doc.nodes.catch_up(seen_, [&](std::size_t index) {
        if (!read_)
            return;
        const Node& node = doc.nodes[index];
        const auto kept = messages_.find(node.id);
        if (node.kind == NodeKind::Message) {
            if (kept == messages_.end() || !placed_as_read(kept->second, node) ||
                kept->second.shape != shape_children(doc, node))
                changes.shape = true;
            else
                changes.messages.push_back(node.id);
            return;
        }
        if (kept != messages_.end() || holder_changed(doc, node))
            changes.shape = true;
        // What a message is read as comes from its own blocks alone, so a write to a block makes stale only
        // the message that it lies in.
        for (NodeId at = node.parent; at != kNoNode; at = doc.get(at).parent)
            if (doc.get(at).kind == NodeKind::Message) {
                if (messages_.contains(at))
                    changes.messages.push_back(at);
                break;
            }
    });
    std::ranges::sort(changes.messages);
    changes.messages.erase(std::unique(changes.messages.begin(), changes.messages.end()),
                           changes.messages.end());
    return changes;
}

std::vector<NodeId> Linker::shape_children(const Document& doc, const Node& node) const
{
    std::vector<NodeId> children;
    for (const NodeId child : node.children)
        if (doc.get(child).kind == NodeKind::Message || holders_.contains(child))
            children.push_back(child);
    return children;
}

bool Linker::holder_changed(const Document& doc, const Node& node) const
{
    const auto holder = holders_.find(node.id);
    return holder != holders_.end() &&
           (holder->second.parent != node.parent || holder->second.children != shape_children(doc, node));
}

void Linker::read_thread(const Document& doc, std::span<const NodeId> changed)
{
    const std::vector<NodeId> ids = collect_messages(doc, root_);
    const std::unordered_set<NodeId> shown(ids.begin(), ids.end());
    // Where most of the thread is read again, its postings are made afresh rather than changed.
    std::size_t unread = 0;
    for (const NodeId id : ids) {
        const auto kept = messages_.find(id);
        unread += kept == messages_.end() || !placed_as_read(kept->second, doc.get(id)) ||
                  std::ranges::binary_search(changed, id);
    }
    const bool afresh = unread > 64 + ids.size() / 4;
    for (auto at = messages_.begin(); at != messages_.end();) {
        const bool stays = shown.contains(at->first) && !std::ranges::binary_search(changed, at->first) &&
                           placed_as_read(at->second, doc.get(at->first));
        if (!stays && !afresh)
            remove_postings(at->second);
        if (!stays)
            linked_from_.erase(at->first);
        at = stays ? std::next(at) : messages_.erase(at);
    }
    if (afresh) {
        own_words_.clear();
        quoted_words_.clear();
        trigrams_.clear();
    }
    by_index_.clear();
    by_index_.reserve(ids.size());
    index_by_node_.assign(doc.next_id(), kNoMessage);
    for (const NodeId id : ids) {
        auto [at, made] = messages_.try_emplace(id);
        if (made) {
            stop_->give_up_if_asked();
            at->second = read_message(doc, id, ++readings_);
            if (!afresh)
                add_postings(at->second);
        }
        if (afresh) {
            own_words_.add_unsorted(at->second.words, id);
            quoted_words_.add_unsorted(at->second.quoted_words, id);
            trigrams_.add_unsorted(at->second.trigrams, id);
        }
        index_by_node_[id] = static_cast<MessageIndex>(by_index_.size());
        by_index_.push_back(&at->second);
    }
    if (afresh)
        for (KeptPostings* postings : {&own_words_, &quoted_words_, &trigrams_}) {
            stop_->give_up_now_if_asked();
            postings->sort();
        }
    note_holders(doc);

    std::unordered_map<std::string_view, MessageIndex> by_label;
    for (MessageIndex index = 0; index < by_index_.size(); ++index)
        if (const std::string_view label = by_index_[index]->label.view(); !label.empty())
            by_label.emplace(label, index);
    std::vector<MessageIndex> answered(by_index_.size());
    for (MessageIndex index = 0; index < by_index_.size(); ++index)
        answered[index] = answered_by(doc, index, by_label);
    replies_ = ReplyOrder(std::move(answered));
    shared_trigrams_.assign(by_index_.size(), 0);
}

void Linker::note_holders(const Document& doc)
{
    holders_.clear();
    for (const Message* message : by_index_) {
        if (message->node == root_)
            continue;
        for (NodeId at = message->parent; at != kNoNode; at = doc.get(at).parent) {
            if (doc.get(at).kind == NodeKind::Message || !holders_.try_emplace(at).second)
                break;
            if (at == root_)
                break;
        }
    }
    for (auto& [id, shape] : holders_) {
        const Node& node = doc.get(id);
        shape = {node.parent, shape_children(doc, node)};
    }
    for (Message* const message : by_index_)
        message->shape = shape_children(doc, doc.get(message->node));
}

MessageIndex Linker::answered_by(const Document& doc, MessageIndex index,
                                 const std::unordered_map<std::string_view, MessageIndex>& by_label) const
{
    const Message& message = *by_index_[index];
    if (const auto named = by_label.find(message.answers.view());
        named != by_label.end() && named->second != index)
        return named->second;
    return index_of_node(nearest_ancestor(doc, message.node, NodeKind::Message));
}

void Linker::add_postings(const Message& message)
{
    own_words_.add(message.words, message.node);
    quoted_words_.add(message.quoted_words, message.node);
    trigrams_.add(message.trigrams, message.node);
}

void Linker::remove_postings(const Message& message)
{
    own_words_.remove(message.words, message.node);
    quoted_words_.remove(message.quoted_words, message.node);
    trigrams_.remove(message.trigrams, message.node);
}

const std::u32string& Linker::full_text(const Document& doc, Message& message)
{
    if (!message.full_text)
        message.full_text =
            index_of(collect_lines(doc, message.node), LineChoice::WithQuoted, Places::Dropped).text();
    return *message.full_text;
}

}  // namespace quorvel::quoting
