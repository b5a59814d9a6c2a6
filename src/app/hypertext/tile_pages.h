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
void set_pane_view(App& app, int view, BufferId buffer, Selection selection, float scroll);

/// Carries a page from one tile to the other. The page that it displaces goes the other way if it can.
void move_page(App& app, int from, int to);

/// Null when there is none.
SplitHistoryLevel* current_split_level(App& app);
SplitHistoryEntry* current_split_page(App& app);

/// Makes the pages of the two tiles the first level of an empty history.
void seed_history(App& app);

enum class Repeat { Skip, Note };

/// Adds a page of the right tile, or a level for one of the left tile, and drops what lay ahead.
void note_page(App& app, int view, std::string path, Repeat repeat);

}  // namespace quorvel::app
