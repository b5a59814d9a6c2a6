#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/input/touch_state.h"
#include "app/shell/edit_start.h"
#include "app/shell/ids.h"
#include "document/node.h"
#include "document/node_table.h"
#include "layout/handles.h"
#include "ui/core/system_cursor.h"

struct SDL_Cursor;

namespace quorvel::app {

/// The view in which the hover record was found, as it stood then. While the pointer rests, the view may
/// scroll or be laid out anew, and then something else lies under it.
struct HoverGround {
    int view = kNoView;
    BufferId buffer = kNoBuffer;
    double scroll_y = 0;
    std::uint64_t layout = 0;  ///< The generation of its layout.

    bool operator==(const HoverGround&) const = default;
};

/// What lies under the pointer. Each `_view` names the view in which the thing was found.
struct HoverState {
    std::string link_href;
    std::string link_rel;
    std::string link_preview;  ///< The text that a link within the document names.
    /// A link to a place within the document ("#" and a name) that names none of its places, which a press
    /// does not follow.
    bool link_names_nothing = false;
    bool link_cite = false;
    bool link_in_footnotes = false;
    NodeId link_node = kNoNode;
    std::uint32_t link_span = 0;
    std::uint32_t link_offset = 0;  ///< The link's `LinkHit::target`.
    int link_view = kNoView;
    /// What the status line says of the link, made once for each link the pointer meets: the address may
    /// be as long as the document.
    std::string link_status;

    std::string time_stamp;

    NodeId stretch_node = kNoNode;
    int stretch_view = kNoView;
    NodeId fold_node = kNoNode;  ///< Of a fold marker other than a stretch's.
    int fold_view = kNoView;

    NodeId image = kNoNode;
    int image_view = kNoView;
    bool image_handle = false;
    bool image_thumb = false;

    bool column_border = false;
    int column_view = kNoView;
    NodeId task_node = kNoNode;
    int task_view = kNoView;
    NodeId handle_block = kNoNode;
    int handle_view = kNoView;

    NodeId include_node = kNoNode;
    int include_view = kNoView;
    std::string include_src;

    std::string bookmark_key;
    int bookmark_view = kNoView;
    std::string annotation_key;
    int annotation_view = kNoView;
    int quote = -1;  ///< Among the quote links of the view's buffer.
    int quote_view = kNoView;

    bool reader_notice = false;

    HoverGround ground;

    bool operator==(const HoverState&) const = default;
};

/// A press on a quoted passage, which counts as a click only if it is released in place.
struct QuotePress {
    int link = -1;
    int view = kNoView;
    BufferId buffer = kNoBuffer;
    int x = 0;
    int y = 0;
};

/// What a left press has taken hold of in the views, until its release.
struct PointerDrags {
    bool drag_select = false;  ///< A selection is being dragged out.
    bool overview_drag = false;

    bool divider_drag = false;
    int divider_grab = 0;  ///< From the divider's near edge to the pointer, at the press.

    bool pane_thumb_drag = false;
    int pane_thumb_slot = kNoView;
    float pane_thumb_grab = 0;  ///< From the top of the thumb to the pointer, at the press.

    bool image_drag = false;
    NodeId image_node = kNoNode;
    float image_start_x = 0;
    float image_start_w = 1;
    float image_start_scale = 1;

    bool block_drag = false;
    NodeId block_node = kNoNode;
    NodeId drop_target = kNoNode;
    bool drop_before = false;
    double drop_y = -1;  ///< Of the marker, in the document; negative for none.

    bool column_drag = false;
    NodeId column_left = kNoNode;
    NodeId column_right = kNoNode;
    float column_start_x = 0;
    float column_span_w = 1;  ///< Of both columns together.
    float column_left_weight = 1;
    float column_right_weight = 1;
    /// The weights that the columns were measured to have at the press, which the table takes once the
    /// border moves; none where it had weights already.
    std::vector<CellWeight> column_seeds;
    bool column_seeded = false;

    /// The state before a drag that changes the document, whose undo step is taken when it ends.
    std::optional<DragEdit> drag_edit;

    QuotePress quote_press;

    bool dragging() const
    {
        return drag_select || overview_drag || divider_drag || pane_thumb_drag || image_drag || block_drag ||
               column_drag;
    }
};

struct CursorCloser {
    void operator()(SDL_Cursor* cursor) const;
};

/// Where the pointer counts as being once it has left the window.
inline constexpr float kPointerGone = -100000;

/// What the latest link within a document that the pointer met names, so that moving along the link does
/// not look its target up again in a long page. Equal stamps mean equal documents, edits and all.
struct LinkPreviewMemo {
    Stamp stamp = 0;
    std::string href;
    std::string preview;
    bool names_nothing = false;
};

/// The kind of the latest link address that the status line named, which only a new address asks again.
struct LinkKindMemo {
    std::string href;
    std::string_view label;
    bool opens_outside = false;
};

struct PointerState : PointerDrags {
    float pointer_x = kPointerGone;
    float pointer_y = kPointerGone;
    bool pointer_outside = false;
    HoverState hover;
    LinkPreviewMemo link_preview;
    LinkKindMemo link_kind;

    /// The last press that placed a caret, and how many came in quick succession.
    Ticks last_click_tick = 0;
    float last_click_x = 0;
    float last_click_y = 0;
    int click_count = 0;

    TouchState touch;

    std::array<std::unique_ptr<SDL_Cursor, CursorCloser>, kSystemCursorCount> cursors;
};

/// The caret shows for the first part of each period.
inline constexpr Ticks kBlinkPeriodMs = 1000;
inline constexpr Ticks kBlinkShownMs = 600;

struct BlinkState {
    Ticks blink_start = 0;
};

}  // namespace quorvel::app
