/*
 * Carries the hover-help texts for moving about: history, bookmarks, subscriptions, the tool bar
 * and its fields, and the tab strip. One constant table holds them, and the function at the end
 * exposes it as a span that callers walk to find a row. Both the table and the span are read-only,
 * and no call has to come before another.
 */
#include "ui/core/help/topic_tables.h"

namespace quorvel::help {
namespace {

// Where one text suits two elements, their keys share a row, as in "back|tb_back". Where the texts
// differ, they have rows of their own: "tb_reload" is here with its note on Shift+click, while
// "reload" is in file_topics.cpp. The split button's shortcut needs four backslashes in the
// source: C++ turns them into two, and Markdown shows those two as one, giving Ctrl+\. With only
// two in the source, the single one left would escape the asterisk after it and spoil the bold.
constexpr UiHelpTopic kTopics[] = {
    {"back|tb_back", "Back",
     "Goes to the page before this one. **Alt+Left**. Right-click the button for a list."},
    {"forward|tb_fwd", "Forward",
     "Returns to the page you came back from. **Alt+Right**. Right-click the button for a list."},
    {"up|tb_up", "Up", "Goes to the folder or page above this one. **Alt+Up** on a locked page."},
    {"home|tb_home", "Home", "Goes to the home page. **Alt+Home**."},
    {"definition", "Definition", "In source code, goes to where the name at the caret is defined. **F12**."},
    {"previous page in site|next page in site", "Previous or next page in site",
     "Goes to the neighbouring page of the site. **Alt+Page Up** and **Alt+Page Down**."},
    {"search bar", "Search bar", "Shows a search field beside the address. **Ctrl+K**."},
    {"show history", "Show history", "Opens the panel with the pages you have been to. **Ctrl+Shift+H**."},
    {"bookmark this page", "Bookmark this page",
     "Saves the address of the page among the bookmarks. **Ctrl+Shift+B**."},
    {"bookmark selection", "Bookmark selection",
     "Saves a bookmark that leads back to the selected passage. **Ctrl+Shift+B**."},
    {"bookmark reading position", "Bookmark reading position",
     "Saves a bookmark that leads back to where you are in the page."},
    {"show bookmarks", "Show bookmarks",
     "Opens the panel in which bookmarks are renamed and sorted into folders."},
    {"remove bookmark|remove page bookmark", "Remove bookmark",
     "Forgets the bookmark. The page itself is not touched."},
    {"go to bookmark", "Go to bookmark", "Opens the page at the bookmarked place."},
    {"subscribe|subscribe to current page", "Subscribe",
     "Watches the page or feed for new items, which *Subscriptions* then lists."},
    {"show subscriptions", "Show subscriptions",
     "Opens the panel with the watched pages and their new items."},
    {"refresh all", "Refresh all", "Checks every subscription for new items now."},
    {"format reference (format.md)", "Format reference", "Opens the description of the document formats."},
    {"about quorvel", "About quorvel", "Shows the version of the program and what this build can do."},
    {"diff demo", "Diff demo",
     "Opens two versions of a document side by side, with their differences marked."},
    {"toolbar_browse", "Tool bar",
     "Buttons for going places and for the view, with the address field below them."},
    {"toolbar_edit", "Edit bar",
     "Buttons and menus for changing the document below. **F2** locks or unlocks it."},
    {"tb_stop", "Stop", "Stops loading the page. **Esc**."},
    {"tb_reload", "Reload",
     "Loads the page again. **Ctrl+R** / **F5**. Shift+click forces a reload past caches; right-click offers "
     "both."},
    {"tb_bookmark", "Bookmark",
     "Bookmarks the selection or the page; a filled star removes the page's bookmark. **Ctrl+Shift+B**."},
    {"tb_find", "Find", "Opens the find bar to look for text in the page. **Ctrl+F**."},
    {"tb_split", "Split or join",
     "Splits the window into two tiles, or joins them and keeps the left one. **Ctrl+\\\\**."},
    {"tb_viewmenu", "View tools",
     "Spacing, width, style sheets, zoom and the panels that describe the page."},
    {"tb_history", "Session history", "Opens the panel with the pages you have been to. **Ctrl+Shift+H**."},
    {"urlbar", "Address field",
     "Type an address, a path or a search and press **Enter**. **Up** and **Down** choose among open tabs, "
     "bookmarks and visited pages. **Ctrl+L**."},
    {"searchfield", "Search field",
     "**Enter** searches with the engine on the tile; click the tile for another. **Ctrl+K** comes here, "
     "**Esc** hides the field."},
    {"doctabs", "Tab strip",
     "One tab for each open document. Tabs opened from one another sit together. **Ctrl+Tab** goes to the "
     "next."},
    {"tab", "Tab",
     "Click to show it, middle-click to close it, right-click for more. Drag it sideways to reorder, or out "
     "of the strip to make it a window. Green tabs take edits; yellow ones have not been shown yet."},
    {"+|new-tab", "New tab", "Opens another tab. **Ctrl+T**. Right-click for a new document or a file."},
};

}  // namespace

// The name must match the declaration in topic_tables.h, through which other files reach this
// table. Rows that name one shortcut should be kept in step: Ctrl+Shift+B appears at "bookmark
// this page", "bookmark selection" and "tb_bookmark".
std::span<const UiHelpTopic> navigation_topics()
{
    // The span's length follows from the array's type, so it needs no end marker and no separate
    // count. Adding or removing rows changes it at the next compile.
    return kTopics;
}

}  // namespace quorvel::help
