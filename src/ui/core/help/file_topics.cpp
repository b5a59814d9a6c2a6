/*
 * Provides the hover-help texts for the menus themselves, for the commands that open, save, export
 * and move documents, and for the help panel. The rows are constant data, and the one function
 * below them lends them out as a span without copying. A caller reads key, title and text from
 * each row and does its own matching. No state changes here, so calls may come in any order and
 * from several threads without a lock.
 */
#include "ui/core/help/topic_tables.h"

namespace quorvel::help {
namespace {

// Keys are in lower case even where the title is not, as with "export as xml" and "Export as XML".
// The first row joins an element key that starts with "@" to a plain one, and its text uses a
// doubled newline to begin a new paragraph. The key "»" and the arrow in some texts lie outside
// ASCII, so their bytes depend on the encoding in which this file is saved and compiled. What the
// texts say about a database that this build lacks is fixed wording, not drawn from a build
// setting, and must be edited by hand if that changes.
constexpr UiHelpTopic kTopics[] = {
    {"@panel:hover-help|help panel", "Help panel",
     "Explains the element under the mouse pointer: menu entries, toolbar buttons, fields, window controls, "
     "panels and the parts of a page.\n\nMove the pointer over anything to read about it. While the pointer "
     "is inside this panel the text stays, so it can be scrolled.\n\nOpen or close it with **Shift+F1** or "
     "*Panels → Help Panel*. The full keyboard reference is **F1**."},
    {"file", "File menu",
     "Makes, opens, saves, exports and reloads documents, and moves them between tabs and windows. "
     "**Alt+F**."},
    {"edit", "Edit menu",
     "Undo, the clipboard, whole blocks, find and replace, and the preferences. **Alt+E**."},
    {"format|eb_format", "Format menu",
     "Styles for the selected text, and the structure around the caret. Shown while the document takes "
     "edits. **Alt+O**."},
    {"insert|eb_insert", "Insert menu",
     "Adds tables, pictures, notes and other blocks at the caret. Shown while the document takes edits. "
     "**Alt+I**."},
    {"structure|eb_structure", "Structure",
     "Turns the block at the caret into a heading, a list or a quote, and arranges sections."},
    {"view", "View menu",
     "What is shown of the page: reader mode, source, gallery, zoom and the marks on it. **Alt+V**."},
    {"layout", "Layout menu",
     "How the page is set: pages, tiles, spacing, width and style sheet. **Alt+L**."},
    {"panels", "Panels menu", "Opens and closes the tool windows. A check mark shows which are open."},
    {"go", "Go menu",
     "Moves through the history, the site and the page, and controls sound and speech. **Alt+G**."},
    {"bookmarks", "Bookmarks",
     "Saves pages, passages and reading positions, and lists them by folder. **Alt+B**."},
    {"history", "History", "The pages you have been to. **Ctrl+Shift+H** opens them in a panel."},
    {"subscriptions", "Subscriptions", "The pages and feeds that are watched for new items."},
    {"services", "Services menu",
     "Starting points for the sites and protocols whose addresses the program knows. Middle-click opens an "
     "address in a new tab."},
    {"»", "More menus",
     "The menus for which the bar has no room in this width. Each opens to the side, as it would from the "
     "bar."},
    {"help", "Help",
     "The keyboard reference (**F1**), this panel (**Shift+F1**), the format reference and the examples."},
    {"examples", "Examples", "Documents that come with the program and show what it can do."},
    {"mainmenubar", "Menu bar",
     "All commands, grouped by topic. Hold the pointer over an entry to read about it here. **F11** toggles "
     "Fullscreen."},
    {"new|new document", "New document", "Starts an empty document to write in. **Ctrl+N**."},
    {"open", "Open", "Chooses a file and opens it. **Ctrl+O**."},
    {"open url|openurl", "Open URL",
     "Puts the keyboard into the address field to type an address, a path or a search. **Ctrl+L**."},
    {"new tab", "New tab", "Opens another tab. **Ctrl+T**."},
    {"close tab", "Close tab", "Closes the tab. **Ctrl+W**; **Ctrl+Shift+T** brings it back."},
    {"open in window", "Open in window", "Chooses a file and shows it in a floating window of its own."},
    {"pop out to window", "Pop out to window",
     "Moves the current document into a floating window. **Ctrl+Shift+P**."},
    {"move window to tab", "Move window to tab",
     "Puts the document of a floating window back among the tabs. **Ctrl+Shift+P**."},
    {"move tab to window", "Move tab to window",
     "Shows this tab's document in a floating window. Dragging the tab out of the strip does the same."},
    {"select tab", "Select tab", "Makes this tab the current one."},
    {"save|eb_save", "Save",
     "Saves the document to the document store, which needs a database that this build lacks. To write a "
     "file, use *File → Export a copy*. **Ctrl+S**."},
    {"edit local copy", "Edit local copy",
     "Copies a read-only page into the document store to edit it there; the original stays as it is. Needs a "
     "database, which this build lacks."},
    {"view original", "View original", "Opens the page that this stored document was copied from."},
    {"export a copy", "Export a copy",
     "Writes the document to a file, in the format that the file's extension names. **Ctrl+Shift+S**."},
    {"export as xml", "Export as XML",
     "Writes the document to a file in the XML format, which keeps all of its structure."},
    {"export as markdown", "Export as Markdown", "Writes the document to a Markdown file."},
    {"reload", "Reload", "Loads the page again. **Ctrl+R** / **F5**."},
    {"force reload", "Force reload",
     "Loads the page again, past any cache. **Ctrl+Shift+R** / **Shift+F5**."},
    {"revert to saved", "Revert to saved", "Drops the unsaved changes and loads the document again."},
    {"drafts", "Drafts",
     "Lists the unsaved work that was put aside. Drafts need a database, so in this build the list is "
     "empty."},
    {"local documents", "Local documents",
     "Lists the documents in the document store. That needs a database, so in this build the list is empty."},
    {"document revisions", "Document revisions",
     "Opens the panel with the saved versions of a stored document."},
    {"quit", "Quit", "Ends the program. Tabs and windows come back at the next start. **Ctrl+Q**."},
};

}  // namespace

// Returns the rows as const, so a caller can't adjust a text for its own use without copying it
// first. Several shortcuts named in this table recur in others and need the same edit in both
// places: Ctrl+L is given at "open url" here and at "urlbar" in navigation_topics.cpp, and Ctrl+T
// at "new tab" here and at "+|new-tab" there.
std::span<const UiHelpTopic> file_topics()
{
    // Only a pointer and a count leave the function. They refer to an array that exists for the
    // whole run, so a caller may keep the span, or pointers to its rows, for as long as it likes.
    // Had the array been an ordinary local of this function, the span would dangle on return.
    return kTopics;
}

}  // namespace quorvel::help
