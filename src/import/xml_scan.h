#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "import/html/tag_walk.h"

// The few questions that the converters ask of the XML in a package, answered by the same scans as HTML.
// So names of elements are in lower case, and those of attributes match in any case.

namespace quorvel {

/// A name without its namespace prefix: "item" for "opf:item".
std::string_view xml_local_name(std::string_view name);

/// Every start tag whose local name is `name`, in order.
std::vector<TagRef> xml_start_tags(std::string_view xml, std::string_view name);

/// An element and its content, without the end tag.
struct XmlElement {
    TagRef tag;
    std::string_view content;
};

/// Every element whose local name is `name`, with its content; one within another of the same name is
/// part of that one's content, so that the text is scanned once.
std::vector<XmlElement> xml_elements(std::string_view xml, std::string_view name);

/// The text of the first element of that local name, on one line; empty when there is none.
std::string xml_first_text(std::string_view xml, std::string_view name);

/// The texts of all elements of that local name.
std::vector<std::string> xml_all_texts(std::string_view xml, std::string_view name);

/// The content of an element whose start tag was read from `xml`, without its end tag.
std::string_view xml_content(std::string_view xml, const TagRef& tag);

/// HTML written while a scan walks XML: each translated start tag leaves what closes it on a stack, which
/// its end tag unwinds to.
class HtmlTranslation {
public:
    /// Writes `open` for a start tag, and `close` now for an empty element or else at its end tag.
    void open(const TagRef& tag, std::string_view open, std::string close);

    /// Closes the innermost open element of this name and all within it; nothing when none is open.
    void close(std::string_view name);

    void close_all();

    std::string& html() { return html_; }

private:
    struct Open {
        std::string name;
        std::string close;
    };

    std::string html_;
    std::vector<Open> open_;
};

/// Walks the tags of `xml` into `out`. The text between them is copied, for XML escapes its text as HTML
/// does. A start tag goes to `start`, which answers where the walk goes on; an end tag goes to `end` and
/// then closes what its start tag opened.
template <typename Start, typename End>
void translate_xml(HtmlTranslation& out, std::string_view xml, Start start, End end)
{
    std::size_t at = 0;
    for (auto tag = next_tag(xml, 0, Declarations::Skipped); tag;
         tag = next_tag(xml, at, Declarations::Skipped)) {
        out.html() += xml.substr(at, tag->start - at);
        if (tag->is_end_tag) {
            end(*tag);
            out.close(tag->name);
            at = tag->end;
        } else {
            at = start(*tag);
        }
    }
    out.html() += xml.substr(std::min(at, xml.size()));
}

/// Where a walk goes on past an element whose start tag this is.
std::size_t xml_element_end(std::string_view xml, const TagRef& tag);

}  // namespace quorvel
