#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Where a message stands among those that one message answers, told without walking the chain between.

namespace quorvel::quoting {

/// The position of a message among those of its thread.
using MessageIndex = std::uint32_t;
inline constexpr MessageIndex kNoMessage = UINT32_MAX;

/// The messages that one message answers, nearest first, and then the one that opens the thread: the chain
/// of answered messages from each message, which stops where it would come back to one it has passed, as
/// answers that name each other in a ring do.
class ReplyOrder {
public:
    ReplyOrder() = default;
    /// `answered[i]` is the message that message `i` answers, or `kNoMessage`.
    explicit ReplyOrder(std::vector<MessageIndex> answered);

    std::size_t size() const { return answered_.size(); }
    MessageIndex answered(MessageIndex message) const { return answered_[message]; }

    /// How many messages come first for `message`: its chain and then the first message, if it is not on it.
    std::size_t count(MessageIndex message) const;

    /// Where `candidate` stands among them, or none when it is not one of them.
    std::optional<std::size_t> rank(MessageIndex message, MessageIndex candidate) const;

    /// Brought up to date as a fresh order of the answers would be, keeping every tree that the change
    /// leaves as it was: a message put in at `index`, answering none, or one taken out, whose answers then
    /// answer none, each moving the messages after it by one place; and a message that comes to answer
    /// another, or none, bringing the messages that answer it along. A change that makes or breaks a ring
    /// orders the answers afresh.
    void insert(MessageIndex index);
    void erase(MessageIndex index);
    void answer(MessageIndex message, MessageIndex answered);

    /// Calls `visit` for each of them in order until it answers true.
    template <typename Visit>
    void walk(MessageIndex message, Visit visit) const
    {
        const std::size_t chain = chain_length(message);
        MessageIndex at = message;
        for (std::size_t step = 0; step < chain; ++step) {
            at = answered_[at];
            if (visit(at))
                return;
        }
        if (message != 0 && !on_chain(message, 0) && !answered_.empty())
            visit(MessageIndex{0});
    }

private:
    std::size_t chain_length(MessageIndex message) const;
    std::optional<std::size_t> chain_rank(MessageIndex message, MessageIndex candidate) const;
    bool on_chain(MessageIndex message, MessageIndex candidate) const
    {
        return chain_rank(message, candidate).has_value();
    }

    /// Whether `at_or_under` answers `message`, or one that does, and so on: one of its tree whose entry lies
    /// in its stretch.
    bool below(MessageIndex message, MessageIndex at_or_under) const
    {
        return root_[at_or_under] == root_[message] && enter_[message] <= enter_[at_or_under] &&
               enter_[at_or_under] < leave_[message];
    }
    bool on_ring(MessageIndex message) const
    {
        return root_[message] == message && ring_[message] != UINT32_MAX;
    }
    void order_afresh() { *this = ReplyOrder(std::move(answered_)); }

    std::vector<MessageIndex> answered_;
    // Answers form a forest whose roots are the messages that answer none, and the rings of messages that
    // answer each other, each of whose members roots the trees that hang from it.
    std::vector<MessageIndex> root_;    ///< The root of each message's tree.
    std::vector<std::uint32_t> depth_;  ///< Steps from each message to its root.
    // The walks of the trees share one clock. A tree's stretches nest as its walk made them; a stretch
    // that lost a message keeps its room, and one brought under another gets room made for it there, so
    // that stretches of other trees may overlap what they hold.
    std::vector<std::uint32_t> enter_;      ///< Where a walk of its tree enters each message...
    std::vector<std::uint32_t> leave_;      ///< ...and where it leaves it.
    std::uint32_t clock_ = 0;               ///< Past the last place given.
    std::vector<std::uint32_t> ring_;       ///< Of a root, the ring it lies on, or none.
    std::vector<std::uint32_t> in_ring_;    ///< Of a root on a ring, its place there.
    std::vector<std::uint32_t> ring_size_;  ///< By ring.
};

}  // namespace quorvel::quoting
