#pragma once

#include <cstddef>
#include <vector>

#include "layout/text/line_breaking.h"

namespace quorvel::flow {

/// Where the lines of a long paragraph begin, so that only those in view need be read again.
struct LineTable {
    /// Everything that decides where the lines break.
    struct Key {
        NodeId node = kNoNode;
        Stamp stamp = 0;
        std::size_t fonts_hash = 0;
        double width = 0;
        double line_spacing = 0;
        bool auto_links = false;
        BlockRole role = BlockRole::Paragraph;
        FontRole font{};

        bool operator==(const Key&) const = default;
    };

    struct Entry {
        std::size_t first = 0;
        LineBreak extent{};
        TextPlace place{};
        double top = 0;  ///< From the top of the paragraph.
    };

    Key key;
    std::vector<Entry> lines{};
    std::vector<TextLink> links{};
    double end = 0;  ///< The top of a line after the last.
};

LineTable::Key line_table_key(const Pass& pass, const Paragraph& paragraph, double width);

/// The tables of the few paragraphs that were last seen to run out of view.
class LineTableCache {
public:
    /// Null when there is none; else valid until the next call.
    const LineTable* find(const LineTable::Key& key);

    /// Keeps a table whose places still lack their byte offsets, in place of the one used longest ago.
    void store(LineTable table, const Paragraph& paragraph);

private:
    std::vector<LineTable> tables_;  ///< The one used last is at the end.
};

}  // namespace quorvel::flow
