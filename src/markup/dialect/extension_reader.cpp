/*
 * Reads one ":::" line at the reader's position: it either closes the open container or starts a
 * block. The word after the colons is looked up in a table, which gives the kind of node to make
 * and how its content is read. A container is merely opened, and the lines inside it are left to
 * later calls until a closing line ends it; inline and code bodies are taken at once. A line that
 * matches nothing is refused before anything is taken or created, so that the caller can read it
 * in another way.
 */
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/block_reader.h"
#include "markup/dialect/extension_attributes.h"
#include "markup/dialect/line_syntax.h"

namespace quorvel {
namespace {

/// Whether a word may run on into other letters.
enum class Match : std::uint8_t { Prefix, Whole };

/// What a block holds.
enum class Content : std::uint8_t {
    Blocks,      ///< Other blocks, up to the matching closing line.
    InlineBody,  ///< One inline text, up to the next closing line.
    CodeBody,    ///< Raw lines, up to the next closing line.
    RestOfLine,  ///< An inline text after the word. Only a property holds such blocks.
    Nothing,
};

// Several words can lead to one kind, as `heading` and `header` or `message` and `comment` do. The
// node does not record which word was written.
struct BlockWord {
    std::string_view word;
    Match match;
    NodeKind kind;
    Content content;
};

/// A word stands before any shorter one that it begins with.
constexpr auto kBlockWords = std::to_array<BlockWord>({
    {"name", Match::Whole, NodeKind::Name, Content::RestOfLine},
    {"value", Match::Whole, NodeKind::Value, Content::RestOfLine},
    {"article", Match::Prefix, NodeKind::Article, Content::Blocks},
    {"section", Match::Prefix, NodeKind::Section, Content::Blocks},
    {"heading", Match::Whole, NodeKind::Heading, Content::InlineBody},
    {"header", Match::Whole, NodeKind::Heading, Content::InlineBody},
    {"metadata", Match::Whole, NodeKind::Metadata, Content::InlineBody},
    {"stretch", Match::Prefix, NodeKind::Stretch, Content::Blocks},
    {"summary", Match::Whole, NodeKind::Summary, Content::Blocks},
    {"chrome", Match::Whole, NodeKind::Chrome, Content::Blocks},
    {"infobox", Match::Whole, NodeKind::Infobox, Content::Blocks},
    {"properties", Match::Whole, NodeKind::Properties, Content::Blocks},
    {"property", Match::Whole, NodeKind::Property, Content::Blocks},
    {"aside", Match::Prefix, NodeKind::Aside, Content::Blocks},
    {"columns", Match::Prefix, NodeKind::Columns, Content::Blocks},
    {"column", Match::Prefix, NodeKind::Column, Content::Blocks},
    {"note", Match::Prefix, NodeKind::Note, Content::InlineBody},
    {"thread", Match::Prefix, NodeKind::Thread, Content::Blocks},
    {"message", Match::Prefix, NodeKind::Message, Content::Blocks},
    {"comment", Match::Prefix, NodeKind::Message, Content::Blocks},
    {"code", Match::Prefix, NodeKind::CodeBlock, Content::CodeBody},
    {"deflist", Match::Prefix, NodeKind::DefList, Content::Blocks},
    {"page", Match::Whole, NodeKind::Page, Content::Nothing},
    {"collection", Match::Prefix, NodeKind::Collection, Content::Blocks},
    {"figure", Match::Prefix, NodeKind::Figure, Content::Blocks},
    {"biblio", Match::Prefix, NodeKind::Biblio, Content::Blocks},
    {"table", Match::Prefix, NodeKind::Table, Content::Blocks},
    {"row", Match::Prefix, NodeKind::Row, Content::Blocks},
    {"cell", Match::Prefix, NodeKind::Cell, Content::Blocks},
    {"th", Match::Prefix, NodeKind::Cell, Content::Blocks},
    {"include", Match::Prefix, NodeKind::Include, Content::Nothing},
});

// The first entry that fits wins, so `columns` is found before `column` could match it. The answer
// points into the static table, and is null when no word fits.
const BlockWord* find_block_word(std::string_view text, NodeKind parent)
{
    const auto found = std::ranges::find_if(kBlockWords, [&](const BlockWord& entry) {
        // Outside a property, `name` and `value` are no block words, and their lines are refused.
        if (entry.content == Content::RestOfLine && parent != NodeKind::Property)
            return false;
        // A prefix word may run on, so `tables` opens a table. A whole word must end at a space or
        // at the end of the text: `page src=a` fits, `pages` does not.
        return entry.match == Match::Prefix ? text.starts_with(entry.word)
                                            : before_any(text, " ") == entry.word;
    });
    return found == kBlockWords.end() ? nullptr : &*found;
}

/// Where a block goes. A row or cell that lacks the table or row around it gets one of its own.
NodeId parent_for(BlockReader& reader, NodeKind kind)
{
    // A cell directly in a section gets a new table and a new row in it; a cell in a table gets
    // only the row; a cell in a row is placed as it is. The kind is copied before anything is
    // created, so both checks refer to the original surroundings.
    NodeId parent = reader.home(kind);
    const NodeKind around = reader.doc.get(parent).kind;
    const bool needs_row = kind == NodeKind::Cell && around != NodeKind::Row;
    if ((needs_row || kind == NodeKind::Row) && around != NodeKind::Table)
        parent = reader.doc.create(NodeKind::Table, parent);
    return needs_row ? reader.doc.create(NodeKind::Row, parent) : parent;
}

/// Takes the lines up to the next closing line, and that line too.
std::string take_body(BlockReader& reader, Content content)
{
    // The first closing line ends the body, so blocks do not nest in it. A body that is never
    // closed runs to the end of the text and is kept.
    std::string body;
    while (!reader.at_end()) {
        const MarkupLine line = reader.take_line();
        if (is_closing_line(line.content))
            break;
        // Code keeps `text`, the line as the reader gives it, while inline lines are joined by one
        // space each. The empty check avoids a space in front of the first line.
        if (content == Content::CodeBody)
            append_body_line(body, line.text);
        else
            body.append(body.empty() ? "" : " ").append(line.content);
    }
    return body;
}

// For `Blocks` this returns with the container still open. An empty code body adds no span.
void read_content(BlockReader& reader, Node& node, Content content, std::string_view rest_of_line)
{
    switch (content) {
    case Content::Blocks: reader.open_container(node.id); break;
    case Content::InlineBody: reader.set_text(node, take_body(reader, content)); break;
    case Content::CodeBody:
        if (std::string body = take_body(reader, content); !body.empty())
            node.spans.push_back({.text = std::move(body)});
        break;
    case Content::RestOfLine: reader.set_text(node, trimmed(rest_of_line)); break;
    case Content::Nothing: break;
    }
}

}  // namespace

// True means that the line was used up. On false the reader's position and the document are
// unchanged.
bool read_extension(BlockReader& reader)
{
    const std::string_view line = reader.line().content;
    if (!line.starts_with(kColons))
        return false;

    std::string_view text = line.substr(kColons.size());
    // Only a line that `is_closing_line` accepts is trimmed here. Any other line keeps a blank
    // after its colons and then matches no word. A trimmed `aside` or `collection` goes on to the
    // lookup as an opening line.
    if (is_closing_line(line)) {
        text = trimmed(text);
        // These two words alone may stand apart from their colons.
        if (!starts_with_any(text, {"collection", "aside"})) {
            reader.close_container();
            reader.skip_lines(1);
            return true;
        }
    }

    // The lookup needs the kind of the container around the line, so it comes before any node is
    // created.
    const BlockWord* const entry = find_block_word(text, reader.parent_kind());
    if (!entry)
        return false;
    // `line` and `text` are still read below, so their views have to outlast this step.
    reader.skip_lines(1);
    const NodeId id = reader.doc.create(entry->kind, parent_for(reader, entry->kind));
    read_extension_attributes(reader.doc, id, line);
    // The node is fetched again by its id, because the attributes were read through the whole
    // document. For `:::name Size` the text passed on is ` Size`, which `read_content` trims.
    read_content(reader, reader.doc.edit(id), entry->content, text.substr(entry->word.size()));
    return true;
}

}  // namespace quorvel
