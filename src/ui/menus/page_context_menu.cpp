/*
 * Builds the context menu of a page out of groups that depend on what was clicked.
 * page_context_items calls the groups in a fixed order, and each looks in frame.state for its own
 * subject, such as an image, a link or an author. A group without a subject draws nothing, and
 * most groups draw their own closing separator, so missing ones leave no double lines. Rows about
 * one of several things send its position in the state's list as text. The only thing written back
 * here is frame.result.hover_block, for the block entry under the pointer.
 */
#include "ui/menus/page_context_menu.h"

#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "foundation/text.h"
#include "ui/core/labels.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"
#include "ui/menus/menu_rows.h"
#include "ui/menus/shared_menu_items.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// Ties a row to the separator below it, so that both appear or neither does. Hiding the row
// through MenuRowState::shown would leave the separator behind.
void lone_item(Frame& frame, const MenuRow& row, bool shown)
{
    if (shown)
        menu_rows(frame, {{row}, kSeparator});
}

void image_items(Frame& frame)
{
    const std::string& image = frame.state.context_image;
    if (image.empty())
        return;
    // The braces fill MenuRowState by position, and arg is its first member, so {image} is the
    // argument of the command. A new member placed before arg would change the meaning of such
    // rows.
    menu_row(frame, {"Copy image", CopyImage}, {image});
    menu_row(frame, {"Copy image address", CopyAddress}, {image});
    menu_row(frame, {"Open image in new tab", OpenImageInTab}, {image});
    ImGui::Separator();
}

// Opening uses context_link_target, while copying and downloading use context_link, so the two
// must not be swapped. The group depends on context_link alone. A missing handle hides its row,
// whereas a link that cannot be downloaded only greys it.
void link_items(Frame& frame)
{
    const UiState& state = frame.state;
    if (state.context_link.empty())
        return;
    const char* copy_handle = state.context_handle_kind == "tag" ? "Copy Hashtag" : "Copy Handle";
    menu_rows(frame, {
                         {{"Open Link in New Tab", OpenLinkInNewTab}, {state.context_link_target}},
                         {{"Open Link in Trail View", OpenLinkInTrail}, {state.context_link_target}},
                         {{"Copy Link Address", CopyAddress}, {state.context_link}},
                         {{copy_handle, CopyAddress},
                          {.arg = state.context_handle, .shown = !state.context_handle.empty()}},
                         {{"Download Link", DownloadLink},
                          {.arg = state.context_link, .enabled = state.context_link_downloadable}},
                         kSeparator,
                     });
}

void list_items(Frame& frame)
{
    const ListFoldState fold = frame.state.list_fold_state;
    if (fold == ListFoldState::None)
        return;
    // Outside any list the whole group is absent. On a list item that cannot fold, only the rows
    // for the whole page remain, as there is nothing to toggle.
    if (fold != ListFoldState::NotFoldable)
        menu_row(frame, {fold == ListFoldState::Folded ? "Expand List Item" : "Fold List Item", ToggleFold},
                 {"toggle"});
    menu_row(frame, {"Fold All", ToggleFold}, {"fold-all"});
    menu_row(frame, {"Expand All", ToggleFold}, {"expand-all"});
    ImGui::Separator();
}

// Works like list_items, but has no state for a stretch that cannot fold: any state other than
// None gets the toggle. Its label names the form to switch to, so a stretch shown as a summary
// offers "Show Full Text".
void stretch_items(Frame& frame)
{
    const StretchFoldState fold = frame.state.stretch_fold_state;
    if (fold == StretchFoldState::None)
        return;
    menu_row(frame, {fold == StretchFoldState::Summary ? "Show Full Text" : "Show Summary", AllFullTexts},
             {"toggle"});
    menu_row(frame, {"All Full Texts", AllFullTexts}, {"full"});
    menu_row(frame, {"All Summaries", AllFullTexts}, {"summaries"});
    ImGui::Separator();
}

void quote_items(Frame& frame)
{
    for (std::size_t index = 0; const std::string& quote : frame.state.quote_links) {
        // ImGui shows the text before "##" but takes the ID from the whole label, so equal quotes
        // stay separate rows. The second quote gets the suffix "##quote1" and sends "1", its
        // position in quote_links counted from zero.
        menu_choice(frame, fmt::format("{}##quote{}", literal_label(quote), index), JumpQuote,
                    {std::to_string(index)});
        ++index;
    }
    if (!frame.state.quote_links.empty())
        ImGui::Separator();
}

// Adds a submenu for one author of the clicked place. The index is the author's position in
// context_authors; it keeps the IDs of namesakes apart and tells the command which author is
// meant.
void author_menu(Frame& frame, const ContextAuthor& author, std::size_t index)
{
    constexpr std::size_t kLongestWhole = 48;
    constexpr std::size_t kKeptAtEachEnd = 22;
    std::string name(first_nonempty({author.name, author.ref}));
    // Stricter than menu_label, since "Author · " shares the line: names of up to 48 bytes stay
    // whole. The cut comes before literal_label, so the length is measured on the plain name.
    if (name.size() > kLongestWhole)
        name = elide_middle(name, kKeptAtEachEnd);
    const MenuScope menu = submenu(fmt::format("Author · {}##author{}", literal_label(name), index).c_str());
    if (!menu)
        return;
    // Joins position and verb, as in "2:next" for the third author. The rows hold only a view of
    // the returned string, which lives until the end of the menu_rows statement. Putting the rows
    // in a variable first would leave those views dangling.
    const auto action = [index](std::string_view word) { return fmt::format("{}:{}", index, word); };
    // With a single passage there is no next or previous one to go to, so both rows are greyed.
    const bool several = author.passages > 1;
    menu_rows(
        frame,
        {
            {{"Open Profile", HighlightByAuthor}, {.arg = action("open"), .enabled = !author.ref.empty()}},
            {{"Send Message…", HighlightByAuthor}, {.arg = action("message"), .shown = author.can_message}},
            {{"Copy Author Ref", CopyAddress}, {.arg = author.ref, .enabled = !author.ref.empty()}},
            {{"Copy Name", CopyAddress}, {.arg = author.name, .enabled = !author.name.empty()}},
            kSeparator,
            {{"Next by Author", HighlightByAuthor}, {.arg = action("next"), .enabled = several}},
            {{"Previous by Author", HighlightByAuthor}, {.arg = action("prev"), .enabled = several}},
            {{"Highlight by Author", HighlightByAuthor}, {action("highlight"), author.highlighted}},
        });
    ImGui::TextDisabled("%zu %s on this page", author.passages,
                        author.passages == 1 ? "passage" : "passages");
}

void author_items(Frame& frame)
{
    for (std::size_t index = 0; const ContextAuthor& author : frame.state.context_authors)
        author_menu(frame, author, index++);
    if (!frame.state.context_authors.empty())
        ImGui::Separator();
}

/// The application marks the block of the entry under the pointer.
void block_item(Frame& frame, const std::string& label, UiCommand command, int block)
{
    // A negative number means that the place has no such block, for instance no enclosing article.
    // The row is then left out.
    if (block < 0)
        return;
    menu_choice(frame, label, command, {std::to_string(block)});
    // Asks about the item drawn last, so it has to follow menu_choice directly. hover_block is
    // written only while the entry is hovered and otherwise keeps its value.
    if (ImGui::IsItemHovered())
        frame.result.hover_block = block;
}

// Lists the enclosing blocks in a submenu, each sending its position in context_blocks.
// OpenContextBlock also receives context_article and context_section, so all of these have to use
// the same numbering.
void blocks_menu(Frame& frame, const char* title, UiCommand command)
{
    const MenuScope menu = submenu(title);
    if (!menu)
        return;
    for (int index = 0; const std::string& block : frame.state.context_blocks) {
        block_item(frame, fmt::format("{}##block{}", literal_label(block), index), command, index);
        ++index;
    }
}

// Without enclosing blocks the group is absent, even if an article or section number is set. The
// same blocks are listed three times, once for each command.
void enclosing_block_items(Frame& frame)
{
    const UiState& state = frame.state;
    if (state.context_blocks.empty())
        return;
    block_item(frame, "Open Article", OpenContextBlock, state.context_article);
    block_item(frame, "Open Article in New Window", OpenContextBlockInWindow, state.context_article);
    block_item(frame, "Open Section", OpenContextBlock, state.context_section);
    block_item(frame, "Open Section in New Window", OpenContextBlockInWindow, state.context_section);
    blocks_menu(frame, "Open Block", OpenContextBlock);
    blocks_menu(frame, "Open Block in New Window", OpenContextBlockInWindow);
    blocks_menu(frame, "Copy Block Address", CopyBlockAddress);
    ImGui::Separator();
}

// Rows for a page that is being read. Both comment rows depend on comment_link, so the web
// permalink is shown along with it even if comment_web_link is empty.
void reading_items(Frame& frame)
{
    const UiState& state = frame.state;
    const bool comment = !state.comment_link.empty();
    menu_rows(frame,
              {
                  {{"Copy", Copy, "Ctrl+C", "copy"}, {.enabled = state.has_selection}},
                  {{"Copy Page URL", CopyPageURL, "Ctrl+Shift+U", "link"}},
                  {{"Copy Web Page URL", CopyWebPageURL, nullptr, "link"},
                   {.shown = !state.web_page_address.empty()}},
                  {{"Open in Browser", OpenInBrowser, nullptr, "site-web"},
                   {.shown = !state.browser_address.empty()}},
                  {{"Copy Link to Comment", CopyAddress}, {.arg = state.comment_link, .shown = comment}},
                  {{"Copy Web Permalink", CopyAddress}, {.arg = state.comment_web_link, .shown = comment}},
                  {{"Select Block", SelectBlock}},
              });
}

void editing_items(Frame& frame)
{
    menu_row(frame, {"Cut", Cut, "Ctrl+X", "cut"}, {.enabled = frame.state.has_selection});
    menu_row(frame, {"Copy", Copy, "Ctrl+C", "copy"}, {.enabled = frame.state.has_selection});
    menu_row(frame, {"Paste", Paste, "Ctrl+V", "paste"});
    ImGui::Separator();
    menu_format_items(frame);
    ImGui::Separator();
    filled_submenu(frame, "Insert", menu_insert_items);
    filled_submenu(frame, "Structure", menu_structure_items);
    ImGui::Separator();
    menu_row(frame, {"Select Block", SelectBlock});
    menu_block_items(frame);
}

// Exactly one of the two page rows is shown, depending on page_bookmarked. The reading position
// row is shown whenever the page has a path, so the separator always has a row above it.
void bookmark_items(Frame& frame)
{
    const UiState& state = frame.state;
    if (!state.has_path)
        return;
    menu_rows(frame, {
                         {{"Bookmark Selection", BookmarkSelection, nullptr, "bookmark"},
                          {.shown = state.has_selection}},
                         {{"Remove Page Bookmark", RemovePageBookmark, nullptr, "bookmark"},
                          {.shown = state.page_bookmarked}},
                         {{"Bookmark This Page", BookmarkThisPage, nullptr, "bookmark"},
                          {.shown = !state.page_bookmarked}},
                         {{"Bookmark Reading Position", BookmarkReadingPosition, nullptr, "bookmark"}},
                         kSeparator,
                     });
}

void annotation_items(Frame& frame)
{
    if (!frame.state.has_selection)
        return;
    menu_row(frame, {"Highlight Selection", HighlightSelection});
    // Greyed while the annotations panel is already open, as the row only opens it.
    menu_row(frame, {"Annotate Selection…", ShowAnnotations, nullptr, "annotations"},
             {.enabled = !frame.state.show_annotations_panel});
    ImGui::Separator();
}

void view_zoom_items(Frame& frame)
{
    zoom_items(frame, "view", frame.state.zoom_percent);
    ImGui::Separator();
    ImGui::TextDisabled("Applies to");
    zoom_scope_items(frame);
}

}  // namespace

// Call this while the context menu is open, since it submits rows to the current ImGui window. The
// groups about the clicked spot come first and those about the whole page after them.
void page_context_items(Frame& frame)
{
    const UiState& state = frame.state;
    menu_row(frame, {"Read Aloud from Here", ReadAloudFromHere},
             {.arg = "context", .shown = state.can_read_aloud_here});
    lone_item(frame, {"Exit Fullscreen", ToggleFullscreen, "F11"}, state.content_only);
    lone_item(frame, {"Save PDF…", SavePDF}, state.can_save_pdf);
    image_items(frame);
    link_items(frame);
    list_items(frame);
    stretch_items(frame);
    if (state.has_collection) {
        filled_submenu(frame, "Collection", menu_collection_items);
        ImGui::Separator();
    }
    quote_items(frame);
    lone_item(frame, {"Reply…", Reply}, state.can_reply);
    author_items(frame);
    enclosing_block_items(frame);
    if (state.browsing)
        reading_items(frame);
    else
        editing_items(frame);
    // Neither reading_items nor editing_items ends with a separator, so the one for both is drawn
    // here.
    ImGui::Separator();
    bookmark_items(frame);
    annotation_items(frame);
    menu_row(frame, {"Find…", Find, "Ctrl+F", "find"});
    menu_row(frame, {"Replace…", Replace, "Ctrl+H", "replace"}, {.shown = !state.browsing});
    ImGui::Separator();
    filled_submenu(frame, "Zoom", view_zoom_items);
}

}  // namespace quorvel::chrome
