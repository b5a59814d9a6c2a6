/*
 * Translates an OpenDocument text into HTML and hands it to the shared HTML conversion. Styles are
 * gathered first from the shared style entry and then from the content itself, and embedded
 * formulas are loaded by folder, because the translation looks all of these up while it walks the
 * body. The walk turns each start tag into opening and closing markup, resolving emphasis and
 * heading levels through the chain of parent styles. Notes are set aside during the walk and
 * follow the body as one list.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "import/archive/office_math.h"
#include "import/archive/package_formats.h"
#include "import/html/tag_helpers.h"
#include "import/jats/mathml_to_tex.h"
#include "import/xml_scan.h"

namespace quorvel {
namespace {

constexpr std::string_view kContentEntry = "content.xml";
constexpr std::string_view kStylesEntry = "styles.xml";
constexpr std::string_view kMetaEntry = "meta.xml";
/// How many parents a style may have; more are taken for a loop.
constexpr int kStyleAncestry = 16;

/// What a named style of the document says about its text.
struct TextStyle {
    // Key of the style to ask next. The chain ends where no style of that name is known.
    std::string parent;
    // Unset means that the style says nothing and its parent decides. False is a statement of its
    // own, by which a style can switch off the bold of its parent.
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> struck;
    std::optional<bool> raised;
    bool title = false;
    int outline_level = 0;  ///< Of a heading style.
};

// The outcome once a style and its ancestors have been combined, so nothing is left undecided
// here.
struct Emphasis {
    bool bold = false;
    bool italic = false;
    bool struck = false;
    bool raised = false;
};

using Styles = std::unordered_map<std::string, TextStyle>;
/// A formula object: its MathML, and whether it stands on a line of its own.
struct Formula {
    // The full text of the object's content entry, not just its math element.
    std::string mathml;
    bool display = false;
};

/// The formula objects, by the folder that a frame names.
using Formulas = std::unordered_map<std::string, Formula>;

TextStyle read_style(const XmlElement& element)
{
    const TagRef& tag = element.tag;
    TextStyle style{.parent = html_attr(tag.attrs, "style:parent-style-name")};
    style.title = equals_ci(html_attr(tag.attrs, "style:name"), "Title");
    style.outline_level = leading_int(html_attr(tag.attrs, "style:default-outline-level"));
    // The names of the built-in styles are the same in every language.
    const std::string name = html_attr(tag.attrs, "style:name");
    // Used when the style gives no outline level itself. "_20_" is an encoded space, so
    // "Heading_20_2" leaves "2" and yields level 2.
    if (std::string_view number = name; style.outline_level == 0 && consume_prefix(number, "Heading_20_"))
        style.outline_level = leading_int(number);
    for (const TagRef& properties : xml_start_tags(element.content, "text-properties")) {
        // A weight is a word or a number: "bold" and "700" set true, "400" sets an explicit false.
        // An absent attribute leaves the property to the parent style.
        if (const std::string weight = html_keyword_attr(properties.attrs, "fo:font-weight"); !weight.empty())
            style.bold = weight == "bold" || leading_int(weight) >= 600;
        if (const std::string slant = html_keyword_attr(properties.attrs, "fo:font-style"); !slant.empty())
            style.italic = slant != "normal";
        if (const std::string line = html_keyword_attr(properties.attrs, "style:text-line-through-style");
            !line.empty())
            style.struck = line != "none";
        // The position is a word or a percentage, followed by a font size: "super 58%" and "33%
        // 58%" are raised, while "0% 100%" and "sub 58%" are explicitly not.
        if (const std::string position = html_keyword_attr(properties.attrs, "style:text-position");
            !position.empty())
            style.raised = position.starts_with("super") || leading_int(position) > 0;
    }
    return style;
}

// Adds to what the maps already hold, and a later definition replaces an earlier one of the same
// name. The order of the calls therefore decides which entry of the archive wins.
void read_styles(std::string_view xml, Styles& styles, std::unordered_map<std::string, bool>& ordered_lists)
{
    for (const XmlElement& element : xml_elements(xml, "style"))
        styles.insert_or_assign(html_attr(element.tag.attrs, "style:name"), read_style(element));
    // The first level found stands for the whole list style, so deeper levels of another kind do
    // not count. A list style without levels is taken as unordered.
    for (const auto& [tag, levels] : xml_elements(xml, "list-style")) {
        const std::optional<TagRef> first = scan_tags(levels, [](const TagRef& level) {
            return xml_local_name(level.name).starts_with("list-level-style-");
        });
        ordered_lists.insert_or_assign(html_attr(tag.attrs, "style:name"),
                                       first && xml_local_name(first->name) == "list-level-style-number");
    }
}

/// The folder of the package that an embedded object's frame names: "Object 1" for "./Object 1/".
std::string object_folder(const TagRef& object)
{
    const std::string href = html_attr(object.attrs, "xlink:href");
    // This view points into the attribute's string, so the result is copied before that string
    // goes out of scope.
    std::string_view folder = trimmed_right(href, "/");
    consume_prefix(folder, "./");
    return std::string(folder);
}

// Walks one body and collects its HTML. The style, list and formula maps are held by reference and
// must outlive the translator. The output, open lists, header state and note count belong to the
// instance, which is why a note gets a translator of its own.
class OdtTranslator {
public:
    OdtTranslator(const Styles& styles, const std::unordered_map<std::string, bool>& ordered_lists,
                  const Formulas& formulas)
        : styles_(styles), ordered_lists_(ordered_lists), formulas_(formulas)
    {
    }

    // Good for one call, since the output is moved out at the end. Open elements are closed before
    // the notes are added, or the list would land inside one of them.
    std::string run(std::string_view body)
    {
        translate(body, false);
        out_.close_all();
        if (!notes_.empty())
            out_.html() += concat({"<ol class=\"footnotes\">", notes_, "</ol>"});
        return std::move(out_.html());
    }

private:
    Emphasis emphasis_of(const std::string& name) const
    {
        Emphasis emphasis;
        std::vector<const TextStyle*> chain;
        // Collects the style itself first and its ancestors after it. The cap ends the walk when
        // styles name each other as parents.
        for (auto found = styles_.find(name); found != styles_.end() && chain.size() < kStyleAncestry;
             found = styles_.find(found->second.parent))
            chain.push_back(&found->second);
        // The nearest style that says something about a property decides it.
        for (auto style = chain.rbegin(); style != chain.rend(); ++style) {
            // Going from the farthest ancestor to the style itself, a set value overwrites and an
            // unset one keeps what came before. With a bold parent, a child that says false ends
            // up plain, and a child that says nothing stays bold.
            emphasis.bold = (*style)->bold.value_or(emphasis.bold);
            emphasis.italic = (*style)->italic.value_or(emphasis.italic);
            emphasis.struck = (*style)->struck.value_or(emphasis.struck);
            emphasis.raised = (*style)->raised.value_or(emphasis.raised);
        }
        return emphasis;
    }

    /// The level of a heading that a paragraph of this style is, or 0 for none.
    int heading_level(const std::string& name) const
    {
        int steps = 0;
        for (auto found = styles_.find(name); found != styles_.end() && steps++ < kStyleAncestry;
             found = styles_.find(found->second.parent)) {
            // The nearest style that is a title or has an outline level decides, so a style
            // derived from the title also gives level 1. Within one style the title goes before
            // the outline level.
            if (found->second.title)
                return 1;
            if (found->second.outline_level > 0)
                return found->second.outline_level;
        }
        return 0;
    }

    /// Opening and closing tags for the emphasis of a style.
    std::pair<std::string, std::string> emphasis_tags(const std::string& style) const
    {
        const Emphasis emphasis = emphasis_of(style);
        std::string open;
        std::string close;
        for (const auto& [on, tag] : {std::pair{emphasis.bold, "b"},
                                      {emphasis.italic, "i"},
                                      {emphasis.struck, "s"},
                                      {emphasis.raised, "sup"}})
            if (on) {
                open += concat({"<", tag, ">"});
                // Closing tags are put in front of the earlier ones to mirror the nesting: bold
                // and italic give "<b><i>" and "</i></b>".
                close.insert(0, concat({"</", tag, ">"}));
            }
        return {open, close};
    }

    void push(const TagRef& tag, std::string_view open, std::string close)
    {
        out_.open(tag, open, std::move(close));
    }

    // Not a mere query: it also records the list as open, and the end-tag handler in translate
    // takes it off again. Call it once for each list start, or nested lists will inherit the wrong
    // style.
    bool ordered(const TagRef& tag)
    {
        std::string style = html_attr(tag.attrs, "text:style-name");
        // A nested list without a style of its own continues that of the list around it. A style
        // that is not known gives bullets.
        if (style.empty())
            style = list_styles_.empty() ? std::string() : list_styles_.back();
        list_styles_.push_back(style);
        const auto found = ordered_lists_.find(style);
        return found != ordered_lists_.end() && found->second;
    }

    /// A note within a note has nowhere to go, and is left out.
    void note(std::string_view xml, const TagRef& tag, bool in_note)
    {
        if (in_note)
            return;
        const std::string_view content = xml_content(xml, tag);
        // The same id goes into the reference's link and into the list item, which ties the two
        // together.
        const std::string id = "note-" + std::to_string(++note_count_);
        std::string citation = xml_first_text(content, "note-citation");
        // A note without a visible mark is cited by its running number.
        if (citation.empty())
            citation = std::to_string(note_count_);
        out_.html() += concat({"<a href=\"#", id, "\">[", escape_html_text(citation), "]</a>"});
        const std::vector<TagRef> body = xml_start_tags(content, "note-body");
        if (body.empty())
            return;
        // The fresh translator keeps the surrounding state out of the note: a note in a table's
        // header does not get header cells, and its lists do not inherit an outer list's style.
        // Notes inside it are dropped, so its own collection stays empty and need not be written.
        OdtTranslator inner(styles_, ordered_lists_, formulas_);
        inner.translate(xml_content(content, body.front()), true);
        inner.out_.close_all();
        notes_ += concat({"<li id=\"", id, "\">", inner.out_.html(), "</li>"});
    }

    /// Handles a start tag, and answers where the walk goes on.
    std::size_t start(std::string_view xml, const TagRef& tag, bool in_note)
    {
        const std::string_view name = tag.name;
        const auto style_of = [&] { return html_attr(tag.attrs, "text:style-name"); };
        // These are skipped with their content, which is not running text: comments, recorded
        // changes, index templates and descriptions of drawings. The citation of a note is here
        // because note() reads it separately. Cells covered by a column span are left out because
        // the spanning cell's colspan takes their place.
        if (is_one_of(name,
                      {"office:annotation", "text:tracked-changes", "text:sequence-decls", "office:forms",
                       "text:table-of-content-source", "text:alphabetical-index-source",
                       "text:illustration-index-source", "text:bibliography-source", "svg:title", "svg:desc",
                       "table:covered-table-cell", "text:note-citation", "office:event-listeners"}))
            return xml_element_end(xml, tag);
        // An object that is not a known formula leaves nothing in the text. In both cases the walk
        // goes on behind the element.
        if (name == "draw:object") {
            if (const auto found = formulas_.find(object_folder(tag)); found != formulas_.end())
                out_.html() += tex_script(mathml_to_tex(found->second.mathml), found->second.display);
            return xml_element_end(xml, tag);
        }
        if (name == "text:note") {
            note(xml, tag, in_note);
            return xml_element_end(xml, tag);
        }
        // A heading without a usable level counts as level 1. An ordinary paragraph becomes a
        // heading if its style, or an ancestor of it, makes it one.
        const int level = name == "text:h"
                              ? std::max(leading_int(html_attr(tag.attrs, "text:outline-level")), 1)
                          : name == "text:p" ? heading_level(style_of())
                                             : 0;
        if (level > 0) {
            // HTML has six heading levels, so a level of 8 is written as h6.
            const std::string digit = std::to_string(std::min(level, 6));
            push(tag, concat({"<h", digit, ">"}), concat({"</h", digit, ">"}));
        } else if (name == "text:p") {
            // The emphasis sits inside the paragraph, so a bold style gives "<p><b>" and
            // "</b></p>". Headings take no emphasis from their style.
            auto [open, close] = emphasis_tags(style_of());
            push(tag, "<p>" + open, close + "</p>");
        } else if (name == "text:span") {
            auto [open, close] = emphasis_tags(style_of());
            push(tag, std::move(open), std::move(close));
        } else if (name == "text:a") {
            push(tag,
                 concat({"<a href=\"", escape_html_attribute(html_attr(tag.attrs, "xlink:href")), "\">"}),
                 "</a>");
        } else if (name == "text:list") {
            const bool numbered = ordered(tag);
            push(tag, numbered ? "<ol>" : "<ul>", numbered ? "</ol>" : "</ul>");
        } else if (is_one_of(name, {"text:list-item", "text:list-header"})) {
            push(tag, "<li>", "</li>");
        } else if (name == "table:table") {
            push(tag, "<table>", "</table>");
        } else if (name == "table:table-header-rows") {
            push(tag, "<thead>", "</thead>");
            // Lowered again at the matching end tag in translate. While it is above zero, cells
            // are written as header cells.
            ++header_rows_;
        } else if (name == "table:table-row") {
            push(tag, "<tr>", "</tr>");
        } else if (name == "table:table-cell") {
            const char* cell = header_rows_ > 0 ? "th" : "td";
            // A span of 3 writes " colspan=3". A missing attribute or a span of 1 writes nothing.
            const int span = leading_int(html_attr(tag.attrs, "table:number-columns-spanned"));
            push(tag, concat({"<", cell, span > 1 ? concat({" colspan=", std::to_string(span)}) : "", ">"}),
                 concat({"</", cell, ">"}));
        } else if (name == "draw:image") {
            push(tag,
                 concat({"<img src=\"", escape_html_attribute(html_attr(tag.attrs, "xlink:href")), "\">"}),
                 "");
        } else if (is_one_of(name, {"text:s", "text:tab"})) {
            push(tag, " ", "");
        } else if (name == "text:line-break") {
            push(tag, "<br>", "");
        } else if (is_one_of(name, {"text:bookmark", "text:bookmark-start"})) {
            // An empty anchor marks the place, so that links within the document can point to the
            // bookmark's name.
            push(tag,
                 concat({"<a id=\"", escape_html_attribute(html_attr(tag.attrs, "text:name")), "\"></a>"}),
                 "");
        } else {
            // Other elements add no markup of their own, but their content is still walked, so
            // text in sections or frames is kept.
            push(tag, "", "");
        }
        // Continuing right behind the start tag leads into the element's children, whereas the
        // skipping branches above return the element's end.
        return tag.end;
    }

    void translate(std::string_view xml, bool in_note)
    {
        translate_xml(
            out_, xml, [&](const TagRef& tag) { return start(xml, tag, in_note); },
            [&](const TagRef& tag) {
                // The end handler undoes the state that start() set up for header rows and lists.
                // The checks keep an unmatched end tag from driving the count below zero or
                // popping an empty vector.
                if (tag.name == "table:table-header-rows" && header_rows_ > 0)
                    --header_rows_;
                if (tag.name == "text:list" && !list_styles_.empty())
                    list_styles_.pop_back();
            });
    }

    const Styles& styles_;
    const std::unordered_map<std::string, bool>& ordered_lists_;
    const Formulas& formulas_;
    // Finished list items, gathered here until run() writes them behind the body.
    std::string notes_;
    HtmlTranslation out_;
    // Styles of the lists now open, the innermost last.
    std::vector<std::string> list_styles_;
    int header_rows_ = 0;
    // Gives both the note ids and the fallback citations, so it goes up for each note that is
    // written.
    int note_count_ = 0;
};

/// The formulas among the embedded objects. One that cannot be read is left out, as other objects are.
Formulas read_formulas(ZipArchive& archive, std::string_view content)
{
    Formulas formulas;
    for (const TagRef& object : xml_start_tags(content, "object")) {
        const std::string folder = object_folder(object);
        const std::string entry = concat({folder, "/content.xml"});
        // An object shown in several frames is read once. A frame whose folder has no content
        // entry in the archive is passed over.
        if (folder.empty() || formulas.contains(folder) || !find_zip_entry(archive, entry))
            continue;
        // The reason for a failed read goes into a throwaway string, so that a formula left out
        // does not set the caller's error.
        std::string ignored;
        const std::optional<std::string> xml = read_zip_text(archive, entry, &ignored);
        // An object without a math element, such as a chart, is not a formula and is left out.
        const std::vector<TagRef> math = xml ? xml_start_tags(*xml, "math") : std::vector<TagRef>();
        if (!math.empty())
            formulas.emplace(folder,
                             Formula{*xml, html_keyword_attr(math.front().attrs, "display") == "block"});
    }
    return formulas;
}

/// The text of the document, within its body.
std::string_view office_text(std::string_view content)
{
    const std::vector<TagRef> text = xml_start_tags(content, "text");
    // The search goes by the name without its prefix and can find other elements called "text", so
    // the full name is compared. If none fits, the whole content is translated.
    for (const TagRef& tag : text)
        if (tag.name == "office:text")
            return xml_content(content, tag);
    return content;
}

}  // namespace

std::optional<ConvertedDocument> convert_odt(ZipArchive& archive, std::string* error)
{
    // The content comes after the styles and the description, so that a cut for its size leaves it those.
    Styles styles;
    std::unordered_map<std::string, bool> ordered_lists;
    // The styles and the description may be missing, but one that is present and cannot be read
    // fails the conversion.
    if (find_zip_entry(archive, kStylesEntry)) {
        const std::optional<std::string> shared = read_zip_text(archive, kStylesEntry, error);
        if (!shared)
            return std::nullopt;
        read_styles(*shared, styles, ordered_lists);
    }
    DocumentMeta meta;
    if (find_zip_entry(archive, kMetaEntry)) {
        const std::optional<std::string> described = read_zip_text(archive, kMetaEntry, error);
        if (!described)
            return std::nullopt;
        meta = {.title = xml_first_text(*described, "title"),
                .lang = xml_first_text(*described, "language"),
                .author = xml_first_text(*described, "initial-creator")};
    }
    const std::optional<std::string> content = read_zip_text(archive, kContentEntry, error);
    if (!content)
        return std::nullopt;
    // Read after the shared styles, so that a definition in the content replaces a shared one of
    // the same name. Its styles can still name shared ones as parents, since both end up in the
    // same map.
    read_styles(*content, styles, ordered_lists);

    // Must be ready before the translation and stay alive during it, because the translator keeps
    // only a reference.
    const Formulas formulas = read_formulas(archive, *content);
    const std::string html = OdtTranslator(styles, ordered_lists, formulas).run(office_text(*content));
    return convert_html_parts({{std::string(kContentEntry), html}}, archive, meta, PartTables::AsWritten);
}

}  // namespace quorvel
