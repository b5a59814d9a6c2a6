#pragma once

#include <optional>
#include <string>

#include "document/anchor_index.h"
#include "document/caret.h"
#include "document/line_index.h"
#include "hypertext/locator.h"
#include "hypertext/text_quote.h"

namespace quorvel {

/// What one selector names.
struct ResolvedSelector {
    NodeId node = kNoNode;             ///< For a range, the block in which it begins.
    std::optional<Selection> range{};  ///< Only for a `Text` or `Line` selector.
};

/// Resolves a selector of any kind inside `scope`, or in the whole document if that is `kNoNode`; an anchor
/// through `anchors` and a line through `lines` where indexes are kept with the document.
std::optional<ResolvedSelector> resolve_one(const Document& doc, NodeId scope, const Selector& selector,
                                            AnchorIndex* anchors = nullptr, LineIndex* lines = nullptr);

/// What a locator names in a document.
struct ResolvedLocator {
    NodeId cut = kNoNode;                      ///< The block that the cuts narrow the view to.
    NodeId point = kNoNode;                    ///< The block of the point.
    std::optional<Selection> selection{};      ///< The text of the point, or else `cut_selection`.
    std::optional<Selection> cut_selection{};  ///< The text that a last `Text` or `Line` cut names.
};

/// The quote of a locator that names a passage by its text alone, in the whole document, where
/// `resolve_locator` finds what `resolve_text` finds for it.
std::optional<TextQuote> lone_text_quote(const Locator& locator);

/// Resolves as much of a locator as still holds and trims it to that. `missing` receives the value of the
/// first selector that does not. Its anchors and lines are looked up through `anchors` and `lines` where they
/// are given.
ResolvedLocator resolve_locator(const Document& doc, Locator& locator, std::string& missing,
                                AnchorIndex* anchors = nullptr, LineIndex* lines = nullptr);

}  // namespace quorvel
