#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/caret.h"
#include "document/document.h"
#include "hypertext/agents.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Fills `author_menu` with the authors of the passage at a caret, or else of a block.
void collect_context_authors(App& app, Pane& pane, std::optional<Caret> caret, NodeId fallback);

/// Carries out an entry of that menu: an author's index, ":", and "open", "message", "next", "prev" or
/// "highlight".
void context_author_action(App& app, std::string_view command);

/// The passages of the author who is highlighted in the view.
const std::vector<Selection>& author_ranges(App& app, Pane& pane);

/// The address at which an author can be written to; empty when there is none.
std::string agent_message_url(const Agent& agent);

}  // namespace quorvel::app
