#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "document/caret.h"
#include "document/document.h"
#include "hypertext/flat_text.h"
#include "hypertext/text_quote.h"

namespace quorvel {

/// Where many text quotes stand in the states of one document, each the first passage that it names in the
/// whole document, as `resolve_text` finds it.
///
/// The first few passages of each quote are kept from one state to the next. A passage, with the context that
/// decides it, reads a few neighbouring blocks, so after an edit a quote can newly begin only in the text
/// around the blocks that changed, which alone is searched again; a passage kept in blocks that no edit
/// reached is still there, in the same order among the others. So the first passage now is the first of
/// those kept and those found around the edit, as far as the last kept one that the edit left; a quote whose
/// kept passages the edit all took, or one of a long passage by its ends, whose end may lie anywhere, is
/// looked for in the whole text again.
class QuotePlaces {
public:
    /// The places of `quotes` in `doc`, one for each, in their order.
    std::span<const std::optional<Selection>> find(const Document& doc, std::span<const TextQuote> quotes);
    /// The same for the quotes last given to `find`, where the caller knows them to be the same, so that
    /// they are not compared again.
    std::span<const std::optional<Selection>> find_again(const Document& doc);
    /// The quotes whose places the last `find_again` may have changed, in order, where it followed an edit;
    /// none where it found every quote anew, as `find` does.
    std::optional<std::span<const std::size_t>> followed() const
    {
        return followed_ ? std::optional(std::span<const std::size_t>(*followed_)) : std::nullopt;
    }

    /// A passage found, with what decided it.
    struct Place {
        Selection passage;
        /// The text blocks that the passage and its context read.
        std::vector<NodeId> blocks;
    };

    /// The first passages of a quote, in order.
    struct Kept {
        std::vector<Place> first;
        bool all = false;  ///< There are no others.
        /// The least and the most of the blocks that those passages read, by which an edit that reached none
        /// between them is told apart at once; none where the least is past the most.
        NodeId least_block = std::numeric_limits<NodeId>::max();
        NodeId most_block = kNoNode;
    };

private:
    /// Keeps `doc` as the state that the next edit follows, and answers the first place of each quote.
    std::span<const std::optional<Selection>> answer_for(const Document& doc);
    void find_everywhere(const Document& doc);
    /// Follows an edit from `before_`, noting in `followed_` each quote whose passages it may have changed;
    /// false where it cannot, and the quotes are to be found everywhere.
    bool follow_edit(const Document& doc);
    static std::optional<Selection> first_passage(const Kept& kept);

    Document before_;
    std::vector<TextQuote> quotes_;
    /// The same as they are matched, and what decides each.
    std::vector<TextQuote> matched_;
    std::vector<std::optional<QuoteReach>> reaches_;
    std::size_t widest_reach_ = 0;  ///< Of those.
    /// The keys of those, by which the few that the text around an edit holds are told at once.
    std::optional<QuoteKeys> keys_;
    std::vector<Kept> kept_;
    std::vector<std::optional<Selection>> answers_;
    std::optional<std::vector<std::size_t>> followed_;
};

}  // namespace quorvel
