/*
 * Reads attributes, image addresses, element ends and plain text straight from HTML text. The
 * attribute functions all rest on `find_attr`, which eats a shrinking view one name and value at a
 * time; the image functions choose among the decoded values. `html_tag_end` is the base of the tag
 * walk, since `read_tag` calls it, while `html_element_end` in turn uses that walk to match start
 * and end tags.
 */
#include "import/html/tag_helpers.h"

#include <utility>

#include "foundation/html_entities.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "import/html/tag_names.h"
#include "import/html/tag_walk.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

// An image wider than the limit stays eligible with a lower rank, whereas one denser than its
// limit is ruled out.
constexpr float kWidestWantedImage = 1600;
constexpr float kDensestWantedImage = 2;

bool is_quote(char c)
{
    return c == '"' || c == '\'';
}

bool is_attribute_name_byte(char c)
{
    return !is_html_space(c) && c != '/' && c != '=' && c != '>';
}

/// Removes what follows an attribute's name, and returns the value without its quotes.
std::string_view take_attribute_value(std::string_view& text)
{
    // The white space goes even when no "=" follows: for "disabled class=x", the name "disabled"
    // gets an empty value and "class=x" is left for the next round.
    take_while(text, is_html_space);
    if (!text.starts_with('='))
        return {};
    text.remove_prefix(1);
    take_while(text, is_html_space);
    // An unquoted value runs to white space or ">", so the slashes of an address stay in it.
    if (text.empty() || !is_quote(text.front()))
        return take_while(text, [](char c) { return !is_html_space(c) && c != '>'; });

    const char quote = text.front();
    text.remove_prefix(1);
    return take_until(text, quote);
}

bool is_usable_image_address(std::string_view address)
{
    return !address.empty() && !address.starts_with("data:");
}

/// How well a candidate of a srcset suits, from worst to best.
enum class Fit { None, Density, TooWide, Width };

/// The fit of a candidate, and its merit among those of the same fit.
std::pair<Fit, float> rank_of(std::string_view descriptor)
{
    // A candidate without a descriptor counts as density 1. "800w" gives Width with 800, and "2x"
    // gives Density with 2. "2000w" gives TooWide with -2000, negated so that the narrowest of the
    // too wide ones wins.
    const float number = descriptor.empty() ? 1 : leading_float(descriptor);
    if (number <= 0)
        return {Fit::None, 0};
    if (ends_with_ci(descriptor, "w"))
        return number <= kWidestWantedImage ? std::pair{Fit::Width, number}
                                            : std::pair{Fit::TooWide, -number};
    return number <= kDensestWantedImage ? std::pair{Fit::Density, number} : std::pair{Fit::None, 0.0f};
}

// Tags outside these lists leave no gap, so a word that is partly bold stays one word, while two
// adjacent paragraphs do not run together.
bool separates_words(std::string_view name)
{
    return is_heading_tag(name) || is_one_of(name, {"br", "hr", "li", "td", "th", "tr"}) ||
           is_one_of(name, kBlockTags);
}

std::string without_tags(std::string_view html)
{
    std::string text;
    std::size_t copied = 0;
    for (std::size_t at = html.find('<'); at != npos && at + 1 < html.size(); at = html.find('<', at)) {
        // A "<" as in "a < b" is text. `copied` stays where it is, so the next append includes it.
        if (!is_ascii_alpha(html[at + 1]) && !is_one_of(html[at + 1], "/!")) {
            ++at;
            continue;
        }
        text += html.substr(copied, at - copied);
        const std::optional<TagRef> tag = read_tag(html, at);
        // A tag that never ends swallows the rest; the text before it has already been added.
        if (!tag)
            return text;
        if (separates_words(tag->name))
            text += ' ';
        at = copied = tag->end;
    }
    text += html.substr(copied);
    return text;
}

}  // namespace

std::optional<std::string_view> find_attr(std::string_view attrs, std::string_view name)
{
    while (!attrs.empty()) {
        // Given a whole tag, the loop reads "<img" as an attribute without a value, which matches
        // no ordinary name, and then goes on to the real ones.
        take_while(attrs, [](char c) { return is_html_space(c) || c == '/' || c == '>'; });
        const std::string_view found = take_while(attrs, is_attribute_name_byte);
        const std::string_view value = take_attribute_value(attrs);
        // The name is empty at a stray "=" or at the end. Taking the value may have used up the
        // text, and `remove_prefix` must not be called for more bytes than are left.
        if (found.empty())
            attrs.remove_prefix(attrs.empty() ? 0 : 1);
        else if (found.size() == name.size() && equals_ci(found, name))
            return value;
    }
    return std::nullopt;
}

std::string html_attr(std::string_view attrs, std::string_view name)
{
    const std::optional<std::string_view> value = find_attr(attrs, name);
    return value ? html_decode_entities(*value) : std::string();
}

std::string html_keyword_attr(std::string_view attrs, std::string_view name)
{
    return ascii_lower(html_attr(attrs, name));
}

bool html_has_attr(std::string_view attrs, std::string_view name)
{
    return find_attr(attrs, name).has_value();
}

bool html_has_class(std::string_view attrs, std::string_view name)
{
    return is_one_of(name, split_words(html_attr(attrs, "class")));
}

std::string html_srcset_pick(std::string_view srcset)
{
    std::string_view best;
    std::pair<Fit, float> best_rank{Fit::None, 0};
    while (!srcset.empty()) {
        take_while(srcset, [](char c) { return is_html_space(c) || c == ','; });
        // The address runs to white space because it may contain commas itself. Only a comma at
        // its very end separates candidates, and then there is no descriptor: in "a.png, b.png 2x"
        // the first has density 1 and the second wins with 2.
        std::string_view address = take_while(srcset, [](char c) { return !is_html_space(c); });
        const std::string_view descriptor =
            consume_suffix(address, ",") ? "" : trimmed(take_until(srcset, ','));
        const std::pair<Fit, float> rank = rank_of(descriptor);
        // Pairs compare by fit first and merit second. The starting rank equals that of an
        // unsuitable candidate, so the strict comparison refuses those and keeps the first of
        // equals.
        if (is_usable_image_address(address) && rank > best_rank) {
            best = address;
            best_rank = rank;
        }
    }
    return std::string(best);
}

std::string html_img_src(std::string_view attrs)
{
    for (const std::string_view name : {"srcset", "data-srcset"})
        if (std::string address = html_srcset_pick(html_attr(attrs, name)); !address.empty())
            return address;
    // Lazy-loading pages often put an inline placeholder in src, so "data:" addresses are passed
    // over in favour of the other attributes.
    for (const std::string_view name : {"src", "data-src", "data-lazy-src", "data-original"})
        if (std::string address = html_attr(attrs, name); is_usable_image_address(address))
            return address;
    // The last resort returns src even if it is a "data:" address, or empty if there is none.
    return html_attr(attrs, "src");
}

std::size_t html_tag_end(std::string_view html, std::size_t start)
{
    // A quote opens a value only after "=", with or without white space between. The ">" in
    // title="x > y" is therefore skipped, while the apostrophe in a stray word like it's does not
    // hide the end of the tag.
    bool value_may_begin = false;
    for (std::size_t at = start + 1; at < html.size(); ++at) {
        const char c = html[at];
        if (c == '>')
            return at;
        if (value_may_begin && is_quote(c)) {
            at = html.find(c, at + 1);
            if (at == npos)
                break;
        }
        if (!is_html_space(c))
            value_may_begin = c == '=';
    }
    return npos;
}

std::size_t html_element_end(std::string_view html, std::size_t content_start, std::string_view name)
{
    // The content of a script or style is not markup, so a "<" in it must not be taken for a tag.
    if (is_script_or_style(name))
        return raw_text_end(html, content_start, name).outer;

    // Only tags of the same name count. With one div nested in another, the depth goes 1, 2, 1, 0
    // and the outer end tag is the one found; a self-closed div leaves it unchanged.
    std::size_t depth = 1;
    for (auto tag = next_tag(html, content_start); tag; tag = next_tag(html, resume_after(html, *tag))) {
        if (tag->name != name)
            continue;
        if (tag->is_end_tag && --depth == 0)
            return tag->end;
        if (!tag->is_end_tag && !tag->self_closed())
            ++depth;
    }
    return html.size();
}

std::string html_to_plain(std::string_view html)
{
    // Tags go before decoding, so an escaped "&lt;b&gt;" survives as visible text. Collapsing
    // comes last to merge the spaces put in for tags.
    return collapse_whitespace(html_decode_entities(without_tags(html)), kHtmlSpaces);
}

}  // namespace quorvel
