#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvel {

/// Stands for a text that is being compared: equal texts have equal tokens.
using DiffToken = std::uint32_t;

/// The positions in two sequences that lie outside what they have in common, in ascending order.
struct Unaligned {
    std::vector<std::size_t> in_old;
    std::vector<std::size_t> in_new;
};

/// Aligns two sequences along a longest common subsequence, in time that grows with their lengths and the
/// number of tokens that differ rather than with the product of their lengths. Where thousands differ in
/// stretches too long for that, the tokens that each stretch holds once hold the alignment in place, and
/// what lies between them is aligned the same way, so that the common subsequence may then fall short of
/// the longest; a stretch of more than a few thousand tokens on each side with none such is unaligned.
Unaligned align_sequences(std::span<const DiffToken> old_tokens, std::span<const DiffToken> new_tokens);

/// `align_sequences` of sequences that change a few tokens at a time, as the blocks of two compared documents
/// do while one is typed into, with the same answers.
///
/// Where the tokens that each side holds once hold the alignment in place, it keeps those of them that follow
/// in both (the anchors), with how many of each token either side holds; a change of tokens is then aligned
/// again only between the anchors around it, and one that moves the start or the end that both share only
/// there. They hold it where the sequences differ in more places than the search for the fewest edits takes,
/// and also where they differ in fewer but hold no token in common but those held once, as two versions of a
/// text of distinct blocks do, for then the anchors are the one longest common subsequence. A token held once
/// that crosses anchors, as a block moved elsewhere does, is left out of them while it crosses more anchors
/// than there are such tokens, for then no longest run that follows in both takes it in. Anything else aligns
/// the whole again: a token so moved that it crosses fewer, too many of them, or a token held in common more
/// than once where few differ.
class KeptAlignment {
public:
    KeptAlignment();
    KeptAlignment(KeptAlignment&&) noexcept;
    KeptAlignment& operator=(KeptAlignment&&) noexcept;
    ~KeptAlignment();

    /// `replaced_old` and `replaced_new`, each when given, hold every position at which that side's tokens
    /// may differ from the last call's, whose sequence was as long; without one, anything may have changed.
    const Unaligned& align(std::span<const DiffToken> old_tokens, std::span<const DiffToken> new_tokens,
                           const std::vector<std::size_t>* replaced_old,
                           const std::vector<std::size_t>* replaced_new);

    /// Whether the latest call followed the change through the anchors, rather than aligning the whole.
    bool followed() const { return followed_; }

    /// What holds the alignment in place, known only to the alignment itself.
    struct Anchored;

private:
    std::unique_ptr<Anchored> anchored_;  ///< Null while the alignment is not held in place by anchors.
    Unaligned unaligned_;
    bool followed_ = false;
};

}  // namespace quorvel
