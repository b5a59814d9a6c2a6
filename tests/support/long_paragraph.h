#pragma once

#include <cstddef>

#include "document/document.h"

namespace quorvel::test {

/// How many runs a long paragraph holds: four chunks of them.
inline constexpr std::size_t kLongParagraphRuns = 4 * kRunsChunk;

/// Adds to `doc`'s root a paragraph of `kLongParagraphRuns` runs of plain words but for `middle`, which
/// stands at the middle run, as a long paragraph with one link or picture in it reads.
inline NodeId add_long_paragraph(Document& doc, const InlineSpan& middle)
{
    const NodeId paragraph = doc.create(NodeKind::Paragraph, doc.root);
    for (std::size_t run = 0; run < kLongParagraphRuns; ++run) {
        if (run == kLongParagraphRuns / 2)
            doc.append_span(paragraph, middle);
        else
            doc.append_text(paragraph, "word ");
    }
    return paragraph;
}

/// Whether the runs `after` share with `before` every chunk but the one that an edit of one run writes.
inline bool share_all_chunks_but_one(const InlineSpans& after, const InlineSpans& before)
{
    return after.shared_at_start(before) + after.shared_at_end(before) >= kLongParagraphRuns - kRunsChunk;
}

}  // namespace quorvel::test
