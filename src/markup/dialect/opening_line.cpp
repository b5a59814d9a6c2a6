/*
 * Builds the line that opens a ":::" block from the fields of its node. The attribute helpers
 * return either nothing or text that begins with a blank, so the line builders simply join them in
 * order. `opening_line` picks the builder by kind. Several fields change meaning with the kind:
 * `summary()` is a date for a message, a role for chrome and a view for a collection, so a field
 * must be read by the case that uses it.
 */
#include "markup/dialect/opening_line.h"

#include <string>
#include <string_view>

#include <fmt/format.h>

#include "foundation/text.h"
#include "markup/common_syntax.h"

namespace quorvel {
namespace {

constexpr double kLeastWeight = 0.15;

std::string bare(std::string_view key, std::string_view value)
{
    // The value stands without quotes, and an empty one leaves out the whole attribute. It is put
    // on one line because the attribute must not run past the opening line.
    return value.empty() ? std::string() : concat({" ", key, "=", on_one_line(value)});
}

std::string always_quoted(std::string_view key, std::string_view value)
{
    const std::string text = on_one_line(value);
    // Double quotes are the first choice, and single ones serve a value that holds a double quote:
    // say "hi" becomes key='say "hi"'. Apostrophes are replaced just in that second case, where
    // they would end the value early.
    if (!contains(text, '"'))
        return concat({" ", key, "=\"", text, "\""});
    // Values have no escapes, so one that holds both kinds of quote gets typographic apostrophes.
    return concat({" ", key, "='", replace_all(text, "'", "\u2019"), "'"});
}

std::string quoted_attr(std::string_view key, std::string_view value)
{
    // Leaves out an empty value, where `always_quoted` would write key="".
    return value.empty() ? std::string() : always_quoted(key, value);
}

std::string style(NodeView node)
{
    return bare("style", node.style());
}

std::string id(NodeView node)
{
    return quoted_attr("id", node.label());
}

std::string alignment(NodeView node)
{
    return bare("align", node.align()) + bare("valign", node.valign());
}

std::string message_line(NodeView message)
{
    // `alt()` serves two attributes. "about:x" is written as about="x", and any other text as
    // in-reply-to. A lone "about:" still gives about="", which keeps it apart from an empty
    // `alt()`, for which nothing is written.
    const auto about = strip_prefix(message.alt(), "about:");
    return ":::message" + id(message) + quoted_attr("from", message.src()) +
           quoted_attr("date", message.summary()) +
           (about ? always_quoted("about", *about) : quoted_attr("in-reply-to", message.alt()));
}

std::string page_line(NodeView page)
{
    // The source, width and height are written even when empty or zero, while the id and alt text
    // are left out when empty.
    return fmt::format(":::page{} width={} height={}{}{}", always_quoted("src", page.src()), page.width(),
                       page.height(), id(page), quoted_attr("alt", page.alt()));
}

std::string column_line(NodeView column)
{
    // `{:f}` writes six decimals, so a scale of 2 becomes weight=2.000000.
    return is_notable_scale(column.scale(), kLeastWeight)
               ? fmt::format(":::column weight={:f}", column.scale())
               : ":::column";
}

std::string table_line(NodeView table)
{
    // `write_table` passes a node with its `cols` emptied when the separator lines already state
    // them, and the attribute then drops out. A width of 0 means none is set, and others are
    // percentages.
    return ":::table" + bare("float", table.float_side()) + alignment(table) + bare("cols", table.cols()) +
           (table.width() > 0 ? fmt::format(" width={}%", table.width()) : "");
}

std::string row_line(NodeView row)
{
    // A body row has an empty part, which `bare` leaves out.
    const std::string_view part = row.level == kHeadRow ? "head" : row.level == kFootRow ? "foot" : "";
    return ":::row" + bare("part", part) + alignment(row);
}

std::string cell_line(NodeView cell)
{
    std::string line = cell.level > 0 ? ":::th" : ":::cell";
    // Spans of 0 and 1 both mean a single cell and are not written.
    if (cell.colspan() > 1)
        line += fmt::format(" colspan={}", cell.colspan());
    if (cell.rowspan() > 1)
        line += fmt::format(" rowspan={}", cell.rowspan());
    line += alignment(cell);
    // Cell weights keep three significant digits, so 1.3333 becomes weight=1.33.
    if (is_notable_scale(cell.scale(), kLeastWeight))
        line += fmt::format(" weight={:.3g}", cell.scale());
    return line;
}

}  // namespace

std::string opening_line(NodeView node)
{
    switch (node.kind) {
    case NodeKind::Heading: return heading_block_line(node, node.level);
    case NodeKind::Metadata: return ":::metadata" + style(node) + id(node);
    case NodeKind::Article: return ":::article" + style(node) + id(node);
    case NodeKind::Section: return ":::section" + style(node) + id(node);
    case NodeKind::Stretch: return ":::stretch" + quoted_attr("summary", node.summary());
    case NodeKind::Columns: return ":::columns";
    case NodeKind::Column: return column_line(node);
    case NodeKind::Include:
        // The source follows the block's name directly, without a key or quotes.
        return ":::include " + on_one_line(node.src()) + quoted_attr("excerpt", node.summary());
    case NodeKind::Note: return ":::note" + style(node) + bare("kind", node.src());
    case NodeKind::DefList: return ":::deflist";
    case NodeKind::Figure: return ":::figure" + style(node) + bare("float", node.float_side());
    case NodeKind::Biblio: return ":::biblio";
    case NodeKind::Table: return table_line(node);
    case NodeKind::Row: return row_line(node);
    case NodeKind::Cell: return cell_line(node);
    case NodeKind::Thread: return ":::thread" + id(node) + quoted_attr("subject", node.summary());
    case NodeKind::Message: return message_line(node);
    case NodeKind::Collection:
        return ":::collection" + bare("view", node.summary()) + bare("id", node.label());
    case NodeKind::Chrome: return ":::chrome" + style(node) + id(node) + quoted_attr("role", node.summary());
    case NodeKind::Aside: return ":::aside" + style(node) + id(node) + bare("side", node.src());
    case NodeKind::Page: return page_line(node);
    case NodeKind::Summary: return ":::summary" + style(node);
    case NodeKind::Infobox: return ":::infobox" + style(node);
    case NodeKind::Properties: return ":::properties" + style(node);
    case NodeKind::Property: return ":::property" + style(node);
    case NodeKind::Name: return ":::name";
    case NodeKind::Value: return ":::value";
    default: return {};
    }
}

std::string heading_block_line(NodeView heading, int level)
{
    // A level of 0 writes no attribute. The level is a parameter of its own, so a caller can give
    // another than the node's.
    return ":::heading" + style(heading) + id(heading) +
           (level > 0 ? bare("level", std::to_string(level)) : "");
}

bool is_notable_scale(float scale, double least)
{
    // Scales from 0.99 to 1.01 count as 1, which absorbs rounding. With `least` at 0.15, a scale
    // of 1.2 is notable, while 1.005 and 0.1 are not.
    return scale > least && (scale < 0.99f || scale > 1.01f);
}

}  // namespace quorvel
