#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/text/known_runs.h"

namespace quorvel::flow {
namespace {

/// A long paragraph's runs: pictures with their sources and words, between spaces.
InlineSpans pictures_between_spaces(std::size_t count)
{
    InlineSpans runs;
    for (std::size_t number = 0; number < count; ++number) {
        if (number % 2 == 1) {
            runs.push_back(InlineSpan{.text = " "});
            continue;
        }
        InlineSpan picture{.kind = InlineKind::Image, .text = "p" + std::to_string(number)};
        picture.set_src("pictures/" + std::to_string(number) + ".png");
        runs.push_back(std::move(picture));
    }
    return runs;
}

// An edit writes the runs it changes in place, which makes their chunk anew: the other runs of that chunk
// are copies of those the replay before read, word for word, and are known as those without being compared;
// the runs the edit wrote are not, nor is a run whose every field was written again, equal though it is.
TEST(SharedRuns, TakeTheRunsAnEditCopiedWordForWordAsThoseRead)
{
    constexpr std::size_t kRuns = 6 * kRunsChunk;
    const InlineSpans before = pictures_between_spaces(kRuns);
    struct Case {
        const char* what;
        std::function<void(InlineSpans&)> edit;
        std::size_t head;
        std::size_t tail_from;
        std::ptrdiff_t moved;
    };
    const std::vector<Case> cases{
        {"a letter in a run", [](InlineSpans& runs) { runs[700].text.insert(0, "a"); }, 700, 701, 0},
        {"a letter in the first run", [](InlineSpans& runs) { runs[0].text.insert(0, "a"); }, 0, 1, 0},
        {"a letter in the last run", [](InlineSpans& runs) { runs[kRuns - 1].text.insert(0, "a"); },
         kRuns - 1, kRuns, 0},
        {"a picture given the file of another",
         [](InlineSpans& runs) { runs[1000].set_src(runs[1002].src()); }, 1000, 1001, 0},
        {"a picture whose source is written again",
         [](InlineSpans& runs) { runs[1000].set_src(std::string(runs[1000].src().view())); }, 1000, 1001, 0},
        {"a run put in", [](InlineSpans& runs) { runs.insert(runs.begin() + 900, InlineSpan{.text = "b"}); },
         900, 901, 1},
        // The space before them holds the very words of the space after them, so it is taken as that one.
        {"two runs taken out",
         [](InlineSpans& runs) { runs.erase(runs.begin() + 1100, runs.begin() + 1102); }, 1099, 1099, -2},
        {"letters in two chunks apart",
         [](InlineSpans& runs) {
             runs[100].text.insert(0, "a");
             runs[2000].text.insert(0, "a");
         },
         100, 2001, 0},
    };
    for (const Case& edit : cases) {
        SCOPED_TRACE(edit.what);
        const ReplayedBand kept{.source = before};
        InlineSpans now = before;
        edit.edit(now);
        const Paragraph paragraph{.spans = now, .own_runs = &now};
        const SharedRuns shared = shared_runs(kept, paragraph);
        EXPECT_EQ(shared.head, edit.head);
        EXPECT_EQ(shared.tail_from, edit.tail_from);
        EXPECT_EQ(shared.moved, edit.moved);
        // Every run it holds is the one read there.
        for (std::size_t run = 0; run < shared.head; ++run)
            ASSERT_EQ(now[run], before[run]) << run;
        for (std::size_t run = shared.tail_from; run < now.size(); ++run)
            ASSERT_EQ(now[run],
                      before[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(run) - shared.moved)])
                << run;
    }
}

}  // namespace
}  // namespace quorvel::flow
