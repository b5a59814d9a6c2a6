#pragma once

#include <optional>
#include <string_view>

#include "document/node.h"

namespace quorvel {

/// What Org trims from the ends of a text.
inline constexpr std::string_view kOrgSpaces = " \t\r";

/// Appends the runs of Org text to a node. What forms no construct is plain text.
void parse_org_inlines(Node& node, std::string_view text);

/// Removes a leading "[fn:label]" and answers the label.
std::optional<std::string_view> take_org_footnote_label(std::string_view& text);

}  // namespace quorvel
