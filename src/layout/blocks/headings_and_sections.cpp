/*
 * Stacks the notices, sections and headings of a document down the page: each layout function
 * takes the y at which its block may begin and answers the y at which the next one does.
 * layout_root chooses between the whole document and the request's cut. For a cut in the outline
 * it goes down by way of layout_section, which passes over sections that do not lead to the cut
 * and shows the headings of those that do. Both test `scope.in_cut` beside the request, so the
 * shortened path applies only outside the cut. The ancestors of the cut are gathered once and kept
 * in the pass's memo.
 */
#include <algorithm>
#include <string>
#include <unordered_set>

#include "document/kinds.h"
#include "layout/blocks/blocks.h"
#include "layout/page_chrome.h"
#include "layout/text/composed_text.h"
#include "layout/text/paragraph.h"

namespace quorvel::flow {
namespace {

struct Gaps {
    double before = 0;
    double after = 0;
};

// Only layout_numbered_heading uses these fixed gaps; layout_heading asks the pass for its spaces.
constexpr Gaps kTopHeadingGaps{12, 14};
constexpr Gaps kSubheadingGaps{8, 10};
// Levels 1 and 2 take the heading font; from level 3 on, a numbered heading is set in the regular
// one.
constexpr int kLastLevelInHeadingFont = 2;

bool is_sectioning_kind(NodeKind kind)
{
    return kind == NodeKind::Article || kind == NodeKind::Section;
}

// Lays out the children whose kind is wanted, each from where the one before it ended. The others
// take no space, and with none wanted y comes back unchanged.
double layout_children_if(Pass& pass, const NodeView& node, bool (*wanted)(NodeKind), Column column, double y)
{
    for (NodeId child : node.children) {
        if (wanted(pass.doc.get(child).kind))
            y = layout_node(pass, child, column, y);
    }
    return y;
}

// Answers `top` itself when nothing is hidden, so that no empty gap opens above the text.
double layout_chrome_notice(Pass& pass, Column column, double top)
{
    const std::string hidden = chrome_hidden_text(pass.doc, chrome_regions(pass.doc));
    if (hidden.empty())
        return top;
    ComposedText text(pass.doc.root);
    text.add_words("Reader mode: " + hidden + " · ", InlineKind::Em);
    text.add_words("Show all", InlineKind::Link);
    const double y =
        text.lay_out(pass, BlockRole::Paragraph, column, top + pass.space_before(BlockRole::Paragraph));
    const double bottom = y + pass.space_after(BlockRole::Paragraph);
    // The box spans the spaces above and below the words too, and it belongs to no node.
    pass.out->notice_box = box_between(kNoNode, column, top, bottom);
    return bottom;
}

/// What the program says of the document's source stands above it, in glyphs of no node, so that no caret,
/// selection or count takes it for the document's text.
double layout_source_notices(Pass& pass, Column column, double top)
{
    for (const SourceNotice& notice : pass.doc.notices) {
        ComposedText text(pass.doc.root);
        text.add_words(notice.text, InlineKind::Em);
        const double y =
            text.lay_out(pass, BlockRole::Paragraph, column, top + pass.space_before(BlockRole::Paragraph));
        // The space after one notice and the space before the next add up, since each starts from
        // the finished bottom of the last.
        top = y + pass.space_after(BlockRole::Paragraph);
    }
    return top;
}

/// Whether a node is a section that only other sections separate from the root.
bool is_in_outline(const Document& doc, NodeId id)
{
    // Climbs while the node is an article or section. For root > article > section it steps from
    // the section to the article, whose parent is the root, and answers true. A section inside a
    // quote stops at the quote and answers false.
    for (; is_sectioning_kind(doc.get(id).kind); id = doc.get(id).parent) {
        if (doc.get(id).parent == doc.root)
            return true;
    }
    return false;
}

// Whether a node is the cut or stands above it. Asked of each section met on the way down, so the
// path is walked once and then looked up; the kept set holds only as long as the request's cut and
// the tree stay as they are.
bool leads_to_cut(Pass& pass, NodeId id)
{
    auto& ancestors = pass.memo.cut_ancestors;
    if (!ancestors) {
        ancestors.emplace();
        // Starts with the cut itself, so the set contains it too, and ends at the first id that
        // the document does not have.
        for (NodeId step = pass.request.cut; pass.doc.has(step); step = pass.doc.get(step).parent)
            ancestors->insert(step);
    }
    return ancestors->contains(id);
}

/// A section that holds nothing but one section, as documents that programs write nest them, stands apart
/// only by the one inside: the spaces and indents of a deep nest would otherwise add up to screens above
/// its text, or push it to the edge.
bool only_wraps_a_section(const Pass& pass, const NodeView& node)
{
    return node.kind == NodeKind::Section && node.children.size() == 1 &&
           pass.doc.get(node.children[0]).kind == NodeKind::Section;
}

/// A section's blocks stand indented while that leaves room to read them; deeper ones stand where their
/// section does.
Column section_body(const Pass& pass, const NodeView& node, Column column)
{
    if (node.kind != NodeKind::Section || only_wraps_a_section(pass, node))
        return column;
    const Column indented = column.indented(pass.indent(BlockRole::Section));
    return indented.width >= least_nested_width(pass) ? indented : column;
}

// With section A holding only section B, and B only section C, which holds text, A and B add
// neither space nor indent, and C alone sets the text apart.
double space_before_section(const Pass& pass, const NodeView& node)
{
    return only_wraps_a_section(pass, node) ? 0 : pass.space_before(BlockRole::Section);
}

double space_after_section(const Pass& pass, const NodeView& node)
{
    return only_wraps_a_section(pass, node) ? 0 : pass.space_after(BlockRole::Section);
}

/// Of a section above the cut, only the headings show, and the sections that lead on.
double layout_path_to_cut(Pass& pass, const NodeView& node, Column column, double top)
{
    const Column body = section_body(pass, node, column);
    const double gap = space_before_section(pass, node);
    // Two passes over the same children: the headings come first and the sections under them,
    // whatever lies between being left out. Each section comes back through layout_section, which
    // answers y unchanged if it does not lead to the cut.
    double y = layout_children_if(pass, node, is_heading_kind, body, top + gap);
    y = layout_children_if(pass, node, is_sectioning_kind, body, y);
    // The space before the section serves below it as well, as it does for a folded section.
    return pass.add_box(node.id, column, top, y + gap);
}

double layout_section_content(Pass& pass, const NodeView& node, Column column, double top)
{
    const Column body = section_body(pass, node, column);
    const double gap = space_before_section(pass, node);
    // A folded section keeps its headings and drops all else, its floats included. The set of
    // folded sections may be absent, which folds nothing.
    if (const auto* folded = pass.request.folded_sections; folded && folded->contains(node.id))
        return pass.add_box(node.id, column, top,
                            layout_children_if(pass, node, is_heading_kind, body, top + gap) + gap);

    // Counted before the children are laid out, to tell the floats that this article adds from
    // those already there.
    const std::size_t outer_floats = pass.floats.size();
    double y = layout_children_sequential(pass, node.children, body, top + gap);
    // Only an article reaches down past its own floats. Those of a plain section may hang below
    // its end, beside the blocks that follow.
    if (node.kind == NodeKind::Article)
        y = pass.floats.contain(outer_floats, y);
    return pass.add_box(node.id, column, top, y + space_after_section(pass, node));
}

// Records a strip between pages and answers its lower edge. A height of zero records nothing and
// leaves y where it was.
double add_page_gap(Pass& pass, NodeId article, Column column, double y, double height)
{
    if (height > 0)
        pass.out->page_gaps.push_back({article, column.x, y, column.width, height});
    return y + height;
}

double layout_heading_text(Pass& pass, const NodeView& node, Column column, double y)
{
    // A heading with neither prefix nor tags needs no composing and goes straight to the role's
    // text.
    if (node.src().empty() && node.tags().empty())
        return layout_role_text(pass, node, BlockRole::Heading, column, y);
    ComposedText text(node.id);
    // The prefix and tags are added words around the node's own spans: prefix A, text Title and
    // tag b read as "A Title  :b:".
    if (!node.src().empty())
        text.add_words(node.src() + " ", InlineKind::Strong);
    text.add_own_spans(node);
    if (!node.tags().empty())
        text.add_words("  :" + node.tags() + ":", InlineKind::Code);
    return text.lay_out(pass, BlockRole::Heading, column, y);
}

}  // namespace

// The narrowest column in which nested blocks may still be indented; list items keep to it too.
// With an em of 16 it is 160, or kMinTextWidth if that is greater.
double least_nested_width(const Pass& pass)
{
    // Ten ems: a few words to a line.
    constexpr double kLeastNestedEms = 10;
    return std::max(kMinTextWidth, kLeastNestedEms * pass.em());
}

double layout_root(Pass& pass, const NodeView& node, Column column, double y)
{
    const NodeId cut = pass.request.cut;
    // A cut in the outline is reached through its sections, so the headings above it show. Any
    // other, such as a paragraph, is laid out alone. Either way the notices are left out.
    if (cut != kNoNode && !pass.scope.in_cut) {
        return is_in_outline(pass.doc, cut) ? layout_children_if(pass, node, is_sectioning_kind, column, y)
                                            : layout_node(pass, cut, column, y);
    }
    y = layout_source_notices(pass, column, y);
    if (pass.request.hide_chrome)
        y = layout_chrome_notice(pass, column, y);
    return layout_children_sequential(pass, node.children, column, y);
}

double layout_numbered_heading(Pass& pass, const NodeView& node, Column column, double y,
                               Neighbours neighbours)
{
    const Gaps gaps = node.level == 1 ? kTopHeadingGaps : kSubheadingGaps;
    const FontRole font = node.level <= kLastLevelInHeadingFont ? FontRole::heading : FontRole::regular;
    const double bottom = layout_text(pass, node, BlockRole::Heading, font, column, y + gaps.before);
    // Metadata that follows stands close under its heading, so the gap after is dropped. Otherwise
    // a level 1 heading has its text 12 below y and leaves 14 under it, and a lower one 8 and 10.
    return pass.add_box(node.id, column, y, neighbours.metadata_follows ? bottom : bottom + gaps.after);
}

double layout_heading(Pass& pass, const NodeView& node, Column column, double y, Neighbours neighbours)
{
    const double text_top = y + pass.space_before(BlockRole::Heading);
    double bottom = layout_heading_text(pass, node, column, text_top);
    // The band needs the bottom of the text, so it can only follow the text's layout. It covers
    // what the floats leave of the column at that height, and is left out where they leave
    // nothing.
    if (const Column band = pass.floats.band(column, text_top, bottom); band.width > 0)
        pass.add_role_band(BlockRole::Heading, node.id, band, text_top, bottom);
    // Added after the band is drawn, so that the space below the heading stays outside it.
    if (!neighbours.metadata_follows)
        bottom += pass.space_after(BlockRole::Heading);
    return pass.add_box(node.id, column, y, bottom);
}

double layout_section(Pass& pass, const NodeView& node, Column column, double y)
{
    // A section off the path answers y as it came, leaving neither box nor space.
    if (pass.request.cut != kNoNode && !pass.scope.in_cut)
        return leads_to_cut(pass, node.id) ? layout_path_to_cut(pass, node, column, y) : y;
    if (node.kind == NodeKind::Section)
        return layout_section_content(pass, node, column, y);
    // The gaps lie outside the article's box: one is added before its content starts, the other
    // once its bottom is known.
    y = add_page_gap(pass, node.id, column, y, pass.space_before(BlockRole::Article));
    y = layout_section_content(pass, node, column, y);
    return add_page_gap(pass, node.id, column, y, pass.space_after(BlockRole::Article));
}

}  // namespace quorvel::flow
