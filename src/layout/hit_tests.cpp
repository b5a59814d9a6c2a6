#include "layout/hit_tests.h"

#include <algorithm>
#include <utility>

#include "document/text_queries.h"
#include "layout/boxes_level_with.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"

namespace quorvel {
namespace {

/// A line is under the pointer from this far above its baseline to this far below it.
constexpr double kLineAscent = 18;
constexpr double kLineDescent = 6;

/// The middle of the letters, from which distances are measured, lies this far above the baseline.
constexpr double kLetterMiddle = 6;

/// A click beside all text still finds a baseline this far above or below it.
constexpr double kReachAbove = 120;
constexpr double kReachBelow = 80;

/// A pixel up or down counts as much as two sideways, so that a click keeps to its line.
constexpr double kVerticalWeight = 2;

/// The baselines of the lines under a document y.
Band lines_under(double y)
{
    return {y - kLineDescent, y + kLineAscent};
}

struct CaretCandidate {
    Caret caret;
    bool off_line = false;
    double squared_distance = 0;

    bool better_than(const CaretCandidate& other) const
    {
        return std::pair(off_line, squared_distance) < std::pair(other.off_line, other.squared_distance);
    }
};

CaretCandidate caret_beside(const LayoutResult& layout, std::uint32_t number, double x, double y)
{
    const PositionedGlyph& glyph = layout.glyphs[number];
    const PositionedGlyph* next = next_on_line(layout, number);
    const double width = next && next->x - glyph.x >= 1 ? next->x - glyph.x : glyph_width(glyph);
    const double dx = x - (glyph.line_end ? glyph.x : glyph.x + width / 2);
    const double dy = kVerticalWeight * (y - (glyph.y - kLetterMiddle));

    Caret caret = place_of(glyph);
    if (!glyph.line_end && dx >= 0)
        ++caret.offset;
    return {caret, !lines_under(y).holds(glyph.y), dx * dx + dy * dy};
}

const InlineSpan* find_span(const Document& doc, NodeId id, std::uint32_t index)
{
    const NodeView node = doc.get(id);
    return index < node.spans.size() ? &node.spans[index] : nullptr;
}

/// The hit on a glyph or picture whose address the layout found in the text.
template <typename Item>
std::optional<LinkHit> detected_link(const LayoutResult& layout, const Item& item)
{
    if (item.link == 0 || item.link > layout.links.size())
        return std::nullopt;
    return LinkHit{layout.links[item.link - 1], {}, InlineKind::Link, item.node, item.span, item.link};
}

std::optional<LinkHit> picture_link_at(const Document& doc, const LayoutResult& layout, double x, double y)
{
    for (const PositionedImage& image : layout.images) {
        if (!image.in_link || x < image.x || x > image.x + image.w || y < image.y || y > image.y + image.h)
            continue;
        const InlineSpan* span = find_span(doc, image.node, image.span);
        if (!span)
            continue;
        const SharedString& own_address = span->href().empty() ? span->src() : span->href();
        LinkHit hit =
            detected_link(layout, image)
                .value_or(LinkHit{own_address, span->rel(), InlineKind::Link, image.node, image.span});
        if (!hit.href.empty())
            return hit;
    }
    return std::nullopt;
}

bool can_be_followed(InlineKind kind)
{
    return kind == InlineKind::Link || kind == InlineKind::Cite || kind == InlineKind::FootnoteRef;
}

/// The right edge of a link's glyph, which reaches to the next glyph of that link so as to leave no gap.
double link_glyph_end(const LayoutResult& layout, std::uint32_t number)
{
    const PositionedGlyph& glyph = layout.glyphs[number];
    const PositionedGlyph* next = next_on_line(layout, number);
    const bool goes_on =
        next && next->kind == glyph.kind && next->span == glyph.span && next->link == glyph.link;
    return goes_on ? next->x : glyph.x + std::max<double>(glyph.advance, 1.0);
}

std::string address_of(const InlineSpan& span)
{
    if (span.kind == InlineKind::FootnoteRef)
        return "#fn:" + span.href();
    if (span.kind == InlineKind::Cite && !span.href().starts_with('#'))
        return "#" + span.href();
    return span.href();
}

std::optional<LinkHit> text_link_at(const Document& doc, const LayoutResult& layout, double x, double y)
{
    for (std::uint32_t number : glyphs_in_band(layout, lines_under(y))) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (!can_be_followed(glyph.kind) || x < glyph.x || x > link_glyph_end(layout, number))
            continue;
        if (std::optional<LinkHit> hit = detected_link(layout, glyph))
            return hit;
        if (const InlineSpan* span = find_span(doc, glyph.node, glyph.span))
            return LinkHit{address_of(*span), span->rel(), span->kind, glyph.node, glyph.span};
    }
    return std::nullopt;
}

}  // namespace

std::optional<Caret> hit_test(const LayoutResult& layout, double x, double y, double scroll)
{
    y += scroll;
    std::optional<CaretCandidate> best;
    for (std::uint32_t number : glyphs_in_band(layout, {y - kReachAbove, y + kReachBelow})) {
        if (layout.glyphs[number].node == kNoNode)
            continue;
        const CaretCandidate candidate = caret_beside(layout, number, x, y);
        if (!best || candidate.better_than(*best))
            best = candidate;
    }
    return best ? std::optional(best->caret) : std::nullopt;
}

std::optional<Caret> hit_test_empty_block(const Document& doc, const LayoutResult& layout, double x, double y,
                                          double scroll)
{
    y += scroll;
    // A box comes after those of the blocks inside it, so the first that holds the point is the innermost.
    const std::optional<LayoutBox> holder = find_box_level_with(layout, y, y, [&](const LayoutBox& box) {
        return x >= box.x && x < box.x + box.w && y >= box.y && y < box.y + box.h;
    });
    if (!holder || !is_text_node_kind(doc.get(holder->node).kind) ||
        !glyphs_of_node(layout, holder->node).empty())
        return std::nullopt;
    return Caret{holder->node, 0, 0};
}

std::optional<Caret> caret_for_click(const Document& doc, const LayoutResult& layout, double x, double y,
                                     double scroll)
{
    if (std::optional<Caret> empty = hit_test_empty_block(doc, layout, x, y, scroll))
        return empty;
    return hit_test(layout, x, y, scroll);
}

std::optional<LinkHit> hit_test_link_ex(const Document& doc, const LayoutResult& layout, double x, double y,
                                        double scroll)
{
    if (std::optional<LinkHit> hit = picture_link_at(doc, layout, x, y + scroll))
        return hit;
    return text_link_at(doc, layout, x, y + scroll);
}

std::optional<std::string> hit_test_link(const Document& doc, const LayoutResult& layout, double x, double y,
                                         double scroll)
{
    std::optional<LinkHit> hit = hit_test_link_ex(doc, layout, x, y, scroll);
    return hit ? std::optional(std::move(hit->href)) : std::nullopt;
}

std::optional<std::string> hit_test_timestamp(const Document& doc, const LayoutResult& layout, double x,
                                              double y, double scroll)
{
    for (std::uint32_t number : glyphs_in_band(layout, lines_under(y + scroll))) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (x < glyph.x || x > glyph.x + std::max<double>(glyph.advance, kNominalGlyphWidth))
            continue;
        if (const InlineSpan* span = find_span(doc, glyph.node, glyph.span);
            span && !span->datetime().empty())
            return span->datetime().str();
    }
    return std::nullopt;
}

}  // namespace quorvel
