#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// What hover help says about one element.
struct UiHelpTopic {
    std::string_view keys;  ///< Separated by "|": normalized labels, widget ids and "@" element names.
    std::string_view title;
    std::string_view body;  ///< Markdown.
};

std::span<const UiHelpTopic> ui_help_topics();

/// A label in lower case, without the blanks around it or a trailing ellipsis or colon.
std::string ui_help_normalize(std::string_view label);

/// What a label shows: all before its "##".
std::string ui_help_visible_label(std::string_view label);

/// The keys under which a label's topic may stand, the most specific first.
std::vector<std::string> ui_help_keys(std::string_view label);

/// The topic with exactly this key, or null.
const UiHelpTopic* find_ui_help(std::string_view key);

/// The page that explains an element. Without a topic it is made of the element's label and its own text.
std::string ui_help_markdown(const UiHelpTopic* topic, std::string_view label, std::string_view text);

}  // namespace quorvel
