#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text form of a place in a document: a page, the cuts that narrow the view, and a point inside it.
//
//     doc:notes//id:intro//path:0.2#line:3

namespace quorvel {

/// How a selector names its place.
enum class SelectorKind : std::uint8_t {
    Id,         ///< An anchor.
    Path,       ///< Child indices from the scope down, such as "2.0.5".
    Text,       ///< A `TextQuote` in its text form.
    Rect,       ///< Carried along, but resolved nowhere.
    At,         ///< Likewise.
    SourceRaw,  ///< The source view; it has no value.
    SourceXml,  ///< The XML source view; it has no value.
    Gallery,    ///< The gallery of images; it has no value.
    Item,       ///< One image of a gallery, counted from 1.
    Line,       ///< A line or a range of lines, such as "3-5".
};

/// One step of a locator.
struct Selector {
    SelectorKind kind = SelectorKind::Id;
    std::string value{};  ///< Decoded, except for a `Text` selector.

    bool operator==(const Selector&) const = default;
};

struct Locator {
    std::string page{};               ///< Exactly as written.
    std::vector<Selector> cuts{};     ///< Outermost first.
    std::optional<Selector> point{};  ///< The place inside the cut view.

    bool operator==(const Locator&) const = default;
};

/// Reads any text: what is no selector stays in the page, and a fragment that is none is an `Id`.
Locator parse_locator(std::string_view text);

std::string format_locator(const Locator& locator);

/// Goes one level up: drops the point, or else turns the last cut into the point. False at the bare page.
bool locator_up(Locator& locator);

/// Whether a byte of a selector's value is written as it is, without a percent escape.
bool stands_in_selector(char c);

}  // namespace quorvel
