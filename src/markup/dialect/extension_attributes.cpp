/*
 * Fills the fields of a freshly made node from the opening line of its ":::" block. The entry
 * point sets the style of the kinds that take one, then switches on the node's kind and hands
 * larger kinds to a reader of their own. Those readers share small lookup functions that search
 * the whole line for one key and answer a view into it, so the line must outlive them. A lookup
 * answers an empty text, 0 or 1 where the line gives nothing usable. Kinds share the node's
 * general fields, so what `src` or `summary` means depends on the kind.
 */
#include "markup/dialect/extension_attributes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "document/kinds.h"
#include "document/node_building.h"
#include "document/table_grid.h"
#include "document/text_scanning.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kQuotes = "\"'";

/// All are exclusive. They are doubles, so that a weight written 0.1, whose float is larger, passes.
constexpr double kMinColumnWeight = 0.1;
constexpr double kMaxColumnWeight = 20;
constexpr double kMinCellWeight = 0.05;

bool starts_with_quote(std::string_view text)
{
    // The empty check comes first because `front()` of an empty view is undefined.
    return !text.empty() && is_one_of(text.front(), kQuotes);
}

/// From after the quote that opens the text to the next one of its kind, or to the end.
std::string_view quoted_part(std::string_view text)
{
    // The text must begin with a quote. That quote is the only character that ends the part, so
    // `"it's" x` gives `it's`.
    return before_any(text.substr(1), text.substr(0, 1));
}

bool starts_with_closed_quote(std::string_view text)
{
    // The search starts at 1 to step over the opening quote, so a lone quote does not count as
    // closed.
    return starts_with_quote(text) && text.find(text.front(), 1) != npos;
}

/// The value of "key=value", where the key begins a word and the value may be quoted.
std::string_view fence_attr(std::string_view line, std::string_view key)
{
    // A match inside a longer word is passed over and the search goes on one byte later. For the
    // key `id` in `grid=2 id=a`, the match at 2 follows an `r` and is refused, and the one at 7
    // gives `a`.
    for (std::size_t at = line.find(key); at != npos; at = line.find(key, at + 1)) {
        const auto value = strip_prefix(line.substr(at + key.size()), "=");
        if (value && (at == 0 || is_ascii_space(line[at - 1])))
            return starts_with_quote(*value) ? quoted_part(*value) : before_any(*value, kAsciiSpaces);
    }
    // A missing key and an empty value look the same to the callers.
    return {};
}

/// The value of the first of the keys that has one.
std::string_view first_attr(std::string_view line, WordList keys)
{
    for (const std::string_view key : keys)
        if (const std::string_view value = fence_attr(line, key); !value.empty())
            return value;
    // The order of the keys is their rank: with `id=a label=b` the keys `id`, `label` give `a`,
    // and an `id=` without a value falls through to the label.
    return {};
}

/// The rest of the line after `key`, wherever that stands.
std::string_view after_key(std::string_view line, std::string_view key)
{
    // Unlike `fence_attr`, this neither asks for the start of a word nor cuts the value off;
    // callers take the part they need. A missing key gives an empty text.
    return split_once(line, key).value_or(TextHalves{}).after;
}

/// The letters, digits and `others` with which the text begins.
std::string_view leading_name(std::string_view text, std::string_view others)
{
    return leading_run(text, [others](char c) { return is_ascii_alnum(c) || is_one_of(c, others); });
}

std::string_view id_or_label(std::string_view line)
{
    return first_attr(line, {"id", "label"});
}

std::string_view side_attr(std::string_view line, std::string_view key)
{
    const std::string_view side = fence_attr(line, key);
    // The comparison is exact, so `Left` counts as no side.
    return side == "left" || side == "right" ? side : std::string_view();
}

std::string_view style_attr(std::string_view line)
{
    const std::string_view style = fence_attr(line, "style");
    // The style is taken whole or not at all: `wide-2` passes, while `wide;x` differs from its
    // leading name `wide` and gives nothing.
    return leading_name(style, "-._") == style ? style : std::string_view();
}

int size_attr(std::string_view line, std::string_view key)
{
    return parse_digits(fence_attr(line, key)).value_or(0);
}

// The result lies between 1 and `limit`, and is 1 for a missing value. Parsing and clamping in 64
// bits before the cast makes 5000000000 come out as the limit.
int span_attr(std::string_view line, std::string_view key, std::uint32_t limit)
{
    // An unquoted value ends at a space, so blanks can lead only a quoted one: `" +3"` gives 3.
    std::string_view value = trimmed_left(fence_attr(line, key), kAsciiSpaces);
    consume_prefix(value, "+");
    return static_cast<int>(
        std::clamp<std::int64_t>(parse_digits<std::int64_t>(value).value_or(1), 1, limit));
}

std::string_view stretch_summary(std::string_view line)
{
    // A `summary=` without a quote behind it is skipped, so `summary=x summary="More"` gives
    // `More`. The first one with a quote decides, even if that quote is never closed and the
    // summary stays empty.
    constexpr std::string_view kKey = "summary=";
    for (std::size_t at = line.find(kKey); at != npos; at = line.find(kKey, at + 1))
        if (const std::string_view value = line.substr(at + kKey.size()); starts_with_quote(value))
            return starts_with_closed_quote(value) ? quoted_part(value) : std::string_view();
    return {};
}

/// The label of the message that this one answers, or "about:" and the anchor that it comments on.
std::string reply_target(std::string_view line)
{
    // A parent message wins over an anchor. `#m3` and `m3` both give `m3`.
    if (std::string_view parent = first_attr(line, {"in-reply-to", "reply-to", "parent"}); !parent.empty()) {
        consume_prefix(parent, "#");
        return std::string(parent);
    }
    const std::string_view about = fence_attr(line, "about");
    if (about.empty() || about.starts_with("about:"))
        return std::string(about);
    // `intro` and `#intro` both become `about:#intro`, the form that the line above passes through
    // unchanged.
    return concat({"about:", about.starts_with('#') ? "" : "#", about});
}

// The author is kept in `src`, the date in `summary` and the answered message or anchor in `alt`;
// code that uses a message has to read them from there.
void read_message(Node& message, std::string_view line)
{
    message.set_label(id_or_label(line));
    message.set_src(first_attr(line, {"from", "author", "by"}));
    message.set_summary(first_attr(line, {"date", "at"}));
    message.set_alt(reply_target(line));
}

void read_page(Node& page, std::string_view line)
{
    page.set_src(fence_attr(line, "src"));
    page.set_alt(fence_attr(line, "alt"));
    page.set_label(fence_attr(line, "id"));
    page.set_width(size_attr(line, "width"));
    page.set_height(size_attr(line, "height"));
}

void read_column(Node& column, std::string_view line)
{
    // A sign or an exponent ends the numeral, so `weight=1e1` is read as 1. A weight of 20 is out
    // of range and leaves the scale as it was.
    const auto is_numeral = [](char c) { return is_ascii_digit(c) || c == '.'; };
    const float weight = leading_float(leading_run(after_key(line, "weight="), is_numeral));
    if (weight > kMinColumnWeight && weight < kMaxColumnWeight)
        column.set_scale(weight);
}

void read_alignment(Node& node, std::string_view line)
{
    node.set_align(canonical_align(fence_attr(line, "align")));
    node.set_valign(canonical_valign(fence_attr(line, "valign")));
}

void read_table(Node& table, std::string_view line)
{
    read_alignment(table, line);
    // Rows and cells share `read_alignment` and are not checked for this value; a table must not
    // keep it. The check runs on the stored alignment and so has to follow that call.
    if (table.align() == "decimal")
        table.set_align({});
    table.set_float_side(side_attr(line, "float"));
    table.set_cols(canonical_cols(fence_attr(line, "cols")));
    table.set_width(table_width_percent(fence_attr(line, "width")));
}

// A part other than `head` or `foot` leaves the level that the row was made with.
void read_row(Node& row, std::string_view line)
{
    read_alignment(row, line);
    const std::string_view part = fence_attr(line, "part");
    if (part == "head")
        row.level = kHeadRow;
    else if (part == "foot")
        row.level = kFootRow;
}

void read_cell(Node& cell, std::string_view line)
{
    read_alignment(cell, line);
    // `:::cell` and `:::th` make the same kind of node, so only the line still tells a header cell
    // from a plain one.
    if (line.starts_with(":::th"))
        cell.level = kHeaderCell;
    cell.set_colspan(span_attr(line, "colspan", kMaxColspan));
    cell.set_rowspan(span_attr(line, "rowspan", kMaxRowspan));
    if (const float weight = leading_float(after_key(line, "weight=")); weight > kMinCellWeight)
        cell.set_scale(weight);
}

void read_include(Node& include, std::string_view line)
{
    std::string text(trimmed(after_key(line, ":::include")));
    // For `notes.md excerpt="Intro"` the summary becomes `Intro` and the text `notes.md`; the 2
    // counts the quotes. `halves` and `value` point into `text`, so `concat` has to copy them
    // before `text` is assigned.
    if (const auto halves = split_once(text, "excerpt=")) {
        if (const std::string_view value = trimmed_left(halves->after); starts_with_closed_quote(value)) {
            include.set_summary(quoted_part(value));
            text = trimmed(concat({halves->before, value.substr(include.summary().size() + 2)}));
        }
    }

    const std::string_view target = starts_with_quote(text) ? quoted_part(text) : text;
    // A slash, backslash or dot ahead of the first `#` marks a path. `intro` becomes `#intro`,
    // while `notes.md#intro` and `#intro` stay as they are, and an empty target stays empty.
    const bool is_path = before_any(target, "#").find_first_of("/\\.") != npos;
    const bool is_bare_label = !target.empty() && !target.starts_with('#') && !is_path;
    include.set_src(concat({is_bare_label ? "#" : "", target}));
}

// A kind that is not listed here never has its style read, whatever its line says.
bool takes_style(NodeKind kind)
{
    using enum NodeKind;
    static constexpr NodeKind kStyled[] = {Article,    Section,  Heading, Metadata, Summary, Chrome,
                                           Properties, Property, Infobox, Aside,    Note,    Figure};
    return std::ranges::count(kStyled, kind) > 0;
}

}  // namespace

void read_extension_attributes(Document& doc, NodeId id, std::string_view line)
{
    Node& node = doc.edit(id);
    if (takes_style(node.kind))
        node.set_style(style_attr(line));

    switch (node.kind) {
    case NodeKind::Heading:
        node.set_label(id_or_label(line));
        // Without a level the heading gets 0; a number that is too large gets the deepest level.
        node.level = std::clamp(size_attr(line, "level"), 0, kDeepestHeadingLevel);
        break;
    case NodeKind::Article:
    case NodeKind::Section:
    case NodeKind::Metadata: node.set_label(id_or_label(line)); break;
    case NodeKind::Stretch:
        node.set_summary(stretch_summary(line));
        // A stretch starts out closed whatever its line says.
        node.expanded = false;
        break;
    case NodeKind::Chrome:
        node.set_label(fence_attr(line, "id"));
        node.set_summary(fence_attr(line, "role"));
        break;
    case NodeKind::Aside:
        node.set_label(fence_attr(line, "id"));
        node.set_src(side_attr(line, "side"));
        break;
    case NodeKind::Collection:
        node.set_label(id_or_label(line));
        node.set_summary(fence_attr(line, "view"));
        break;
    case NodeKind::Thread:
        node.set_label(id_or_label(line));
        // The title is set through the document and not through `node`, which is not used again
        // after this call.
        set_thread_title(doc, id, first_attr(line, {"subject", "title"}));
        break;
    case NodeKind::Note: node.set_src(leading_name(after_key(line, "kind="), "_-")); break;
    // The extra characters let `c++` and `c#` through whole.
    case NodeKind::CodeBlock: node.set_src(leading_name(after_key(line, "lang="), "#+-_")); break;
    case NodeKind::Figure: node.set_float_side(side_attr(line, "float")); break;
    case NodeKind::Message: read_message(node, line); break;
    case NodeKind::Page: read_page(node, line); break;
    case NodeKind::Column: read_column(node, line); break;
    case NodeKind::Table: read_table(node, line); break;
    case NodeKind::Row: read_row(node, line); break;
    case NodeKind::Cell: read_cell(node, line); break;
    case NodeKind::Include: read_include(node, line); break;
    // Kinds such as Summary and Infobox have no more than the style, which is set above.
    default: break;
    }
}

}  // namespace quorvel
