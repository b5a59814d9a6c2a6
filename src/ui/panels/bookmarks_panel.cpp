#include "ui/panels/bookmarks_panel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>
#include <imgui_internal.h>

#include "foundation/text.h"
#include "hypertext/locator.h"
#include "store/bookmark_folders.h"
#include "store/snapshot_refs.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"
#include "ui/menus/bookmark_menus.h"
#include "ui/menus/menu_rows.h"
#include "ui/panels/bookmark_tree.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;
using EditKind = BookmarkEdit::Kind;

constexpr const char* kBookmarkPayload = "QV_BOOKMARK";
constexpr const char* kFolderPayload = "QV_BM_FOLDER";

void begin_edit(BookmarkEdit& edit, EditKind kind, std::string_view subject, std::string_view text = {})
{
    edit.kind = kind;
    edit.subject = subject;
    edit.text.set(text);
    edit.focus_wanted = true;
}

/// True when Enter ends the edit. Leaving the field ends it too.
bool edit_field(BookmarkEdit& edit, const std::string& hint)
{
    if (std::exchange(edit.focus_wanted, false))
        ImGui::SetKeyboardFocusHere();
    const bool entered = text_input("##bm_edit", edit.text, kFullWidth, hint.c_str(),
                                    ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll);
    if (entered || ImGui::IsItemDeactivated())
        edit.kind = EditKind::None;
    return entered;
}

/// The path below `parent` that was entered, if it names a folder.
std::optional<std::string> folder_field(BookmarkEdit& edit, std::string parent, const std::string& hint)
{
    if (!edit_field(edit, hint))
        return std::nullopt;
    const std::string name = normalize_bookmark_folder(edit.text.text());
    append_separated(parent, "/", name);
    return name.empty() ? std::nullopt : std::optional(parent);
}

void drag_source(const char* type, std::string_view data, std::string_view label)
{
    if (data.empty() || !ImGui::BeginDragDropSource())
        return;
    ImGui::SetDragDropPayload(type, data.data(), data.size());
    ImGui::TextUnformatted(label.data(), label.data() + label.size());
    ImGui::EndDragDropSource();
}

std::optional<std::string_view> dropped(const char* type)
{
    const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(type);
    if (!payload)
        return std::nullopt;
    return std::string_view(static_cast<const char*>(payload->Data),
                            static_cast<std::size_t>(payload->DataSize));
}

void drop_target(Frame& frame, std::string_view folder)
{
    if (!ImGui::BeginDragDropTarget())
        return;
    if (const auto address = dropped(kBookmarkPayload))
        move_bookmark_item(frame, {.address = *address}, folder);
    if (const auto path = dropped(kFolderPayload))
        move_bookmark_item(frame, {.folder = *path}, folder);
    ImGui::EndDragDropTarget();
}

void bookmark_menu(Frame& frame, BookmarkEdit& edit, const Bookmark& bookmark)
{
    const PopupScope menu{ImGui::BeginPopupContextItem("##bm_ctx")};
    if (!menu)
        return;
    const std::string& address = bookmark.address;
    menu_row(frame, {"Open", GoToAddress}, {address});
    menu_row(frame, {"Open in New Tab", OpenInNewTab}, {address});
    if (ImGui::MenuItem("Open as Bookmarked", nullptr, false, !bookmark.snap.empty()))
        frame.choose(GoToAddress, snapshot_ref_string(bookmark.snap, parse_locator(address).page));
    if (ImGui::MenuItem("Rename…"))
        begin_edit(edit, EditKind::Title, address,
                   first_nonempty({bookmark.title, bookmark_label(bookmark)}));
    bookmark_move_menu(frame, {address, bookmark.folder});
    menu_row(frame, {"Copy Address", CopyAddress}, {address});
    ImGui::Separator();
    menu_row(frame, {"Remove", RemovePageBookmark}, {address});
}

bool quote_below(const Bookmark& bookmark)
{
    return !bookmark.title.empty() && !bookmark.quote.empty();
}

/// The dim second line of a bookmark's row, empty for none.
std::string row_details(const BookmarksPanel& panel, const Bookmark& bookmark)
{
    std::string details = quote_below(bookmark) ? bookmark.quote : "";
    if (!panel.filter.empty())
        append_separated(details, " · ", bookmark.folder);
    return details;
}

void bookmark_row(Frame& frame, BookmarksPanel& panel, std::size_t index)
{
    const Bookmark& bookmark = frame.state.bookmarks[index];
    const IdScope id(static_cast<int>(index));
    if (panel.edit.kind == EditKind::Title && panel.edit.subject == bookmark.address) {
        if (edit_field(panel.edit, "Title"))
            frame.choose(RetitleBookmark, join({bookmark.address, panel.edit.text.text()}, "\n"));
        return;
    }

    const std::string label = quote_below(bookmark) ? bookmark.title : bookmark_label(bookmark);
    bookmark_icon(frame, index);
    if (list_row(label))
        frame.choose(GoToAddress, bookmark.address);
    middle_open(frame, bookmark.address, OpenInNewTab);
    drag_source(kBookmarkPayload, bookmark.address, label);
    drop_target(frame, bookmark.folder);
    if (label != bookmark.address)
        item_tooltip(bookmark.address);
    bookmark_menu(frame, panel.edit, bookmark);

    const IndentScope indent;
    dim_text(row_details(panel, bookmark));
}

void folder_menu(Frame& frame, BookmarkEdit& edit, const std::string& folder)
{
    const PopupScope menu{ImGui::BeginPopupContextItem("##folder_ctx")};
    if (!menu)
        return;
    menu_row(frame, {"Bookmark Page Here", BookmarkSelection},
             {.arg = folder, .enabled = frame.state.has_path && !frame.state.page_bookmarked_here});
    if (ImGui::MenuItem("New Subfolder…"))
        begin_edit(edit, EditKind::NewFolder, folder);
    if (ImGui::MenuItem("Rename…"))
        begin_edit(edit, EditKind::FolderName, folder, bookmark_folder_leaf(folder));
    bookmark_move_menu(frame, {.folder = folder});
    ImGui::Separator();
    menu_row(frame, {"Remove Folder", RemoveBookmarkFolder}, {folder});
    item_tooltip("Its bookmarks and subfolders move up one level");
}

void folder_row(Frame& frame, BookmarksPanel& panel, std::size_t index)
{
    BookmarkListRows& list = panel.list;
    const std::string& folder = frame.state.bookmark_folders[index];
    const IdScope id(folder);
    if (panel.edit.kind == EditKind::FolderName && panel.edit.subject == folder) {
        if (const auto path = folder_field(panel.edit, bookmark_folder_parent(folder), "Folder name"))
            frame.choose(MoveBookmarkFolder, join({folder, *path}, "\n"));
        return;
    }

    const bool picked = panel.picked_folder == folder;
    const std::string_view name = bookmark_folder_leaf(folder);
    const ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnDoubleClick | ImGuiTreeNodeFlags_OpenOnArrow |
                                     ImGuiTreeNodeFlags_SpanAvailWidth | ImGuiTreeNodeFlags_NoTreePushOnOpen |
                                     (picked ? ImGuiTreeNodeFlags_Selected : 0);
    // The rows below an open folder are drawn as rows of the list, so the list, not the tree node, keeps
    // which folders are open.
    const bool was_open = list.open.contains(folder);
    ImGui::SetNextItemOpen(was_open);
    const bool open = ImGui::TreeNodeEx("##folder", flags, "%s",
                                        fmt::format("{}  ({})", name, list.index.counts[index]).c_str());
    if (open != was_open) {
        if (open)
            list.open.insert(folder);
        else
            list.open.erase(folder);
        list.rows_current = false;
    }
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen())
        panel.picked_folder = picked ? "" : folder;
    drag_source(kFolderPayload, folder, name);
    drop_target(frame, folder);
    if (!ImGui::GetDragDropPayload())
        item_tooltip(folder + "\nClick: bookmark into this folder");
    folder_menu(frame, panel.edit, folder);
}

bool same_lists(const BookmarkListRows& list, const UiState& state)
{
    return list.indexed && list.generation == state.bookmark_generation &&
           list.bookmarks == state.bookmarks.data() && list.bookmark_count == state.bookmarks.size() &&
           list.folders == state.bookmark_folders.data() &&
           list.folder_count == state.bookmark_folders.size();
}

void index_lists(BookmarkListRows& list, const UiState& state)
{
    if (same_lists(list, state))
        return;
    list.generation = state.bookmark_generation;
    list.bookmarks = state.bookmarks.data();
    list.bookmark_count = state.bookmarks.size();
    list.folders = state.bookmark_folders.data();
    list.folder_count = state.bookmark_folders.size();
    list.index = index_bookmark_tree(state.bookmarks, state.bookmark_folders);
    fold_bookmark_fields(list.index, state.bookmarks);
    list.indexed = true;
    list.rows_current = false;
    // Its folders' places are those of the lists before.
    list.folder_row_heights.clear();
}

std::string_view renamed_folder(const BookmarkEdit& edit)
{
    return edit.kind == EditKind::FolderName ? std::string_view(edit.subject) : std::string_view{};
}

float row_height(BookmarksPanel& panel, const UiState& state, const BookmarkRow& row)
{
    BookmarkListRows& list = panel.list;
    const float line = ImGui::GetTextLineHeightWithSpacing();
    if (row.kind == BookmarkRow::Kind::Folder)
        return line;
    const Bookmark& bookmark = state.bookmarks[row.index];
    // The filtered rows of one folder wrap its path alike, as their depth is the same.
    std::size_t slot = SIZE_MAX;
    if (!panel.filter.empty() && !quote_below(bookmark) && row.index < list.index.folder_of.size()) {
        slot = list.index.folder_of[row.index];
        if (const auto known = list.folder_row_heights.find(slot); known != list.folder_row_heights.end())
            return known->second;
    }
    const std::string details = row_details(panel, bookmark);
    float height = line;
    if (!details.empty()) {
        const float wrap_width =
            std::max(1.0f, list.width - static_cast<float>(row.depth + 1) * ImGui::GetStyle().IndentSpacing);
        height += ImGui::CalcTextSize(details.c_str(), nullptr, false, wrap_width).y +
                  ImGui::GetStyle().ItemSpacing.y;
    }
    if (slot != SIZE_MAX)
        list.folder_row_heights.emplace(slot, height);
    return height;
}

/// Makes the rows and their places again where what they show has changed, and tells whether the rows
/// are new.
bool update_rows(BookmarksPanel& panel, const UiState& state)
{
    BookmarkListRows& list = panel.list;
    const bool rows_stale =
        !list.rows_current || list.filter != panel.filter.text() || list.hidden != renamed_folder(panel.edit);
    const float width = ImGui::GetContentRegionAvail().x;
    if (!rows_stale && list.width == width && list.font_size == ImGui::GetFontSize())
        return false;
    if (rows_stale) {
        // A filter that holds the last one, as a letter typed after it makes, asks only what the last one
        // found or had yet to look at.
        const bool narrows =
            list.rows_current && !list.filter.empty() && contains_ci(panel.filter.text(), list.filter);
        list.filter = panel.filter.text();
        list.hidden = renamed_folder(panel.edit);
        if (list.filter.empty()) {
            list.rows = bookmark_tree_rows(list.index, state.bookmark_folders, list.open, list.hidden);
        } else if (narrows) {
            list.scan.narrow(list.filter, list.rows);
        } else {
            list.scan.start(list.filter, state.bookmarks.size(), &list.index);
            list.rows.clear();
        }
        // Room for all that may be found, so that the rows are not copied as they grow.
        list.rows.reserve(list.rows.size() + list.scan.left());
        list.rows_current = true;
    }
    if (list.width != width || list.font_size != ImGui::GetFontSize())
        list.folder_row_heights.clear();
    list.width = width;
    list.font_size = ImGui::GetFontSize();
    list.tops.assign(1, 0.0f);
    return rows_stale;
}

bool filter_settling(const BookmarkListRows& list)
{
    return !list.filter.empty() && !list.scan.done();
}

using Clock = BookmarkFilterScan::Clock;

/// When the frame's share of the filter's search and of measuring rows ends. The frame of a key that changed
/// the rows takes a short slice, which a filter found in few bookmarks may need to fill the view; those after
/// it, which a key may come during, take one short beside a frame.
Clock::time_point slice_end(bool new_rows)
{
    constexpr auto kKeysSlice = std::chrono::microseconds(300);
    constexpr auto kLaterSlice = std::chrono::microseconds(1500);
    return Clock::now() + (new_rows ? kKeysSlice : kLaterSlice);
}

/// Carries the filter's search on until `until`, or until `wanted` rows are found: the rows found are added
/// below the others, so those measured and drawn stay as they are.
void search_on(Frame& frame, BookmarkListRows& list, Clock::time_point until, std::size_t wanted = SIZE_MAX)
{
    // Looked at in steps, so that the rows found are counted between them.
    constexpr std::size_t kStep = 64;
    while (filter_settling(list) && list.rows.size() < wanted && Clock::now() < until)
        list.scan.advance(frame.state.bookmarks, list.rows, until, wanted == SIZE_MAX ? SIZE_MAX : kStep);
    if (filter_settling(list))
        frame.result.settling = true;
}

/// How many rows the view's bottom can hold at most: every row is a line or taller.
std::size_t rows_to_fill_view()
{
    const float bottom = ImGui::GetScrollY() - ImGui::GetCursorPosY() + ImGui::GetWindowHeight();
    return static_cast<std::size_t>(std::max(0.0f, bottom) / ImGui::GetTextLineHeightWithSpacing()) + 1;
}

bool measured_whole(const BookmarkListRows& list)
{
    return list.tops.size() > list.rows.size();
}

/// Measures the rows until the measured ones reach `bottom` or hold `row`, whichever comes later.
void measure_rows(BookmarksPanel& panel, const UiState& state, float bottom, std::size_t row = 0)
{
    BookmarkListRows& list = panel.list;
    while (list.tops.size() <= list.rows.size() && (list.tops.back() < bottom || list.tops.size() <= row))
        list.tops.push_back(list.tops.back() + row_height(panel, state, list.rows[list.tops.size() - 1]));
}

/// Measures the rows until the measured ones reach `bottom`, or `until` has passed, and tells whether they
/// reach it.
bool measure_rows_until(BookmarksPanel& panel, const UiState& state, float bottom, Clock::time_point until)
{
    // The clock is read only now and then, as a row of one line costs less than reading it.
    constexpr std::size_t kBetweenClocks = 32;
    BookmarkListRows& list = panel.list;
    for (std::size_t measured = 1; !measured_whole(list) && list.tops.back() < bottom; ++measured) {
        if (measured % kBetweenClocks == 0 && Clock::now() >= until)
            return false;
        list.tops.push_back(list.tops.back() + row_height(panel, state, list.rows[list.tops.size() - 1]));
    }
    return true;
}

void draw_row(Frame& frame, BookmarksPanel& panel, const BookmarkRow& row)
{
    const float indent = static_cast<float>(row.depth) * ImGui::GetStyle().IndentSpacing;
    if (indent > 0)
        ImGui::Indent(indent);
    if (row.kind == BookmarkRow::Kind::Folder)
        folder_row(frame, panel, row.index);
    else
        bookmark_row(frame, panel, row.index);
    if (indent > 0)
        ImGui::Unindent(indent);
}

/// The height that each row below the measured ones is reckoned at: their mean.
float reckoned_row_height(const BookmarkListRows& list)
{
    const std::size_t measured = list.tops.size() - 1;
    return measured > 0 ? list.tops.back() / static_cast<float>(measured)
                        : ImGui::GetTextLineHeightWithSpacing();
}

struct PlacedRow {
    std::size_t row = 0;
    float top = 0;
};

/// The row drawn first in a view whose top lies below the measured rows, at the place that the measured
/// rows' mean reckons for it, in whole pixels as the measured rows stand.
PlacedRow first_reckoned_row(const BookmarkListRows& list, float view_top)
{
    const std::size_t measured = list.tops.size() - 1;
    const float mean = reckoned_row_height(list);
    const auto below = static_cast<std::size_t>((view_top - list.tops.back()) / std::max(mean, 1.0f));
    const std::size_t row = std::min(measured + below, list.rows.size() - 1);
    return {row, std::round(bookmark_row_top(list, row))};
}

/// The row from which the last rows, measured from the end up, fill the view down to its bottom, as they
/// stand at the end of a list measured whole.
PlacedRow first_row_from_end(BookmarksPanel& panel, const UiState& state, float view_top, float view_bottom)
{
    PlacedRow first{panel.list.rows.size(), view_bottom};
    while (first.row > 0 && first.top > view_top)
        first.top -= row_height(panel, state, panel.list.rows[--first.row]);
    return first;
}

/// Only the rows in view are drawn; the space of the others is kept, so that the scroll bar knows the list.
/// The rows are measured down to the view a slice a frame, and until they reach it the list asks for
/// frames: meanwhile the rows in view stand at their reckoned places, or, where the view was brought to the
/// list's end, at the end, which is held there until every row is measured.
void visible_rows(Frame& frame, BookmarksPanel& panel)
{
    BookmarkListRows& list = panel.list;
    const bool new_rows = update_rows(panel, frame.state);
    const auto until = slice_end(new_rows);
    // The frame of a key looks only as far as the rows that fill the view, and leaves the rest to the
    // frames after it, where the key is already shown.
    search_on(frame, list, until, new_rows ? rows_to_fill_view() : SIZE_MAX);
    if (new_rows)
        list.anchor_row = SIZE_MAX;
    if (list.rows.empty()) {
        list.held_at_end = false;
        return;
    }
    const float start = ImGui::GetCursorPosY();
    float view_top = ImGui::GetScrollY() - start;
    float view_bottom = view_top + ImGui::GetWindowHeight();
    const auto reaches_view = [&] { return list.tops.back() > view_top || measured_whole(list); };
    const bool at_end = ImGui::GetScrollMaxY() > 0 && ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1;
    // Held until the person scrolls elsewhere, as the end, far down, may not fall on the very pixel where
    // the scroll stops.
    list.held_at_end =
        (list.held_at_end && ImGui::GetScrollY() == list.held_scroll) || (at_end && !reaches_view());
    list.held_scroll = ImGui::GetScrollY();
    const float bottom = list.held_at_end ? std::numeric_limits<float>::infinity() : view_bottom;
    if (!measure_rows_until(panel, frame.state, bottom, until))
        frame.result.settling = true;
    // A view left still while the heights above it settle keeps its first row where it stood: the scroll is
    // moved under it, by whole pixels as the window keeps its scroll, before anything of the list is placed.
    const bool anchored =
        !list.held_at_end && list.anchor_row < list.rows.size() && ImGui::GetScrollY() == list.anchor_scroll;
    if (anchored) {
        ImGui::GetCurrentWindow()->Scroll.y =
            std::max(0.0f, start + std::round(bookmark_row_top(list, list.anchor_row)) + list.anchor_offset);
        view_top = ImGui::GetScrollY() - start;
        view_bottom = view_top + ImGui::GetWindowHeight();
    }

    PlacedRow first;
    // Where the view is held, the list ends where it ended in the last frame, which allowed the view
    // this far down, so that the margins and what follows the rows stay as they were.
    const float held_end = list.last_end + ImGui::GetScrollY() - ImGui::GetScrollMaxY();
    if (list.held_at_end) {
        first = first_row_from_end(panel, frame.state, view_top, held_end);
    } else if (reaches_view()) {
        const auto above = std::ranges::upper_bound(list.tops, view_top);
        first.row = above == list.tops.begin() ? 0 : static_cast<std::size_t>(above - list.tops.begin() - 1);
        first.top = list.tops[first.row];
    } else if (anchored) {
        first = {list.anchor_row, std::round(bookmark_row_top(list, list.anchor_row))};
    } else {
        first = first_reckoned_row(list, view_top);
    }
    ImGui::SetCursorPosY(start + first.top);
    for (std::size_t row = first.row; row < list.rows.size(); ++row) {
        // The measured rows in view are measured to their end, as they stand where a list measured whole
        // puts them; below them, the rows follow one another as they are drawn.
        if (!list.held_at_end && row < list.tops.size())
            measure_rows(panel, frame.state, 0, row);
        if (ImGui::GetCursorPosY() - start >= view_bottom)
            break;
        draw_row(frame, panel, list.rows[row]);
        // A folder opened or closed changes only the rows after it.
        update_rows(panel, frame.state);
    }
    // The list's end, held at the bottom of the view until it is known, and then brought there.
    float end = bookmark_row_top(list, list.rows.size());
    if (list.held_at_end && !measured_whole(list)) {
        end = held_end;
    } else if (list.held_at_end) {
        // The next frame brings the view to the end that is now known: past it, where the scroll stops.
        ImGui::SetScrollY(ImGui::GetScrollMaxY() + end - list.last_end + ImGui::GetWindowHeight());
        list.held_at_end = false;
        frame.result.settling = true;
    }
    list.last_end = end;
    list.anchor_row = list.held_at_end || measured_whole(list) ? SIZE_MAX : first.row;
    list.anchor_offset = view_top - first.top;
    list.anchor_scroll = ImGui::GetScrollY();
    ImGui::SetCursorPosY(start + end - ImGui::GetStyle().ItemSpacing.y);
    ImGui::Dummy({0, 0});
}

void tree(Frame& frame, BookmarksPanel& panel)
{
    visible_rows(frame, panel);
    const float height = std::max(ImGui::GetTextLineHeight(), ImGui::GetContentRegionAvail().y);
    if (ImGui::InvisibleButton("##bm_top", {kFullWidth, height}))
        panel.picked_folder.clear();
    drop_target(frame, "");
}

void matches(Frame& frame, BookmarksPanel& panel)
{
    visible_rows(frame, panel);
    if (panel.list.rows.empty() && !filter_settling(panel.list))
        dim_text("No bookmark matches.");
}

void page_button(Frame& frame, const std::string& folder)
{
    const UiState& state = frame.state;
    if (state.page_bookmarked_here) {
        if (button("Remove Bookmark", state.has_path))
            frame.choose(RemovePageBookmark);
        return;
    }
    if (button(state.has_selection ? "Bookmark Selection" : "Bookmark Page", state.has_path))
        frame.choose(BookmarkSelection, folder);
    item_tooltip(concat({"Into ", first_nonempty({folder, "the top level (click a folder to pick one)"})}));
}

void controls(Frame& frame, BookmarksPanel& panel)
{
    BookmarkEdit& edit = panel.edit;
    page_button(frame, panel.picked_folder);
    if (next_button("New Folder"))
        begin_edit(edit, EditKind::NewFolder, panel.picked_folder);
    item_tooltip(fmt::format("New folder in {} (\"a/b\" makes nested folders)",
                             first_nonempty({panel.picked_folder, "the top level"})));
    same_line_if_fits("Filter…");
    text_input("##bm_filter", panel.filter, kFullWidth, "Filter…");

    if (edit.kind != EditKind::NewFolder)
        return;
    const std::string hint = edit.subject.empty() ? "New folder name" : "New folder in " + edit.subject;
    if (const auto path = folder_field(edit, edit.subject, hint))
        frame.choose(CreateBookmarkFolder, *path);
}

}  // namespace

float bookmark_row_top(const BookmarkListRows& list, std::size_t row)
{
    if (list.tops.empty())
        return 0;
    if (row < list.tops.size())
        return list.tops[row];
    const std::size_t measured = list.tops.size() - 1;
    return list.tops.back() + static_cast<float>(row - measured) * reckoned_row_height(list);
}

void bookmarks_panel(Frame& frame, BookmarksPanel& panel)
{
    const UiState& state = frame.state;
    index_lists(panel.list, state);
    if (!panel.list.index.folder_at.contains(panel.picked_folder))
        panel.picked_folder.clear();
    controls(frame, panel);
    ImGui::Separator();

    const char* footer = panel.picked_folder.empty()
                             ? "Click: open · middle: new tab · drag onto a folder: move"
                             : "Click a folder again or empty space: back to the top level";
    const float footer_height =
        ImGui::CalcTextSize(footer, nullptr, false, ImGui::GetContentRegionAvail().x).y;
    if (const ChildScope list =
            begin_panel_list("##bookmarks_list", {0, -footer_height - 2 * ImGui::GetStyle().ItemSpacing.y})) {
        if (state.bookmarks.empty() && state.bookmark_folders.empty())
            wrapped_text("No bookmarks yet. Bookmark Page adds the current page, New Folder makes a folder "
                         "to sort them into.");
        else if (panel.filter.empty())
            tree(frame, panel);
        else
            matches(frame, panel);
    }
    dim_text(footer);
}

}  // namespace quorvel::chrome
