/*
 * Scans the HTML of a page as text, without building a tree, and gathers its language, icons,
 * canonical address, search descriptions, translations and relations. page_links settles the base
 * address first, since the link tags and anchors read after it are resolved against it. Link tags
 * are read up to the body and anchors from there on, and both feed add_relation, where the first
 * entry for a relation wins. Two tables drive this: kTokens maps the words found in a rel
 * attribute to a relation, and kRelations gives its label and its place in the order.
 */
#include "services/discovery/page_links.h"

#include <algorithm>
#include <array>

#include "foundation/html_entities.h"
#include "foundation/numbers.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
// How many bytes after an anchor's opening tag are searched for its end. This bounds the work for
// each anchor; one that closes later gets an empty title.
constexpr std::size_t kAnchorWindow = 2000;
// The longest anchor title in bytes, with the three dots included.
constexpr std::size_t kTitleBytes = 80;

struct RelationWord {
    std::string_view rel;
    std::string_view label;
    // Whether an anchor in the body may declare the relation, or only a link tag.
    bool from_anchors;
};

// The order of the rows is the order in which relations are listed, through page_relation_order.
constexpr std::array kRelations = {
    RelationWord{"up", "Up", true},
    RelationWord{"first", "First page", true},
    RelationWord{"prev", "Previous page", true},
    RelationWord{"next", "Next page", true},
    RelationWord{"last", "Last page", true},
    RelationWord{"contents", "Contents", false},
    RelationWord{"index", "Index", false},
    RelationWord{"glossary", "Glossary", false},
    RelationWord{"help", "Help", false},
    RelationWord{"search", "Search", false},
    RelationWord{"author", "Author", false},
    RelationWord{"license", "License", true},
};

struct TokenRelation {
    std::string_view token;
    std::string_view rel;
};

// Each word on the right needs a row in kRelations. Without one, read_anchor would ignore the
// relation, and it would sort last and be labelled with its bare word.
constexpr TokenRelation kTokens[] = {
    {"up", "up"},         {"parent", "up"},     {"first", "first"},       {"start", "first"},
    {"begin", "first"},   {"top", "first"},     {"prev", "prev"},         {"previous", "prev"},
    {"next", "next"},     {"last", "last"},     {"end", "last"},          {"contents", "contents"},
    {"toc", "contents"},  {"index", "index"},   {"glossary", "glossary"}, {"help", "help"},
    {"search", "search"}, {"author", "author"}, {"license", "license"},   {"copyright", "license"},
};

std::string trimmed_attr(std::string_view attrs, std::string_view name)
{
    return std::string(trimmed(html_attr(attrs, name)));
}

// The prefixes are tested at the very start, so the address must be trimmed already. A fragment
// such as "#top" passes; read_anchor refuses that itself.
bool usable_href(std::string_view href)
{
    return !href.empty() && href != "#" && !starts_with_ci(href, "javascript:") &&
           !starts_with_ci(href, "data:");
}

// The tokens are in lower case because has_token and relation_of compare exactly.
std::vector<std::string> rel_tokens(std::string_view rel)
{
    // The words point into the lowered text, which must outlive the loop.
    const std::string lower = ascii_lower(rel);
    std::vector<std::string> tokens;
    for (const std::string_view token : split_words(lower, " \t\r\n\f"))
        tokens.emplace_back(token);
    return tokens;
}

bool has_token(const std::vector<std::string>& tokens, std::string_view token)
{
    return std::ranges::find(tokens, token) != tokens.end();
}

std::string_view relation_of(std::string_view token)
{
    const auto found = std::ranges::find(kTokens, token, &TokenRelation::token);
    return found == std::end(kTokens) ? std::string_view() : found->rel;
}

// An empty word matches no row, so the result of relation_of can be passed in unchecked.
const RelationWord* relation_word(std::string_view rel)
{
    const auto found = std::ranges::find(kRelations, rel, &RelationWord::rel);
    return found == kRelations.end() ? nullptr : &*found;
}

// Keeps the first entry for each relation. As link tags are read before anchors, a "next" in the
// head wins over one in the body.
void add_relation(PageLinks& links, std::string_view rel, std::string_view href, std::string_view title)
{
    if (std::ranges::none_of(links.relations, [&](const PageRelation& known) { return known.rel == rel; }))
        links.relations.push_back({std::string(rel), std::string(href), std::string(title)});
}

/// "16x16 32x32" names 32.
int largest_size(std::string_view sizes)
{
    // Lower case lets "32X32" split at the "x". A piece without one, such as "any", adds nothing,
    // and the result stays 0 if no piece has a size.
    const std::string lower = ascii_lower(sizes);
    int largest = 0;
    for (const std::string_view piece : split(lower, ' ')) {
        const auto halves = split_once(piece, 'x');
        if (halves)
            largest = std::max({largest, leading_int(halves->before), leading_int(halves->after)});
    }
    return largest;
}

/// The attributes of the tag whose name of `name_size` bytes begins at `at`; nothing when it is not
/// closed.
std::optional<std::string_view> tag_attributes(std::string_view html, std::size_t at, std::size_t name_size)
{
    // The position is that of the closing bracket, so the attributes are what lies between the
    // name and it. `at` points at the "<", which `name_size` therefore has to count: 5 for
    // "<link".
    const std::size_t end = html_tag_end(html, at);
    if (end == npos)
        return std::nullopt;
    return html.substr(at + name_size, end - at - name_size);
}

// Tells a whole tag name from the start of a longer one, such as "<a" from "<article". At the end
// of the text it is false.
bool followed_by_one_of(std::string_view text, std::size_t at, std::string_view bytes)
{
    return at < text.size() && contains(bytes, text[at]);
}

// A tag is filed under the first kind that fits, so one with both "icon" and "alternate" is only
// an icon.
void read_link_tag(PageLinks& links, std::string_view attrs, std::string_view base)
{
    const std::vector<std::string> tokens = rel_tokens(html_attr(attrs, "rel"));
    const std::string href = trimmed_attr(attrs, "href");
    if (tokens.empty() || !usable_href(href))
        return;
    const std::string address = resolve_url(base, href);
    const std::string type = ascii_lower(trimmed_attr(attrs, "type"));
    const std::string title = trimmed_attr(attrs, "title");
    if (has_token(tokens, "icon") || has_token(tokens, "apple-touch-icon") ||
        has_token(tokens, "apple-touch-icon-precomposed")) {
        // Duplicates are found by resolved address, so a relative and an absolute form of one icon
        // count once. Only a tag without the plain "icon" token is marked as meant for a home
        // screen.
        if (std::ranges::none_of(links.icons, [&](const PageIcon& icon) { return icon.href == address; }))
            links.icons.push_back(
                {address, type, largest_size(html_attr(attrs, "sizes")), !has_token(tokens, "icon")});
    } else if (has_token(tokens, "canonical")) {
        if (links.canonical.empty())
            links.canonical = address;
    } else if (has_token(tokens, "search") && contains(type, "opensearchdescription")) {
        if (std::ranges::none_of(links.search_links,
                                 [&](const PageSearchLink& link) { return link.href == address; }))
            links.search_links.push_back({address, title});
    } else if (has_token(tokens, "alternate")) {
        const std::string lang = trimmed_attr(attrs, "hreflang");
        // Feeds also use rel="alternate", but a type such as "application/rss+xml" holds no "html"
        // and is left out.
        const bool page_type = type.empty() || contains(type, "html");
        const bool known = std::ranges::any_of(links.alternates, [&](const PageAlternate& alternate) {
            return equals_ci(alternate.lang, lang);
        });
        if (!lang.empty() && page_type && !known)
            links.alternates.push_back({lang, address, title});
    } else {
        // One tag can declare several relations. A "search" link without the OpenSearch type can
        // also end up here, as an ordinary relation.
        for (const std::string& token : tokens) {
            if (const std::string_view rel = relation_of(token); !rel.empty())
                add_relation(links, rel, address, title);
        }
    }
}

/// The text of an anchor, on one line; cut on a character boundary when it is long.
std::string anchor_text(std::string_view html, std::size_t after_tag)
{
    // The start is capped because substr throws when it lies beyond the end, while the end of the
    // html itself is allowed.
    const std::string_view window = html.substr(std::min(after_tag, html.size()), kAnchorWindow);
    const std::size_t end = ascii_lower(window).find("</a");
    if (window.size() < 3 || end == npos)
        return {};
    std::string text;
    // Tags inside the anchor are dropped and their text kept: "<b>Next</b> page" gives "Next
    // page".
    bool in_tag = false;
    for (const char c : window.substr(0, end)) {
        if (c == '<')
            in_tag = true;
        else if (c == '>')
            in_tag = false;
        else if (!in_tag)
            text += contains("\t\n\r", c) ? ' ' : c;
    }
    // Entities are decoded only after the tags are gone, so a decoded "&lt;" stays text and cannot
    // open a tag.
    std::string title(trimmed(collapse_whitespace(html_decode_entities(text), " ")));
    if (title.size() > kTitleBytes)
        title = concat({utf8_cut(title, kTitleBytes - 3), "..."});
    return title;
}

void read_anchor(PageLinks& links, std::string_view html, std::string_view lower, std::size_t at,
                 std::size_t end, std::string_view base)
{
    // A cheap test that spares anchors without a relation the parsing of their attributes.
    if (!contains(lower.substr(at, end - at), "rel"))
        return;
    const std::string_view attrs = html.substr(at + 2, end - at - 2);
    const std::vector<std::string> tokens = rel_tokens(html_attr(attrs, "rel"));
    const std::string href = trimmed_attr(attrs, "href");
    if (tokens.empty() || !usable_href(href) || href.starts_with('#'))
        return;
    for (const std::string& token : tokens) {
        // An unknown token leads through an empty relation to a null row, and is skipped.
        const RelationWord* word = relation_word(relation_of(token));
        if (word && word->from_anchors)
            add_relation(links, word->rel, resolve_url(base, href), anchor_text(html, end + 1));
    }
}

void sort_relations(PageLinks& links)
{
    // The sort key is the row number in kRelations. A relation without a row would get the size of
    // the list and so come last.
    const auto position = [](const PageRelation& relation) {
        const std::vector<std::string_view>& order = page_relation_order();
        return std::ranges::find(order, relation.rel) - order.begin();
    };
    std::ranges::stable_sort(links.relations, {}, position);
}

}  // namespace

PageLinks page_links(std::string_view html, std::string_view page_address)
{
    PageLinks links;
    // Tags are searched for in this copy and read from the original. That works because lowering
    // ASCII letters keeps each byte at its place.
    const std::string lower = ascii_lower(html);
    // Without a body tag this is the end of the text: link tags are then read throughout, and the
    // anchor loop finds nothing.
    const std::size_t body = std::min(lower.find("<body"), lower.size());
    std::string base(page_address);
    // "Not found" is the largest value, so this one comparison also covers a missing tag.
    if (const std::size_t at = lower.find("<html"); at < body) {
        if (const auto attrs = tag_attributes(html, at, 5))
            links.lang = trimmed_attr(*attrs, "lang");
    }
    // This has to come before the link tags, whose addresses depend on it. A missing or unusable
    // base leaves the page's own address in place.
    if (const std::size_t at = lower.find("<base"); at < body) {
        const auto attrs = tag_attributes(html, at, 5);
        const std::string href = attrs ? trimmed_attr(*attrs, "href") : std::string();
        if (usable_href(href))
            base = resolve_url(page_address, href);
    }
    for (std::size_t at = lower.find("<link"); at < body; at = lower.find("<link", at + 5)) {
        if (!followed_by_one_of(lower, at + 5, " \t\n\r/"))
            continue;
        const auto attrs = tag_attributes(html, at, 5);
        // A tag that is never closed ends the scan of the head; what was found before it is kept.
        if (!attrs)
            break;
        read_link_tag(links, *attrs, base);
    }
    for (std::size_t at = lower.find("<a", body); at != npos; at = lower.find("<a", at + 2)) {
        if (!followed_by_one_of(lower, at + 2, " \t\n\r"))
            continue;
        const std::size_t end = html_tag_end(html, at);
        if (end == npos)
            break;
        read_anchor(links, html, lower, at, end, base);
    }
    sort_relations(links);
    return links;
}

// Built on the first call and kept for the whole run, so the reference and the views in it stay
// valid.
const std::vector<std::string_view>& page_relation_order()
{
    static const std::vector<std::string_view> order = [] {
        std::vector<std::string_view> words;
        for (const RelationWord& word : kRelations)
            words.push_back(word.rel);
        return words;
    }();
    return order;
}

// For an unknown relation the result is `rel` itself, so its text must outlive the result.
std::string_view page_relation_label(std::string_view rel)
{
    const RelationWord* word = relation_word(rel);
    return word ? word->label : rel;
}

}  // namespace quorvel
