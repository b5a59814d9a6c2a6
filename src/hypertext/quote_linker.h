#pragma once

// What the files of the linking of a thread's quotes share: what a message is read as, what became of its
// quotes when they were last looked for, and the linker that keeps them from one state of the thread to the
// next.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/shared_string.h"
#include "hypertext/quote_links.h"
#include "hypertext/quote_matching.h"
#include "hypertext/quote_postings.h"
#include "hypertext/reply_order.h"
#include "hypertext/thread_lines.h"

namespace quorvel::quoting {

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
inline constexpr QuoteSize kLinkable{3, 12};
/// Anything shorter is looked for only in the messages that are being answered.
inline constexpr QuoteSize kDistinctive{5, 24};
inline constexpr QuoteSize kApproximable{6, 0};

inline constexpr float kScoreTolerance = 0.000001f;
inline constexpr std::uint32_t kNoQuote = UINT32_MAX;

inline bool is_at_least(const Quote& quote, QuoteSize size)
{
    return quote.words.size() >= size.words && quote.chars >= size.chars;
}

enum class LineChoice : std::uint8_t { Own, WithQuoted, QuotedOnly };

/// The normalised text of the lines of a message that `choice` takes.
Index index_of(std::span<const Line> lines, LineChoice choice, Places places);

/// The keys in order, each once.
std::vector<Key> distinct(std::vector<Key> keys);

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

/// A message as its blocks read now, as the linker's reading numbered `reading`.
Message read_message(const Document& doc, NodeId id, std::uint32_t reading);

/// Whether a message stands where it stood, named and answering as it did, when it was read.
bool placed_as_read(const Message& message, NodeView node);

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

/// A block that holds messages of the thread without being one, as last seen: its parent, and how many of
/// its children are messages or such holders.
struct HolderShape {
    NodeId parent = kNoNode;
    std::uint32_t held = 0;

    bool operator==(const HolderShape&) const = default;
};

/// The messages that give each name, found by the name's hash: those of one hash are to be told apart by
/// their names, as two names may share one. Most are kept in one sorted list, eight bytes a name, and those
/// given since it was sorted beside it until they are many.
class Names {
public:
    void add(std::string_view name, NodeId id);
    /// The same for many at once, each added unsorted and then all sorted together.
    void add_unsorted(std::string_view name, NodeId id)
    {
        if (!name.empty())
            sorted_.push_back({hash(name), id});
    }
    void sort_again();
    void remove(std::string_view name, NodeId id);
    /// Calls `visit` with each message whose name may be `name`.
    template <typename Visit>
    void for_each(std::string_view name, Visit visit) const
    {
        const std::uint32_t key = hash(name);
        for (auto at = std::ranges::lower_bound(sorted_, key, {}, &Entry::hash);
             at != sorted_.end() && at->hash == key; ++at)
            if (at->id != kNoNode)
                visit(at->id);
        const auto [first, last] = added_.equal_range(key);
        for (auto at = first; at != last; ++at)
            visit(at->second);
    }
    void clear();
    /// Every message given a name, each once for each name it gives.
    std::vector<NodeId> all() const;

private:
    struct Entry {
        std::uint32_t hash = 0;
        NodeId id = kNoNode;  ///< `kNoNode` once taken away.
        auto operator<=>(const Entry&) const = default;
    };
    static std::uint32_t hash(std::string_view name)
    {
        return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
    }

    std::vector<Entry> sorted_;
    std::size_t taken_ = 0;  ///< Of the sorted.
    std::unordered_multimap<std::uint32_t, NodeId> added_;
};

/// Of the keys, the one that the fewest messages hold, the first of equals.
template <typename Count>
Key rarest(std::span<const Key> keys, Count count)
{
    return std::ranges::min(keys, {}, count);
}

/// Words of a quote that every message sharing one of its trigrams holds one of: every third word of each
/// piece, since a trigram never crosses an ellipsis.
std::vector<Key> trigram_cover(const Quote& quote);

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
    std::size_t messages_placed() const { return placed_; }

    /// What the linker keeps of the thread's shape, to be told against what a fresh linking makes.
    struct Shape {
        std::vector<NodeId> messages{};                   ///< In order.
        std::vector<std::vector<MessageIndex>> chains{};  ///< For each message, the walk of its reply order.
        std::vector<std::pair<NodeId, HolderShape>> holders{};                          ///< By node.
        std::vector<std::pair<std::string, std::vector<NodeId>>> named{}, answering{};  ///< By label.
        std::vector<NodeId> unsettled{};
        bool operator==(const Shape&) const = default;
    };
    Shape shape() const;

private:
    /// Where the links of a message begin in the list, and where they end.
    std::pair<std::size_t, std::size_t> links_range(MessageIndex index) const;

    struct Changes {
        bool shape = false;              ///< Messages came, went, moved or changed whom they answer.
        bool whole = false;              ///< The thread is to be read whole again.
        std::vector<NodeId> messages{};  ///< Whose blocks changed.
        std::vector<NodeId> renamed{};   ///< Messages that stay where they were but are named or answer anew.
        std::vector<NodeId>
            taken{};  ///< Messages and holders taken from where they stood, with what they held.
        /// The messages that came, each run of them in the order of the document, all of a run after the
        /// same message of those that stay.
        std::vector<std::vector<NodeId>> came{};
    };

    Changes changes_since(const Document& doc);
    void note_children_changed(const Document& doc, const NodeTable& before, NodeView was, NodeView now,
                               Changes& changes);

    void read_thread(const Document& doc, std::span<const NodeId> changed);
    /// The holders, the labels and what each message answers, made afresh from the messages.
    void note_places(const Document& doc);
    void hold(const Document& doc, const Message& message);
    void let_go(const Message& message);
    void note_names(const Message& message);
    void forget_names(const Message& message);
    /// The message that `message` answers: the first of the thread named as it says, or the one it lies in.
    NodeId answered_by(const Document& doc, const Message& message) const;
    /// Whether the message stays where it was through the change that `gone` marks the messages taken by.
    bool stays(NodeId id, const std::vector<char>& gone) const
    {
        const MessageIndex index = index_of_node(id);
        return index != kNoMessage && index < gone.size() && gone[index] == 0;
    }
    NodeId first_named(std::string_view label) const;
    /// Calls `visit` with each message that answers `label`.
    template <typename Visit>
    void each_answering(std::string_view label, Visit visit) const
    {
        answering_.for_each(label, [&](NodeId id) {
            if (messages_.at(id).answers.view() == label)
                visit(id);
        });
    }
    /// The thread brought up to date from a change of its shape, as made afresh it would be; false where
    /// so much changed that it is to be read whole.
    bool follow_shape(const Document& doc, const Changes& changes);
    /// The last message that stays in place before `id` in the order of the document, or none.
    NodeId staying_before(const Document& doc, NodeId id, const std::vector<char>& gone) const;
    NodeId last_staying_in(const Document& doc, NodeId id, const std::vector<char>& gone) const;
    void make_reply_order();
    void note_settled(const Message& message);
    void link_all(const Document& doc);
    void link_after_shape(const Document& doc, std::vector<MessageIndex> looked_at);
    void replace_links(const Message& message, MessageIndex index);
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
    /// The messages but `quoting` that may hold `enough` of the quote's trigrams, each with the number it
    /// holds in `shared_trigrams_`, which the caller clears.
    std::vector<MessageIndex> sharing_trigrams(MessageIndex quoting, const Quote& quote, float enough);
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
    std::vector<NodeId> order_;    ///< The node of each message, by index.
    std::vector<NodeId> answers_;  ///< The message that each answers, by index.
    std::vector<MessageIndex> index_by_node_;
    ReplyOrder replies_;
    std::unordered_map<NodeId, HolderShape> holders_;
    Names named_;      ///< The messages by their labels.
    Names answering_;  ///< By the labels that they answer.
    std::unordered_set<NodeId>
        unsettled_;  ///< Messages with a quote not found whole where it first could be.
    std::size_t placed_ = 0;

    KeptPostings own_words_;
    KeptPostings quoted_words_;
    KeptPostings trigrams_;
    std::unordered_map<NodeId, std::vector<QuoteRef>> linked_from_;
    std::unordered_map<Key, std::vector<QuoteRef>> waiting_;
    std::vector<std::uint32_t> shared_trigrams_;
    std::vector<QuoteLink> links_;
    std::size_t sought_ = 0;
};

}  // namespace quorvel::quoting
