#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/caret.h"
#include "editing/span_surgery.h"

namespace quorvel {
namespace {

bool is_void(const InlineSpan& span)
{
    return span.text.empty() && span.href().empty();
}

/// The compaction read through every run: each void run but the caret's goes, and then the caret's own
/// where the caret can enter a plain run beside it.
std::pair<std::vector<InlineSpan>, Caret> compacted_by_reading_all(NodeView node, Caret caret)
{
    std::vector<InlineSpan> runs;
    const std::uint32_t was = caret.span;
    for (std::size_t at = 0; at < node.spans.size(); ++at) {
        if (at == was)
            caret.span = static_cast<std::uint32_t>(runs.size());
        if (at == was || !is_void(node.spans[at]))
            runs.push_back(node.spans[at]);
    }
    const std::uint32_t at = caret.span;
    if (!is_void(runs[at]))
        return {runs, caret};
    if (at + 1 < runs.size() && runs[at + 1].kind == InlineKind::Text)
        caret = {caret.node, at, 0};
    else if (at > 0 && runs[at - 1].kind == InlineKind::Text)
        caret = {caret.node, at - 1, span_length(runs[at - 1])};
    else
        return runs[at] = {}, std::pair{runs, caret};
    runs.erase(runs.begin() + at);
    return {runs, caret};
}

/// A long block whose edits empty runs, and put void ones in, most often near where a chunk of its runs
/// may end.
struct EmptyingWalk {
    std::mt19937 random;
    Node node;

    InlineSpan some_run()
    {
        switch (random() % 5) {
        case 0: return {};
        case 1: return {.kind = InlineKind::Em, .text = "em"};
        case 2: return {.kind = InlineKind::Link, .text = "", .attributes = SpanAttributes{.href = "#a"}};
        case 3: return {.kind = InlineKind::Math, .text = "x"};
        default: return {.text = "word "};
        }
    }
    std::size_t some_place()
    {
        if (random() % 3 == 0)
            return random() % node.spans.size();
        const std::size_t edge = random() % (node.spans.size() / (kRunsChunk / 2) + 1) * (kRunsChunk / 2);
        return std::min(node.spans.size() - 1, edge + random() % 5 - std::min<std::size_t>(edge, 2));
    }

    /// Answers where it edited.
    std::size_t edit()
    {
        const std::size_t at = some_place();
        switch (random() % 4) {
        case 0: node.spans.insert(node.spans.begin() + at, some_run()); break;
        case 1: node.spans.erase(node.spans.begin() + at); break;
        default: node.spans[at].text = ""; break;
        }
        return std::min(at, node.spans.size() - 1);
    }
};

TEST(SpanCompaction, LeavesWhatReadingEveryRunWouldThroughEditsUndoAndRedo)
{
    for (unsigned seed = 1; seed <= 4; ++seed) {
        EmptyingWalk walk{.random = std::mt19937(seed), .node = {}};
        walk.node.id = 1;
        walk.node.kind = NodeKind::Paragraph;
        for (std::size_t run = 0; run < 8 * kRunsChunk; ++run)
            walk.node.spans.push_back(walk.some_run());

        std::vector<Node> states = {walk.node};
        std::size_t state = 0;
        SweptRuns swept;
        for (int step = 0; step < 400; ++step) {
            // Undo and redo bring back states that share chunks with the one compacted last, and a caret
            // moved alone leaves a void run behind it. The caret is most often where an edit emptied a run.
            std::size_t edited = walk.some_place();
            switch (walk.random() % 4) {
            case 0:
                state = walk.random() % states.size();
                walk.node = states[state];
                break;
            case 1: break;
            default:
                for (std::size_t edits = 1 + walk.random() % 2; edits > 0; --edits)
                    edited = walk.edit();
            }
            const std::size_t place = walk.random() % 2 == 0 ? edited : walk.some_place();
            Caret caret{walk.node.id, static_cast<std::uint32_t>(place), 0};
            const auto [runs, expected_caret] = compacted_by_reading_all(walk.node, caret);
            const Node before = walk.node;
            compact_spans(walk.node, caret, swept);

            ASSERT_TRUE(std::ranges::equal(std::as_const(walk.node.spans), runs))
                << "seed " << seed << " step " << step;
            ASSERT_EQ(caret, expected_caret) << "seed " << seed << " step " << step;
            states.resize(state + 1);
            states.push_back(before);
            states.push_back(walk.node);
            state += 2;
        }
    }
}

TEST(SpanCompaction, ALongBlockNotedAsReadIsSweptAsReadingEveryRunWould)
{
    // A block just read is noted as swept only where it holds no void run, so that its first letter reads
    // only the chunk it writes; a void run anywhere, near the caret or chunks away, still goes at that
    // letter.
    constexpr std::size_t kRuns = 6 * kRunsChunk;
    struct Case {
        std::vector<std::size_t> voids;
        std::size_t caret;
        bool noted;
    };
    const std::vector<Case> cases = {
        {{}, 0, true},
        {{}, kRuns - 1, true},
        {{kRuns - 1}, 0, false},
        {{0}, kRuns - 1, false},
        {{3 * kRunsChunk + 7, 5 * kRunsChunk}, kRunsChunk, false},
    };
    for (const Case& each : cases) {
        Document doc;
        doc.root = doc.create(NodeKind::Article);
        const NodeId shorter = doc.create(NodeKind::Paragraph, doc.root);
        doc.append_span(shorter, {.text = "a few words"});
        const NodeId block = doc.create(NodeKind::Paragraph, doc.root);
        for (std::size_t run = 0; run < kRuns; ++run) {
            if (std::ranges::find(each.voids, run) != each.voids.end())
                doc.append_span(block, {.kind = InlineKind::Em, .text = ""});
            else
                doc.append_span(block, {.kind = InlineKind::Math, .text = "x_{" + std::to_string(run) + "}"});
        }
        note_swept_runs(doc);
        EXPECT_EQ(doc.swept_runs.runs.size() == kRuns, each.noted) << "caret " << each.caret;

        Caret caret{block, static_cast<std::uint32_t>(each.caret), 0};
        const auto [runs, expected_caret] = compacted_by_reading_all(doc.get(block), caret);
        compact_spans(doc.edit(block), caret, doc.swept_runs);
        EXPECT_TRUE(std::ranges::equal(doc.get(block).spans, runs)) << "caret " << each.caret;
        EXPECT_EQ(caret, expected_caret);
    }
}

}  // namespace
}  // namespace quorvel
