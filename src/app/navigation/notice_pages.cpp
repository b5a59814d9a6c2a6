#include "app/navigation/notice_pages.h"

#include "foundation/text.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

/// Appends a paragraph to the one section of a notice.
void add_paragraph(Document& doc, std::string_view text, InlineKind kind)
{
    // The first child of the root is the section opened by the parsed heading, so each notice must
    // start from markup with one.
    doc.append_text(doc.create(NodeKind::Paragraph, doc.get(doc.root).children.front()), text, kind);
}

}  // namespace

Document loading_page(std::string_view address)
{
    Document doc = parse_markup("# Loading…\n");
    add_paragraph(doc, address, InlineKind::Code);
    return doc;
}

Document could_not_open_page(std::string_view address, std::string_view reason)
{
    Document doc = parse_markup("# Could not open page\n");
    add_paragraph(doc, address, InlineKind::Code);
    add_paragraph(doc, concat({reason, "."}), InlineKind::Text);
    return doc;
}

}  // namespace quorvel::app
