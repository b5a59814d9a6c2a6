#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the head of a web page links to. Every address is absolute.

namespace quorvel {

struct PageIcon {
    std::string href{};
    std::string type{};
    int size = 0;        ///< The largest that it claims; 0 when it names none.
    bool touch = false;  ///< Meant only for a home screen.
};

struct PageRelation {
    std::string rel{};  ///< Such as "up", "next" or "contents".
    std::string href{};
    std::string title{};
};

/// The description of a search engine.
struct PageSearchLink {
    std::string href{};
    std::string title{};
};

/// The page in another language.
struct PageAlternate {
    std::string lang{};
    std::string href{};
    std::string title{};
};

struct PageLinks {
    std::vector<PageIcon> icons;
    std::vector<PageRelation> relations;
    std::vector<PageSearchLink> search_links;
    std::string canonical;
    std::vector<PageAlternate> alternates;
    std::string lang;
};

/// What the page declares, from the head's link tags and the body's anchors that carry a relation.
PageLinks page_links(std::string_view html, std::string_view page_address);

/// The relation words in the order in which they are listed.
const std::vector<std::string_view>& page_relation_order();

/// What to call a relation; an unknown one is called by its own word.
std::string_view page_relation_label(std::string_view rel);

}  // namespace quorvel
