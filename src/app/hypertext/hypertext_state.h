#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "app/views/left_place.h"
#include "document/anchor_index.h"
#include "document/caret.h"
#include "document/document.h"
#include "layout/height_hints.h"
#include "layout/layout_result.h"

namespace quorvel::app {

/// A page as the history of the split remembers it.
struct SplitHistoryEntry {
    std::string path;
    std::string href;       ///< The link that led to it, if one did.
    NodeId node = kNoNode;  ///< What that link aimed at.
    Selection selection;
    double scroll = 0;
    LeftPlace left;
};

/// A page of the left tile, with the pages that were opened from it in the right one.
struct SplitHistoryLevel {
    SplitHistoryEntry source;
    std::vector<SplitHistoryEntry> pages;  ///< Oldest first.
    int current = -1;
};

/// The link in the left tile whose target the right tile shows.
struct SplitTrail {
    std::string href;
    std::string source;
    std::string page;  ///< Empty until that page has settled.
    NodeId node = kNoNode;
};

struct SplitHistoryState {
    SplitTrail split_trail;
    std::vector<SplitHistoryLevel> split_levels;  ///< Oldest first.
    int split_level = -1;
    std::uint64_t split_serial = 0;                ///< Rises with each page noted.
    std::string split_pending_href;                ///< The link being followed into the right tile.
    std::array<bool, kTileCount> split_restore{};  ///< A saved position waits for the tile's page.
};

/// The preview, in the right tile, of the link under the pointer.
struct LinkPreviewState {
    bool preview_active = false;
    std::string split_shown_href;
    std::string preview_hover_href;
    Ticks preview_hover_since = 0;
    Ticks preview_leave_since = 0;  ///< 0 while the pointer has not left.
    std::string preview_fetch_address;
    std::string preview_tried_href;        ///< The hovered link whose page was fetched, to try it only once.
    BufferId preview_scratch = kNoBuffer;  ///< Holds previewed documents that no other buffer does.
    BufferId preview_buffer = kNoBuffer;
    /// What the right tile showed before.
    BufferId preview_saved_buffer = kNoBuffer;
    Selection preview_saved_selection;
    double preview_saved_scroll = 0;
};

/// What the Context window says about the link, quote or picture under the pointer.
struct ContextPanel {
    std::string title;
    std::string subtitle;
    std::string text;
    std::string note;
    /// Where `text` is the text of a node: the state of its document and the node, so that the text, which of
    /// a thread's first message holds the whole thread, is read again only when either changes. Whatever
    /// else writes `text` forgets them.
    Stamp text_stamp = 0;
    NodeId text_node = kNoNode;

    bool quote_shown = false;
    int quote_view = kNoView;
    int quote_link = -1;
    NodeId quote_message = kNoNode;  ///< Whose quote it is.
    bool quote_to_source = false;

    bool has_doc = false;
    std::string key;  ///< Names what `doc` shows, so that it is not built twice.
    std::string image_src;
    std::string image_base;
    std::string loading;     ///< The address being fetched.
    std::string fetched;     ///< The address fetched for what is hovered now, which is not fetched again.
    std::string hover_seen;  ///< What was under the pointer in the last frame.
    std::string failed;      ///< A page that could not be fetched, whose error stays shown.
    Document doc;
    /// Of the band around the window's scroll alone; what lies outside it is stepped over on `hints`.
    LayoutResult layout;
    /// Of `doc`'s blocks as they were last measured, kept while the panel shows states of one buffer's
    /// document, so that a preview of it made again after an edit measures only what the edit changed.
    HeightHints hints;
    BufferId hints_buffer = kNoBuffer;  ///< The buffer whose documents `hints` measured; none for others.
    bool relayout = false;
    NodeId focus_node = kNoNode;       ///< To bring into view at the next layout.
    NodeId focus_requested = kNoNode;  ///< What `focus_node` was last set to, which the layout does not keep.
    /// Where the band is first laid out to find `focus_node`: where the window stood on it before, as it
    /// stands again on a state of the same document after an edit. None where the layout shown is of a
    /// state of the same document, whose box of the node, stepped over or laid out, tells where it lies.
    std::optional<double> focus_band = 0;
    AnchorIndex anchors;  ///< For the fragments of the pages it previews that no view shows.
    NodeId footnote = kNoNode;
    NodeId message_node = kNoNode;
    std::string base;  ///< What the links of `doc` resolve against.
    Selection selection;
    bool selecting = false;
};

}  // namespace quorvel::app
