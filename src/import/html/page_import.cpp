#include "import/html/page_import.h"

#include <algorithm>
#include <cstddef>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include <string.h>

#include "document/node_building.h"
#include "foundation/paths.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "foundation/url_parts.h"
#include "import/html/content_search.h"
#include "import/html/footnote_linking.h"
#include "import/html/fragment_import.h"
#include "import/html/page_hints.h"
#include "import/html/page_recognisers.h"
#include "import/html/page_title.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

/// One stretch of a page's content, and the chrome between it and the stretch before.
struct Region {
    std::string_view content;
    std::string_view gap;
};

/// A page cut into what is read and what is folded away. All are views into its text.
struct PageParts {
    std::string_view header;
    std::vector<Region> regions;
    std::string_view footer;
    /// The page or its hints say that this is the content, so that even an aside in it counts as such.
    bool content_is_marked = false;
};

/// A long page is walked in a stretch for each of a few processors.
std::size_t walk_stretches(std::string_view html)
{
    constexpr unsigned kMostStretches = 4;
    if (html.size() < kLongPageBytes)
        return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMostStretches);
}

void find_chrome(PageParts& parts, std::string_view body)
{
    // Regions are in order and do not overlap.
    const std::string_view first = parts.regions.front().content;
    const std::string_view last = parts.regions.back().content;
    if (first.data() < body.data() || last.data() + last.size() > body.data() + body.size())
        return;

    parts.header = {body.data(), first.data()};
    parts.footer = {last.data() + last.size(), body.data() + body.size()};
    for (std::size_t i = 1; i < parts.regions.size(); ++i) {
        const std::string_view previous = parts.regions[i - 1].content;
        parts.regions[i].gap = {previous.data() + previous.size(), parts.regions[i].content.data()};
    }
}

PageParts divide_page(std::string_view html, const PageHints& hints, HtmlOrigin origin)
{
    // Finding where the body ends reads the whole page, so it is done only where the body is needed, once.
    std::optional<std::string_view> body;
    const auto body_once = [&] {
        if (!body)
            body = body_content(html);
        return *body;
    };

    PageParts parts{.content_is_marked = true};
    for (const ElemIndex main : hints.mains) {
        const HtmlElem& element = hints.elems[main];
        parts.regions.push_back({html.substr(element.start, element.end - element.start)});
    }
    if (parts.regions.empty()) {
        const ContentSearch found = search_content(html, walk_stretches(html));
        body = found.body;
        parts.content_is_marked = found.main.has_value();
        parts.regions.push_back({found.main ? *found.main : body_once()});
    }
    if (origin == HtmlOrigin::Page)
        find_chrome(parts, body_once());
    return parts;
}

std::string base_url_of(std::string_view html, std::string_view address)
{
    const auto tag = scan_tags(html, [](const TagRef& found) {
        return is_one_of(found.name, {"base", "body"});
    });
    const std::string href = tag && tag->name == "base" ? html_attr(tag->attrs, "href") : std::string();
    return href.empty() ? std::string(address) : resolve_url(address, href);
}

HtmlOptions page_options(std::string_view html, std::string_view address, HtmlOrigin origin)
{
    return {.base_url = base_url_of(html, address),
            .keep_structure = true,
            .keep_anchors = true,
            .page_url = std::string(address),
            .clean_page = true,
            .chrome_regions = origin == HtmlOrigin::Page,
            .show_images = true};
}

bool is_mastodon_mount_point(const TagRef& tag)
{
    return tag.name == "div" && html_attr(tag.attrs, "id") == "mastodon" &&
           !html_attr(tag.attrs, "data-props").empty();
}

/// Our own address for the page, if it has one. One that only the content reveals is recorded in `meta`.
std::string find_native_address(std::string_view html, std::string_view address,
                                const NativeAddressHooks& hooks, DocumentMeta& meta)
{
    if (!is_web_url(address))
        return {};
    if (std::string known = hooks.native_url_for ? hooks.native_url_for(address) : ""; !known.empty())
        return known;
    const std::string guess = hooks.mastodon_ref_from_web_url ? hooks.mastodon_ref_from_web_url(address) : "";
    if (!guess.empty() && scan_tags(html, is_mastodon_mount_point))
        meta.native_url = guess;
    return meta.native_url;
}

/// Whether the page's text holds the words anywhere. The library's search reads a long text many bytes at a
/// time, where a plain search stops at each byte like the words' first, and those are common in pages.
bool page_holds(std::string_view html, std::string_view words)
{
    return memmem(html.data(), html.size(), words.data(), words.size()) != nullptr;
}

/// Which idioms of web pages the text may use.
struct IdiomsUsed {
    bool headlines = false;
    bool wordpress = false;
    bool bylines = false;

    bool any() const { return headlines || wordpress || bylines; }
};

IdiomsUsed idioms_used(std::string_view html)
{
    return {.headlines = page_holds(html, "aria-label"),
            .wordpress = page_holds(html, "wp-block-post-"),
            .bylines =
                page_holds(html, "author") || page_holds(html, "published") || page_holds(html, "pubdate")};
}

/// A long page is searched for the idioms on a thread of its own, while its tags are walked for its content.
std::future<IdiomsUsed> look_for_idioms(std::string_view html, HtmlOrigin origin)
{
    // A converter writes HTML of its own, which uses none of the idioms of web pages.
    if (origin != HtmlOrigin::Page)
        return std::async(std::launch::deferred, [] { return IdiomsUsed{}; });
    const auto search = [html] { return idioms_used(html); };
    try {
        return std::async(html.size() >= kLongPageBytes ? std::launch::async : std::launch::deferred, search);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, search);
    }
}

/// Most pages use none of the idioms, and the tests of their text spare them the list of elements.
PageTagMap recognise_idioms(std::string_view html, std::string_view base_url, HtmlElems known_elems,
                            IdiomsUsed used)
{
    std::vector<HtmlElem> own_elems;
    if (known_elems.empty() && used.any())
        own_elems = html_elements(html);
    const HtmlElems elems = known_elems.empty() ? own_elems : known_elems;

    PageTagMap map;
    if (used.headlines)
        recover_headline_links(map, html, base_url, elems);
    if (used.wordpress)
        map_wordpress_blocks(map, html, elems);
    if (used.bylines)
        map_marked_bylines(map, html, elems);
    return map;
}

void attach_page_tags(HtmlOptions& options, const PageTagMap& map)
{
    if (map.empty())
        return;
    options.page_tag = [&map](const char* tag) {
        const auto found = map.find(tag);
        return found == map.end() ? nullptr : &found->second;
    };
}

bool lacks_title_heading(const std::vector<Region>& regions, std::string_view title)
{
    const auto has_h1 = [](const Region& region) { return find_start_tag(region.content, "h1").has_value(); };
    return !title.empty() && std::ranges::none_of(regions, has_h1) &&
           !html_heading_repeats_title(first_heading_text(regions.front().content), title);
}

NodeId append_title_section(Document& doc)
{
    const NodeId section = doc.create(NodeKind::Section, doc.root);
    const NodeId heading = doc.create(NodeKind::Heading, section);
    doc.edit(section).level = 1;
    doc.edit(heading).level = 1;
    doc.append_text(heading, doc.meta.title);
    return section;
}

void append_chrome_if_any(Document& doc, NodeId parent, const char* label, std::string_view html,
                          const HtmlOptions& options)
{
    if (!html.empty())
        html_append_chrome(doc, parent, label, html, options);
}

/// Tells whether the regions gave any block.
bool append_regions(Document& doc, NodeId parent, const PageParts& parts, const HtmlOptions& options)
{
    HtmlOptions content_options = options;
    content_options.aside_as_content = parts.content_is_marked;

    const std::size_t blocks_before = doc.get(parent).children.size();
    for (const Region& region : parts.regions) {
        append_chrome_if_any(doc, parent, "page", region.gap, options);
        html_append_blocks(doc, parent, region.content, content_options);
    }
    return doc.get(parent).children.size() > blocks_before;
}

void append_no_content_notice(Document& doc, NodeId parent, const std::string& native_address)
{
    const NodeId notice = doc.create(NodeKind::Paragraph, parent);
    doc.append_text(notice, "No readable content (the page may need JavaScript).", InlineKind::Em);
    if (native_address.empty())
        return;
    doc.append_text(notice, " ");
    doc.append_span(notice, inline_link("Open as native view", native_address));
    doc.append_text(notice, " instead.");
}

}  // namespace

Document parse_html_page(std::string_view html, std::string_view address, HtmlOrigin origin,
                         const NativeAddressHooks& native)
{
    std::shared_ptr<const SiteHints> hints;
    if (const std::optional<UrlParts> url = web_url_parts(address))
        hints = site_hints_for_host(without_www(url->authority));
    return parse_html_page(html, address, origin, hints.get(), native);
}

Document parse_html_page(std::string_view html, std::string_view address, HtmlOrigin origin,
                         const SiteHints* hints, const NativeAddressHooks& native)
{
    std::future<IdiomsUsed> idioms = look_for_idioms(html, origin);
    HtmlOptions options = page_options(html, address, origin);
    std::size_t anchored_items = 0;
    options.anchored_items = &anchored_items;
    const PageHints page_hints = hints ? bind_site_hints(*hints, html) : PageHints{};
    if (hints)
        attach_page_hints(options, page_hints);
    const PageParts parts = divide_page(html, page_hints, origin);
    const PageTagMap page_tags = recognise_idioms(html, options.base_url, page_hints.elems, idioms.get());
    attach_page_tags(options, page_tags);

    Document doc;
    doc.create(NodeKind::Doc);
    doc.meta.title = html_page_title(html);
    doc.meta.author = html_page_author(html);
    const std::string native_address = find_native_address(html, address, native, doc.meta);

    append_chrome_if_any(doc, doc.root, "page header", parts.header, options);
    const NodeId parent =
        lacks_title_heading(parts.regions, doc.meta.title) ? append_title_section(doc) : doc.root;
    if (!append_regions(doc, parent, parts, options))
        append_no_content_notice(doc, parent, native_address);
    append_chrome_if_any(doc, doc.root, "page footer", parts.footer, options);
    // Notes are looked for in every block, which on a long page costs as much as a good part of reading it,
    // and are found only among items with an anchor.
    if (anchored_items > 0)
        html_link_footnotes(doc);
    return doc;
}

}  // namespace quorvel
