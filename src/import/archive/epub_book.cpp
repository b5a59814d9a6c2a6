/*
 * Turns an EPUB archive into a converted document by joining its chapters in reading order. The
 * package file is located first, and its spine is resolved through its manifest into archive
 * entries. The body of each entry then has its notes rewritten and becomes one HTML part. The
 * parts go to the shared HTML conversion together with the title, language and authors found in
 * the package. A step that fails returns nothing and leaves its reason in the error string, and
 * one unreadable chapter fails the whole book.
 */
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/failure.h"
#include "foundation/html_entities.h"
#include "foundation/percent_coding.h"
#include "foundation/text.h"
#include "import/archive/package_formats.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_walk.h"
#include "import/xml_scan.h"

namespace quorvel {
namespace {

constexpr std::string_view kContainerEntry = "META-INF/container.xml";

struct ManifestItem {
    std::string entry;
    std::string media_type;
};

/// The package file, which the container names; failing that, the first one in the archive.
std::optional<std::string> package_entry(ZipArchive& archive, std::string* error)
{
    // A missing container falls through to the search by extension below, but one that is present
    // and cannot be read ends the conversion.
    if (find_zip_entry(archive, kContainerEntry)) {
        const std::optional<std::string> container = read_zip_text(archive, kContainerEntry, error);
        if (!container)
            return std::nullopt;
        for (const TagRef& rootfile : xml_start_tags(*container, "rootfile")) {
            const std::string path = html_attr(rootfile.attrs, "full-path");
            if (path.empty())
                continue;
            // The path counts from the root of the archive, hence the empty base. The first
            // rootfile with a path decides: if that path does not resolve, later rootfiles are not
            // tried.
            if (std::optional<std::string> entry = zip_relative_path("", path))
                return entry;
            return fail_with_nothing(error, concat({"the EPUB names a package file outside it: ", path}));
        }
    }
    // Reached without a container, or with one whose rootfiles give no path.
    for (const ZipEntry& entry : archive.entries)
        if (ends_with_ci(entry.name, ".opf"))
            return entry.name;
    fail(error, "no package file in the EPUB");
    return std::nullopt;
}

std::unordered_map<std::string, ManifestItem> read_manifest(std::string_view package, std::string_view from)
{
    std::unordered_map<std::string, ManifestItem> items;
    for (const TagRef& item : xml_start_tags(package, "item")) {
        const std::optional<std::string> entry =
            zip_relative_path(from, percent_decode(html_attr(item.attrs, "href")));
        // Of two items with the same id the first is kept. An item whose address does not resolve
        // is dropped, so a spine reference to it finds nothing and is passed over.
        if (entry)
            items.try_emplace(html_attr(item.attrs, "id"),
                              ManifestItem{*entry, html_keyword_attr(item.attrs, "media-type")});
    }
    return items;
}

bool is_html_item(const ManifestItem& item)
{
    // Matches both "application/xhtml+xml" and "text/html", and keeps images and style sheets out
    // of the reading order.
    return contains(item.media_type, "html");
}

/// The entries of the documents to read, in the spine's order; a book without a spine is read in the
/// order of its manifest.
std::vector<std::string> reading_order(std::string_view package, std::string_view from)
{
    const auto items = read_manifest(package, from);
    std::vector<std::string> order;
    for (const TagRef& itemref : xml_start_tags(package, "itemref"))
        if (const auto found = items.find(html_attr(itemref.attrs, "idref"));
            found != items.end() && is_html_item(found->second))
            order.push_back(found->second.entry);
    // A spine whose references all miss the manifest, or lead to other media, counts as no spine
    // too.
    if (!order.empty())
        return order;
    // The package is scanned again because the unordered map has lost the order of the manifest.
    for (const TagRef& item : xml_start_tags(package, "item"))
        if (const auto found = items.find(html_attr(item.attrs, "id"));
            found != items.end() && is_html_item(found->second))
            order.push_back(found->second.entry);
    return order;
}

bool is_note(const TagRef& tag)
{
    return tag.name == "aside" &&
           is_one_of(html_keyword_attr(tag.attrs, "epub:type"), {"footnote", "endnote", "rearnote"});
}

bool is_note_reference(const TagRef& tag)
{
    // The type may hold several words, so the mark is looked for anywhere in it.
    return tag.name == "a" && contains(html_keyword_attr(tag.attrs, "epub:type"), "noteref");
}

/// A book marks its notes as asides, or as the items of a list, and the references to them by their
/// type. They are written as the list of notes that the importer makes footnotes of: asides move to the
/// end of their chapter as list items, and each reference reads like "[1]", also one to a note in
/// another chapter.
std::string with_listed_notes(std::string_view html)
{
    std::string text;
    std::string notes;
    // Source before this offset has been written out or replaced. Text between matches is copied
    // only when the next match, or the end, is reached.
    std::size_t copied = 0;
    std::size_t at = 0;
    for (auto tag = next_tag(html, 0); tag; tag = next_tag(html, at)) {
        at = resume_after(html, *tag);
        if (tag->is_end_tag || !(is_note(*tag) || is_note_reference(*tag)))
            continue;
        // The element is taken whole and the walk resumes behind it, so tags inside a note are not
        // looked at and its content is moved unchanged.
        const std::size_t end = html_element_end(html, tag->end, tag->name);
        const std::string_view content = without_end_tag(html.substr(tag->end, end - tag->end));
        text += html.substr(copied, tag->start - copied);
        if (is_note(*tag)) {
            notes += concat(
                {"<li id=\"", escape_html_attribute(html_attr(tag->attrs, "id")), "\">", content, "</li>"});
        } else {
            // Markup inside the reference, such as a superscript, is dropped. A label "1" becomes
            // "[1]", while "[1]" keeps its own brackets. The plain text has to be escaped again
            // before it is written.
            const std::string label = html_to_plain(content);
            const bool bracketed = label.starts_with('[') && label.ends_with(']');
            text += concat({"<a href=\"", escape_html_attribute(html_attr(tag->attrs, "href")), "\">",
                            bracketed ? "" : "[", escape_html_text(label), bracketed ? "" : "]", "</a>"});
        }
        copied = at = end;
    }
    // A match sets this to the end of an element, which is past zero, so zero means that nothing
    // was replaced.
    if (copied == 0)
        return std::string(html);
    text += html.substr(copied);
    return notes.empty() ? text : concat({text, "<ol>", notes, "</ol>"});
}

DocumentMeta package_meta(std::string_view package)
{
    // Without a metadata element the whole package is searched. The result is a view into the
    // package text.
    const std::string_view metadata = [&] {
        const std::vector<TagRef> found = xml_start_tags(package, "metadata");
        return found.empty() ? package : xml_content(package, found.front());
    }();
    return {.title = xml_first_text(metadata, "title"),
            .lang = xml_first_text(metadata, "language"),
            .author = join(xml_all_texts(metadata, "creator"), ", ")};
}

}  // namespace

std::optional<ConvertedDocument> convert_epub(ZipArchive& archive, std::string* error)
{
    const std::optional<std::string> package_path = package_entry(archive, error);
    if (!package_path)
        return std::nullopt;
    const std::optional<std::string> package = read_zip_text(archive, *package_path, error);
    if (!package)
        return std::nullopt;

    std::vector<HtmlPart> parts;
    for (std::string& entry : reading_order(*package, *package_path)) {
        std::optional<std::string> html = read_zip_text(archive, entry, error);
        if (!html)
            return std::nullopt;
        // An empty document is passed over rather than treated as a failure, unless no other is
        // left.
        if (html->empty())
            continue;
        // The entry name is moved out here, after the read that still needed it.
        parts.push_back({std::move(entry), with_listed_notes(body_content(*html))});
    }
    if (parts.empty()) {
        fail(error, "no documents in the EPUB's spine");
        return std::nullopt;
    }
    return convert_html_parts(parts, archive, package_meta(*package), PartTables::LayoutFlattened);
}

}  // namespace quorvel
