#pragma once

#include <optional>
#include <string>

#include "layout/engine/pass.h"

namespace quorvel::flow {

/// The thumbnail sizes in which remote pictures are shown.
inline constexpr int kInlineThumbSize = 512;
inline constexpr int kBlockThumbSize = 1024;

/// The tallest that a picture block gets.
inline constexpr double kMaxPictureHeight = 480;

struct Size {
    double w = 0;
    double h = 0;
};

/// The size in pixels of a local picture, which is decoded if need be, or of its placeholder while its
/// file has not answered.
std::optional<Size> local_picture_size(Pass& pass, const std::string& src);

/// A picture's own size as the image cache answered it.
struct AnsweredSize {
    std::optional<Size> own;  ///< Nothing where its file tells none, as a missing one.
};

/// What `local_picture_size` tells of a picture whose file the image cache has answered for and is not
/// reading now, found with one look-up and asking for nothing; nothing where it has not answered.
std::optional<AnsweredSize> answered_picture_size(Pass& pass, const std::string& src);

/// The size in pixels of a thumbnail, if it has been loaded.
std::optional<Size> thumbnail_size(Pass& pass, const std::string& src, int thumb);

/// The size at which a remote picture is shown within `room`, or of its placeholder; nothing if it failed.
std::optional<Size> fit_remote_picture(Pass& pass, const std::string& src, int thumb, Size room);

/// The size at which an image block with a local source is shown; nothing if it cannot be read.
std::optional<Size> fit_local_picture(Pass& pass, const NodeView& image, double max_width);

/// `fit_remote_picture` or `fit_local_picture`, whichever an image block calls for.
std::optional<Size> fit_block_picture(Pass& pass, const NodeView& image, double max_width);

/// The node itself or its first child that is an image with a source; null when there is none.
std::optional<NodeView> picture_of(const Document& doc, const NodeView& block);

/// Records a picture, and answers it for further settings.
PositionedImage& add_picture(Pass& pass, const LayoutBox& box, const SharedString& src);

}  // namespace quorvel::flow
