#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/caret.h"
#include "document/text_queries.h"
#include "editing/alignment.h"
#include "editing/diff_marks.h"
#include "editing/text_editing.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

/// The changed blocks, with their marked words in brackets.
std::string shown(const Document& doc, const DiffSide& side)
{
    std::vector<std::string> blocks;
    for (const NodeId id : side.changed) {
        std::u32string text = utf8_code_points(plain_text(doc, id));
        for (auto word = side.words.rbegin(); word != side.words.rend(); ++word)
            if (word->node == id)
                text.insert(word->end, U"]").insert(word->start, U"[");
        blocks.push_back(utf8_encode(text));
    }
    return join(blocks, " / ");
}

Document numbered_paragraphs(int count)
{
    Document doc;
    doc.create(NodeKind::Doc);
    for (int number = 0; number < count; ++number)
        doc.append_text(doc.create(NodeKind::Paragraph, doc.root), std::to_string(number));
    return doc;
}

TEST(DiffMarks, MarksChangedBlocksAndTheWordsOfSimilarOnes)
{
    const struct {
        std::string_view before, after, removed, added;
    } cases[] = {
        {R"(p("a b"))", R"(h(strong"a" " b"))", "", ""},
        {R"(p("a") p("c"))", R"(p("a") p("b") p("c"))", "", "b"},
        {R"(p("the café, red car"))", R"(p("The café: blue car!"))", "the café, [red] car",
         "The café: [blue] car!"},
        {R"(p("a b c"))", R"(p("a x y"))", "a b c", "a x y"},
        {R"(p("a b c"))", R"(p("a b x") p("a b y"))", "a b [c]", "a b [x] / a b y"},
        {R"(p("a") p("b") p("c"))", R"(p("b") p("c") p("a"))", "a", "a"},
        {"", R"(p("a"))", "", "a"},
    };
    for (const auto& [before, after, removed, added] : cases) {
        const Document old_doc = read_outline(before).doc;
        const Document new_doc = read_outline(after).doc;
        const DiffMarks marks = compute_diff_marks(old_doc, new_doc);
        EXPECT_EQ(shown(old_doc, marks.old_side), removed) << after;
        EXPECT_EQ(shown(new_doc, marks.new_side), added) << after;
        EXPECT_EQ(compute_diff_marks(old_doc, new_doc, DiffDetail::Blocks).new_side,
                  DiffSide{marks.new_side.changed});
    }
}

TEST(DiffMarks, MarksOnlyWhatDiffersInLongDocuments)
{
    const Document old_doc = numbered_paragraphs(6'000);
    const std::vector<NodeId> blocks = text_nodes(old_doc, old_doc.root);
    Document new_doc = old_doc;
    const auto changed_after_editing = [&](std::size_t index) {
        new_doc.append_text(blocks[index], "!");
        return compute_diff_marks(old_doc, new_doc, DiffDetail::Blocks).new_side.changed.size();
    };
    EXPECT_EQ(changed_after_editing(100), 1u);
    EXPECT_EQ(changed_after_editing(200), 2u);
    EXPECT_EQ(changed_after_editing(5'999), 3u);
    EXPECT_EQ(changed_after_editing(0), 4u);

    // Every other block changed is more differences than the search for the fewest edits takes; the
    // blocks that stayed still hold the rest in place, and each changed one is paired with its new text.
    std::vector<NodeId> edited = {blocks[0], blocks[100], blocks[200]};
    for (std::size_t index = 1; index < blocks.size(); index += 2) {
        new_doc.append_text(blocks[index], " more");
        edited.push_back(blocks[index]);
    }
    std::ranges::sort(edited);
    const DiffMarks marks = compute_diff_marks(old_doc, new_doc);
    EXPECT_EQ(marks.old_side.changed, edited);
    EXPECT_EQ(marks.new_side.changed, edited);
    EXPECT_TRUE(marks.old_side.words.empty());
    EXPECT_EQ(marks.new_side.words.size(), 3'000u);
}

/// The words of a block as the pairing reads them: ASCII letters, digits, the underscore and every byte past
/// ASCII, lowered, each with where it lies in code points.
std::vector<std::pair<std::string, DiffWordMark>> words_in(const Document& doc, NodeId id)
{
    const std::u32string text = utf8_code_points(plain_text(doc, id));
    std::vector<std::pair<std::string, DiffWordMark>> words;
    const auto in_word = [](char32_t c) {
        return c >= 0x80 || c == '_' || std::isalnum(static_cast<int>(c));
    };
    for (std::uint32_t at = 0; at < text.size();) {
        if (!in_word(text[at])) {
            ++at;
            continue;
        }
        std::uint32_t end = at;
        while (end < text.size() && in_word(text[end]))
            ++end;
        words.push_back({ascii_lower(utf8_encode(text.substr(at, end - at))), {id, at, end}});
        at = end;
    }
    return words;
}

/// The pairing of changed blocks done the long way: every old one, in order, scored against every new one
/// that is left.
DiffSide paired_words(const Document& old_doc, const Document& new_doc, const DiffMarks& blocks,
                      bool old_side)
{
    std::vector<NodeId> unpaired = blocks.new_side.changed;
    DiffSide side;
    for (const NodeId id : blocks.old_side.changed) {
        const auto words = words_in(old_doc, id);
        auto partner = unpaired.end();
        double best = 0.35;
        for (auto candidate = unpaired.begin(); candidate != unpaired.end(); ++candidate) {
            const auto others = words_in(new_doc, *candidate);
            std::multiset<std::string> mine;
            for (const auto& word : words)
                mine.insert(word.first);
            std::size_t common = 0;
            for (const auto& word : others)
                if (const auto found = mine.find(word.first); found != mine.end()) {
                    mine.erase(found);
                    ++common;
                }
            const std::size_t all = words.size() + others.size() - common;
            const float score = all == 0 ? 1.f : static_cast<float>(common) / static_cast<float>(all);
            if (score > best) {
                best = score;
                partner = candidate;
            }
        }
        if (partner == unpaired.end())
            continue;
        const auto others = words_in(new_doc, *partner);
        std::vector<DiffToken> a;
        std::vector<DiffToken> b;
        std::map<std::string, DiffToken> tokens;
        for (const auto& word : words)
            a.push_back(tokens.try_emplace(word.first, tokens.size()).first->second);
        for (const auto& word : others)
            b.push_back(tokens.try_emplace(word.first, tokens.size()).first->second);
        const Unaligned unaligned = align_sequences(a, b);
        for (const std::size_t index : old_side ? unaligned.in_old : unaligned.in_new)
            side.words.push_back((old_side ? words : others)[index].second);
        unpaired.erase(partner);
    }
    return side;
}

TEST(DiffMarks, PairsEachChangedBlockWithTheMostSimilarOneLeft)
{
    std::mt19937 random(87);
    // Words of which some recur in most blocks and some in few, as in prose.
    const std::string_view kWords[] = {"the", "a",  "of", "red", "Red", "car", "x1", "é",
                                       "w1",  "w2", "w3", "w4",  "w5",  "w6",  "w7", "w8"};
    const auto block = [&] {
        std::string text;
        for (std::uint32_t word = random() % 7; word > 0; --word)
            text += std::string(kWords[random() % (random() % 2 ? 4 : std::size(kWords))]) + " ";
        return text;
    };
    for (int round = 0; round < 300; ++round) {
        Document old_doc;
        old_doc.create(NodeKind::Doc);
        Document new_doc;
        new_doc.create(NodeKind::Doc);
        for (int count = 0; count < 25; ++count) {
            old_doc.append_text(old_doc.create(NodeKind::Paragraph, old_doc.root), block());
            new_doc.append_text(new_doc.create(NodeKind::Paragraph, new_doc.root), block());
        }
        const DiffMarks marks = compute_diff_marks(old_doc, new_doc);
        EXPECT_EQ(marks.old_side.words, paired_words(old_doc, new_doc, marks, true).words)
            << "round " << round;
        EXPECT_EQ(marks.new_side.words, paired_words(old_doc, new_doc, marks, false).words)
            << "round " << round;
    }
}

/// The length of a longest common subsequence, from the whole table.
std::size_t common_length(const std::vector<DiffToken>& a, const std::vector<DiffToken>& b)
{
    std::vector<std::vector<std::size_t>> lengths(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            lengths[i][j] = a[i - 1] == b[j - 1] ? lengths[i - 1][j - 1] + 1
                                                 : std::max(lengths[i - 1][j], lengths[i][j - 1]);
    return lengths[a.size()][b.size()];
}

std::vector<DiffToken> left_in(const std::vector<DiffToken>& tokens,
                               const std::vector<std::size_t>& unaligned)
{
    std::vector<DiffToken> kept;
    for (std::size_t index = 0; index < tokens.size(); ++index)
        if (!std::ranges::binary_search(unaligned, index))
            kept.push_back(tokens[index]);
    return kept;
}

TEST(DiffMarks, AlignsAlongALongestCommonSubsequence)
{
    std::mt19937 random(87);
    for (int round = 0; round < 2'000; ++round) {
        // Few kinds of token, so that equal ones recur and the ties between alignments are many.
        const DiffToken kinds = 1 + random() % 6;
        const auto sequence = [&] {
            std::vector<DiffToken> tokens(random() % 40);
            for (DiffToken& token : tokens)
                token = random() % kinds;
            return tokens;
        };
        const std::vector<DiffToken> a = sequence();
        std::vector<DiffToken> b = round % 2 ? sequence() : a;
        if (round % 2 == 0 && !b.empty())
            b.erase(b.begin() + random() % b.size());
        const Unaligned unaligned = align_sequences(a, b);
        const std::vector<DiffToken> common = left_in(a, unaligned.in_old);
        EXPECT_EQ(common, left_in(b, unaligned.in_new)) << "round " << round;
        EXPECT_EQ(common.size(), common_length(a, b)) << "round " << round;
    }
}

TEST(DiffMarks, AlignsLongSequencesWithMoreDifferencesThanTheSearchTakes)
{
    std::mt19937 random(87);
    for (int round = 0; round < 6; ++round) {
        // Distinct tokens, of which thousands are replaced, taken out or put in by new ones, so that those
        // left are the longest common subsequence.
        std::vector<DiffToken> a(20'000);
        for (std::size_t index = 0; index < a.size(); ++index)
            a[index] = static_cast<DiffToken>(index);
        std::vector<DiffToken> b;
        DiffToken fresh = 1'000'000;
        std::size_t kept = 0;
        for (const DiffToken token : a) {
            switch (random() % (round % 2 ? 5 : 12)) {
            case 0: b.push_back(fresh++); break;
            case 1: break;
            case 2: b.push_back(fresh++); [[fallthrough]];
            default:
                b.push_back(token);
                ++kept;
                break;
            }
        }
        const Unaligned unaligned = align_sequences(a, b);
        const std::vector<DiffToken> common = left_in(a, unaligned.in_old);
        EXPECT_EQ(common, left_in(b, unaligned.in_new)) << "round " << round;
        EXPECT_EQ(common.size(), kept) << "round " << round;
    }
}

TEST(DiffMarks, AnAlignmentKeptThroughReplacedTokensIsTheWholeOne)
{
    for (std::uint32_t seed = 0; seed < 9; ++seed) {
        std::mt19937 random(seed);
        // Long sequences of mostly distinct tokens with a few that recur, which differ in more places than
        // the search for the fewest edits takes, so that the tokens held once anchor them; some seeds differ
        // in barely more, so that edits cross over to where the search is tried. The last seeds' tokens are
        // all distinct and differ in a few hundred places, as two versions of a long text of distinct
        // blocks do, where the search would be tried but the anchors are the one alignment there is.
        const bool distinct = seed >= 6;
        const std::size_t size = 6'000;
        const std::size_t differing = distinct ? 300 : seed % 2 ? 1'040 : 1'600;
        DiffToken fresh = 100'000;
        std::vector<DiffToken> a(size);
        for (std::size_t index = 0; index < size; ++index)
            a[index] = !distinct && random() % 10 == 0 ? static_cast<DiffToken>(random() % 4)
                                                       : static_cast<DiffToken>(index + 10);
        std::vector<DiffToken> b = a;
        for (std::size_t count = 0; count < differing; ++count)
            b[random() % size] = fresh++;
        KeptAlignment kept;
        // A token copied from far away on the other side, as a moved block is, and replaced some steps on.
        std::optional<std::pair<bool, std::size_t>> moved;
        int steps_followed = 0;
        for (int step = 0; step < 400; ++step) {
            std::vector<std::size_t> replaced_a;
            std::vector<std::size_t> replaced_b;
            bool lengths_changed = false;
            for (std::uint32_t edit = random() % 3 == 0 ? 3 : 1; edit > 0; --edit) {
                const bool in_a = random() % 2 == 0;
                std::vector<DiffToken>& side = in_a ? a : b;
                const std::vector<DiffToken>& other = in_a ? b : a;
                // Mostly the middle, often the very ends, which both may share.
                const std::size_t place = random() % 5 == 0
                                              ? (random() % 2 ? 0 : side.size() - 1 - random() % 3)
                                              : random() % side.size();
                if (step % 97 == 0 || (moved && step % 97 == 10)) {
                    const auto [far_in_a, far] = moved ? *moved : std::pair{in_a, place};
                    std::vector<DiffToken>& far_side = far_in_a ? a : b;
                    far_side[far] = moved ? fresh++ : (far_in_a ? b : a)[random() % size];
                    (far_in_a ? replaced_a : replaced_b).push_back(far);
                    moved = moved ? std::nullopt : std::optional{std::pair{far_in_a, far}};
                    continue;
                }
                const auto near = [&] {
                    const std::size_t shifted = place + random() % 7;
                    return std::min(shifted < 3 ? 0 : shifted - 3, other.size() - 1);
                };
                // Mostly a new text or the other side's, seldom one that follows out of order or one put
                // in; where all are distinct, none recurs but the moved one, and none is put in, which
                // would shift the others against those copied from the other side.
                const std::uint32_t kind = random() % 40;
                switch (distinct && (kind < 2 || kind == 8) ? 2 : kind) {
                case 0: side[place] = static_cast<DiffToken>(random() % 4); break;
                case 1: side[place] = other[near()]; break;
                case 2:
                case 3:
                case 4:
                case 5:
                case 6:
                case 7: side[place] = other[std::min(place, other.size() - 1)]; break;
                case 8:
                    if (step % 50 == 0) {
                        side.insert(side.begin() + static_cast<std::ptrdiff_t>(place), fresh++);
                        lengths_changed = true;
                        continue;
                    }
                    [[fallthrough]];
                default: side[place] = fresh++; break;
                }
                (in_a ? replaced_a : replaced_b).push_back(place);
            }
            const Unaligned& followed = kept.align(a, b, lengths_changed ? nullptr : &replaced_a,
                                                   lengths_changed ? nullptr : &replaced_b);
            const Unaligned whole = align_sequences(a, b);
            ASSERT_EQ(followed.in_old, whole.in_old) << "seed " << seed << " step " << step;
            ASSERT_EQ(followed.in_new, whole.in_new) << "seed " << seed << " step " << step;
            steps_followed += kept.followed() ? 1 : 0;
        }
        // Most changes of distinct tokens lie between anchors, and are aligned there alone.
        if (distinct) {
            EXPECT_GT(steps_followed, 200) << "seed " << seed;
        }
    }
}

TEST(DiffMarks, AnAlignmentKeptThroughItsSharedStartAndMovedTokensIsTheWholeOne)
{
    // Sequences that begin alike in a long stretch and then differ, of distinct tokens with a few hundred
    // differences, where the search for the fewest edits would be tried, or with tokens that recur and more
    // differences than the search takes. Tokens change in the start that both share, which it shortens and,
    // put back, lengthens again, and tokens move, near and far and several at once, as blocks moved
    // elsewhere do, and move back.
    struct Case {
        bool distinct;
        std::size_t differing;
    };
    for (const Case& sequences : {Case{true, 400}, Case{false, 1'500}}) {
        for (std::uint32_t seed = 0; seed < 3; ++seed) {
            std::mt19937 random(seed);
            const std::size_t size = 9'000;
            const std::size_t shared = 2'500;
            DiffToken fresh = 100'000;
            std::vector<DiffToken> a(size);
            for (std::size_t index = 0; index < size; ++index)
                a[index] = !sequences.distinct && random() % 10 == 0 ? static_cast<DiffToken>(random() % 4)
                                                                     : static_cast<DiffToken>(index + 10);
            std::vector<DiffToken> b = a;
            for (std::size_t count = 0; count < sequences.differing; ++count)
                b[shared + random() % (size - shared)] = fresh++;
            const std::vector<DiffToken> original_a = a;
            const std::vector<DiffToken> original_b = b;
            KeptAlignment kept;
            kept.align(a, b, nullptr, nullptr);

            // A token of side a moved on side b from its place to another, with what stood there.
            struct Move {
                std::size_t from;
                std::size_t to;
                DiffToken replaced;
            };
            std::vector<Move> moves;
            std::vector<std::pair<bool, std::size_t>> start_changes;
            for (int step = 0; step < 120; ++step) {
                std::vector<std::size_t> replaced_a;
                std::vector<std::size_t> replaced_b;
                const auto replace = [&](bool in_a, std::size_t place, DiffToken token) {
                    (in_a ? a : b)[place] = token;
                    (in_a ? replaced_a : replaced_b).push_back(place);
                };
                const auto alike = [&](std::size_t place) {
                    return a[place] == b[place] && std::ranges::none_of(moves, [&](const Move& move) {
                               return move.from == place || move.to == place;
                           });
                };
                const std::size_t head =
                    static_cast<std::size_t>(std::ranges::mismatch(a, b).in1 - a.begin());
                const std::uint32_t kind = random() % 6;
                if (kind == 0 && head > 0) {
                    // A letter in the start both share.
                    const bool in_a = random() % 2 == 0;
                    const std::size_t place = random() % head;
                    replace(in_a, place, fresh++);
                    start_changes.emplace_back(in_a, place);
                } else if (kind == 1 && !start_changes.empty()) {
                    // The start put back as it was, which lengthens it again where it was the first change.
                    const std::size_t which = random() % start_changes.size();
                    const auto [in_a, place] = start_changes[which];
                    replace(in_a, place, (in_a ? original_a : original_b)[place]);
                    start_changes.erase(start_changes.begin() + static_cast<std::ptrdiff_t>(which));
                } else if (kind <= 3 && moves.size() < 5) {
                    // One move or several, near or far.
                    for (std::uint32_t count = random() % 3 == 0 ? 3 : 1; count > 0 && moves.size() < 6;
                         --count) {
                        const std::size_t from = shared + random() % (size - shared - 100);
                        const std::size_t to =
                            random() % 2 ? from + 15 + random() % 40 : shared + random() % (size - shared);
                        if (to >= size || to == from || !alike(from) || !alike(to) ||
                            std::max(from, to) - std::min(from, to) < 15)
                            continue;
                        moves.push_back({from, to, b[to]});
                        replace(false, to, a[from]);
                        replace(false, from, fresh++);
                    }
                } else if (kind <= 4 && !moves.empty()) {
                    // A move taken back.
                    const std::size_t which = random() % moves.size();
                    const Move move = moves[which];
                    moves.erase(moves.begin() + static_cast<std::ptrdiff_t>(which));
                    replace(false, move.from, a[move.from]);
                    replace(false, move.to, move.replaced);
                } else {
                    // A letter in the middle.
                    const bool in_a = random() % 2 == 0;
                    const std::size_t place = shared + random() % (size - shared);
                    if (!alike(place))
                        continue;
                    replace(in_a, place, fresh++);
                }
                const Unaligned& followed = kept.align(a, b, &replaced_a, &replaced_b);
                const Unaligned whole = align_sequences(a, b);
                const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step) +
                                          (sequences.distinct ? ", distinct" : ", recurring");
                ASSERT_EQ(followed.in_old, whole.in_old) << where;
                ASSERT_EQ(followed.in_new, whole.in_new) << where;
                EXPECT_TRUE(kept.followed()) << where << ", kind " << kind;
            }
        }
    }
}

/// Edits of the kinds that a person makes in either of two compared documents, and the states that undo,
/// the swap of the tiles and a file changed on disk bring back.
class ComparedPair {
public:
    explicit ComparedPair(std::uint32_t seed) : random_(seed) {}

    void edit_either()
    {
        Document& doc = random_() % 2 ? old_doc : new_doc;
        std::vector<Document>& earlier = &doc == &old_doc ? old_earlier_ : new_earlier_;
        const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
        switch (random_() % 9) {
        case 0:
            if (!earlier.empty()) {
                doc = earlier[random_() % earlier.size()];
                return;
            }
            break;
        case 1: doc = read_outline(random_text()).doc; return;
        case 2: std::swap(old_doc, new_doc); return;
        default: break;
        }
        earlier.push_back(doc);
        if (blocks.empty()) {
            doc = read_outline(random_text()).doc;
            return;
        }
        Caret caret = random_caret(doc, blocks);
        switch (random_() % 6) {
        case 0: paste_plain_text(doc, caret, "b c\n\na d\n\nb c\n\nx"); break;
        case 1: split_block(doc, caret); break;
        case 2: {
            Selection selection{caret, random_caret(doc, blocks)};
            delete_selection(doc, selection);
            break;
        }
        case 3: delete_backward(doc, caret); break;
        default: insert_text(doc, caret, kWords[random_() % std::size(kWords)]); break;
        }
    }

    Document old_doc = read_outline(kStart).doc;
    Document new_doc = read_outline(kStart).doc;

private:
    static constexpr std::string_view kStart =
        R"(p("a b") p("b c") ul(li("a d") li("b c")) p("a b") section(h("x") p("b c") p("a d")) p("a b"))";
    static constexpr std::string_view kWords[] = {"a", " b", "c ", "d", " ", "é"};

    std::string random_text()
    {
        std::string text;
        for (std::uint32_t block = random_() % 30; block > 0; --block)
            text += std::string(" p(\"") + std::string(kWords[random_() % std::size(kWords)]) + "\")";
        return text;
    }

    Caret random_caret(const Document& doc, const std::vector<NodeId>& blocks)
    {
        const NodeId id = blocks[random_() % blocks.size()];
        const Caret end = caret_at_end(doc.get(id));
        if (end.span == 0)
            return {id, 0, static_cast<std::uint32_t>(random_() % (end.offset + 1))};
        return end;
    }

    std::mt19937 random_;
    std::vector<Document> old_earlier_;
    std::vector<Document> new_earlier_;
};

TEST(DiffMarks, AComparisonKeptThroughEditsGivesTheMarksOfAWholeOne)
{
    for (std::uint32_t seed = 0; seed < 30; ++seed) {
        ComparedPair pair(seed);
        KeptComparison kept;
        KeptOverview old_places;
        KeptOverview new_places;
        for (int step = 0; step < 80; ++step) {
            if (step % 4 == 3) {
                // Blocks alone compared between two edits, which leave the words kept from before as they
                // were: the next comparison of words reads again those that either edit changed.
                pair.edit_either();
                const DiffMarks blocks = kept.compare(pair.old_doc, pair.new_doc, DiffDetail::Blocks);
                ASSERT_EQ(blocks.new_side.changed,
                          compute_diff_marks(pair.old_doc, pair.new_doc).new_side.changed)
                    << "seed " << seed << " step " << step;
                old_places.positions(pair.old_doc, blocks.old_side.changed, kept.shapes_kept().old_doc);
                new_places.positions(pair.new_doc, blocks.new_side.changed, kept.shapes_kept().new_doc);
            }
            const Document old_before = pair.old_doc;
            const Document new_before = pair.new_doc;
            pair.edit_either();
            const DiffMarks marks = kept.compare(pair.old_doc, pair.new_doc);
            const DiffMarks whole = compute_diff_marks(pair.old_doc, pair.new_doc);
            ASSERT_EQ(marks.old_side, whole.old_side) << "seed " << seed << " step " << step;
            ASSERT_EQ(marks.new_side, whole.new_side) << "seed " << seed << " step " << step;
            ASSERT_EQ(old_places.positions(pair.old_doc, marks.old_side.changed, kept.shapes_kept().old_doc),
                      diff_overview_positions(pair.old_doc, whole.old_side.changed))
                << "seed " << seed << " step " << step;
            ASSERT_EQ(new_places.positions(pair.new_doc, marks.new_side.changed, kept.shapes_kept().new_doc),
                      diff_overview_positions(pair.new_doc, whole.new_side.changed))
                << "seed " << seed << " step " << step;
            // A shape said to be kept puts the blocks where they were.
            const auto stands = [](const Document& before, const Document& now, const DiffSide& side) {
                return diff_overview_positions(before, side.changed) ==
                       diff_overview_positions(now, side.changed);
            };
            if (step > 0 && kept.shapes_kept().old_doc) {
                ASSERT_TRUE(stands(old_before, pair.old_doc, whole.old_side))
                    << "seed " << seed << " step " << step;
            }
            if (step > 0 && kept.shapes_kept().new_doc) {
                ASSERT_TRUE(stands(new_before, pair.new_doc, whole.new_side))
                    << "seed " << seed << " step " << step;
            }
        }
    }
}

/// Two versions of a long text of distinct paragraphs, the second with a word changed in one of every
/// `every` after the first few, which both begin with, as compare mode shows them.
std::pair<Document, Document> distinct_versions(int paragraphs, int every)
{
    std::pair<Document, Document> versions;
    for (Document* doc : {&versions.first, &versions.second}) {
        doc->create(NodeKind::Doc);
        for (int number = 0; number < paragraphs; ++number) {
            const bool revised = doc == &versions.second && number % every == every / 2;
            doc->append_text(doc->create(NodeKind::Paragraph, doc->root),
                             "w" + std::to_string(1'000'000 + number) + (revised ? " xyz de" : " abc de"));
        }
    }
    return versions;
}

TEST(DiffMarks, AComparisonOfLongVersionsKeptThroughEditsRedoesOnlyWhatTheyChanged)
{
    for (std::uint32_t seed = 0; seed < 3; ++seed) {
        std::mt19937 random(seed);
        auto [old_doc, new_doc] = distinct_versions(5'000, 20);
        std::array<std::vector<Document>, 2> earlier_states;
        KeptComparison kept;
        kept.compare(old_doc, new_doc);
        bool moved = false;
        for (int step = 0; step < 60; ++step) {
            const bool in_old = random() % 2 == 0;
            Document& doc = in_old ? old_doc : new_doc;
            std::vector<Document>& earlier = earlier_states[in_old ? 0 : 1];
            const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
            // Mostly a letter in the middle; else one in the start or the end that both share, an earlier
            // state brought back, or a block moved elsewhere, near or far, which stays out of order for the
            // letters that follow.
            enum class Edit { Middle, Start, End, Back, Move };
            const std::uint32_t roll = random() % 20;
            const Edit edit = roll < 12   ? Edit::Middle
                              : roll < 14 ? Edit::Start
                              : roll < 16 ? Edit::End
                              : roll < 18 ? Edit::Back
                                          : Edit::Move;
            const std::size_t place = edit == Edit::Start ? random() % 8
                                      : edit == Edit::End
                                          ? blocks.size() - 1 - random() % 8
                                          : blocks.size() / 10 + random() % (blocks.size() * 8 / 10);
            if (edit == Edit::Back) {
                if (!earlier.empty())
                    doc = earlier[random() % earlier.size()];
            } else if (edit == Edit::Move) {
                earlier.push_back(doc);
                moved = true;
                const NodeId from = blocks[place];
                const std::string text = plain_text(doc, from);
                // Its text, then the block itself, joined to the one before while empty.
                Selection whole{{from, 0, 0}, caret_at_end(doc.get(from))};
                delete_selection(doc, whole);
                Caret start{from, 0, 0};
                delete_backward(doc, start);
                std::size_t to = random() % 2 ? place + 20 + random() % 30 : random() % blocks.size();
                to = to == place ? place + 1 : to;
                Caret there = caret_at_end(doc.get(blocks[to]));
                split_block(doc, there);
                insert_text(doc, there, text);
            } else {
                earlier.push_back(doc);
                Caret caret = caret_at_end(doc.get(blocks[place]));
                insert_text(doc, caret, "q");
            }
            const bool a_letter = edit == Edit::Middle || edit == Edit::Start || edit == Edit::End;
            const DiffMarks marks = kept.compare(old_doc, new_doc);
            const DiffMarks whole = compute_diff_marks(old_doc, new_doc);
            ASSERT_EQ(marks.old_side, whole.old_side) << "seed " << seed << " step " << step;
            ASSERT_EQ(marks.new_side, whole.new_side) << "seed " << seed << " step " << step;
            // A letter anywhere, beside blocks moved or not, is aligned between the anchors around it. Of
            // the 250 changed blocks, it has a few choose again: its own, and one whose choice it made tie
            // with a block before, which the first of equals then takes; a moved block, whose copies tie
            // with many, has a few more do so.
            if (a_letter) {
                EXPECT_FALSE(kept.redone().whole_alignment) << "seed " << seed << " step " << step;
                EXPECT_LE(kept.redone().choices, moved ? 20u : 10u) << "seed " << seed << " step " << step;
            }
        }
    }
}

/// Two versions of a text whose paragraphs are a few words of a short list, so that many changed blocks
/// are like many others, tie with them and trade partners as their words change.
std::pair<Document, Document> versions_of_few_words(std::mt19937& random)
{
    constexpr std::string_view kWords[] = {"tide", "harbour", "rope", "sail", "gull", "salt"};
    const auto paragraph = [&] {
        std::string text;
        for (std::uint32_t word = 0, count = 2 + random() % 4; word < count; ++word)
            text += std::string(word == 0 ? "" : " ") + std::string(kWords[random() % std::size(kWords)]);
        return text;
    };
    std::pair<Document, Document> versions;
    versions.first.create(NodeKind::Doc);
    versions.second.create(NodeKind::Doc);
    for (int number = 0; number < 120; ++number) {
        const std::string text = paragraph();
        versions.first.append_text(versions.first.create(NodeKind::Paragraph, versions.first.root), text);
        versions.second.append_text(versions.second.create(NodeKind::Paragraph, versions.second.root),
                                    random() % 3 == 0 ? paragraph() : text);
    }
    return versions;
}

TEST(DiffMarks, LettersInChangedBlocksMarkAgainOnlyTheirPairsAndGiveTheMarksOfAWholeComparison)
{
    int amended = 0;
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        std::mt19937 random(seed);
        auto [old_doc, new_doc] = versions_of_few_words(random);
        KeptComparison kept;
        DiffMarks marks = kept.compare(old_doc, new_doc);
        for (int step = 0; step < 150; ++step) {
            // Mostly a letter, a word or a Backspace at the end of a block that differs; now and then one in
            // a block that both hold, which changes which blocks differ.
            const bool in_old = random() % 2 == 0;
            Document& doc = in_old ? old_doc : new_doc;
            const std::vector<NodeId>& changed = in_old ? marks.old_side.changed : marks.new_side.changed;
            const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
            const NodeId block = random() % 10 != 0 && !changed.empty() ? changed[random() % changed.size()]
                                                                        : blocks[random() % blocks.size()];
            Caret caret = caret_at_end(doc.get(block));
            const std::uint32_t roll = random() % 4;
            if (roll == 0)
                delete_backward(doc, caret);
            else
                insert_text(doc, caret, roll == 1 ? "s" : roll == 2 ? " gull" : " tide");
            marks = kept.compare(old_doc, new_doc);
            const DiffMarks whole = compute_diff_marks(old_doc, new_doc);
            ASSERT_EQ(marks.old_side, whole.old_side) << "seed " << seed << " step " << step;
            ASSERT_EQ(marks.new_side, whole.new_side) << "seed " << seed << " step " << step;
            amended += kept.redone().marked_whole ? 0 : 1;
        }
    }
    // Else the walk would not have tried the shortcut that it holds to a whole comparison.
    EXPECT_GT(amended, 500);
}

TEST(DiffMarks, PlacesChangesOnTheOverviewByLine)
{
    const Document doc = numbered_paragraphs(11);
    const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
    EXPECT_EQ(diff_overview_positions(doc, std::vector{blocks[10], blocks[5], doc.root}),
              (std::vector{0.f, 0.5f, 1.f}));
    EXPECT_EQ(diff_overview_positions(numbered_paragraphs(1), blocks), std::vector{0.f});
}

}  // namespace
}  // namespace quorvel
