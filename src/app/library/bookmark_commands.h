#pragma once

#include <string>

#include "store/bookmark_line.h"

// Each change is stored at once, and reported in the status line.

namespace quorvel::app {

struct App;

/// The bookmark of an address, or null. Valid until the bookmarks change.
const Bookmark* find_bookmark(const App& app, const std::string& address);
bool is_bookmarked(const App& app, const std::string& address);

struct BookmarkAnswers;

/// What the chrome asks of the bookmarks on every frame, for their current generation.
BookmarkAnswers& bookmark_answers(const App& app);

void add_bookmark(App& app, Bookmark bookmark);
void remove_bookmark(App& app, const std::string& address);
void move_bookmark(App& app, const std::string& address, const std::string& folder);
void retitle_bookmark(App& app, const std::string& address, const std::string& title);

void create_bookmark_folder(App& app, const std::string& path);

/// Moves or renames a folder with everything in it.
void move_bookmark_folder(App& app, const std::string& from, const std::string& to);

/// Removes a folder, whose contents move up one level.
void remove_bookmark_folder(App& app, const std::string& path);

/// Takes in the lists of the reading that the start began, once they are read; each frame asks.
void take_read_bookmarks(App& app);

/// Waits for the lists of the reading that the start began, unless the program is asked to end meanwhile,
/// as whatever changes the lists or shows them whole must.
void await_read_bookmarks(App& app);

/// Hands the lists, which their file holds as they are, to the end of the process, which gives their memory
/// back whole rather than string by string; a later end in the same process lets go of them.
void leave_bookmarks_to_the_end(App& app);

/// Tells the snapshot store which snapshots the bookmarks keep from being pruned.
void sync_bookmark_pins(App& app);

/// Once a second, reloads what another running copy of the program has changed.
void poll_shared_state(App& app);

}  // namespace quorvel::app
