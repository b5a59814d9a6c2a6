#include "hypertext/reply_order.h"

#include <utility>

namespace quorvel::quoting {
namespace {

constexpr std::uint32_t kNoRing = UINT32_MAX;

enum class Walked : std::uint8_t { Not, OnPath, Done };

}  // namespace

ReplyOrder::ReplyOrder(std::vector<MessageIndex> answered)
    : answered_(std::move(answered)), root_(answered_.size(), kNoMessage), depth_(answered_.size(), 0),
      enter_(answered_.size(), 0), leave_(answered_.size(), 0), ring_(answered_.size(), kNoRing),
      in_ring_(answered_.size(), 0)
{
    const std::size_t count = answered_.size();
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
        return answered_[message] == kNoMessage || ring_[message] != kNoRing;
    };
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
        enter_[top] = clock++;
        stack.emplace_back(top, first_child[top]);
        while (!stack.empty()) {
            auto& [message, next] = stack.back();
            if (next == first_child[message + 1]) {
                leave_[message] = clock;
                stack.pop_back();
                continue;
            }
            const MessageIndex child = children[next++];
            root_[child] = top;
            depth_[child] = depth_[message] + 1;
            enter_[child] = clock++;
            stack.emplace_back(child, first_child[child]);
        }
    }
}

std::size_t ReplyOrder::chain_length(MessageIndex message) const
{
    const std::uint32_t ring = ring_[root_[message]];
    return depth_[message] + (ring == kNoRing ? 0 : ring_size_[ring] - 1);
}

std::optional<std::size_t> ReplyOrder::chain_rank(MessageIndex message, MessageIndex candidate) const
{
    if (candidate == message || candidate >= answered_.size())
        return std::nullopt;
    const MessageIndex root = root_[message];
    if (root_[candidate] == root && enter_[candidate] <= enter_[message] &&
        enter_[message] < leave_[candidate])
        return depth_[message] - depth_[candidate] - 1;
    const std::uint32_t ring = ring_[root];
    if (ring != kNoRing && ring_[candidate] == ring) {
        const std::uint32_t size = ring_size_[ring];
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
    if (candidate == 0 && message != 0 && message < answered_.size())
        return chain_length(message);
    return std::nullopt;
}

}  // namespace quorvel::quoting
