#pragma once

#include <cstdint>

#include "document/document.h"
#include "document/outline.h"
#include "layout/subtree_tally.h"

namespace quorvel::app {

/// What one node adds to the counts of a document's text, as `document_stats` counts it. A paragraph of
/// millions of runs is counted again from its last count, reading only the runs that an edit wrote.
struct TextCounting {
    DocumentStats own(const NodeView& node)
    {
        ++nodes_read;
        return long_block.count(node);
    }
    static void add(DocumentStats& sum, const NodeView& /*parent*/, const DocumentStats& child)
    {
        sum.words += child.words;
        sum.chars += child.chars;
        sum.blocks += child.blocks;
        sum.headings += child.headings;
    }
    /// Counting a block reads its text: the sums of blocks of more than a few words are kept rather than
    /// counted again each time a block beside them changes.
    static bool slow_to_recount(const DocumentStats& own) { return own.chars > kCharsCountedAgain; }

    static constexpr std::uint32_t kCharsCountedAgain = 32;

    RunsTextCount long_block;
    /// How many nodes' own text the tally has read since it was made: what a recount cost.
    std::uint64_t nodes_read = 0;
};

/// The counts of a document's text, kept between edits so that a recount reads again only the nodes that
/// changed and the sections above them, however long the document.
using TextTally = SubtreeTally<TextCounting>;

}  // namespace quorvel::app
