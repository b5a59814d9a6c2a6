/*
 * Copies the header of an RSS or RDF feed and its chosen items into a FeedInfo. Short fields
 * become strings at once, while bodies and enclosures stay pointers into the parsed nodes, so
 * those nodes must neither move nor go away while the entries are in use. Several fields have
 * fallbacks, tried in a fixed order where the first non-empty value wins. Element names are looked
 * up in lower case because the parser stores them that way.
 */
#include "services/discovery/feed_entries.h"

#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"

namespace quorvel::feed {
namespace {

/// A guid serves as the link unless it says it is no permalink, and only when it is a web address.
std::string guid_link(const XmlNodes& nodes, const XmlNode& item)
{
    const XmlNode* guid = child(nodes, item, "guid");
    if (!guid || html_attr(guid->attrs, "ispermalink") == "false")
        return {};
    std::string text = trimmed(guid->text);
    return text.size() >= 4 && starts_with_ci(text, "http") ? text : std::string();
}

// Tries the link element, then the guid, then the item's own rdf:about attribute. The result is
// resolved against the base, so a relative link works too.
std::string item_link(const XmlNodes& nodes, const XmlNode& item, std::string_view base)
{
    std::string link = child_text(nodes, item, "link");
    if (link.empty())
        link = guid_link(nodes, item);
    if (link.empty())
        link = html_attr(item.attrs, "rdf:about");
    return resolve_url(base, link);
}

/// "jane@example.com (Jane Doe)" names Jane Doe.
std::string item_author(const XmlNodes& nodes, const XmlNode& item)
{
    std::string author = child_text(nodes, item, "dc:creator");
    if (!author.empty())
        return author;
    author = child_text(nodes, item, "author");
    // The first "(" and the last ")" are paired, so inner parentheses survive: "x (Ann (Ed))"
    // gives "Ann (Ed)". Without such a pair the whole text is the author.
    const std::size_t open = author.find('(');
    const std::size_t close = author.rfind(')');
    if (open != std::string::npos && close != std::string::npos && close > open)
        return author.substr(open + 1, close - open - 1);
    return author;
}

void read_body(const XmlNodes& nodes, const XmlNode& item, Entry& entry)
{
    const XmlNode* encoded = child(nodes, item, "content:encoded");
    const XmlNode* description = child(nodes, item, "description");
    // An encoded body that is blank counts as missing; otherwise it would displace a usable
    // description. The summary is set just when both roles can be told apart, and it may still be
    // null here.
    if (encoded && !trimmed(encoded->text).empty()) {
        entry.content = encoded;
        entry.summary = description;
    } else {
        entry.content = description;
    }
}

Entry read_item(const XmlNodes& nodes, const XmlNode& item, std::string_view base)
{
    Entry entry;
    entry.title = html_to_plain(child_text(nodes, item, "title"));
    entry.link = item_link(nodes, item, base);
    entry.author = item_author(nodes, item);
    entry.date = child_text(nodes, item, "pubdate");
    if (entry.date.empty())
        entry.date = child_text(nodes, item, "dc:date");
    read_body(nodes, item, entry);
    entry.from_rss = true;
    entry.enclosures = children(nodes, item, "enclosure");
    read_media(nodes, item, entry);
    return entry;
}

// Keeps the first value found, so the order of the calls decides which source wins. A null node is
// accepted, which lets callers pass a lookup's result straight in.
void fill_once(std::string& field, const XmlNode* node, std::string_view attribute)
{
    if (field.empty() && node)
        field = html_attr(node->attrs, attribute);
}

void read_media_source(const XmlNodes& nodes, const XmlNode& source, Entry& entry)
{
    fill_once(entry.thumbnail, child(nodes, source, "media:thumbnail"), "url");
    const XmlNode* community = child(nodes, source, "media:community");
    if (!community)
        return;
    const XmlNode* rating = child(nodes, *community, "media:starrating");
    fill_once(entry.rating_average, rating, "average");
    fill_once(entry.rating_count, rating, "count");
    fill_once(entry.views, child(nodes, *community, "media:statistics"), "views");
}

}  // namespace

void read_rss(const XmlNodes& nodes, const XmlNode& channel, const std::vector<const XmlNode*>& items,
              std::string_view base, FeedInfo& info)
{
    info.title = html_to_plain(child_text(nodes, channel, "title"));
    info.subtitle = html_to_plain(child_text(nodes, channel, "description"));
    info.link = resolve_url(base, child_text(nodes, channel, "link"));
    for (const XmlNode* item : items)
        info.entries.push_back(read_item(nodes, *item, base));
}

void read_media(const XmlNodes& nodes, const XmlNode& item, Entry& entry)
{
    // The group is read before the item because fill_once never overwrites: a thumbnail in the
    // group hides one beside it, yet the item still supplies whatever the group lacks.
    if (const XmlNode* group = child(nodes, item, "media:group"))
        read_media_source(nodes, *group, entry);
    read_media_source(nodes, item, entry);
    entry.video_id = child_text(nodes, item, "yt:videoid");
    entry.channel_id = child_text(nodes, item, "yt:channelid");
}

}  // namespace quorvel::feed
