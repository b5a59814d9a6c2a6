#pragma once

#include <span>
#include <string_view>

#include "ui/core/frame.h"

// The entries of the menu bar's menus.
namespace quorvel::chrome {

void file_menu(Frame& frame);
void edit_menu(Frame& frame);
void format_menu(Frame& frame);
void view_menu(Frame& frame);
void layout_menu(Frame& frame);
void panels_menu(Frame& frame);

void go_menu(Frame& frame);
void bookmarks_menu(Frame& frame);
void history_menu(Frame& frame);
void subscriptions_menu(Frame& frame);
void services_menu(Frame& frame);
void help_menu(Frame& frame);

// The switches of the panels about the page, which both Panels and Go show.
void outline_item(Frame& frame);
void page_surroundings_items(Frame& frame);

/// An entry of Help → Examples: a document among the examples, under a label.
struct ExampleEntry {
    const char* label = nullptr;  ///< Null for a separator.
    std::string_view file{};
};

/// The entries of Help → Examples, in order.
std::span<const ExampleEntry> example_entries();

/// The dot that stands for unread items, centred on a point.
void draw_unread_dot(const Frame& frame, float x, float y);

}  // namespace quorvel::chrome
