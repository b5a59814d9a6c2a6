/*
 * Answers questions about an element from its name and the raw text of its attributes: whether it
 * is page furniture or hidden, what a link or time says of itself, which language its code is in,
 * and how it is aligned or floated. Nothing is remembered between calls; each function reads the
 * attributes it needs again. Most answers come from small constant tables of words, and where
 * several sources could answer, they are asked in a fixed order and the first one wins. An empty
 * result means that the element says nothing of use.
 */
#include "import/html/element_classes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "code/file_language.h"
#include "document/node_building.h"
#include "document/text_scanning.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "import/html/tag_names.h"

namespace quorvel {
namespace {

// One row of a look-up table. An empty meaning is an answer in its own right, which ends a search,
// unlike a word that is not in the table.
struct Meaning {
    std::string_view word;
    std::string_view meaning;
};

// Feeds both the labels and the name set below, so a new row here reaches `is_chrome_tag` with no
// other change.
constexpr Meaning kChromeTags[] = {
    {"nav", "navigation"}, {"aside", "sidebar"}, {"form", "form"}, {"footer", "footer"}, {"dialog", "dialog"},
};

/// Every element is asked whether it is one of them, and most are not.
constexpr auto kChromeTagNames = [] {
    std::array<std::string_view, std::size(kChromeTags)> names;
    std::ranges::transform(kChromeTags, names.begin(), &Meaning::word);
    return names;
}();
constexpr NameSet kChromeTagSet{kChromeTagNames};

constexpr Meaning kChromeRoles[] = {
    {"navigation", "navigation"}, {"banner", "banner"},         {"contentinfo", "footer"},
    {"search", "search"},         {"complementary", "sidebar"}, {"dialog", "dialog"},
};

// These must match a whole class word, as they are too common as parts of others: "sidebar"
// counts, "has-sidebar" does not.
constexpr Meaning kChromeClasses[] = {
    {"noprint", "page tools"},    {"sidebar", "sidebar"},
    {"navbox", "navigation"},     {"social", "sharing"},
    {"share", "sharing"},         {"metadata", "page tools"},
    {"toc-toggle", "page tools"}, {"advertisement", "advertisement"},
};

// These match anywhere within a class word, so "site-navbar-top" counts as navigation. The first
// row that fits gives the label: "toolbar-dropdown" is navigation, not page tools.
constexpr Meaning kChromeClassParts[] = {
    {"dropdown", "navigation"},   {"toolbar", "page tools"},     {"navbar", "navigation"},
    {"breadcrumb", "navigation"}, {"editsection", "page tools"}, {"cookie", "cookie notice"},
};

// "none" maps to an empty side, so that a style can say outright that a table does not float.
constexpr Meaning kFloatValues[] = {{"left", "left"}, {"right", "right"}, {"none", ""}};

constexpr Meaning kTableFloatClasses[] = {
    {"floatleft", "left"}, {"floatright", "right"}, {"infobox", "right"}};

// The empty sides matter: they stop `figure_float_side` before it falls back on the figure's type,
// which could answer "right".
constexpr Meaning kFigureFloatClasses[] = {
    {"mw-halign-left", "left"},
    {"mw-halign-right", "right"},
    {"mw-halign-center", ""},
    {"mw-halign-none", ""},
};

std::optional<std::string_view> look_up(std::span<const Meaning> table, std::string_view word)
{
    // A linear search is enough for tables of a few rows. The result views the table's own
    // literal, so it outlives the attributes it was looked up for.
    const auto found = std::ranges::find(table, word, &Meaning::word);
    return found == table.end() ? std::nullopt : std::optional(found->meaning);
}

/// The meaning of the first class word that has one.
std::optional<std::string_view> look_up_class(std::span<const Meaning> table, std::string_view attrs)
{
    // The order of the words in the attribute decides, not that of the table: "floatright
    // floatleft" gives "right".
    for (const std::string& word : class_words(attrs))
        if (const auto meaning = look_up(table, word))
            return meaning;
    return std::nullopt;
}

std::string_view chrome_role_of_class(std::string_view word)
{
    // Whole words are tried before parts, so an exact entry keeps its own label even if a part
    // would fit too.
    if (const auto label = look_up(kChromeClasses, word))
        return *label;
    for (const auto& [part, label] : kChromeClassParts)
        if (contains(word, part))
            return label;
    return {};
}

/// Pages that are streamed send late content hidden, under such an id, for a script to move into place.
bool is_streamed_content(std::string_view attrs)
{
    const std::string id = html_attr(attrs, "id");
    // The id "S:12" leaves "12" and passes; "S:menu" does not.
    return all_digits(strip_prefix(id, "S:").value_or(""));
}

bool is_aria_hidden(std::string_view attrs)
{
    return html_keyword_attr(attrs, "aria-hidden") == "true";
}

bool is_zero_opacity(std::string_view declaration)
{
    // Expects a declaration without blanks, which `is_hidden_by_style` sees to. "opacity:0" and
    // "opacity:0!important" pass, "opacity:0.5" does not, and "fill-opacity:0" fails at the
    // prefix.
    return consume_prefix(declaration, "opacity:") &&
           (declaration == "0" || starts_with_any(declaration, {"0!", "0.00", ".00"}));
}

bool is_hidden_by_style(std::string_view attrs)
{
    std::string style = html_keyword_attr(attrs, "style");
    if (style.empty())
        return false;
    // Styles are written with and without blanks; without this, "display: none" would not be
    // found.
    std::erase(style, ' ');
    return contains(style, "display:none") || std::ranges::any_of(split(style, ';'), is_zero_opacity);
}

bool is_screen_reader_class(std::string_view word)
{
    return contains(word, "sr-only") || contains(word, "screen-reader") || contains(word, "visually-hidden");
}

bool is_hiding_class(std::string_view word)
{
    // "hidden" has to be the whole word, or a layout class such as "overflow-hidden" would remove
    // visible content.
    return is_one_of(word, {"hidden", "glossary-item-hidden-content"}) || contains(word, "skip-link") ||
           is_screen_reader_class(word);
}

/// Every value that a style gives a property, in order.
std::vector<std::string_view> values_of(std::string_view style, std::string_view property)
{
    // The values are views into the style, so the caller must keep that string alive while it uses
    // them.
    std::vector<std::string_view> values;
    while (!style.empty()) {
        const auto declaration = split_once(take_until(style, ';'), ':');
        // The name is compared whole, so asking for "text-align" passes over "text-align-last". A
        // piece without a colon is skipped.
        if (declaration && trimmed(declaration->before) == property)
            values.push_back(trimmed(declaration->after));
    }
    return values;
}

}  // namespace

std::vector<std::string> class_words(std::string_view attrs)
{
    const std::string classes = html_keyword_attr(attrs, "class");
    const std::vector<std::string_view> words = split_words(classes, " \t\n");
    // Copies the words, since the views point into `classes`, which ends with this call.
    return {words.begin(), words.end()};
}

std::string_view chrome_role(std::string_view name, std::string_view attrs)
{
    // The tag name outranks the role, and the role outranks the classes: a footer with the role
    // "search" is still "footer". The set is asked first to spare most elements the table search.
    if (const auto label = is_chrome_tag(name) ? look_up(kChromeTags, name) : std::nullopt)
        return *label;
    // Most elements carry no attributes, and each look-up below would read them again.
    if (is_blank(attrs))
        return {};
    if (const auto label = look_up(kChromeRoles, html_keyword_attr(attrs, "role")))
        return *label;
    for (const std::string& word : class_words(attrs))
        if (const std::string_view label = chrome_role_of_class(word); !label.empty())
            return label;
    return {};
}

bool is_chrome_tag(std::string_view name)
{
    return kChromeTagSet.holds(name);
}

bool is_hidden(std::string_view attrs)
{
    if (is_blank(attrs))
        return false;
    // The exception for streamed content lifts only the `hidden` attribute. Such an element is
    // still hidden if its style, its classes or `aria-hidden` say so.
    return (html_has_attr(attrs, "hidden") && !is_streamed_content(attrs)) || is_aria_hidden(attrs) ||
           is_hidden_by_style(attrs) || std::ranges::any_of(class_words(attrs), is_hiding_class);
}

bool is_screen_reader_text(std::string_view attrs)
{
    // `is_hidden` also answers true for each such element, because it counts the same classes.
    // This tells text hidden only from the eye from text hidden by an attribute; the style is not
    // looked at.
    return !html_has_attr(attrs, "hidden") && !is_aria_hidden(attrs) &&
           std::ranges::any_of(class_words(attrs), is_screen_reader_class);
}

std::string_view html_social_rel(std::string_view attrs)
{
    const std::string rel = html_keyword_attr(attrs, "rel");
    const std::string classes = html_keyword_attr(attrs, "class");
    // The order settles elements that claim several: a rel of "tag author" gives "tag".
    if (rel_has(rel, "tag") || rel_has(classes, "hashtag"))
        return "tag";
    if (rel_has(rel, "mention") || rel_has(classes, "mention"))
        return "mention";
    if (rel_has(rel, "author") || rel_has(classes, "p-author") || rel_has(classes, "u-author"))
        return "author";
    return {};
}

std::string_view html_time_rel(std::string_view attrs)
{
    const std::string classes = html_keyword_attr(attrs, "class");
    const std::string itemprop = html_keyword_attr(attrs, "itemprop");
    // Published is asked first, so a time marked as both published and updated counts as
    // published.
    if (rel_has(classes, "dt-published") || rel_has(itemprop, "datepublished") ||
        html_has_attr(attrs, "pubdate"))
        return "published";
    if (rel_has(classes, "dt-updated") || rel_has(itemprop, "datemodified"))
        return "updated";
    return {};
}

std::string html_code_language(std::string_view attrs)
{
    // A `data-lang` that yields no language does not end the search; the classes are tried next.
    if (std::string language = code_language(html_attr(attrs, "data-lang")); !language.empty())
        return language;

    const std::vector<std::string> words = class_words(attrs);
    // Beside the class "sourcecode" the language may stand as a bare word, as in "sourcecode
    // python". Otherwise only prefixed words are tried, lest an ordinary class be taken for a
    // language.
    const bool any_word_may_name_it = std::ranges::find(words, "sourcecode") != words.end();
    for (const std::string& word : words) {
        if (!any_word_may_name_it && !starts_with_any(word, {"language-", "lang-", "highlight-source-"}))
            continue;
        if (std::string language = code_language(word); !language.empty())
            return language;
    }
    return {};
}

std::string css_decl(std::string_view attrs, std::string_view property)
{
    const std::string style = html_keyword_attr(attrs, "style");
    const std::vector<std::string_view> values = values_of(style, property);
    if (values.empty())
        return {};
    // The last value given wins, as later declarations do in CSS: "left; right !important" style
    // repeats yield "right". The second trim removes the blank that stood before "!important".
    return std::string(trimmed(strip_suffix(values.back(), "!important").value_or(values.back())));
}

std::string html_cell_align(std::string_view attrs)
{
    // A style value that `canonical_align` turns into nothing counts as absent, so the older
    // `align` attribute still gets its say.
    const std::string styled = canonical_align(css_decl(attrs, "text-align"));
    return styled.empty() ? canonical_align(html_attr(attrs, "align")) : styled;
}

std::string html_cell_valign(std::string_view attrs)
{
    const std::string styled = canonical_valign(css_decl(attrs, "vertical-align"));
    return styled.empty() ? canonical_valign(html_attr(attrs, "valign")) : styled;
}

std::string_view table_float_side(std::string_view attrs)
{
    const std::string style = html_keyword_attr(attrs, "style");
    // Values the table does not know, such as "inherit", are passed over. "none" is known and
    // returns an empty side, which overrides both the attribute and the classes below.
    for (const std::string_view value : values_of(style, "float"))
        if (const auto side = look_up(kFloatValues, value))
            return *side;
    // Unlike in the style, an empty side here does not end the search: with `align` set to "none",
    // an "infobox" class still puts the table on the right.
    if (const auto side = look_up(kFloatValues, html_keyword_attr(attrs, "align")); side && !side->empty())
        return *side;
    return look_up_class(kTableFloatClasses, attrs).value_or("");
}

std::string_view figure_float_side(std::string_view attrs)
{
    // A class that names a position outranks the type, even when its side is empty: a centred
    // thumbnail stays unfloated.
    if (const auto side = look_up_class(kFigureFloatClasses, attrs))
        return *side;
    const std::string type = html_keyword_attr(attrs, "typeof");
    return contains(type, "mw:file/thumb") || contains(type, "mw:file/frame") ? "right" : "";
}

}  // namespace quorvel
