#include "layout/blocks/figure_rows.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <vector>

#include "document/tree_walk.h"
#include "foundation/utf8.h"
#include "layout/engine/block_dispatch.h"
#include "layout/engine/pictures.h"

namespace quorvel::flow {
namespace {

constexpr double kGapEm = 1.5;
constexpr double kDefaultWidthEm = 14;

/// A figure asks for an em of width for every so many characters of its caption.
constexpr double kCaptionCharsPerEm = 8;

/// How far pictures shrink to share a row.
constexpr double kMaxShrink = 0.75;

struct Candidate {
    NodeId node = kNoNode;
    std::optional<Size> picture;
    double preferred = 0;
};

bool figure_in_row(const Document& doc, const Node& block)
{
    return (block.kind == NodeKind::Image || block.kind == NodeKind::Figure) &&
           side_named(block.float_side()) == FloatSide::None && picture_of(doc, block);
}

/// The siblings around a block, itself included, that may share rows with it; `alone` is its id, for a run of
/// the block alone.
std::span<const NodeId> picture_run(const Pass& pass, const Node& block, const NodeId& alone)
{
    const NodeIds& siblings = pass.doc.get(block.parent).children;
    const auto own = std::ranges::find(siblings, block.id);
    if (own == siblings.end() || block.id == pass.request.cut)
        return {&alone, 1};
    const auto joins = [&](NodeId id) { return figure_in_row(pass.doc, pass.doc.get(id)); };
    return {std::find_if_not(std::reverse_iterator(own), siblings.rend(), joins).base(),
            std::find_if_not(own, siblings.end(), joins)};
}

std::size_t caption_length(const Document& doc, const Node& figure)
{
    std::size_t length = 0;
    for (const Node& node : TreeWalk(doc, figure.id)) {
        if (node.kind == NodeKind::Image)
            continue;
        for (const InlineSpan& span : node.spans)
            length += utf8_length(span.text);
    }
    return length;
}

Candidate candidate(Pass& pass, const Node& block, double row_width)
{
    const double widest = row_width * pass.settings.image_fraction;
    const double usual = kDefaultWidthEm * pass.em();
    const auto picture = fit_block_picture(pass, *picture_of(pass.doc, block), widest);
    double preferred = picture ? picture->w : usual;
    if (block.kind == NodeKind::Figure)
        preferred =
            std::max({preferred, usual, caption_length(pass.doc, block) * pass.em() / kCaptionCharsPerEm});
    return {block.id, picture, std::min(preferred, widest)};
}

/// Gives the pictures one height, or if a size is unknown shrinks all widths alike until they fit.
std::vector<RowMember> fit_row(std::span<const Candidate> row, double room)
{
    const bool level =
        std::ranges::all_of(row, [](const Candidate& item) { return item.picture && item.picture->h > 0; });
    const auto share = [&](const Candidate& item) {
        return level ? item.picture->w / item.picture->h : item.preferred;
    };
    double total = 0;
    for (const Candidate& item : row)
        total += share(item);
    double factor = total > 0 ? room / total : 1;
    for (const Candidate& item : row)
        factor = std::min(factor, level ? item.picture->h : 1);

    std::vector<RowMember> members;
    for (const Candidate& item : row)
        members.push_back({item.node, row.size() == 1 ? item.preferred : share(item) * factor});
    return members;
}

/// Breaks a run into rows, and notes each under its first member.
void break_into_rows(Pass& pass, std::span<const NodeId> run, double width)
{
    const double gap = kGapEm * pass.em();
    std::vector<Candidate> row;
    double preferred = 0;
    const auto close_row = [&] {
        pass.memo.figure_rows[{row.front().node, width}] = fit_row(row, width - (row.size() - 1) * gap);
        row.clear();
        preferred = 0;
    };
    for (NodeId id : run) {
        const Candidate next = candidate(pass, pass.doc.get(id), width);
        if (!row.empty() && row.size() * gap + (preferred + next.preferred) * kMaxShrink > width)
            close_row();
        pass.memo.figure_rows.try_emplace({id, width});
        row.push_back(next);
        preferred += next.preferred;
    }
    close_row();
}

const std::vector<RowMember>& row_begun_by(Pass& pass, const Node& block, double width)
{
    if (!pass.memo.figure_rows.contains({block.id, width})) {
        const NodeId alone = block.id;
        break_into_rows(pass, picture_run(pass, block, alone), width);
    }
    return pass.memo.figure_rows.at({block.id, width});
}

double place_row(Pass& pass, std::span<const RowMember> row, Column column, double top)
{
    const double gap = kGapEm * pass.em();
    double total = gap * (row.size() - 1);
    for (const RowMember& member : row)
        total += member.width;

    const ScopeGuard guard(pass);
    pass.scope.in_figure = true;
    pass.scope.in_figure_row = true;
    std::vector<LayoutBox> boxes;
    double x = column.x + std::max((column.width - total) / 2, 0.0);
    double bottom = top;
    for (const auto [id, width] : row) {
        const Node& block = pass.doc.get(id);
        const auto content =
            block.kind == NodeKind::Image ? std::span<const NodeId>(&id, 1) : std::span(block.children);
        bottom = std::max(bottom, layout_each(pass, content, {x, width}, top));
        boxes.push_back({id, x, top, width, 0});
        x += width + gap;
    }
    bottom += pass.space_after(BlockRole::Figure);
    for (const LayoutBox& box : boxes)
        pass.add_box(box.node, {box.x, box.w}, top, bottom);
    return bottom;
}

}  // namespace

std::optional<double> layout_figure_row(Pass& pass, const Node& block, Column column, double y)
{
    if (pass.scope.in_figure || pass.scope.in_margin || !figure_in_row(pass.doc, block))
        return std::nullopt;
    const std::vector<RowMember>& row = row_begun_by(pass, block, column.width);
    if (row.empty())
        return y;
    if (row.size() == 1 && block.kind == NodeKind::Image)
        return std::nullopt;
    return place_row(pass, row, column, y + pass.space_before(BlockRole::Figure));
}

}  // namespace quorvel::flow
