/*
 * Chooses a format from a file's path and text, and passes reading and writing on to the module
 * for that format. The checks run in a fixed order, because a path or text may satisfy several of
 * them, and markup is what remains when none matches. Reading first converts text that is not
 * valid UTF-8. Stored documents take a separate way that ignores paths: they are written as XML
 * and read as either XML or S-expressions.
 */
#include "import/format_choice.h"

#include "code/file_language.h"
#include "code/source_document.h"
#include "foundation/charset.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/page_import.h"
#include "import/jats/jats.h"
#include "markup/gemtext.h"
#include "markup/markup.h"
#include "markup/org.h"
#include "markup/plain_text.h"
#include "markup/sexpr_document.h"
#include "markup/xml.h"

namespace quorvel {
namespace {

bool path_uses_markup(std::string_view path)
{
    return ends_with_any_ci(path, {".md", ".markdown"});
}

/// The text in which a script that was opened as source code has its interpreter line.
std::string_view leading_code(const Document& doc)
{
    const NodeView root = doc.get(doc.root);
    const NodeView first = doc.get(root.children.empty() ? kNoNode : root.children.front());
    // Only a first block that is code with a language set counts; ordinary markup that begins with
    // an unlabelled code block gives no text.
    if (first.kind != NodeKind::CodeBlock || first.src().empty() || first.spans.empty())
        return {};
    return first.spans.front().text;
}

}  // namespace

DocumentFormat format_for_reading(std::string_view text, std::string_view path)
{
    using enum DocumentFormat;
    // Must come before the general XML test, which would otherwise claim JATS articles with an XML
    // path.
    if (path_uses_jats(path) || (path_uses_xml(path) && looks_like_jats(text)))
        return Jats;
    if (path_uses_xml(path))
        return Xml;
    // Before plain text, for the sake of CMakeLists.txt.
    if (!source_language(path, text).empty())
        return SourceCode;
    if (path_uses_plain_text(path))
        return PlainText;
    // An S-expression path may hold XML, because that is what saving to such a path writes.
    if (path_uses_sexpr(path))
        return looks_like_sexpr(text) ? SExpression : Xml;
    if (path_uses_gemtext(path))
        return Gemtext;
    if (path_uses_org(path))
        return Org;
    if (path_uses_html(path))
        return Html;
    // With no telling path the text may still show an S-expression. A markup path rules that out,
    // so a ".md" file that opens with a parenthesis stays markup.
    return !path_uses_markup(path) && looks_like_sexpr(text) ? SExpression : Markup;
}

Document parse_document(std::string_view text, std::string_view path)
{
    // Files that are not UTF-8 are nearly always Latin text from before it, whether they say so or not.
    if (!is_valid_utf8(text))
        if (std::string utf8 = to_utf8(std::string(text), detect_charset("", text)); is_valid_utf8(utf8))
            return parse_document(utf8, path);

    using enum DocumentFormat;
    // Text that could not be converted to valid UTF-8 arrives here unchanged. Converted text has
    // come through a second call, which cannot recurse again because its input is valid.
    switch (format_for_reading(text, path)) {
    case Jats: return jats_document(text, "");
    case Xml: return parse_xml(text);
    case SourceCode: return source_code_document(text, source_language(path, text));
    case PlainText: return plain_text_document(text);
    case SExpression: return parse_sexpr(text);
    case Gemtext: return parse_gemtext(text);
    case Org: return parse_org(text);
    case Html: return parse_html_page(text, {}, HtmlOrigin::Page);
    case Markup: break;
    }
    return parse_markup(text);
}

Document xml_import_failure_page(std::string_view message)
{
    // The message is placed by way of the last node that this text creates, so adding blocks to it
    // can move the message elsewhere.
    Document page = parse_markup("# XML import failed\n\n"
                                 "The source file was not modified. "
                                 "This view is read-only; fix the input and reload it.\n");
    // The message quotes the file, so it must not pass through the markup reader.
    const NodeId section = page.get(page.next_id() - 1).parent;
    page.append_text(page.create(NodeKind::Paragraph, section), message, InlineKind::Code);
    return page;
}

std::string serialize_document(const Document& doc, std::string_view path)
{
    if (path_uses_xml(path))
        return serialize_xml(doc);
    // Decided before the remaining formats, as in reading, so that a source file is written back
    // as lines and not as markup.
    if (path_holds_lines(path, doc))
        return serialize_plain_text(doc);
    if (path_uses_sexpr(path))
        return serialize_xml(doc);
    if (path_uses_gemtext(path))
        return serialize_gemtext(doc);
    if (path_uses_org(path))
        return serialize_org(doc);
    return serialize_markup(doc);
}

bool path_keeps_folds(std::string_view path)
{
    return path_uses_xml(path) || path_uses_sexpr(path);
}

std::string_view written_format_endings()
{
    return ".xml, .md, .org, .gmi or .txt";
}

std::string_view unwritten_ending(std::string_view path)
{
    const std::string_view name = base_name(path);
    const std::size_t dot = name.rfind('.');
    // A leading dot marks a hidden name, not an ending: ".profile" gives nothing, while "a.docx"
    // gives ".docx".
    if (dot == std::string_view::npos || dot == 0)
        return {};
    // The language is looked up with empty text, so only the path can make a name count as source
    // code here.
    const bool written = path_uses_xml(path) || path_uses_plain_text(path) || path_uses_gemtext(path) ||
                         path_uses_org(path) || path_uses_markup(path) || !source_language(path, "").empty();
    return written ? std::string_view() : name.substr(dot);
}

Document parse_stored_document(std::string_view text)
{
    return looks_like_sexpr(text) ? parse_sexpr(text) : parse_xml(text);
}

std::string serialize_stored_document(const Document& doc)
{
    // Replacing invalid text lets a document be stored that a strict write would refuse.
    return serialize_xml(doc, nullptr, XmlInvalid::Replace);
}

bool path_holds_lines(std::string_view path, const Document& doc)
{
    // The document's first code stands in for the file text, so a script without a telling
    // extension is still known by its interpreter line.
    return path_uses_plain_text(path) || !source_language(path, leading_code(doc)).empty();
}

}  // namespace quorvel
