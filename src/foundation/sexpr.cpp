/*
 * Parses S-expressions into trees of atoms, strings and lists, and reads simple values back out of
 * them. The internal readers consume a view of the remaining text, and the parser turns what is
 * left back into a position after each form. Malformed input raises no error: strings and lists
 * left open end with the text, and stray closing parentheses are skipped between forms.
 */
#include "foundation/sexpr.h"

#include <algorithm>
#include <utility>

#include "foundation/ascii.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/work_apart.h"

namespace quorvel {
namespace {

void skip_spaces_and_comments(std::string_view& rest)
{
    take_while(rest, is_xml_space);
    while (rest.starts_with(';')) {
        take_until(rest, '\n');
        take_while(rest, is_xml_space);
    }
}

bool is_atom_byte(char byte)
{
    // A double quote is not excluded, so one inside an atom belongs to it; it opens a string only
    // at the start of a value.
    return !is_xml_space(byte) && !is_one_of(byte, "();");
}

char take_string_byte(std::string_view& rest)
{
    if (consume_prefix(rest, "\\n"))
        return '\n';
    if (consume_prefix(rest, "\\t"))
        return '\t';
    // Before any other byte the backslash is dropped and the byte taken literally. A backslash at
    // the very end stays, so that `front()` below still has a byte to read; the caller must pass
    // text that is not empty.
    if (rest.size() > 1)
        consume_prefix(rest, "\\");
    const char byte = rest.front();
    rest.remove_prefix(1);
    return byte;
}

SExpr take_atom_or_string(std::string_view& rest)
{
    if (!consume_prefix(rest, "\""))
        return {.kind = SExprKind::Atom, .text = std::string(take_while(rest, is_atom_byte))};

    std::string text;
    while (!rest.empty() && !consume_prefix(rest, "\""))
        text += take_string_byte(rest);
    return {.kind = SExprKind::String, .text = std::move(text)};
}

/// Reads a list from just behind its "(". The outermost list is at level 1.
SExpr take_list(std::string_view& rest, int level)
{
    SExpr list;
    // Counts the open lists whose elements go straight into this one, because nesting stops at
    // `kMaxSExprDepth` to bound the recursion. At that level "(a (b c) d)" yields a, b, c and d,
    // and the count keeps the ")" after c from closing the outer list.
    std::size_t open_flattened_lists = 0;
    for (skip_spaces_and_comments(rest); !rest.empty(); skip_spaces_and_comments(rest)) {
        // A long document is read apart, and may be given up before its forms become blocks.
        stop_if_given_up();
        if (consume_prefix(rest, ")")) {
            if (open_flattened_lists == 0)
                break;
            --open_flattened_lists;
        } else if (!consume_prefix(rest, "(")) {
            list.children.push_back(take_atom_or_string(rest));
        } else if (level < kMaxSExprDepth) {
            list.children.push_back(take_list(rest, level + 1));
        } else {
            ++open_flattened_lists;
            list.flattened = true;
        }
    }
    return list;
}

std::string_view unread_text(const SExprParser& parser)
{
    // `substr` throws for a start beyond the end, so a larger `pos` is read as the end of the
    // text.
    return parser.text.substr(std::min(parser.pos, parser.text.size()));
}

}  // namespace

std::string_view SExpr::head() const
{
    if (children.empty() || !children.front().is_atom())
        return {};
    return children.front().text;
}

std::span<const SExpr> SExpr::arguments() const
{
    return std::span(children).subspan(children.empty() ? 0 : 1);
}

SExpr SExprParser::parse_one()
{
    // Expects a form ahead. At a ")" or the end of the text it returns an empty atom and does not
    // move past that point, so call `skip_to_next_form` first.
    std::string_view rest = unread_text(*this);
    skip_spaces_and_comments(rest);
    SExpr value = consume_prefix(rest, "(") ? take_list(rest, 1) : take_atom_or_string(rest);
    // `rest` is still a suffix of `text`, so the difference in size is the new position.
    pos = text.size() - rest.size();
    return value;
}

bool SExprParser::skip_to_next_form()
{
    std::string_view rest = unread_text(*this);
    do {
        skip_spaces_and_comments(rest);
    } while (consume_prefix(rest, ")"));
    pos = text.size() - rest.size();
    return !rest.empty();
}

std::vector<SExpr> sexpr_parse_all(std::string_view text)
{
    std::vector<SExpr> forms;
    // After a successful skip the next byte begins a form, so each `parse_one` consumes something
    // and the loop ends.
    for (SExprParser parser{text}; parser.skip_to_next_form();)
        forms.push_back(parser.parse_one());
    return forms;
}

void sexpr_append_string(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        // These four escapes are the ones `take_string_byte` undoes, so a string written here
        // reads back unchanged.
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    out += '"';
}

int sexpr_int(const SExpr& value, int fallback)
{
    std::string_view text = trimmed_left(value.text, kAsciiSpaces);
    // Read as 64 bits so that a value outside `int` is noticed and gives the fallback, not a
    // saturated number: 3000000000 is refused. Text after the digits is ignored, as in "12px".
    const auto number = take_int<std::int64_t>(text);
    return number && std::in_range<int>(*number) ? static_cast<int>(*number) : fallback;
}

bool sexpr_bool(const SExpr& value, bool fallback)
{
    // Any other atom counts as true, even "0"; strings and lists give the fallback.
    return value.is_atom() ? !is_one_of(value.text, {"#f", "false"}) : fallback;
}

}  // namespace quorvel
