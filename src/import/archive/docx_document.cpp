/*
 * Turns the XML entries of a Word package into one HTML page and passes it to convert_html_parts,
 * which builds the document. convert_docx first gathers relations, styles, numbering and notes in
 * a Package, since the translation looks them up by id. DocxTranslator then walks the body: blocks
 * finds paragraphs and tables, paragraph hands on to inline_content and that to run_content, while
 * a table cell leads back to blocks. They append to one string as they go, so the order of calls
 * is the order of the output. Lists stay open from one paragraph to the next, and notes are
 * collected apart for the end.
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

constexpr std::string_view kDocumentEntry = "word/document.xml";
constexpr std::string_view kRelationsEntry = "word/_rels/document.xml.rels";
constexpr std::string_view kStylesEntry = "word/styles.xml";
constexpr std::string_view kNumberingEntry = "word/numbering.xml";
constexpr std::string_view kFootnotesEntry = "word/footnotes.xml";
constexpr std::string_view kEndnotesEntry = "word/endnotes.xml";
constexpr std::string_view kCoreEntry = "docProps/core.xml";
// Word numbers its list levels from 0 to 8; enter_list clamps to that range, so a wild level
// cannot open lists without end.
constexpr int kDeepestList = 9;
constexpr int kDeepestTable = 16;
/// How many styles a style may be based on in turn; more are taken for a loop.
constexpr int kStyleAncestry = 16;

/// The run properties of a character style, and the style that it is based on.
struct CharacterStyle {
    // Id of another character style, empty when there is none, which ends the search in
    // run_property.
    std::string based_on;
    // The XML inside the style's run properties, kept unparsed so that property can search it like
    // the properties of a run.
    std::string properties;
};

/// An entry that may be missing; one that is there must be readable.
bool read_optional(ZipArchive& archive, std::string_view name, std::string& bytes, std::string* error)
{
    // A missing entry counts as success and leaves `bytes` as it was, so the caller's empty string
    // then yields no styles, notes or relations.
    if (!find_zip_entry(archive, name))
        return true;
    std::optional<std::string> read = read_zip_text(archive, name, error);
    if (read)
        bytes = std::move(*read);
    return read.has_value();
}

/// What the package around the document tells about it.
struct Package {
    // Picture files and link addresses alike, as the relation writes them, such as
    // "media/image1.png".
    std::unordered_map<std::string, std::string> targets;  ///< Of relations, by id.
    // From 1 to 6, the levels HTML has. A style that is no heading has no entry, which is what
    // paragraph tests for.
    std::unordered_map<std::string, int> heading_levels;   ///< Of paragraph styles, by id.
    std::unordered_map<std::string, CharacterStyle> character_styles;
    // From the id that a paragraph names to the id of the abstract numbering that holds the
    // formats; is_ordered follows both steps.
    std::unordered_map<std::string, std::string> abstract_of_num;
    // The index is the list level, and true means a numbered list.
    std::unordered_map<std::string, std::vector<bool>> ordered_levels;  ///< Of abstract numberings.
    // The key joins kind and id, such as "footnote-2", so a footnote and an endnote with the same
    // id stay apart. It also serves as the anchor in the HTML.
    std::unordered_map<std::string, std::string> notes;                 ///< Footnotes and endnotes, as XML.
};

void read_relations(std::string_view xml, Package& package)
{
    for (const TagRef& relation : xml_start_tags(xml, "relationship")) {
        const std::string id = html_attr(relation.attrs, "Id");
        package.targets.insert_or_assign(id, html_attr(relation.attrs, "Target"));
    }
}

/// "heading 1" to "heading 9" are headings in every language, whatever the id; so is an outline level.
void read_styles(std::string_view xml, Package& package)
{
    for (const auto& [style, content] : xml_elements(xml, "style")) {
        const std::vector<TagRef> names = xml_start_tags(content, "name");
        const std::string name =
            names.empty() ? std::string() : html_keyword_attr(names.front().attrs, "w:val");
        const std::string id = html_attr(style.attrs, "w:styleId");
        // Character styles are kept for run_property and skip the heading test below, so they
        // never give a paragraph a level.
        if (html_keyword_attr(style.attrs, "w:type") == "character") {
            const std::vector<TagRef> based_on = xml_start_tags(content, "basedon");
            const std::vector<TagRef> properties = xml_start_tags(content, "rpr");
            package.character_styles.insert_or_assign(
                id,
                CharacterStyle{based_on.empty() ? std::string() : html_attr(based_on.front().attrs, "w:val"),
                               properties.empty() ? std::string()
                                                  : std::string(xml_content(content, properties.front()))});
            continue;
        }
        // Zero stands for no heading. The name is tried before the outline level, which counts
        // from 0: an outline value of 2 becomes level 3.
        int level = 0;
        if (std::string_view rest = name; consume_prefix(rest, "heading "))
            level = leading_int(rest);
        else if (name == "title")
            level = 1;
        else if (const std::vector<TagRef> outline = xml_start_tags(content, "outlinelvl"); !outline.empty())
            level = leading_int(html_attr(outline.front().attrs, "w:val")) + 1;
        // Deeper headings are folded into the last one HTML has, so "heading 8" becomes level 6.
        if (level > 0)
            package.heading_levels.insert_or_assign(id, std::min(level, 6));
    }
}

void read_numbering(std::string_view xml, Package& package)
{
    for (const auto& [abstract, content] : xml_elements(xml, "abstractnum")) {
        // Formats are taken in the order they are written, the first for level 0. Decimal, bullet,
        // decimal gives true, false, true.
        std::vector<bool> ordered;
        for (const TagRef& format : xml_start_tags(content, "numfmt"))
            ordered.push_back(!is_one_of(html_keyword_attr(format.attrs, "w:val"), {"bullet", "none"}));
        package.ordered_levels.insert_or_assign(html_attr(abstract.attrs, "w:abstractNumId"),
                                                std::move(ordered));
    }
    // Paragraphs refer to these elements, not to the abstract numberings, so this second table is
    // needed to get from one to the other.
    for (const auto& [num, content] : xml_elements(xml, "num")) {
        const std::vector<TagRef> abstract = xml_start_tags(content, "abstractnumid");
        if (!abstract.empty())
            package.abstract_of_num.insert_or_assign(html_attr(num.attrs, "w:numId"),
                                                     html_attr(abstract.front().attrs, "w:val"));
    }
}

void read_notes(std::string_view xml, std::string_view kind, Package& package)
{
    // Entries with a type are the separator lines that Word draws above notes, not notes that the
    // text refers to.
    for (const auto& [note, content] : xml_elements(xml, kind))
        if (html_attr(note.attrs, "w:type").empty())
            package.notes.insert_or_assign(concat({kind, "-", html_attr(note.attrs, "w:id")}),
                                           std::string(content));
}

/// The value of the first property of this name among a paragraph's or run's properties.
std::optional<std::string> property(std::string_view properties, std::string_view name)
{
    // The scan goes through nested tags too, so "w:numid" is found inside its "w:numpr". Names are
    // given in lower case with their prefix.
    const std::optional<TagRef> found =
        scan_tags(properties, [&](const TagRef& tag) { return tag.name == name; });
    // No property and a property without a value must stay distinct: the first lets a style
    // decide, the second switches a toggle on.
    if (!found)
        return std::nullopt;
    return html_attr(found->attrs, "w:val");
}

bool switched_on(const std::string& value)
{
    // A bare <w:b/> has an empty value and so counts as on. For a property that is absent
    // altogether, the caller passes "0".
    return !is_one_of_ci(value, {"0", "false", "off", "none"});
}

/// The properties that an element's content opens with, if it does.
std::string_view properties_of(std::string_view content, std::string_view name)
{
    // Just the first tag is looked at. In a cell without properties of its own that is a
    // paragraph, and the result is empty rather than something found deeper inside.
    const std::optional<TagRef> first = next_tag(content, 0);
    if (!first || first->is_end_tag || first->name != name)
        return {};
    return xml_content(content, *first);
}

class DocxTranslator {
public:
    // Keeps a reference, so the package must outlive the translator.
    explicit DocxTranslator(const Package& package) : package_(package) {}

    std::string run(std::string_view body)
    {
        // The order matters: the last list has to be closed before the notes follow, or they would
        // land inside its last item. The result is moved out, so a translator runs once.
        blocks(body);
        close_lists(0);
        if (!notes_.empty())
            html_ += concat({"<ol class=\"footnotes\">", notes_, "</ol>"});
        return std::move(html_);
    }

private:
    // One open list together with its open item. `num` tells whether a later paragraph continues
    // it, and `ordered` which end tag it needs.
    struct ListLevel {
        std::string num;
        bool ordered = false;
    };

    void close_lists(std::size_t depth)
    {
        // Closes from the innermost list outwards until `depth` remain. Each level ends its item
        // as well, because a nested list sits inside the item of its parent.
        for (; lists_.size() > depth; lists_.pop_back())
            html_ += concat({"</li>", lists_.back().ordered ? "</ol>" : "</ul>"});
    }

    bool is_ordered(const std::string& num, int level) const
    {
        // An unknown numbering, or a level without a format, falls back to bullets.
        const auto abstract = package_.abstract_of_num.find(num);
        if (abstract == package_.abstract_of_num.end())
            return false;
        const auto levels = package_.ordered_levels.find(abstract->second);
        return levels != package_.ordered_levels.end() && level < static_cast<int>(levels->second.size()) &&
               levels->second[level];
    }

    /// Opens the list item that a numbered paragraph is, closing and opening lists to reach its level.
    void enter_list(const std::string& num, int level)
    {
        // Level 0 needs one open list, level 2 needs three.
        const std::size_t depth = static_cast<std::size_t>(std::clamp(level, 0, kDeepestList - 1)) + 1;
        // Another numbering at this level is another list, so the old one is closed here and
        // reopened below. Outer levels are not compared, which lets a bullet list sit within a
        // numbered one.
        if (lists_.size() >= depth && lists_[depth - 1].num != num)
            close_lists(depth - 1);
        if (lists_.size() >= depth) {
            // The same list goes on: deeper levels end first, then a new item starts. With three
            // lists open, a paragraph of level 0 closes two of them.
            close_lists(depth);
            html_ += "</li><li>";
            return;
        }
        // A jump over levels opens those between too. From no list to level 2 this writes three
        // lists, each in the first item of the one before.
        while (lists_.size() < depth) {
            const bool ordered = is_ordered(num, static_cast<int>(lists_.size()));
            html_ += ordered ? "<ol><li>" : "<ul><li>";
            lists_.push_back({num, ordered});
        }
    }

    void paragraph(std::string_view content)
    {
        const std::string_view properties = properties_of(content, "w:ppr");
        const auto heading = package_.heading_levels.find(property(properties, "w:pstyle").value_or(""));
        // The id "0" is how a paragraph switches off numbering. A heading is not made a list item
        // even if it is numbered, and like any plain paragraph it closes the open lists.
        const std::string num = property(properties, "w:numid").value_or("");
        if (!num.empty() && num != "0" && heading == package_.heading_levels.end())
            enter_list(num, leading_int(property(properties, "w:ilvl").value_or("0")));
        else
            close_lists(0);

        const std::string tag =
            heading != package_.heading_levels.end() ? "h" + std::to_string(heading->second) : "p";
        html_ += concat({"<", tag, ">"});
        inline_content(content);
        html_ += concat({"</", tag, ">"});
    }

    /// A property of a run as it is set directly, or else by its character style.
    std::optional<std::string> run_property(std::string_view properties, std::string_view name) const
    {
        // A direct value wins even when it says off: "0" on the run beats a bold character style.
        if (std::optional<std::string> direct = property(properties, name))
            return direct;
        std::string style = property(properties, "w:rstyle").value_or("");
        // Climbs from the run's style to those it is based on, and the nearest one that has the
        // property decides. The step limit ends a loop of styles based on each other.
        for (int step = 0; step < kStyleAncestry && !style.empty(); ++step) {
            const auto found = package_.character_styles.find(style);
            if (found == package_.character_styles.end())
                break;
            if (std::optional<std::string> inherited = property(found->second.properties, name))
                return inherited;
            style = found->second.based_on;
        }
        return std::nullopt;
    }

    void run_content(std::string_view content)
    {
        const std::string_view properties = properties_of(content, "w:rpr");
        // End tags are put in front of the earlier ones, so bold and italic open as <b><i> and
        // close as </i></b>.
        std::string open;
        std::string close;
        const std::string vertical = run_property(properties, "w:vertalign").value_or("");
        const auto is_set = [&](std::string_view name) {
            return switched_on(run_property(properties, name).value_or("0"));
        };
        for (const auto& [on, name] : {std::pair{is_set("w:b"), "b"},
                                       {is_set("w:i"), "i"},
                                       {is_set("w:strike") || is_set("w:dstrike"), "s"},
                                       {vertical == "superscript", "sup"},
                                       {vertical == "subscript", "sub"}})
            if (on) {
                open += concat({"<", name, ">"});
                close.insert(0, concat({"</", name, ">"}));
            }
        html_ += open;
        std::size_t at = 0;
        // Moves on from the end of each start tag, not of its element, and so steps into drawings,
        // where the picture reference lies several levels down.
        for (auto tag = next_tag(content, 0); tag; tag = next_tag(content, at)) {
            at = tag->end;
            if (tag->is_end_tag)
                continue;
            // A drawing comes with a fallback for older readers, which would show it twice.
            if (tag->name == "mc:fallback")
                at = xml_element_end(content, *tag);
            else if (tag->name == "w:t")
                html_ += xml_content(content, *tag);
            else if (is_one_of(tag->name, {"w:tab", "w:ptab"}))
                html_ += " ";
            else if (is_one_of(tag->name, {"w:br", "w:cr"}))
                html_ += "<br>";
            else if (is_one_of(tag->name, {"w:footnotereference", "w:endnotereference"}))
                note_reference(*tag);
            else if (tag->name == "a:blip")
                picture(html_attr(tag->attrs, "r:embed"), content);
        }
        html_ += close;
    }

    void note_reference(const TagRef& tag)
    {
        // Without its prefix the kind gives the same key that read_notes stored, such as
        // "footnote-2".
        const std::string kind = tag.name == "w:footnotereference" ? "w:footnote" : "w:endnote";
        const std::string key = concat({xml_local_name(kind), "-", html_attr(tag.attrs, "w:id")});
        const auto note = package_.notes.find(key);
        // Footnotes and endnotes share one count, in the order of their references.
        const std::string number = std::to_string(++note_count_);
        html_ += concat({"<a href=\"#", key, "\">[", number, "]</a>"});
        if (note == package_.notes.end() || in_note_)
            return;
        // A note is translated by a translator of its own, so its paragraphs and lists do not mix
        // with the open ones here. in_note_ keeps references inside it from being expanded, which
        // would never end for a note that refers to itself.
        DocxTranslator inner(package_);
        inner.in_note_ = true;
        inner.blocks(note->second);
        inner.close_lists(0);
        notes_ += concat({"<li id=\"", key, "\">", inner.html_, "</li>"});
    }

    void picture(const std::string& relation, std::string_view run)
    {
        const auto target = package_.targets.find(relation);
        if (target == package_.targets.end())
            return;
        // The description stands beside the picture reference in the drawing, not on it, which is
        // why the whole run is passed in.
        const std::optional<TagRef> described =
            scan_tags(run, [](const TagRef& tag) { return tag.name == "wp:docpr"; });
        const std::string alt = described ? html_attr(described->attrs, "descr") : std::string();
        html_ += concat({"<img src=\"", escape_html_attribute(target->second), "\" alt=\"",
                         escape_html_attribute(alt), "\">"});
    }

    /// The runs, links and anchors of a paragraph.
    void inline_content(std::string_view content)
    {
        std::size_t at = 0;
        // Elements not named here are stepped into, so the runs of tracked insertions are kept,
        // while deleted and moved-away text is skipped below.
        for (auto tag = next_tag(content, 0); tag; tag = next_tag(content, at)) {
            at = tag->end;
            if (tag->is_end_tag) {
                if (tag->name == "w:hyperlink")
                    html_ += "</a>";
                continue;
            }
            if (tag->name == "w:r") {
                run_content(xml_content(content, *tag));
                at = xml_element_end(content, *tag);
            } else if (is_one_of(tag->name, {"m:omathpara", "m:omath"})) {
                // Skipping the whole element matters: a formula paragraph contains formulas, which
                // would otherwise be converted a second time.
                formula(xml_content(content, *tag), tag->name == "m:omathpara");
                at = xml_element_end(content, *tag);
            } else if (is_one_of(tag->name, {"w:ppr", "w:del", "w:movefrom", "w:instrtext", "w:rpr"})) {
                at = xml_element_end(content, *tag);
            } else if (tag->name == "w:hyperlink") {
                // The link's runs are handled by the following turns of the loop, and its end tag
                // writes </a>. A self-closed link gets no end tag, so it is closed at once.
                html_ += concat({"<a href=\"", escape_html_attribute(link_target(tag->attrs)), "\">"});
                if (tag->self_closed())
                    html_ += "</a>";
            } else if (tag->name == "w:bookmarkstart") {
                // An empty anchor at the start of the bookmark, to which links made from
                // "w:anchor" lead.
                html_ +=
                    concat({"<a id=\"", escape_html_attribute(html_attr(tag->attrs, "w:name")), "\"></a>"});
            }
        }
    }

    void formula(std::string_view content, bool display)
    {
        // Goes by way of MathML, so the TeX conversion for MathML serves here too.
        html_ += tex_script(mathml_to_tex(office_math_to_mathml(content)), display);
    }

    std::string link_target(std::string_view attrs) const
    {
        // An anchor names a bookmark in this document; otherwise the relation gives the address.
        // The result is not escaped yet, which is left to the caller.
        if (const std::string anchor = html_attr(attrs, "w:anchor"); !anchor.empty())
            return "#" + anchor;
        const auto target = package_.targets.find(html_attr(attrs, "r:id"));
        return target == package_.targets.end() ? std::string() : target->second;
    }

    // The outermost cell has depth 0, so a cell inside sixteen others is the first to be reduced
    // to plain text. That text is escaped again before it joins the HTML.
    void table_cell(std::string_view content, int depth)
    {
        const std::string_view properties = properties_of(content, "w:tcpr");
        const int span = leading_int(property(properties, "w:gridspan").value_or("1"));
        html_ += span > 1 ? concat({"<td colspan=", std::to_string(span), ">"}) : std::string("<td>");
        // Each table within a cell is scanned once more, so only a few may nest.
        if (depth < kDeepestTable)
            blocks(content, depth + 1);
        else
            html_ += escape_html_text(html_to_plain(content));
        // Lists opened in the cell must end before its end tag, or the tags would cross.
        close_lists(lists_floor_);
        html_ += "</td>";
    }

    /// Paragraphs and tables, in their order. `depth` counts the cells that they are in.
    void blocks(std::string_view xml, int depth = 0)
    {
        std::size_t at = 0;
        // Tables and rows are walked in this same loop, so their end tags turn up here. Paragraphs
        // and cells are handled whole and jumped over. Other wrappers, such as content controls,
        // are stepped into for the blocks they hold.
        for (auto tag = next_tag(xml, 0); tag; tag = next_tag(xml, at)) {
            at = tag->end;
            if (tag->is_end_tag) {
                if (tag->name == "w:tbl")
                    html_ += "</table>";
                else if (tag->name == "w:tr")
                    html_ += "</tr>";
                continue;
            }
            if (tag->name == "w:p") {
                paragraph(xml_content(xml, *tag));
                at = xml_element_end(xml, *tag);
            } else if (tag->name == "w:tbl") {
                // A table ends the lists before it, so a numbered paragraph after it opens a new
                // list.
                close_lists(0);
                html_ += "<table>";
            } else if (tag->name == "w:tr") {
                html_ += "<tr>";
            } else if (tag->name == "w:tc") {
                // Remembers how many lists were open before the cell, for table_cell to close down
                // to. Cells nest, so the former value is put back afterwards.
                const std::size_t floor = std::exchange(lists_floor_, lists_.size());
                table_cell(xml_content(xml, *tag), depth);
                lists_floor_ = floor;
                at = xml_element_end(xml, *tag);
            } else if (is_one_of(tag->name,
                                 {"w:sectpr", "w:tblpr", "w:tblgrid", "w:trpr", "w:sdtpr", "w:del"})) {
                at = xml_element_end(xml, *tag);
            }
        }
    }

    const Package& package_;
    std::string html_;
    // The list items of the notes, in the order of their references; run puts them after the body.
    std::string notes_;
    // The open lists from the outermost in; its size is the current nesting depth.
    std::vector<ListLevel> lists_;
    std::size_t lists_floor_ = 0;
    int note_count_ = 0;
    bool in_note_ = false;
};

}  // namespace

std::optional<ConvertedDocument> convert_docx(ZipArchive& archive, std::string* error)
{
    // The document comes last, so that a cut for its size leaves it what tells how it looks.
    std::string relations, styles, numbering, footnotes, endnotes, core;
    if (!read_optional(archive, kRelationsEntry, relations, error) ||
        !read_optional(archive, kStylesEntry, styles, error) ||
        !read_optional(archive, kNumberingEntry, numbering, error) ||
        !read_optional(archive, kFootnotesEntry, footnotes, error) ||
        !read_optional(archive, kEndnotesEntry, endnotes, error) ||
        !read_optional(archive, kCoreEntry, core, error))
        return std::nullopt;
    // Unlike the entries above, this one is required: without it there is no result.
    const std::optional<std::string> document = read_zip_text(archive, kDocumentEntry, error);
    if (!document)
        return std::nullopt;

    Package package;
    read_relations(relations, package);
    read_styles(styles, package);
    read_numbering(numbering, package);
    read_notes(footnotes, "footnote", package);
    read_notes(endnotes, "endnote", package);
    const DocumentMeta meta{.title = xml_first_text(core, "title"),
                            .lang = xml_first_text(core, "language"),
                            .author = xml_first_text(core, "creator")};

    // Without a body element the whole entry is translated instead.
    const std::vector<TagRef> body = xml_start_tags(*document, "body");
    const std::string html = DocxTranslator(package).run(body.empty() ? std::string_view(*document)
                                                                      : xml_content(*document, body.front()));
    // The entry name is what relative addresses are resolved against: "media/image1.png" is looked
    // up as "word/media/image1.png".
    return convert_html_parts({{std::string(kDocumentEntry), html}}, archive, meta, PartTables::AsWritten);
}

}  // namespace quorvel
