/*
 * Reads an S-expression into a document by walking its forms from the top. `read_block` decides
 * what a form is and hands elements to `read_element`, which looks up a rule by the form's word,
 * creates the node, and then runs the rule's step for attributes and its step for content. Content
 * steps that hold blocks call `read_blocks` again, so the recursion follows the nesting of the
 * forms. Forms marked as flattened leave this path early and keep only their strings.
 */
#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "document/spare_room.h"
#include "foundation/numbers.h"
#include "foundation/sexpr.h"
#include "foundation/text.h"
#include "markup/sexpr/block_attributes.h"
#include "markup/sexpr/inline_reader.h"
#include "markup/sexpr_document.h"

namespace quorvel::sexpr {
namespace {

// Declared ahead because blocks and the content steps call each other.
void read_block(Document& doc, NodeId parent, const SExpr& form);

void read_blocks(Document& doc, NodeId parent, Items items)
{
    // Keywords and their values are dropped here, so one that stands between blocks never becomes
    // a block.
    for (const SExpr* item : content_of(items))
        read_block(doc, parent, *item);
}

void holds_blocks(Element& element)
{
    read_blocks(element.doc, element.node.id, element.content);
}

void holds_text(Element& element)
{
    append_inlines(element.node.spans, element.content);
}

void holds_text_then_blocks(Element& element)
{
    // In `(td "a" "b" (p "c"))`, "a" and "b" become spans of the cell and the paragraph becomes
    // its child. Without a list the search stops at the end, and no blocks are read.
    const auto first_block = std::ranges::find_if(element.content, &SExpr::is_list);
    append_inlines(element.node.spans, {element.content.begin(), first_block});
    read_blocks(element.doc, element.node.id, {first_block, element.content.end()});
}

void holds_text_or_blocks(Element& element)
{
    // The empty word stands for items that have no head, such as strings. A single other element
    // turns all the content into blocks, so in `(dd "a" (ul ...))` the "a" becomes a paragraph
    // beside the list.
    const bool has_block = std::ranges::any_of(element.content, [](const SExpr& item) {
        return !is_one_of(item.head(), {"", "em", "strong", "strike", "s", "code", "a", "text"});
    });
    if (has_block)
        holds_blocks(element);
    else
        holds_text(element);
}

void holds_lines(Element& element)
{
    // `(pre "a" "b")` gives one span with two lines, and an empty listing gets no span at all.
    if (std::string code = joined_content(element.content, "\n"); !code.empty())
        element.node.spans.push_back({.kind = InlineKind::Code, .text = std::move(code)});
}

/// `(code "x")` is the inline element standing alone; with a language or more items it is a listing.
void holds_code(Element& element)
{
    Node& node = element.node;
    // `src` holds the language by now, since the attributes are read before the content.
    if (!node.src().empty() || element.content.size() > 1) {
        node.spans.push_back({.kind = InlineKind::Code, .text = joined_content(element.content, "\n")});
        return;
    }
    node.set_label({});
    holds_text(element);
    for (InlineSpan& span : node.spans)
        span.kind = InlineKind::Code;
}

/// Removes and returns the number that a list item gives itself; 0 when it gives none.
int take_item_number(Items& items)
{
    // Only an atom counts, so a string that begins with a digit stays part of the item's text.
    const bool is_numbered =
        !items.empty() && items.front().is_atom() && !leading_run(items.front().text, is_ascii_digit).empty();
    return is_numbered ? sexpr_int(take_first(items), 0) : 0;
}

void read_item_content(Document& doc, Node& item, Items items)
{
    while (!items.empty()) {
        const SExpr& next = take_first(items);
        if (is_keyword(next)) {
            // The value is taken for every keyword, even one that means nothing here, or it would
            // turn up as text of the item. `:task` and `:done` work without a value, while
            // `:expanded` needs one.
            const SExpr* value = items.empty() ? nullptr : &take_first(items);
            if (next.text == ":task")
                item.set_label(kOpenTask);
            else if (next.text == ":done")
                item.set_label(kDoneTask);
            else if (next.text == ":expanded" && value)
                item.expanded = sexpr_bool(*value, true);
        } else if (is_one_of(next.head(), {"ul", "ol"}) || next.flattened) {
            // Nested lists become child nodes; everything else joins the item's own line of text.
            read_block(doc, item.id, next);
        } else {
            append_inline(item.spans, next);
        }
    }
}

/// The text of a list nested as deep as the reader keeps, whose deeper lists' elements stand in it: their
/// words no longer say which are elements and which text, and its strings are all that it surely says.
void holds_flattened_text(InlineSpans& spans, const SExpr& form)
{
    for (const SExpr& item : form.children)
        if (item.is_string() && !item.text.empty())
            spans.push_back({.text = item.text});
}

void read_flattened(Document& doc, NodeId parent, const SExpr& form)
{
    // A list gets an item, so that its children stay list items.
    const NodeKind holder = doc.get(parent).kind == NodeKind::List ? NodeKind::ListItem : NodeKind::Paragraph;
    holds_flattened_text(doc.edit(doc.create(holder, parent)).spans, form);
}

void holds_list_items(Element& list)
{
    const bool ordered = list.form.head() == "ol";
    list.node.level = ordered ? kOrderedList : 0;
    int number = 0;
    for (const SExpr& form : list.form.arguments()) {
        // A flattened form neither takes a number nor moves the count on.
        if (form.flattened)
            read_flattened(list.doc, list.node.id, form);
        if (form.head() != "li" || form.flattened)
            continue;
        Items items = form.arguments();
        const int own_number = take_item_number(items);
        // Items without a number go on from the last one: `(li "a") (li 5 "b") (li "c")` in an
        // `ol` are numbered 1, 5 and 6. An own number of 0 counts as none, and the sum stops at
        // the largest integer instead of overflowing.
        number = own_number > 0 ? own_number : saturating_add(number, 1);

        // This reference is used while nested lists create further nodes, so `Document::create`
        // must leave references to earlier nodes valid.
        Node& item = list.doc.edit(list.doc.create(NodeKind::ListItem, list.node.id));
        item.level = ordered ? number : 0;
        read_item_content(list.doc, item, items);
    }
}

/// An element that nobody knows shows its word, so that its author sees what went wrong.
void holds_own_word(Element& element)
{
    // Passes `children` and not `arguments()`, as the latter lacks the word.
    append_inlines(element.node.spans, element.form.children);
}

/// How an element is read. Either step may be absent.
struct ElementRule {
    // Slots left over are empty and match nothing, because `read_block` calls `read_element` only
    // for a form with a word.
    std::array<std::string_view, 3> words;
    NodeKind kind;
    void (*read_attributes)(Element&);
    void (*read_content)(Element&);
};

using enum NodeKind;

// The first rule with the word wins. The `aside` listed here is the one without block elements
// inside; `rule_for` picks `kBlockAside` for the other before it searches this table.
constexpr auto kRules = std::to_array<ElementRule>({
    {{"p", "para", "paragraph"}, Paragraph, read_label, holds_text},
    {{"h"}, Heading, read_short_heading, holds_text},
    {{"heading"}, Heading, read_heading, holds_text},
    {{"header"}, Heading, read_label, holds_text},
    {{"article"}, Article, read_label, holds_blocks},
    {{"section"}, Section, read_label, holds_blocks},
    {{"quote", "blockquote"}, Quote, read_label, holds_text},
    {{"page"}, Page, read_page, nullptr},
    {{"chrome"}, Chrome, read_chrome, holds_blocks},
    {{"infobox"}, Infobox, nullptr, holds_blocks},
    {{"properties"}, Properties, nullptr, holds_blocks},
    {{"property"}, Property, nullptr, holds_blocks},
    {{"name"}, Name, nullptr, holds_text},
    {{"value"}, Value, nullptr, holds_text},
    {{"note", "aside", "callout"}, Note, read_label_and_language, holds_text},
    {{"thread"}, Thread, read_thread, holds_blocks},
    {{"message", "comment"}, Message, read_message, holds_blocks},
    {{"codeblock", "pre"}, CodeBlock, read_label_and_language, holds_lines},
    {{"code"}, CodeBlock, read_label_and_language, holds_code},
    {{"deflist", "dl"}, DefList, read_label, holds_blocks},
    {{"term", "dt"}, Term, read_label, holds_text},
    {{"def", "dd", "definition"}, Def, read_label, holds_text_or_blocks},
    {{"collection"}, Collection, read_collection, holds_blocks},
    {{"figure"}, Figure, read_figure, holds_blocks},
    {{"caption"}, Caption, nullptr, holds_text},
    {{"metadata"}, Metadata, nullptr, holds_text},
    {{"biblio", "bibliography"}, Biblio, read_label, holds_blocks},
    {{"footnote", "fn"}, Footnote, read_footnote, holds_blocks},
    {{"ref", "biblio-entry"}, Ref, read_reference, holds_text},
    {{"hr"}, Rule, nullptr, nullptr},
    {{"include", "transclude"}, Include, read_include, nullptr},
    {{"table"}, Table, read_table, holds_blocks},
    {{"tr", "row"}, Row, read_row, holds_blocks},
    {{"td", "th", "cell"}, Cell, read_cell, holds_text_then_blocks},
    {{"img", "image"}, Image, read_image, nullptr},
    {{"stretch"}, Stretch, read_stretch, holds_blocks},
    {{"summary"}, Summary, nullptr, holds_blocks},
    {{"columns"}, Columns, nullptr, holds_blocks},
    {{"column"}, Column, read_column, holds_blocks},
    {{"ul", "ol"}, List, nullptr, holds_list_items},
});

constexpr ElementRule kBlockAside{{"aside"}, Aside, read_aside, holds_blocks};
constexpr ElementRule kUnknownElement{{}, Paragraph, nullptr, holds_own_word};

bool is_block_element(const SExpr& item)
{
    return !item.head().empty() && !is_inline_word(item.head());
}

const ElementRule& rule_for(const SExpr& form, NodeKind parent)
{
    const std::string_view word = form.head();
    if (word == "aside" && std::ranges::any_of(form.arguments(), is_block_element))
        return kBlockAside;
    // These two words mean something only directly inside a property. Elsewhere they are shown as
    // an unknown element, though the table has rules for them.
    if (is_one_of(word, {"name", "value"}) && parent != Property)
        return kUnknownElement;
    for (const ElementRule& rule : kRules)
        if (is_one_of(word, rule.words))
            return rule;
    return kUnknownElement;
}

void read_element(Document& doc, NodeId parent, const SExpr& form)
{
    const ElementRule& rule = rule_for(form, doc.get(parent).kind);
    Items content = form.arguments();
    Keywords keywords = Keywords::take_leading(content);
    // The node is created before either step runs, so its children can name it as their parent.
    // Attributes come first, because they take items such as a heading's level off `content`, and
    // `holds_code` depends on the language they set.
    Element element{doc, doc.edit(doc.create(rule.kind, parent)), form, std::move(keywords), content};
    if (rule.read_attributes)
        rule.read_attributes(element);
    if (rule.read_content)
        rule.read_content(element);
}

/// `(doc ...)` makes no node, wherever it stands: its blocks join those of the parent.
void read_doc(Document& doc, NodeId parent, Items items)
{
    // `take_leading` runs once, before the first turn, and shrinks `items` to the blocks read
    // below. A keyword given twice keeps its last value, and a nested `doc` overwrites what an
    // outer one set.
    for (const auto& [keyword, value] : Keywords::take_leading(items)) {
        if (keyword == ":title")
            doc.meta.title = value.text;
        else if (is_one_of(keyword, {":lang", ":language"}))
            doc.meta.lang = value.text;
        else if (keyword == ":author")
            doc.meta.author = value.text;
    }
    read_blocks(doc, parent, items);
}

void read_block(Document& doc, NodeId parent, const SExpr& form)
{
    // Tested first, since the head of a flattened form does not reliably say what it is. A form
    // that fits none of the cases makes no node.
    if (form.flattened)
        read_flattened(doc, parent, form);
    else if (form.is_string())
        append_inline(doc.edit(doc.create(Paragraph, parent)).spans, form);
    else if (form.head() == "doc")
        read_doc(doc, parent, form.arguments());
    else if (!form.head().empty())
        read_element(doc, parent, form);
}

}  // namespace
}  // namespace quorvel::sexpr

namespace quorvel {

Document parse_sexpr(std::string_view text)
{
    Document doc;
    doc.create(NodeKind::Doc);
    const SExpr form = SExprParser{text}.parse_one();
    // A list that does not start with `doc` is read as a bare row of blocks: `((h 1 "A") (p "b"))`
    // puts a heading and a paragraph under the root.
    if (form.is_list() && form.head() != "doc")
        sexpr::read_blocks(doc, doc.root, form.children);
    else
        sexpr::read_block(doc, doc.root, form);
    fit_long_children(doc, doc.root);
    return doc;
}

bool looks_like_sexpr(std::string_view text)
{
    // Each turn skips one comment line and the spaces after it, so "; note\n (doc)" is accepted.
    // Only the first character left is looked at, so a true result does not mean that the text
    // parses.
    for (text = trimmed_left(text, kXmlSpaces); text.starts_with(';'); text = trimmed_left(text, kXmlSpaces))
        take_until(text, '\n');
    return text.starts_with('(');
}

bool path_uses_sexpr(std::string_view path)
{
    return ends_with_any_ci(path, {".sexp", ".tavix", ".ss"});
}

}  // namespace quorvel
