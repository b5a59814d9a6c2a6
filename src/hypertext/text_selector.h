#pragma once

#include <cstddef>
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

/// A `Text` selector, and where the passage that it quoted began in the flattened scope.
struct PlacedSelector {
    Selector selector;
    std::size_t before = 0;  ///< Bytes of the text before the passage.
    std::size_t after = 0;   ///< Bytes from the passage's start to the end of the text.
};

/// The same as `resolve_texts`, but where a quote names more than one passage, the one that begins nearest
/// to where its selector's passage began is taken, counted from the start of the text or from its end,
/// whichever comes nearer: text that recurs is found again at the copy that was quoted, after text has been
/// added or taken away above it or below it.
std::vector<std::optional<Selection>> resolve_texts_near(const Document& doc, NodeId scope,
                                                         std::span<const PlacedSelector> selectors);

/// A short `Text` selector for a selection or a caret, with the context that makes it unique in the scope.
Selector text_selector(const Document& doc, NodeId scope, const Selection& selection);

/// The same for many selections, flattening the scope once.
std::vector<Selector> text_selectors(const Document& doc, NodeId scope,
                                     std::span<const Selection> selections);

/// The same, each with where its passage began.
std::vector<PlacedSelector> placed_text_selectors(const Document& doc, NodeId scope,
                                                  std::span<const Selection> selections);

}  // namespace quorvel
