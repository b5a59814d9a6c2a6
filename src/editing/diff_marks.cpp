#include "editing/diff_marks.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <unordered_set>
#include <utility>

#include "document/caret.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/alignment.h"
#include "foundation/string_map.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// The share of their words that two blocks must have in common to be versions of one another.
constexpr double kLeastSimilarity = 0.35;

/// The most words that are compared in the search for similar blocks; later blocks get no word marks.
constexpr std::size_t kPairingBudget = std::size_t{1} << 26;

class Vocabulary {
public:
    DiffToken token(std::string text)
    {
        return tokens_.try_emplace(std::move(text), static_cast<DiffToken>(tokens_.size())).first->second;
    }

private:
    StringMap<DiffToken> tokens_;
};

/// The words of a changed block.
struct BlockWords {
    std::vector<DiffWordMark> places;
    std::vector<DiffToken> tokens;
    std::vector<DiffToken> sorted_tokens;
};

bool is_word_byte(char c)
{
    return char_class(static_cast<unsigned char>(c)) == CharClass::Word;
}

BlockWords tokenize_words(const Node& block, Vocabulary& vocabulary)
{
    const std::string text = plain_text(block);
    BlockWords words;
    std::uint32_t end = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const std::string_view gap = take_while(rest, [](char c) { return !is_word_byte(c); });
        const std::string_view word = take_while(rest, is_word_byte);
        if (word.empty())
            break;
        const auto start = static_cast<std::uint32_t>(end + gap.size());
        end = static_cast<std::uint32_t>(start + utf8_length(word));
        words.places.push_back({block.id, start, end});
        words.tokens.push_back(vocabulary.token(ascii_lower(word)));
    }
    words.sorted_tokens = words.tokens;
    std::ranges::sort(words.sorted_tokens);
    return words;
}

float similarity(const BlockWords& a, const BlockWords& b)
{
    std::size_t common = 0;
    auto other = b.sorted_tokens.begin();
    for (const DiffToken token : a.sorted_tokens) {
        other = std::find_if(other, b.sorted_tokens.end(), [&](DiffToken next) { return next >= token; });
        if (other != b.sorted_tokens.end() && *other == token) {
            ++common;
            ++other;
        }
    }
    const std::size_t all = a.tokens.size() + b.tokens.size() - common;
    return all == 0 ? 1 : static_cast<float>(common) / static_cast<float>(all);
}

template <class T>
void append_picked(std::vector<T>& out, const std::vector<T>& items,
                   const std::vector<std::size_t>& positions)
{
    for (const std::size_t position : positions)
        out.push_back(items[position]);
}

/// Tokens for the texts of blocks, each of which stands for one text as long as a block of that text is
/// remembered, and then goes to the next new text.
class SharedVocabulary {
public:
    DiffToken take(std::string text)
    {
        const auto [found, added] = entries_.try_emplace(std::move(text), DiffToken{0});
        if (added) {
            found->second = free_.empty() ? static_cast<DiffToken>(uses_.size()) : free_.back();
            if (free_.empty()) {
                uses_.push_back({});
            } else {
                free_.pop_back();
            }
            uses_[found->second] = {&found->first, 0};
        }
        ++uses_[found->second].count;
        return found->second;
    }

    void give_back(DiffToken token)
    {
        Use& use = uses_[token];
        if (--use.count > 0)
            return;
        const std::string text = *use.text;
        entries_.erase(text);
        use = {};
        free_.push_back(token);
    }

private:
    struct Use {
        const std::string* text = nullptr;
        std::uint32_t count = 0;
    };

    StringMap<DiffToken> entries_;
    std::vector<Use> uses_;
    std::vector<DiffToken> free_;
};

/// The token of each block of one side, as the block stood when it was last read.
class SideTokens {
public:
    std::vector<DiffToken> tokens(const Document& doc, const std::vector<NodeId>& blocks,
                                  SharedVocabulary& vocabulary)
    {
        std::vector<DiffToken> tokens;
        tokens.reserve(blocks.size());
        for (const NodeId id : blocks) {
            if (kept_.size() < id)
                kept_.resize(id);
            Kept& kept = kept_[id - 1];
            // A stamp names the node's contents in whichever document, so a block of another document
            // that this side now shows is read again.
            if (const Stamp stamp = doc.stamp(id); kept.stamp == 0 || kept.stamp != stamp) {
                const DiffToken token = vocabulary.take(plain_text(doc, id));
                if (kept.stamp != 0)
                    vocabulary.give_back(kept.token);
                kept = {stamp, token};
            }
            tokens.push_back(kept.token);
        }
        return tokens;
    }

private:
    struct Kept {
        Stamp stamp = 0;
        DiffToken token = 0;
    };
    std::vector<Kept> kept_;
};

void mark_blocks(const Document& old_doc, const Document& new_doc, SharedVocabulary& vocabulary,
                 SideTokens& old_tokens, SideTokens& new_tokens, DiffMarks& marks)
{
    const std::vector<NodeId> old_blocks = text_nodes(old_doc, old_doc.root);
    const std::vector<NodeId> new_blocks = text_nodes(new_doc, new_doc.root);
    const Unaligned unaligned = align_sequences(old_tokens.tokens(old_doc, old_blocks, vocabulary),
                                                new_tokens.tokens(new_doc, new_blocks, vocabulary));
    append_picked(marks.old_side.changed, old_blocks, unaligned.in_old);
    append_picked(marks.new_side.changed, new_blocks, unaligned.in_new);
}

void mark_words(const Document& old_doc, const Document& new_doc, DiffMarks& marks)
{
    Vocabulary vocabulary;
    std::vector<BlockWords> unpaired;
    for (const NodeId id : marks.new_side.changed)
        unpaired.push_back(tokenize_words(new_doc.get(id), vocabulary));

    std::size_t compared = 0;
    for (const NodeId id : marks.old_side.changed) {
        if (unpaired.empty() || compared > kPairingBudget)
            return;
        const BlockWords old_words = tokenize_words(old_doc.get(id), vocabulary);
        auto partner = unpaired.end();
        double best = kLeastSimilarity;
        for (auto candidate = unpaired.begin(); candidate != unpaired.end(); ++candidate) {
            compared += 1 + old_words.tokens.size() + candidate->tokens.size();
            if (const double score = similarity(old_words, *candidate); score > best) {
                best = score;
                partner = candidate;
            }
        }
        if (partner == unpaired.end())
            continue;

        const Unaligned unaligned = align_sequences(old_words.tokens, partner->tokens);
        append_picked(marks.old_side.words, old_words.places, unaligned.in_old);
        append_picked(marks.new_side.words, partner->places, unaligned.in_new);
        unpaired.erase(partner);
    }
}

}  // namespace

struct DocumentComparison::Kept {
    SharedVocabulary vocabulary;
    SideTokens old_side;
    SideTokens new_side;
};

DocumentComparison::DocumentComparison() : kept_(std::make_unique<Kept>()) {}
DocumentComparison::DocumentComparison(DocumentComparison&&) noexcept = default;
DocumentComparison& DocumentComparison::operator=(DocumentComparison&&) noexcept = default;
DocumentComparison::~DocumentComparison() = default;

DiffMarks DocumentComparison::compare(const Document& old_doc, const Document& new_doc, DiffDetail detail)
{
    DiffMarks marks;
    mark_blocks(old_doc, new_doc, kept_->vocabulary, kept_->old_side, kept_->new_side, marks);
    if (detail == DiffDetail::Words)
        mark_words(old_doc, new_doc, marks);
    return marks;
}

DiffMarks compute_diff_marks(const Document& old_doc, const Document& new_doc, DiffDetail detail)
{
    return DocumentComparison().compare(old_doc, new_doc, detail);
}

std::vector<float> diff_overview_positions(const Document& doc, std::span<const NodeId> changed)
{
    const std::unordered_set<NodeId> wanted(changed.begin(), changed.end());
    std::vector<float> positions;
    std::size_t lines = 0;
    for (const Node& node : TreeWalk(doc, doc.root)) {
        if (wanted.contains(node.id))
            positions.push_back(static_cast<float>(lines));
        // A mere container shares the line of its first block.
        if (node.children.empty() || !node.spans.empty())
            ++lines;
    }
    for (float& position : positions)
        position = lines < 2 ? 0 : position / static_cast<float>(lines - 1);
    return positions;
}

}  // namespace quorvel
