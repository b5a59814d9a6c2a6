#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/navigation/link_resolution.h"
#include "app/shell/ids.h"
#include "document/node.h"
#include "foundation/string_map.h"

namespace quorvel::app {

/// A link of a page.
struct LinkKey {
    NodeId node = kNoNode;
    std::uint32_t span = 0;

    bool operator==(const LinkKey&) const = default;
};

/// Where the links of a page lead, kept because finding out asks the file system.
struct ResolvedLinks {
    std::string base;  ///< The path of the page.
    std::unordered_map<std::string, LinkTarget> by_href;
};

/// The links of a view that lead to certain pages, and what they were found for.
struct LinkMarks {
    std::uint64_t layout = 0;
    std::string key;  ///< Names those pages.
    bool valid = false;
    std::vector<LinkKey> links;
};

/// Which glyphs of a view belong to visited links.
struct VisitedMarks {
    BufferId buffer = kNoBuffer;
    std::string base;  ///< The path of its page.
    std::uint64_t layout = 0;
    std::uint64_t visit_generation = 0;
    bool valid = false;
    std::size_t glyph_count = 0;       ///< Of the layout that the flags were found for.
    std::vector<std::uint8_t> glyphs;  ///< One flag for each glyph up to the last visited one.
    std::uint64_t generation = 0;      ///< Rises whenever the flags change.
    StringMap<bool> by_target;         ///< Whether the page of each link target judged so far was visited.
};

}  // namespace quorvel::app
