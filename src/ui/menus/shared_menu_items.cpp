/*
 * Holds groups of rows that several menus can include: formatting, structure, insertion, blocks,
 * zoom, collections and playback speed. Each function adds its rows to whichever menu is open and
 * reads what it needs from frame.state or its parameters. Nothing is stored between calls: a
 * changed setting shows up as a moved checkmark once the state reports it. Where rows share one
 * command, a word or number in the argument tells them apart, so those texts have to match what
 * the receiver of the command expects.
 */
#include "ui/menus/shared_menu_items.h"

#include <string>

#include <fmt/format.h>

#include "audio/media_speed.h"
#include "ui/core/labels.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/menus/menu_rows.h"

namespace quorvel::chrome {

using enum UiCommand;

void menu_format_items(Frame& frame)
{
    static constexpr MenuRow kRows[] = {
        {"Bold", Bold, "Ctrl+B", "bold"},
        {"Italic", Italic, "Ctrl+I", "italic"},
        {"Strikethrough", Strikethrough, "Ctrl+Shift+X", "strike"},
        {"Code", InlineCode, "Ctrl+`", "code"},
        {"Link…", Link, "Ctrl+Shift+K", "link"},
        {"Citation…", Citation, "Ctrl+Shift+C", "cite"},
    };
    // The whole table depends on a selection, so the test stands here once instead of in each row.
    for (const MenuRow& row : kRows)
        menu_row(frame, row, {.enabled = frame.state.has_selection});
}

// Only the rows that need a list item or a stretch around the caret are greyed outside one. The
// others stay enabled everywhere, including those for sections and articles.
void menu_structure_items(Frame& frame)
{
    const MenuRowState in_list{.enabled = frame.state.in_list_item};
    const MenuRowState in_stretch{.enabled = frame.state.in_stretch};
    menu_rows(frame, {
                         {{"Unordered List", UnorderedList, "Ctrl+Shift+8", "list"}},
                         {{"Ordered List", OrderedList, "Ctrl+Shift+7", "olist"}},
                         {{"Task Item", TaskItem, "Ctrl+Alt+T", "task"}},
                         {{"Block Quote", BlockQuote, nullptr, "quote"}},
                         {{"Indent List Item", IndentListItem, "Tab"}, in_list},
                         {{"Outdent List Item", OutdentListItem, "Shift+Tab"}, in_list},
                         kSeparator,
                         {{"Wrap in Stretch", WrapInStretch, "Ctrl+E"}},
                         {{"Edit Stretch Summary…", EditStretchSummary, "Ctrl+Shift+E"}, in_stretch},
                         {{"Unwrap Stretch", UnwrapStretch, "Ctrl+Shift+U"}, in_stretch},
                         kSeparator,
                         {{"Heading", MakeHeading, "Ctrl+1", "h1"}},
                         {{"Wrap in Section", WrapInSection, "Ctrl+Shift+1"}},
                         {{"Wrap in Article", WrapInArticle, "Ctrl+Shift+2"}},
                         {{"Unwrap Section/Article", UnwrapSectionArticle}},
                         {{"Promote Section", PromoteSection, "Ctrl+Alt+]"}},
                         {{"Demote Section", DemoteSection, "Ctrl+Alt+["}},
                         {{"Move Section Up", MoveSectionUp, "Alt+Shift+Up"}},
                         {{"Move Section Down", MoveSectionDown, "Alt+Shift+Down"}},
                         kSeparator,
                         {{"Heading (depth 2)", HeadingDepth2, "Ctrl+2", "h2"}},
                         {{"Heading (depth 3)", HeadingDepth3, "Ctrl+3", "h3"}},
                         {{"Paragraph (demote)", ParagraphDemote, "Ctrl+0", "para"}},
                     });
}

// No row here depends on the state, so the table is constant and is drawn with the default
// MenuRowState: enabled, unchecked and without an argument.
void menu_insert_items(Frame& frame)
{
    static constexpr MenuRow kRows[] = {
        {"Paragraph", InsertParagraph, nullptr, "para"},
        {"Horizontal Rule", InsertHorizontalRule, nullptr, "para"},
        {"Image…", InsertImage, "Ctrl+Shift+I", "image"},
        {"Figure…", InsertFigure, nullptr, "figure"},
        {"Note", InsertNote, nullptr, "note"},
        {"Code Block", InsertCodeBlock, nullptr, "code"},
        {"Table", InsertTable, nullptr, "table"},
        {"Definition List", InsertDefinitionList, nullptr, "lists"},
        {"Bibliography Entry", InsertBibliographyEntry, nullptr, "cite"},
        {"Columns (2)", InsertColumns},
        {"Include / Transclude…", InsertTransclude},
    };
    for (const MenuRow& row : kRows)
        menu_row(frame, row);
}

void menu_block_items(Frame& frame)
{
    menu_row(frame, {"Duplicate Block", DuplicateBlock, "Ctrl+D"});
    // On a page that takes no edits Alt+Up goes up, as the Go menu says there.
    menu_row(frame, {"Move Block Up", MoveBlockUp, frame.state.browsing ? nullptr : "Alt+Up"});
    menu_row(frame, {"Move Block Down", MoveBlockDown, "Alt+Down"});
}

// The target travels as the argument of all three commands, so the same rows can serve different
// things; the page's context menu passes "view". Resetting is greyed at exactly 100 percent, while
// at 110 the row reads "Reset Zoom (110 %)" and is enabled.
void zoom_items(Frame& frame, std::string_view target, int percent)
{
    menu_row(frame, {"Zoom In", ZoomIn, "Ctrl++"}, {.arg = target});
    menu_row(frame, {"Zoom Out", ZoomOut, "Ctrl+-"}, {.arg = target});
    menu_choice(frame, fmt::format("Reset Zoom ({} %)", percent), ResetZoom,
                {.arg = target, .enabled = percent != 100});
}

void zoom_scope_items(Frame& frame)
{
    // The checkmark compares the row's scope with the current one, so at most one of the three is
    // checked. The tooltip belongs to the item drawn last and has to come right after its row.
    const auto item = [&](ZoomScope scope, const std::string& label, std::string_view help) {
        menu_choice(frame, label, SetZoomScope,
                    {.arg = zoom_scope_name(scope), .checked = frame.state.zoom_scope == scope});
        item_tooltip(help);
    };
    const std::string& site = frame.state.zoom_site;
    item(ZoomScope::Shared, "All Pages Together", "One text size for every page and tab");
    // The site's name is shown only if there is one, so that no empty brackets appear. It is
    // outside text and goes through literal_label before it becomes part of a label.
    item(ZoomScope::Site, site.empty() ? "Each Site" : fmt::format("Each Site ({})", literal_label(site)),
         "Remembered per web site or service; local files share one");
    item(ZoomScope::Tab, "Each Tab", "Every tab keeps its own size until it is closed");
}

void menu_collection_items(Frame& frame)
{
    // The two limits split the sizes into three bands without a gap or overlap: 139 is small, 140
    // and 199 are medium, 200 is large. A size set by other means is thus still checked under one
    // of them.
    constexpr float kMediumFrom = 140;
    constexpr float kLargeFrom = 200;
    const UiState& state = frame.state;
    const float size = state.collection_card_size;
    const auto item = [&](const char* label, std::string_view action, bool checked) {
        // The state is filled by position as arg, checked and enabled. Every row is greyed without
        // a collection, which matters for callers that do not test has_collection before opening
        // the menu.
        menu_row(frame, {label, CollectionCommand}, {action, checked, state.has_collection});
    };
    item("View Fullscreen", "view", false);
    ImGui::Separator();
    item("Grid", "grid", state.collection_layout == CollectionMode::Grid);
    item("List", "list", state.collection_layout == CollectionMode::List);
    item("Full Size", "full", state.collection_layout == CollectionMode::Full);
    ImGui::Separator();
    item("Small Cards", "small", size < kMediumFrom);
    item("Medium Cards", "medium", size >= kMediumFrom && size < kLargeFrom);
    item("Large Cards", "large", size >= kLargeFrom);
    ImGui::Separator();
    item("Document Order", "sort-doc", state.collection_sort == CollectionSort::Document);
    item("Sort by Name", "sort-name", state.collection_sort == CollectionSort::Name);
    item("Sort by Name (Reverse)", "sort-name-desc", state.collection_sort == CollectionSort::NameDescending);
}

// The checkmark needs an exact match, so a speed that is not in kMediaSpeeds leaves every row
// unchecked.
void speed_items(Frame& frame, int percent)
{
    for (const int speed : kMediaSpeeds)
        menu_choice(frame, media_speed_label(speed), MediaSpeed, {std::to_string(speed), speed == percent});
}

// Shows the current speed in its own label, so it can be read without opening the submenu.
void speed_menu(Frame& frame, int percent)
{
    const MenuScope menu = submenu(("Speed " + media_speed_label(percent)).c_str());
    if (!menu)
        return;
    // The ends of kMediaSpeeds serve as the fastest and slowest speed, so the table has to stay in
    // rising order. At the last entry "Faster" is greyed, at the first "Slower", and a speed
    // between two entries leaves both enabled.
    menu_row(frame, {"Faster", MediaSpeed, "]"}, {.arg = "faster", .enabled = percent < kMediaSpeeds.back()});
    menu_row(frame, {"Slower", MediaSpeed, "["},
             {.arg = "slower", .enabled = percent > kMediaSpeeds.front()});
    ImGui::Separator();
    speed_items(frame, percent);
}

}  // namespace quorvel::chrome
