#include "hypertext/quote_links.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/shared_string.h"
#include "document/tree_walk.h"
#include "hypertext/quote_matching.h"
#include "hypertext/quote_postings.h"
#include "hypertext/reply_order.h"
#include "hypertext/thread_lines.h"

namespace quorvel::quoting {
namespace {

/// What an update throws where it gives up, as the program has been asked to end.
struct LinkingStopped {};

/// Asks whether the linking is to give up, once in so many messages read or quotes looked for: a few
/// milliseconds' work apart, as asking may read what the window system sent.
class StopCheck {
public:
    static constexpr std::uint32_t kStepsBetweenAsks = 256;

    explicit StopCheck(const std::function<bool()>& asked) : asked_(asked) {}

    void give_up_if_asked()
    {
        if (++steps_ % kStepsBetweenAsks == 0)
            give_up_now_if_asked();
    }

    /// The same, asked at once: before a step that reads as much as many messages do.
    void give_up_now_if_asked() const
    {
        if (asked_ && asked_())
            throw LinkingStopped{};
    }

private:
    const std::function<bool()>& asked_;
    std::uint32_t steps_ = 0;
};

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
constexpr std::uint32_t kNoQuote = UINT32_MAX;

bool is_at_least(const Quote& quote, QuoteSize size)
{
    return quote.words.size() >= size.words && quote.chars >= size.chars;
}

enum class LineChoice : std::uint8_t { Own, WithQuoted, QuotedOnly };

Index index_of(std::span<const Line> lines, LineChoice choice, Places places)
{
    Index index(places);
    for (const Line& line : lines)
        if ((line.depth == 0) != (choice == LineChoice::QuotedOnly) || choice == LineChoice::WithQuoted)
            index.add_segment(line.cps);
    return index;
}

std::vector<Key> distinct(std::vector<Key> keys)
{
    std::ranges::sort(keys);
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    keys.shrink_to_fit();
    return keys;
}

/// What one quote of a message was last found to quote.
struct Found {
    NodeId source = kNoNode;
    Extract extract{};
    float score = 0;
    LineChoice lines = LineChoice::Own;
    QuoteLink link{};
};

/// What became of a quote when it was last looked for. A quote found whole in the first message it could
/// come from changes only with that message, its own, or the thread's shape; any other may be taken by a
/// message that changes to say it.
struct Outcome {
    std::optional<Found> found{};
    bool settled = false;
};

/// A message as read from one state of its blocks, with what its quotes were last linked to.
struct Message {
    NodeId node = kNoNode;
    // What places the message in the thread, as it was read.
    NodeId parent = kNoNode;
    SharedString label{};
    SharedString answers{};
    std::vector<NodeId> shape{};  ///< The messages and holders of messages among its children.

    std::u32string own_text{};
    std::vector<Quote> quotes{};
    std::vector<Key> words{};                   ///< Of its own lines, sorted, each once.
    std::vector<Key> quoted_words{};            ///< Of its quoted lines, likewise.
    std::vector<Key> trigrams{};                ///< Of its own lines, likewise.
    std::optional<std::u32string> full_text{};  ///< With the quoted lines; made when first needed.
    std::vector<Outcome> outcomes{};            ///< For each quote.
    std::uint32_t reading = 0;                  ///< Tells this reading from earlier ones of the message.
    bool fresh = true;                          ///< Read again since the links were last found.
};

Message read_message(const Document& doc, NodeId id, std::uint32_t reading)
{
    const Node& node = doc.get(id);
    const std::vector<Line> lines = collect_lines(doc, id);
    Message message{.node = id,
                    .parent = node.parent,
                    .label = node.label(),
                    .answers = node.alt(),
                    .own_text = index_of(lines, LineChoice::Own, Places::Dropped).text(),
                    .quotes = quotes_of(lines),
                    .reading = reading};
    const std::vector<Key> own = word_hashes(message.own_text);
    message.trigrams = distinct(trigrams(own));
    message.words = distinct(own);
    message.quoted_words =
        distinct(word_hashes(index_of(lines, LineChoice::QuotedOnly, Places::Dropped).text()));
    message.outcomes.resize(message.quotes.size());
    return message;
}

bool placed_as_read(const Message& message, const Node& node)
{
    return message.parent == node.parent && message.label.view() == node.label().view() &&
           message.answers.view() == node.alt().view();
}

struct Source {
    MessageIndex message = 0;
    Match match{};
    LineChoice lines = LineChoice::Own;
    bool first_candidate = false;  ///< Found in its own lines in the first message it could come from.
};

/// Names one quote of one reading of a message; once the message is read again, the name is stale.
struct QuoteRef {
    NodeId message = kNoNode;
    std::uint32_t quote = 0;
    std::uint32_t reading = 0;

    bool operator==(const QuoteRef&) const = default;
};

/// The messages and holders of messages among a node's children, and its parent, as last seen.
struct HolderShape {
    NodeId parent = kNoNode;
    std::vector<NodeId> children{};
};

}  // namespace

/// The links of a thread, with what finding them again after an edit needs: the messages as read, which
/// messages hold which words, the chains of answers, which quotes link to each message, and which quotes
/// a message could take by coming to say them.
class Linker {
public:
    explicit Linker(NodeId root) : root_param_(root) {}

    const std::vector<QuoteLink>& update(const Document& doc, const std::function<bool()>& stop_asked = {});

    std::vector<std::size_t> quoting_in(NodeId message) const;
    std::vector<std::size_t> quoting_from(NodeId source) const;

    std::size_t quotes_sought() const { return sought_; }

private:
    /// Where the links of a message begin in the list, and where they end.
    std::pair<std::size_t, std::size_t> links_range(MessageIndex index) const;

    struct Changes {
        bool shape = false;              ///< Messages came, went, moved or changed whom they answer.
        std::vector<NodeId> messages{};  ///< Whose blocks changed.
    };

    Changes changes_since(const Document& doc);
    bool holder_changed(const Document& doc, const Node& node) const;
    std::vector<NodeId> shape_children(const Document& doc, const Node& node) const;

    void read_thread(const Document& doc, std::span<const NodeId> changed);
    void note_holders(const Document& doc);
    MessageIndex answered_by(const Document& doc, MessageIndex index,
                             const std::unordered_map<std::string_view, MessageIndex>& by_label) const;
    void link_all(const Document& doc);
    void link_after_shape(const Document& doc);
    void link_again(const Document& doc, std::span<const NodeId> changed);
    /// Whether a quote's outcome stands through a change of the thread's shape.
    bool outlasts_shape(MessageIndex index, std::uint32_t quote) const;

    void add_postings(const Message& message);
    void remove_postings(const Message& message);

    /// Looks for the source of a quote again and records what it found; whether anything changed.
    bool relink(const Document& doc, MessageIndex index, std::uint32_t quote);
    void register_outcome(const Message& message, std::uint32_t quote);
    std::vector<QuoteLink> links_of(const Message& message) const;
    template <typename Visit>
    void visit_live(std::vector<QuoteRef>& refs, Visit visit,
                    bool (Linker::*live)(const QuoteRef&, NodeId) const, NodeId about);
    bool links_to(const QuoteRef& ref, NodeId source) const;
    bool waits(const QuoteRef& ref, NodeId) const;

    std::optional<Source> find_source(MessageIndex quoting, const Quote& quote);
    std::optional<Source> find_exact(MessageIndex quoting, const Quote& quote) const;
    std::optional<Source> find_requoted(MessageIndex quoting, const Quote& quote);
    std::optional<Source> find_approximate(MessageIndex quoting, const Quote& quote);
    /// The first of `holders`, or of the chain of `quoting` where that is shorter, that comes first for it
    /// and for which `found` answers a match.
    template <typename Holds, typename Holders, typename Try>
    std::optional<Source> first_answered(MessageIndex quoting, std::size_t holder_count, Holds holds,
                                         Holders holders, Try found) const;
    std::vector<MessageIndex> indices_of(Key key, const KeptPostings& postings) const;
    bool nearer(MessageIndex quoting, MessageIndex a, MessageIndex b) const;
    const std::u32string& full_text(const Document& doc, Message& message);
    QuoteLink make_link(const Document& doc, const Message& message, const Quote& quote,
                        const Source& source) const;
    MessageIndex index_of_node(NodeId id) const
    {
        return id < index_by_node_.size() ? index_by_node_[id] : kNoMessage;
    }

    /// Links again from the last state seen.
    void follow(const Document& doc);

    NodeId root_param_ = kNoNode;
    NodeId root_ = kNoNode;
    const Document* doc_ = nullptr;  ///< While an update runs.
    StopCheck* stop_ = nullptr;      ///< Likewise.
    SeenStamps seen_;
    Stamp stamp_ = 0;
    bool read_ = false;
    NodeId next_id_ = kNoNode;  ///< Of the state last read.
    std::uint32_t readings_ = 0;

    std::unordered_map<NodeId, Message> messages_;
    std::vector<Message*> by_index_;
    std::vector<MessageIndex> index_by_node_;
    ReplyOrder replies_;
    std::unordered_map<NodeId, HolderShape> holders_;

    KeptPostings own_words_;
    KeptPostings quoted_words_;
    KeptPostings trigrams_;
    std::unordered_map<NodeId, std::vector<QuoteRef>> linked_from_;
    std::unordered_map<Key, std::vector<QuoteRef>> waiting_;
    std::vector<std::uint32_t> shared_trigrams_;
    std::vector<QuoteLink> links_;
    std::size_t sought_ = 0;
};

namespace {

/// Of the keys, the one that the fewest messages hold, the first of equals.
template <typename Count>
Key rarest(std::span<const Key> keys, Count count)
{
    return std::ranges::min(keys, {}, count);
}

/// Words of a quote that every message sharing one of its trigrams holds one of: every third word of each
/// piece, since a trigram never crosses an ellipsis.
std::vector<Key> trigram_cover(const Quote& quote)
{
    std::vector<Key> cover;
    std::size_t first = 0;
    for (const Index& piece : quote.pieces) {
        const std::size_t words =
            piece.text().empty() ? 0 : 1 + static_cast<std::size_t>(std::ranges::count(piece.text(), U' '));
        if (words >= 3)
            for (std::size_t at = first; at < first + words && at < quote.words.size(); at += 3)
                cover.push_back(quote.words[at]);
        first += words;
    }
    return cover;
}

}  // namespace

const std::vector<QuoteLink>& Linker::update(const Document& doc, const std::function<bool()>& stop_asked)
{
    // Every write to a document, and every other document, has a stamp of its own.
    if (read_ && stamp_ == doc.stamp() && stamp_ != 0)
        return links_;
    StopCheck stop(stop_asked);
    stop_ = &stop;
    try {
        follow(doc);
    } catch (const LinkingStopped&) {
        // What was left half brought up to date is let go of whole.
        const std::size_t sought = sought_;
        *this = Linker(root_param_);
        sought_ = sought;
    }
    stop_ = nullptr;
    doc_ = nullptr;
    return links_;
}

void Linker::follow(const Document& doc)
{
    stamp_ = doc.stamp();
    doc_ = &doc;
    const NodeId root = root_param_ == kNoNode ? doc.root : root_param_;
    Changes changes = changes_since(doc);
    if (!read_ || root != root_ || changes.messages.size() > 64 + messages_.size() / 4) {
        root_ = root;
        read_thread(doc, changes.messages);
        link_all(doc);
        read_ = true;
    } else if (changes.shape) {
        read_thread(doc, changes.messages);
        link_after_shape(doc);
    } else if (!changes.messages.empty()) {
        link_again(doc, changes.messages);
    }
}

std::pair<std::size_t, std::size_t> Linker::links_range(MessageIndex index) const
{
    const auto [first, last] = std::ranges::equal_range(
        links_, index, {}, [&](const QuoteLink& link) { return index_of_node(link.message); });
    return {static_cast<std::size_t>(first - links_.begin()),
            static_cast<std::size_t>(last - links_.begin())};
}

std::vector<std::size_t> Linker::quoting_in(NodeId message) const
{
    std::vector<std::size_t> places;
    const MessageIndex index = index_of_node(message);
    if (index == kNoMessage)
        return places;
    const auto [first, last] = links_range(index);
    for (std::size_t at = first; at < last; ++at)
        places.push_back(at);
    return places;
}

std::vector<std::size_t> Linker::quoting_from(NodeId source) const
{
    std::vector<std::size_t> places;
    const auto linked = linked_from_.find(source);
    if (linked == linked_from_.end())
        return places;
    for (const QuoteRef& ref : linked->second) {
        if (!links_to(ref, source))
            continue;
        // A quote's link lies among its message's after those of the quotes before it that have one.
        const Message& message = messages_.at(ref.message);
        const auto before =
            std::ranges::count_if(message.outcomes.begin(), message.outcomes.begin() + ref.quote,
                                  [](const Outcome& outcome) { return outcome.found.has_value(); });
        places.push_back(links_range(index_of_node(ref.message)).first + static_cast<std::size_t>(before));
    }
    std::ranges::sort(places);
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

Linker::Changes Linker::changes_since(const Document& doc)
{
    Changes changes;
    // An earlier state of the document may lack nodes made since, which no stamp then tells of.
    changes.shape = !read_ || doc.next_id() < next_id_;
    next_id_ = doc.next_id();
    // The messages that changed are told also where the shape did, as those that stay are kept as read.
    doc.nodes.catch_up(seen_, [&](std::size_t index) {
        if (!read_)
            return;
        const Node& node = doc.nodes[index];
        const auto kept = messages_.find(node.id);
        if (node.kind == NodeKind::Message) {
            if (kept == messages_.end() || !placed_as_read(kept->second, node) ||
                kept->second.shape != shape_children(doc, node))
                changes.shape = true;
            else
                changes.messages.push_back(node.id);
            return;
        }
        if (kept != messages_.end() || holder_changed(doc, node))
            changes.shape = true;
        // What a message is read as comes from its own blocks alone, so a write to a block makes stale only
        // the message that it lies in.
        for (NodeId at = node.parent; at != kNoNode; at = doc.get(at).parent)
            if (doc.get(at).kind == NodeKind::Message) {
                if (messages_.contains(at))
                    changes.messages.push_back(at);
                break;
            }
    });
    std::ranges::sort(changes.messages);
    changes.messages.erase(std::unique(changes.messages.begin(), changes.messages.end()),
                           changes.messages.end());
    return changes;
}

std::vector<NodeId> Linker::shape_children(const Document& doc, const Node& node) const
{
    std::vector<NodeId> children;
    for (const NodeId child : node.children)
        if (doc.get(child).kind == NodeKind::Message || holders_.contains(child))
            children.push_back(child);
    return children;
}

bool Linker::holder_changed(const Document& doc, const Node& node) const
{
    const auto holder = holders_.find(node.id);
    return holder != holders_.end() &&
           (holder->second.parent != node.parent || holder->second.children != shape_children(doc, node));
}

void Linker::read_thread(const Document& doc, std::span<const NodeId> changed)
{
    const std::vector<NodeId> ids = collect_messages(doc, root_);
    const std::unordered_set<NodeId> shown(ids.begin(), ids.end());
    // Where most of the thread is read again, its postings are made afresh rather than changed.
    std::size_t unread = 0;
    for (const NodeId id : ids) {
        const auto kept = messages_.find(id);
        unread += kept == messages_.end() || !placed_as_read(kept->second, doc.get(id)) ||
                  std::ranges::binary_search(changed, id);
    }
    const bool afresh = unread > 64 + ids.size() / 4;
    for (auto at = messages_.begin(); at != messages_.end();) {
        const bool stays = shown.contains(at->first) && !std::ranges::binary_search(changed, at->first) &&
                           placed_as_read(at->second, doc.get(at->first));
        if (!stays && !afresh)
            remove_postings(at->second);
        if (!stays)
            linked_from_.erase(at->first);
        at = stays ? std::next(at) : messages_.erase(at);
    }
    if (afresh) {
        own_words_.clear();
        quoted_words_.clear();
        trigrams_.clear();
    }
    by_index_.clear();
    by_index_.reserve(ids.size());
    index_by_node_.assign(doc.next_id(), kNoMessage);
    for (const NodeId id : ids) {
        auto [at, made] = messages_.try_emplace(id);
        if (made) {
            stop_->give_up_if_asked();
            at->second = read_message(doc, id, ++readings_);
            if (!afresh)
                add_postings(at->second);
        }
        if (afresh) {
            own_words_.add_unsorted(at->second.words, id);
            quoted_words_.add_unsorted(at->second.quoted_words, id);
            trigrams_.add_unsorted(at->second.trigrams, id);
        }
        index_by_node_[id] = static_cast<MessageIndex>(by_index_.size());
        by_index_.push_back(&at->second);
    }
    if (afresh)
        for (KeptPostings* postings : {&own_words_, &quoted_words_, &trigrams_}) {
            stop_->give_up_now_if_asked();
            postings->sort();
        }
    note_holders(doc);

    std::unordered_map<std::string_view, MessageIndex> by_label;
    for (MessageIndex index = 0; index < by_index_.size(); ++index)
        if (const std::string_view label = by_index_[index]->label.view(); !label.empty())
            by_label.emplace(label, index);
    std::vector<MessageIndex> answered(by_index_.size());
    for (MessageIndex index = 0; index < by_index_.size(); ++index)
        answered[index] = answered_by(doc, index, by_label);
    replies_ = ReplyOrder(std::move(answered));
    shared_trigrams_.assign(by_index_.size(), 0);
}

void Linker::note_holders(const Document& doc)
{
    holders_.clear();
    for (const Message* message : by_index_) {
        if (message->node == root_)
            continue;
        for (NodeId at = message->parent; at != kNoNode; at = doc.get(at).parent) {
            if (doc.get(at).kind == NodeKind::Message || !holders_.try_emplace(at).second)
                break;
            if (at == root_)
                break;
        }
    }
    for (auto& [id, shape] : holders_) {
        const Node& node = doc.get(id);
        shape = {node.parent, shape_children(doc, node)};
    }
    for (Message* const message : by_index_)
        message->shape = shape_children(doc, doc.get(message->node));
}

MessageIndex Linker::answered_by(const Document& doc, MessageIndex index,
                                 const std::unordered_map<std::string_view, MessageIndex>& by_label) const
{
    const Message& message = *by_index_[index];
    if (const auto named = by_label.find(message.answers.view());
        named != by_label.end() && named->second != index)
        return named->second;
    return index_of_node(nearest_ancestor(doc, message.node, NodeKind::Message));
}

void Linker::add_postings(const Message& message)
{
    own_words_.add(message.words, message.node);
    quoted_words_.add(message.quoted_words, message.node);
    trigrams_.add(message.trigrams, message.node);
}

void Linker::remove_postings(const Message& message)
{
    own_words_.remove(message.words, message.node);
    quoted_words_.remove(message.quoted_words, message.node);
    trigrams_.remove(message.trigrams, message.node);
}

void Linker::link_all(const Document& doc)
{
    linked_from_.clear();
    waiting_.clear();
    links_.clear();
    for (MessageIndex index = 0; index < by_index_.size(); ++index) {
        Message& message = *by_index_[index];
        for (std::uint32_t quote = 0; quote < message.quotes.size(); ++quote) {
            relink(doc, index, quote);
            register_outcome(message, quote);
        }
        std::ranges::move(links_of(message), std::back_inserter(links_));
    }
    for (Message* const message : by_index_)
        message->fresh = false;
}

void Linker::link_after_shape(const Document& doc)
{
    // Only the quotes that the new shape may give other sources are looked for again; a quote looked for
    // again is noted as waiting or linked where its outcome changed, as the notes of one that did not still
    // name it.
    links_.clear();
    for (MessageIndex index = 0; index < by_index_.size(); ++index) {
        Message& message = *by_index_[index];
        for (std::uint32_t quote = 0; quote < message.quotes.size(); ++quote)
            if ((message.fresh || !outlasts_shape(index, quote)) &&
                (relink(doc, index, quote) || message.fresh))
                register_outcome(message, quote);
        std::ranges::move(links_of(message), std::back_inserter(links_));
    }
    for (Message* const message : by_index_)
        message->fresh = false;
}

bool Linker::outlasts_shape(MessageIndex index, std::uint32_t quote) const
{
    // A quote found whole in the first message that it could come from is found there again, whatever
    // else comes after that message for it, while that message stays first and reads as it did.
    const Outcome& outcome = by_index_[index]->outcomes[quote];
    if (!outcome.settled || !outcome.found)
        return false;
    MessageIndex first = kNoMessage;
    replies_.walk(index, [&](MessageIndex candidate) {
        first = candidate;
        return true;
    });
    return first != kNoMessage && !by_index_[first]->fresh && by_index_[first]->node == outcome.found->source;
}

void Linker::link_again(const Document& doc, std::span<const NodeId> changed)
{
    std::vector<std::pair<MessageIndex, std::uint32_t>> quotes;
    for (const NodeId id : changed) {
        Message& message = messages_.at(id);
        remove_postings(message);
        std::vector<NodeId> shape = std::move(message.shape);
        stop_->give_up_if_asked();
        message = read_message(doc, id, ++readings_);
        message.shape = std::move(shape);
        add_postings(message);
        const MessageIndex index = index_of_node(id);
        // Listed even without quotes, as its links may have gone.
        quotes.emplace_back(index, kNoQuote);
        for (std::uint32_t quote = 0; quote < message.quotes.size(); ++quote)
            quotes.emplace_back(index, quote);
    }
    const auto take = [&](const QuoteRef& ref) {
        quotes.emplace_back(index_of_node(ref.message), ref.quote);
    };
    for (const NodeId id : changed) {
        // The quotes that linked to the message, and those that it may now be the source of.
        if (const auto linked = linked_from_.find(id); linked != linked_from_.end())
            visit_live(linked->second, take, &Linker::links_to, id);
        const Message& message = messages_.at(id);
        for (const std::vector<Key>* words : {&message.words, &message.quoted_words})
            for (const Key word : *words)
                if (const auto waiting = waiting_.find(word); waiting != waiting_.end())
                    visit_live(waiting->second, take, &Linker::waits, kNoNode);
    }
    std::ranges::sort(quotes);
    quotes.erase(std::unique(quotes.begin(), quotes.end()), quotes.end());

    for (auto from = quotes.begin(); from != quotes.end();) {
        const MessageIndex index = from->first;
        const auto to =
            std::find_if(from, quotes.end(), [&](const auto& entry) { return entry.first != index; });
        Message& message = *by_index_[index];
        bool changed_links = message.fresh;
        for (auto at = from; at != to; ++at)
            if (at->second != kNoQuote && (relink(doc, index, at->second) || message.fresh)) {
                register_outcome(message, at->second);
                changed_links = true;
            }
        if (changed_links) {
            // A message's links lie together, in the order of the messages.
            const auto [first, last] = std::ranges::equal_range(
                links_, index, {}, [&](const QuoteLink& link) { return index_of_node(link.message); });
            const std::vector<QuoteLink> after = links_of(message);
            if (after.size() == static_cast<std::size_t>(last - first)) {
                std::ranges::copy(after, first);
            } else {
                const auto place = links_.erase(first, last);
                links_.insert(place, after.begin(), after.end());
            }
        }
        from = to;
    }
    for (const NodeId id : changed)
        messages_.at(id).fresh = false;
}

std::vector<QuoteLink> Linker::links_of(const Message& message) const
{
    std::vector<QuoteLink> links;
    for (const Outcome& outcome : message.outcomes)
        if (outcome.found)
            links.push_back(outcome.found->link);
    return links;
}

bool Linker::relink(const Document& doc, MessageIndex index, std::uint32_t quote)
{
    Message& message = *by_index_[index];
    Outcome& outcome = message.outcomes[quote];
    stop_->give_up_if_asked();
    ++sought_;
    const std::optional<Source> source = find_source(index, message.quotes[quote]);
    const bool settled = source && source->first_candidate;
    if (!source) {
        const bool changed = outcome.found.has_value() || outcome.settled;
        outcome = {};
        return changed;
    }
    const Message& quoted = *by_index_[source->message];
    std::optional<Found>& found = outcome.found;
    const bool same = found && !message.fresh && !quoted.fresh && found->source == quoted.node &&
                      found->extract.start == source->match.extract.start &&
                      found->extract.end == source->match.extract.end &&
                      found->score == source->match.score && found->lines == source->lines;
    if (same && outcome.settled == settled)
        return false;
    if (!same)
        found = Found{quoted.node, source->match.extract, source->match.score, source->lines,
                      make_link(doc, message, message.quotes[quote], *source)};
    outcome.settled = settled;
    return true;
}

void Linker::register_outcome(const Message& message, std::uint32_t quote)
{
    const Outcome& outcome = message.outcomes[quote];
    const QuoteRef ref{message.node, quote, message.reading};
    if (outcome.found)
        linked_from_[outcome.found->source].push_back(ref);
    if (outcome.settled)
        return;
    const Quote& said = message.quotes[quote];
    if (said.words.empty())
        return;
    std::vector<Key> keys = {
        rarest(said.words, [&](Key word) { return own_words_.count(word) + quoted_words_.count(word); })};
    if (is_at_least(said, kApproximable))
        std::ranges::move(trigram_cover(said), std::back_inserter(keys));
    for (const Key key : distinct(std::move(keys)))
        waiting_[key].push_back(ref);
}

template <typename Visit>
void Linker::visit_live(std::vector<QuoteRef>& refs, Visit visit,
                        bool (Linker::*live)(const QuoteRef&, NodeId) const, NodeId about)
{
    // Names that went stale are dropped as they are met.
    std::erase_if(refs, [&](const QuoteRef& ref) { return !(this->*live)(ref, about); });
    std::ranges::sort(refs, {},
                      [](const QuoteRef& ref) { return std::tuple(ref.message, ref.quote, ref.reading); });
    refs.erase(std::unique(refs.begin(), refs.end()), refs.end());
    for (const QuoteRef& ref : refs)
        visit(ref);
}

bool Linker::links_to(const QuoteRef& ref, NodeId source) const
{
    const auto message = messages_.find(ref.message);
    if (message == messages_.end() || message->second.reading != ref.reading)
        return false;
    const Outcome& outcome = message->second.outcomes[ref.quote];
    return outcome.found && outcome.found->source == source;
}

bool Linker::waits(const QuoteRef& ref, NodeId) const
{
    const auto message = messages_.find(ref.message);
    return message != messages_.end() && message->second.reading == ref.reading &&
           !message->second.outcomes[ref.quote].settled;
}

std::optional<Source> Linker::find_source(MessageIndex quoting, const Quote& quote)
{
    if (!is_at_least(quote, kLinkable))
        return std::nullopt;
    if (auto source = find_exact(quoting, quote))
        return source;
    if (auto source = find_requoted(quoting, quote))
        return source;
    return is_at_least(quote, kApproximable) ? find_approximate(quoting, quote) : std::nullopt;
}

std::vector<MessageIndex> Linker::indices_of(Key key, const KeptPostings& postings) const
{
    std::vector<MessageIndex> indices;
    postings.for_each(key, [&](NodeId id) {
        if (const MessageIndex index = index_of_node(id); index != kNoMessage)
            indices.push_back(index);
    });
    return indices;
}

bool Linker::nearer(MessageIndex quoting, MessageIndex a, MessageIndex b) const
{
    const MessageIndex to_a = a < quoting ? quoting - a : a - quoting;
    const MessageIndex to_b = b < quoting ? quoting - b : b - quoting;
    return to_a != to_b ? to_a < to_b : a < b;
}

template <typename Holds, typename Holders, typename Try>
std::optional<Source> Linker::first_answered(MessageIndex quoting, std::size_t holder_count, Holds holds,
                                             Holders holders, Try found) const
{
    std::optional<Source> source;
    std::size_t rank = 0;
    if (replies_.count(quoting) <= holder_count) {
        replies_.walk(quoting, [&](MessageIndex candidate) {
            if (holds(candidate))
                source = found(candidate, rank);
            ++rank;
            return source.has_value();
        });
        return source;
    }
    std::vector<std::pair<std::size_t, MessageIndex>> ranked;
    for (const MessageIndex candidate : holders())
        if (const std::optional<std::size_t> at = replies_.rank(quoting, candidate))
            ranked.emplace_back(*at, candidate);
    std::ranges::sort(ranked);
    for (const auto& [at, candidate] : ranked)
        if ((source = found(candidate, at)))
            break;
    return source;
}

std::optional<Source> Linker::find_exact(MessageIndex quoting, const Quote& quote) const
{
    const Key word = rarest(quote.words, [&](Key key) { return own_words_.count(key); });
    const std::size_t count = own_words_.count(word);
    if (count == 0)
        return std::nullopt;
    const auto found = [&](MessageIndex candidate, std::size_t rank) -> std::optional<Source> {
        const std::u32string& text = by_index_[candidate]->own_text;
        if (text.empty())
            return std::nullopt;
        if (const std::optional<Match> match = match_exact(quote, text))
            return Source{candidate, *match, LineChoice::Own, rank == 0};
        return std::nullopt;
    };
    std::optional<Source> source = first_answered(
        quoting, count,
        [&](MessageIndex candidate) { return own_words_.holds(word, by_index_[candidate]->node); },
        [&] { return indices_of(word, own_words_); }, found);
    if (source || !is_at_least(quote, kDistinctive))
        return source;
    // The others, nearest first.
    std::vector<MessageIndex> others = indices_of(word, own_words_);
    std::erase_if(others, [&](MessageIndex candidate) {
        return candidate == quoting || replies_.rank(quoting, candidate).has_value();
    });
    std::ranges::sort(others, [&](MessageIndex a, MessageIndex b) { return nearer(quoting, a, b); });
    for (const MessageIndex candidate : others)
        if ((source = found(candidate, 1)))
            break;
    return source;
}

std::optional<Source> Linker::find_requoted(MessageIndex quoting, const Quote& quote)
{
    const auto count = [&](Key key) { return own_words_.count(key) + quoted_words_.count(key); };
    const Key word = rarest(quote.words, count);
    if (count(word) == 0)
        return std::nullopt;
    const auto holds = [&](MessageIndex candidate) {
        const NodeId node = by_index_[candidate]->node;
        return own_words_.holds(word, node) || quoted_words_.holds(word, node);
    };
    const auto holders = [&] {
        std::vector<MessageIndex> indices = indices_of(word, own_words_);
        std::ranges::move(indices_of(word, quoted_words_), std::back_inserter(indices));
        std::ranges::sort(indices);
        indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
        return indices;
    };
    return first_answered(quoting, count(word), holds, holders,
                          [&](MessageIndex candidate, std::size_t) -> std::optional<Source> {
                              const std::u32string& text = full_text(*doc_, *by_index_[candidate]);
                              if (text.empty())
                                  return std::nullopt;
                              if (const std::optional<Match> match = match_exact(quote, text))
                                  return Source{candidate, *match, LineChoice::WithQuoted};
                              return std::nullopt;
                          });
}

std::optional<Source> Linker::find_approximate(MessageIndex quoting, const Quote& quote)
{
    // Counted only for the messages that hold one of the quote's trigrams, and cleared after.
    std::vector<MessageIndex> sharing;
    for (const Key key : quote.trigrams)
        trigrams_.for_each(key, [&](NodeId id) {
            const MessageIndex holder = index_of_node(id);
            if (holder != kNoMessage && holder != quoting && shared_trigrams_[holder]++ == 0)
                sharing.push_back(holder);
        });
    const float enough = kLeastFuzzyScore * static_cast<float>(quote.trigrams.size());
    std::vector<std::pair<std::size_t, MessageIndex>> primary;
    std::vector<MessageIndex> others;
    for (const MessageIndex candidate : sharing) {
        if (static_cast<float>(shared_trigrams_[candidate]) >= enough) {
            if (const std::optional<std::size_t> rank = replies_.rank(quoting, candidate))
                primary.emplace_back(*rank, candidate);
            else
                others.push_back(candidate);
        }
        shared_trigrams_[candidate] = 0;
    }
    std::ranges::sort(primary);
    std::ranges::sort(others, [&](MessageIndex a, MessageIndex b) { return nearer(quoting, a, b); });

    std::optional<Source> best;
    const auto try_candidate = [&](MessageIndex candidate) {
        const std::optional<Match> match = match_fuzzy(quote, by_index_[candidate]->own_text);
        if (match && (!best || match->score > best->match.score + kScoreTolerance))
            best = Source{candidate, *match};
    };
    for (const auto& [rank, candidate] : primary)
        try_candidate(candidate);
    for (const MessageIndex candidate : others)
        try_candidate(candidate);
    return best;
}

const std::u32string& Linker::full_text(const Document& doc, Message& message)
{
    if (!message.full_text)
        message.full_text =
            index_of(collect_lines(doc, message.node), LineChoice::WithQuoted, Places::Dropped).text();
    return *message.full_text;
}

QuoteLink Linker::make_link(const Document& doc, const Message& message, const Quote& quote,
                            const Source& source) const
{
    const NodeId source_node = by_index_[source.message]->node;
    const Index source_text = index_of(collect_lines(doc, source_node), source.lines, Places::Kept);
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

}  // namespace quorvel::quoting

namespace quorvel {

struct KeptQuoteLinks::State {
    quoting::Linker linker{kNoNode};
};

KeptQuoteLinks::KeptQuoteLinks() = default;
KeptQuoteLinks::KeptQuoteLinks(KeptQuoteLinks&&) noexcept = default;
KeptQuoteLinks& KeptQuoteLinks::operator=(KeptQuoteLinks&&) noexcept = default;
KeptQuoteLinks::~KeptQuoteLinks() = default;

const std::vector<QuoteLink>& KeptQuoteLinks::update(const Document& doc,
                                                     const std::function<bool()>& stop_asked)
{
    if (!state_)
        state_ = std::make_unique<State>();
    return state_->linker.update(doc, stop_asked);
}

std::vector<std::size_t> KeptQuoteLinks::quoting_in(NodeId message) const
{
    return state_ ? state_->linker.quoting_in(message) : std::vector<std::size_t>{};
}

std::vector<std::size_t> KeptQuoteLinks::quoting_from(NodeId source) const
{
    return state_ ? state_->linker.quoting_from(source) : std::vector<std::size_t>{};
}

std::size_t KeptQuoteLinks::quotes_sought() const
{
    return state_ ? state_->linker.quotes_sought() : 0;
}

std::vector<QuoteLink> find_quote_links(const Document& doc, NodeId root)
{
    quoting::Linker linker(root);
    return linker.update(doc);
}

}  // namespace quorvel
