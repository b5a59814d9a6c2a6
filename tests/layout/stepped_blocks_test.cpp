#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "layout/glyph_runs.h"
#include "layout/height_hints.h"
#include "layout/stepped_blocks.h"
#include "style/doc_style.h"

namespace quorvel {
namespace {

SteppedBlock block_numbered(std::uint32_t number)
{
    return {.node = number, .measurement = number * 7u + 1u};
}

std::vector<SteppedBlock> read_out(const SteppedBlocks& list)
{
    return {list.begin(), list.end()};
}

// Lists made by seeded pushes, writes in place, stretches taken over from earlier lists and seals hold what
// a plain list made by the same steps holds, by index, in order and visited; and they are told equal to
// another list exactly where the plain lists are, however differently the two were pieced together.
TEST(SteppedBlocks, HoldWhatAPlainListHoldsThroughSeededSteps)
{
    for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t count) {
            return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
        };
        std::vector<SteppedBlocks> lists(1);
        std::vector<std::vector<SteppedBlock>> plain(1);
        std::uint32_t next = 1;
        for (int step = 0; step < 400; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            SteppedBlocks list;
            std::vector<SteppedBlock> model;
            // Each list is made of a few steps, from any list made before it, as a layout is from the last.
            for (int part = static_cast<int>(pick(6)); part >= 0; --part) {
                const std::size_t from = pick(lists.size());
                switch (pick(4)) {
                case 0:
                    list.push_back(block_numbered(next));
                    model.push_back(block_numbered(next));
                    next += 1 + static_cast<std::uint32_t>(pick(3) == 0 ? pick(4) : 0);
                    break;
                case 1:
                    for (SteppedBlock& block : list.extend(pick(5))) {
                        model.push_back(block = block_numbered(next));
                        next += 1 + static_cast<std::uint32_t>(pick(3) == 0 ? pick(4) : 0);
                    }
                    break;
                case 2: {
                    const std::size_t size = plain[from].size();
                    const std::size_t first = size == 0 ? 0 : pick(size);
                    const std::size_t end = first + (size == first ? 0 : pick(size - first + 1));
                    list.append(lists[from], first, end);
                    model.insert(model.end(), plain[from].begin() + static_cast<std::ptrdiff_t>(first),
                                 plain[from].begin() + static_cast<std::ptrdiff_t>(end));
                    break;
                }
                default: list.seal(); break;
                }
            }
            if (pick(2) == 0)
                list.seal();
            ASSERT_EQ(list.size(), model.size());
            ASSERT_EQ(read_out(list), model);
            for (std::size_t index = 0; index < model.size(); ++index)
                ASSERT_EQ(list[index], model[index]) << index;
            std::vector<SteppedBlock> visited;
            list.for_each([&](std::size_t index, const SteppedBlock& block) {
                EXPECT_EQ(index, visited.size());
                visited.push_back(block);
            });
            ASSERT_EQ(visited, model);
            for (std::size_t other = 0; other < lists.size(); ++other)
                ASSERT_EQ(list == lists[other], model == plain[other]) << other;
            lists.push_back(std::move(list));
            plain.push_back(std::move(model));
        }
    }
}

// A long list written afresh, as the first layout of a long thread steps over its messages, one at a time or
// many at once, reads back as it was written, where its blocks follow one another by like steps, as a run's
// holders measured in one pass do, and where they do not; and it is told equal to the same blocks written
// otherwise, and apart from them where one differs.
TEST(SteppedBlocks, ALongListWrittenAfreshReadsBackAsWrittenWhereItsBlocksFollowByLikeStepsOrNot)
{
    for (const std::uint32_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const auto pick = [&](int most) { return std::uniform_int_distribution<int>(0, most)(random); };
        SteppedBlocks list;
        SteppedBlocks alone;
        std::vector<SteppedBlock> model;
        std::uint32_t next = 1;
        // Mostly by one, now and then by a step of a stretch's own, or anywhere, as blocks laid out one by
        // one.
        std::uint32_t step = 1;
        const auto numbered = [&] {
            if (pick(50) == 0)
                step = static_cast<std::uint32_t>(1 + pick(6));
            next += pick(20) == 0 ? static_cast<std::uint32_t>(pick(1000)) : step;
            return SteppedBlock{.node = next, .measurement = pick(30) == 0 ? 0 : next * 7u + 1u};
        };
        while (model.size() < 200'000) {
            if (pick(3) == 0) {
                model.push_back(numbered());
                list.push_back(model.back());
                continue;
            }
            for (SteppedBlock& block : list.extend(static_cast<std::size_t>(pick(300))))
                model.push_back(block = numbered());
        }
        list.seal();
        for (const SteppedBlock& block : model)
            alone.push_back(block);
        ASSERT_EQ(read_out(list), model);
        for (std::size_t index = 0; index < model.size(); index += 1 + static_cast<std::size_t>(pick(50)))
            ASSERT_EQ(list[index], model[index]) << index;
        EXPECT_EQ(list, alone);
        alone.seal();
        EXPECT_EQ(list, alone);
        SteppedBlocks changed;
        const auto at = static_cast<std::size_t>(pick(static_cast<int>(model.size()) - 1));
        changed.append(list, 0, at);
        changed.push_back({.node = model[at].node, .measurement = model[at].measurement + 1});
        changed.append(list, at + 1, model.size());
        EXPECT_NE(changed, list);
        EXPECT_EQ(changed.shared_with(list), model.size() - 1);
    }
}

TEST(SteppedBlocks, AreToldApartByOneBlockInAStretchTheyShare)
{
    SteppedBlocks earlier;
    for (std::uint32_t number = 1; number <= 100; ++number)
        earlier.push_back(block_numbered(number));
    earlier.seal();
    SteppedBlocks shared;
    shared.append(earlier, 0, 100);
    SteppedBlocks changed;
    changed.append(earlier, 0, 50);
    changed.push_back({.node = 51, .measurement = 1});
    changed.append(earlier, 51, 100);
    EXPECT_EQ(shared, earlier);
    EXPECT_NE(changed, earlier);
    EXPECT_NE(changed, shared);
}

/// A long document of sections, each a heading and a paragraph, laid out far below its top.
class SharedSteppedBlocks : public EngineFixture {
protected:
    SharedSteppedBlocks()
    {
        engine.set_style(&style);
        request.height_hints = &hints;
        request.width = 600;
        for (int number = 0; number < 3000; ++number) {
            const NodeId section = add(root, NodeKind::Section);
            headings.push_back(add(section, NodeKind::Heading, "Heading " + std::to_string(number)));
            add(section, NodeKind::Paragraph, "A few words under it.");
        }
    }

    LayoutResult lay_out_at(double top, LayoutResult* earlier)
    {
        request.viewport = {top, top + 500, 100};
        request.earlier = earlier;
        return engine.layout(doc, request);
    }

    DocStyle style;
    HeightHints hints;
    std::vector<NodeId> headings;
};

// After a letter, a layout takes the notes of the sections stepped over from the layout before without
// copying them, and they are those that a layout made afresh notes.
TEST_F(SharedSteppedBlocks, ALetterTakesOverTheNotesOfTheSectionsSteppedOver)
{
    LayoutResult first = lay_out_at(0, nullptr);
    const double top = first.height / 2;
    LayoutResult shown = lay_out_at(top, &first);
    for (int again = 0; again < 2; ++again) {
        LayoutResult before = std::move(shown);
        shown = lay_out_at(top, &before);
    }
    ASSERT_GT(shown.stepped_over.size(), 2000u);

    const auto in_sight = std::ranges::find_if(headings, [&](NodeId id) {
        const std::optional<LayoutBox> found = block_box(shown, id);
        return found && found->y >= top && found->y < top + 500;
    });
    ASSERT_NE(in_sight, headings.end());
    doc.edit(*in_sight).spans.front().text += 'x';
    const LayoutResult next = lay_out_at(top, &shown);

    HeightHints apart = hints;
    request.height_hints = &apart;
    const LayoutResult afresh = lay_out_at(top, nullptr);
    EXPECT_EQ(read_out(next.stepped_over), read_out(afresh.stepped_over));
    EXPECT_EQ(next.stepped_over, afresh.stepped_over);
    EXPECT_GT(next.stepped_over.shared_with(shown.stepped_over), shown.stepped_over.size() * 9 / 10);
}

}  // namespace
}  // namespace quorvel
