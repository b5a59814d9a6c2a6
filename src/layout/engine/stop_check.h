#pragma once

#include <cstdint>
#include <functional>
#include <utility>

namespace quorvel::flow {

/// What a layout throws where it gives up, as the program has been asked to end.
struct LayoutStopped {};

/// Asks the program whether a layout at work is to give up, once in so many blocks that it lays out, a
/// cell's measure among them: a few milliseconds' work apart, as asking may read what the window system
/// sent.
class StopCheck {
public:
    static constexpr std::uint32_t kBlocksBetweenAsks = 1024;
    /// How many pieces of the pages' column taken over in a stretch weigh as one block, as a piece taken
    /// over alone does: each costs its line and its share of the sweep that proves the stretch, a thirteenth
    /// to a thirtieth of what a piece taken alone costs.
    static constexpr std::uint32_t kStretchPiecesAsOneBlock = 8;

    void set(std::function<bool()> asked) { asked_ = std::move(asked); }

    /// Throws `LayoutStopped` where the program asks for it, counting a work as long as `blocks` blocks.
    void give_up_if_asked(std::uint32_t blocks = 1)
    {
        if (!asked_)
            return;
        const std::uint32_t before = blocks_;
        blocks_ += blocks;
        if (before / kBlocksBetweenAsks != blocks_ / kBlocksBetweenAsks && asked_())
            throw LayoutStopped{};
    }

    /// The same, asked at once: between the steps of a work that lays no block out, such as finding the
    /// widths of a table of many columns.
    void give_up_now_if_asked() const
    {
        if (asked_ && asked_())
            throw LayoutStopped{};
    }

private:
    std::function<bool()> asked_;
    std::uint32_t blocks_ = 0;
};

}  // namespace quorvel::flow
