#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/shell/ids.h"
#include "document/caret.h"

namespace quorvel::app {

// A page that a view leaves keeps the text at the view's top, for when it is shown again at another width.

struct App;
struct Pane;
struct ViewAnchor;

/// The text at the top of a view as it was left for another tab, another page or the other tile. It finds
/// the place again when the page comes back at another width or zoom, where the scroll offset alone would
/// show other text.
struct LeftPlace {
    Caret caret;
    double offset = 0;  ///< Of its line, below the top of the view.
    double scroll = 0;  ///< The record's scroll then: once that has moved on, so has the reader.
    /// Of the caret's node: a page read again holds the same node under the same id only while its text is
    /// as it was. 0 when there was no such text.
    std::uint64_t text = 0;
};

/// Where a view left a page that its history holds no entry for, as a new document that has no address yet
/// leaves it: its buffer keeps it.
struct UnrecordedPlace {
    Selection selection;
    double scroll = 0;
    LeftPlace left;
};

/// Where a tile left a page for another tab. The tab's history keeps the place of the tile that showed the
/// page last, which may be the other one, as while it goes on showing the page; so each tile keeps its own.
struct TileLeftPlace {
    BufferId buffer = kNoBuffer;
    std::string address;  ///< Of the page then, which must still be the one shown; empty for a new document.
    Selection selection;
    double scroll = 0;
    LeftPlace left;
};

/// Takes it as the view leaves its page, whose record keeps `scroll` as its scroll offset. A view that the
/// changes of size or zoom since the reader last moved it kept at a place leaves that place, not the text
/// that has come to its top.
LeftPlace leave_place(App& app, Pane& pane, double scroll);

/// Brings the view back to that text, at whatever width or zoom it now has, and keeps it there through the
/// changes that follow while the reader does not move it; nothing once the record's scroll offset is no
/// longer `left.scroll`, or that text is no longer there.
void return_to_left_place(App& app, Pane& pane, const LeftPlace& left, double scroll);

/// Notes where a tile leaves its page for another tab, in place of where it left that page before.
void keep_tile_place(App& app, int view);

/// Where the tile left the page that it shows again, while the tab still shows the page it left there;
/// forgotten once taken.
std::optional<TileLeftPlace> take_tile_place(App& app, int view);

}  // namespace quorvel::app
