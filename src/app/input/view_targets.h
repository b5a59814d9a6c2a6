#pragma once

#include <optional>

#include "document/document.h"
#include "layout/hit_tests.h"
#include "layout/layout_result.h"

namespace quorvel::app {

struct App;
struct Pane;

// What a point of a view is on. Presses and hovering ask the same questions, so that they agree.

/// A point of the window, as one view sees it.
struct ViewPoint {
    ViewPoint(App& app, int slot, int point_x, int point_y);

    int view;
    Pane& pane;
    const LayoutResult& layout;
    double window_x;
    double x;      ///< From the left of the view.
    double y;      ///< From its top.
    double doc_y;  ///< From the top of the document.

    /// Whether the point lies in the rows of a box, or in the box. Edges count.
    template <typename Box>
    bool level_with(const Box& box) const
    {
        return doc_y >= box.y && doc_y <= box.y + box.h;
    }
    template <typename Box>
    bool inside(const Box& box) const
    {
        return level_with(box) && x >= box.x && x <= box.x + box.w;
    }
};

std::optional<Caret> caret_under(const ViewPoint& at);
/// Where a click puts the caret, which may be in a block that shows no text, such as an empty cell.
std::optional<Caret> click_caret_under(const Document& doc, const ViewPoint& at);
std::optional<LinkHit> link_under(const Document& doc, const ViewPoint& at);
bool on_reader_notice(const ViewPoint& at);

/// Whether a picture is a block of its own, and not part of a text or the frame of a page.
bool is_block_image(const PositionedImage& image);
bool on_resize_handle(const PositionedImage& image, const ViewPoint& at);

/// The border between two columns that is no further away than `reach`, or null.
const ColumnHandle* column_border_under(const ViewPoint& at, double reach);

/// The block whose drag handle, the list item whose task box, and the inclusion under the point, if any.
NodeId block_handle_under(const Document& doc, const ViewPoint& at);
NodeId task_box_under(const Document& doc, const ViewPoint& at);
NodeId include_under(const Document& doc, const ViewPoint& at);

/// Whether a block only arranges others, so that nothing can be dropped beside it.
bool only_arranges(NodeKind kind);

}  // namespace quorvel::app
