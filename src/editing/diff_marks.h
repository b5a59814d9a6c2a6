#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// A word that differs, in code points of its block's plain text; `end` is exclusive.
struct DiffWordMark {
    NodeId node = kNoNode;
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool operator==(const DiffWordMark&) const = default;
};

/// What one of two compared documents has that the other lacks.
struct DiffSide {
    std::vector<NodeId> changed{};      ///< The text blocks without an identical counterpart, in order.
    std::vector<DiffWordMark> words{};  ///< Within those of them that have a similar one.

    bool operator==(const DiffSide&) const = default;
};

struct DiffMarks {
    DiffSide old_side{};
    DiffSide new_side{};
};

enum class DiffDetail : std::uint8_t { Blocks, Words };

/// Compares the text of two documents, whatever its style. The work is bounded: a stretch too long to align
/// counts as changed throughout.
DiffMarks compute_diff_marks(const Document& old_doc, const Document& new_doc,
                             DiffDetail detail = DiffDetail::Words);

/// Where the changed blocks lie on an overview strip, from 0 at the top to 1 at the bottom.
std::vector<float> diff_overview_positions(const Document& doc, std::span<const NodeId> changed);

}  // namespace quorvel
