/*
 * Cuts the text into lines and keeps the place in the tree where new blocks go. The constructor
 * records only where lines begin, and `move_to` reads the current one afresh from there. Sections
 * and containers share one stack of scopes, whose last entry is the parent of the next block and
 * whose first is the document's root.
 */
#include "markup/dialect/block_reader.h"

#include <algorithm>
#include <iterator>

#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/inline_reader.h"

namespace quorvel {

BlockReader::BlockReader(std::string_view text) : text_(text)
{
    scopes_.push_back({.node = doc.create(NodeKind::Doc)});
    line_starts_.reserve(static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
    for (std::size_t start = 0; start < text.size();) {
        // A line longer than 4 GiB can pass over a whole stretch, which then gets the same first
        // line as the next, so that `line_start` still counts both.
        while (start >> 32 > stretch_starts_.size())
            stretch_starts_.push_back(line_starts_.size());
        line_starts_.push_back(static_cast<std::uint32_t>(start));
        const std::size_t end = text.find('\n', start);
        start = end == std::string_view::npos ? text.size() : end + 1;
    }
    current_ = line_at(0);
}

MarkupLine BlockReader::line_at(std::size_t index) const
{
    if (index >= line_starts_.size())
        return kNoLine;
    const std::size_t start = line_start(index);
    // Every line but the last ends in the line feed before the next one begins.
    const std::size_t end =
        index + 1 < line_starts_.size() ? line_start(index + 1) - 1 : text_.find('\n', start);
    std::string_view line = text_.substr(start, end - start);
    consume_suffix(line, "\r");
    const std::string_view content = line.substr(leading_run(line, is_ascii_blank).size());
    return {line, content, std::ranges::all_of(content, is_ascii_space)};
}

std::size_t BlockReader::line_start(std::size_t index) const
{
    // The number of stretches begun at or before this line gives the upper half of the offset. A
    // line at offset 2^32 + 5 is stored as 5 and found in stretch 1.
    const auto stretch = std::ranges::upper_bound(stretch_starts_, index) - stretch_starts_.begin();
    return static_cast<std::size_t>(stretch) << 32 | line_starts_[index];
}

void BlockReader::move_to(std::size_t index)
{
    next_ = index;
    current_ = line_at(index);
}

MarkupLine BlockReader::take_line()
{
    const MarkupLine current = current_;
    move_to(next_ + 1);
    return current;
}

void BlockReader::set_text(Node& node, std::string_view text)
{
    runs_.clear();
    parse_inlines(text, runs_);
    node.spans.assign(std::make_move_iterator(runs_.begin()), std::make_move_iterator(runs_.end()));
}

NodeId BlockReader::home(NodeKind kind) const
{
    const NodeView around = doc.get(parent());
    if (around.kind != NodeKind::DefList || kind == NodeKind::Term || kind == NodeKind::Def ||
        around.children.empty())
        return around.id;
    const NodeId before = around.children.back();
    return doc.get(before).kind == NodeKind::Def ? before : around.id;
}

void BlockReader::open_section(int level)
{
    // A container's level is 0, so for levels from 1 up this stops at the innermost container.
    // With sections 1, 2 and 3 open, a new 2 ends 3 and 2 and goes under 1.
    while (scopes_.back().section_level >= level)
        scopes_.pop_back();
    Node& section = add(NodeKind::Section);
    section.level = level;
    enter(section.id, level);
}

void BlockReader::close_container()
{
    // The root's scope looks like a container too, and only this count keeps it from being popped.
    if (open_containers_ == 0)
        return;
    while (scopes_.back().section_level != kContainer)
        scopes_.pop_back();
    scopes_.pop_back();
    --open_containers_;
}

void BlockReader::enter(NodeId node, int section_level)
{
    // A scope beyond the limit leads to the same node as the one around it, and still pairs with its end.
    Scope scope{parent(), section_level, depth()};
    if (scope.depth < kMaxNestingDepth) {
        // Depth counts levels of the tree, not scopes: a node two below the parent adds 2. The
        // walk ends only if `node` is the parent or lies below it.
        for (NodeId above = node; above != parent(); above = doc.get(above).parent)
            ++scope.depth;
        scope.node = node;
    }
    scopes_.push_back(scope);
    if (section_level == kContainer)
        ++open_containers_;
}

}  // namespace quorvel
