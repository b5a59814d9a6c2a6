/*
 * Sorts messages by whom they answer, so that the distance from a message to one up its chain
 * comes from a few array reads. The constructor cuts the answers into trees, numbers each tree's
 * walk with one running clock, and gives members of a ring their places on it. `chain_rank` then
 * reads an ancestor from nested stretches in one tree, or from ring places past the root, and
 * `count` and `rank` put message 0 last. `insert`, `erase` and `answer` patch the same arrays, or
 * rebuild them all from `answered_` when a ring is touched or the clock has run far ahead.
 */
#include "hypertext/reply_order.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace quorvel::quoting {
namespace {

// Must stay equal to the UINT32_MAX that `on_ring` in the header compares with.
constexpr std::uint32_t kNoRing = UINT32_MAX;

// Meeting an `OnPath` message means the present chain has closed on itself; meeting a `Done` one
// means it ran into a chain whose ring, if any, is already numbered.
enum class Walked : std::uint8_t { Not, OnPath, Done };

}  // namespace

// The initializers take their sizes from the member `answered_`, so it has to stay declared before
// the other lists.
ReplyOrder::ReplyOrder(std::vector<MessageIndex> answered)
    : answered_(std::move(answered)), root_(answered_.size(), kNoMessage), depth_(answered_.size(), 0),
      enter_(answered_.size(), 0), leave_(answered_.size(), 0), ring_(answered_.size(), kNoRing),
      in_ring_(answered_.size(), 0)
{
    const std::size_t count = answered_.size();
    // Any index past the end becomes `kNoMessage`, so that every other value can index the lists
    // below.
    for (MessageIndex& next : answered_)
        if (next >= count)
            next = kNoMessage;

    // The rings, found by following each chain until it meets itself or one already followed.
    std::vector<Walked> walked(count, Walked::Not);
    std::vector<MessageIndex> path;
    for (MessageIndex start = 0; start < count; ++start) {
        path.clear();
        MessageIndex at = start;
        while (at != kNoMessage && walked[at] == Walked::Not) {
            walked[at] = Walked::OnPath;
            path.push_back(at);
            at = answered_[at];
        }
        if (at != kNoMessage && walked[at] == Walked::OnPath) {
            const auto ring = static_cast<std::uint32_t>(ring_size_.size());
            std::uint32_t place = 0;
            // Places go up in the direction of answering, from the message where the chain closed.
            // With 0 answering 1, 1 answering 2 and 2 answering 1, message 1 gets place 0, message
            // 2 gets place 1, and 0 stays off the ring. A message that answers itself is a ring of
            // one.
            for (MessageIndex member = at;; member = answered_[member]) {
                ring_[member] = ring;
                in_ring_[member] = place++;
                if (answered_[member] == at)
                    break;
            }
            ring_size_.push_back(place);
        }
        for (const MessageIndex passed : path)
            walked[passed] = Walked::Done;
    }

    // The trees, each walked from its root: a message answers its parent there unless it roots a tree.
    const auto is_root = [&](MessageIndex message) {
        // Treating ring members as roots cuts the ring open; otherwise its members would be
        // nobody's root and the walk would never reach them.
        return answered_[message] == kNoMessage || ring_[message] != kNoRing;
    };
    // A counting sort by parent: the children of `m` end up from `first_child[m]` up to
    // `first_child[m + 1]`. If 1 and 2 answer 0, and 3 answers 1, the offsets are 0, 2, 3, 3, 3
    // and the children 1, 2, 3.
    std::vector<std::uint32_t> first_child(count + 1, 0);
    for (MessageIndex message = 0; message < count; ++message)
        if (!is_root(message))
            ++first_child[answered_[message] + 1];
    for (std::size_t at = 0; at < count; ++at)
        first_child[at + 1] += first_child[at];
    std::vector<MessageIndex> children(first_child[count]);
    std::vector<std::uint32_t> filled(first_child.begin(), first_child.end() - 1);
    for (MessageIndex message = 0; message < count; ++message)
        if (!is_root(message))
            children[filled[answered_[message]]++] = message;

    std::uint32_t clock = 0;
    std::vector<std::pair<MessageIndex, std::uint32_t>> stack;
    for (MessageIndex top = 0; top < count; ++top) {
        if (!is_root(top))
            continue;
        root_[top] = top;
        // The clock moves only on entry, so a stretch is half open and spans as many places as its
        // subtree has messages.
        enter_[top] = clock++;
        stack.emplace_back(top, first_child[top]);
        while (!stack.empty()) {
            auto& [message, next] = stack.back();
            if (next == first_child[message + 1]) {
                leave_[message] = clock;
                stack.pop_back();
                continue;
            }
            // `next` moves on before the push, and neither reference is read after it, because
            // `emplace_back` may reallocate the stack under them.
            const MessageIndex child = children[next++];
            root_[child] = top;
            depth_[child] = depth_[message] + 1;
            enter_[child] = clock++;
            stack.emplace_back(child, first_child[child]);
        }
    }
    clock_ = clock;
}

void ReplyOrder::insert(MessageIndex index)
{
    const auto place = static_cast<std::ptrdiff_t>(index);
    // References at or past `index` move up with their messages; `kNoMessage` must be left out, as
    // adding one would wrap it to 0.
    for (MessageIndex& next : answered_)
        next += next != kNoMessage && next >= index;
    for (MessageIndex& root : root_)
        root += root >= index;
    answered_.insert(answered_.begin() + place, kNoMessage);
    // Erased messages keep their room and moves add more, so the clock outgrows the messages. A
    // rebuild brings it back to one place per message; it needs only `answered_`, which is why the
    // other lists may still lack the new entry here.
    if (clock_ > 4 * answered_.size() + 4096) {
        order_afresh();
        return;
    }
    root_.insert(root_.begin() + place, index);
    depth_.insert(depth_.begin() + place, 0);
    // The newcomer roots a tree of one, with a stretch beyond every place given so far.
    enter_.insert(enter_.begin() + place, clock_);
    leave_.insert(leave_.begin() + place, clock_ + 1);
    ring_.insert(ring_.begin() + place, kNoRing);
    in_ring_.insert(in_ring_.begin() + place, 0);
    ++clock_;
}

void ReplyOrder::erase(MessageIndex index)
{
    // Where many answered it, or it lies on a ring, the answers are ordered afresh.
    std::vector<MessageIndex> answering;
    // Collecting stops at five, enough to know there are more than four. Each call of `answer`
    // below passes over all messages, so beyond four a single rebuild is used.
    for (MessageIndex message = 0; message < answered_.size(); ++message)
        if (answered_[message] == index && message != index && answering.size() <= 4)
            answering.push_back(message);
    if (on_ring(index) || answering.size() > 4) {
        answered_.erase(answered_.begin() + static_cast<std::ptrdiff_t>(index));
        for (MessageIndex& next : answered_)
            next = next == index ? kNoMessage : next - (next != kNoMessage && next > index);
        order_afresh();
        return;
    }
    // Those that answered it root trees of their own; its stretch keeps its room.
    for (const MessageIndex message : answering)
        answer(message, kNoMessage);
    // By now nothing answers `index` and no other message is rooted in it, so only higher indices
    // need to move. `ring_size_` goes by ring, not by message, and stays out of the list.
    const auto place = static_cast<std::ptrdiff_t>(index);
    for (auto* list : {&answered_, &root_, &depth_, &enter_, &leave_, &ring_, &in_ring_})
        list->erase(list->begin() + place);
    for (MessageIndex& next : answered_)
        next -= next != kNoMessage && next > index;
    for (MessageIndex& root : root_)
        root -= root > index;
}

void ReplyOrder::answer(MessageIndex message, MessageIndex answered)
{
    if (answered >= answered_.size())
        answered = kNoMessage;
    if (answered_[message] == answered)
        return;
    answered_[message] = answered;
    // A ring made, or one left or broken, changes how the trees hang.
    if (answered == message || on_ring(message) || (answered != kNoMessage && below(message, answered))) {
        // `below` reads the stretches as they were before the change: if `answered` already hangs
        // under `message`, the new link closes a ring. `answered_` holds the new link already, so
        // the rebuild sees it.
        order_afresh();
        return;
    }
    // The messages below it go with it: to a tree of their own where it answers none, else into room made
    // at the start of the stretch of the one it answers, whose stretch and those around it grow to hold it.
    const MessageIndex old_root = root_[message];
    // Copied out because the loop below overwrites these entries while it still compares with
    // them.
    const std::uint32_t from = enter_[message];
    const std::uint32_t to = leave_[message];
    const std::uint32_t size = to - from;
    const MessageIndex new_root = answered == kNoMessage ? message : root_[answered];
    const std::uint32_t new_depth = answered == kNoMessage ? 0 : depth_[answered] + 1;
    const std::uint32_t old_depth = depth_[message];
    if (clock_ > UINT32_MAX / 2 - size || clock_ > 4 * answered_.size() + 4096) {
        order_afresh();
        return;
    }
    // Right after the entry of `answered`, before its first child. With no new parent the numbers
    // can stay, and only root and depth change.
    const std::uint32_t room = answered == kNoMessage ? from : enter_[answered] + 1;
    const std::size_t count = answered_.size();
    for (std::size_t at = 0; at < count; ++at) {
        // The root has to match too, since stretches of other trees may cover the same numbers.
        // Say 1 answers 0 and 2 comes to answer 0: 2 moves from place 2 to place 1, message 1
        // shifts from 1 to 2, and 0 now leaves at 3 instead of 2.
        const bool moves = root_[at] == old_root && from <= enter_[at] && enter_[at] < to;
        if (moves) {
            root_[at] = new_root;
            depth_[at] = depth_[at] - old_depth + new_depth;
            if (answered != kNoMessage) {
                enter_[at] = enter_[at] - from + room;
                leave_[at] = leave_[at] - from + room;
            }
        } else if (answered != kNoMessage) {
            enter_[at] += enter_[at] >= room ? size : 0;
            leave_[at] += leave_[at] >= room ? size : 0;
        }
    }
    if (answered != kNoMessage)
        clock_ += size;
}

std::size_t ReplyOrder::chain_length(MessageIndex message) const
{
    // Past the root, a ring adds all its members but the root itself, where the chain would
    // repeat.
    const std::uint32_t ring = ring_[root_[message]];
    return depth_[message] + (ring == kNoRing ? 0 : ring_size_[ring] - 1);
}

std::optional<std::size_t> ReplyOrder::chain_rank(MessageIndex message, MessageIndex candidate) const
{
    if (candidate == message || candidate >= answered_.size())
        return std::nullopt;
    const MessageIndex root = root_[message];
    // The candidate is an ancestor if its stretch holds the entry of `message`; the one answered
    // directly gets rank 0.
    if (root_[candidate] == root && enter_[candidate] <= enter_[message] &&
        enter_[message] < leave_[candidate])
        return depth_[message] - depth_[candidate] - 1;
    const std::uint32_t ring = ring_[root];
    if (ring != kNoRing && ring_[candidate] == ring) {
        const std::uint32_t size = ring_size_[ring];
        // Steps to the root, then onward round the ring. Adding `size` keeps the unsigned
        // difference from wrapping. With 0 answering 1 on a ring of 1 and 2, message 2 ranks 1 +
        // (1 + 2 - 0) % 2 - 1 = 1 for message 0.
        return depth_[message] + (in_ring_[candidate] + size - in_ring_[root]) % size - 1;
    }
    return std::nullopt;
}

std::size_t ReplyOrder::count(MessageIndex message) const
{
    const std::size_t chain = chain_length(message);
    return chain + (message != 0 && !on_chain(message, 0) ? 1 : 0);
}

std::optional<std::size_t> ReplyOrder::rank(MessageIndex message, MessageIndex candidate) const
{
    if (const std::optional<std::size_t> on = chain_rank(message, candidate))
        return on;
    // Reached only when message 0 is not on the chain, so it comes right after the chain's last
    // message.
    if (candidate == 0 && message != 0 && message < answered_.size())
        return chain_length(message);
    return std::nullopt;
}

}  // namespace quorvel::quoting
