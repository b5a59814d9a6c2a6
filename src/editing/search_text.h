#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/caret.h"

// The text of a document as a search compares it, read once for many searches of the document as it
// stands: what typing into a find field asks for on every key.

namespace quorvel {

class SearchText {
public:
    /// Reads the blocks that a search goes through, those of `text_nodes_except`.
    SearchText(const Document& doc, std::span<const NodeId> skip);

    /// Where the matches of a needle begin, in order and none overlapping another, told in bytes of the text:
    /// quick to find in a long page, where a frame turns only the few that it shows into selections.
    struct Matches {
        std::vector<std::size_t> starts;
        std::size_t length = 0;  ///< The bytes of each.
        std::string needle;      ///< As the text is folded.
        /// The most that were looked for.
        std::size_t limit = std::numeric_limits<std::size_t>::max();

        std::size_t size() const { return starts.size(); }
    };

    /// Every match of `needle`, or the first `limit`.
    Matches matches(std::string_view needle,
                    std::size_t limit = std::numeric_limits<std::size_t>::max()) const;

    /// Whether `matches` holds every match of its needle, none being left past its limit.
    static bool whole(const Matches& matches) { return matches.size() < matches.limit; }

    /// What `matches(needle, limit)` finds, looked for only where `shorter` lies when it holds every match of
    /// a needle that `needle` begins with, as a word typed a letter at a time gives: each place where the
    /// longer needle is found lies within one of those.
    Matches matches(std::string_view needle, std::size_t limit, const Matches& shorter) const;

    /// The selections of the matches from the `first` to before the `last`, in order.
    std::vector<Selection> select(const Matches& matches, std::size_t first, std::size_t last) const;

    /// The selections of the matches of `needle` in the blocks from the first to the last of `blocks` that
    /// this holds, in whatever order `blocks` names them: those that a band of a layout may show, found in
    /// their text alone. Where `shown` names the places of the characters in sight, those beyond the first
    /// and the last of them may be left out, as in a long block of which a band shows a little.
    std::vector<Selection> select_among(std::string_view needle, std::span<const NodeId> blocks,
                                        std::span<const Caret> shown = {}) const;

    /// Which of the matches begins at `anchor`, if one does.
    std::optional<std::size_t> index_of(const Matches& matches, Caret anchor) const;

    /// The first `limit` matches, none overlapping another: those of `find_ranges` on the same document.
    std::vector<Selection> find(std::string_view needle, std::size_t limit) const;

    /// Whether `block` is one of the blocks read.
    bool holds(NodeId block) const { return block_index(block) != block_count(); }

    /// What `find_next` answers from a caret in a block that this holds.
    std::optional<Selection> next(std::string_view needle, Caret from) const;

    /// What `next` answers for the needle of `all`, which holds every match of it: found within those.
    std::optional<Selection> next(const Matches& all, Caret from) const;

    /// What `find_prev` answers from a caret in a block that this holds.
    std::optional<Selection> previous(std::string_view needle, Caret from) const;

    /// The bytes that it keeps.
    std::size_t size() const { return text_.size(); }

    /// Takes in an edit of `doc` that changed the text of `changed` blocks and nothing else of them, each
    /// keeping as many spans, and left the other blocks as they were: what it finds after is what a reading
    /// of the edited document finds. Blocks that it does not hold are passed over. `kept`, if given, are
    /// matches found in the text before, which become what `matches` finds after with the same needle and
    /// limit: searched again in the changed blocks alone, as no match runs from one block into the next,
    /// and past the last of them only where the edit took some away from as many as were looked for.
    void retext(const Document& doc, std::span<const NodeId> changed, Matches* kept = nullptr);

private:
    /// Blocks whose ids follow one another, as a reader makes them.
    struct IdRun {
        NodeId first = kNoNode;
        std::size_t block = 0;  ///< The number of the first among the blocks read.
    };

    /// A block of more than one span, whose spans after the first begin at `span_starts_[first]` on.
    struct SplitBlock {
        std::size_t block = 0;
        std::size_t first = 0;
    };

    /// Where the spans of one block begin, the first where the block does. A block without spans reads as
    /// one empty span.
    struct Spans {
        std::size_t first = 0;
        std::span<const std::size_t> rest;

        std::size_t count() const { return rest.size() + 1; }
        std::size_t operator[](std::size_t span) const { return span == 0 ? first : rest[span - 1]; }
        /// The last span that begins at or before byte `at`.
        std::size_t holding(std::size_t at) const;
    };

    /// Where the matches are in the blocks' spans.
    class Placer;

    /// A block that begins more than this past the last block sampled is sampled too.
    static constexpr std::size_t kSampleBytes = 4096;

    /// Where a block begins in `text_`, as are some of the blocks, so that the others are found from the one
    /// before them by the bytes that end the blocks between, none of which is further than `kSampleBytes`.
    struct Sample {
        std::size_t block = 0;
        std::size_t start = 0;
    };

    /// A block by its number, and the bytes from where it begins to the one that ends it.
    struct BlockPlace {
        std::size_t block = 0;
        std::size_t start = 0;
        std::size_t end = 0;

        bool holds(std::size_t at) const { return start <= at && at <= end; }
    };

    std::size_t block_count() const { return block_count_; }

    /// The number of a block among those read; `block_count()` for a block not read.
    std::size_t block_index(NodeId block) const;

    NodeId id_of(std::size_t block) const;

    BlockPlace place_of(std::size_t block) const;

    /// The place of the block that holds byte `at`.
    BlockPlace holding(std::size_t at) const;

    /// The places of the blocks from a sample's first while `go_on` holds of them, to the first of which it
    /// does not, or the last before the next sample.
    template <class GoOn>
    BlockPlace walk_from(std::vector<Sample>::const_iterator sample, GoOn go_on) const;

    Spans spans_of(const BlockPlace& place) const;

    /// Samples the blocks after a sample's first anew up to the next sample, as each must begin within
    /// `kSampleBytes` of the one before it.
    void resample(std::size_t sample);

    /// Where the text at a caret in a block read begins: where the first code point not before it does.
    std::size_t byte_at(Caret caret) const;

    /// Takes into `kept` a block that read from `start` to `old_end` and now reads to `new_end`, each the
    /// byte that ends it.
    void rematch(Matches& kept, std::size_t start, std::size_t old_end, std::size_t new_end) const;

    /// Adds to `found` the matches that begin from byte `from` to before `to`, while it has fewer than its
    /// limit.
    void search_into(Matches& found, std::size_t from, std::size_t to) const;

    /// The match of `length` bytes that begins at byte `at`, if there is one.
    std::optional<Selection> match_at(std::size_t at, std::size_t length) const;

    /// Every block folded, in UTF-8 where each code point stands as one sequence, and followed by a byte
    /// that no UTF-8 holds, so that no match runs from one block into the next.
    std::string text_;
    // What tells the blocks and their spans apart costs a long page of short paragraphs, as a reader makes
    // it, next to nothing.
    std::vector<Sample> samples_;
    std::size_t block_count_ = 0;
    std::vector<IdRun> id_runs_;
    std::vector<SplitBlock> split_blocks_;
    std::vector<std::size_t> span_starts_;  ///< Of the spans after the first of split blocks.
    bool ids_ascend_ = true;                ///< The blocks' ids rise with their places.
};

}  // namespace quorvel
