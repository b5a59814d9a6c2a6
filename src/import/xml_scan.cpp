/*
 * Finds elements in XML by local name using the HTML tag scanner, and keeps the HTML that is built
 * during a walk over such tags. An element's content is a view into the given text, which has to
 * outlive it. The translation holds a stack of closing texts that are still to be written: opening
 * pushes one, closing unwinds to a match, and closing all empties the stack.
 */
#include "import/xml_scan.h"

#include <algorithm>

#include "foundation/text.h"
#include "import/html/tag_helpers.h"

namespace quorvel {

std::string_view xml_local_name(std::string_view name)
{
    const std::optional<TextHalves> halves = split_last(name, ':');
    return halves ? halves->after : name;
}

std::vector<TagRef> xml_start_tags(std::string_view xml, std::string_view name)
{
    std::vector<TagRef> found;
    for (auto tag = next_tag(xml, 0); tag; tag = next_tag(xml, tag->end))
        if (!tag->is_end_tag && xml_local_name(tag->name) == name)
            found.push_back(std::move(*tag));
    return found;
}

std::string_view xml_content(std::string_view xml, const TagRef& tag)
{
    if (tag.self_closed())
        return {};
    // The end tag carries the same prefix as the start tag.
    const std::size_t end = html_element_end(xml, tag.end, tag.name);
    const std::string_view content = xml.substr(tag.end, end - tag.end);
    // Comparing the name keeps an inner element's end tag from being cut off when the element
    // itself is never closed; its content is then kept whole.
    const std::size_t end_tag = content.rfind("</");
    return end_tag != std::string_view::npos && lower_name(content.substr(end_tag + 2)) == tag.name
               ? content.substr(0, end_tag)
               : content;
}

std::vector<XmlElement> xml_elements(std::string_view xml, std::string_view name)
{
    std::vector<XmlElement> found;
    std::size_t at = 0;
    for (auto tag = next_tag(xml, 0); tag; tag = next_tag(xml, at)) {
        at = tag->end;
        if (tag->is_end_tag || xml_local_name(tag->name) != name)
            continue;
        const std::string_view content = xml_content(xml, *tag);
        // The content and this end are worked out before the tag is moved away. Going on from here
        // skips elements of the same name within this one.
        at = xml_element_end(xml, *tag);
        found.push_back({std::move(*tag), content});
    }
    return found;
}

std::string xml_first_text(std::string_view xml, std::string_view name)
{
    // The first match decides, even if its text is empty.
    for (auto tag = next_tag(xml, 0); tag; tag = next_tag(xml, tag->end))
        if (!tag->is_end_tag && xml_local_name(tag->name) == name)
            return html_to_plain(xml_content(xml, *tag));
    return {};
}

std::vector<std::string> xml_all_texts(std::string_view xml, std::string_view name)
{
    std::vector<std::string> texts;
    for (const XmlElement& element : xml_elements(xml, name))
        if (std::string text = html_to_plain(element.content); !text.empty())
            texts.push_back(std::move(text));
    return texts;
}

void HtmlTranslation::open(const TagRef& tag, std::string_view open, std::string close)
{
    html_ += open;
    if (tag.self_closed())
        html_ += close;
    else
        open_.push_back({std::string(tag.name), std::move(close)});
}

void HtmlTranslation::close(std::string_view name)
{
    // The search runs from the innermost outwards and comes before any unwinding, so a stray end
    // tag leaves the stack as it is.
    const auto found = std::ranges::find(open_.rbegin(), open_.rend(), name, &Open::name);
    if (found == open_.rend())
        return;
    // With a, b and c open, closing a writes the closing texts of c, b and then a. The flag is set
    // before the pop, so the match itself is removed too.
    for (bool last = false; !last; open_.pop_back()) {
        last = open_.back().name == name;
        html_ += open_.back().close;
    }
}

void HtmlTranslation::close_all()
{
    for (; !open_.empty(); open_.pop_back())
        html_ += open_.back().close;
}

std::size_t xml_element_end(std::string_view xml, const TagRef& tag)
{
    return tag.self_closed() ? tag.end : html_element_end(xml, tag.end, tag.name);
}

}  // namespace quorvel
