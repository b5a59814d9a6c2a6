#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "document/caret.h"

namespace quorvel {

/// Ties a passage that a message quotes to the passage of the thread that it comes from.
struct QuoteLink {
    NodeId message = kNoNode;  ///< The message that quotes.
    Caret quote_start{};
    Caret quote_end{};
    NodeId source = kNoNode;  ///< The message that is quoted.
    Caret source_start{};
    Caret source_end{};
    float score = 0;         ///< 1 for an exact match, 0.6 to 0.99 for an approximate one.
    bool in_quoted = false;  ///< The source only quotes the passage too, from elsewhere.

    bool operator==(const QuoteLink&) const = default;
};

/// The links among the messages below `root` (`kNoNode`: the document's), in the order of their quotes.
std::vector<QuoteLink> find_quote_links(const Document& doc, NodeId root = kNoNode);

/// The links of one document kept from one of its states to the next, so that a write reads again only the
/// messages that it touched.
class KeptQuoteLinks {
public:
    KeptQuoteLinks();
    KeptQuoteLinks(KeptQuoteLinks&&) noexcept;
    KeptQuoteLinks& operator=(KeptQuoteLinks&&) noexcept;
    ~KeptQuoteLinks();

    /// Those of `find_quote_links(doc)`, found again from the last state seen. Where `stop_asked` answers
    /// true, as it is asked now and then while a long thread is read and linked, it gives up: it answers no
    /// links and forgets what it kept, so that the next update links the thread afresh.
    const std::vector<QuoteLink>& update(const Document& doc, const std::function<bool()>& stop_asked = {});

    /// Of the links found by the last `update`, by their places in its list, in order: those that quote in
    /// a message, and those that quote from one.
    std::vector<std::size_t> quoting_in(NodeId message) const;
    std::vector<std::size_t> quoting_from(NodeId source) const;

    /// How many times a quote's source has been looked for since it was made, which tells how much of a
    /// thread an edit made it read again.
    std::size_t quotes_sought() const;

    /// How many messages have been placed in the thread since it was made: put in order, held, named and
    /// told whom they answer. A change of the thread's shape places those that it moved.
    std::size_t messages_placed() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace quorvel
