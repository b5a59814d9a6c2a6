#include "layout/engine/estimates.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/folds.h"
#include "layout/engine/caches.h"
#include "layout/engine/pass.h"

namespace quorvel::flow {
namespace {

/// The letters of the blocks that hold no others, as a count of text reads them.
struct LettersRead {
    std::size_t letters = 0;  ///< One at least for each block.
    std::size_t longest = 0;  ///< Of the block that holds the most.
};

/// How many lines `letters` take at `letters_per_line`, at least one.
double lines_of_letters(std::size_t letters, double letters_per_line)
{
    return std::max(1.0, std::ceil(static_cast<double>(letters) / letters_per_line));
}

/// How many lines the runs of a block that holds no others take at `letters_per_line`, at least one; counts
/// it read, and its letters, where `letters_read` asks for them.
[[gnu::always_inline]] inline double lines_of_own(const NodeView& node, double letters_per_line,
                                                  std::size_t& read, LettersRead* letters_read)
{
    ++read;
    std::size_t letters = 0;
    for (const InlineSpan& span : node.spans)
        letters += span.text.size();
    if (letters_read) {
        letters_read->letters += std::max<std::size_t>(1, letters);
        letters_read->longest = std::max(letters_read->longest, letters);
    }
    return lines_of_letters(letters, letters_per_line);
}

/// The most blocks whose ids the walk of a holder keeps room for after it.
constexpr std::size_t kRoomKept = 4'096;

/// How many lines the text of all the blocks inside a block that holds others takes at `letters_per_line`;
/// none where that is more than `most` blocks.
std::optional<double> lines_inside(const Document& doc, const NodeView& holder, double letters_per_line,
                                   std::size_t& read, std::size_t most, LettersRead* letters_read)
{
    if (holder.children.size() > most)
        return std::nullopt;
    double lines = 0;
    std::size_t blocks = 0;
    // A width step reads every table and list below the band so: the room of the walk is kept between them,
    // but for that of a holder of many blocks.
    thread_local std::vector<NodeId> left;
    struct LetGo {
        std::vector<NodeId>& room;
        ~LetGo()
        {
            if (room.capacity() > kRoomKept)
                std::vector<NodeId>().swap(room);
        }
    } const let_go{left};
    left.assign(holder.children.rbegin(), holder.children.rend());
    while (!left.empty()) {
        if (++blocks > most)
            return std::nullopt;
        const NodeId id = left.back();
        left.pop_back();
        if (!doc.has(id))
            continue;
        const NodeView node = doc.get(id);
        if (node.children.empty())
            lines += lines_of_own(node, letters_per_line, read, letters_read);
        else
            left.insert(left.end(), node.children.rbegin(), node.children.rend());
    }
    return std::max(1.0, lines);
}

/// How many lines the text of a block, and of all the blocks inside it, takes at `letters_per_line`; none
/// where that is more than `most` blocks. A block that holds none, as most that a pass steps over on an
/// estimate are, is read in place.
[[gnu::always_inline]] inline std::optional<double> lines_of(const Document& doc, const NodeView& block,
                                                             double letters_per_line, std::size_t& read,
                                                             std::size_t most = SIZE_MAX,
                                                             LettersRead* letters_read = nullptr)
{
    if (block.children.empty())
        return lines_of_own(block, letters_per_line, read, letters_read);
    return lines_inside(doc, block, letters_per_line, read, most, letters_read);
}

double letters_per_line(const Pass& pass, double width)
{
    // Half an em is about the width of a letter of running text.
    return std::max(1.0, width / (0.5 * pass.em()));
}

}  // namespace

/// How many blocks inside a block that holds others a pass reads at most to learn from it.
constexpr std::size_t kMostReadToLearn = 1'000;

std::size_t Estimates::find(const NodeView& node, float width) const
{
    const auto found = std::ranges::find_if(models_, [&](const Model& model) {
        return model.kind == node.kind && model.level == node.level && model.width == width;
    });
    return static_cast<std::size_t>(found - models_.begin());
}

void Estimates::learn(const Pass& pass, const NodeView& node, float width, const Estimate& measured)
{
    // A pass that takes no estimate, or a measure of a cell or an aside, whose flows are never stepped over
    // on one, has nothing to learn for: a table of many columns would look for a model of each cell's width.
    if (measured.advance < 1 || measured.box_h <= 0 || !pass.request.estimate_unmeasured ||
        pass.scope.measuring)
        return;
    // Only a pass that may step over a block that holds others on an estimate learns from one, for its
    // lines are all the text inside it: the block that holds the band, such as a long thread's, would be
    // read whole at every letter.
    if (!node.children.empty() && !pass.may_estimate_holders())
        return;
    const std::size_t found = find(node, width);
    if (found < models_.size() && models_[found].learnt >= kMostLearnt)
        return;
    Model& model = found < models_.size()
                       ? models_[found]
                       : models_.emplace_back(
                             Model{.kind = node.kind, .level = node.level, .width = width, .form = measured});
    ++model.learnt;
    model.unread[model.unread_count] = node.id;
    model.unread_height[model.unread_count++] = measured.box_h;
}

double Estimates::lines_of_model(const Pass& pass, const Model& model)
{
    for (std::uint32_t each = 0; each < model.unread_count; ++each) {
        const NodeId id = model.unread[each];
        // A block that holds more than a few chapters' blocks, as the one that holds a whole document or the
        // band does, is not learnt from: it would be read whole.
        const std::optional<double> lines =
            pass.doc.has(id) ? lines_of(pass.doc, pass.doc.get(id), letters_per_line(pass, model.width),
                                        pass.caches.work.blocks_read_for_estimates, kMostReadToLearn)
                             : std::nullopt;
        if (!lines)
            continue;
        model.lines += *lines;
        model.height += model.unread_height[each];
    }
    model.unread_count = 0;
    return model.lines;
}

std::optional<Estimates::Estimate> Estimates::estimate(const Pass& pass, const NodeView& node, Column column,
                                                       double y) const
{
    if (!estimable(pass, node, y))
        return std::nullopt;
    const float width = static_cast<float>(column.width);
    const std::size_t found = find(node, width);
    if (found == models_.size())
        return std::nullopt;
    const Model& model = models_[found];
    // Once the blocks it learnt from are read, as they are after the first estimate, its lines are at hand.
    const double lines_learnt = model.unread_count == 0 ? model.lines : lines_of_model(pass, model);
    if (lines_learnt <= 0)
        return std::nullopt;
    const double per_line = model.height / lines_learnt;
    const double spacing = model.form.advance - model.form.box_h;
    const double lines =
        *lines_of(pass.doc, node, letters_per_line(pass, width), pass.caches.work.blocks_read_for_estimates);
    return estimated_form(model.form, std::max(1.0, spacing + lines * per_line));
}

TextCounts counts_of_text(const Pass& pass, NodeView block, double width)
{
    TextCounts counts{.letters_per_line = letters_per_line(pass, width)};
    LettersRead read;
    counts.lines = *lines_of(pass.doc, block, counts.letters_per_line, counts.blocks, SIZE_MAX, &read);
    counts.letters = read.letters;
    counts.longest = read.longest;
    pass.caches.work.blocks_read_for_estimates += counts.blocks;
    return counts;
}

const TextCounts& counted_text(const Pass& pass, NodeView block, double width)
{
    CountedTexts& counted = pass.caches.counted_texts;
    const double per_line = letters_per_line(pass, width);
    TextCounts* kept = counted.find(block.id);
    if (kept && kept->letters_per_line == per_line)
        return *kept;
    // Counted at another width, the text's lines follow from what was counted where each block that holds no
    // others goes on one line, or the block is one alone: the blocks of small tables and lists, and
    // paragraphs, are not read again at each step of a width.
    if (kept && (kept->blocks <= 1 || static_cast<double>(kept->longest) <= per_line)) {
        kept->letters_per_line = per_line;
        kept->lines = kept->blocks == 1 ? lines_of_letters(kept->letters, per_line)
                                        : std::max(1.0, static_cast<double>(kept->blocks));
        return *kept;
    }
    counted.keep(block.id, counts_of_text(pass, block, width));
    return *counted.find(block.id);
}

bool holder_estimable(const Pass& pass, const NodeView& node, double y)
{
    const LayoutViewport band = pass.band();
    if (!pass.estimates_holders() || !band.limited() || y <= band.band_bottom())
        return false;
    // On the way to the block that a view is narrowed to, a section lays out that path alone.
    if (pass.request.cut != kNoNode && !pass.scope.in_cut)
        return false;
    // A cell's blocks are measured with its table, and an aside's with the margin.
    if (pass.scope.table_depth > 0 || pass.scope.in_margin || pass.scope.container)
        return false;
    using enum NodeKind;
    switch (node.kind) {
    case Section:
    case Article: return !pass.request.folded_sections || !pass.request.folded_sections->contains(node.id);
    case ListItem: return !list_item_folded(pass.doc, node.id, pass.request.folds);
    case List:
    case Quote:
    case DefList:
    case Def:
    case Biblio: return true;
    // A table's rows are planned and its cells measured whole at each width: out of sight, the text of its
    // cells stands for it. One that floats beside the flow does not move it by its height.
    case Table: return node.float_side().empty();
    default: return false;
    }
}

Estimates::Estimate estimated_form(const Estimates::Estimate& model, double advance)
{
    // The block keeps the spacing about its box that the model had.
    Estimates::Estimate form = model;
    form.advance = advance;
    form.box_h = static_cast<float>(std::max(0.0, advance - (model.advance - model.box_h)));
    return form;
}

}  // namespace quorvel::flow
