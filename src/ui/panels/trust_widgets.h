#pragma once

#include <string>
#include <string_view>

#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

// What the certificates and identities panels share. They only `offer` their commands.

/// Begins a bordered list that leaves one line of the panel, or most of it when details follow.
[[nodiscard]] ChildScope begin_master_list(const Frame& frame, const char* id, bool details_follow);

/// A row that selects its key, or clears the selection if that is selected already.
void selecting_row(Frame& frame, std::string_view text, std::string_view key, std::string_view selected,
                   UiCommand select);

/// A label with its value indented below it.
void detail_row(std::string_view label, std::string_view value);

/// A detail row of hexadecimal digits, in groups of eight.
void fingerprint_row(std::string_view label, std::string_view digits);

/// The texts of a step that cannot be undone.
struct Confirmation {
    const char* ask;
    std::string_view warning;
    const char* confirm;
    const char* cancel;
};

/// A button that makes `subject` the `pending` one, or else its warning and answers; true when it is
/// confirmed.
bool confirmed(const Confirmation& texts, const std::string& subject, std::string& pending);

}  // namespace quorvel::chrome
