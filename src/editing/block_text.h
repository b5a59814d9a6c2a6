#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/caret.h"

namespace quorvel {

/// The text of one block as a run of code points, with the way from their indices to carets and back.
class BlockText {
public:
    /// Reads a block, passing every code point through `convert` if that is given.
    explicit BlockText(NodeView block, char32_t (*convert)(char32_t) = nullptr);

    const std::u32string& text() const { return text_; }

    /// The number of code points before a caret.
    std::size_t index_of(Caret caret) const;

    /// Selects `length` code points, at least one, with both ends inside the spans that hold them.
    Selection select(std::size_t first, std::size_t length) const;

    /// The caret with `index` code points before it, in the span that holds the next one, or at the end of
    /// the last span.
    Caret caret_before(std::size_t index) const;

private:
    NodeId block_;
    std::u32string text_;
    std::vector<std::size_t> span_starts_;  ///< With one more for the end of the text.
};

/// The part of each text block that a range covers, in document order; none if an end is in no text block.
std::vector<CaretRange> ranges_by_block(const Document& doc, CaretRange range);

/// The first and the last of those parts, the same one where the range lies in one block, without making
/// those between them; none if an end is in no text block.
std::optional<std::pair<CaretRange, CaretRange>> outer_ranges_by_block(const Document& doc, CaretRange range);

}  // namespace quorvel
