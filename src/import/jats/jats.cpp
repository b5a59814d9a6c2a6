/*
 * Turns the XML of a journal article into one HTML page and has the HTML importer parse that page
 * into a Document. One scan first collects the title, abstract, body, back and contributors; the
 * translator then writes them in a fixed order, whatever their order in the source. Each part is
 * walked tag by tag: a start tag either opens HTML in `out_` and goes on inside the element, or
 * has the element dealt with whole and jumps past its end. The section stack and the caption
 * count, kept up by start and end tags, decide what a `title` becomes.
 */
#include "import/jats/jats.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "import/html/page_import.h"
#include "import/html/tag_helpers.h"
#include "import/local_addresses.h"
#include "import/xml_scan.h"

namespace quorvel {
namespace {

constexpr std::size_t kExaminedHead = 16'384;
constexpr int kDeepestHeading = 6;

/// Elements whose content is not read: what only a machine or the typesetter needs.
constexpr std::string_view kDropped[] = {
    "object-id",
    "alt-text",
    "permissions",
    "counts",
    "custom-meta-group",
    "funding-group",
    "history",
    "pub-date",
    "article-categories",
    "article-id",
    "kwd-group",
    "label",
    "processing-meta",
    "self-uri",
    "related-article",
    "author-notes",
    "aff",
    "journal-meta",
    "contrib-group",
    "title-group",
    "abstract",
    "trans-abstract",
    "tex-math",
    "front",
};

// `open` must end in a closing bracket unless it is empty, because `start` puts the id just before
// its last character. `close` is empty for elements such as `break`, whose HTML has no end tag.
struct Simple {
    std::string_view name;
    std::string_view open;
    std::string_view close;
};

/// Elements that are written as they are in HTML, or nearly.
constexpr Simple kSimple[] = {
    {"p", "<p>", "</p>"},
    {"bold", "<b>", "</b>"},
    {"italic", "<i>", "</i>"},
    {"sup", "<sup>", "</sup>"},
    {"sub", "<sub>", "</sub>"},
    {"monospace", "<code>", "</code>"},
    {"sc", "", ""},
    {"underline", "<u>", "</u>"},
    {"strike", "<s>", "</s>"},
    {"list-item", "<li>", "</li>"},
    {"caption", "<figcaption>", "</figcaption>"},
    {"disp-quote", "<blockquote>", "</blockquote>"},
    {"preformat", "<pre>", "</pre>"},
    {"code", "<pre>", "</pre>"},
    {"def-list", "<dl>", "</dl>"},
    {"term", "<dt>", "</dt>"},
    {"def", "<dd>", "</dd>"},
    {"table", "<table>", "</table>"},
    {"thead", "<thead>", "</thead>"},
    {"tbody", "<tbody>", "</tbody>"},
    {"tfoot", "<tfoot>", "</tfoot>"},
    {"tr", "<tr>", "</tr>"},
    {"break", "<br>", ""},
    {"hr", "<hr>", ""},
};

/// What the front matter and the parts of an article are read from: the first of each element, and every
/// contributor, all found in one scan of the text, since each search of a long article reads all of it.
struct Landmarks {
    std::optional<TagRef> title;
    std::optional<TagRef> abstract;  ///< The first abstract of no particular type.
    std::optional<TagRef> body;
    std::optional<TagRef> back;
    std::vector<XmlElement> contributors;  ///< One within another is part of that one's content.
};

void keep_first(std::optional<TagRef>& kept, const TagRef& tag)
{
    if (!kept)
        kept = tag;
}

Landmarks find_landmarks(std::string_view xml)
{
    Landmarks found;
    std::size_t past_contributor = 0;
    for (auto tag = next_tag(xml, 0); tag; tag = next_tag(xml, tag->end)) {
        if (tag->is_end_tag)
            continue;
        const std::string_view name = xml_local_name(tag->name);
        // Nested contributors are told by position: if one spans 100 to 500, a `contrib` at 300 is
        // not listed again, while one at 500 is. The scan still visits the tags in between.
        if (name == "contrib" && tag->start >= past_contributor) {
            found.contributors.push_back({*tag, xml_content(xml, *tag)});
            past_contributor = xml_element_end(xml, *tag);
        } else if (name == "article-title") {
            keep_first(found.title, *tag);
        } else if (name == "abstract" && html_attr(tag->attrs, "abstract-type").empty()) {
            keep_first(found.abstract, *tag);
        } else if (name == "body") {
            keep_first(found.body, *tag);
        } else if (name == "back") {
            keep_first(found.back, *tag);
        }
    }
    return found;
}

std::string names_of(const std::vector<XmlElement>& contributors)
{
    std::vector<std::string> names;
    for (const auto& [contrib, content] : contributors) {
        const std::string type = html_keyword_attr(contrib.attrs, "contrib-type");
        if (!type.empty() && type != "author")
            continue;
        std::string name = join(
            std::vector{xml_first_text(content, "given-names"), xml_first_text(content, "surname")}, " ");
        // Without a personal name, the unsplit `string-name` is tried, then `collab`. A
        // contributor with none of these adds no empty entry to the list.
        if (is_blank(name))
            name = xml_first_text(content, "string-name");
        if (is_blank(name))
            name = xml_first_text(content, "collab");
        if (!is_blank(name))
            names.push_back(std::string(trimmed(name)));
    }
    return join(names, ", ");
}

/// The text of a reference, with a blank between the parts that its elements hold.
std::string reference_text(std::string_view content)
{
    // The blank before each end tag keeps neighbours apart: a surname Lee followed at once by a
    // year 2001 would otherwise read as Lee2001.
    return html_to_plain(replace_all(replace_all(content, "</", " </"), "<label>", "<label>["));
}

class JatsTranslator {
public:
    std::string run(std::string_view xml)
    {
        const Landmarks landmarks = find_landmarks(xml);
        const std::string_view title = landmarks.title ? xml_content(xml, *landmarks.title) : "";
        const std::string authors = names_of(landmarks.contributors);
        // This is the buffer of `out_` itself, so text appended here and elements opened by
        // `translate` land in the order of the calls.
        std::string& html = out_.html();
        html = concat({"<html><head><title>", escape_html_text(html_to_plain(title)),
                       "</title><meta name=\"author\" content=\"", escape_html_attribute(authors),
                       "\"></head><body><article><h1>"});
        translate(title, 1);
        html += "</h1>";
        if (!authors.empty())
            html += concat({"<p>", escape_html_text(authors), "</p>"});
        if (landmarks.abstract) {
            html += "<section><h2>Abstract</h2>";
            translate(xml_content(xml, *landmarks.abstract), 1);
            html += "</section>";
        }
        for (const std::optional<TagRef>& part : {landmarks.body, landmarks.back})
            if (part)
                translate(xml_content(xml, *part), 1);
        // Ends elements that the source left open, which must happen before the article's own end
        // tag is written.
        out_.close_all();
        html += "</article></body></html>";
        // The move must be spelled out: `html` is a reference, so a plain return would copy the
        // whole page.
        return std::move(html);
    }

private:
    // Keeps h1 for the article's title: depth 1 gives h2, and from depth 5 on the level stays at
    // 6.
    void heading(const TagRef& tag, int depth)
    {
        const std::string level = std::to_string(std::clamp(depth + 1, 2, kDeepestHeading));
        out_.open(tag, concat({"<h", level, ">"}), concat({"</h", level, ">"}));
    }

    void formula(std::string_view xml, const TagRef& tag, bool display)
    {
        const std::string_view content = xml_content(xml, tag);
        const std::vector<TagRef> math = xml_start_tags(content, "math");
        std::string& html = out_.html();
        html += display ? "<div>" : "";
        if (!math.empty()) {
            html += concat({"<math", display ? " display=\"block\"" : "", ">",
                            xml_content(content, math.front()), "</math>"});
        } else if (const std::vector<TagRef> tex = xml_start_tags(content, "tex-math"); !tex.empty()) {
            // Entities are decoded before escaping, so `&lt;` in the source comes out as `&lt;`
            // and not as `&amp;lt;`.
            html += concat({"<script type=\"math/tex", display ? "; mode=display" : "", "\">",
                            escape_html_text(html_decode_entities(xml_content(content, tex.front()))),
                            "</script>"});
        }
        html += display ? "</div>" : "";
    }

    // Each reference becomes a list item of plain text under its own id, which is what the links
    // of `cross_reference` point at.
    void reference_list(std::string_view xml, const TagRef& tag)
    {
        const std::string_view content = xml_content(xml, tag);
        std::string& html = out_.html();
        const std::string title = xml_first_text(content, "title");
        html +=
            concat({"<section><h2>", escape_html_text(title.empty() ? "References" : title), "</h2><ol>"});
        for (const auto& [ref, text] : xml_elements(content, "ref"))
            html += concat({"<li id=\"", escape_html_attribute(html_attr(ref.attrs, "id")), "\">",
                            escape_html_text(reference_text(text)), "</li>"});
        html += "</ol></section>";
    }

    // `rid` may name several targets, but a link has one: `b1 b2` links to #b1. Without a target
    // the text stays and gets no link.
    void cross_reference(const TagRef& tag)
    {
        const std::string target = html_attr(tag.attrs, "rid");
        const auto first = split_words(target);
        out_.open(tag,
                  first.empty() ? "" : concat({"<a href=\"#", escape_html_attribute(first.front()), "\">"}),
                  first.empty() ? "" : "</a>");
    }

    /// Handles a start tag, and answers where the walk goes on.
    std::size_t start(std::string_view xml, const TagRef& tag, int depth)
    {
        const std::string_view name = xml_local_name(tag.name);
        const std::string id = html_attr(tag.attrs, "id");
        const std::string anchor = id.empty() ? "" : concat({" id=\"", escape_html_attribute(id), "\""});
        // Comes before the other cases, so nothing inside a dropped element is seen. `abstract`
        // can be listed because `run` passes the content of the abstract it wants, not the element
        // itself.
        if (std::ranges::find(kDropped, name) != std::end(kDropped))
            return xml_element_end(xml, tag);
        // A self-closed caption has no end tag to lower the count again; counting it could turn
        // later section titles into bold text.
        if (name == "caption" && !tag.self_closed())
            ++captions_;
        if (const auto simple = std::ranges::find(kSimple, name, &Simple::name);
            simple != std::end(kSimple)) {
            // The id goes in before the closing bracket: the opening tag for `p` has 3 characters,
            // so an id of p1 is inserted at index 2 as ` id="p1"`.
            out_.open(
                tag,
                std::string(simple->open).insert(simple->open.empty() ? 0 : simple->open.size() - 1, anchor),
                std::string(simple->close));
        } else if (is_one_of(name, {"sec", "ack", "app", "glossary", "fn-group", "boxed-text"})) {
            out_.open(tag, concat({"<section", anchor, ">"}), "</section>");
            // Stored with any prefix, as `translate` compares it with the raw name of the end tag.
            // Until that tag comes, titles are one heading level deeper.
            sections_.emplace_back(tag.name);
        } else if (name == "title" && captions_ > 0) {
            // A title within a caption must not become a heading of the article. The blank keeps
            // it apart from the text that follows.
            out_.open(tag, "<b>", "</b> ");
        } else if (name == "title") {
            // In a `sec` within a `sec` this is 2 + 1 - 1 = 2, which `heading` makes h3. A title
            // outside any section gives 0 and is raised to h2.
            heading(tag, static_cast<int>(sections_.size()) + depth - 1);
        } else if (name == "list") {
            const bool ordered =
                is_one_of(html_keyword_attr(tag.attrs, "list-type"),
                          {"order", "alpha-lower", "alpha-upper", "roman-lower", "roman-upper"});
            out_.open(tag, ordered ? "<ol>" : "<ul>", ordered ? "</ol>" : "</ul>");
        } else if (is_one_of(name, {"fig", "table-wrap"})) {
            out_.open(tag, concat({"<figure", anchor, ">"}), "</figure>");
        } else if (is_one_of(name, {"graphic", "inline-graphic"})) {
            out_.open(
                tag,
                concat({"<img src=\"", escape_html_attribute(html_attr(tag.attrs, "xlink:href")), "\">"}),
                "");
            return xml_element_end(xml, tag);
        } else if (is_one_of(name, {"td", "th"})) {
            std::string cell = concat({"<", name});
            for (const std::string_view attribute : {"colspan", "rowspan", "align"})
                if (const std::string value = html_attr(tag.attrs, attribute); !value.empty())
                    cell += concat({" ", attribute, "=\"", escape_html_attribute(value), "\""});
            out_.open(tag, cell + ">", concat({"</", name, ">"}));
        } else if (is_one_of(name, {"ext-link", "uri"})) {
            out_.open(
                tag, concat({"<a href=\"", escape_html_attribute(html_attr(tag.attrs, "xlink:href")), "\">"}),
                "</a>");
        } else if (name == "xref") {
            cross_reference(tag);
        } else if (name == "fn") {
            out_.open(tag, concat({"<p", anchor, ">"}), "</p>");
        } else if (is_one_of(name, {"inline-formula", "disp-formula"})) {
            formula(xml, tag, name == "disp-formula");
            return xml_element_end(xml, tag);
        } else if (name == "ref-list") {
            reference_list(xml, tag);
            return xml_element_end(xml, tag);
        } else {
            // An element not known here loses its tags but keeps its content. Its id survives as
            // an empty anchor, so that an `xref` to it still has a target.
            out_.open(tag, anchor.empty() ? "" : concat({"<a", anchor, "></a>"}), "");
        }
        return tag.end;
    }

    void translate(std::string_view xml, int depth)
    {
        translate_xml(
            out_, xml, [&](const TagRef& tag) { return start(xml, tag, depth); },
            [&](const TagRef& tag) {
                // Only the innermost open section can be ended, so a stray end tag with another
                // name leaves the heading levels alone.
                if (!sections_.empty() && sections_.back() == tag.name)
                    sections_.pop_back();
                // The guard keeps an unmatched end tag from taking the count below 0, which would
                // hide the next caption.
                if (xml_local_name(tag.name) == "caption" && captions_ > 0)
                    --captions_;
            });
    }

    HtmlTranslation out_;
    std::vector<std::string> sections_;
    int captions_ = 0;
};

}  // namespace

bool path_uses_jats(std::string_view path)
{
    return ends_with_ci(path, ".jats");
}

bool looks_like_jats(std::string_view text)
{
    const std::string_view head = text.substr(0, kExaminedHead);
    // Declarations are skipped so that the first tag found is the root and not the XML declaration
    // or the DOCTYPE.
    const std::optional<TagRef> root = next_tag(head, 0, Declarations::Skipped);
    if (!root || root->is_end_tag || xml_local_name(root->name) != "article")
        return false;
    // A DOCTYPE counts only if it stands before the root and the text from it to the root names
    // JATS; a mention further on, say in a code sample, proves nothing.
    const std::size_t doctype = find_ci(head, "<!DOCTYPE");
    const bool names_schema = doctype != std::string_view::npos && doctype < root->start &&
                              contains_ci(head.substr(doctype, root->start - doctype), "JATS");
    // `article` is also an element of HTML, so the root's name is not enough and one of these two
    // signs must back it up.
    return html_has_attr(root->attrs, "dtd-version") || names_schema;
}

Document jats_document(std::string_view xml, std::string_view address)
{
    const std::string html = JatsTranslator().run(xml);
    Document doc = parse_html_page(html, address, HtmlOrigin::Converter, nullptr);
    // An article is outside text, whose figures and links must not reach this machine's files.
    keep_off_this_machine(doc, address);
    return doc;
}

}  // namespace quorvel
