/*
 * Turns the tags of a page into a flat list of elements with their offsets and parents.
 * html_elements reads one tag after another and hands it to Nester, which keeps a stack of the
 * elements still open. A start tag first closes what it implies and then adds its element to the
 * list; an end tag fills in the end offsets of whatever it closes. The lookups at the end search
 * the finished list by start offset, which works because elements are listed in the order of their
 * start tags.
 */
#include "import/html/element_list.h"

#include <algorithm>
#include <utility>

#include "foundation/text.h"
#include "import/html/tag_names.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

/// Elements that shield what is open outside them from the tags within.
constexpr std::string_view kScope[] = {"table", "td", "th", "button", "html", "body", "object", "template"};

/// End tags that reach through every scope.
constexpr std::string_view kCrossesScope[] = {"table", "td", "th", "body", "html"};

constexpr std::string_view kClosesP[] = {
    "address",    "article", "aside",   "blockquote", "details", "div",  "dl",  "fieldset",
    "figcaption", "figure",  "footer",  "form",       "h1",      "h2",   "h3",  "h4",
    "h5",         "h6",      "header",  "hr",         "main",    "menu", "nav", "ol",
    "p",          "pre",     "section", "table",      "ul",      "li",
};

constexpr std::string_view kRawTextTags[] = {"script", "style", "title", "textarea"};

/// Works out which element lies in which, from the tags in their order.
class Nester {
public:
    explicit Nester(std::string_view html) : html_(html) {}

    /// Answers where the next tag is to be looked for.
    std::size_t take(const TagRef& tag)
    {
        if (!tag.is_end_tag)
            return start_element(tag);
        end_element(tag);
        return tag.end;
    }

    std::vector<HtmlElem> finish() &&
    {
        // What is still open at the end of the text ends there. Its inner_end equals its end, so
        // has_end_tag() answers false for it.
        close_from(0, html_.size());
        return std::move(elems_);
    }

private:
    struct Open {
        ElemIndex element = kNoElem;
        bool is_scope = false;
    };

    std::size_t start_element(const TagRef& tag)
    {
        // This has to run before the parent is read below, or the second item of "<li>a<li>b"
        // would become a child of the first.
        close_implied_by(tag);

        // An element that is not pushed on the stack keeps these ends and so is empty. For one
        // that is pushed they are placeholders until close_from sets them.
        ElementEnd end{tag.end, tag.end};
        const ElemIndex parent = open_.empty() ? kNoElem : open_.back().element;
        if (!tag.attrs.ends_with('/') && !is_one_of(tag.name, kVoidTags)) {
            // Raw text is measured at once and never opened. The scan resumes behind it, so a "<"
            // inside a script does not count as a tag.
            if (is_one_of(tag.name, kRawTextTags))
                end = raw_text_end(html_, tag.end, tag.name);
            else if (open_.size() < kMaxHtmlNesting)
                open_.push_back({elems_.size(), is_one_of(tag.name, kScope)});
        }
        elems_.push_back(
            {tag.start, tag.end, end.inner, end.outer, parent, std::string(tag.name), tag.attrs});
        return end.outer;
    }

    void end_element(const TagRef& tag)
    {
        const bool crosses_scope = is_one_of(tag.name, kCrossesScope);
        // In "<b><i>x</b>" the search passes the open i, finds b and closes both at the "<" of
        // "</b>"; only b then gets an end past that tag. An end tag that matches nothing is
        // ignored.
        for (std::size_t depth = open_.size(); depth-- > 0;) {
            HtmlElem& element = elems_[open_[depth].element];
            if (element.tag == tag.name) {
                close_from(depth, tag.start);
                element.end = tag.end;
                return;
            }
            if (!crosses_scope && shields(open_[depth], tag))
                return;
        }
    }

    void close_implied_by(const TagRef& tag)
    {
        // Each call names the elements to close and those that stop the search. In
        // "<ul><li>a<ul><li>b" the second li meets the inner ul first, so the outer li stays open.
        if (tag.name == "li")
            close_nearest(tag, {"li"}, {"ul", "ol", "menu"});
        else if (tag.name == "dt" || tag.name == "dd")
            close_nearest(tag, {"dt", "dd"}, {"dl"});
        else if (tag.name == "tr")
            close_nearest(tag, {"tr"}, {"tbody", "thead", "tfoot"});
        else if (is_cell_tag(tag.name))
            close_nearest(tag, {"td", "th"}, {"tr"});
        else if (tag.name == "option")
            close_nearest(tag, {"option"}, {"select"});

        // Not part of the chain above, since "li" belongs to both: it ends an open item and also
        // an open paragraph.
        if (is_one_of(tag.name, kClosesP))
            close_nearest(tag, {"p"}, {});
    }

    void close_nearest(const TagRef& tag, WordList targets, WordList stops)
    {
        for (std::size_t depth = open_.size(); depth-- > 0;) {
            const std::string& name = elems_[open_[depth].element].tag;
            // The target is tested before the shield, so a new td can close an open td although
            // cells are scopes.
            if (is_one_of(name, targets)) {
                close_from(depth, tag.start);
                return;
            }
            if (shields(open_[depth], tag) || is_one_of(name, stops))
                return;
        }
    }

    /// A cell does not shield its own row, since the cell's end tag may be omitted too.
    bool shields(const Open& open, const TagRef& tag) const
    {
        // In "<table><tr><td>a<tr>" the search passes the td and closes the first tr along with
        // it. A tr in a table nested in that cell stops at the inner table.
        return open.is_scope && !(tag.name == "tr" && is_cell_tag(elems_[open.element].tag));
    }

    void close_from(std::size_t depth, std::size_t position)
    {
        for (; open_.size() > depth; open_.pop_back()) {
            HtmlElem& element = elems_[open_.back().element];
            element.inner_end = element.end = position;
        }
    }

    std::string_view html_;
    std::vector<HtmlElem> elems_;
    std::vector<Open> open_;
};

ElemIndex first_starting_from(HtmlElems elems, std::size_t position)
{
    // Binary search, which needs the start offsets to be in ascending order.
    return static_cast<ElemIndex>(std::ranges::lower_bound(elems, position, {}, &HtmlElem::start) -
                                  elems.begin());
}

}  // namespace

std::vector<HtmlElem> html_elements(std::string_view html)
{
    Nester nester(html);
    std::size_t position = 0;
    while (const auto tag = next_tag(html, position, Declarations::Skipped))
        position = nester.take(*tag);
    return std::move(nester).finish();
}

ElemIndex element_starting_at(HtmlElems elems, std::size_t start)
{
    const ElemIndex found = first_starting_from(elems, start);
    return found < elems.size() && elems[found].start == start ? found : kNoElem;
}

ElemIndex subtree_end(HtmlElems elems, ElemIndex element)
{
    // Whatever starts at or after the element's end lies outside it. `element` must be a place in
    // the list, not kNoElem.
    return first_starting_from(elems, elems[element].end);
}

}  // namespace quorvel
