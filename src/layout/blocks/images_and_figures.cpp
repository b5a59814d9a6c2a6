/*
 * Places images, figures, captions and whole pages, and hands their boxes and pictures to the
 * pass's output. An image or figure of the flow first tries to float, then to join a row of
 * pictures, and at last stands alone. A float answers the y it was given, so the text after it
 * starts beside it. Figures lay out their children with flags set in the scope, and layout_image
 * and layout_caption read these to choose their place and alignment.
 */
#include <algorithm>
#include <optional>

#include "layout/blocks/blocks.h"
#include "layout/blocks/figure_rows.h"
#include "layout/engine/pictures.h"
#include "layout/text/paragraph.h"
#include "typeset/images/remote_images.h"

namespace quorvel::flow {
namespace {

constexpr double kMaxFloatEm = 20;
constexpr double kPlaceholderHeight = 120;
constexpr double kSpaceAfterImage = 14;
constexpr double kCaptionPadding = 4;

/// A floated figure hugs its picture unless that is scaled down on purpose.
constexpr double kFullScale = 0.99;

// At most 20 ems, and less where the column allows a float less.
double picture_float_width(const Pass& pass, Column column)
{
    return std::min(kMaxFloatEm * pass.em(), max_float_width(column));
}

/// How the pictures and captions inside a figure are aligned.
BlockAlign figure_content_align(const Pass& pass)
{
    // Centring needs both a row of figures and a style that asks for it; elsewhere the content
    // keeps to the start.
    const bool centred =
        pass.scope.in_figure_row && pass.style(BlockRole::Figure).align == BlockAlign::Center;
    return centred ? BlockAlign::Center : BlockAlign::Start;
}

// Puts one picture into a band and answers the y below it, with the space after it included.
double place_image(Pass& pass, const NodeView& image, BlockAlign align, Column band, double y)
{
    const bool remote = is_remote_image(image.src());
    const auto fitted = fit_block_picture(pass, image, band.width);
    // A remote picture that has no size yet gets a box of no height and no space after it, whereas
    // a local one gets a placeholder as wide as the band.
    if (!fitted && remote)
        return pass.add_box(image.id, band, y, y);

    const Size size = fitted.value_or(Size{band.width, kPlaceholderHeight});
    const double slack = std::max(band.width - size.w, 0.0);
    // A picture 400 wide in a band of 600 has a slack of 200: it shifts by 0 at the start, 100 in
    // the centre and 200 at the end. One wider than the band has no slack and starts at its left
    // edge.
    const double shift = align == BlockAlign::Start ? 0 : align == BlockAlign::Center ? slack / 2 : slack;
    const LayoutBox box{image.id, band.x + shift, y, size.w, size.h};
    add_picture(pass, box, image.src()).thumb = remote ? kBlockThumbSize : 0;
    // Pushed last, because try_float_image reads the newest box to learn where the picture came to
    // stand.
    pass.out->boxes.push_back(box);
    return y + size.h + (remote ? pass.scaled(kSpaceAfterImage) : kSpaceAfterImage);
}

bool try_float_image(Pass& pass, const NodeView& image, Column column, double y)
{
    const FloatSide side = side_named(image.float_side());
    const double width = picture_float_width(pass, column);
    // Refuses before anything is placed, so the caller can go on to lay the image out in the flow.
    if (side == FloatSide::None || width < kMinFloatEm * pass.em() ||
        !leaves_room_for_text(column, width, pass.em()))
        return false;
    const Column band = float_column(column, side, width);
    // May lie below y where earlier floats take up the band.
    const double top = pass.floats.free_top(band, y);
    const double bottom =
        place_image(pass, image, side == FloatSide::Right ? BlockAlign::End : BlockAlign::Start, band, top);
    // Text has to keep clear of the picture itself, not of the whole band: a picture 200 wide in a
    // band of 320 takes only its 200. One with no height takes no room among the floats, yet
    // counts as placed.
    if (const LayoutBox& placed = pass.out->boxes.back(); bottom > top)
        pass.floats.add(side, {placed.x, placed.w}, top, bottom, pass.em());
    return true;
}

// With a widest float of 320, a picture that fits at 200 gives a figure 200 wide. The figure stays
// at 320 if it has no picture, if a local picture is scaled below 0.99, or if a remote one has no
// thumbnail size yet.
double figure_float_width(Pass& pass, const NodeView& figure, Column column)
{
    const double widest = picture_float_width(pass, column);
    const std::optional<NodeView> image = picture_of(pass.doc, figure);
    if (!image)
        return widest;
    const bool hugs = is_remote_image(image->src())
                          ? thumbnail_size(pass, image->src(), kBlockThumbSize).has_value()
                          : image->scale() >= kFullScale;
    const auto size = hugs ? fit_block_picture(pass, *image, widest) : std::nullopt;
    return size ? std::min(widest, size->w) : widest;
}

double place_figure(Pass& pass, const NodeView& figure, Column column, double y)
{
    const double top = y + pass.space_before(BlockRole::Figure);
    const ScopeGuard guard(pass);
    // Makes layout_image place the pictures directly in the figure's column, where they neither
    // float nor join a row themselves.
    pass.scope.in_figure = true;
    y = layout_each(pass, figure.children, column, top);
    return pass.add_box(figure.id, column, top, y + pass.space_after(BlockRole::Figure));
}

bool try_float_figure(Pass& pass, const NodeView& figure, FloatSide side, Column column, double y)
{
    const double width = figure_float_width(pass, figure, column);
    if (width <= 0 || !leaves_room_for_text(column, width, pass.em()))
        return false;
    const Column own = float_column(column, side, width);
    const double top = pass.floats.free_top(own, y);
    const ScopeGuard guard(pass);
    // Keeps a figure nested in this one from floating in its turn.
    pass.scope.in_floated_figure = true;
    if (const double bottom = place_figure(pass, figure, own, top); bottom > top)
        pass.floats.add(side, own, top, bottom, pass.em());
    return true;
}

}  // namespace

double layout_image(Pass& pass, const NodeView& node, Column column, double y)
{
    if (pass.scope.in_figure || pass.scope.in_margin)
        return place_image(pass, node, figure_content_align(pass), column, y);
    if (try_float_image(pass, node, column, y))
        return y;
    const bool wanted_to_float = !node.float_side().empty();
    // An image that names a side but finds no room there goes below the floats and may use the
    // whole column.
    if (wanted_to_float)
        y = pass.floats.clear(column, y);
    if (const auto bottom = layout_figure_row(pass, node, column, y))
        return *bottom;
    // With a column of 800 and an image fraction of 0.75, each side gives up 800 * 0.25 / 2 = 100,
    // which leaves 600.
    const double margin = wanted_to_float ? 0 : column.width * (1 - pass.settings.image_fraction) / 2;
    return place_image(pass, node, BlockAlign::Center, column.inset(margin), y);
}

double layout_figure(Pass& pass, const NodeView& node, Column column, double y)
{
    const FloatSide side = side_named(node.float_side());
    if (side != FloatSide::None && !pass.scope.in_floated_figure && !pass.scope.in_margin) {
        if (try_float_figure(pass, node, side, column, y))
            return y;
        // Reached only when the float was refused; the figure then needs the full column, below
        // the floats.
        y = pass.floats.clear(column, y);
    }
    if (const auto bottom = layout_figure_row(pass, node, column, y))
        return *bottom;
    return place_figure(pass, node, column, y);
}

double layout_caption(Pass& pass, const NodeView& node, Column column, double y)
{
    constexpr BlockRole role = BlockRole::Caption;
    const double top = y + pass.space_before(role);
    const ScopeGuard guard(pass);
    // Lines up the caption with the pictures of its figure, since both take their alignment from
    // figure_content_align.
    pass.scope.line_align = figure_content_align(pass);
    y = layout_role_text(pass, node, role, column.inset(pass.indent(role) + kCaptionPadding), top);
    return pass.add_box(node.id, column, top, y + pass.space_after(role));
}

double layout_page(Pass& pass, const NodeView& node, Column column, double y)
{
    // Leaves out a page without a usable size, which also keeps a zero width out of the division
    // below.
    if (node.width() < 1 || node.height() < 1)
        return y;
    // The page fills the column below the floats and keeps its proportions: one of 600 by 800 in a
    // column of 300 becomes 400 high.
    const LayoutBox frame{node.id, column.x, pass.floats.clear(column, y), column.width,
                          column.width * node.height() / node.width()};
    PositionedImage& image = add_picture(pass, frame, node.src());
    image.page_width = node.width();
    image.page_height = node.height();
    pass.out->boxes.push_back(frame);
    return frame.y + frame.h + pass.space_after(BlockRole::Page);
}

}  // namespace quorvel::flow
