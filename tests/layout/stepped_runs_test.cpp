#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/text_queries.h"
#include "layout/caret_geometry.h"
#include "run_placing.h"
#include "seeded_steps.h"
#include "support/heap_figures.h"

namespace quorvel {
namespace {

using enum NodeKind;

/// A layout that steps over the blocks of a long flow in runs, on hints kept from layout to layout, must
/// place what a full layout of the same document places, after edits, undo, and changes of width and place.
class SteppedRuns : public SeededSteps {
protected:
    SteppedRuns()
    {
        for (int block = 0; block < 300; ++block)
            add_block(block);
    }

    static constexpr int kFloatedPicture = 150;

    NodeId make_block(int number)
    {
        const std::array kinds{Heading,   Paragraph, Paragraph, List,    Quote,
                               CodeBlock, CodeBlock, Paragraph, Metadata};
        // Blocks that hold others, as small tables, sections, figures and notes, among those that hold text.
        const std::array holding{Heading,   Paragraph, Table,     Paragraph, List,     Section, Quote,
                                 CodeBlock, Figure,    CodeBlock, Paragraph, Footnote, Metadata};
        const auto index = static_cast<std::size_t>(number);
        // Or paragraphs each followed by the note it refers to, as a file of many notes reads: blocks of two
        // kinds in turn, one of which holds another.
        const NodeKind kind = number == kFloatedPicture ? Image
                              : in_sections             ? Section
                              : in_turns                ? (index % 2 == 0 ? Paragraph : Footnote)
                              : with_holders            ? holding[index % holding.size()]
                                                        : kinds[index % kinds.size()];
        const NodeId block = doc.create(kind);
        const std::string name = std::to_string(number);
        if (kind == Image) {
            // A picture beside which the blocks that follow are set, however far it is out of sight.
            doc.edit(block).set_float_side("right");
        } else if (kind == List) {
            add(block, ListItem, "An item of a few words");
            add(block, ListItem, "Another item");
        } else if (kind == Table) {
            for (int row = 0; row < 1 + number % 2; ++row) {
                const NodeId cells = add(block, Row);
                add(cells, Cell, words(1 + number % 5));
                add(cells, Cell, "c" + name);
            }
        } else if (kind == Section) {
            add(block, Heading, "Heading " + name);
            // Among sections of a heading and its prose, now and then one of a heading alone, or of more.
            if (!in_sections || number % 101 != 50)
                add(block, Paragraph, words(2 + number % 17));
            if (in_sections && number % 101 == 80)
                add(block, Quote, words(3));
        } else if (kind == Figure) {
            add(block, Caption, "Caption " + name);
        } else if (kind == Footnote) {
            doc.edit(block).set_label("n" + name);
            add(block, Paragraph, words(1 + number % 11));
        } else {
            doc.append_text(block, words(2 + number % 23));
        }
        return block;
    }

    void add_block(int number) { doc.add_child(root, make_block(number)); }

    /// Makes the flow anew of blocks among which some hold others, of paragraphs and notes in turn, or of
    /// sections.
    void make_with_holders(bool notes_in_turn = false, bool sections = false)
    {
        with_holders = true;
        in_turns = notes_in_turn;
        in_sections = sections;
        while (!doc.get(root).children.empty())
            doc.detach(doc.get(root).children.back());
        for (int block = 0; block < 300; ++block)
            add_block(block);
    }

    bool with_holders = false;
    bool in_turns = false;
    bool in_sections = false;

    /// Lays out the top of the flow and then far below it, where the flow is stepped over in runs.
    LayoutResult far_below_the_top()
    {
        request.viewport = {0, 500, 100};
        engine.layout(doc, request);
        request.viewport = {30000, 30500, 100};
        return engine.layout(doc, request);
    }

    static std::string words(int count)
    {
        std::string text;
        for (int word = 0; word < count; ++word)
            text += word == 0 ? "Some" : " words";
        return text;
    }

    NodeId random_block() { return doc.get(root).children[pick(doc.get(root).children.size())]; }

    NodeId random_run_start()
    {
        std::vector<NodeId> starts;
        for (const NodeId id : doc.get(root).children)
            if (hints.run(id) && id != doc.get(root).children.front())
                starts.push_back(id);
        return starts.empty() ? random_block() : starts[pick(starts.size())];
    }

    void step() override
    {
        switch (pick(10)) {
        case 0:
        case 1: {
            before_edit();
            const std::vector<NodeId> nodes = text_nodes(doc, root);
            Node& node = doc.edit(nodes[pick(nodes.size())]);
            SpanText& text = node.spans[pick(node.spans.size())].text;
            // Enough letters to take a line more, now and then.
            text.insert(pick(text.size() + 1), pick(3) == 0 ? std::string(40, 'x') : "x");
            break;
        }
        case 2:
            before_edit();
            doc.insert_child(root, pick(doc.get(root).children.size() + 1),
                             make_block(static_cast<int>(pick(64))));
            break;
        case 3:
            before_edit();
            doc.detach(random_block());
            break;
        case 4: {
            // A block's kind changes the spacing of the one before it, also where that one ends a run.
            before_edit();
            NodeId changed = pick(2) == 0 ? random_block() : random_run_start();
            // Inside a section, the prose after its heading.
            if (in_sections && doc.get(changed).children.size() > 1)
                changed = doc.get(changed).children.back();
            Node& node = doc.edit(changed);
            if (node.kind == Paragraph || node.kind == Metadata)
                node.kind = node.kind == Paragraph ? Metadata : Paragraph;
            break;
        }
        case 5: undo(); break;
        case 6: pick_width(); break;
        default: top = std::floor(static_cast<double>(pick(1000)) / 1000.0 * height); break;
        }
    }

    /// Code blocks that follow one another join in a document of plain lines.
    void begin_seed(std::uint32_t seed) override { doc.plain_lines = seed % 2 == 0; }

    void check(int number) override
    {
        const auto [kept, expected] = lay_out_kept_and_whole();

        std::multimap<NodeId, LayoutBox> boxes;
        for (const LayoutBox& box : expected.boxes)
            boxes.emplace(box.node, box);
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.01; };
        ASSERT_TRUE(near(kept.height, expected.height)) << "step " << number;
        for (const LayoutBox& box : kept.boxes) {
            const auto [first, last] = boxes.equal_range(box.node);
            const bool found = std::any_of(first, last, [&](const auto& entry) {
                const LayoutBox& other = entry.second;
                return near(box.x, other.x) && near(box.y, other.y) && near(box.w, other.w) &&
                       near(box.h, other.h);
            });
            // A block of a kind that records no box of its own is stepped over on the room it took.
            ASSERT_TRUE(found || first == last)
                << "step " << number << ", node " << box.node << " at " << box.y;
        }
        std::map<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t>, const PositionedGlyph*> glyphs;
        for (const PositionedGlyph& glyph : expected.glyphs)
            if (glyph.y >= kept.band_top - 100 && glyph.y <= kept.band_bottom + 100)
                glyphs.try_emplace({glyph.node, glyph.span, glyph.offset}, &glyph);
        for (const PositionedGlyph& glyph : kept.glyphs) {
            const auto found = glyphs.find({glyph.node, glyph.span, glyph.offset});
            if (glyph.node == 0 || found == glyphs.end())
                continue;
            ASSERT_TRUE(near(glyph.x, found->second->x) && near(glyph.y, found->second->y))
                << "step " << number << ", node " << glyph.node << ", offset " << glyph.offset;
        }
    }
};

TEST_F(SteppedRuns, PlaceWhatAFullLayoutDoesAfterEveryChange)
{
    run_seeds(50);
}

TEST_F(SteppedRuns, OfBlocksThatHoldOthersPlaceWhatAFullLayoutDoesAfterEveryChange)
{
    make_with_holders();
    run_seeds(50);
}

TEST_F(SteppedRuns, OfParagraphsAndTheirNotesInTurnPlaceWhatAFullLayoutDoesAfterEveryChange)
{
    make_with_holders(true);
    // Their runs keep their blocks by two steps in turn, and stand for their hints.
    far_below_the_top();
    std::size_t standing_in_turns = 0;
    for (const NodeId id : doc.get(root).children)
        if (const HeightHints::Run* run = hints.run(id);
            run && run->can_stand() && run->ids.follow() && run->ids.size() > 2 &&
            run->ids[1] - run->ids[0] != run->ids[2] - run->ids[1])
            ++standing_in_turns;
    EXPECT_GT(standing_in_turns, 2u);
    run_seeds(50);
}

TEST_F(SteppedRuns, OfSectionsAndTheBlocksInsideThemPlaceWhatAFullLayoutDoesAfterEveryChange)
{
    make_with_holders(false, true);
    // The heading and the prose of each section out of sight keep no hints of their own: runs stand for them.
    far_below_the_top();
    std::size_t held = 0;
    for (const NodeId section : doc.get(root).children)
        for (const NodeId inside : doc.get(section).children)
            if (const std::optional<HeightHints::Hint> hint = hints.known(inside);
                hint && hint->run != kNoNode)
                if (const HeightHints::Run* run = hints.run(hint->run); run && run->can_stand())
                    ++held;
    EXPECT_GT(held, 100u);
    // The runs of sections list none of them as holders, which every one of them is.
    std::size_t all_holders = 0;
    for (const NodeId section : doc.get(root).children)
        if (const HeightHints::Run* run = hints.run(section); run && run->all_hold) {
            EXPECT_TRUE(run->holders.empty());
            EXPECT_EQ(run->holder_count(), run->ids.size());
            ++all_holders;
        }
    EXPECT_GT(all_holders, 2u);
    run_seeds(50);
}

/// One long list, whose items share the width of their markers: items made and joined as Enter and Backspace
/// make and join them, letters, and numbers, tasks and nested lists that widen the markers or give every
/// item room for a fold arrow.
class ItemsOfALongList : public SteppedRuns {
protected:
    ItemsOfALongList()
    {
        while (!doc.get(root).children.empty())
            doc.detach(doc.get(root).children.back());
        list = add(root, List);
        for (int item = 0; item < 400; ++item)
            add(list, ListItem, words(2 + item % 23));
    }

    /// Half the seeds number their items, whose markers then take the width of the largest number.
    void begin_seed(std::uint32_t seed) override
    {
        int number = 0;
        for (const NodeId item : doc.get(list).children)
            doc.edit(item).level = seed % 2 == 0 ? ++number : 0;
    }

    NodeId random_item() { return doc.get(list).children[pick(doc.get(list).children.size())]; }

    void step() override
    {
        const std::size_t items = doc.get(list).children.size();
        switch (pick(12)) {
        case 0:
        case 1:
        case 2: {
            // Enter in an item's text: the rest of it goes on in a new item after it.
            before_edit();
            const std::size_t place = pick(items);
            const NodeId item = doc.get(list).children[place];
            SpanText& text = doc.edit(item).spans.front().text;
            const std::size_t cut = pick(text.size() + 1);
            const std::string rest(text.view().substr(cut));
            text.erase(cut, text.size() - cut);
            const NodeId made = doc.create(ListItem);
            doc.append_text(made, rest);
            doc.insert_child(list, place + 1, made);
            break;
        }
        case 3:
        case 4: {
            // Backspace at an item's start: its text joins the item before it.
            const std::size_t place = pick(items);
            if (place == 0)
                break;
            before_edit();
            const NodeIdsView children = doc.get(list).children;
            const NodeId joined = children[place];
            const NodeId before = children[place - 1];
            const std::string text(doc.get(joined).spans.front().text.view());
            doc.edit(before).spans.front().text.append(text);
            doc.detach(joined);
            break;
        }
        case 5: {
            before_edit();
            SpanText& text = doc.edit(random_item()).spans.front().text;
            text.insert(pick(text.size() + 1), pick(3) == 0 ? std::string(40, 'x') : "x");
            break;
        }
        case 6:
            // A number wide enough to widen every item's marker, or none.
            before_edit();
            doc.edit(random_item()).level = static_cast<int>(pick(2) == 0 ? 1000 + pick(9000) : pick(400));
            break;
        case 7: {
            // A task box, and a nested list that lets its item fold: the two give every item arrow room.
            before_edit();
            const NodeId item = random_item();
            if (pick(2) == 0)
                doc.edit(item).set_label(pick(2) == 0 ? kOpenTask : "");
            else if (doc.get(item).children.empty())
                add(add(item, List), ListItem, "inner");
            else
                doc.detach(doc.get(item).children.front());
            break;
        }
        case 8: undo(); break;
        case 9: pick_width(); break;
        default: top = std::floor(static_cast<double>(pick(1000)) / 1000.0 * height); break;
        }
    }

    NodeId list = kNoNode;
};

TEST_F(ItemsOfALongList, PlaceWhatAFullLayoutDoesAfterItemsMadeJoinedAndMarkedAnew)
{
    run_seeds(80);
}

TEST_F(ItemsOfALongList, KeepTheHintsOfTheOtherItemsThroughAnItemMadeOrJoined)
{
    // The list is measured whole, and then a view at its top steps over the rest on their hints.
    request.viewport = {};
    engine.layout(doc, request);
    request.viewport = {0, 500, 100};
    engine.layout(doc, request);
    // An item made by Enter near the top, and then joined again, changes no marker: the items below the band
    // are stepped over in runs on the hints they had, rather than laid out anew.
    const auto runs_stepped = [&](const auto& edit) {
        const std::size_t before = engine.work().runs_stepped;
        edit();
        engine.layout(doc, request);
        return engine.work().runs_stepped - before;
    };
    const NodeId made = doc.create(ListItem);
    doc.append_text(made, "made");
    EXPECT_GT(runs_stepped([&] { doc.insert_child(list, 3, made); }), 4u);
    EXPECT_GT(runs_stepped([&] { doc.detach(made); }), 4u);
}

TEST_F(SteppedRuns, AreKeptForTheBlocksOutOfSight)
{
    request.viewport = {0, 500, 100};
    engine.layout(doc, request);
    request.viewport = {30000, 30500, 100};
    const LayoutResult far = engine.layout(doc, request);
    ASSERT_TRUE(far.partial);
    // The top of the flow was laid out, and then stepped over, in runs, but for the blocks beside the double.
    const NodeIdsView blocks = doc.get(root).children;
    EXPECT_GT(std::ranges::count_if(blocks, [&](NodeId block) { return hints.run(block) != nullptr; }), 2);
    EXPECT_FALSE(far.boxes.runs().empty());
    const LayoutResult again = engine.layout(doc, request);
    EXPECT_EQ(again.boxes, far.boxes);
    // Of the blocks stepped over, only those that hold others are noted, whose insides have no boxes.
    ASSERT_FALSE(far.stepped_over.empty());
    for (const SteppedBlock& block : far.stepped_over)
        EXPECT_FALSE(doc.get(block.node).children.empty()) << block.node;
    const auto noted = [&](NodeId id) {
        return std::ranges::any_of(far.stepped_over,
                                   [&](const SteppedBlock& block) { return block.node == id; });
    };
    EXPECT_TRUE(std::ranges::any_of(
        blocks, [&](NodeId block) { return doc.get(block).kind == List && noted(block); }));
}

TEST_F(SteppedRuns, ThatFittedAreLookedAtAgainOnceABlockBesideThemChanges)
{
    // Laid out twice in one state of the document, the runs have fitted there.
    far_below_the_top();
    engine.layout(doc, request);
    // A run's first block turns to one that changes the spacing of the block before, which ends another run.
    const NodeIdsView blocks = doc.get(root).children;
    const auto changed = std::ranges::find_if(blocks.begin() + 1, blocks.end(), [&](NodeId block) {
        return hints.run(block) && doc.get(block).kind == Paragraph;
    });
    ASSERT_NE(changed, blocks.end());
    doc.edit(*changed).kind = Metadata;
    top = 30000;
    check(0);
}

TEST_F(SteppedRuns, ThatFittedAreLookedAtAgainOnceTheirFlowChangesThoughItKeepsItsLength)
{
    // A block goes into the middle of a run in one edit that also takes one out far below it, or moves
    // one there from far below, so that the flow is as long as before and the run starts where it did.
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "a block moved into the run" : "a block put in and another taken out");
        far_below_the_top();
        engine.layout(doc, request);
        const NodeIds blocks(doc.get(root).children);
        const auto start = std::ranges::find_if(blocks.begin() + 1, blocks.end(),
                                                [&](NodeId block) { return hints.run(block) != nullptr; });
        ASSERT_NE(start, blocks.end());
        const std::size_t inside = static_cast<std::size_t>(start - blocks.begin()) + 2;
        const NodeId last = blocks.back();
        doc.detach(last);
        doc.insert_child(root, inside, moved ? last : make_block(1));
        top = 30000;
        check(0);
    }
}

TEST_F(SteppedRuns, ALayoutInTheRoomOfOneRecycledIsTheOneMadeAfresh)
{
    LayoutResult spent = far_below_the_top();
    const LayoutResult afresh = engine.layout(doc, request);
    ASSERT_FALSE(spent.stepped_over.empty());
    engine.recycle(std::move(spent));
    const LayoutResult recycled = engine.layout(doc, request);
    EXPECT_EQ(recycled.boxes, afresh.boxes);
    EXPECT_EQ(recycled.boxes.runs().size(), afresh.boxes.runs().size());
    EXPECT_EQ(recycled.stepped_over.size(), afresh.stepped_over.size());
}

TEST_F(SteppedRuns, ALayoutAfterTheViewsLastHoldsItsBoxesInThatOnesRoom)
{
    // As a view lays out again and again, its last layout is recycled once the new one is made.
    LayoutResult shown = far_below_the_top();
    const LayoutResult afresh = engine.layout(doc, request);
    ASSERT_EQ(afresh.boxes, shown.boxes);
    for (int round = 0; round < 3; ++round) {
        const std::size_t room = shown.boxes.capacity();
        request.earlier = &shown;
        LayoutResult next = engine.layout(doc, request);
        EXPECT_EQ(next.boxes, afresh.boxes);
        // The boxes are held once: the earlier layout's room went to the new one, and no spare room beside.
        EXPECT_EQ(shown.boxes.capacity(), 0u);
        EXPECT_EQ(next.boxes.capacity(), room);
        engine.recycle(std::exchange(shown, std::move(next)));
    }
}

TEST_F(SteppedRuns, ThatLieWhereTheyLayKeepTheirStampsAndTheBoxesOfTheLayoutBefore)
{
    LayoutResult shown = far_below_the_top();
    const std::vector<BoxRun> runs(shown.boxes.runs().begin(), shown.boxes.runs().end());
    ASSERT_GT(runs.size(), 2u);
    ASSERT_TRUE(std::ranges::none_of(runs, [](const BoxRun& run) { return run.stamp == 0; }));
    request.earlier = &shown;
    LayoutResult next = engine.layout(doc, request);
    // The same runs from the same places: their stamps vouch that their boxes are those of the layout before.
    const auto same_run = [](const BoxRun& a, const BoxRun& b) {
        return a.first == b.first && a.end == b.end && a.stamp == b.stamp;
    };
    EXPECT_TRUE(std::ranges::equal(next.boxes.runs(), runs, same_run));

    // Written in another room than that of the view's last layout, the same runs from the same places keep
    // the stamps that they have there.
    LayoutResult larger;
    larger.boxes.reserve(2 * next.boxes.capacity());
    engine.recycle(std::move(larger));
    request.earlier = &next;
    const LayoutResult elsewhere = engine.layout(doc, request);
    EXPECT_FALSE(next.boxes.empty());
    EXPECT_TRUE(std::ranges::equal(elsewhere.boxes.runs(), runs, same_run));

    request.earlier = nullptr;
    const LayoutResult afresh = engine.layout(doc, request);
    EXPECT_EQ(next.boxes, afresh.boxes);
    EXPECT_EQ(elsewhere.boxes, afresh.boxes);
}

TEST_F(SteppedRuns, LaidOutAfterAnEditInTheRoomOfTheLayoutBeforeAreThoseMadeAfresh)
{
    // In the middle of a flow of about 19000 pixels.
    top = 9000;
    request.viewport = {0, 500, 100};
    engine.layout(doc, request);
    request.viewport = {top, top + 500, 100};
    LayoutResult shown = engine.layout(doc, request);
    const NodeIdsView blocks = doc.get(root).children;
    const auto paragraph_at = [&](double from, double to) {
        for (const LayoutBox& box : shown.boxes)
            if (box.y >= from && box.y < to && doc.has(box.node) && doc.get(box.node).kind == Paragraph &&
                doc.get(box.node).parent == root)
                return box.node;
        return kNoNode;
    };
    const auto type_into = [&](NodeId block, std::size_t letters) {
        ASSERT_NE(block, kNoNode);
        doc.edit(block).spans.front().text.append(letters, 'x');
    };
    NodeId split_off = kNoNode;
    struct Edit {
        const char* name;
        std::function<void()> apply;
        bool moves_none_below;  ///< Whether the runs below the band lie where they did, to be taken over.
    };
    const std::vector<Edit> edits = {
        {"a letter in sight", [&] { type_into(paragraph_at(top, top + 500), 1); }, true},
        {"a line wrapped in sight", [&] { type_into(paragraph_at(top, top + 500), 60); }, false},
        {"a paragraph split in sight",
         [&] {
             const NodeId block = paragraph_at(top, top + 500);
             ASSERT_NE(block, kNoNode);
             split_off = doc.create(Paragraph);
             doc.append_text(split_off, "The second half");
             const auto at = std::ranges::find(blocks, block) - blocks.begin();
             doc.insert_child(root, static_cast<std::size_t>(at + 1), split_off);
         },
         false},
        {"the paragraph joined again", [&] { doc.detach(split_off); }, false},
        {"a letter above the band", [&] { type_into(paragraph_at(1000, 2000), 1); }, true},
        {"a line wrapped above the band", [&] { type_into(paragraph_at(1000, 2000), 60); }, false},
        {"a letter in a run stepped over below", [&] { type_into(paragraph_at(14000, 16000), 1); }, true},
        {"a letter at the end", [&] { type_into(paragraph_at(shown.height - 3000, shown.height), 1); }, true},
        {"nothing", [] {}, true},
    };
    const auto stamps_of = [](const LayoutResult& layout) {
        std::set<std::uint64_t> stamps;
        for (const BoxRun& run : layout.boxes.runs())
            stamps.insert(run.stamp);
        return stamps;
    };
    for (const Edit& edit : edits) {
        edit.apply();
        ASSERT_FALSE(HasFatalFailure()) << edit.name;
        // The layouts to compare with are made on a copy of the view's hints, which they leave as they were.
        HeightHints apart = hints;
        // The layout after the edit is written in the room of the one before, which it takes.
        const std::set<std::uint64_t> before = stamps_of(shown);
        request.viewport = {top, top + 500, 100};
        request.earlier = &shown;
        LayoutResult next = engine.layout(doc, request);
        request.earlier = nullptr;
        request.height_hints = &apart;
        const LayoutResult afresh = engine.layout(doc, request);
        EXPECT_EQ(next.boxes, afresh.boxes) << edit.name;
        EXPECT_EQ(next.stepped_over.size(), afresh.stepped_over.size()) << edit.name;
        EXPECT_EQ(next.height, afresh.height) << edit.name;
        // What lies level with the pointer is found in the boxes taken over as in those written.
        for (double y = 0; y < afresh.height; y += 997) {
            const std::size_t found = next.boxes.next_that_may_reach(0, next.boxes.size(), y, y + 1);
            const std::size_t expected = afresh.boxes.next_that_may_reach(0, afresh.boxes.size(), y, y + 1);
            EXPECT_LE(found, expected) << edit.name << " at " << y;
        }
        // Runs that lie where they did below the band keep the boxes, and the stamps, of the layout before.
        const auto kept_below = std::ranges::count_if(next.boxes.runs(), [&](const BoxRun& run) {
            return before.contains(run.stamp) && next.boxes[run.first].y > top + 500;
        });
        EXPECT_EQ(kept_below > 0, edit.moves_none_below) << edit.name;
        engine.recycle(std::exchange(shown, std::move(next)));
        check(0);
        request.height_hints = &hints;
        ASSERT_FALSE(HasFatalFailure()) << edit.name;
    }
}

/// Checks each box that `boxes` holds as taken over unmoved from the boxes `before`, which stood as
/// `standing` when it was written after them: it reads as it did there, and is its node's first box where
/// it was. Answers how many there were.
std::size_t expect_unmoved_as_before(std::span<const LayoutBox> before, LayoutBoxes::Standing standing,
                                     const LayoutBoxes& boxes, std::string_view edit)
{
    if (boxes.written_after() != standing)
        return 0;
    const auto first_boxes = [](const auto& list) {
        std::unordered_map<NodeId, std::size_t> first;
        std::size_t index = 0;
        for (const LayoutBox& box : list)
            first.try_emplace(box.node, index++);
        return first;
    };
    const std::unordered_map<NodeId, std::size_t> first_before = first_boxes(before);
    const std::unordered_map<NodeId, std::size_t> first_now = first_boxes(boxes);
    std::size_t unmoved = 0;
    for (std::size_t index = 0; index < boxes.size(); ++index) {
        if (!boxes.unmoved(index))
            continue;
        ++unmoved;
        if (index >= before.size()) {
            ADD_FAILURE() << edit << ", box " << index << " past those before";
            continue;
        }
        const LayoutBox box = boxes[index];
        EXPECT_EQ(box, before[index]) << edit << ", box " << index;
        EXPECT_EQ(first_before.at(before[index].node) == index, first_now.at(box.node) == index)
            << edit << ", box " << index;
    }
    return unmoved;
}

/// A flow laid out after each edit in the room of the layout before, as a view lays it out, beside the same
/// flow laid out afresh on a copy of the hints.
class KeptAndAfresh : public EngineFixture {
protected:
    struct Laid {
        LayoutResult next;
        LayoutResult afresh;
        std::size_t stepped_one_at_a_time = 0;
    };

    /// Lays the flow out both ways and compares their boxes and heights.
    Laid lay_out_kept_and_afresh(std::string_view edit)
    {
        HeightHints apart = hints;
        const std::size_t stepped = engine.work().runs_stepped;
        const LayoutBoxes::Standing standing = shown.boxes.standing();
        const std::vector<LayoutBox> before(shown.boxes.begin(), shown.boxes.end());
        request.earlier = &shown;
        Laid laid{.next = engine.layout(doc, request)};
        unmoved_boxes += expect_unmoved_as_before(before, standing, laid.next.boxes, edit);
        laid.stepped_one_at_a_time = engine.work().runs_stepped - stepped;
        runs_placed_as_hints += expect_runs_placed_as_their_hints(laid.next.boxes, hints, edit);
        request.earlier = nullptr;
        request.height_hints = &apart;
        laid.afresh = engine.layout(doc, request);
        runs_placed_as_hints += expect_runs_placed_as_their_hints(laid.afresh.boxes, apart, edit);
        request.height_hints = &hints;
        EXPECT_EQ(laid.next.boxes, laid.afresh.boxes) << edit;
        EXPECT_EQ(laid.next.height, laid.afresh.height) << edit;
        expect_found_as_walked(laid.next.boxes, doc.next_id(), edit);
        return laid;
    }

    /// Keeps the layout laid out in the room of the one before as the one shown.
    void show(LayoutResult next) { engine.recycle(std::exchange(shown, std::move(next))); }

    /// The text blocks whose boxes lie in the band from `top`.
    std::vector<NodeId> in_band(double top) const
    {
        std::vector<NodeId> found;
        for (const LayoutBox& box : shown.boxes)
            if (box.y >= top && box.y + box.h <= top + 500 && doc.has(box.node) &&
                !doc.get(box.node).spans.empty())
                found.push_back(box.node);
        return found;
    }

    HeightHints hints;
    LayoutResult shown;
    /// How many runs the layouts compared held that were checked against their hints.
    std::size_t runs_placed_as_hints = 0;
    /// How many boxes the layouts compared took over unmoved, each checked against the layout before.
    std::size_t unmoved_boxes = 0;
};

/// The same, where the blocks that each layout notes stepped over are compared too.
class KeptAndAfreshNoted : public KeptAndAfresh {
protected:
    /// Lays the flow out in the room of the layout before and afresh, on a copy of the hints, compares the
    /// boxes and the blocks noted stepped over, and shows the one kept; answers the runs stepped over one at
    /// a time.
    std::size_t expect_as_laid_out_afresh(const std::string& edit)
    {
        auto [next, afresh, stepped_one_at_a_time] = lay_out_kept_and_afresh(edit);
        const auto noted = [](const LayoutResult& layout) {
            std::vector<std::pair<NodeId, std::uint64_t>> blocks;
            for (const SteppedBlock& block : layout.stepped_over)
                blocks.emplace_back(block.node, block.measurement);
            return blocks;
        };
        EXPECT_EQ(noted(next), noted(afresh)) << edit;
        show(std::move(next));
        return stepped_one_at_a_time;
    }
};

/// A long flow of short paragraphs, as a reader makes them, laid out at its top after each edit in the room
/// of the layout before, as a view lays it out.
class ShortParagraphs : public KeptAndAfresh {
protected:
    ShortParagraphs()
    {
        request.height_hints = &hints;
        request.width = 640;
        request.viewport = {0, 500, 100};
        for (int number = 0; number < 20'000; ++number)
            add(root, Paragraph, "w" + std::to_string(1'000'000 + number) + " abc de");
    }

    NodeId block(std::size_t index) const { return doc.get(root).children[index]; }

    /// The first block whose box begins below the band.
    std::size_t first_below_band() const
    {
        const NodeIdsView blocks = doc.get(root).children;
        for (std::size_t index = 0; index < blocks.size(); ++index)
            if (const LayoutBox box = shown.boxes[index]; box.node == blocks[index] && box.y > 600)
                return index;
        return blocks.size();
    }

    /// Lays the flow out in the room of the layout before and afresh, on a copy of the hints, and compares
    /// the two; answers the runs stepped over one at a time.
    std::size_t expect_as_laid_out_afresh(std::string_view edit)
    {
        auto [next, afresh, stepped_one_at_a_time] = lay_out_kept_and_afresh(edit);
        EXPECT_EQ(next.stepped_over.size(), afresh.stepped_over.size()) << edit;
        for (double y = 0; y < afresh.height; y += 4999) {
            EXPECT_LE(next.boxes.next_that_may_reach(0, next.boxes.size(), y, y + 1),
                      afresh.boxes.next_that_may_reach(0, afresh.boxes.size(), y, y + 1))
                << edit << " at " << y;
        }
        show(std::move(next));
        return stepped_one_at_a_time;
    }

    struct Edit {
        std::string_view edit;
        std::function<void()> apply;
        /// Whether the layout before stepped over every run out of the band on this side, as this one then
        /// may at once, without a look at any of them.
        bool steps_over_none;
    };

    void follow(std::span<const Edit> edits, bool estimated)
    {
        for (const auto& [edit, apply, steps_over_none] : edits) {
            apply();
            const std::size_t stepped = expect_as_laid_out_afresh(edit);
            if (steps_over_none) {
                EXPECT_LT(stepped, 4u) << edit << (estimated ? ", estimated" : "");
            }
        }
    }
};

TEST_F(ShortParagraphs, TakeOverTheRunsBelowALetterThatMovesNoneOfThemAtOnceAndPlaceTheRestAsAfresh)
{
    for (const bool estimated : {false, true}) {
        request.estimate_unmeasured = estimated;
        hints.clear();
        // The second layout keeps the runs that the first measured.
        engine.layout(doc, request);
        shown = engine.layout(doc, request);
        const std::size_t runs = shown.boxes.runs().size();
        ASSERT_GT(runs, 500u);
        const auto type_into = [&](NodeId id, std::string_view letters) {
            doc.edit(id).spans.front().text.insert(0, letters);
        };
        const std::size_t below = first_below_band();
        const Edit edits[] = {
            {"a letter at the start", [&] { type_into(block(0), "x"); }, true},
            {"another", [&] { type_into(block(0), "y"); }, true},
            {"nothing", [] {}, true},
            {"a line more at the start", [&] { type_into(block(0), std::string(90, 'z')); }, false},
            {"a letter after it", [&] { type_into(block(0), "x"); }, true},
            {"the line taken back", [&] { doc.edit(block(0)).spans.front().text.erase(0, 91); }, false},
            {"a letter in a run far below", [&] { type_into(block(15'000), "x"); }, false},
            // The block laid out there recorded boxes of its own, which the runs that follow did not.
            {"a letter at the start after it", [&] { type_into(block(0), "x"); }, false},
            {"another after it", [&] { type_into(block(0), "x"); }, true},
            {"a letter in the last block in the band", [&] { type_into(block(below - 1), "x"); }, false},
            {"a letter in the first block below it", [&] { type_into(block(below), "x"); }, false},
            {"a block before the runs below made a heading",
             [&] { doc.edit(block(below - 1)).kind = NodeKind::Heading; }, false},
            {"a paragraph put in far below",
             [&] { doc.insert_child(root, 12'000, doc.create(NodeKind::Paragraph)); }, false},
            {"a letter at the start at last", [&] { type_into(block(0), "x"); }, false},
            {"and another", [&] { type_into(block(0), "x"); }, true},
        };
        follow(edits, estimated);
    }
    // Most boxes of most of those layouts were taken over where they were.
    EXPECT_GT(unmoved_boxes, 10 * 20'000u);
}

// Carets placed by their blocks' boxes in a layout keep their places in the next where it took those boxes
// over as they were, and stand where carets looked for afresh do after letters, lines more and fewer, a
// paragraph put in and carets that now lie in other blocks.
TEST_F(ShortParagraphs, KeepTheCaretsOfBoxesTakenOverAsTheyWereWhereCaretsLookedForAfreshStand)
{
    shown = engine.layout(doc, request);
    std::mt19937 random(87);
    std::vector<Caret> carets;
    for (int each = 0; each < 60; ++each)
        carets.push_back({block(static_cast<std::size_t>(each) * 300 + random() % 300), 0, 0});
    const auto nodes_of = [](const std::vector<Caret>& of) {
        std::vector<NodeId> nodes;
        for (const Caret& caret : of)
            nodes.push_back(caret.node);
        return nodes;
    };
    std::vector<std::size_t> boxes;
    std::vector<CaretScreenPos> placed = caret_screen_positions(shown, carets, 0, 1, &boxes);
    std::vector<NodeId> placed_in = nodes_of(carets);
    std::size_t kept = 0;
    for (int step = 0; step < 40; ++step) {
        const NodeId edited = block(random() % 2 ? random() % 40 : random() % 20'000);
        switch (random() % 5) {
        case 0: doc.edit(edited).spans.front().text.insert(0, std::string(90, 'z')); break;
        case 1: doc.insert_child(root, random() % 20'000, doc.create(NodeKind::Paragraph)); break;
        case 2:
            // Some carets now lie in other blocks.
            for (std::size_t each = random() % 4; each < carets.size(); each += 4)
                carets[each].node = doc.get(root).children[random() % 20'000];
            [[fallthrough]];
        default: doc.edit(edited).spans.front().text.insert(0, "x"); break;
        }
        const LayoutBoxes::Standing standing = shown.boxes.standing();
        const CaretsPlaced before{standing, 0, 1, placed_in, placed};
        expect_as_laid_out_afresh("step " + std::to_string(step));
        std::vector<std::size_t> found_boxes(carets.size(), SIZE_MAX);
        const std::vector<CaretScreenPos> found = caret_screen_positions(shown, carets, 0, 1, &found_boxes);
        const std::vector<std::size_t> hints = boxes;
        placed = caret_screen_positions(shown, carets, 0, 1, &boxes, &before);
        for (std::size_t each = 0; each < carets.size(); ++each) {
            EXPECT_TRUE(placed[each].valid == found[each].valid && placed[each].x == found[each].x &&
                        placed[each].y == found[each].y)
                << "step " << step << ", caret " << each;
            EXPECT_EQ(boxes[each], found_boxes[each]) << "step " << step << ", caret " << each;
            if (shown.boxes.written_after() == standing && hints[each] != SIZE_MAX &&
                shown.boxes.unmoved(hints[each]) && placed_in[each] == carets[each].node)
                ++kept;
        }
        placed_in = nodes_of(carets);
        if (HasFailure())
            return;
    }
    EXPECT_GT(kept, 10 * 60u);
}

TEST_F(ShortParagraphs, PlaceTheRunsThatALineMoreMovedWhereTheyNowLieInTheBoxesKeptForThem)
{
    for (const bool estimated : {false, true}) {
        request.estimate_unmeasured = estimated;
        hints.clear();
        engine.layout(doc, request);
        shown = engine.layout(doc, request);
        const auto type_into = [&](NodeId id, std::string_view letters) {
            doc.edit(id).spans.front().text.insert(0, letters);
        };
        type_into(block(0), "x");
        expect_as_laid_out_afresh("a letter at the start");
        // The runs below all move down a line, and again up a line, and each time their boxes, written in
        // the room of a layout that placed them where they lay, are placed where they now lie.
        // Those that a layout took over at once as a part are placed there at once too, and none of them is
        // stepped over one at a time.
        for (const auto& [edit, apply] :
             {std::pair<std::string_view, std::function<void()>>{
                  "a line more at the start", [&] { type_into(block(0), std::string(90, 'z')); }},
              {"the line taken back", [&] { doc.edit(block(0)).spans.front().text.erase(0, 90); }}}) {
            apply();
            const std::size_t moved = engine.work().runs_moved;
            const std::size_t parts = engine.work().parts_moved;
            const std::size_t stepped = expect_as_laid_out_afresh(edit);
            EXPECT_GT(engine.work().runs_moved - moved, 500u) << edit << (estimated ? ", estimated" : "");
            EXPECT_GT(engine.work().parts_moved, parts) << edit;
            EXPECT_LT(stepped, 4u) << edit;
            // Laid out again as a view does to hand on what it kept, the runs lie where the last one put
            // them.
            EXPECT_LT(expect_as_laid_out_afresh("the same again"), 4u) << edit;
        }
    }
}

TEST_F(ShortParagraphs, TakeOverTheRunsAboveALetterAtTheirFootAtOnceAndPlaceTheRestAsAfresh)
{
    for (const bool estimated : {false, true}) {
        request.estimate_unmeasured = estimated;
        hints.clear();
        request.viewport = {0, 500, 100};
        const double height = engine.layout(doc, request).height;
        request.viewport = {height - 500, height, 100};
        engine.layout(doc, request);
        shown = engine.layout(doc, request);
        const std::size_t last = doc.get(root).children.size() - 1;
        const auto type_into = [&](NodeId id, std::string_view letters) {
            doc.edit(id).spans.front().text.append(letters);
        };
        const Edit edits[] = {
            {"a letter at the end", [&] { type_into(block(last), "x"); }, true},
            {"another", [&] { type_into(block(last), "y"); }, true},
            {"a letter far above", [&] { type_into(block(5'000), "x"); }, false},
            {"a letter at the end after it", [&] { type_into(block(last), "x"); }, false},
            {"another after it", [&] { type_into(block(last), "x"); }, true},
            {"a line more far above", [&] { type_into(block(8'000), std::string(90, 'z')); }, false},
            {"a letter at the end at last", [&] { type_into(block(last), "x"); }, false},
            {"and another", [&] { type_into(block(last), "x"); }, true},
        };
        follow(edits, estimated);
    }
}

/// A long flow in a view 640 wide whose layouts keep their hints, made anew by each test.
class LongFlowInView : public KeptAndAfreshNoted {
protected:
    LongFlowInView()
    {
        request.height_hints = &hints;
        request.width = 640;
    }

    /// Makes the document anew, holding its root alone.
    void make_flow_anew()
    {
        doc = Document{};
        // The root made anew is the one the fixture made, the first node.
        ASSERT_EQ(doc.create(Doc), root);
    }
};

/// A long flow, of messages in a thread or of plain paragraphs, laid out after each of seeded letters, lines
/// added and taken away, scrolls and undo in the room of the layout before, as a view lays it out, and
/// afresh.
class MovedParts : public LongFlowInView {
protected:
    /// Makes the flow anew: `blocks` messages in a thread, each quoting the one it answers and saying a
    /// line of its own, or as many plain paragraphs.
    void make(bool thread, int blocks)
    {
        make_flow_anew();
        if (!thread) {
            for (int number = 0; number < blocks; ++number)
                add(root, Paragraph, "w" + std::to_string(number) + " abc de");
            return;
        }
        const NodeId holder = add(root, Thread);
        for (int number = 0; number < blocks; ++number) {
            const std::string name = std::to_string(number);
            const NodeId message = add(holder, Message);
            doc.edit(message).set_label("m" + name);
            doc.edit(message).set_src("p" + std::to_string(number % 7));
            if (number > 0) {
                const int answered = number % 4 == 0 ? number / 2 : number - 1;
                doc.edit(message).set_alt("#m" + std::to_string(answered));
                const NodeId quote = add(message, Quote);
                add(quote, Paragraph, "message m" + std::to_string(answered) + " says");
            }
            add(message, Paragraph, "message m" + name + " says a" + name + " b" + name);
        }
    }

    /// Makes the flow anew of `blocks` plain paragraphs with a table of more rows than are written again at
    /// little cost after every `apart` of them, the first in sight at the top, whose rows a view takes over
    /// where it lays the table out.
    void make_with_long_tables(int blocks, int apart)
    {
        make_flow_anew();
        for (int number = 0; number < blocks; ++number) {
            add(root, Paragraph, "w" + std::to_string(number) + " abc de");
            if (number % apart != 5)
                continue;
            const NodeId table = add(root, Table);
            for (int row = 0; row < 20; ++row) {
                const NodeId cells = add(table, Row);
                add(cells, Cell, "t" + std::to_string(number) + " r" + std::to_string(row));
                add(cells, Cell, "c");
            }
        }
    }

    struct Edit {
        std::string_view name;
        std::function<void(SpanText&)> apply;
    };

    /// Makes each of the edits, in turn, in each text block of a band, a thread's and plain paragraphs', in
    /// the band from the top of the flow and from three seeded tops: each layout is as afresh, and steps over
    /// few runs one at a time, the rest lying in parts taken over.
    void edit_each_block_in_bands(std::uint32_t seed, std::span<const Edit> edits)
    {
        std::mt19937 random(seed);
        for (const bool thread : {true, false}) {
            make(thread, thread ? 4'000 : 10'000);
            for (int band = 0; band < 4; ++band) {
                const double top = band == 0 ? 0 : static_cast<double>(random() % 20'000);
                hints.clear();
                shown = {};
                request.viewport = {top, top + 500, 100};
                engine.layout(doc, request);
                shown = engine.layout(doc, request);
                const std::vector<NodeId> here = in_band(top);
                ASSERT_FALSE(here.empty());
                for (std::size_t line = 0; line < here.size(); ++line) {
                    for (const Edit& edit : edits) {
                        const std::string name = std::string(thread ? "thread" : "paragraphs") + " from " +
                                                 std::to_string(top) + std::string(edit.name) + " in block " +
                                                 std::to_string(line);
                        edit.apply(doc.edit(here[line]).spans.front().text);
                        EXPECT_LT(expect_as_laid_out_afresh(name), 16u) << name;
                        ASSERT_FALSE(HasFatalFailure()) << name;
                    }
                }
            }
        }
    }

    /// A first look at the top of the flow made anew and the two layouts after it, as a view that opens it
    /// makes, the last one shown; answers the flow's height.
    double look_at_top_anew()
    {
        hints.clear();
        shown = {};
        request.viewport = {0, 500, 100};
        const double height = engine.layout(doc, request).height;
        engine.layout(doc, request);
        shown = engine.layout(doc, request);
        return height;
    }

    /// A scroll to a seeded place within `reach` of the top, near or far, and the layout there again as a
    /// view hands on what it kept; answers the new top.
    double scroll_within(std::mt19937& random, double reach, const std::string& name)
    {
        const double top = std::floor(static_cast<double>(random() % 1'000) / 1'000 * reach);
        request.viewport = {top, top + 500, 100};
        expect_as_laid_out_afresh(name + ", a scroll");
        expect_as_laid_out_afresh(name + ", laid out again");
        return top;
    }

    /// A first look at the band at the top, as a view that opens the flow makes, then the two layouts made
    /// once input pauses, each in the room of the one before; gives the room of the first look's boxes.
    std::size_t look_first_then_pause()
    {
        request.viewport = {0, 500, 100};
        shown = engine.layout(doc, request);
        const std::size_t first_look = shown.boxes.capacity();
        for (int again = 0; again < 2; ++again) {
            request.earlier = &shown;
            show(engine.layout(doc, request));
        }
        return first_look;
    }
};

TEST_F(MovedParts, AreTakenOverAtOnceWhereTheyNowLieAsALayoutAfreshPlacesThem)
{
    std::mt19937 random(86);
    enum class Flow { thread, paragraphs, long_tables };
    for (const Flow flow : {Flow::thread, Flow::paragraphs, Flow::long_tables}) {
        const bool thread = flow == Flow::thread;
        // Long tables among the paragraphs hold runs of rows among the runs stepped over, which a layout
        // lists apart and looks through alone for rows to take over.
        if (flow == Flow::long_tables)
            make_with_long_tables(12'000, 150);
        else
            make(thread, thread ? 8'000 : 20'000);
        const std::string flow_name = thread                     ? "thread"
                                      : flow == Flow::paragraphs ? "paragraphs"
                                                                 : "long tables";
        const double height = look_at_top_anew();
        double top = 0;
        std::vector<Document> undo;
        std::size_t lines_moved = 0;
        std::size_t with_rows = 0;
        const std::size_t parts_before = engine.work().parts_moved;
        for (int step = 0; step < 60; ++step) {
            const std::string name = flow_name + ", step " + std::to_string(step);
            const std::uint32_t what = random() % 10;
            if (what == 0) {
                top = scroll_within(random, height / 4, name);
                continue;
            }
            if (what == 1 && !undo.empty()) {
                doc = std::move(undo.back());
                undo.pop_back();
                expect_as_laid_out_afresh(name + ", undo");
                continue;
            }
            const std::vector<NodeId> here = in_band(top);
            ASSERT_FALSE(here.empty()) << name;
            undo.push_back(doc);
            const NodeId id = here[random() % here.size()];
            SpanText& text = doc.edit(id).spans.front().text;
            // Lines added and taken away move every block below the band; a letter mostly moves none.
            const bool line = what < 6;
            if (line && text.size() > 80 && random() % 2 == 0)
                text.erase(0, 70);
            else
                text.insert(random() % (text.size() + 1), line ? std::string(70, 'z') : "x");
            const std::size_t parts = engine.work().parts_moved;
            const std::size_t one_at_a_time = expect_as_laid_out_afresh(name);
            // Past the parts moved, only the runs beside the band that hold too few for a part of their own,
            // above it and below, are stepped over one at a time.
            if (engine.work().parts_moved > parts) {
                ++lines_moved;
                EXPECT_LT(one_at_a_time, 16u) << name;
            }
            with_rows += std::ranges::distance(shown.boxes.spanning_runs()) > 0 ? 1 : 0;
            ASSERT_FALSE(HasFatalFailure()) << name;
        }
        EXPECT_GT(runs_placed_as_hints, 1'000u);
        // Among long tables, the layouts hold the rows of those in sight among the runs stepped over; a
        // long table in sight has the layout written in other room, to take its rows over, and so no part
        // is taken over in the room of the layout before.
        EXPECT_EQ(with_rows > 0, flow == Flow::long_tables) << flow_name;
        if (flow == Flow::long_tables)
            continue;
        EXPECT_GT(lines_moved, 5u) << flow_name;
        EXPECT_GT(engine.work().parts_moved, parts_before);
    }
}

// A view far down a long flow steps over all above its band in one part. An edit in the part's first blocks,
// as a letter at the top of a document that the other tile of a split shows the middle of, drops the part's
// first run: the rest of the part is taken over at once, where it lay or moved by a line, and each layout is
// as afresh.
TEST_F(MovedParts, AreTakenOverBelowAnEditInTheirFirstRun)
{
    std::mt19937 random(8'603);
    for (const bool thread : {true, false}) {
        const std::string flow_name = thread ? "thread" : "paragraphs";
        make(thread, thread ? 8'000 : 20'000);
        hints.clear();
        shown = {};
        request.viewport = {0, 500, 100};
        const double height = engine.layout(doc, request).height;
        const double top = std::floor(height / 2);
        request.viewport = {top, top + 500, 100};
        engine.layout(doc, request);
        shown = engine.layout(doc, request);
        expect_as_laid_out_afresh(flow_name + ", laid out again");
        // The texts of the flow's first blocks: its first paragraphs, or the own lines of its first messages.
        std::vector<NodeId> texts;
        const NodeIdsView blocks =
            thread ? doc.get(doc.get(root).children.front()).children : doc.get(root).children;
        for (std::size_t index = 0; index < 8; ++index)
            texts.push_back(thread ? doc.get(blocks[index]).children.back() : blocks[index]);
        for (int step = 0; step < 12; ++step) {
            const std::string name = flow_name + ", step " + std::to_string(step);
            SpanText& text = doc.edit(texts[random() % texts.size()]).spans.front().text;
            const std::uint32_t what = random() % 3;
            if (what == 0 && text.size() > 80)
                text.erase(0, 70);
            else
                text.insert(random() % (text.size() + 1), what == 0 ? std::string(70, 'z') : "x");
            EXPECT_LT(expect_as_laid_out_afresh(name), 16u) << name;
            ASSERT_FALSE(HasFatalFailure()) << name;
        }
    }
}

TEST_F(MovedParts, HoldEachOfTheirRunsUnderAStampOfItsOwn)
{
    // A part taken over moved holds each of its runs under a stamp of its own. Once a run of it far below is
    // taken away, the run after it, of as many blocks, comes to lie at its number among the boxes and from
    // its top, where the room of the layout before still holds the boxes of the run taken away: they are
    // not the boxes of its blocks, and are not taken over for them.
    make(false, 20'000);
    hints.clear();
    shown = {};
    request.viewport = {0, 500, 100};
    engine.layout(doc, request);
    engine.layout(doc, request);
    shown = engine.layout(doc, request);
    const std::vector<NodeId> here = in_band(0);
    ASSERT_FALSE(here.empty());
    const std::size_t parts = engine.work().parts_moved;
    doc.edit(here.front()).spans.front().text.insert(0, std::string(70, 'z'));
    expect_as_laid_out_afresh("a line more");
    ASSERT_GT(engine.work().parts_moved, parts);
    const std::span<const BoxRun> runs = shown.boxes.runs();
    const auto blocks = [](const BoxRun& run) { return run.end - run.first; };
    const auto taken = std::ranges::find_if(runs.begin(), runs.end() - 1, [&](const BoxRun& run) {
        return !run.spans && run.top > 5'000 && blocks(run) == blocks(*(&run + 1));
    });
    ASSERT_NE(taken, runs.end() - 1);
    std::vector<NodeId> away;
    for (std::size_t index = taken->first; index < taken->end; ++index)
        away.push_back(shown.boxes.node(index));
    for (const NodeId id : away)
        doc.detach(id);
    expect_as_laid_out_afresh("a run taken away");
}

TEST_F(MovedParts, AreFoundAgainAmongBlocksMadeAndTakenOutBesideThemAndLaidOutAsAfresh)
{
    // Enter and Backspace make and join blocks in the band of a long list and of the document's own flow, a
    // paste puts in a few, and each is undone and done again: the parts above and below are found again by
    // their blocks at their new numbers, the blocks between them and the band's stepped over one at a time.
    std::mt19937 random(8'686);
    for (const bool in_list : {true, false}) {
        make_flow_anew();
        const NodeId holder = in_list ? add(root, List) : root;
        const NodeKind kind = in_list ? ListItem : Paragraph;
        for (int number = 0; number < 20'000; ++number)
            add(holder, kind, "w" + std::to_string(number) + " abc de");
        const std::string flow_name = in_list ? "list" : "root";
        const double height = look_at_top_anew();
        double top = 0;
        std::vector<Document> undone;
        std::vector<Document> redone;
        std::size_t edits = 0;
        // Undo and redo move the part below the band back or on, which is taken over moved as the edit's was.
        const auto expect_moved_part_taken_over = [&](const std::string& name) {
            const std::size_t parts = engine.work().parts_moved;
            EXPECT_LT(expect_as_laid_out_afresh(name), 16u) << name;
            EXPECT_GT(engine.work().parts_moved, parts) << name;
        };
        for (int step = 0; step < 70; ++step) {
            const std::string name = flow_name + ", step " + std::to_string(step);
            const std::uint32_t what = random() % 12;
            if (what == 0) {
                top = scroll_within(random, height / 2, name);
                continue;
            }
            if (what == 1 && !undone.empty()) {
                redone.push_back(std::exchange(doc, std::move(undone.back())));
                undone.pop_back();
                expect_moved_part_taken_over(name + ", undo");
                continue;
            }
            if (what == 2 && !redone.empty()) {
                undone.push_back(std::exchange(doc, std::move(redone.back())));
                redone.pop_back();
                expect_moved_part_taken_over(name + ", redo");
                continue;
            }
            const std::vector<NodeId> here = in_band(top);
            ASSERT_FALSE(here.empty()) << name;
            const NodeId id = here[random() % here.size()];
            const NodeIdsView blocks = doc.get(holder).children;
            const auto place = static_cast<std::size_t>(std::ranges::find(blocks, id) - blocks.begin());
            ASSERT_LT(place, blocks.size()) << name;
            undone.push_back(doc);
            redone.clear();
            if (what < 7) {
                SpanText& text = doc.edit(id).spans.front().text;
                const std::size_t cut = random() % (text.size() + 1);
                const std::string rest(text.view().substr(cut));
                text.erase(cut, text.size() - cut);
                const NodeId made = doc.create(kind);
                doc.append_text(made, rest);
                doc.insert_child(holder, place + 1, made);
            } else if (what < 10 && place > 0) {
                const NodeId before = doc.get(holder).children[place - 1];
                const std::string text(doc.get(id).spans.front().text.view());
                doc.edit(before).spans.front().text.append(text);
                doc.detach(id);
            } else {
                std::vector<NodeId> pasted;
                for (std::uint32_t line = 0; line < 1 + random() % 3; ++line) {
                    pasted.push_back(doc.create(kind));
                    doc.append_text(pasted.back(), "pasted " + std::to_string(line));
                }
                doc.insert_children(holder, place + 1, pasted);
            }
            const std::size_t one_at_a_time = expect_as_laid_out_afresh(name);
            EXPECT_LT(one_at_a_time, 16u) << name;
            ++edits;
            ASSERT_FALSE(HasFatalFailure()) << name;
        }
        EXPECT_GT(edits, 30u) << flow_name;
    }
}

TEST_F(MovedParts, AreTakenOverWhereALineMorePushedTheBlockAtTheBandsFootOutOfIt)
{
    // A line more in the band moves the block at its foot below it, where it is stepped over in one box
    // rather than laid out in several: the part below begins after fewer boxes than when it was kept, and is
    // taken over all the same. Each block in the band takes a line more in turn.
    const std::array<Edit, 1> edits{
        Edit{", a line more", [](SpanText& text) { text.insert(0, std::string(70, 'z')); }}};
    edit_each_block_in_bands(8'601, edits);
}

TEST_F(MovedParts, AreTakenOverWhereALineTakenAwayPulledTheBlockBelowTheBandIntoIt)
{
    // A line taken away in the band moves the block below its foot into it, where it is laid out in several
    // boxes rather than stepped over in one: the part below begins after more boxes than when it was kept,
    // the first of its own written over, and is taken over all the same. Each block in the band takes a line
    // more and then gives it back.
    const std::array<Edit, 2> edits{
        Edit{", a line more", [](SpanText& text) { text.insert(0, std::string(70, 'z')); }},
        Edit{", a line fewer", [](SpanText& text) { text.erase(0, 70); }}};
    edit_each_block_in_bands(8'602, edits);
}

TEST_F(MovedParts, AreTakenOverByTheFirstLetterAfterAFirstLookThatMeasuredThemAll)
{
    make(true, 8'000);
    // As a view opens a document: a first look that lays out every message, whose room holds the boxes of
    // all that they hold, then layouts that step over the messages, each written in the room of the last.
    look_first_then_pause();
    ASSERT_GT(shown.boxes.runs().size(), 100u);
    ASSERT_GT(shown.boxes.capacity(), 4 * shown.boxes.size() + LayoutBoxes::kRoomForInnerBoxes);
    for (const std::string letter : {"x", "y"}) {
        const std::string name = "the letter " + letter;
        const std::vector<NodeId> here = in_band(0);
        ASSERT_FALSE(here.empty());
        doc.edit(here.front()).spans.front().text.insert(0, letter);
        const std::size_t one_at_a_time = expect_as_laid_out_afresh(name);
        // The runs below the band are taken over in parts, not stepped over one by one and written anew.
        EXPECT_LT(one_at_a_time, 16u) << name;
        // In room no larger than the boxes of such a flow want.
        EXPECT_LE(shown.boxes.capacity(), 2 * shown.boxes.size() + LayoutBoxes::kRoomForInnerBoxes) << name;
        ASSERT_FALSE(HasFatalFailure()) << name;
    }
}

TEST_F(MovedParts, RestInRoomTheirOwnSizeAfterAFirstLookThatMeasuredWhatTheyHold)
{
    // A first look at small tables writes a box for each table, row and cell, about three times the boxes of
    // the layouts that step over the tables; once input pauses, the view's room does not keep that room,
    // and no spare holds the boxes a second time: the tables in sight are too short for a letter's layout
    // to take their rows over from the view's room rather than write them again there.
    make_flow_anew();
    for (int number = 0; number < 8'000; ++number)
        add(add(add(root, Table), Row), Cell, "c" + std::to_string(number));
    const std::size_t first_look = look_first_then_pause();
    ASSERT_GT(shown.boxes.runs().size(), 100u);
    ASSERT_GT(first_look, 2 * shown.boxes.size());
    // Room for the blocks inside those in the band, but not the eighth more that room made anew has.
    const auto fitted = [&](const LayoutResult& layout) {
        return layout.boxes.size() + LayoutBoxes::kRoomForInnerBoxes;
    };
    engine.fit_room_for_boxes(shown);
    EXPECT_LE(shown.boxes.capacity(), fitted(shown));
    EXPECT_EQ(engine.spare_room_for_boxes(), 0u);
    const LayoutBoxes::Kept* room = shown.boxes.whole(0, 1).data();
    for (const std::string letter : {"x", "y"}) {
        const std::vector<NodeId> cells = in_band(0);
        ASSERT_FALSE(cells.empty());
        doc.edit(cells.front()).spans.front().text.insert(0, letter);
        // The letter's layout takes the runs over where the view's room holds them, in that room as it is,
        // copying none of the boxes into room made anew.
        EXPECT_LT(expect_as_laid_out_afresh("the letter " + letter), 16u) << letter;
        EXPECT_LE(shown.boxes.capacity(), fitted(shown)) << letter;
        EXPECT_EQ(shown.boxes.whole(0, 1).data(), room) << letter;
        ASSERT_FALSE(HasFatalFailure()) << letter;
    }
}

TEST_F(MovedParts, OfSmallTablesKeepTheirHintsInAFewBytesATableOnceRunsStandForThem)
{
    // The runs of small tables stand for their hints, so the pages of their ids keep only the marks of
    // those runs: a page of 64 ids, a table and its row and cell each, is a mark or two beside its lists.
    if (!test::allocator_tells())
        GTEST_SKIP() << "the heap is kept apart from the allocator";
    constexpr int kTables = 8'000;
    make_flow_anew();
    for (int number = 0; number < kTables; ++number)
        add(add(add(root, Table), Row), Cell, "c" + std::to_string(number));
    look_first_then_pause();
    ASSERT_GT(shown.boxes.runs().size(), 100u);
    engine.fit_room_for_boxes(shown);
    const std::vector<NodeId> cells = in_band(0);
    ASSERT_FALSE(cells.empty());
    doc.edit(cells.front()).spans.front().text.insert(0, "x");
    EXPECT_LT(expect_as_laid_out_afresh("the letter"), 16u);
    ASSERT_FALSE(HasFatalFailure());
    const std::size_t held = test::allocated();
    hints = HeightHints{};
    const double per_table = static_cast<double>(held - test::allocated()) / kTables;
    EXPECT_LE(per_table, 16.0);
}

TEST_F(MovedParts, LeaveALongTableInSightItsRowsToTakeOverOnceInputPauses)
{
    // A table of more rows than are written again at little cost, above small tables: once input pauses,
    // the letter's layout is written in other room, for the table to take its rows over from the view's,
    // which that leaves empty, rather than be handed the view's room and write every row again.
    make_flow_anew();
    const NodeId long_table = add(root, Table);
    for (int row = 0; row < 17; ++row)
        add(add(long_table, Row), Cell, "row " + std::to_string(row));
    for (int number = 0; number < 8'000; ++number)
        add(add(add(root, Table), Row), Cell, "c" + std::to_string(number));
    look_first_then_pause();
    ASSERT_GT(shown.boxes.runs().size(), 100u);
    engine.fit_room_for_boxes(shown);
    for (const std::string letter : {"x", "y"}) {
        // The long table fills the band but for its foot, where a small table lies.
        const std::vector<NodeId> cells = in_band(100);
        const auto below = std::ranges::find_if(
            cells, [&](NodeId cell) { return doc.get(doc.get(cell).parent).parent != long_table; });
        ASSERT_NE(below, cells.end());
        doc.edit(*below).spans.front().text.insert(0, letter);
        LayoutResult next = engine.layout(doc, request);
        EXPECT_TRUE(shown.glyphs.empty()) << letter;
        HeightHints apart = hints;
        request.earlier = nullptr;
        request.height_hints = &apart;
        EXPECT_EQ(next.boxes, engine.layout(doc, request).boxes) << letter;
        request.earlier = &shown;
        request.height_hints = &hints;
        show(std::move(next));
    }
}

/// A long flow of blocks that hold others, as a document of many headings, figures or notes has: sections
/// nested a few deep, figures with captions, quotes of figures, lists and footnotes, laid out after each
/// edit in the room of the layout before, as a view lays it out.
class HoldingBlocks : public KeptAndAfreshNoted {
protected:
    HoldingBlocks()
    {
        request.height_hints = &hints;
        request.folded_sections = &folded;
        request.width = 640;
        for (int number = 0; number < 6'000; ++number)
            make(root, number, 0);
    }

    void make(NodeId parent, int number, int depth)
    {
        const std::string name = std::to_string(number);
        switch (number % 6) {
        case 0: {
            const NodeId section = add(parent, Section);
            add(section, Heading, "Heading " + name);
            add(section, Paragraph, "A paragraph of section " + name);
            if (depth < 3)
                make(section, number + 6, depth + 1);
            break;
        }
        case 1: {
            const NodeId figure = add(parent, Figure);
            add(figure, Caption, "Caption " + name);
            break;
        }
        case 2: {
            const NodeId quote = add(parent, Quote);
            add(quote, Paragraph, "Quoted " + name);
            if (depth < 3)
                make(quote, 1, depth + 1);
            break;
        }
        case 3: {
            const NodeId list = add(parent, List);
            add(list, ListItem, "An item " + name);
            add(list, ListItem, "Another");
            break;
        }
        case 4: {
            const NodeId note = add(parent, Footnote);
            doc.edit(note).set_label("n" + name);
            add(note, Paragraph, "The note numbered " + name);
            break;
        }
        default: add(parent, Paragraph, "Paragraph " + name); break;
        }
    }

    std::unordered_set<NodeId> folded;
};

TEST_F(HoldingBlocks, AreSteppedOverAsAfreshAfterLettersAndFoldsAnywhereAndTakenOverAtOnceBelowOnes)
{
    std::mt19937 random(87);
    for (const double share : {0.0, 0.5, 1.0}) {
        hints.clear();
        request.viewport = {0, 500, 100};
        const double height = engine.layout(doc, request).height;
        const double top = std::floor(share * (height - 500));
        request.viewport = {top, top + 500, 100};
        engine.layout(doc, request);
        shown = engine.layout(doc, request);
        ASSERT_GT(shown.stepped_over.size(), 1'000u);
        // The text blocks that hold runs, into which a person types: a quote holds its paragraphs, and none
        // of its own.
        std::vector<NodeId> texts = text_nodes(doc, root);
        std::erase_if(texts, [&](NodeId id) { return doc.get(id).spans.empty(); });
        // Those of the band.
        std::vector<NodeId> in_band;
        for (const LayoutBox& box : shown.boxes)
            if (box.y >= top && box.y + box.h <= top + 500 && !doc.get(box.node).spans.empty())
                in_band.push_back(box.node);
        ASSERT_FALSE(in_band.empty());
        std::vector<NodeId> sections;
        for (NodeId id = 1; id < doc.next_id(); ++id)
            if (doc.get(id).kind == Section)
                sections.push_back(id);
        int far_off = 0;
        for (int step = 0; step < 40; ++step) {
            // Now and then a section folds or unfolds, as a view tells the hints of its block.
            if (random() % 5 == 0) {
                const NodeId section = sections[random() % sections.size()];
                if (!folded.erase(section))
                    folded.insert(section);
                hints.forget(doc, section);
                expect_as_laid_out_afresh("a fold at " + std::to_string(share) + ", step " +
                                          std::to_string(step));
                ++far_off;
            }
            const bool here = random() % 4 != 0;
            const NodeId id = here ? in_band[random() % in_band.size()] : texts[random() % texts.size()];
            SpanText& text = doc.edit(id).spans.front().text;
            text.insert(random() % (text.size() + 1), random() % 5 == 0 ? std::string(60, 'x') : "x");
            const std::string edit = "at " + std::to_string(share) + ", step " + std::to_string(step);
            expect_as_laid_out_afresh(edit);
            // A second letter in the band, where the first moved nothing below it, finds the runs there as
            // they were, in parts taken over at once, until letters far off have cut the parts up.
            far_off += here ? 0 : 1;
            if (here) {
                doc.edit(id).spans.front().text.insert(0, "y");
                expect_as_laid_out_afresh(edit + ", again");
                doc.edit(id).spans.front().text.insert(0, "y");
                const std::size_t one_at_a_time = expect_as_laid_out_afresh(edit + ", once more");
                if (far_off == 0) {
                    EXPECT_LT(one_at_a_time, 4u) << edit;
                }
            }
        }
    }
}

/// A long flow of sections of a heading and a few paragraphs each, as a document of many headings has, in a
/// view whose width steps, as a window docked beside it narrows it, and whose layouts then measure what the
/// step estimated a share at a time, as they do while input pauses.
class SettledWidthStep : public KeptAndAfreshNoted {
protected:
    SettledWidthStep()
    {
        request.height_hints = &hints;
        request.estimate_unmeasured = true;
        for (int number = 0; number < 6'000; ++number) {
            const NodeId section = add(root, Section);
            add(section, Heading, "Section " + std::to_string(number));
            for (int paragraph = 0; paragraph < 3; ++paragraph)
                add(section, Paragraph, "w" + std::to_string(3 * number + paragraph) + " abc de");
        }
    }

    /// Lays the flow out in the room of the one shown, and shows it.
    void lay_out_shown()
    {
        request.earlier = &shown;
        show(engine.layout(doc, request));
    }

    /// Settles the view at 760 pixels with its band `share` of the way down, then steps its width to 700,
    /// laid out as a view lays out while it changes; answers the band's top.
    double step_width_at(double share)
    {
        hints.clear();
        shown = {};
        request.width = 760;
        request.estimate_holders = false;
        request.viewport = {0, 500, 100};
        const double height = engine.layout(doc, request).height;
        const double top = std::floor(share * (height - 500));
        request.viewport = {top, top + 500, 100};
        lay_out_shown();
        lay_out_shown();
        request.width = 700;
        request.estimate_holders = true;
        lay_out_shown();
        return top;
    }
};

TEST_F(SettledWidthStep, LeavesLettersInSightToTakeOverTheFlowAtOnceAsBeforeTheStep)
{
    // Each share measured ends where the one before did, so that the flow is stepped over in many pieces
    // once the step has settled; letters then must still find it in few parts taken over whole, as they
    // do where no width stepped, whichever share they follow.
    std::mt19937 random(87);
    for (const double share : {0.0, 0.5, 0.9}) {
        // The step, laid out as a view lays out while it changes, then measured a share at a time.
        const double top = step_width_at(share);
        ASSERT_TRUE(shown.settles_later);
        int shares = 0;
        for (; shown.settles_later && shares < 400; ++shares) {
            request.estimate_holders = false;
            request.measure_blocks = 100;
            lay_out_shown();
        }
        request.estimate_holders = true;
        request.measure_blocks = 0;
        ASSERT_FALSE(shown.settles_later);
        ASSERT_GT(shares, 10);
        // Laid out again as the view hands on what it settled.
        lay_out_shown();
        const std::vector<NodeId> here = in_band(top);
        ASSERT_FALSE(here.empty());
        for (int letter = 0; letter < 6; ++letter) {
            const std::string name = "at " + std::to_string(share) + ", letter " + std::to_string(letter);
            SpanText& text = doc.edit(here[random() % here.size()]).spans.front().text;
            text.insert(random() % (text.size() + 1), "x");
            const std::size_t one_at_a_time = expect_as_laid_out_afresh(name);
            if (letter > 0) {
                EXPECT_LT(one_at_a_time, 16u) << name;
            }
            ASSERT_FALSE(HasFatalFailure()) << name;
        }
    }
}

TEST_F(SettledWidthStep, LeavesEachShareToTakeOverAtOnceWhatTheSharesBeforeItMeasured)
{
    // Between the shares the view is laid out as the letters lay it out, which steps over the blocks that a
    // share measured in runs of their own, and a letter in the band then takes that over at once. The next
    // share, which measures only what is estimated, takes over the rest as the letter left it, and steps
    // over no run measured before one at a time.
    std::mt19937 random(88);
    const auto estimated_runs = [&] {
        const NodeIdsView blocks = doc.get(root).children;
        std::size_t runs = 0;
        for (std::size_t index = 0; index < blocks.size();) {
            const HeightHints::KeptRun* kept = hints.kept_run(blocks[index]);
            if (!kept) {
                ++index;
                continue;
            }
            runs += kept->run->settles_later ? 1 : 0;
            index += kept->run->ids.size();
        }
        return runs;
    };
    for (const double share : {0.0, 0.5}) {
        const double top = step_width_at(share);
        ASSERT_TRUE(shown.settles_later);
        const std::vector<NodeId> here = in_band(top);
        ASSERT_FALSE(here.empty());
        int shares = 0;
        for (; shown.settles_later && shares < 100; ++shares) {
            const std::string name = "at " + std::to_string(share) + ", share " + std::to_string(shares);
            const std::size_t estimated = estimated_runs();
            request.estimate_holders = false;
            request.measure_blocks = 1'000;
            // The first follows the step's layout, which laid out what stands above the band.
            const std::size_t one_at_a_time = expect_as_laid_out_afresh(name);
            if (shares > 0) {
                EXPECT_LE(one_at_a_time, estimated + 2) << name;
            }
            request.estimate_holders = true;
            request.measure_blocks = 0;
            // It meets the estimated rest below the band, whose runs now come after more runs than when it
            // was kept, rather than stepping it over one run at a time.
            EXPECT_LT(expect_as_laid_out_afresh(name + ", as the letters lay it out"), 16u) << name;
            SpanText& text = doc.edit(here[random() % here.size()]).spans.front().text;
            text.insert(random() % (text.size() + 1), "x");
            EXPECT_LT(expect_as_laid_out_afresh(name + ", a letter"), 16u) << name;
            ASSERT_FALSE(HasFatalFailure()) << name;
        }
        EXPECT_FALSE(shown.settles_later);
        EXPECT_GT(shares, 10);
    }
}

/// A long flow of short blocks of one kind in a view whose band lies deep in it, as the second tile of a
/// split shows while letters are typed in the first, far above the band: paragraphs, or sections, quotes and
/// lists that hold them, whose notes a layout stepping over them keeps.
class LettersAboveTheBand : public LongFlowInView {
protected:
    /// Makes the flow anew of `count` blocks of `kind`, and notes the text block of each.
    void make(NodeKind kind, int count)
    {
        make_flow_anew();
        hints.clear();
        shown = {};
        texts.clear();
        for (int number = 0; number < count; ++number) {
            const std::string text = "w" + std::to_string(1'000'000 + number) + " abc de";
            if (kind == Paragraph) {
                texts.push_back(add(root, Paragraph, text));
            } else if (kind == Section) {
                const NodeId section = add(root, Section);
                add(section, Heading, "Heading " + std::to_string(number));
                texts.push_back(add(section, Paragraph, text));
            } else if (kind == Quote) {
                texts.push_back(add(add(root, Quote), Paragraph, text));
            } else {
                const NodeId list = add(root, List);
                texts.push_back(add(list, ListItem, text));
                add(list, ListItem, "Another item");
            }
        }
    }

    std::vector<NodeId> texts;
};

TEST_F(LettersAboveTheBand, StepOverOnlyTheRunsAboutTheLetterOnceTheyHaveBeenTypedThere)
{
    // The runs and parts stepped over about the letter's run join into one part with the rest; each letter
    // drops that run again, which must leave the rest of the part to be taken over at once rather than all
    // of its runs stepped over anew, however far the band lies below the letters, and whatever the blocks
    // hold. A letter takes a line more at each place, and at every other place gives it back, which moves
    // every run below it: the stretches left of a part moved must still begin and end where a layout afresh
    // steps over them, and a letter typed into a block just below such a stretch leaves it to be taken over.
    struct Flow {
        std::string_view name;
        NodeKind kind;
        int blocks;
    };
    const std::array<Flow, 4> flows{Flow{"paragraphs", Paragraph, 30'000}, Flow{"sections", Section, 12'000},
                                    Flow{"quotes", Quote, 15'000}, Flow{"lists", List, 12'000}};
    std::mt19937 random(86);
    for (const auto& [flow, kind, blocks] : flows) {
        make(kind, blocks);
        request.viewport = {0, 500, 100};
        const double height = engine.layout(doc, request).height;
        for (const double share : {0.5, 0.95}) {
            const double top = std::floor(share * (height - 500));
            request.viewport = {top, top + 500, 100};
            request.earlier = &shown;
            show(engine.layout(doc, request));
            show(engine.layout(doc, request));
            // The first block at the top, then blocks anywhere above the band.
            for (int place = 0; place < 4; ++place) {
                const std::size_t index =
                    place == 0 ? 0 : random() % static_cast<std::size_t>(share * 2 * blocks / 3);
                for (int letter = 0; letter < 6; ++letter) {
                    const std::string name = std::string(flow) + " at " + std::to_string(share) + ", block " +
                                             std::to_string(index) + ", letter " + std::to_string(letter);
                    SpanText& text = doc.edit(texts[index]).spans.front().text;
                    if (letter == 3)
                        text.insert(0, std::string(70, 'z'));
                    else if (letter == 4 && place % 2 == 1)
                        text.erase(0, 70);
                    else
                        text.insert(random() % (text.size() + 1), "x");
                    const std::size_t one_at_a_time = expect_as_laid_out_afresh(name);
                    if (letter > 0) {
                        EXPECT_LT(one_at_a_time, 16u) << name;
                    }
                    ASSERT_FALSE(HasFatalFailure()) << name;
                    // Laid out again before the next letter, as the view is on the frames between.
                    expect_as_laid_out_afresh(name + ", again");
                    ASSERT_FALSE(HasFatalFailure()) << name;
                }
            }
        }
    }
}

TEST(RunIds, ReadBackTheBlocksTheyWereGivenWhetherOrNotTheyFollowOneAnother)
{
    // Among them blocks of two kinds that take turns, a paragraph and a note of two nodes, by two steps.
    const std::vector<std::vector<NodeId>> cases = {{7},
                                                    {7, 8, 9},
                                                    {7, 8, 10, 11},
                                                    {7, 8, 10, 11, 13, 14, 16},
                                                    {7, 9, 10, 12, 13, 15},
                                                    {7, 9, 10, 12, 14},
                                                    {7, 8, 10, 11, 12},
                                                    {7, 12, 13, 18, 19, 24, 25},
                                                    {9, 8},
                                                    {5, 5},
                                                    {1, 2, 3, 100},
                                                    {40, 41, 42, 43, 44, 45, 46, 47},
                                                    {10, 17, 24, 31},
                                                    {10, 17, 24, 30, 37},
                                                    {3, 10, 17, 17},
                                                    {4294967000u, 4294967200u},
                                                    {4294967000u, 4294967200u, 5}};
    for (const std::vector<NodeId>& given : cases) {
        const RunIds ids(given);
        ASSERT_EQ(ids.size(), given.size());
        for (std::size_t index = 0; index < given.size(); ++index)
            EXPECT_EQ(ids[index], given[index]);
        EXPECT_EQ(ids.front(), given.front());
        EXPECT_EQ(ids.back(), given.back());
        EXPECT_TRUE(ids == std::span(given));
        std::vector<NodeId> longer = given;
        longer.push_back(given.back() + 1);
        EXPECT_FALSE(ids == std::span(longer));
        std::vector<NodeId> other = given;
        ++other.back();
        EXPECT_FALSE(ids == std::span(other));
        // Each block is found at its place, and no id between them or past them is taken for one.
        if (!ids.follow())
            continue;
        for (NodeId id = given.front() > 3 ? given.front() - 3 : 1; id < given.back() + 40; ++id) {
            const auto found = std::ranges::find(given, id);
            const std::optional<std::size_t> place = ids.place_of(id);
            if (found == given.end())
                EXPECT_FALSE(place) << id;
            else
                EXPECT_EQ(place, static_cast<std::size_t>(found - given.begin())) << id;
        }
    }
    // Two steps in turn are taken only once each has come twice; one step at any length.
    for (const std::vector<NodeId>& alike :
         {std::vector<NodeId>{7, 8, 10, 11, 13}, {7, 9, 10, 12, 13, 15}, {4, 6, 8}, {4, 6}})
        EXPECT_TRUE(RunIds(alike).follow());
    for (const std::vector<NodeId>& unlike :
         {std::vector<NodeId>{7, 8, 10, 12}, {7, 9, 10, 11}, {7, 9, 10, 12}, {7, 8, 10}, {5, 5}})
        EXPECT_FALSE(RunIds(unlike).follow());
}

/// Whether two hints hold the same, to the bit.
void expect_same_hint(const HeightHints::Hint& kept, const HeightHints::Hint& written, NodeId id)
{
    const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
    EXPECT_EQ(std::bit_cast<std::uint64_t>(kept.advance), std::bit_cast<std::uint64_t>(written.advance))
        << id;
    for (const auto field : {&HeightHints::Hint::width, &HeightHints::Hint::box_x, &HeightHints::Hint::box_y,
                             &HeightHints::Hint::box_w, &HeightHints::Hint::box_h,
                             &HeightHints::Hint::inner_y, &HeightHints::Hint::placed_y})
        EXPECT_EQ(bits(kept.*field), bits(written.*field)) << id;
    EXPECT_EQ(kept.neighbours, written.neighbours) << id;
    EXPECT_EQ(kept.measurement, written.measurement) << id;
    EXPECT_EQ(kept.run, written.run) << id;
    EXPECT_EQ(kept.rides_row, written.rides_row) << id;
}

TEST(HintForms, ReadBackEveryHintAsItWasWrittenThroughWritesResetsAndRunsThatStandForThem)
{
    Document doc;
    doc.root = doc.create(NodeKind::Doc);
    constexpr NodeId kBlocks = 1000;
    for (NodeId block = 0; block < kBlocks; ++block)
        doc.create(NodeKind::Paragraph, doc.root);
    // Now and then a block holds another, as a small table or a section does.
    for (NodeId block = 2; block < kBlocks + 2; block += 7)
        doc.create(NodeKind::Paragraph, block);
    HeightHints hints;
    hints.refresh(doc, {});
    std::mt19937 random(87);
    // Mostly the few places that blocks of a kind share, a zero of either sign among them, and now and then
    // one of a block's own, so that a page comes to have had more forms than it holds at once.
    const std::array<float, 5> shared = {0.0f, -0.0f, 4.0f, 12.5f, 600.0f};
    const auto place = [&] {
        return random() % 5 == 0 ? static_cast<float>(random() % 100'000) / 7
                                 : shared[random() % shared.size()];
    };
    std::map<NodeId, HeightHints::Hint> written;
    for (int step = 0; step < 40'000; ++step) {
        const NodeId id = 2 + random() % kBlocks;
        if (random() % 25 == 0) {
            // A run of blocks measured one after another, mostly alike in all but their forms, as a run of
            // small tables is, so that the run stands for their hints; now and then one differs in a field
            // that a run keeps once for all, or the run's blocks do not follow one another. Now and then the
            // blocks are of two kinds that take turns, by a step of one id and one of two, each kind with its
            // own inside, as paragraphs and the notes they refer to are.
            const bool in_turns = random() % 3 == 0;
            const std::size_t count = std::min<std::size_t>(1 + random() % 128, kBlocks + 2 - id);
            const std::size_t odd = random() % 3 == 0 ? random() % count : count;
            const int field = static_cast<int>(random() % 7);
            const float other_inner_y = place();
            NodeId next_id = id;
            const HeightHints::Hint shared{.width = 600.0f,
                                           .neighbours = static_cast<std::uint8_t>(random() % 4),
                                           .inner_y = place(),
                                           .placed_y = place(),
                                           .rides_row = random() % 8 == 0};
            std::vector<NodeId> ids;
            for (std::size_t member = 0; member < count; ++member) {
                const NodeId member_id = next_id;
                next_id += in_turns && member % 2 == 1 ? 2 : 1;
                if (member_id >= kBlocks + 2)
                    break;
                if (field == 6 && member == odd && member > 0)
                    continue;
                ids.push_back(member_id);
                HeightHints::Hint hint = shared;
                if (in_turns && member % 2 == 1)
                    hint.inner_y = other_inner_y;
                hint.advance = 10 + static_cast<double>(random() % 4) / 3;
                hint.box_y = place();
                hint.box_h = place();
                hint.measurement = HeightHints::next_measurement();
                if (member == 0 || member + 1 == count)
                    hint.neighbours = static_cast<std::uint8_t>(random() % 4);
                if (member == odd) {
                    switch (field) {
                    case 0: hint.width = 580.5f; break;
                    case 1: hint.inner_y += 1; break;
                    case 2: hint.placed_y = -0.0f; break;
                    case 3: hint.rides_row = !hint.rides_row; break;
                    case 4: hint.neighbours ^= 1; break;
                    case 5: hint.measurement = HeightHints::next_measurement(); break;
                    default: break;
                    }
                }
                hints.write(ids.back(), hint);
                written[ids.back()] = hint;
            }
            hints.keep_run(doc, ids, 600.0, false);
            for (const NodeId member : ids)
                written[member].run = ids.front();
            // Its holders are noted stepped over with the measurements behind their hints.
            const HeightHints::Run& run = *hints.run(ids.front());
            for (std::size_t holder = 0; holder < run.holder_count(); ++holder)
                EXPECT_EQ(run.holder_measurement(holder), written[ids[run.holder_place(holder)]].measurement);
            continue;
        }
        if (random() % 10 == 0) {
            hints.forget_block(id);
            if (written.contains(id))
                written[id] = {};
            continue;
        }
        const HeightHints::Hint hint{.advance = 10 + static_cast<double>(random() % 1000) / 3,
                                     .width = random() % 2 ? 600.0f : 580.5f,
                                     .box_x = place(),
                                     .box_y = place(),
                                     .box_w = place(),
                                     .box_h = place(),
                                     .neighbours = static_cast<std::uint8_t>(random() % 256),
                                     .measurement = HeightHints::next_measurement(),
                                     .run = static_cast<NodeId>(random() % 3),
                                     .inner_y = place(),
                                     .placed_y = place(),
                                     .rides_row = random() % 2 == 0};
        hints.write(id, hint);
        written[id] = hint;
    }
    for (NodeId id = 1; id <= kBlocks + 1; ++id) {
        const std::optional<HeightHints::Hint> kept = hints.known(id);
        const auto found = written.find(id);
        ASSERT_EQ(kept.has_value(), found != written.end()) << id;
        if (kept) {
            expect_same_hint(*kept, found->second, id);
            EXPECT_EQ(hints.height(id), found->second.advance) << id;
            EXPECT_EQ(hints.measurement(id), found->second.measurement) << id;
        }
    }
}

TEST(RunForms, KeepEachBlocksHintWhileSharingThem)
{
    std::mt19937 random(87);
    for (int round = 0; round < 200; ++round) {
        // Mostly blocks of a few sizes, as runs of tables or headings are, now and then one of its own.
        std::vector<HeightHints::Run::Member> pool(1 + random() % 4);
        for (HeightHints::Run::Member& form : pool)
            form = {.advance = 20.0 + random() % 40 + 1.0 / 3, .box_y = 4, .box_w = 600, .box_h = 15.5f};
        HeightHints::Run run;
        std::vector<HeightHints::Run::Member> added;
        const std::size_t blocks = 1 + random() % 128;
        for (std::size_t place = 0; place < blocks; ++place) {
            HeightHints::Run::Member member = pool[random() % pool.size()];
            if (random() % 16 == 0)
                member.box_h += static_cast<float>(random() % 1000) / 8;
            ASSERT_TRUE(run.add_member(place, member));
            added.push_back(member);
        }
        for (std::size_t place = 0; place < blocks; ++place)
            EXPECT_EQ(run.member(place), added[place]) << round << " " << place;
        EXPECT_LE(run.forms.size(), blocks);
    }
    // A run holds as many forms as a byte numbers, and says so when it cannot take another.
    HeightHints::Run run;
    for (std::size_t place = 0; place < HeightHints::Run::kMostForms; ++place)
        ASSERT_TRUE(run.add_member(place, {.advance = 1.0 + static_cast<double>(place)}));
    EXPECT_FALSE(run.add_member(HeightHints::Run::kMostForms, {.advance = 0.5}));
    EXPECT_TRUE(run.add_member(HeightHints::Run::kMostForms, {.advance = 2.0}));
    EXPECT_EQ(run.member(HeightHints::Run::kMostForms).advance, 2.0);
}

TEST(RunHolders, AreTheMembersThatHoldOthersWithTheMeasurementsBehindTheirHints)
{
    constexpr std::size_t kMembers = 40;
    // Whether the member at a place holds a block of its own.
    const std::function<bool(std::size_t)> patterns[] = {
        [](std::size_t) { return true; },
        [](std::size_t) { return false; },
        [](std::size_t place) { return place != 0; },
        [](std::size_t place) { return place != kMembers / 2; },
        [](std::size_t place) { return place + 1 != kMembers; },
        [](std::size_t place) { return place % 2 == 0; },
    };
    for (std::size_t pattern = 0; pattern < std::size(patterns); ++pattern) {
        for (const bool follow : {true, false}) {
            Document doc;
            doc.root = doc.create(NodeKind::Doc);
            std::vector<NodeId> ids;
            std::vector<std::uint32_t> holding;
            for (std::size_t place = 0; place < kMembers; ++place) {
                ids.push_back(doc.create(NodeKind::Section, doc.root));
                if (patterns[pattern](place)) {
                    doc.create(NodeKind::Heading, ids.back());
                    holding.push_back(static_cast<std::uint32_t>(place));
                }
            }
            HeightHints hints;
            hints.refresh(doc, {});
            std::map<NodeId, std::uint64_t> measurements;
            for (std::size_t place = 0; place < kMembers; ++place) {
                // Measurements that do not follow one another skip one now and then.
                if (!follow && place % 3 == 0)
                    HeightHints::next_measurement();
                measurements[ids[place]] = HeightHints::next_measurement();
                hints.write(ids[place], {.advance = 20,
                                         .width = 600,
                                         .box_w = 600,
                                         .box_h = 18,
                                         .measurement = measurements[ids[place]]});
            }
            hints.keep_run(doc, ids, 600.0, false);
            const HeightHints::Run* run = hints.run(ids.front());
            ASSERT_NE(run, nullptr);
            std::vector<std::uint32_t> held;
            for (std::size_t holder = 0; holder < run->holder_count(); ++holder) {
                held.push_back(run->holder_place(holder));
                EXPECT_EQ(run->holder_measurement(holder), measurements[ids[held.back()]])
                    << pattern << follow << holder;
            }
            EXPECT_EQ(held, holding) << pattern << follow;
            // A run whose members all hold others keeps no list of them.
            EXPECT_EQ(run->holders.empty(), holding.empty() || holding.size() == kMembers) << pattern;
        }
    }
}

}  // namespace
}  // namespace quorvel
