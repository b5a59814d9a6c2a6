#include "hypertext/quote_links.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/tree_walk.h"
#include "hypertext/quote_matching.h"
#include "hypertext/thread_lines.h"

namespace quorvel::quoting {
namespace {

/// The position of a message among those of its thread.
using MessageIndex = std::size_t;

struct QuoteSize {
    std::size_t words = 0;
    std::size_t chars = 0;
};

/// Anything shorter would match by chance.
constexpr QuoteSize kLinkable{3, 12};
/// Anything shorter is looked for only in the messages that are being answered.
constexpr QuoteSize kDistinctive{5, 24};
constexpr QuoteSize kApproximable{6, 0};

constexpr float kScoreTolerance = 0.000001f;

bool is_at_least(const Quote& quote, QuoteSize size)
{
    return quote.words.size() >= size.words && quote.chars >= size.chars;
}

/// Which messages hold which keys.
class Postings {
public:
    struct Entry {
        Key key = 0;
        MessageIndex message = 0;

        auto operator<=>(const Entry&) const = default;
    };

    void add(std::span<const Key> keys, MessageIndex message)
    {
        for (const Key key : keys)
            entries_.push_back({key, message});
    }

    void finish()
    {
        std::ranges::sort(entries_);
        entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
    }

    /// In message order.
    std::span<const Entry> holders(Key key) const
    {
        const auto [first, last] = std::ranges::equal_range(entries_, key, {}, &Entry::key);
        return {first, last};
    }

private:
    std::vector<Entry> entries_;
};

enum class LineChoice : std::uint8_t { Own, WithQuoted };

Index index_of(std::span<const Line> lines, LineChoice choice, Places places)
{
    Index index(places);
    for (const Line& line : lines)
        if (line.depth == 0 || choice == LineChoice::WithQuoted)
            index.add_segment(line.cps);
    return index;
}

struct Message;

/// What one quote of a message was last found to quote.
struct Found {
    NodeId source = kNoNode;
    Extract extract{};
    float score = 0;
    LineChoice lines = LineChoice::Own;
    QuoteLink link{};
};

/// A message as read from one state of its blocks, with what its quotes were last linked to.
struct Message {
    NodeId node = kNoNode;
    std::u32string own_text{};
    std::vector<Quote> quotes{};
    std::vector<Key> words{};
    std::vector<Key> trigrams{};
    std::optional<std::u32string> full_text{};  ///< With the quoted lines; made when first needed.
    std::vector<std::optional<Found>> found{};  ///< For each quote.
    bool fresh = true;                          ///< Read again since the links were last found.
};

Message read_message(const Document& doc, NodeId id)
{
    const std::vector<Line> lines = collect_lines(doc, id);
    Message message{.node = id,
                    .own_text = index_of(lines, LineChoice::Own, Places::Dropped).text(),
                    .quotes = quotes_of(lines)};
    message.words = word_hashes(message.own_text);
    message.trigrams = trigrams(message.words);
    message.found.resize(message.quotes.size());
    return message;
}

/// The other messages, in the order in which they are likely to be the source of one message's quotes:
/// the messages being answered, nearest first, and the one that opens the thread; then all the others,
/// nearest first and the earlier of two as near. The others are never listed: a search walks outwards
/// through the holders of a key instead, so that a quote costs what holds its words, not the thread.
class Candidates {
public:
    Candidates(MessageIndex quoting, std::vector<MessageIndex> primary)
        : quoting_(quoting), primary_(std::move(primary)), primary_sorted_(primary_)
    {
        std::ranges::sort(primary_sorted_);
    }

    MessageIndex quoting() const { return quoting_; }
    std::span<const MessageIndex> primary() const { return primary_; }

    bool is_primary(MessageIndex index) const { return std::ranges::binary_search(primary_sorted_, index); }

    /// Among the others, whether `a` comes before `b`.
    bool nearer(MessageIndex a, MessageIndex b) const
    {
        const std::size_t to_a = a < quoting_ ? quoting_ - a : a - quoting_;
        const std::size_t to_b = b < quoting_ ? quoting_ - b : b - quoting_;
        return to_a != to_b ? to_a < to_b : a < b;
    }

    /// Calls `visit` for each of `holders`, which are in message order, that is a candidate, in the order of
    /// candidates, until it answers true.
    template <typename Visit>
    void walk(std::span<const Postings::Entry> holders, Visit visit) const
    {
        for (const MessageIndex candidate : primary_)
            if (std::ranges::binary_search(holders, candidate, {}, &Postings::Entry::message) &&
                visit(candidate))
                return;
        const auto split = std::ranges::lower_bound(holders, quoting_, {}, &Postings::Entry::message);
        auto below = std::make_reverse_iterator(split);
        auto above = split;
        if (above != holders.end() && above->message == quoting_)
            ++above;
        while (below != holders.rend() || above != holders.end()) {
            const bool take_below = above == holders.end() ||
                                    (below != holders.rend() && !nearer(above->message, below->message));
            const MessageIndex candidate = take_below ? (below++)->message : (above++)->message;
            if (!is_primary(candidate) && visit(candidate))
                return;
        }
    }

private:
    MessageIndex quoting_ = 0;
    std::vector<MessageIndex> primary_;
    std::vector<MessageIndex> primary_sorted_;
};

struct Source {
    MessageIndex message = 0;
    Match match{};
    LineChoice lines = LineChoice::Own;
};

class QuoteLinker {
public:
    QuoteLinker(const Document& doc, std::vector<Message*> messages)
        : doc_(doc), messages_(std::move(messages))
    {
        for (MessageIndex index = 0; index < messages_.size(); ++index)
            add_message(index);
        word_postings_.finish();
        trigram_postings_.finish();
    }

    /// A link is made again only where the quote, its source or the passage found there is new.
    std::vector<QuoteLink> link_all()
    {
        std::vector<QuoteLink> links;
        for (MessageIndex index = 0; index < messages_.size(); ++index) {
            Message& message = *messages_[index];
            if (message.quotes.empty())
                continue;
            const Candidates candidates = candidates_for(index);
            for (std::size_t quote = 0; quote < message.quotes.size(); ++quote) {
                std::optional<Found>& found = message.found[quote];
                const std::optional<Source> source = find_source(message.quotes[quote], candidates);
                if (!source) {
                    found.reset();
                    continue;
                }
                const Message& quoted = *messages_[source->message];
                if (!found || message.fresh || quoted.fresh || found->source != quoted.node ||
                    found->extract.start != source->match.extract.start ||
                    found->extract.end != source->match.extract.end || found->score != source->match.score ||
                    found->lines != source->lines)
                    found = Found{quoted.node, source->match.extract, source->match.score, source->lines,
                                  make_link(message, message.quotes[quote], *source)};
                links.push_back(found->link);
            }
        }
        for (Message* const message : messages_)
            message->fresh = false;
        return links;
    }

private:
    void add_message(MessageIndex index)
    {
        const Message& message = *messages_[index];
        by_node_.emplace(message.node, index);
        if (const std::string_view label = doc_.get(message.node).label(); !label.empty())
            by_label_.emplace(label, index);
        word_postings_.add(message.words, index);
        trigram_postings_.add(message.trigrams, index);
    }

    /// The message that this one says it answers, or else the one that it is nested in.
    std::optional<MessageIndex> parent_of(MessageIndex index) const
    {
        const Node& node = doc_.get(messages_[index]->node);
        if (const auto named = by_label_.find(node.alt()); named != by_label_.end() && named->second != index)
            return named->second;
        const auto enclosing = by_node_.find(nearest_ancestor(doc_, node.id, NodeKind::Message));
        return enclosing == by_node_.end() ? std::nullopt : std::optional(enclosing->second);
    }

    Candidates candidates_for(MessageIndex quoting) const
    {
        std::vector<MessageIndex> primary;
        const auto offer = [&](MessageIndex index) {
            if (index >= messages_.size() || index == quoting ||
                std::ranges::find(primary, index) != primary.end())
                return false;
            primary.push_back(index);
            return true;
        };
        for (std::optional<MessageIndex> parent = parent_of(quoting); parent && offer(*parent);)
            parent = parent_of(*parent);
        offer(0);
        return Candidates(quoting, std::move(primary));
    }

    std::optional<Source> find_source(const Quote& quote, const Candidates& candidates)
    {
        if (!is_at_least(quote, kLinkable))
            return std::nullopt;
        if (auto source = find_exact(quote, candidates, is_at_least(quote, kDistinctive)))
            return source;
        if (auto source = find_requoted(quote, candidates.primary()))
            return source;
        return is_at_least(quote, kApproximable) ? find_approximate(quote, candidates) : std::nullopt;
    }

    /// In the messages being answered, or with `anywhere` in all others too.
    std::optional<Source> find_exact(const Quote& quote, const Candidates& candidates, bool anywhere) const
    {
        const Key rarest_word =
            std::ranges::min(quote.words, {}, [&](Key word) { return word_postings_.holders(word).size(); });
        const std::span<const Postings::Entry> holders = word_postings_.holders(rarest_word);
        std::optional<Source> found;
        const auto try_candidate = [&](MessageIndex candidate) {
            if (const std::optional<Match> match = match_exact(quote, messages_[candidate]->own_text))
                found = Source{candidate, *match};
            return found.has_value();
        };
        if (anywhere) {
            candidates.walk(holders, try_candidate);
        } else {
            for (const MessageIndex candidate : candidates.primary())
                if (std::ranges::binary_search(holders, candidate, {}, &Postings::Entry::message) &&
                    try_candidate(candidate))
                    break;
        }
        return found;
    }

    std::optional<Source> find_requoted(const Quote& quote, std::span<const MessageIndex> candidates)
    {
        for (const MessageIndex candidate : candidates)
            if (const std::optional<Match> match = match_exact(quote, full_text(*messages_[candidate])))
                return Source{candidate, *match, LineChoice::WithQuoted};
        return std::nullopt;
    }

    std::optional<Source> find_approximate(const Quote& quote, const Candidates& candidates)
    {
        // Counted only for the messages that hold one of the quote's trigrams, and cleared after.
        shared_trigrams_.resize(messages_.size());
        std::vector<MessageIndex> sharing;
        for (const Key key : quote.trigrams)
            for (const Postings::Entry& holder : trigram_postings_.holders(key))
                if (holder.message != candidates.quoting() && shared_trigrams_[holder.message]++ == 0)
                    sharing.push_back(holder.message);

        const float enough = kLeastFuzzyScore * static_cast<float>(quote.trigrams.size());
        std::vector<MessageIndex> eligible;
        for (const MessageIndex candidate : sharing)
            if (static_cast<float>(shared_trigrams_[candidate]) >= enough)
                eligible.push_back(candidate);
        for (const MessageIndex candidate : sharing)
            shared_trigrams_[candidate] = 0;
        std::ranges::sort(eligible, [&](MessageIndex a, MessageIndex b) {
            const bool a_primary = candidates.is_primary(a);
            if (a_primary != candidates.is_primary(b))
                return a_primary;
            if (a_primary)
                return std::ranges::find(candidates.primary(), a) <
                       std::ranges::find(candidates.primary(), b);
            return candidates.nearer(a, b);
        });

        std::optional<Source> best;
        for (const MessageIndex candidate : eligible) {
            const std::optional<Match> match = match_fuzzy(quote, messages_[candidate]->own_text);
            if (match && (!best || match->score > best->match.score + kScoreTolerance))
                best = Source{candidate, *match};
        }
        return best;
    }

    const std::u32string& full_text(Message& message)
    {
        if (!message.full_text)
            message.full_text =
                index_of(collect_lines(doc_, message.node), LineChoice::WithQuoted, Places::Dropped).text();
        return *message.full_text;
    }

    QuoteLink make_link(const Message& message, const Quote& quote, const Source& source) const
    {
        const NodeId source_node = messages_[source.message]->node;
        const Index source_text = index_of(collect_lines(doc_, source_node), source.lines, Places::Kept);
        const Index& last_piece = quote.pieces.back();
        return {
            .message = message.node,
            .quote_start = quote.pieces.front().before(0),
            .quote_end = last_piece.after(last_piece.text().size() - 1),
            .source = source_node,
            .source_start = source_text.before(source.match.extract.start),
            .source_end = source_text.after(source.match.extract.end - 1),
            .score = source.match.score,
            .in_quoted = source.lines == LineChoice::WithQuoted,
        };
    }

    const Document& doc_;
    std::vector<Message*> messages_;
    std::unordered_map<NodeId, MessageIndex> by_node_;
    std::unordered_map<std::string_view, MessageIndex> by_label_;
    Postings word_postings_;
    Postings trigram_postings_;
    std::vector<std::uint32_t> shared_trigrams_;
};

}  // namespace
}  // namespace quorvel::quoting

namespace quorvel {

struct KeptQuoteLinks::State {
    SeenStamps seen;
    std::unordered_map<NodeId, quoting::Message> messages;
    std::vector<QuoteLink> links;
    Stamp stamp = 0;  ///< Of the state they were found in.
};

KeptQuoteLinks::KeptQuoteLinks() = default;
KeptQuoteLinks::KeptQuoteLinks(KeptQuoteLinks&&) noexcept = default;
KeptQuoteLinks& KeptQuoteLinks::operator=(KeptQuoteLinks&&) noexcept = default;
KeptQuoteLinks::~KeptQuoteLinks() = default;

const std::vector<QuoteLink>& KeptQuoteLinks::update(const Document& doc)
{
    if (!state_)
        state_ = std::make_unique<State>();
    // Every write to a document, and every other document, has a stamp of its own.
    if (state_->stamp == doc.stamp() && state_->stamp != 0)
        return state_->links;
    state_->stamp = doc.stamp();
    std::unordered_map<NodeId, quoting::Message>& kept = state_->messages;
    // What a message is read as comes from its own blocks alone, so a write to a node makes stale only the
    // message that it lies in, or that it is.
    doc.nodes.catch_up(state_->seen, [&](std::size_t index) {
        for (NodeId at = doc.nodes[index].id; at != kNoNode; at = doc.get(at).parent)
            if (const auto found = kept.find(at); found != kept.end()) {
                kept.erase(found);
                break;
            }
    });
    const std::vector<NodeId> ids = quoting::collect_messages(doc, doc.root);
    std::vector<quoting::Message*> messages;
    messages.reserve(ids.size());
    for (const NodeId id : ids) {
        auto [at, made] = kept.try_emplace(id);
        if (made)
            at->second = quoting::read_message(doc, id);
        messages.push_back(&at->second);
    }
    if (kept.size() > messages.size()) {
        const std::unordered_set<NodeId> shown(ids.begin(), ids.end());
        std::erase_if(kept, [&](const auto& entry) { return !shown.contains(entry.first); });
    }
    state_->links = quoting::QuoteLinker(doc, std::move(messages)).link_all();
    return state_->links;
}

std::vector<QuoteLink> find_quote_links(const Document& doc, NodeId root)
{
    const std::vector<NodeId> ids = quoting::collect_messages(doc, root == kNoNode ? doc.root : root);
    std::vector<quoting::Message> read;
    read.reserve(ids.size());
    for (const NodeId id : ids)
        read.push_back(quoting::read_message(doc, id));
    std::vector<quoting::Message*> messages;
    for (quoting::Message& message : read)
        messages.push_back(&message);
    return quoting::QuoteLinker(doc, std::move(messages)).link_all();
}

}  // namespace quorvel
