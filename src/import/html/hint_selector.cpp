/*
 * Reads a small CSS-like selector language and tests elements against it. The `take_` functions
 * share one convention: they consume from the front of the view passed by reference, and the
 * parser stops at the first non-empty `Fault`. Matching runs the other way, from the last
 * compound, which the element itself must satisfy, up through its parents.
 */
#include "import/html/hint_selector.h"

#include <algorithm>
#include <ranges>

#include "foundation/text.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

/// A message, or empty when all went well.
using Fault = std::string_view;

std::string_view take_name(std::string_view& text)
{
    return take_while(text, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-_*:"); });
}

std::string_view unquoted(std::string_view value)
{
    // A lone quote is both front and back, so the size test keeps it from counting as a pair and
    // `size() - 2` from wrapping around.
    const bool quoted = value.size() > 1 && is_one_of(value.front(), "\"'") && value.back() == value.front();
    return quoted ? value.substr(1, value.size() - 2) : value;
}

Fault take_attribute_test(std::string_view& text, HintAttr& test)
{
    if (!contains(text, ']'))
        return "unclosed [";
    std::string_view name = take_until(text, ']');
    if (const auto sides = split_once(name, '=')) {
        // `lang*=en` splits into `lang*` and `en`; the star then comes off the name and sets
        // `contains`.
        name = sides->before;
        test.contains = consume_suffix(name, "*");
        test.value = unquoted(sides->after);
        // An empty value must be refused here, because `attribute_matches` takes one to mean a
        // bare presence test.
        if (test.value.empty())
            return "empty [attr=]";
    }
    test.name = ascii_lower(name);
    return name.empty() ? "empty [attr]" : "";
}

Fault take_id_or_class(std::string_view& text, std::string& name)
{
    name = take_name(text);
    return name.empty() ? "empty #id or .class" : "";
}

// A second `#id` replaces the first, while classes and attribute tests add up and must all hold.
Fault take_part(std::string_view& text, HintCompound& compound)
{
    if (consume_prefix(text, "#"))
        return take_id_or_class(text, compound.id);
    if (consume_prefix(text, "."))
        return take_id_or_class(text, compound.classes.emplace_back());
    if (consume_prefix(text, "["))
        return take_attribute_test(text, compound.attrs.emplace_back());
    return "unexpected character (only tag#id.class[attr=v] and spaces between them)";
}

Fault take_compound(std::string_view& text, HintCompound& compound)
{
    // For `.post` the name is empty, which leaves the tag open to any element.
    compound.tag = ascii_lower(take_name(text));
    while (!text.empty() && !is_ascii_space(text.front()))
        if (const Fault fault = take_part(text, compound); !fault.empty())
            return fault;
    return {};
}

bool attribute_matches(const HintAttr& test, std::string_view attrs)
{
    if (test.value.empty())
        return html_has_attr(attrs, test.name);
    const std::string value = html_attr(attrs, test.name);
    return test.contains ? contains(value, test.value) : value == test.value;
}

bool compound_matches(const HintCompound& compound, const HtmlElem& element)
{
    const auto has_class = [&](std::string_view name) { return html_has_class(element.attrs, name); };
    const auto passes = [&](const HintAttr& test) { return attribute_matches(test, element.attrs); };
    return is_one_of(compound.tag, {"", "*", element.tag}) &&
           (compound.id.empty() || compound.id == html_attr(element.attrs, "id")) &&
           std::ranges::all_of(compound.classes, has_class) && std::ranges::all_of(compound.attrs, passes);
}

}  // namespace

HintSelector parse_hint_selector(std::string_view text, std::string* error)
{
    HintSelector selector;
    while (!(text = trimmed_left(text, kAsciiSpaces)).empty()) {
        if (const Fault fault = take_compound(text, selector.emplace_back()); !fault.empty()) {
            if (error && error->empty())
                *error = fault;
            return {};
        }
    }
    return selector;
}

bool hint_matches(const HintSelector& selector, HtmlElems elems, ElemIndex element)
{
    if (selector.empty() || element >= elems.size() || !compound_matches(selector.back(), elems[element]))
        return false;
    // Each compound takes the nearest ancestor that fits, which leaves the most ancestors for the
    // compounds still to come, so no backtracking is needed.
    for (const HintCompound& compound : selector | std::views::reverse | std::views::drop(1)) {
        do {
            // Climbing before testing keeps one element from serving two compounds: `div div`
            // needs two nested ones.
            element = elems[element].parent;
            if (element == kNoElem)
                return false;
        } while (!compound_matches(compound, elems[element]));
    }
    return true;
}

}  // namespace quorvel
