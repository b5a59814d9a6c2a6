/*
 * Builds a sample chapter in a document for layout tests. `add_every_block` hands the parent to an
 * `Author`, which makes an article and passes its id to one writer after another, prose alone
 * getting a section of its own. Every node goes through `add`, which returns the new id, so nested
 * calls read from the inside out: the innermost makes the outermost block. Blocks stand in the
 * order of the calls, so moving a call changes which blocks are neighbours.
 */
#include "every_block.h"

#include <string>
#include <string_view>

#include "document/node_building.h"

namespace quorvel {
namespace {

using enum NodeKind;

constexpr std::string_view kProse =
    "The river ran low that summer, and the ferry lay on the mud with its ropes slack, while the keeper "
    "wrote up his ledger and waited for the rain that the almanac had promised him.";

// Keeps a reference to the document and no ids between calls, so the document must outlive it.
class Author {
public:
    explicit Author(Document& doc) : doc_(doc) {}

    void write_chapter(NodeId parent)
    {
        const NodeId article = add(parent, Article);
        add(article, NumberedHeading, "The ferry", {.level = 1});
        doc_.append_text(add(article, Metadata), "Ada").set_rel("author");
        write_prose(add(article, Section));
        write_lists(article);
        write_pictures(article);
        write_table(article);
        write_boxes(article);
        write_discussion(article);
    }

private:
    // Makes a node under `parent` and returns its id. `attributes` is a copy, so one template can
    // serve several nodes.
    NodeId add(NodeId parent, NodeKind kind, std::string_view text = {}, Node attributes = {})
    {
        // The assignment below replaces the whole node, so the id, parent and kind must be filled
        // in first or the node would lose them.
        attributes.id = doc_.create(kind, parent);
        attributes.parent = parent;
        attributes.kind = kind;
        doc_.edit(attributes.id) = attributes;
        // Comes after the assignment, which would otherwise overwrite the text. An empty text adds
        // no span at all.
        if (!text.empty())
            doc_.append_text(attributes.id, text);
        return attributes.id;
    }

    void write_prose(NodeId section)
    {
        add(section, Heading, "Low water", {.attributes = NodeAttributes{.src = "NEXT", .tags = "river"}});
        const NodeId text = add(section, Paragraph, kProse, {.attributes = NodeAttributes{.label = "river"}});
        // Matches the label of the footnote that `write_discussion` adds at the end of the
        // chapter.
        doc_.append_text(text, "1", InlineKind::FootnoteRef);
        doc_.append_text(text, " See ", InlineKind::Em);
        doc_.append_span(text, inline_math("\\sum_{i=1}^n \\frac{1}{i}", false));
        doc_.append_span(text, inline_link(" the ledger", "ledger.md"));
        // The quote has text of its own and a paragraph inside it.
        add(add(section, Quote, kProse), Paragraph, "So he said.");
        add(section, Note, "Mind the ropes.");
        add(section, CodeBlock, "for (int day = 0; day < 90; ++day)\n\twait(\"rain\");  // in vain",
            {.attributes = NodeAttributes{.src = "c"}});
        add(section, Rule);
        // The source repeats the label of the paragraph above.
        add(section, Include, {}, {.attributes = NodeAttributes{.src = "#river", .summary = "slack"}});
        // Starts closed, yet gets its summary and content like an open one.
        const NodeId stretch =
            add(section, Stretch, {},
                {.expanded = false, .attributes = NodeAttributes{.summary = "The drought"}});
        add(add(stretch, Summary), Paragraph, "It was dry.");
        add(stretch, Paragraph, kProse);
    }

    void write_lists(NodeId parent)
    {
        const NodeId list = add(parent, List);
        // From the inside out: the item "Stores" holds a second list, and that list holds "Tar".
        add(add(add(list, ListItem, "Stores", {.level = 1}), List), ListItem, "Tar",
            {.attributes = NodeAttributes{.label = kDoneTask}});
        add(add(list, ListItem, kProse, {.level = 2}), Paragraph, "And then some.");
        const NodeId terms = add(parent, DefList);
        add(terms, Term, "Ferry");
        add(terms, Def, "A boat that goes to and fro across a river.");
        add(add(parent, Biblio), Ref, "The keeper, Ledger of the low crossing.");
        const NodeId columns = add(parent, Columns);
        add(add(columns, Column), Paragraph, "On the left bank, willows.");
        add(add(columns, Column), Paragraph, "On the right bank, the inn and its long garden.");
    }

    void write_pictures(NodeId parent)
    {
        const Node picture{.attributes =
                               NodeAttributes{.alt = "A picture", .src = "https://example.org/ferry.png"}};
        // The paragraph and the list come straight after the floated figure, so that there is text
        // to stand beside it.
        const NodeId floated = add(parent, Figure, {}, {.attributes = NodeAttributes{.float_side = "left"}});
        add(floated, Image, {}, picture);
        add(floated, Caption, "The ferry at rest");
        add(parent, Paragraph, kProse);
        add(add(parent, List), ListItem, "An item beside it");
        // Nothing is added between the two figures, so they are direct neighbours.
        for (int count = 0; count < 2; ++count) {
            const NodeId figure = add(parent, Figure);
            add(figure, Image, {}, picture);
            add(figure, Caption, "One of a row");
        }
        const NodeId collection = add(parent, Collection);
        for (int count = 0; count < 3; ++count)
            add(collection, Image, {}, picture);
        add(parent, Page, {}, {.attributes = NodeAttributes{.width = 8, .height = 1}});
    }

    void write_table(NodeId parent)
    {
        // One letter for each of the three texts in a row below; a new column needs both.
        const NodeId table = add(parent, Table, {}, {.attributes = NodeAttributes{.cols = "lrl"}});
        add(table, Caption, "Fares");
        const std::string_view rows[][3] = {
            {"Load", "Pence", "Remarks"}, {"Horse", "12.5", kProse}, {"Hen", "1", ""}};
        for (const auto& texts : rows) {
            const NodeId row = add(table, Row);
            // `texts` is a reference into `rows`, so its address equals `rows` for the first row
            // only, which makes "Load", "Pence" and "Remarks" header cells. Taking it by value
            // would break the comparison. The last cell of "Hen" stays without text.
            for (std::string_view text : texts)
                add(row, Cell, text, {.level = &texts == rows ? kHeaderCell : 0});
        }
    }

    void write_boxes(NodeId parent)
    {
        // Leaves the id of the innermost block, the property, which then takes the name and the
        // value as its two children.
        const NodeId property = add(add(add(parent, Infobox), Properties), Property);
        add(property, Name, "Length");
        add(property, Value, "Forty feet from stem to stern");
        add(parent, Paragraph, kProse);
        add(add(parent, Aside), Paragraph, "The almanac was wrong.");
        add(add(parent, Chrome, {}, {.attributes = NodeAttributes{.summary = "footer"}}), Paragraph, kProse);
    }

    void write_discussion(NodeId parent)
    {
        const NodeId thread =
            add(parent, Thread, {}, {.attributes = NodeAttributes{.summary = "Will it rain?"}});
        for (int number = 1; number <= 3; ++number) {
            // From the second message on, `alt` carries the label of the message before: message 3
            // has label "3" and `alt` "2", while message 1 has none.
            const Node message{.attributes =
                                   NodeAttributes{.alt = number > 1 ? std::to_string(number - 1) : "",
                                                  .src = number == 2 ? "mary" : "ada",
                                                  .summary = "noon",
                                                  .label = std::to_string(number)}};
            add(add(thread, Message, {}, message), Paragraph,
                "Not before the harvest is in, I should think.");
        }
        // The note for the reference "1" in the prose; the two labels have to change together.
        add(add(parent, Footnote, {}, {.attributes = NodeAttributes{.label = "1"}}), Paragraph, kProse);
    }

    Document& doc_;
};

}  // namespace

void add_every_block(Document& doc, NodeId parent)
{
    Author(doc).write_chapter(parent);
}

}  // namespace quorvel
