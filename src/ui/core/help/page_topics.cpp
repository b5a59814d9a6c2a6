/*
 * Gives the hover-help texts for what can be pointed at within a page: links, pictures, fold
 * marks, grips, gallery controls and the page bar. The rows sit in a constant table, and one
 * function lends it to callers as a span, leaving the matching to them.
 */
#include "ui/core/help/topic_tables.h"

namespace quorvel::help {
namespace {

// Each key here starts with "@" and has a single spelling. One key can be the beginning of
// another, as "@gallery" is of "@gallery-prev", so only comparing whole keys tells them apart.
// "@document" and "@document-edit" describe the page before and after F2 unlocks it, and both name
// that key.
constexpr UiHelpTopic kTopics[] = {
    {"@scrollbar", "Scrollbar", "Drag to scroll. Its marks show where the headings are."},
    {"@document", "Page",
     "Click a link to follow it, drag to select, right-click for the page's menu. **F2** unlocks a document "
     "that can be edited."},
    {"@document-edit", "Document",
     "Click to place the caret and type; drag to select. **F2** locks the document."},
    {"@link", "Link",
     "Click to follow, middle-click to open in a new tab, right-click to copy the address or open it "
     "elsewhere. The status line shows the target."},
    {"@image", "Image",
     "Right-click to copy the picture or open it in a tab. **Ctrl+Alt+I** shows all the pictures of the "
     "page."},
    {"@image-card", "Card", "One item of a collection. Click to open it."},
    {"@image-handle", "Image handle", "Drag to resize the picture."},
    {"@stretch", "Stretchtext", "Click to switch between the summary and the full text."},
    {"@list-fold", "Fold marker", "Click to hide or show what lies under this item or heading."},
    {"@task", "Task box", "Click to mark the task as done or not done, while the document takes edits."},
    {"@grip", "Block grip", "Drag to move the block to another place."},
    {"@col-gap", "Column border", "Drag to share the width between the two columns."},
    {"@transclude", "Transclusion",
     "Another document, shown at this place. **Alt**+click opens it in the other pane."},
    {"@bookmark-mark", "Bookmark mark",
     "This passage is bookmarked. Click to select it, right-click for the bookmark's menu."},
    {"@quote-arrow", "Quote arrow",
     "This passage is quoted from elsewhere. Click to see its source in the context panel."},
    {"@annotation-tab", "Annotation mark",
     "This passage is annotated. Click to select it and open the annotations panel."},
    {"@reader-notice", "Reader mode notice",
     "Only the main content of the page is shown. Click to show all of it. **F9**."},
    {"@gallery", "Gallery",
     "The pictures of the page. Click one to see it large. **Ctrl+Alt+I** returns to the page."},
    {"@gallery-image", "Picture",
     "One picture of the gallery. The edges of the view lead to its neighbours, to all pictures and back "
     "up."},
    {"@gallery-prev", "Previous picture", "Click to show the picture before this one."},
    {"@gallery-next", "Next picture", "Click to show the next picture."},
    {"@gallery-up", "Up", "Click to go back to where the pictures came from."},
    {"@gallery-grid", "All pictures", "Click to show all the pictures side by side."},
    {"@page-bar", "Page bar",
     "Shows where you are. The buttons turn a page; click or drag the track to go further."},
    {"@page-edge", "Page edge", "Click to turn the page."},
};

}  // namespace

// Hands out the table itself and not a copy, so each call gives the same rows at the same
// addresses.
std::span<const UiHelpTopic> page_topics()
{
    // The view outlives the call because the array is a namespace-scope constant, not a local.
    return kTopics;
}

}  // namespace quorvel::help
