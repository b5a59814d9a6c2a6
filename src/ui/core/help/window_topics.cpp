/*
 * Supplies the hover-help texts for window frames, docks, tool panels, the status line and the
 * dividers between tiles. All of it is constant data in one table, which the function below passes
 * on as a read-only span. A caller goes through the rows and compares keys itself, then shows the
 * title and text of the one it wants. Nothing has to be set up first or released afterwards.
 */
#include "ui/core/help/topic_tables.h"

namespace quorvel::help {
namespace {

// Each key starts with "@", and those for panels continue with "panel:" and a name, as in
// "@panel:history". Not every panel is listed here: "@panel:hover-help" has its row in
// file_topics.cpp. The speech and annotations rows state as fixed text what this build lacks, so
// they don't follow a change of build by themselves. The outline row contains arrow characters
// outside ASCII, which come out right only if the file is compiled in the encoding it was saved
// in.
constexpr UiHelpTopic kTopics[] = {
    {"@float-title", "Window title bar",
     "Drag to move the window; drop it on a window edge to dock it as a side column or band, drag it off "
     "again to float. Double-click maximizes / restores."},
    {"@doc-window-title", "Document window",
     "Drag to move the window, or to dock it at an edge. Double-click maximizes / restores. **Ctrl+Shift+P** "
     "makes it a tab again."},
    {"@float-close", "Close box", "Closes the window."},
    {"@float-shade", "Roll-up box",
     "Rolls a docked window up to its title bar so its neighbours get the room; again to roll it down. Only "
     "for docked windows."},
    {"@float-max", "Maximize box", "Lets the window fill the room; again to restore it."},
    {"@float-resize", "Window edge", "Drag to resize the window."},
    {"@dock-edge", "Dock edge", "Drag to give the docked windows more or less room."},
    {"@dock-split", "Panel separator", "Drag to share the dock between the two neighbouring panels."},
    {"@sitemap-page", "Page button", "Opens the site map as a page."},
    {"@outline-focus", "Focus button", "Shows only the current section in the view (section focus)."},
    {"@panel:help", "Keyboard reference", "The keys of the program, by topic. **F1** closes it."},
    {"@panel:outline", "Outline panel",
     "Headings of the page by depth; articles are bold, sections regular. Click a heading to jump there, "
     "click a triangle to fold the section; ↑/↓ and Enter while focused."},
    {"@panel:backlinks", "Backlinks panel", "The links that lead here. Click one to go to where it stands."},
    {"@panel:sitemap", "Site map panel",
     "The pages of the site as a tree. Click a page to open it, click a triangle to fold its branch."},
    {"@panel:page", "Page navigation panel",
     "The menus and other navigation of the web page. Click a link to follow it."},
    {"@history-this-tab", "This tab button",
     "Switches the history between this tab's pages and those of all tabs."},
    {"@panel:vertical-tabs", "Vertical tabs", "The open tabs as a list. Click one to show it."},
    {"@panel:history", "History panel",
     "The pages you have been to, drawn as trails that branch where you went another way."},
    {"@panel:styles", "Style sheets panel",
     "Applies a style sheet, or its colours or fonts alone, and pins the choice to a page or a site."},
    {"@panel:style-manager", "Style manager", "Makes, edits and deletes your own style sheets."},
    {"@panel:bookmarks", "Bookmarks panel",
     "Your bookmarks by folder. Click one to open it, right-click to rename, move or remove it."},
    {"@panel:context", "Context panel", "Shows the source of a quote without leaving the page."},
    {"@panel:subscriptions", "Subscriptions panel", "The watched pages and feeds, each with its new items."},
    {"@panel:downloads", "Downloads panel",
     "Running and finished downloads. Right-click one for what can be done with it."},
    {"@panel:speech", "Speech panel",
     "The controls for reading a document aloud. That needs a speech engine, which this build lacks."},
    {"@panel:media", "Media panel", "The audio player, with position, volume, speed and loops."},
    {"@panel:reply", "Reply editor", "Where a reply to a post or a comment is written."},
    {"@panel:annotations", "Annotations panel",
     "The highlights and notes on the page, by layer. Layers need a database, which this build lacks."},
    {"@panel:revisions", "Revisions panel", "The saved versions of a stored document, to open or compare."},
    {"@panel:nostr-explorer", "Nostr explorer", "Browses Nostr people, events and groups."},
    {"@panel:lemmy-explorer", "Lemmy explorer", "The Lemmy instances and communities seen so far."},
    {"@panel:matrix-explorer", "Matrix explorer", "The Matrix servers and rooms seen so far."},
    {"@panel:certificates", "Certificates panel",
     "The certificate that is trusted for each Gemini server. One that has changed is accepted or rejected "
     "here."},
    {"@panel:identities", "Identities panel",
     "Your Gemini client certificates with the sites they are used on, and your Nostr accounts."},
    {"@panel:related-sites", "Related sites panel", "Sites that are like the one in the focused view."},
    {"@status-bar", "Status line", "Shows messages, the target of the link under the pointer, and prompts."},
    {"@tile-divider", "Tile divider",
     "Drag to share the room between the two tiles. Right-click to choose independent, trail or compare."},
    {"@tile-mode", "Tile mode badge",
     "How the two tiles relate (independent, trail, compare). Click to change."},
    {"@tile-diff-track", "Difference overview",
     "Where the two compared documents differ. Click or drag to scroll both tiles there."},
};

}  // namespace

// Has to stay in quorvel::help, outside the unnamed namespace, to be the function that
// topic_tables.h promises. Ctrl+Shift+P, given at "@doc-window-title", is also named at "pop out
// to window" and "move window to tab" in file_topics.cpp, so a change to it touches both tables.
std::span<const UiHelpTopic> window_topics()
{
    // Building the span costs no allocation, whatever the number of rows, so calling this again is
    // as good as keeping the result. The strings are literals and last as long as the program, as
    // the rows do.
    return kTopics;
}

}  // namespace quorvel::help
