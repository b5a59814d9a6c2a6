#pragma once

#include <optional>
#include <span>
#include <vector>

#include "document/caret.h"
#include "hypertext/locator.h"

// Text selectors, from selections and back. A `scope` of `kNoNode` is the whole document.

namespace quorvel {

/// The first passage in the scope that a `Text` selector quotes, ASCII case and white space aside.
std::optional<Selection> resolve_text(const Document& doc, NodeId scope, const Selector& selector);

/// The same for many selectors, flattening the scope once.
std::vector<std::optional<Selection>> resolve_texts(const Document& doc, NodeId scope,
                                                    std::span<const Selector> selectors);

/// A short `Text` selector for a selection or a caret, with the context that makes it unique in the scope.
Selector text_selector(const Document& doc, NodeId scope, const Selection& selection);

/// The same for many selections, flattening the scope once.
std::vector<Selector> text_selectors(const Document& doc, NodeId scope,
                                     std::span<const Selection> selections);

}  // namespace quorvel
