/*
 * Builds the menus that browse bookmarks by folder and those that move a bookmark or a folder
 * elsewhere. Browsing goes from bookmark_menu_level to subfolder_menus and back again for each
 * submenu that is open, reading folders and bookmarks by index through a tree index kept by the
 * frame. Moving lists the possible folders, and move_bookmark_item turns the picked one into a
 * command whose two parts are separated by a line break.
 */
#include "ui/menus/bookmark_menus.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "store/bookmark_folders.h"
#include "ui/core/labels.h"
#include "ui/core/skin.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/menus/menu_rows.h"
#include "ui/panels/bookmark_tree.h"

namespace quorvel::chrome {
namespace {

constexpr std::size_t kMostBookmarksInMenu = 40;

std::string indented_leaf(std::string_view folder)
{
    // Three blanks for each slash: "a/b/c" is indented by six.
    const auto depth = static_cast<std::size_t>(std::ranges::count(folder, '/'));
    return std::string(3 * depth, ' ') + literal_label(bookmark_folder_leaf(folder));
}

/// The tree of the lists, made once for each change of them and kept by the chrome, so that an open menu
/// costs the items it shows rather than every folder and bookmark at every frame.
const BookmarkTreeIndex& menu_tree(const Frame& frame)
{
    return frame.bookmark_tree->of(frame.state.bookmark_generation, frame.state.bookmarks,
                                   frame.state.bookmark_folders);
}

/// Tells whether there were any.
bool subfolder_menus(Frame& frame, const BookmarkTreeIndex& tree, std::size_t parent)
{
    // The entries index bookmark_folders, and `parent` must be a real slot, which the caller
    // checks. A submenu's contents are built only while it is open.
    for (const std::size_t index : tree.subfolders[parent]) {
        const std::string& folder = frame.state.bookmark_folders[index];
        const IdScope id(folder);
        if (const MenuScope menu = submenu(literal_label(bookmark_folder_leaf(folder)).c_str()))
            bookmark_menu_level(frame, folder);
    }
    // Depends on the tree alone, not on whether a submenu was open.
    return !tree.subfolders[parent].empty();
}

void bookmark_item(Frame& frame, std::size_t index)
{
    const Bookmark& bookmark = frame.state.bookmarks[index];
    // Keeps two bookmarks with the same label apart.
    const IdScope id(static_cast<int>(index));
    bookmark_icon(frame, index);
    menu_choice(frame, menu_label(bookmark_label(bookmark)), UiCommand::GoToAddress,
                {.arg = bookmark.address});
    // Has to follow the menu entry, as it tests the last item: a plain click goes to the address,
    // a middle click opens a new tab.
    middle_open(frame, bookmark.address, UiCommand::OpenInNewTab);
}

}  // namespace

void move_bookmark_item(Frame& frame, const MovedBookmarkItem& item, std::string_view target)
{
    // A bookmark's present folder is not tested here; bookmark_move_items does that before it
    // calls.
    if (!item.address.empty()) {
        frame.choose(UiCommand::MoveBookmark, join({item.address, target}, "\n"));
    } else if (!bookmark_folder_within(target, item.folder) &&
               target != bookmark_folder_parent(item.folder)) {
        // The folder keeps its leaf under the new parent: moving "a/b" into "c" sends "a/b" and
        // "c/b".
        std::string path(target);
        append_separated(path, "/", bookmark_folder_leaf(item.folder));
        frame.choose(UiCommand::MoveBookmarkFolder, join({item.folder, path}, "\n"));
    }
}

void bookmark_move_items(Frame& frame, const MovedBookmarkItem& item)
{
    const std::span<const std::string> folders = frame.state.bookmark_folders;
    const bool is_folder = item.address.empty();
    // For a folder, the place is its parent; for a bookmark, the folder it is in.
    const std::string place = is_folder ? bookmark_folder_parent(item.folder) : std::string(item.folder);
    const auto destination = [&](const std::string& label, std::string_view target) {
        // The whole path is the ID, because "a/x" and "b/x" show the same indented label.
        const IdScope id(target);
        if (ImGui::MenuItem(label.c_str(), nullptr, target == place) && target != place)
            move_bookmark_item(frame, item, target);
    };
    destination("Top Level", "");
    // A moved folder and all within it, which cannot take it, are one run of the list in its tree order.
    std::size_t skipped_from = folders.size();
    std::size_t skipped = 0;
    if (is_folder) {
        // A binary search, which relies on the list being sorted by bookmark_folder_less.
        const auto own = std::ranges::lower_bound(folders, item.folder, bookmark_folder_less);
        if (own == folders.end() || *own != item.folder) {
            // Not a list in tree order, or not a folder of it: each folder is asked on its own.
            for (const std::string& folder : folders)
                if (!bookmark_folder_within(folder, item.folder))
                    destination(indented_leaf(folder), folder);
            return;
        }
        // Since the folder's descendants directly follow it, the end of the run can be found by
        // halving too.
        const auto beyond = std::partition_point(own, folders.end(), [&](const std::string& folder) {
            return bookmark_folder_within(folder, item.folder);
        });
        skipped_from = static_cast<std::size_t>(own - folders.begin());
        skipped = static_cast<std::size_t>(beyond - own);
    }
    // Only the rows in sight are made, however many folders the menu scrolls through.
    ImGuiListClipper rows;
    // With the folders a, b, b/c and d, moving b gives skipped_from 1 and skipped 2, which leaves
    // two rows: row 0 is a, and row 1 becomes index 3, d. For a bookmark nothing is skipped and
    // each row is its own index.
    rows.Begin(static_cast<int>(folders.size() - skipped));
    while (rows.Step())
        for (int row = rows.DisplayStart; row < rows.DisplayEnd; ++row) {
            const auto at = static_cast<std::size_t>(row);
            const std::string& folder = folders[at < skipped_from ? at : at + skipped];
            destination(indented_leaf(folder), folder);
        }
}

void bookmark_move_menu(Frame& frame, const MovedBookmarkItem& item)
{
    if (const MenuScope menu = submenu("Move To"))
        bookmark_move_items(frame, item);
}

void bookmark_menu_level(Frame& frame, std::string_view folder)
{
    const BookmarkTreeIndex& tree = menu_tree(frame);
    const std::size_t slot = bookmark_tree_slot(tree, folder);
    // Static, so that the reference below stays valid when the folder has no slot.
    static const std::vector<std::size_t> kNone;
    const std::vector<std::size_t>& held = slot == SIZE_MAX ? kNone : tree.bookmarks[slot];
    // Draws the submenus as well as telling whether there are any; the test for SIZE_MAX must come
    // first, as the slot is used as an index.
    const bool has_subfolders = slot != SIZE_MAX && subfolder_menus(frame, tree, slot);
    if (held.empty() && !has_subfolders)
        ImGui::TextDisabled("(empty)");
    if (!held.empty() && has_subfolders)
        ImGui::Separator();

    // The newest are at the end of the list. Of 55 bookmarks the last 40 are shown, in their
    // stored order, and the line above them reads 15 older.
    const std::size_t listed = std::min(held.size(), kMostBookmarksInMenu);
    if (listed < held.size())
        ImGui::TextDisabled("%zu older in the Bookmarks panel", held.size() - listed);
    for (const std::size_t index : std::span(held).last(listed))
        bookmark_item(frame, index);
}

void bookmark_icon(const Frame& frame, std::size_t index)
{
    // The lookup may be unset or find nothing; the line then starts with its text, and no blank is
    // left for an icon.
    SDL_Texture* const icon = frame.state.bookmark_icon_at ? frame.state.bookmark_icon_at(index) : nullptr;
    if (!icon)
        return;
    ImGui::Image(icon, icon_size(icon, ImGui::GetTextLineHeight()));
    ImGui::SameLine();
}

}  // namespace quorvel::chrome
