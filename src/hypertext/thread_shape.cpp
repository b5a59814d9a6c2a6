#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/tree_walk.h"
#include "hypertext/quote_linker.h"

// How the linker follows a change of the thread's shape: the messages taken and those that came, placed in
// the order of the document from the messages that stay, the holders and names that they bring and take,
// whom each message answers where that may have changed, and the quotes whose sources that may move.

namespace quorvel::quoting {
namespace {

/// Whether `a` comes before `b` in the order of the document; neither lies under the other.
bool precedes(const Document& doc, NodeId a, NodeId b)
{
    std::vector<NodeId> above_a{a}, above_b{b};
    for (NodeId at = doc.get(a).parent; at != kNoNode; at = doc.get(at).parent)
        above_a.push_back(at);
    for (NodeId at = doc.get(b).parent; at != kNoNode; at = doc.get(at).parent)
        above_b.push_back(at);
    auto from_a = above_a.rbegin();
    auto from_b = above_b.rbegin();
    while (std::next(from_a) != above_a.rend() && std::next(from_b) != above_b.rend() &&
           *std::next(from_a) == *std::next(from_b)) {
        ++from_a;
        ++from_b;
    }
    const auto& children = doc.get(*from_a).children;
    const auto place = [&](NodeId child) {
        return std::ranges::find(children.begin(), children.end(), child) - children.begin();
    };
    return place(*std::next(from_a)) < place(*std::next(from_b));
}

}  // namespace

NodeId Linker::last_staying_in(const Document& doc, NodeId id, const std::vector<char>& gone) const
{
    // Messages lie only in messages and holders, so nothing else is read.
    const bool message = stays(id, gone);
    if (!message && !holders_.contains(id))
        return kNoNode;
    const auto& children = doc.get(id).children;
    for (std::size_t at = children.size(); at-- > 0;)
        if (const NodeId last = last_staying_in(doc, children[at], gone); last != kNoNode)
            return last;
    return message ? id : kNoNode;
}

NodeId Linker::staying_before(const Document& doc, NodeId id, const std::vector<char>& gone) const
{
    for (NodeId at = id; at != root_;) {
        const NodeId parent = doc.get(at).parent;
        if (parent == kNoNode)
            return kNoNode;
        const auto& siblings = doc.get(parent).children;
        const auto place = std::ranges::find(siblings.begin(), siblings.end(), at) - siblings.begin();
        for (auto before = place; before-- > 0;)
            if (const NodeId last = last_staying_in(doc, siblings[before], gone); last != kNoNode)
                return last;
        if (stays(parent, gone))
            return parent;
        at = parent;
    }
    return kNoNode;
}

bool Linker::follow_shape(const Document& doc, const Changes& changes)
{
    const std::size_t count = by_index_.size();
    const NodeId first_before = count == 0 ? kNoNode : order_[0];
    std::size_t arriving_count = 0;
    for (const std::vector<NodeId>& run : changes.came)
        arriving_count += run.size();
    if (changes.taken.size() + arriving_count + changes.renamed.size() + changes.messages.size() >
        64 + count / 4)
        return false;

    std::vector<char> gone(count, 0);
    std::vector<NodeId> taken;
    for (const NodeId id : changes.taken)
        if (const MessageIndex index = index_of_node(id); index != kNoMessage && gone[index] == 0) {
            gone[index] = 1;
            taken.push_back(id);
        }

    // The runs that came, each once: a run that lies within another comes after it, as it is no longer.
    std::vector<const std::vector<NodeId>*> runs;
    for (const std::vector<NodeId>& run : changes.came)
        runs.push_back(&run);
    std::ranges::stable_sort(runs, std::greater{},
                             [](const std::vector<NodeId>* run) { return run->size(); });
    std::unordered_set<NodeId> came;
    struct Arrival {
        NodeId after = kNoNode;  ///< The message that stays before it, or none.
        std::vector<Message> messages{};
    };
    std::vector<Arrival> arrivals;
    for (const std::vector<NodeId>* run : runs) {
        if (came.contains(run->front()))
            continue;
        Arrival& arrival = arrivals.emplace_back();
        arrival.after = staying_before(doc, run->front(), gone);
        for (const NodeId id : *run) {
            came.insert(id);
            stop_->give_up_if_asked();
            arrival.messages.push_back(read_message(doc, id, ++readings_));
        }
    }
    // Those that stay but read otherwise: named anew, answering anew, or with other blocks.
    std::vector<NodeId> reread;
    for (const auto* list : {&changes.renamed, &changes.messages})
        for (const NodeId id : *list)
            if (stays(id, gone) && !came.contains(id))
                reread.push_back(id);
    std::ranges::sort(reread);
    reread.erase(std::unique(reread.begin(), reread.end()), reread.end());

    // The labels whose first message may change, with the one that was first.
    std::map<std::string, NodeId> labels;
    const auto note_label = [&](const SharedString& label) {
        if (!label.view().empty())
            labels.try_emplace(label.str(), kNoNode);
    };
    for (const NodeId id : taken)
        note_label(messages_.at(id).label);
    for (const NodeId id : reread)
        note_label(messages_.at(id).label);
    for (const Arrival& arrival : arrivals)
        for (const Message& message : arrival.messages)
            note_label(message.label);

    for (auto& [label, first] : labels)
        first = first_named(label);

    // What was taken lets go of its links, words, names and holders.
    if (taken.size() > 16) {
        std::erase_if(links_, [&](const QuoteLink& link) {
            const MessageIndex index = index_of_node(link.message);
            return index != kNoMessage && gone[index] != 0;
        });
    } else {
        for (const NodeId id : taken) {
            const auto [first, last] = links_range(index_of_node(id));
            links_.erase(links_.begin() + static_cast<std::ptrdiff_t>(first),
                         links_.begin() + static_cast<std::ptrdiff_t>(last));
        }
    }
    for (const NodeId id : taken) {
        const Message& message = messages_.at(id);
        remove_postings(message);
        forget_names(message);
        let_go(message);
        linked_from_.erase(id);
        unsettled_.erase(id);
        messages_.erase(id);
    }
    for (const NodeId id : reread) {
        Message& message = messages_.at(id);
        remove_postings(message);
        forget_names(message);
        linked_from_.erase(id);
        stop_->give_up_if_asked();
        message = read_message(doc, id, ++readings_);
        add_postings(message);
        note_names(message);
        note_label(message.label);
    }

    // The new order: those that stay keep theirs, and each run that came follows the message it comes
    // after; what lies between the places that changed is moved whole.
    std::vector<std::pair<std::size_t, std::size_t>> places;  // Old place it follows, plus one; arrival.
    for (std::size_t at = 0; at < arrivals.size(); ++at) {
        const NodeId follows = arrivals[at].after;
        places.emplace_back(follows == kNoNode ? 0 : index_of_node(follows) + 1, at);
    }
    std::ranges::sort(places, [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return precedes(doc, arrivals[a.second].messages.front().node,
                        arrivals[b.second].messages.front().node);
    });
    std::vector<MessageIndex> gone_at;
    for (const NodeId id : taken)
        gone_at.push_back(index_of_node(id));
    std::ranges::sort(gone_at);
    std::vector<MessageIndex> came_at;
    std::vector<Message*> by_index;
    std::vector<NodeId> order, answers;
    // Where none came or went, as where a message answers anew, the order stays as it is.
    const bool reordered = !gone_at.empty() || !places.empty();
    const std::size_t total = count - taken.size() + came.size();
    if (reordered) {
        by_index.reserve(total);
        order.reserve(total);
        answers.reserve(total);
    } else {
        answers = std::move(answers_);
    }
    std::size_t copied = 0;  // Of the old places.
    auto next_gone = gone_at.begin();
    const auto copy_to = [&](std::size_t end) {
        while (copied < end) {
            while (next_gone != gone_at.end() && *next_gone < copied)
                ++next_gone;
            const std::size_t stop =
                next_gone != gone_at.end() && *next_gone < end ? std::size_t{*next_gone} : end;
            by_index.insert(by_index.end(), by_index_.begin() + static_cast<std::ptrdiff_t>(copied),
                            by_index_.begin() + static_cast<std::ptrdiff_t>(stop));
            order.insert(order.end(), order_.begin() + static_cast<std::ptrdiff_t>(copied),
                         order_.begin() + static_cast<std::ptrdiff_t>(stop));
            answers.insert(answers.end(), answers_.begin() + static_cast<std::ptrdiff_t>(copied),
                           answers_.begin() + static_cast<std::ptrdiff_t>(stop));
            copied = stop == end ? end : stop + 1;
        }
    };
    for (const auto& [follows, arrival] : places) {
        copy_to(follows);
        for (Message& message : arrivals[arrival].messages) {
            const NodeId id = message.node;
            auto [kept, made] = messages_.try_emplace(id, std::move(message));
            add_postings(kept->second);
            note_names(kept->second);
            hold(doc, kept->second);
            came_at.push_back(static_cast<MessageIndex>(by_index.size()));
            by_index.push_back(&kept->second);
            order.push_back(id);
            answers.push_back(kNoNode);
        }
    }
    if (reordered) {
        copy_to(count);
        by_index_ = std::move(by_index);
        order_ = std::move(order);
    }
    std::size_t first_moved = order_.size();
    if (!gone_at.empty())
        first_moved = gone_at.front();
    if (!came_at.empty())
        first_moved = std::min<std::size_t>(first_moved, came_at.front());
    index_by_node_.resize(std::max<std::size_t>(doc.next_id(), index_by_node_.size()), kNoMessage);
    for (const NodeId id : taken)
        index_by_node_[id] = kNoMessage;
    for (std::size_t index = first_moved; index < order_.size(); ++index)
        index_by_node_[order_[index]] = static_cast<MessageIndex>(index);
    index_by_node_.resize(doc.next_id(), kNoMessage);
    shared_trigrams_.resize(by_index_.size(), 0);

    // The messages read again, where they now stand.
    std::vector<MessageIndex> fresh = came_at;
    for (const NodeId id : reread)
        fresh.push_back(index_of_node(id));
    std::ranges::sort(fresh);

    // Whom each message answers, where that may have changed: those read again, and those that name a
    // label whose first message is another.
    std::vector<MessageIndex> answering_anew = fresh;
    for (const auto& [label, first] : labels)
        if (first_named(label) != first)
            each_answering(label, [&](NodeId id) { answering_anew.push_back(index_of_node(id)); });
    std::ranges::sort(answering_anew);
    answering_anew.erase(std::unique(answering_anew.begin(), answering_anew.end()), answering_anew.end());
    // Those that answered a message taken answer none in the reply order once it is gone, even where it
    // came back.
    std::vector<MessageIndex> orphaned;
    for (const NodeId id : taken)
        if (const MessageIndex index = index_of_node(id); index != kNoMessage)
            each_answering(by_index_[index]->label.view(), [&](NodeId answering) {
                if (const MessageIndex at = index_of_node(answering); answers[at] == id)
                    orphaned.push_back(at);
            });
    std::vector<MessageIndex> looked_at = fresh;
    std::vector<MessageIndex> answer_anew = orphaned;
    for (const MessageIndex index : answering_anew) {
        const NodeId answered = answered_by(doc, *by_index_[index]);
        if (answered != answers[index]) {
            looked_at.push_back(index);
            answer_anew.push_back(index);
        }
        answers[index] = answered;
    }
    answers_ = std::move(answers);
    placed_ += answering_anew.size();

    // The reply order follows: the places taken and given, then the answers that changed, unless so many
    // moved that ordering afresh costs less.
    if (gone_at.size() + came_at.size() > 16) {
        make_reply_order();
    } else {
        for (auto at = gone_at.rbegin(); at != gone_at.rend(); ++at)
            replies_.erase(*at);
        for (const MessageIndex index : came_at)
            replies_.insert(index);
        for (const MessageIndex index : answer_anew)
            replies_.answer(index, index_of_node(answers_[index]));
    }

    // The quotes whose sources may move: those of the messages read again or that answer anew, those that
    // answer a message read again, those of the first message and, where the first message is another or
    // read again, those of the messages that answer none, and those not yet found where they first could be.
    for (const MessageIndex index : fresh) {
        const Message& message = *by_index_[index];
        const auto take_if_answering = [&](NodeId id) {
            if (const MessageIndex at = index_of_node(id); at != kNoMessage && answers_[at] == message.node)
                looked_at.push_back(at);
        };
        if (!message.label.view().empty())
            each_answering(message.label.view(), take_if_answering);
        TreeWalk walk(doc, message.node);
        for (const NodeView node : walk)
            if (node.kind == NodeKind::Message && node.id != message.node) {
                take_if_answering(node.id);
                walk.skip_children();
            }
    }
    const bool first_changed =
        !by_index_.empty() && (order_[0] != first_before || (!fresh.empty() && fresh.front() == 0));
    if (first_changed)
        for (MessageIndex index = 0; index < by_index_.size(); ++index)
            if (replies_.answered(index) == kNoMessage)
                looked_at.push_back(index);
    if (!by_index_.empty())
        looked_at.push_back(0);
    for (const NodeId id : unsettled_)
        looked_at.push_back(index_of_node(id));
    link_after_shape(doc, std::move(looked_at));
    return true;
}

}  // namespace quorvel::quoting
