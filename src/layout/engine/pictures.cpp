/*
 * Finds how large a picture is to be set and records it in the pass's result. Remote pictures are
 * sized from thumbnails and local ones from their measured files, both through the pass's image
 * cache. A picture still awaited gets a placeholder's room, and where the cache was asked the
 * pass's `unsettled` count rises, so that the height is not remembered. An empty result means
 * there is no picture to make room for.
 */
#include "layout/engine/pictures.h"

#include <algorithm>
#include <optional>

#include "typeset/images/image_cache.h"
#include "typeset/images/remote_images.h"

namespace quorvel::flow {
namespace {

constexpr Size kRemotePlaceholder{320, 180};

/// An image's scale counts only above this.
constexpr double kLeastScale = 0.05;

// Both sides of a size given here are at least 1, so the fitting functions can divide by them.
std::optional<Size> size_of(const Image& image)
{
    if (!image.ok || image.width < 1 || image.height < 1)
        return std::nullopt;
    return Size{static_cast<double>(image.width), static_cast<double>(image.height)};
}

Image thumbnail(Pass& pass, const std::string& src, int thumb)
{
    // Without a cache the picture counts as awaited, yet `unsettled` stays as it is.
    if (!pass.images)
        return {.pending = true};
    Image image = pass.images->thumb_info(src, pass.request.base_path, thumb);
    pass.unsettled += image.pending;
    return image;
}

Size operator*(Size size, double factor)
{
    return {size.w * factor, size.h * factor};
}

bool has_source(const NodeView& node)
{
    return node.kind == NodeKind::Image && !node.src().empty();
}

}  // namespace

std::optional<Size> local_picture_size(Pass& pass, const std::string& src)
{
    if (!pass.images || src.empty())
        return std::nullopt;
    const Image& image = *pass.images->measure(src, pass.request.base_path);
    // A file that has not answered yet is given the room of a remote picture on its way, until it does.
    if (image.pending && !image.ok) {
        ++pass.unsettled;
        return kRemotePlaceholder;
    }
    return size_of(image);
}

// Tells two kinds of nothing apart: an empty result means no answer yet, while an answer holding
// no size means the file has none to use. It leaves `unsettled` alone and gives no placeholder.
std::optional<AnsweredSize> answered_picture_size(Pass& pass, const std::string& src)
{
    if (!pass.images || src.empty())
        return std::nullopt;
    const Image* image = pass.images->measured(src, pass.request.base_path);
    if (!image || (image->pending && !image->ok))
        return std::nullopt;
    return AnsweredSize{size_of(*image)};
}

std::optional<Size> thumbnail_size(Pass& pass, const std::string& src, int thumb)
{
    return src.empty() ? std::nullopt : size_of(thumbnail(pass, src, thumb));
}

std::optional<Size> fit_remote_picture(Pass& pass, const std::string& src, int thumb, Size room)
{
    const Image image = thumbnail(pass, src, thumb);
    // At a UI scale of 1, an 800 by 600 picture in a room of 400 by 540 takes the least factor,
    // 0.5, and becomes 400 by 300.
    if (const auto size = size_of(image))
        return *size * std::min({pass.settings.ui_scale, room.w / size->w, room.h / size->h});
    if (!image.ok && !image.pending)
        return std::nullopt;
    // Only the width gives way to the room; the height stays, so a narrow column does not shorten
    // the placeholder.
    return Size{std::min(room.w, pass.scaled(kRemotePlaceholder.w)), pass.scaled(kRemotePlaceholder.h)};
}

std::optional<Size> fit_local_picture(Pass& pass, const NodeView& image, double max_width)
{
    const auto size = local_picture_size(pass, image.src());
    if (!size)
        return std::nullopt;
    const double to_width = max_width / size->w;
    // Without a scale of its own a picture is never enlarged. Its scale multiplies the fitted size
    // and is capped by the width alone: where height does not bind, 1000 by 500 in a width of 500
    // fits at 0.5, a scale of 0.5 makes that 0.25, and a scale of 3 stays at 0.5.
    const double fitted = std::min({1.0, to_width, kMaxPictureHeight / size->h});
    return *size * (image.scale() > kLeastScale ? std::min(fitted * image.scale(), to_width) : fitted);
}

std::optional<Size> fit_block_picture(Pass& pass, const NodeView& image, double max_width)
{
    if (is_remote_image(image.src()))
        return fit_remote_picture(pass, image.src(), kBlockThumbSize,
                                  {max_width, pass.scaled(kMaxPictureHeight)});
    return fit_local_picture(pass, image, max_width);
}

// Looks no deeper than the block's direct children and takes the first image with a source.
std::optional<NodeView> picture_of(const Document& doc, const NodeView& block)
{
    if (block.kind == NodeKind::Image)
        return has_source(block) ? std::optional(block) : std::nullopt;
    const auto child =
        std::ranges::find_if(block.children, [&](NodeId id) { return has_source(doc.get(id)); });
    return child != block.children.end() ? std::optional(doc.get(*child)) : std::nullopt;
}

PositionedImage& add_picture(Pass& pass, const LayoutBox& box, const SharedString& src)
{
    return pass.out->images.emplace_back(
        PositionedImage{box.node, box.x, box.y, box.w, box.h, src, pass.image_base});
}

}  // namespace quorvel::flow
