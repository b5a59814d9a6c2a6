/*
 * Reads a line that holds one image and nothing else into an image node. The line is first split
 * into views without touching the reader; only when all of it fits is the node added, its options
 * applied and the line skipped.
 */
#include <cstddef>
#include <optional>
#include <string_view>

#include "document/node_building.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "markup/dialect/block_reader.h"
#include "markup/dialect/inline_scanner.h"

namespace quorvel {
namespace {

/// Both are exclusive. They are doubles, so that a scale written 0.05, whose float is larger, passes.
constexpr double kMinScale = 0.05;
constexpr double kMaxScale = 10;

/// A line that is "![alt](src){options}" or "[![alt](src)](href){options}", with or without the options.
struct BlockImageLine {
    std::string_view alt;
    std::string_view src;
    std::string_view href;
    std::string_view options;
};

// `[![a](b.png)](c){scale=2}` gives the alt `a`, the src `b.png`, the href `c` and the options
// `scale=2`. The views point into the line.
std::optional<BlockImageLine> block_image_line(std::string_view line)
{
    const bool linked = consume_prefix(line, "[");
    if (!consume_prefix(line, "!["))
        return std::nullopt;

    // The scanner is made after both prefixes are gone, so its positions count from the start of
    // the alt text.
    AddressScanner addresses(line);
    const std::size_t alt_end = line.find("](");
    const auto src = addresses.read(alt_end);
    if (!src)
        return std::nullopt;
    BlockImageLine image{.alt = line.substr(0, alt_end), .src = src->text};
    std::string_view rest = line.substr(src->end);

    if (linked) {
        // The outer link's address begins where the image's own ends. A linked image with an empty
        // address is refused.
        const auto href = addresses.read(src->end);
        if (!href || href->text.empty())
            return std::nullopt;
        image.href = href->text;
        rest = line.substr(href->end);
    }
    if (consume_prefix(rest, "{")) {
        const TextHalves braces = split_once(rest, '}').value_or(TextHalves{});
        image.options = braces.before;
        rest = braces.after;
    }
    // Text after the image means that it is not a block of its own.
    return is_blank(rest) ? std::optional(image) : std::nullopt;
}

// Unknown options and scales out of range are ignored: `scale=10` changes nothing. For an option
// without `float=`, the empty optional equals neither side and the next test runs.
void apply_option(std::string_view option, Node& image)
{
    if (const auto side = strip_prefix(option, "float="); side == "left" || side == "right") {
        image.set_float_side(*side);
    } else if (const auto number = strip_prefix(option, "scale=")) {
        const float scale = leading_float(*number);
        if (scale > kMinScale && scale < kMaxScale)
            image.set_scale(scale);
    }
}

}  // namespace

bool read_block_image(BlockReader& reader)
{
    const auto line = block_image_line(reader.line().content);
    if (!line)
        return false;

    Node& image = reader.add(NodeKind::Image);
    image.set_alt(line->alt);
    image.set_src(line->src);
    // The link is kept as a span without text on the image node.
    if (!line->href.empty())
        image.spans.push_back(inline_link({}, line->href));
    for (const std::string_view option : split_words(line->options))
        apply_option(option, image);
    reader.skip_lines(1);
    return true;
}

}  // namespace quorvel
