/*
 * Keeps the linker's messages in step with the document. `changes_since` holds the blocks written
 * since the last call against the table as it was, and sorts what it finds into messages to read
 * again, renamed, taken or come. `read_thread` keeps the messages that stand as they were, reads
 * the others, and renews the order, the postings and, through `note_places`, the holders, names
 * and answers. Postings and names are removed by the words and labels they were added under, so a
 * message must let go of them before it is replaced.
 */
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/tree_walk.h"
#include "foundation/vector_room.h"
#include "hypertext/quote_linker.h"

// How the linker reads a thread: each message's text, words and quotes, and, after an edit, which messages
// changed and whether the thread's shape did.

namespace quorvel::quoting {

Index index_of(std::span<const Line> lines, LineChoice choice, Places places)
{
    Index index(places);
    // `Own` takes the lines of depth 0, `QuotedOnly` those of depth 1 or more, and `WithQuoted`
    // takes both.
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
    const NodeView node = doc.get(id);
    const std::vector<Line> lines = collect_lines(doc, id);
    Message message{.node = id,
                    .parent = node.parent,
                    .label = node.label(),
                    .answers = node.alt(),
                    .own_text = index_of(lines, LineChoice::Own, Places::Dropped).text(),
                    .quotes = quotes_of(lines),
                    .reading = reading};
    // Trigrams depend on the order of the words in the text, so they are made from `own`, while
    // `distinct` sorts a copy.
    const std::vector<Key> own = word_hashes(message.own_text);
    message.trigrams = distinct(trigrams(own));
    message.words = distinct(own);
    message.quoted_words =
        distinct(word_hashes(index_of(lines, LineChoice::QuotedOnly, Places::Dropped).text()));
    // One outcome for each quote, at the same index.
    message.outcomes.resize(message.quotes.size());
    return message;
}

// Compares the place and the names only, not the text, so a message whose blocks changed can still
// pass.
bool placed_as_read(const Message& message, NodeView node)
{
    return message.parent == node.parent && message.label.view() == node.label().view() &&
           message.answers.view() == node.alt().view();
}

Linker::Changes Linker::changes_since(const Document& doc)
{
    Changes changes;
    changes.whole = !read_;
    next_id_ = doc.next_id();
    // The state last read, against which the blocks that changed are told: what they held, and where.
    const NodeTable before = seen_.table;
    std::vector<std::size_t> changed;
    // Before the first read nothing is gathered here, so the result has only `whole` set, while
    // `seen_` still catches up for the next call.
    doc.nodes.catch_up(seen_, [&](std::size_t index) {
        if (read_)
            changed.push_back(index);
    });
    for (const std::size_t index : changed) {
        const NodeView node = doc.nodes[index];
        // A block that the old table lacks at this index has no earlier children to compare. If it
        // is a message, it is found through the parent that gained it.
        const std::optional<NodeView> was = index < before.size() && before[index].id == node.id
                                                ? std::optional(before[index])
                                                : std::nullopt;
        if (was && !(was->children == node.children))
            note_children_changed(doc, before, *was, node, changes);
        const auto kept = messages_.find(node.id);
        if (kept != messages_.end()) {
            // One that moved is taken where it stood and comes where it stands, as its parents tell.
            if (node.kind == NodeKind::Message && kept->second.parent == node.parent) {
                // The parent is the same here, so a message that fails this test has a new label
                // or answers another name.
                if (placed_as_read(kept->second, node))
                    changes.messages.push_back(node.id);
                else
                    changes.renamed.push_back(node.id);
            }
            continue;
        }
        // A message that is not yet known comes in through the changed children of a block above
        // it.
        if (node.kind == NodeKind::Message)
            continue;
        // What a message is read as comes from its own blocks alone, so a write to a block makes stale only
        // the message that it lies in.
        for (NodeId at = node.parent; at != kNoNode; at = doc.get(at).parent)
            if (doc.get(at).kind == NodeKind::Message) {
                // The climb ends at the nearest message whether it is known or not: the messages
                // further up do not read this block.
                if (messages_.contains(at))
                    changes.messages.push_back(at);
                break;
            }
    }
    // Several changed blocks of one message each add its id, so duplicates go. `read_thread` needs
    // its list of changed messages in this order too.
    std::ranges::sort(changes.messages);
    changes.messages.erase(std::unique(changes.messages.begin(), changes.messages.end()),
                           changes.messages.end());
    changes.shape = !changes.renamed.empty() || !changes.taken.empty() || !changes.came.empty();
    return changes;
}

// Finds what left and what came under one block by cutting off the children that both lists share
// at the start and at the end. From `1 2 3` to `1 4 2 3`, one child is shared in front and two
// behind, so nothing was taken and 4 came.
void Linker::note_children_changed(const Document& doc, const NodeTable& before, NodeView was, NodeView now,
                                   Changes& changes)
{
    // Only the children between the first and the last that differ can have come or gone.
    const std::span<const NodeId> old_children(was.children.data(), was.children.size());
    const std::span<const NodeId> new_children(now.children.data(), now.children.size());
    const std::size_t shorter = std::min(old_children.size(), new_children.size());
    const auto first = static_cast<std::size_t>(
        std::mismatch(old_children.begin(), old_children.begin() + static_cast<std::ptrdiff_t>(shorter),
                      new_children.begin())
            .first -
        old_children.begin());
    // The limit of `shorter - first` keeps the shared end from overlapping the shared start.
    const auto same_at_end = static_cast<std::size_t>(
        std::mismatch(old_children.rbegin(),
                      old_children.rbegin() + static_cast<std::ptrdiff_t>(shorter - first),
                      new_children.rbegin())
            .first -
        old_children.rbegin());
    const std::size_t old_end = old_children.size() - same_at_end;
    const std::size_t new_end = new_children.size() - same_at_end;
    // A child moved from one end of what differs to the other, as a message moved up or down the thread
    // is, is all that moved.
    std::size_t taken_from = first, taken_end = old_end, came_from = first, came_end = new_end;
    // From `1 2 3 4` to `2 3 4 1` the whole list differs, but the old list without its first child
    // equals the new one without its last. So only 1 counts as taken and come, and the others need
    // not be read again.
    if (old_end - first == new_end - first && old_end - first >= 2) {
        const auto same = [&](std::size_t old_at, std::size_t new_at) {
            return std::ranges::equal(old_children.subspan(old_at, old_end - first - 1),
                                      new_children.subspan(new_at, old_end - first - 1));
        };
        if (same(first + 1, first)) {
            taken_end = first + 1;
            came_from = new_end - 1;
        } else if (same(first, first + 1)) {
            taken_from = old_end - 1;
            came_end = first + 1;
        }
    }
    // The messages taken are found among what the thread held as it was read.
    std::vector<NodeId> stack;
    // Pushed from the last to the first, so that messages are popped in document order, each
    // before those below it.
    for (std::size_t at = taken_end; at-- > taken_from;)
        stack.push_back(old_children[at]);
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const bool message = messages_.contains(id);
        if (message)
            changes.taken.push_back(id);
        // Messages lie only in messages and holders, so other blocks are not searched. Children
        // are read from `before`, where a block stands at its id less one, as the document may
        // have moved them since.
        if (message || holders_.contains(id)) {
            const auto& children = before[id - 1].children;
            for (std::size_t at = children.size(); at-- > 0;)
                stack.push_back(children[at]);
        }
    }
    if (came_from == came_end)
        return;
    // What came counts only within the thread.
    bool within = false;
    for (NodeId at = now.id; at != kNoNode; at = doc.get(at).parent)
        if (at == root_) {
            within = true;
            break;
        }
    if (!within)
        return;
    // The messages of one stretch of children form one run in document order, replies within
    // replies included.
    std::vector<NodeId> came;
    for (std::size_t at = came_from; at < came_end; ++at)
        for (const NodeView node : TreeWalk(doc, new_children[at]))
            if (node.kind == NodeKind::Message)
                came.push_back(node.id);
    if (!came.empty())
        changes.came.push_back(std::move(came));
}

// `changed` must be sorted, as it is searched by halves. A message is kept only if it is still in
// the thread, is not in `changed`, and has the same parent, label and answered name.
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
    // With 400 messages the limit is 64 + 100, so the postings are rebuilt from 165 messages to be
    // read.
    const bool afresh = unread > 64 + ids.size() / 4;
    for (auto at = messages_.begin(); at != messages_.end();) {
        // Asking `shown` first means that the document is only asked for messages that are still
        // in the thread.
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
    order_ = ids;
    index_by_node_.assign(doc.next_id(), kNoMessage);
    // A message is new to the map if it came or was dropped above, and only then is it read. When
    // the postings are made afresh, the kept messages must be added again as well, since the lists
    // were cleared.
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
        // These pointers lead into `messages_`, so a message erased there must leave this list
        // too.
        by_index_.push_back(&at->second);
    }
    if (afresh)
        for (KeptPostings* postings : {&own_words_, &quoted_words_, &trigrams_}) {
            stop_->give_up_now_if_asked();
            postings->sort();
        }
    // Comes after the indexes are filled, since choosing the first message of a label compares
    // places in the order.
    note_places(doc);
    shared_trigrams_.assign(by_index_.size(), 0);
}

void Linker::note_places(const Document& doc)
{
    holders_.clear();
    named_.clear();
    answering_.clear();
    placed_ += by_index_.size();
    for (const Message* message : by_index_) {
        hold(doc, *message);
        named_.add_unsorted(message->label.view(), message->node);
        answering_.add_unsorted(message->answers.view(), message->node);
    }
    // The names were added unsorted and must be in order before `answered_by` looks labels up.
    named_.sort_again();
    answering_.sort_again();
    answers_.resize(by_index_.size());
    for (MessageIndex index = 0; index < by_index_.size(); ++index)
        answers_[index] = answered_by(doc, *by_index_[index]);
    make_reply_order();
}

// Climbs from the message to the nearest message above it or to the root. For two messages in a
// list within a section, the first counts 1 on both blocks; the second raises the list to 2 and
// stops there, so the section still counts 1 for the list.
void Linker::hold(const Document& doc, const Message& message)
{
    // Each holder counts the messages and holders among its children, the first time each reaches it.
    if (message.node == root_)
        return;
    for (NodeId at = message.parent; at != kNoNode; at = doc.get(at).parent) {
        if (doc.get(at).kind == NodeKind::Message)
            break;
        const auto [holder, made] = holders_.try_emplace(at, HolderShape{doc.get(at).parent, 0});
        ++holder->second.held;
        if (!made || at == root_)
            break;
    }
}

void Linker::let_go(const Message& message)
{
    // As the blocks stood when the message was placed: a holder left with nothing to hold is no more.
    if (message.node == root_)
        return;
    for (NodeId at = message.parent; at != kNoNode;) {
        // The count is lowered before the root is tested, so the root's entry stays even at 0.
        // Elsewhere the climb goes on only from a holder that has just been emptied.
        const auto holder = holders_.find(at);
        if (holder == holders_.end() || --holder->second.held != 0 || at == root_)
            break;
        // The parent must be read before the erase, which ends the life of the entry.
        at = holder->second.parent;
        holders_.erase(holder);
    }
}

// New names gather in `added_` and are merged into the sorted list once they and the entries taken
// away outgrow a share of it: with 800 sorted entries, the limit is 64 + 100, and the 165th
// triggers the merge. Empty names are not stored.
void Names::add(std::string_view name, NodeId id)
{
    if (name.empty())
        return;
    added_.emplace(hash(name), id);
    if (added_.size() + taken_ > 64 + sorted_.size() / 8)
        sort_again();
}

void Names::remove(std::string_view name, NodeId id)
{
    if (name.empty())
        return;
    const std::uint32_t key = hash(name);
    const auto [first, last] = added_.equal_range(key);
    // Different names may share a hash and one name may have several messages, so the id decides
    // which entry goes.
    for (auto at = first; at != last; ++at)
        if (at->second == id) {
            added_.erase(at);
            return;
        }
    // The sorted stay in the order of their hashes, each taken away where it stands.
    for (auto at = std::ranges::lower_bound(sorted_, key, {}, &Entry::hash);
         at != sorted_.end() && at->hash == key; ++at)
        if (at->id == id) {
            // Only the id is cleared: the hash stays, so the search by halves still works until
            // `sort_again` drops the entry.
            at->id = kNoNode;
            ++taken_;
            return;
        }
}

void Names::clear()
{
    sorted_.clear();
    added_.clear();
    taken_ = 0;
}

// Merges both stores and restores the order by hash that `remove` searches by. It must also run
// after `add_unsorted`.
void Names::sort_again()
{
    std::erase_if(sorted_, [](const Entry& entry) { return entry.id == kNoNode; });
    for (const auto& [key, id] : added_)
        sorted_.push_back({key, id});
    added_.clear();
    taken_ = 0;
    std::ranges::sort(sorted_);
    trim_room(sorted_);
}

// The ids come in the order of the two stores, not of the document, so `shape` sorts them for
// itself.
std::vector<NodeId> Names::all() const
{
    std::vector<NodeId> ids;
    for (const Entry& entry : sorted_)
        if (entry.id != kNoNode)
            ids.push_back(entry.id);
    for (const auto& [key, id] : added_)
        ids.push_back(id);
    return ids;
}

void Linker::note_names(const Message& message)
{
    named_.add(message.label.view(), message.node);
    answering_.add(message.answers.view(), message.node);
}

// Must run while the message still has the label and answered name it was noted with, or the old
// entries would stay behind.
void Linker::forget_names(const Message& message)
{
    named_.remove(message.label.view(), message.node);
    answering_.remove(message.answers.view(), message.node);
}

NodeId Linker::first_named(std::string_view label) const
{
    NodeId first = kNoNode;
    named_.for_each(label, [&](NodeId id) {
        // The label is compared because equal hashes do not prove equal names. `at` throws for an
        // unknown id, so a message's names must be forgotten before it is erased. Of several with
        // the same label, the earliest in the document wins.
        if (messages_.at(id).label.view() == label &&
            (first == kNoNode || index_of_node(id) < index_of_node(first)))
            first = id;
    });
    return first;
}

// A named message goes before the one it lies in. If the first message with that label is this
// one, later ones with the label are not tried, and the nearest message above is taken.
NodeId Linker::answered_by(const Document& doc, const Message& message) const
{
    if (const NodeId named = first_named(message.answers.view()); named != kNoNode && named != message.node)
        return named;
    return nearest_ancestor(doc, message.node, NodeKind::Message);
}

// The reply order works with places rather than ids, so `index_by_node_` must be up to date first.
void Linker::make_reply_order()
{
    std::vector<MessageIndex> answered(answers_.size());
    for (MessageIndex index = 0; index < answers_.size(); ++index)
        answered[index] = index_of_node(answers_[index]);
    replies_ = ReplyOrder(std::move(answered));
}

// A message without quotes counts as settled, while one quote that is unsettled or not found is
// enough to list the message.
void Linker::note_settled(const Message& message)
{
    const bool settled = std::ranges::all_of(message.outcomes, [](const Outcome& outcome) {
        return outcome.settled && outcome.found.has_value();
    });
    if (settled)
        unsettled_.erase(message.node);
    else
        unsettled_.insert(message.node);
}

// Holders, names and unsettled messages are sorted, so two linkers that know the same thread give
// equal lists whatever order they learned it in.
Linker::Shape Linker::shape() const
{
    Shape shape;
    for (MessageIndex index = 0; index < by_index_.size(); ++index) {
        shape.messages.push_back(by_index_[index]->node);
        std::vector<MessageIndex>& chain = shape.chains.emplace_back();
        replies_.walk(index, [&](MessageIndex at) {
            chain.push_back(at);
            return false;
        });
    }
    shape.holders.assign(holders_.begin(), holders_.end());
    std::ranges::sort(shape.holders, {}, [](const auto& holder) { return holder.first; });
    const auto listed = [&](const Names& names, auto name_of) {
        std::map<std::string, std::vector<NodeId>> by_name;
        for (const NodeId id : names.all())
            by_name[std::string(name_of(messages_.at(id)))].push_back(id);
        std::vector<std::pair<std::string, std::vector<NodeId>>> list(by_name.begin(), by_name.end());
        for (auto& [name, ids] : list)
            std::ranges::sort(ids);
        return list;
    };
    shape.named = listed(named_, [](const Message& message) { return message.label.view(); });
    shape.answering = listed(answering_, [](const Message& message) { return message.answers.view(); });
    shape.unsettled.assign(unsettled_.begin(), unsettled_.end());
    std::ranges::sort(shape.unsettled);
    return shape;
}

void Linker::add_postings(const Message& message)
{
    own_words_.add(message.words, message.node);
    quoted_words_.add(message.quoted_words, message.node);
    trigrams_.add(message.trigrams, message.node);
}

// The lists of words must be those that were added, so this runs before the message is read again
// or erased.
void Linker::remove_postings(const Message& message)
{
    own_words_.remove(message.words, message.node);
    quoted_words_.remove(message.quoted_words, message.node);
    trigrams_.remove(message.trigrams, message.node);
}

// Made when first asked for and then kept. Reading the message again replaces the whole `Message`,
// which drops the old text, so the returned reference must not be held beyond that.
const std::u32string& Linker::full_text(const Document& doc, Message& message)
{
    if (!message.full_text)
        message.full_text =
            index_of(collect_lines(doc, message.node), LineChoice::WithQuoted, Places::Dropped).text();
    return *message.full_text;
}

}  // namespace quorvel::quoting
