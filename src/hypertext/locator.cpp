/*
 * Turns the text of a locator into its parts and back, and moves a locator one level up. Reading
 * works from the right: the fragment becomes the point, then selectors are taken off the end until
 * one fails to parse, and what remains is the page. Reading and writing share one table of names,
 * so both depend on the same rows. No text is refused, since whatever is no selector ends up in
 * the page or in an anchor.
 */
#include "hypertext/locator.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>

#include "foundation/percent_coding.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kCutMark = "//";
constexpr std::string_view kTextDirective = ":~:text=";

struct SelectorName {
    std::string_view word;
    SelectorKind kind;
};

/// A kind is written with the first word that it has here.
constexpr SelectorName kNames[] = {
    {"id", SelectorKind::Id},
    {"path", SelectorKind::Path},
    {"text", SelectorKind::Text},
    {"rect", SelectorKind::Rect},
    {"at", SelectorKind::At},
    {"item", SelectorKind::Item},
    {"line", SelectorKind::Line},
    {"gallery", SelectorKind::Gallery},
    {"source-raw", SelectorKind::SourceRaw},
    {"source-xml", SelectorKind::SourceXml},
    {"source-sexpr", SelectorKind::SourceXml},
};

bool is_source_view(SelectorKind kind)
{
    return kind == SelectorKind::SourceRaw || kind == SelectorKind::SourceXml;
}

bool takes_value(SelectorKind kind)
{
    return !is_source_view(kind) && kind != SelectorKind::Gallery;
}

std::optional<Selector> parse_selector(std::string_view text)
{
    const std::optional<TextHalves> halves = split_once(text, ':');
    const auto name = std::ranges::find(kNames, halves ? halves->before : text, &SelectorName::word);
    // A colon must be there exactly when the kind takes a value, so neither "gallery:2" nor a bare
    // "line" is a selector.
    if (name == std::end(kNames) || takes_value(name->kind) != halves.has_value())
        return std::nullopt;
    if (!halves)
        return Selector{name->kind};

    const std::string_view value = halves->after;
    if (value.empty())
        return std::nullopt;
    return Selector{name->kind,
                    name->kind == SelectorKind::Text ? std::string(value) : percent_decode(value)};
}

Selector parse_point(std::string_view fragment)
{
    if (const auto quote = strip_prefix(fragment, kTextDirective))
        return {SelectorKind::Text, std::string(*quote)};
    // A view is no point, so "#gallery" can only mean an anchor of that name.
    if (std::optional<Selector> selector = parse_selector(fragment); selector && takes_value(selector->kind))
        return std::move(*selector);
    return {SelectorKind::Id, percent_decode(fragment)};
}

std::optional<Selector> take_last_cut(std::string_view& text)
{
    const std::size_t mark = text.rfind(kCutMark);
    if (mark == std::string_view::npos)
        return std::nullopt;
    const std::string_view before_slashes = trimmed_right(text.substr(0, mark), "/");
    if (before_slashes.empty() || before_slashes.ends_with(':'))
        return std::nullopt;

    std::optional<Selector> cut = parse_selector(text.substr(mark + kCutMark.size()));
    // The text is shortened only for a cut that was read, so a "//" before anything else stays in
    // the page.
    if (cut)
        text = text.substr(0, mark);
    return cut;
}

std::string written_value(const Selector& selector)
{
    // A text quote was never decoded on reading, so encoding it here would escape it twice.
    if (selector.kind == SelectorKind::Text)
        return selector.value;
    return percent_encode_unless(selector.value, stands_in_selector);
}

std::string format_selector(const Selector& selector)
{
    // The search is not checked for failure, so each kind needs a row in the table. "source-sexpr"
    // is read as the same kind as "source-xml" and is written back as "source-xml".
    const std::string_view word = std::ranges::find(kNames, selector.kind, &SelectorName::kind)->word;
    return takes_value(selector.kind) ? concat({word, ":", written_value(selector)}) : std::string(word);
}

std::string format_point(const Selector& point)
{
    // An anchor with a colon keeps its "id:" prefix, as one named "line:3" would otherwise be read
    // back as a line.
    const bool is_plain_anchor = point.kind == SelectorKind::Id && !contains(point.value, ':');
    return is_plain_anchor ? written_value(point) : format_selector(point);
}

/// The number of cuts at the end that make up a gallery, or an image opened from one.
std::size_t gallery_cuts(const Locator& locator)
{
    const std::vector<Selector>& cuts = locator.cuts;
    if (cuts.size() >= 2 && cuts.back().kind == SelectorKind::Item &&
        cuts[cuts.size() - 2].kind == SelectorKind::Gallery)
        return 2;
    // A point on an item still belongs to the gallery, while any other point is a level of its own
    // and is dropped first.
    const bool has_other_point = locator.point && locator.point->kind != SelectorKind::Item;
    return !cuts.empty() && cuts.back().kind == SelectorKind::Gallery && !has_other_point ? 1 : 0;
}

// There must be at least one cut, and the point that was there is overwritten.
void make_last_cut_the_point(Locator& locator)
{
    locator.point = std::move(locator.cuts.back());
    locator.cuts.pop_back();
}

}  // namespace

Locator parse_locator(std::string_view text)
{
    Locator locator;
    if (const auto halves = split_once(text, '#'); halves && !halves->after.empty()) {
        locator.point = parse_point(halves->after);
        text = halves->before;
    }
    // Cuts come off the end innermost first, hence the reversal below.
    // "doc:notes//id:intro//path:0.2" gives path, then id, and leaves "doc:notes".
    while (std::optional<Selector> cut = take_last_cut(text))
        locator.cuts.push_back(std::move(*cut));
    std::ranges::reverse(locator.cuts);
    locator.page = text;
    return locator;
}

std::string format_locator(const Locator& locator)
{
    std::string text = locator.page;
    for (const Selector& cut : locator.cuts)
        text.append(kCutMark).append(format_selector(cut));
    if (locator.point)
        text.append("#").append(format_point(*locator.point));
    return text;
}

bool locator_up(Locator& locator)
{
    // A gallery and its image go in one step: "page//id:a//gallery#item:3" counts one cut, loses
    // its point and becomes "page#a".
    if (const std::size_t count = gallery_cuts(locator); count > 0) {
        locator.cuts.resize(locator.cuts.size() - count);
        locator.point.reset();
        if (!locator.cuts.empty())
            make_last_cut_the_point(locator);
    } else if (locator.point) {
        locator.point.reset();
    } else if (locator.cuts.empty()) {
        return false;
    } else if (is_source_view(locator.cuts.back().kind)) {
        // A source view cannot become the point, because as a fragment its name would be read as
        // an anchor.
        locator.cuts.pop_back();
    } else {
        make_last_cut_the_point(locator);
    }
    return true;
}

bool stands_in_selector(char c)
{
    // Left bare, "#" could start a fragment, "/" could form a cut mark and "%" would be taken for
    // an escape when the value is read again.
    return !is_ascii_control(c) && !is_one_of(c, " #%/?|");
}

}  // namespace quorvel
