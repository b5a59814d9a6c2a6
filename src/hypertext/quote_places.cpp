#include "hypertext/quote_places.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <unordered_set>
#include <utility>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "hypertext/flat_text.h"

namespace quorvel {
namespace {

/// Past this many changed nodes, or blocks around them, an edit is followed by reading the whole text again.
constexpr std::size_t kMostChangedNodes = 4096;
constexpr std::size_t kMostChangedBlocks = 4096;

using BlockSet = std::unordered_set<NodeId>;

/// Steps through the text blocks of a document in order from a node, keeping its place in the children of
/// each ancestor, so that a step searches no long list of siblings.
class BlockCursor {
public:
    BlockCursor(const Document& doc, NodeId node) : doc_(doc), node_(node)
    {
        for (NodeId id = node; id != doc.root && id != kNoNode; id = doc.get(id).parent) {
            const std::optional<std::size_t> index = child_index(doc, id);
            if (!index) {
                path_.clear();
                node_ = kNoNode;
                return;
            }
            path_.push_back(*index);
        }
        std::ranges::reverse(path_);
    }

    /// The next text block after the current node, or `kNoNode` past the last.
    NodeId forward()
    {
        do
            node_ = next_node();
        while (node_ != kNoNode && !is_text_node_kind(doc_.get(node_).kind));
        return node_;
    }

    /// The text block before the current node, or `kNoNode` before the first.
    NodeId back()
    {
        do
            node_ = previous_node();
        while (node_ != kNoNode && !is_text_node_kind(doc_.get(node_).kind));
        return node_;
    }

private:
    NodeId next_node()
    {
        if (node_ == kNoNode)
            return kNoNode;
        if (!doc_.get(node_).children.empty()) {
            path_.push_back(0);
            return doc_.get(node_).children.front();
        }
        for (NodeId id = node_; !path_.empty(); id = doc_.get(id).parent) {
            const NodeIdsView siblings = doc_.get(doc_.get(id).parent).children;
            if (path_.back() + 1 < siblings.size())
                return siblings[++path_.back()];
            path_.pop_back();
        }
        return kNoNode;
    }

    NodeId previous_node()
    {
        if (node_ == kNoNode || path_.empty())
            return kNoNode;
        const NodeId parent = doc_.get(node_).parent;
        if (path_.back() == 0) {
            path_.pop_back();
            return parent;
        }
        NodeId last = doc_.get(parent).children[--path_.back()];
        while (!doc_.get(last).children.empty()) {
            path_.push_back(doc_.get(last).children.size() - 1);
            last = doc_.get(last).children.back();
        }
        return last;
    }

    const Document& doc_;
    NodeId node_;
    /// The node's index among its siblings at each depth, the root's child first.
    std::vector<std::size_t> path_;
};

/// The bytes that a block adds to the flat text, at least.
std::size_t flat_size(const Document& doc, NodeId block)
{
    return flatten_blocks(doc, std::span(&block, 1)).written.size() + 1;
}

/// The blocks around what an edit changed, in order, with the text they make.
struct Window {
    std::vector<NodeId> blocks;
    FlatText flat;
};

/// Gathers the blocks before and after a changed one until `reach` bytes of text lie beyond the changed
/// blocks on each side, taking in every changed block that it meets on the way.
Window window_around(const Document& doc, NodeId centre, BlockSet& centres, std::size_t reach)
{
    Window window{{centre}, {}};
    const auto gather = [&](auto step, auto add) {
        BlockCursor cursor(doc, centre);
        for (std::size_t gathered = 0; gathered < reach;) {
            const NodeId block = step(cursor);
            if (block == kNoNode)
                break;
            add(block);
            gathered = centres.erase(block) ? 0 : gathered + flat_size(doc, block);
        }
    };
    std::vector<NodeId> before;
    gather([](BlockCursor& cursor) { return cursor.back(); }, [&](NodeId block) { before.push_back(block); });
    gather([](BlockCursor& cursor) { return cursor.forward(); },
           [&](NodeId block) { window.blocks.push_back(block); });
    window.blocks.insert(window.blocks.begin(), before.rbegin(), before.rend());
    window.flat = flatten_blocks(doc, window.blocks);
    return window;
}

/// The distinct blocks that the bytes from `from` to `to` of a flat text come from, in order.
std::vector<NodeId> blocks_of(const FlatText& flat, std::size_t from, std::size_t to)
{
    std::vector<NodeId> blocks;
    auto run = std::ranges::upper_bound(flat.runs, from, {}, &FlatRun::from);
    if (run != flat.runs.begin())
        --run;
    for (; run != flat.runs.end() && run->from < to; ++run)
        if (blocks.empty() || blocks.back() != run->place.node)
            blocks.push_back(run->place.node);
    return blocks;
}

/// How many passages of each quote are kept.
constexpr std::size_t kKeptPassages = 3;

using Place = QuotePlaces::Place;
using Kept = QuotePlaces::Kept;

/// The passages in a flat text of the places that a quote matches.
std::vector<Place> passages_at(const FlatText& flat, const std::vector<QuoteMatch>& matches,
                               const std::optional<QuoteReach>& decides)
{
    const QuoteReach reach = decides.value_or(QuoteReach{});
    std::vector<Place> passages;
    for (const QuoteMatch& match : matches)
        passages.push_back(
            {{flat_place(flat, match.from), flat_place(flat, match.to)},
             blocks_of(flat, match.from - std::min(match.from, reach.before), match.to + reach.after)});
    return passages;
}

/// The first `limit` passages in a flat text of a quote as it is matched.
std::vector<Place> passages_in(const FlatText& flat, const TextQuote& quote,
                               const std::optional<QuoteReach>& decides, std::size_t limit)
{
    return passages_at(flat, find_normalized_quote(flat, quote, limit), decides);
}

/// The text blocks where a list of children differs from what it was: the first and last of each child
/// that differs, and those on either side of them.
void add_changed_children(const Document& doc, const Document& before, NodeId id, BlockSet& centres)
{
    const NodeIdsView now = doc.get(id).children;
    const NodeIdsView then = before.has(id) ? before.get(id).children : NodeIdsView();
    const auto [front_now, front_then] = std::ranges::mismatch(now, then);
    if (front_now == now.end() && front_then == then.end())
        return;
    const auto first = static_cast<std::size_t>(std::distance(now.begin(), front_now));
    const auto [back_now, back_then] = std::mismatch(now.rbegin(), std::make_reverse_iterator(front_now),
                                                     then.rbegin(), std::make_reverse_iterator(front_then));
    const std::size_t end = now.size() - static_cast<std::size_t>(std::distance(now.rbegin(), back_now));
    for (std::size_t index = first; index < end && centres.size() <= kMostChangedBlocks; ++index) {
        if (const NodeId text = first_text_node(doc, now[index]))
            centres.insert(text);
        if (const NodeId text = last_text_node(doc, now[index]))
            centres.insert(text);
    }
    // The text on either side of the children that changed, which now meet it.
    NodeId before_them = first < now.size() ? BlockCursor(doc, now[first]).back() : last_text_node(doc, id);
    if (before_them == kNoNode && first == now.size())
        before_them = BlockCursor(doc, id).back();
    if (before_them != kNoNode)
        centres.insert(before_them);
    if (end < now.size()) {
        if (const NodeId text =
                is_text_node_kind(doc.get(now[end]).kind) ? now[end] : BlockCursor(doc, now[end]).forward())
            centres.insert(text);
    } else {
        const NodeId last = last_text_node(doc, id);
        BlockCursor cursor(doc, last != kNoNode ? last : id);
        if (const NodeId text = cursor.forward())
            centres.insert(text);
    }
}

}  // namespace

std::span<const std::optional<Selection>> QuotePlaces::find(const Document& doc,
                                                            std::span<const TextQuote> quotes)
{
    const bool same_quotes = std::ranges::equal(quotes, quotes_);
    // With no quote to place, no state of the document is worth keeping: a letter costs nothing here.
    if (quotes.empty()) {
        if (!quotes_.empty())
            *this = QuotePlaces();
        return answers_;
    }
    if (!same_quotes) {
        quotes_.assign(quotes.begin(), quotes.end());
        matched_.clear();
        reaches_.clear();
        widest_reach_ = 0;
        for (const TextQuote& quote : quotes_) {
            matched_.push_back(normalized_quote(quote));
            reaches_.push_back(quote_reach(quote));
            widest_reach_ = std::max(widest_reach_, reaches_.back().value_or(QuoteReach{}).whole());
        }
        keys_.emplace(matched_);
        find_everywhere(doc);
        return answer_for(doc);
    }
    return find_again(doc);
}

std::span<const std::optional<Selection>> QuotePlaces::find_again(const Document& doc)
{
    if (quotes_.empty())
        return answers_;
    followed_.emplace();
    if (!follow_edit(doc)) {
        find_everywhere(doc);
        return answer_for(doc);
    }
    // Only the quotes whose passages the edit reached have other answers than before.
    before_ = doc;
    for (const std::size_t index : *followed_)
        answers_[index] = first_passage(kept_[index]);
    return answers_;
}

std::optional<Selection> QuotePlaces::first_passage(const Kept& kept)
{
    return kept.first.empty() ? std::nullopt : std::optional(kept.first.front().passage);
}

std::span<const std::optional<Selection>> QuotePlaces::answer_for(const Document& doc)
{
    followed_.reset();
    before_ = doc;
    answers_.clear();
    for (const Kept& kept : kept_)
        answers_.push_back(first_passage(kept));
    return answers_;
}

namespace {

/// The first passages of a quote, of which `all` tells whether they are all there are.
Kept kept_of(std::vector<Place> passages, bool all)
{
    const bool none_left_out = all && passages.size() <= kKeptPassages;
    passages.resize(std::min(passages.size(), kKeptPassages));
    Kept kept{std::move(passages), none_left_out};
    for (const Place& place : kept.first)
        for (const NodeId block : place.blocks) {
            kept.least_block = std::min(kept.least_block, block);
            kept.most_block = std::max(kept.most_block, block);
        }
    return kept;
}

}  // namespace

void QuotePlaces::find_everywhere(const Document& doc)
{
    kept_.clear();
    if (quotes_.empty())
        return;
    const FlatText flat = flatten(doc, kNoNode);
    const std::vector<std::vector<QuoteMatch>> matches =
        find_normalized_quotes(flat, matched_, kKeptPassages + 1);
    for (std::size_t index = 0; index < quotes_.size(); ++index) {
        std::vector<Place> passages = passages_at(flat, matches[index], reaches_[index]);
        const bool all = passages.size() <= kKeptPassages;
        kept_.push_back(kept_of(std::move(passages), all));
    }
}

bool QuotePlaces::follow_edit(const Document& doc)
{
    if (doc.root != before_.root)
        return false;
    BlockSet changed;
    const bool few = doc.nodes.differences(before_.nodes, [&](std::size_t index) {
        changed.insert(static_cast<NodeId>(index + 1));
        return changed.size() <= kMostChangedNodes;
    });
    if (!few)
        return false;
    if (changed.empty())
        return true;

    BlockSet centres;
    for (const NodeId id : changed) {
        if (!doc.has(id) || !is_at_or_under(doc, id, doc.root))
            continue;
        if (is_text_node_kind(doc.get(id).kind))
            centres.insert(id);
        add_changed_children(doc, before_, id, centres);
        if (centres.size() > kMostChangedBlocks)
            return false;
    }

    const std::size_t reach = widest_reach_;
    // A passage that reads none of these blocks is where it was, its text and its neighbours as they were;
    // one that reads any of them lies whole in the windows around them.
    const BlockSet moved = centres;
    std::vector<Window> windows;
    while (!centres.empty()) {
        const NodeId centre = *centres.begin();
        centres.erase(centres.begin());
        windows.push_back(window_around(doc, centre, centres, reach));
    }

    // The quotes that each window holds, found for all of them in one pass over its text.
    std::vector<std::vector<QuoteKeys::Held>> held;
    for (const Window& window : windows)
        held.push_back(keys_->held_in(window.flat, matched_, std::numeric_limits<std::size_t>::max()));
    std::vector<std::size_t> next_held(windows.size());
    // A place that reads none of the blocks that changed or moved is where it was.
    std::vector<NodeId> reached(changed.begin(), changed.end());
    reached.insert(reached.end(), moved.begin(), moved.end());
    std::ranges::sort(reached);

    std::optional<FlatText> whole;
    const auto whole_text = [&]() -> const FlatText& {
        if (!whole)
            whole = flatten(doc, kNoNode);
        return *whole;
    };
    const auto untouched = [&](const Place& place) {
        return std::ranges::none_of(place.blocks,
                                    [&](NodeId block) { return std::ranges::binary_search(reached, block); });
    };
    // Whether the edit reached none of the blocks between the least and the most that a quote's passages
    // read, told without reading the passages.
    const auto reached_between = [&](const Kept& kept) {
        const auto first = std::ranges::lower_bound(reached, kept.least_block);
        return first != reached.end() && *first <= kept.most_block;
    };
    const auto earlier = [&](const Place& a, const Place& b) {
        return caret_cmp(doc, a.passage.anchor, b.passage.anchor) < 0;
    };
    std::vector<bool> in_window(quotes_.size());
    for (const std::vector<QuoteKeys::Held>& of_window : held)
        for (const QuoteKeys::Held& each : of_window)
            in_window[each.quote] = true;
    for (std::size_t index = 0; index < quotes_.size(); ++index) {
        const std::optional<QuoteReach>& decides = reaches_[index];
        Kept& kept = kept_[index];
        // Most quotes lie far from the edit, and neither lose a passage to it nor gain one: theirs stay as
        // they are.
        if (decides && !in_window[index] && !reached_between(kept))
            continue;
        const TextQuote& quote = matched_[index];
        // The windows' finds of this quote.
        std::vector<std::pair<const Window*, const QuoteKeys::Held*>> finds;
        for (std::size_t each = 0; each < windows.size(); ++each) {
            const std::vector<QuoteKeys::Held>& of_window = held[each];
            std::size_t& next = next_held[each];
            while (next < of_window.size() && of_window[next].quote < index)
                ++next;
            if (next < of_window.size() && of_window[next].quote == index)
                finds.emplace_back(&windows[each], &of_window[next]);
        }
        if (decides && finds.empty() && std::ranges::all_of(kept.first, untouched))
            continue;
        // What lies past the last kept passage that the edit left is not known. The passages kept are
        // thinned where they stand, with no list made anew.
        std::vector<Place> passages = std::move(kept.first);
        std::erase_if(passages, [&](const Place& place) { return !untouched(place); });
        const bool all = kept.all;
        if (!decides || (passages.empty() && !all)) {
            passages = passages_in(whole_text(), quote, decides, kKeptPassages + 1);
            const bool found_all = passages.size() <= kKeptPassages;
            kept = kept_of(std::move(passages), found_all);
            followed_->push_back(index);
            continue;
        }
        const std::optional<Caret> bound = all ? std::nullopt : std::optional(passages.back().passage.anchor);
        const std::size_t kept_count = passages.size();
        // A window may also hold a passage kept, beside those that it alone finds.
        for (const auto& [window, find] : finds)
            for (Place& found : passages_at(window->flat, find->matches, decides))
                if (std::ranges::find(passages.begin(),
                                      passages.begin() + static_cast<std::ptrdiff_t>(kept_count),
                                      found.passage, &Place::passage) ==
                    passages.begin() + static_cast<std::ptrdiff_t>(kept_count))
                    passages.push_back(std::move(found));
        if (passages.size() > kept_count) {
            std::ranges::stable_sort(passages, earlier);
            if (bound)
                std::erase_if(passages, [&](const Place& found) {
                    return caret_cmp(doc, *bound, found.passage.anchor) < 0;
                });
        }
        kept = kept_of(std::move(passages), all);
        followed_->push_back(index);
    }
    return true;
}

}  // namespace quorvel
