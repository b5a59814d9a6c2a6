#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/footnote_index.h"
#include "layout/glyph_index.h"

namespace quorvel {

/// The highest of the visible references to one footnote.
struct FootnoteMark {
    std::string key;  ///< As the reference spells it.
    double y = 0;     ///< Its baseline.
    std::uint32_t glyph = 0;
};

/// The references within a band whose notes are not themselves within it, in the order of the text.
std::vector<FootnoteMark> visible_footnote_marks(const Document& doc, const LayoutResult& layout, Band band);

/// Only the keys of those.
std::vector<std::string> visible_footnote_keys(const Document& doc, const LayoutResult& layout, Band band);

/// The footnotes that the keys name, in their order, leaving out keys that name none. They are found through
/// `notes` where it is given, which must have caught up with `doc`.
std::vector<NodeId> footnotes_named(const Document& doc, std::span<const std::string> keys,
                                    const FootnoteIndex* notes = nullptr);

/// A document of copies of the footnotes that the keys name. Their ids in `doc` are appended to `ids`. The
/// notes are found through `notes` where it is given, which must have caught up with `doc`.
Document extract_footnotes(const Document& doc, std::span<const std::string> keys,
                           std::vector<NodeId>* ids = nullptr, const FootnoteIndex* notes = nullptr);

/// The room at the foot of a view.
struct StripRoom {
    double view_bottom = 0;  ///< In the document.
    double max_height = 0;
};

/// How many of the first notes a strip shows, and how tall it is.
struct StripFit {
    std::size_t count = 0;
    double height = 0;

    bool operator==(const StripFit&) const = default;
};

/// Shows as many notes as can be without covering the line of a reference to one of them, and covers the
/// first line whose note is left out. `lines` holds the line of each reference; `heights[k]` is the height
/// of a strip of the first k notes.
StripFit fit_footnote_strip(std::span<const Band> lines, std::span<const double> heights, StripRoom room);

/// The first item of each column, when the items are set in order with the tallest column as short as can be.
std::vector<std::size_t> balance_columns(std::span<const double> heights, std::size_t columns);

/// The same of the first `count` items, for every count from none to all, at once: each item as tall as
/// `between` tells where another follows it, and as `last` tells where it is the last of those counted. No
/// height is negative, so that each column's best start is found by halving.
std::vector<std::vector<std::size_t>> balance_columns_of_every_count(std::span<const double> between,
                                                                     std::span<const double> last,
                                                                     std::size_t columns);

}  // namespace quorvel
