#pragma once

#include <span>

#include "ui/core/help_topics.h"

// The texts of hover help, by subject.
namespace quorvel::help {

/// The menus, and what *File* offers.
std::span<const UiHelpTopic> file_topics();

/// Changing a document, and marking it.
std::span<const UiHelpTopic> editing_topics();

/// How a page is shown, and the panels beside it.
std::span<const UiHelpTopic> view_topics();

/// Going places: the menus for it, the tool bar and the tabs.
std::span<const UiHelpTopic> navigation_topics();

/// The controls of windows and tiles, and the panels.
std::span<const UiHelpTopic> window_topics();

/// The parts of a page.
std::span<const UiHelpTopic> page_topics();

}  // namespace quorvel::help
