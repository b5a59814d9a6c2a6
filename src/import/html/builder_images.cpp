/*
 * Turns an image tag into either a block of its own or a run within text. The image needs an
 * address and, for a clean page, must be neither tiny nor merely decorative; then its size, the
 * options and what is open around it decide between the two. Either path asks for the address of
 * an open link only once the image has a place, because asking also marks that link as showing
 * something.
 */
#include <utility>

#include "document/node_building.h"
#include "foundation/numbers.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "import/html/block_builder.h"
#include "import/html/tag_helpers.h"

namespace quorvel {
namespace {

constexpr int kLargestIcon = 48;
constexpr int kLargestTrackingPixel = 2;

/// In pixels; 0 when it is not given so.
int dimension_attr(std::string_view attrs, std::string_view name)
{
    // A percentage says nothing about pixels, so "50%" gives 0 rather than 50.
    const std::string value = html_attr(attrs, name);
    return contains(value, '%') ? 0 : leading_int(value);
}

bool is_given_and_at_most(int pixels, int limit)
{
    return pixels > 0 && pixels <= limit;
}

bool is_invisible_along(std::string_view attrs, std::string_view dimension)
{
    // A written 0 is compared as text, since the number 0 also stands for a size that is not
    // given.
    return is_given_and_at_most(dimension_attr(attrs, dimension), kLargestTrackingPixel) ||
           html_attr(attrs, dimension) == "0";
}

bool is_invisible(std::string_view attrs)
{
    return is_invisible_along(attrs, "width") || is_invisible_along(attrs, "height");
}

bool is_decorative(std::string_view attrs)
{
    const auto alt = find_attr(attrs, "alt");
    return alt && alt->empty();
}

bool is_icon(const InlineSpan& image)
{
    // One small side is enough: 48 by 600 is an icon, while an image without any size is not.
    return is_given_and_at_most(image.width, kLargestIcon) ||
           is_given_and_at_most(image.height, kLargestIcon);
}

InlineSpan placeholder_for(const InlineSpan& image)
{
    // Leads to the image itself, not to the link around it; an `alt` of "Map" reads "[image:
    // Map]".
    return inline_link(image.alt().empty() ? "[image]" : "[image: " + image.alt() + "]", image.src());
}

}  // namespace

void Builder::add_image(std::string_view attrs)
{
    const std::string address = html_img_src(attrs);
    if (address.empty())
        return;
    if (options_.clean_page && (is_invisible(attrs) || (is_decorative(attrs) && !top_index("figure"))))
        return;

    InlineSpan image =
        inline_image(resolve_url(options_.base_url, address), html_to_plain(html_attr(attrs, "alt")),
                     dimension_attr(attrs, "width"), dimension_attr(attrs, "height"));
    // An image that cannot be shown goes inline even where a block would fit, since only that path
    // writes a placeholder.
    if (can_show(image) && !is_icon(image) && can_take_image_block())
        add_image_block(image);
    else
        add_inline_image(std::move(image));
}

bool Builder::can_show(const InlineSpan& image) const
{
    return options_.show_images && !image.src().starts_with("data:");
}

bool Builder::can_take_image_block() const
{
    const NodeKind around = doc_.get(container()).kind;
    // An open link keeps the image inline, except within a figure.
    return text_frame_node() == kNoNode && (links_.empty() || top_index("figure")) &&
           around != NodeKind::Table && around != NodeKind::Row && around != NodeKind::List;
}

void Builder::add_image_block(const InlineSpan& image)
{
    Node& block = doc_.edit(create_block(NodeKind::Image));
    block.set_src(image.src());
    block.set_alt(image.alt());
    // The block keeps its link as a run without text.
    if (const SharedString href = link_around_image(); !href.empty())
        block.spans.push_back(inline_link("", href));
    take_pending_id(block.id);
}

void Builder::add_inline_image(InlineSpan image)
{
    const NodeId node = ensure_target();
    if (node == kNoNode)
        return;
    image.set_href(link_around_image());
    if (can_show(image))
        doc_.append_span(node, std::move(image));
    else
        push_text(node, placeholder_for(image));
}

SharedString Builder::link_around_image()
{
    if (links_.empty())
        return {};
    links_.back().visible_text = true;
    return links_.back().href;
}

}  // namespace quorvel
