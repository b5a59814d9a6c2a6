/*
 * Tints the laid-out blocks of a document by kind, so that its structure shows through the page.
 * Each box near the visible area is turned into a canvas rectangle, widened by its depth in the
 * tree, then filled, framed, given a bar at its left edge and, where there is room, a small label.
 * Colours and fixed labels come from one table, while labels that depend on the node itself are
 * worked out from the document. Nothing is kept between calls.
 */
#include <algorithm>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/overlay_layers.h"
#include "app/shell/app.h"
#include "document/kinds.h"

namespace quorvel::app {
namespace {

struct KindLook {
    NodeKind kind;
    Rgba color;
    std::string_view label{};
};

constexpr Rgba kPlainTint{120, 120, 130, 22};

// Rows are found by kind, so their order does not matter. A row without a label either gets its
// text in label_of, as lists and headings do, or shows none, as paragraphs and table rows do.
constexpr KindLook kKindLooks[] = {
    {NodeKind::NumberedHeading, {40, 90, 180, 36}},
    {NodeKind::Heading, {40, 90, 180, 36}},
    {NodeKind::Article, {60, 100, 160, 30}, "article"},
    {NodeKind::Section, {70, 110, 170, 26}, "section"},
    {NodeKind::Paragraph, {100, 110, 120, 18}},
    {NodeKind::List, {50, 140, 90, 22}},
    {NodeKind::ListItem, {50, 140, 90, 22}},
    {NodeKind::Image, {150, 70, 100, 22}, "image"},
    {NodeKind::Stretch, {180, 80, 120, 22}, "stretch"},
    {NodeKind::Columns, {70, 130, 150, 22}, "columns"},
    {NodeKind::Column, {70, 130, 150, 22}, "column"},
    {NodeKind::Quote, {140, 155, 180, 22}, "quote"},
    {NodeKind::Rule, {160, 160, 160, 22}, "hr"},
    {NodeKind::Include, {180, 120, 40, 22}, "include"},
    {NodeKind::CodeBlock, {160, 100, 50, 40}, "code"},
    {NodeKind::Note, {200, 140, 40, 22}, "note"},
    {NodeKind::DefList, {120, 80, 160, 22}, "deflist"},
    {NodeKind::Term, {120, 80, 160, 22}, "term"},
    {NodeKind::Def, {120, 80, 160, 22}, "def"},
    {NodeKind::Figure, {150, 70, 100, 22}, "figure"},
    {NodeKind::Caption, {150, 70, 100, 22}, "caption"},
    {NodeKind::Biblio, {90, 50, 140, 22}, "biblio"},
    {NodeKind::Ref, {90, 50, 140, 22}, "ref"},
    {NodeKind::Table, {80, 120, 160, 22}, "table"},
    {NodeKind::Row, {80, 120, 160, 22}},
    {NodeKind::Cell, {80, 120, 160, 22}},
    {NodeKind::Thread, {40, 130, 140, 32}, "thread"},
    {NodeKind::Message, {40, 130, 140, 32}, "message"},
    {NodeKind::Collection, kPlainTint, "collection"},
    {NodeKind::Summary, {180, 80, 120, 22}, "summary"},
};

KindLook look_of(NodeKind kind)
{
    // A kind missing from the table still gets a plain tint, and its empty label means that no
    // chip is drawn.
    const auto found = std::ranges::find(kKindLooks, kind, &KindLook::kind);
    return found == std::end(kKindLooks) ? KindLook{kind, kPlainTint} : *found;
}

// The node itself is not counted, and the walk ends at the first parent id that the document does
// not hold.
template <typename Test>
int count_ancestors(const Document& doc, NodeView node, Test test)
{
    int count = 0;
    for (NodeId id = node.parent; doc.has(id); id = doc.get(id).parent)
        count += test(doc.get(id).kind) ? 1 : 0;
    return count;
}

int header_level(const Document& doc, NodeView heading)
{
    const auto is_section = [](NodeKind kind) {
        return kind == NodeKind::Section || kind == NodeKind::Article;
    };
    // An explicit level wins; otherwise the nesting in sections and articles decides. A heading
    // without a level in a section inside an article gets 2, and one outside any gets 0, raised to
    // 1.
    return std::clamp(heading.level > 0 ? heading.level : count_ancestors(doc, heading, is_section), 1, 9);
}

std::string label_of(const Document& doc, NodeView node)
{
    const std::string_view task = node.label();
    switch (node.kind) {
    case NodeKind::Heading: return "header" + std::to_string(header_level(doc, node));
    case NodeKind::ListItem: return task == kOpenTask ? "task" : task == kDoneTask ? "done" : "li";
    case NodeKind::NumberedHeading:
    case NodeKind::List:
    case NodeKind::Cell: return std::string(block_tag(node));
    default: return std::string(look_of(node.kind).label);
    }
}

/// Outer blocks reach further to both sides, so that their nesting shows.
Rect widened(const OverlayCanvas& canvas, NodeView node, Rect rect)
{
    constexpr int kLevelsShown = 6;
    const int depth = count_ancestors(canvas.doc, node, [](NodeKind) { return true; });
    // The root counts as an ancestor too, so a block right under it has depth 1 and reaches 10
    // pixels to each side, one at depth 2 reaches 8, and from depth 6 on none.
    const int reach = 2 * std::max(0, kLevelsShown - depth);
    rect.x = std::max(rect.x - reach, canvas.area.x + 1);
    // The width is measured from the left edge already limited above, and stops 12 pixels short of
    // the canvas's right edge.
    rect.w = std::min(rect.w + 2 * reach, canvas.area.right() - 12 - rect.x);
    return rect;
}

void draw_label(const OverlayCanvas& canvas, const Rect& rect, const std::string& label, Rgba color)
{
    App& app = canvas.app;
    const Font& font = app.ui_tiny_font.loaded() ? app.ui_tiny_font : app.ui_font;
    if (label.empty() || !font.loaded() || font.height() > rect.h)
        return;
    const Rect chip{rect.x + 3, rect.y + 1, font.measure(label) + 4, std::min(font.height(), rect.h - 2)};
    // The chip starts 3 pixels in, so this keeps at least one pixel of the box to its right.
    if (chip.w + 4 > rect.w)
        return;
    canvas.fill(chip, {248, 246, 240, 215});
    // Keeps the label readable on a box that begins above the canvas: with the canvas top at 0 and
    // a chip bottom at 3, the baseline is 8 instead of 0.
    const int baseline = std::max(chip.bottom() - 3, canvas.area.y + 8);
    app.renderer.draw_text(font, static_cast<float>(chip.x + 2), static_cast<float>(baseline), label, color);
}

}  // namespace

void draw_structure_highlight(const OverlayCanvas& canvas)
{
    constexpr int kBarWidth = 3;
    // Only the boxes near sight are read, with a pixel to spare for rounding, in the order of the whole
    // list, so that the frames are those that a reading of every box draws.
    canvas.layout.boxes.visit_near(canvas.area.y + canvas.origin_y - 2,
                                   canvas.area.bottom() + canvas.origin_y + 2, [&](const LayoutBox& box) {
                                       const Rect own = canvas.rect_of(box);
                                       // Sight and width are judged on the box's own rectangle,
                                       // before widening. The node must be known to exist before
                                       // it is fetched below, and the root is left out because its
                                       // tint would cover the whole page.
                                       if (!canvas.in_sight(own) || own.w <= kBarWidth ||
                                           !canvas.doc.has(box.node) || box.node == canvas.doc.root)
                                           return;
                                       const NodeView node = canvas.doc.get(box.node);
                                       const Rect rect = widened(canvas, node, own);
                                       const Rgba tint = look_of(node.kind).color;
                                       const Rgba edge = tint.with_alpha(170);
                                       canvas.framed(rect, tint, edge);
                                       canvas.fill({rect.x, rect.y, kBarWidth, rect.h}, edge);
                                       draw_label(canvas, rect, label_of(canvas.doc, node), tint);
                                   });
}

}  // namespace quorvel::app
