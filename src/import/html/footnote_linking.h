#pragma once

#include <string_view>

#include "document/document.h"

namespace quorvel {

/// Dissolves into footnotes each list whose items are referred to by links such as "[1]", turns those links
/// into footnote references, and drops the notes' links back. Answers the number of footnotes made.
int html_link_footnotes(Document& doc);

/// The text after the spaces, carets and arrows with which a note points back to its reference.
std::string_view skip_back_marks(std::string_view text);

}  // namespace quorvel
