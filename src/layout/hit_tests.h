#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/caret.h"
#include "document/document.h"
#include "layout/layout_result.h"

// What lies under the pointer. `x` is in the document, and `y` in the view: `scroll` is added to it.

namespace quorvel {

/// A link, citation, footnote reference or picture that can be followed.
struct LinkHit {
    std::string href;
    std::string rel;
    InlineKind kind = InlineKind::Link;
    NodeId node = kNoNode;
    std::uint32_t span = 0;
    std::uint32_t target = 0;  ///< Counts from 1 into `LayoutResult::links` if the address is from there.
};

/// The caret for a click, on the line under the pointer or else on one nearby.
std::optional<Caret> hit_test(const LayoutResult& layout, double x, double y, double scroll);

/// The start of a block that holds text but shows none, such as an empty table cell or paragraph, when the
/// pointer is inside it. Having no glyphs, such a block is out of reach of `hit_test`.
std::optional<Caret> hit_test_empty_block(const Document& doc, const LayoutResult& layout, double x, double y,
                                          double scroll);

/// Where a click puts the caret: in the empty block under the pointer, else by `hit_test`.
std::optional<Caret> caret_for_click(const Document& doc, const LayoutResult& layout, double x, double y,
                                     double scroll);

std::optional<LinkHit> hit_test_link_ex(const Document& doc, const LayoutResult& layout, double x, double y,
                                        double scroll);

/// Only the address of the link.
std::optional<std::string> hit_test_link(const Document& doc, const LayoutResult& layout, double x, double y,
                                         double scroll);

/// The machine-readable form of the date under the pointer.
std::optional<std::string> hit_test_timestamp(const Document& doc, const LayoutResult& layout, double x,
                                              double y, double scroll);

}  // namespace quorvel
