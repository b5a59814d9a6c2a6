#include "markup/xml/scanner.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <unordered_set>

#include <fmt/format.h>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel::xml {
namespace {

/// The most bytes between "&" and ";".
constexpr std::size_t kMaxReferenceSize = 33;

std::string_view leading_name(std::string_view text)
{
    if (text.empty() || !is_ascii_alpha(text.front()))
        return {};
    return leading_run(text, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

}  // namespace

void Scanner::fail(std::string_view reason, std::string_view detail) const
{
    throw std::invalid_argument(fmt::format("XML at byte {}: {}{}", size_ - rest_.size(), reason, detail));
}

std::string_view Scanner::next_tag_name() const
{
    return at("<") ? leading_name(rest_.substr(1)) : std::string_view();
}

bool Scanner::skip_spaces()
{
    return !take_while(rest_, is_xml_space).empty();
}

StartTag Scanner::read_start_tag()
{
    expect("<", "expected opening tag");
    StartTag tag{.name = read_name()};
    std::unordered_set<std::string_view> seen;
    for (;;) {
        const bool spaced = skip_spaces();
        tag.self_closed = consume_prefix(rest_, "/>");
        if (tag.self_closed || consume_prefix(rest_, ">"))
            return tag;
        if (!spaced)
            fail("whitespace required before attribute");

        const std::string_view name = read_name();
        if (!seen.insert(name).second)
            fail("duplicate attribute");
        tag.attributes.push_back({name, read_attribute_value()});
    }
}

void Scanner::read_end_tag(std::string_view name)
{
    expect("</", "expected closing tag");
    if (const std::string_view found = read_name(); found != name)
        fail("mismatched closing tag: expected ", concat({name, ", found ", found}));
    skip_spaces();
    expect(">", "expected > after closing tag");
}

std::string Scanner::read_content()
{
    return read_text('<', Place::Content);
}

void Scanner::expect(std::string_view text, std::string_view complaint)
{
    if (!consume_prefix(rest_, text))
        fail(complaint);
}

std::string_view Scanner::read_name()
{
    const std::string_view name = leading_name(rest_);
    if (name.empty())
        fail("expected name (no namespace prefixes)");
    rest_.remove_prefix(name.size());
    return name;
}

std::string Scanner::read_attribute_value()
{
    skip_spaces();
    expect("=", "expected = after attribute");
    skip_spaces();

    const std::string_view quote = at("'") ? "'" : "\"";
    expect(quote, "attribute must be quoted");
    std::string value = read_text(quote.front(), Place::AttributeValue);
    expect(quote, "unterminated attribute");
    return value;
}

std::string Scanner::read_text(char terminator, Place place)
{
    const bool in_attribute = place == Place::AttributeValue;
    const auto is_ordinary = [=](char c) { return c != terminator && !is_one_of(c, "&<]\r\n\t"); };

    std::string text(take_while(rest_, is_ordinary));
    while (!at_end() && rest_.front() != terminator) {
        if (at("<"))
            fail("unescaped <");
        if (!in_attribute && at("]]>"))
            fail("CDATA end delimiter is not allowed in text");

        if (consume_prefix(rest_, "&"))
            utf8_append(text, read_reference());
        else if (consume_prefix(rest_, "]"))
            text += ']';
        else if (consume_prefix(rest_, "\t"))
            text += in_attribute ? ' ' : '\t';
        else if (consume_prefix(rest_, "\r\n") || consume_prefix(rest_, "\r") || consume_prefix(rest_, "\n"))
            text += in_attribute ? ' ' : '\n';
        text += take_while(rest_, is_ordinary);
    }
    if (!is_valid_text(text))
        fail("invalid UTF-8 or XML character");
    return text;
}

char32_t Scanner::read_reference()
{
    if (!contains(rest_.substr(0, kMaxReferenceSize + 1), ';'))
        fail("unterminated entity");
    std::string_view name = take_until(rest_, ';');

    if (!consume_prefix(name, "#")) {
        const std::optional<char> character = entity_character(name);
        if (!character)
            fail("unknown entity (no custom entities)");
        return static_cast<char32_t>(*character);
    }
    const int base = consume_prefix_ci(name, "x") ? 16 : 10;
    const std::optional<std::uint32_t> code_point = parse_digits<std::uint32_t>(name, base);
    if (!code_point || !is_allowed(*code_point))
        fail("invalid numeric character reference");
    return *code_point;
}

}  // namespace quorvel::xml
