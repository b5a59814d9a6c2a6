/*
 * Keeps the list of links between the quotes of a thread and the messages they come from, and
 * brings it up to date after an edit without searching for every quote. An update finds what
 * changed, then either reads and links the whole thread or looks again only for the quotes that
 * the change can affect. Two sets of notes pick those out: which quotes link to a message, and
 * which wait for a word to appear. The notes are never corrected in place; each names one reading
 * of a message and is ignored once that reading is replaced. The list stays sorted by message
 * index, and its lookups rely on that.
 */
#include "hypertext/quote_links.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "hypertext/quote_linker.h"

namespace quorvel::quoting {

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
        // The count alone survives the reset. The list is now empty, and as read_ is false again,
        // the next update does its work even for an unchanged stamp.
        sought_ = sought;
    }
    // Both pointers refer to things that need not outlive this call, the check being a local.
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
    // Beyond a fixed allowance plus a quarter of the messages, starting over is chosen: with 400
    // messages the limit is 64 + 100, so 165 changed ones cause a full reading. The shape is
    // followed last, only when no other reason for a full reading holds.
    if (changes.whole || root != root_ || changes.messages.size() > 64 + messages_.size() / 4 ||
        (changes.shape && !follow_shape(doc, changes))) {
        root_ = root;
        read_thread(doc, changes.messages);
        link_all(doc);
        read_ = true;
    } else if (!changes.messages.empty()) {
        // This also runs after a change of shape was followed, so the indices it uses are already
        // those of the new shape.
        link_again(doc, changes.messages);
    }
}

std::pair<std::size_t, std::size_t> Linker::links_range(MessageIndex index) const
{
    // A binary search, which needs the list in the order of the current indices. For a message
    // without links both ends are the place where its links would go.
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
    // Stale notes are skipped rather than dropped, as this method is const.
    for (const QuoteRef& ref : linked->second) {
        if (!links_to(ref, source))
            continue;
        // A quote's link lies among its message's after those of the quotes before it that have one.
        const Message& message = messages_.at(ref.message);
        // With outcomes found, none, found, the third quote has one link before it, so it sits at
        // the start of the message's range plus one.
        const auto before =
            std::ranges::count_if(message.outcomes.begin(), message.outcomes.begin() + ref.quote,
                                  [](const Outcome& outcome) { return outcome.found.has_value(); });
        places.push_back(links_range(index_of_node(ref.message)).first + static_cast<std::size_t>(before));
    }
    // A quote is noted again each time its outcome changes, so the same place can turn up twice.
    std::ranges::sort(places);
    places.erase(std::unique(places.begin(), places.end()), places.end());
    return places;
}

void Linker::link_all(const Document& doc)
{
    linked_from_.clear();
    waiting_.clear();
    links_.clear();
    unsettled_.clear();
    for (MessageIndex index = 0; index < by_index_.size(); ++index) {
        Message& message = *by_index_[index];
        for (std::uint32_t quote = 0; quote < message.quotes.size(); ++quote) {
            // The result is not needed here: the notes were just cleared, so each quote is
            // registered whether or not its outcome changed.
            relink(doc, index, quote);
            register_outcome(message, quote);
        }
        note_settled(message);
        std::ranges::move(links_of(message), std::back_inserter(links_));
    }
    // The marks are cleared only after the last quote, because relinking one message also asks
    // whether the message it quotes is fresh.
    for (Message* const message : by_index_)
        message->fresh = false;
}

void Linker::link_after_shape(const Document& doc, std::vector<MessageIndex> looked_at)
{
    // Only the quotes that the new shape may give other sources are looked for again, in the messages
    // listed: a quote looked for again is noted as waiting or linked where its outcome changed, as the
    // notes of one that did not still name it.
    std::ranges::sort(looked_at);
    looked_at.erase(std::unique(looked_at.begin(), looked_at.end()), looked_at.end());
    for (const MessageIndex index : looked_at) {
        Message& message = *by_index_[index];
        bool changed_links = message.fresh;
        for (std::uint32_t quote = 0; quote < message.quotes.size(); ++quote)
            if ((message.fresh || !outlasts_shape(index, quote)) &&
                (relink(doc, index, quote) || message.fresh)) {
                register_outcome(message, quote);
                changed_links = true;
            }
        note_settled(message);
        if (changed_links)
            replace_links(message, index);
    }
    for (const MessageIndex index : looked_at)
        by_index_[index]->fresh = false;
}

void Linker::replace_links(const Message& message, MessageIndex index)
{
    // A message's links lie together, in the order of the messages.
    const auto [first, last] = std::ranges::equal_range(
        links_, index, {}, [&](const QuoteLink& link) { return index_of_node(link.message); });
    const std::vector<QuoteLink> after = links_of(message);
    // An equal number of links is overwritten in place, which spares moving everything behind
    // them.
    if (after.size() == static_cast<std::size_t>(last - first)) {
        std::ranges::copy(after, first);
    } else {
        const auto place = links_.erase(first, last);
        links_.insert(place, after.begin(), after.end());
    }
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
    // The source is compared by node, since an index may belong to another message once the shape
    // has changed.
    return first != kNoMessage && !by_index_[first]->fresh && by_index_[first]->node == outcome.found->source;
}

// Works in three passes: read all changed messages, collect the quotes they can affect, then look
// for those. The search has to come after every reading, or it would consult postings of old text.
// It also has to come after the collecting, because registering an outcome appends to the very
// lists that the second pass walks.
void Linker::link_again(const Document& doc, std::span<const NodeId> changed)
{
    std::vector<std::pair<MessageIndex, std::uint32_t>> quotes;
    for (const NodeId id : changed) {
        Message& message = messages_.at(id);
        // The postings are removed while the old words are still at hand, since the next reading
        // overwrites them. A stop thrown in between leaves them half done, but then update
        // discards the whole linker.
        remove_postings(message);
        stop_->give_up_if_asked();
        // Assigning into the map's element keeps the pointers in by_index_ valid, and the new
        // number makes all earlier notes about this message's quotes stale.
        message = read_message(doc, id, ++readings_);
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
    // Sorting groups the entries by message and lets those collected for several reasons be
    // dropped. kNoQuote is the largest value, so it comes last in its group.
    std::ranges::sort(quotes);
    quotes.erase(std::unique(quotes.begin(), quotes.end()), quotes.end());

    for (auto from = quotes.begin(); from != quotes.end();) {
        const MessageIndex index = from->first;
        const auto to =
            std::find_if(from, quotes.end(), [&](const auto& entry) { return entry.first != index; });
        Message& message = *by_index_[index];
        // A message read again has its links replaced even if it has no quotes left, which removes
        // the old ones.
        bool changed_links = message.fresh;
        for (auto at = from; at != to; ++at)
            if (at->second != kNoQuote && (relink(doc, index, at->second) || message.fresh)) {
                register_outcome(message, at->second);
                changed_links = true;
            }
        note_settled(message);
        if (changed_links)
            replace_links(message, index);
        from = to;
    }
    for (const NodeId id : changed)
        messages_.at(id).fresh = false;
}

std::vector<QuoteLink> Linker::links_of(const Message& message) const
{
    // One link for each quote that has a source, in the order of the quotes; quoting_from counts
    // on this order.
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
        // A quote that had no source before and has none now counts as unchanged, so its waiting
        // notes are left to stand.
        const bool changed = outcome.found.has_value() || outcome.settled;
        outcome = {};
        return changed;
    }
    const Message& quoted = *by_index_[source->message];
    std::optional<Found>& found = outcome.found;
    // Equal extracts and scores are not enough: if either message was read again, the link made
    // from them may be out of date and is built anew.
    const bool same = found && !message.fresh && !quoted.fresh && found->source == quoted.node &&
                      found->extract.start == source->match.extract.start &&
                      found->extract.end == source->match.extract.end &&
                      found->score == source->match.score && found->lines == source->lines;
    // A change of settled alone is reported too, as it decides whether the quote has to be noted
    // as waiting.
    if (same && outcome.settled == settled)
        return false;
    if (!same)
        found = Found{quoted.node, source->match.extract, source->match.score, source->lines,
                      make_link(doc, message, message.quotes[quote], *source)};
    outcome.settled = settled;
    return true;
}

// Adds notes without removing old ones. A quote can be both linked and waiting, when it has a
// source but a better one may still appear.
void Linker::register_outcome(const Message& message, std::uint32_t quote)
{
    const Outcome& outcome = message.outcomes[quote];
    const QuoteRef ref{message.node, quote, message.reading};
    if (outcome.found)
        linked_from_[outcome.found->source].push_back(ref);
    if (outcome.settled)
        return;
    // The check for no words must come before the choice of the rarest, which needs at least one
    // key.
    const Quote& said = message.quotes[quote];
    if (said.words.empty())
        return;
    // A message that comes to say the whole quote holds all its words, so one word is enough to
    // file it under. The rarest keeps the lists short: between words held by 900 messages and by
    // 4, the second is taken.
    std::vector<Key> keys = {
        rarest(said.words, [&](Key word) { return own_words_.count(word) + quoted_words_.count(word); })};
    // An approximate match may lack the rarest word, so longer quotes are filed under more. Any
    // three words in a row include one of every third word, so a message sharing a trigram is sure
    // to hold a filed word.
    if (is_at_least(said, kApproximable))
        std::ranges::move(trigram_cover(said), std::back_inserter(keys));
    for (const Key key : distinct(std::move(keys)))
        waiting_[key].push_back(ref);
}

// The list is cleaned before anything is visited, and a quote noted several times is visited once.
// The visitor must not add to the same list, as that could invalidate the loop over it.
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
    // The reading is compared before the quote's number is used, because a newer reading may have
    // fewer quotes and the number could lie past the end.
    if (message == messages_.end() || message->second.reading != ref.reading)
        return false;
    const Outcome& outcome = message->second.outcomes[ref.quote];
    return outcome.found && outcome.found->source == source;
}

// The unnamed parameter only gives this the same signature as links_to, so that visit_live can
// take either.
bool Linker::waits(const QuoteRef& ref, NodeId) const
{
    const auto message = messages_.find(ref.message);
    return message != messages_.end() && message->second.reading == ref.reading &&
           !message->second.outcomes[ref.quote].settled;
}

}  // namespace quorvel::quoting

namespace quorvel {

// With no node given, the linker takes the document's own root at each update.
struct KeptQuoteLinks::State {
    quoting::Linker linker{kNoNode};
};

// These are defined after State because destroying or replacing the held pointer needs the
// complete type.
KeptQuoteLinks::KeptQuoteLinks() = default;
KeptQuoteLinks::KeptQuoteLinks(KeptQuoteLinks&&) noexcept = default;
KeptQuoteLinks& KeptQuoteLinks::operator=(KeptQuoteLinks&&) noexcept = default;
KeptQuoteLinks::~KeptQuoteLinks() = default;

const std::vector<QuoteLink>& KeptQuoteLinks::update(const Document& doc,
                                                     const std::function<bool()>& stop_asked)
{
    // The state is made by the first update; until then the queries below answer with empty lists
    // and zeros.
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

std::size_t KeptQuoteLinks::messages_placed() const
{
    return state_ ? state_->linker.messages_placed() : 0;
}

std::vector<QuoteLink> find_quote_links(const Document& doc, NodeId root)
{
    // The list is copied out on return, as the linker that owns it ends here. With no stop
    // function, the search always runs to its end.
    quoting::Linker linker(root);
    return linker.update(doc);
}

}  // namespace quorvel
