#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "services/discovery/feed_xml.h"

// One item of a feed as the reader sees it. The node pointers point into the tree it was read from,
// which must outlive it.

namespace quorvel::feed {

struct Entry {
    std::string title;
    std::string link;  ///< Absolute.
    std::string author;
    std::string date;                  ///< As written, white space collapsed.
    const XmlNode* content = nullptr;  ///< The body; null when the item has none.
    const XmlNode* summary = nullptr;  ///< The shorter text, when a separate full body exists.
    bool from_rss = false;             ///< Untyped content is HTML.
    std::vector<const XmlNode*> enclosures;
    std::string thumbnail;
    std::string views;
    std::string rating_average;
    std::string rating_count;
    std::string video_id;
    std::string channel_id;
};

/// The header of a feed and its entries.
struct FeedInfo {
    std::string title;
    std::string subtitle;
    std::string link;
    std::string author;  ///< Of the whole feed; Atom only.
    std::vector<Entry> entries;
};

/// Fills the header and the entries of an RSS or RDF feed from its channel and the chosen items.
void read_rss(const XmlNodes& nodes, const XmlNode& channel, const std::vector<const XmlNode*>& items,
              std::string_view base, FeedInfo& info);

/// Fills the media fields of an entry from its item, a media:group inside it winning.
void read_media(const XmlNodes& nodes, const XmlNode& item, Entry& entry);

}  // namespace quorvel::feed
