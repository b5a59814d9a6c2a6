#pragma once

#include <array>
#include <optional>
#include <string>

#include "ui/core/frame.h"

// Controls that both the preferences and the tool bar show.
namespace quorvel::chrome {

/// The text that all copies of the languages field share.
struct LanguagesField {
    std::array<char, 256> buffer{};
    std::optional<std::string> synced;  ///< The setting last copied into the buffer.
    std::optional<int> edited_in_frame;
};

/// The preferred languages with their "Set" button; true when it chose to set them.
bool languages_field(Frame& frame, LanguagesField& field, const char* id);

/// A checkbox for each search engine, which lists it in the search menu.
void search_engine_checkboxes(Frame& frame);

}  // namespace quorvel::chrome
