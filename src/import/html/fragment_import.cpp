/*
 * Imports a piece of HTML into a document by scanning it once from front to back. Text goes
 * straight to the Builder, while each start tag passes through three stages: the caller's hint,
 * the treatment of elements as a whole, and last the plain opening of the tag. A stage that deals
 * with an element answers where the scan resumes, and otherwise the next one gets its turn. Page
 * chrome is imported by a new FragmentImporter over its part of the text, which is told how deep
 * it already lies.
 */
#include "import/html/fragment_import.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "import/html/block_builder.h"
#include "import/html/look_ahead.h"
#include "import/html/math_elements.h"
#include "import/html/page_cleanup.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kCdataOpener = "<![CDATA[";
constexpr std::string_view kCdataCloser = "]]>";

/// Elements whose content is never text of the document.
constexpr std::string_view kSkipTagNames[] = {
    "script", "style",  "iframe", "noscript", "svg",    "template",
    "head",   "object", "select", "textarea", "button", "title",
};
constexpr NameSet kSkipTags{kSkipTagNames};
constexpr NameSet kVoidTagSet{kVoidTags};

/// How deep a fragment lies in the import that it is a chrome region of.
struct Nesting {
    // Handed on from region to region, so that the depth limit holds for the import as a whole and
    // the recursion through append_chrome comes to an end.
    std::size_t blocks = 0;
    std::size_t look_aheads = 0;
};

NodeId append_chrome(Document& doc, NodeId parent, std::string label, std::string_view html,
                     const HtmlOptions& options, Nesting nesting);

/// One pass over a fragment, which hands the builder all that the hints and the clean-up let through.
class FragmentImporter {
public:
    FragmentImporter(Document& doc, NodeId parent, std::string_view html, const HtmlOptions& options,
                     Nesting nesting)
        : doc_(doc), html_(html), options_(options), builder_(doc, parent, options, nesting.blocks),
          look_ahead_(html, nesting.look_aheads), cleanup_(html, options, look_ahead_)
    {
    }

    void run()
    {
        // npos serves as "no more markup": the substr then reaches to the end of the text, and the
        // loop stops.
        for (std::size_t at = 0; at < html_.size();) {
            const std::size_t markup = find_markup(at);
            if (markup > at)
                builder_.text(html_.substr(at, markup - at));
            at = markup == npos ? npos : take_markup(markup);
        }
        builder_.finish();
    }

private:
    /// Where the scan goes on if a step has dealt with an element; nothing if it has not.
    using Resume = std::optional<std::size_t>;

    std::size_t find_markup(std::size_t from) const
    {
        // A "<" that begins neither a tag nor a declaration is text, so "3 < 4" reaches the
        // builder in one piece.
        std::size_t at = html_.find('<', from);
        while (at != npos && !tag_begins_at(html_, at) && !declaration_begins_at(html_, at))
            at = html_.find('<', at + 1);
        return at;
    }

    std::size_t take_markup(std::size_t at)
    {
        // Comments and CDATA sections have closers of their own, and are therefore recognised
        // before the general tag reader sees them.
        if (comment_begins_at(html_, at))
            return comment_end(html_, at);
        if (html_.substr(at).starts_with(kCdataOpener))
            return take_cdata(at + kCdataOpener.size());

        const std::optional<TagRef> tag = read_tag(html_, at);
        // A tag that is never completed gives the rest of the fragment as text.
        if (!tag) {
            builder_.text(html_.substr(at));
            return npos;
        }
        if (declaration_begins_at(html_, at))
            return tag->end;
        return tag->is_end_tag ? take_end_tag(*tag) : take_start_tag(*tag);
    }

    std::size_t take_cdata(std::size_t start)
    {
        const std::size_t end = html_.find(kCdataCloser, start);
        // Without a closer, end is npos and the section runs to the end of the fragment.
        builder_.text(html_.substr(start, end - start));
        return end == npos ? npos : end + kCdataCloser.size();
    }

    std::size_t take_end_tag(const TagRef& tag)
    {
        // The recovered link was opened inside this element, so it has to be closed before the
        // element is. Clearing the mark lets a later page tag open its own link.
        if (address_of(tag) == headline_link_end_) {
            builder_.close("a");
            headline_link_end_ = nullptr;
        }
        // The page_tag hook is asked about end tags too, by the address of their own "<", so a
        // renamed element can be closed under the name it was opened with.
        builder_.close(name_to_use(tag, page_tag_of(tag)));
        return tag.end;
    }

    std::size_t take_start_tag(const TagRef& tag)
    {
        // Has to come first, as the formula and clean-up steps below ask look_ahead_ about this
        // very tag.
        look_ahead_.advance_to(tag.start);
        const HtmlHint hint = options_.element_hint ? options_.element_hint(address_of(tag)) : HtmlHint{};
        if (const Resume next = follow_hint(tag, hint))
            return *next;
        if (const Resume next = tag.self_closed() ? std::nullopt : take_whole_element(tag, hint.kind))
            return *next;
        open(tag);
        return tag.end;
    }

    Resume follow_hint(const TagRef& tag, const HtmlHint& hint)
    {
        // A hint whose end is null or lies before the end of the start tag reaches to the end of
        // the fragment, so a Drop without an end drops all the rest.
        const std::size_t end = position_of(hint.end, tag.end);
        switch (hint.kind) {
        case HtmlHintKind::None:
        case HtmlHintKind::Content: break;
        case HtmlHintKind::Drop: return end;
        case HtmlHintKind::Chrome:
            // Too deep for another region, the element is treated as if it had no hint and its
            // content is imported in place.
            if (options_.chrome_regions && builder_.too_deep())
                break;
            if (options_.chrome_regions) {
                // Keeps the content between the start tag and the element's end. With tag.end 10,
                // end 50 and inner_end 43 it is 33 bytes long; an inner_end of 4 gives empty
                // content rather than a negative length.
                const std::size_t inner_end = std::min(position_of(hint.inner_end, 0), end);
                chrome_region(hint.label.empty() ? "page part" : hint.label,
                              html_.substr(tag.end, std::max(inner_end, tag.end) - tag.end));
            }
            return end;
        case HtmlHintKind::Thread:
            // Without a hook, or inside another block, the thread is imported like any other
            // element.
            if (!options_.build_element || !builder_.at_top_level())
                break;
            options_.build_element(doc_, builder_.make_way_for_block(), address_of(tag));
            return end;
        }
        return std::nullopt;
    }

    Resume take_whole_element(const TagRef& tag, HtmlHintKind hint)
    {
        const bool may_look_ahead = look_ahead_.available() && !builder_.too_deep();
        // Tried before the skipped names, so that a formula can still be taken from an element
        // whose content would otherwise be passed over.
        if (const Resume next = may_look_ahead ? take_formula(tag) : std::nullopt)
            return next;
        // Needs no look-ahead, and so works at any depth.
        if (kSkipTags.holds(tag.name))
            return raw_text_end(html_, tag.end, tag.name).outer;
        if (may_look_ahead && options_.clean_page && !kVoidTagSet.holds(tag.name))
            return carry_out(cleanup_.judge(tag, hint), tag);
        // Non-void elements get this far only when clean_page is off, since judge() has the last
        // word otherwise.
        if (may_look_ahead && options_.flatten_layout_tables && cleanup_.is_layout_table(tag))
            return carry_out({Treatment::FlattenTable}, tag);
        return std::nullopt;
    }

    Resume take_formula(const TagRef& tag)
    {
        const std::optional<MathPlacement> placement = math_placement(tag);
        if (!placement)
            return std::nullopt;
        const std::string_view content = look_ahead_.content(tag);
        std::string tex = formula_of(tag, content);
        // A formula element that yields no source is handled like any other element.
        if (tex.empty())
            return std::nullopt;
        builder_.add_formula(std::move(tex), placement == MathPlacement::Display);
        // Resumes behind the content, not behind the end tag, which the scan then reads as usual.
        return tag.end + content.size();
    }

    Resume carry_out(const Verdict& verdict, const TagRef& tag)
    {
        switch (verdict.treatment) {
        case Treatment::Open: return std::nullopt;
        // Only the table's own start tag is replaced; the scan goes on inside it, so the cells are
        // still imported.
        case Treatment::FlattenTable: builder_.open_layout_table(); return tag.end;
        case Treatment::Fold: chrome_region(std::string(verdict.label), look_ahead_.content(tag)); break;
        case Treatment::NameLink: builder_.label_link(html_to_plain(look_ahead_.content(tag))); break;
        case Treatment::Drop: break;
        }
        return tag.end + look_ahead_.content(tag).size();
    }

    void open(const TagRef& tag)
    {
        const HtmlPageTag* page_tag = page_tag_of(tag);
        const std::string_view name = name_to_use(tag, page_tag);
        builder_.open(name, tag.attrs);
        // The link opens just inside the element. A null link_end is taken as the end of the text
        // and so opens none, as there would be no end tag to close it at. Only one such link is
        // open at a time.
        if (page_tag && !headline_link_end_ && position_of(page_tag->link_end, 0) < html_.size()) {
            builder_.open_link(page_tag->href);
            headline_link_end_ = page_tag->link_end;
        }
        // A tag such as "<div/>" has no end tag to wait for and is closed at once, under the name
        // it was opened with.
        if (tag.self_closed() && !kVoidTagSet.holds(name))
            builder_.close(name);
    }

    /// Within a list, a table or a block of text there is no place for a region, and it is dropped.
    void chrome_region(std::string label, std::string_view content)
    {
        if (builder_.at_top_level())
            append_chrome(doc_, builder_.make_way_for_block(), std::move(label), content, options_,
                          {.blocks = builder_.depth() + 1, .look_aheads = look_ahead_.depth()});
    }

    const char* address_of(const TagRef& tag) const { return html_.data() + tag.start; }

    /// The position that a hook points at; the end of the text for null and for anything before `least`.
    std::size_t position_of(const char* address, std::size_t least) const
    {
        // Null is tested before the comparison, and addresses past the end are cut back to it
        // below.
        if (!address || address < html_.data() + least)
            return html_.size();
        return std::min(static_cast<std::size_t>(address - html_.data()), html_.size());
    }

    const HtmlPageTag* page_tag_of(const TagRef& tag) const
    {
        return options_.page_tag ? options_.page_tag(address_of(tag)) : nullptr;
    }

    static std::string_view name_to_use(const TagRef& tag, const HtmlPageTag* page_tag)
    {
        return page_tag && !page_tag->tag.empty() ? page_tag->tag : tag.name;
    }

    Document& doc_;
    std::string_view html_;
    const HtmlOptions& options_;
    Builder builder_;
    // Declared before cleanup_, which is constructed with a reference to it; members are
    // initialised in the order of their declaration.
    LookAhead look_ahead_;
    PageCleanup cleanup_;
    /// The end tag that closes the link which a page tag opened.
    const char* headline_link_end_ = nullptr;
};

NodeId append_chrome(Document& doc, NodeId parent, std::string label, std::string_view html,
                     const HtmlOptions& options, Nesting nesting)
{
    const NodeId region = doc.create(NodeKind::Chrome, parent);
    doc.edit(region).set_summary(std::move(label));
    FragmentImporter(doc, region, html, options, nesting).run();

    const NodeIdsView children = doc.get(region).children;
    const NodeId first = children.empty() ? kNoNode : children.front();
    // A region that holds just one other region gives way to it, so "page part" around
    // "navigation" leaves only "navigation".
    const bool only_wraps_a_region = children.size() == 1 && doc.get(first).kind == NodeKind::Chrome;
    if (!children.empty() && !only_wraps_a_region)
        return region;

    remove_if_last_child(doc, region);
    doc.add_child(parent, first);
    return first;
}

}  // namespace

void html_append_blocks(Document& doc, NodeId parent, std::string_view html, const HtmlOptions& options)
{
    FragmentImporter(doc, parent, html, options, {}).run();
}

NodeId html_append_chrome(Document& doc, NodeId parent, std::string label, std::string_view html,
                          const HtmlOptions& options)
{
    return append_chrome(doc, parent, std::move(label), html, options, {});
}

}  // namespace quorvel
