#pragma once

#include <string>

#include "app/shell/ids.h"
#include "document/caret.h"

namespace quorvel::app {

// What the history of the split and the following of links into it both do to the tiles.

struct App;
struct SplitHistoryEntry;
struct SplitHistoryLevel;

const std::string& tile_path(App& app, int view);

/// Shows a buffer in a view at a reading position, without recording a navigation.
void set_pane_view(App& app, int view, BufferId buffer, Selection selection, double scroll);

/// Shows the page of one view in a tile as well, at the text at its top.
void carry_page(App& app, int from, int to);

/// Carries a page from one tile to the other. The page that it displaces goes the other way if it can.
void move_page(App& app, int from, int to);

/// Keeps the text at the top of a tile in the history of the split, as the tile is about to show another
/// page, if the history holds the page that it shows.
void remember_tile_place(App& app, int view);
/// Does so for both tiles, before they change pages.
void remember_tile_places(App& app);

/// Brings a tile back to the place that the history keeps for its page, once the tile shows that page.
void return_to_tile_place(App& app, int view, const SplitHistoryEntry& entry);

/// Null when there is none.
SplitHistoryLevel* current_split_level(App& app);
SplitHistoryEntry* current_split_page(App& app);

/// Makes the pages of the two tiles the first level of an empty history.
void seed_history(App& app);

enum class Repeat { Skip, Note };

/// Adds a page of the right tile, or a level for one of the left tile, and drops what lay ahead.
void note_page(App& app, int view, std::string path, Repeat repeat);

}  // namespace quorvel::app
