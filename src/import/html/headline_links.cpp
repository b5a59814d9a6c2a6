/*
 * Finds the addresses of headlines that are linked only through an empty, labelled link laid over
 * their card. Elements are first grouped by the nearest list item or article, which gives each
 * card its possible headlines and its cover links. A cover link is then matched to the headline
 * whose plain text equals its label, and the address goes into the page tag map under the
 * headline's start tag. Anything ambiguous is left out: a text found in two headings, or links
 * that disagree on the address.
 */
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/paths.h"
#include "foundation/resolve_url.h"
#include "foundation/string_map.h"
#include "foundation/text.h"
#include "import/html/page_recognisers.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"

namespace quorvel {
namespace {

/// What encloses an element, counting the element itself as a card or a heading.
struct Surroundings {
    ElemIndex card = kNoElem;
    ElemIndex heading = kNoElem;
    bool in_link = false;
};

/// A heading, or a piece of one, that could carry the link of its card.
struct Headline {
    ElemIndex element = kNoElem;
    ElemIndex heading = kNoElem;
};

/// A list item or an article.
struct Card {
    std::vector<Headline> headlines;
    std::vector<ElemIndex> cover_links;
};

Surroundings surroundings_of(HtmlElems elems, ElemIndex index, const std::vector<Surroundings>& earlier)
{
    const HtmlElem& element = elems[index];
    Surroundings around;
    if (element.parent != kNoElem) {
        // The parent's entry must be in `earlier` already, which holds because parents are listed
        // before their children.
        around = earlier[element.parent];
        around.in_link = around.in_link || elems[element.parent].tag == "a";
    }
    if (element.tag == "li" || element.tag == "article") {
        around.card = index;
        // A heading around a card does not belong to the card's own content, so the search for one
        // starts afresh.
        around.heading = kNoElem;
    } else if (is_heading_tag(element.tag)) {
        around.heading = index;
    }
    return around;
}

bool can_be_headline(const HtmlElem& element)
{
    return element.has_content() &&
           (is_heading_tag(element.tag) || is_one_of(element.tag, {"span", "strong"}));
}

bool is_cover_link(const HtmlElem& element, std::string_view html)
{
    return element.tag == "a" && html_has_attr(element.attrs, "aria-label") &&
           is_blank(element.content(html));
}

std::unordered_map<ElemIndex, Card> find_cards(std::string_view html, HtmlElems elems)
{
    std::unordered_map<ElemIndex, Card> cards;
    std::vector<Surroundings> all;
    for (ElemIndex index = 0; index < elems.size(); ++index) {
        // Every element gets an entry, even those skipped below, because `all` is looked up by
        // element index.
        const Surroundings around = all.emplace_back(surroundings_of(elems, index, all));
        // An end tag is required, since its position is where the recovered link will be closed.
        if (around.card == kNoElem || around.in_link || !elems[index].has_end_tag())
            continue;
        if (around.heading != kNoElem && can_be_headline(elems[index]))
            cards[around.card].headlines.push_back({index, around.heading});
        else if (is_cover_link(elems[index], html))
            cards[around.card].cover_links.push_back(index);
    }
    return cards;
}

/// For each element, whether there is a link with an address below it.
std::vector<bool> elements_holding_links(HtmlElems elems)
{
    std::vector<bool> holds(elems.size());
    // Going backwards, an element is reached after all its descendants, so its flag is final when
    // it is passed on. With h3 at 4, span at 5 and a linked "a" at 6, the link marks 5 and then 5
    // marks 4. The link itself is not marked.
    for (ElemIndex index = elems.size(); index-- > 0;) {
        const HtmlElem& element = elems[index];
        if (element.parent != kNoElem &&
            (holds[index] || (element.tag == "a" && html_has_attr(element.attrs, "href"))))
            holds[element.parent] = true;
    }
    return holds;
}

/// The first headline with each text, among the headings that are not linked already. A text that stands
/// in two headings has no element.
StringMap<Headline> headlines_by_text(const Card& card, std::string_view html, HtmlElems elems,
                                      const std::vector<bool>& holds_link)
{
    StringMap<Headline> by_text;
    for (const Headline& headline : card.headlines) {
        // Asked of the whole heading, so an unlinked span next to a link in the same heading is
        // left out too.
        if (holds_link[headline.heading])
            continue;
        // In a heading that wraps its title in a span, both have the same text; the heading comes
        // first in the list and is kept. The same text under another heading clears the element,
        // and it stays cleared.
        Headline& first =
            by_text.try_emplace(html_to_plain(elems[headline.element].content(html)), headline).first->second;
        if (first.heading != headline.heading)
            first.element = kNoElem;
    }
    return by_text;
}

/// Empty unless the link leads to another web page.
std::string cover_address(const HtmlElem& link, std::string_view base_url)
{
    const std::string href = html_attr(link.attrs, "href");
    // An address within the page is no way to another one, so it is dropped before it is resolved
    // against the base.
    std::string address = href.starts_with('#') ? std::string() : resolve_url(base_url, href);
    return is_web_url(address) ? address : std::string();
}

}  // namespace

void recover_headline_links(PageTagMap& map, std::string_view html, std::string_view base_url,
                            HtmlElems elems)
{
    const std::vector<bool> holds_link = elements_holding_links(elems);
    // A headline that cover links disagree about is left with an empty address.
    std::unordered_map<ElemIndex, std::string> addresses;
    for (const auto& [index, card] : find_cards(html, elems)) {
        if (card.cover_links.empty())
            continue;
        const StringMap<Headline> headlines = headlines_by_text(card, html, elems, holds_link);
        for (const ElemIndex link : card.cover_links) {
            const std::string label = html_attr(elems[link].attrs, "aria-label");
            const std::string address = cover_address(elems[link], base_url);
            const auto match = headlines.find(label);
            // The check for end() must stand before the look at match->second.
            if (label.empty() || address.empty() || match == headlines.end() ||
                match->second.element == kNoElem)
                continue;
            // The first link sets the address, and a second with the same one changes nothing.
            // After a different one has emptied it, no later link can fill it again, as an address
            // that gets here is never empty.
            if (std::string& known = addresses.try_emplace(match->second.element, address).first->second;
                known != address)
                known.clear();
        }
    }

    for (auto& [headline, address] : addresses) {
        if (address.empty())
            continue;
        // The key is a pointer into `html`, so the entry is found only by a reader that scans the
        // same text in memory. An entry that exists already keeps its other fields.
        HtmlPageTag& entry = map[html.data() + elems[headline].start];
        entry.href = std::move(address);
        // The "<" of the headline's end tag, which the fragment importer compares with each end
        // tag to know where the link closes.
        entry.link_end = html.data() + elems[headline].inner_end;
    }
}

}  // namespace quorvel
