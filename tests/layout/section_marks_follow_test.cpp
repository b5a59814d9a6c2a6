#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "layout/section_marks.h"

namespace quorvel {
namespace {

/// Many sections and headings under the root, some with prose, laid out in a band as a view lays them out.
class FollowedSectionMarks : public EngineFixture {
protected:
    FollowedSectionMarks()
    {
        request.height_hints = &hints;
        request.earlier = &result;
        for (int block = 0; block < 400; ++block)
            add_block(root, block);
    }

    /// A section with a heading and, now and then, prose; or a heading, or prose, under the root; or, seldom,
    /// as it breaks the runs that a layout steps over, an aside whose heading stands below its prose, so that
    /// its mark is not at the top of the aside's box.
    NodeId add_block(NodeId parent, int number)
    {
        const int shape = number % 37 == 36 ? 5 : number % 5;
        if (shape == 5) {
            const NodeId aside = add(parent, NodeKind::Aside);
            add(aside, NodeKind::Paragraph, "An aside's prose.");
            add(aside, NodeKind::Heading, "Heading in an aside");
            return aside;
        }
        if (shape == 3)
            return add(parent, NodeKind::Paragraph,
                       "Prose under the root, long enough to wrap once or twice.");
        if (shape == 4) {
            const NodeId heading = add(parent, NodeKind::Heading, "Heading under the root");
            doc.edit(heading).level = 2;
            return heading;
        }
        const NodeId section = add(parent, NodeKind::Section);
        add(section, NodeKind::Heading, "Heading " + std::to_string(number));
        if (shape != 0)
            add(section, NodeKind::Paragraph, "Some words of prose.");
        return section;
    }

    /// A node picked from all those the document holds, of a kind wanted.
    NodeId any(std::mt19937& random, bool (*wanted)(NodeView))
    {
        std::vector<NodeId> found;
        for (NodeId id = 1; id < doc.next_id(); ++id)
            if (doc.has(id) && id != root && wanted(doc.get(id)))
                found.push_back(id);
        return found.empty() ? kNoNode : found[random() % found.size()];
    }

    /// One edit of the kinds a person makes, picked at random.
    std::string edit(std::mt19937& random)
    {
        const auto heading = [](NodeView node) { return node.kind == NodeKind::Heading; };
        const auto prose = [](NodeView node) { return node.kind == NodeKind::Paragraph; };
        const auto section = [](NodeView node) { return node.kind == NodeKind::Section; };
        const auto block = [](NodeView) { return true; };
        const std::size_t blocks = doc.get(root).children.size();
        switch (random() % 9) {
        case 0:
            if (const NodeId id = any(random, heading))
                doc.edit(id).spans.at(0).text += "x";
            return "a letter in a heading";
        case 1:
            if (const NodeId id = any(random, prose))
                doc.edit(id).spans.at(0).text += random() % 2 ? " x" : std::string(90, 'w');
            return "a letter or a line in prose";
        case 2:
            if (const NodeId id = any(random, heading))
                doc.edit(id).level = static_cast<int>(random() % 4);
            return "a heading promoted or demoted";
        case 3: {
            const NodeId made = add_block(root, static_cast<int>(random() % 37));
            doc.detach(made);
            doc.insert_child(root, random() % (blocks + 1), made);
            return "a block put in under the root";
        }
        case 4:
            if (const NodeId id = any(random, section); id && random() % 2)
                add(id, NodeKind::Heading, "A heading more");
            else if (blocks > 1)
                doc.detach(doc.get(root).children.at(random() % blocks));
            return "a heading put in a section, or a block taken out";
        case 5:
            if (const NodeId id = any(random, block); id && blocks > 1) {
                doc.detach(id);
                doc.insert_child(root, random() % doc.get(root).children.size(), id);
            }
            return "a block moved";
        case 6:
            if (const NodeId id = any(random, section)) {
                if (!folded.erase(id))
                    folded.insert(id);
                hints.forget(doc, id);
            }
            return "a fold";
        case 7:
            if (const NodeId id = any(random, prose))
                doc.edit(id).kind = NodeKind::Heading;
            return "prose become a heading";
        default:
            request.viewport.top =
                std::uniform_real_distribution<double>(0, std::max(result.height - 400, 0.0))(random);
            request.viewport.bottom = request.viewport.top + 400;
            return "scrolled";
        }
    }

    /// Follows the marks to the latest layout, or builds them whole where they cannot be followed, and
    /// checks them against a whole build; then takes the basis anew. True where they were followed.
    /// Where `rounding` is not 0, each followed mark may stand that far from the built one: a mark moved with
    /// its block is reckoned from where the block was, not from the block's inside as a build reckons it.
    bool followed_or_built(SectionMarkBasis& basis, const SectionMarkInputs& inputs, double rounding = 0)
    {
        const bool followed = follow_section_marks(basis, doc, result, inputs);
        if (!followed)
            build_section_marks(doc, result, inputs);
        const std::vector<SectionMark> kept = kept_section_marks(memo);
        const std::vector<SectionMark> built =
            build_section_marks(doc, result, {&hints, &folded, inputs.line_height});
        if (rounding == 0) {
            EXPECT_EQ(kept, built);
        } else {
            EXPECT_EQ(kept.size(), built.size());
            for (std::size_t i = 0; i < std::min(kept.size(), built.size()); ++i) {
                EXPECT_EQ(kept[i].level, built[i].level) << "mark " << i;
                EXPECT_NEAR(kept[i].y, built[i].y, rounding) << "mark " << i;
            }
        }
        basis = section_mark_basis(doc, result, inputs);
        return followed;
    }

    /// 1,500 blocks under the root: long enough for the layouts to step over them in parts of many runs,
    /// which an aside would break, so none is among them.
    void make_long_without_asides()
    {
        while (!doc.get(root).children.empty())
            doc.detach(doc.get(root).children.front());
        for (int number = 0; doc.get(root).children.size() < 1500; ++number)
            if (number % 37 != 36)
                add_block(root, number);
    }

    /// What comes now and then beside a line moved, by `aside`: a heading far away promoted or demoted, or a
    /// letter in a section's heading, from `far`; a section but `spared` folded or unfolded; or the view
    /// moved to the share `elsewhere` of the way down. Says what it did.
    template <typename Far>
    std::string beside_a_line(std::mt19937& random, int aside, Far far, NodeId spared, double elsewhere)
    {
        const NodeIdsView blocks = doc.get(root).children;
        if (aside == 0) {
            const NodeId block = far();
            if (doc.get(block).kind == NodeKind::Heading)
                doc.edit(block).level = 1 + static_cast<int>(random() % 3);
            else if (doc.get(block).kind == NodeKind::Section)
                doc.edit(doc.get(block).children.front()).spans.at(0).text += "x";
            return ", and a heading far away promoted or demoted, or a letter in it";
        }
        if (aside == 1) {
            const NodeId section = blocks[random() % blocks.size()];
            if (doc.get(section).kind == NodeKind::Section && section != spared && !folded.erase(section))
                folded.insert(section);
            hints.forget(doc, section);
            return ", and a fold";
        }
        if (aside == 2) {
            request.viewport = {result.height * elsewhere, result.height * elsewhere + 400, 100};
            return ", seen from elsewhere";
        }
        return "";
    }

    /// Lays the view out at 600 after a line moved, follows the marks and checks them; counts in `few` a
    /// step that is `counted` and followed looking at fewer than an eighth of the root's children, and in
    /// `halved` one whose shown marks were found by halving.
    void follow_a_line(SectionMarkBasis& basis, const SectionMarkInputs& inputs, const std::string& what,
                       bool counted, int& few, int& halved)
    {
        lay_out(600);
        SCOPED_TRACE(what);
        const bool followed = followed_or_built(basis, inputs);
        if (counted && followed && memo.pieces_looked_at < doc.get(root).children.size() / 8)
            ++few;
        halved += last_in_rows_found_by_halving() ? 1 : 0;
    }

    /// Whether the marks that fall last in their rows, found by halving over the memo's pieces, are those a
    /// walk over every mark finds, on tracks of a few rows and of many, over the content and over more; false
    /// where the memo could not halve.
    bool last_in_rows_found_by_halving()
    {
        bool halved = true;
        for (const int rows : {3, 40, 997})
            for (const double content : {result.height, result.height * 1.5 + 7}) {
                const auto row = [&](double y) {
                    const auto at = static_cast<int>(std::clamp(y / content, 0.0, 1.0) * (rows - 1));
                    return std::clamp(at, 1, std::max(rows - 2, 1));
                };
                std::vector<SectionMark> walked;
                int last_row = -1;
                for (const SectionMark& mark : kept_section_marks(memo)) {
                    if (last_row >= 0 && row(mark.y) == last_row)
                        walked.pop_back();
                    walked.push_back(mark);
                    last_row = row(mark.y);
                }
                std::vector<SectionMark> halving;
                halved &=
                    memo.for_each_last_in_row(row, [&](const SectionMark& mark) { halving.push_back(mark); });
                if (halved) {
                    EXPECT_EQ(halving, walked) << rows << " rows over " << content;
                }
            }
        return halved;
    }

    /// Begins a walk afresh, as a view opens the document: the band at the top of a first layout at 600,
    /// which estimates what was never measured where asked to, and the marks built whole. Answers their
    /// basis.
    SectionMarkBasis opened_at_600(const SectionMarkInputs& inputs, bool estimate_unmeasured)
    {
        hints = {};
        memo = {};
        folded.clear();
        result = {};
        request.viewport = {0, 400, 100};
        request.estimate_unmeasured = estimate_unmeasured;
        request.estimate_holders = false;
        request.measure_blocks = 0;
        lay_out(600);
        build_section_marks(doc, result, inputs);
        return section_mark_basis(doc, result, inputs);
    }

    HeightHints hints;
    std::unordered_set<NodeId> folded;
    SectionMarkMemo memo;
};

// After every step the marks that followed it are those a whole build finds, and most steps are followed
// without one. Each walk begins as a view does: its first layout measures every block, then it may be
// resized, zoomed, a section folded or a link followed far down before the first edit, which is followed too.
TEST_F(FollowedSectionMarks, AreThoseBuiltAfreshAfterRandomEdits)
{
    enum class Before { Nothing, Resize, Zoom, Fold, FollowedLink };
    const std::pair<Before, const char*> befores[] = {{Before::Nothing, "opening"},
                                                      {Before::Resize, "a resize"},
                                                      {Before::Zoom, "a zoom"},
                                                      {Before::Fold, "a fold"},
                                                      {Before::FollowedLink, "a link followed"}};
    for (const unsigned seed : {1u, 2u, 3u})
        for (const auto& [before, what_before] : befores) {
            SCOPED_TRACE(std::string("seed ") + std::to_string(seed) + ", after " + what_before);
            std::mt19937 random(seed);
            hints = {};
            memo = {};
            folded.clear();
            result = {};
            double width = 600;
            SectionMarkInputs inputs{&hints, &folded, 18, &memo};
            request.viewport = {0, 400, 100};
            lay_out(width);
            ASSERT_TRUE(result.stepped_over.empty()) << "the first layout measures every block";
            const std::vector<SectionMark> built = build_section_marks(doc, result, inputs);
            EXPECT_EQ(kept_section_marks(memo), built);
            SectionMarkBasis basis = section_mark_basis(doc, result, inputs);
            // Whatever comes between, the marks it leaves are those of a whole build.
            const auto follow_or_build = [&] { return followed_or_built(basis, inputs); };
            if (before != Before::Nothing) {
                if (before == Before::Resize)
                    width = 500;
                else if (before == Before::Zoom)
                    inputs.line_height = 24;
                else if (before == Before::Fold)
                    folded.insert(doc.get(root).children.at(10));
                else
                    request.viewport = {result.height / 2, result.height / 2 + 400, 100};
                lay_out(width);
                follow_or_build();
            }
            // The first letter, in a heading far down, is followed as those after it are: the sections that
            // the first layouts laid out whole hold their marks where the letter's layout steps over them.
            const NodeIdsView blocks = doc.get(root).children;
            const auto far =
                std::find_if(blocks.begin() + static_cast<std::ptrdiff_t>(blocks.size() / 2), blocks.end(),
                             [&](NodeId id) { return doc.get(id).kind == NodeKind::Heading; });
            ASSERT_NE(far, blocks.end());
            doc.edit(*far).spans.at(0).text += "x";
            lay_out(width);
            ASSERT_TRUE(follow_or_build()) << "the first letter";
            EXPECT_LT(memo.pieces_read, blocks.size() / 4);
            int followed = 0;
            constexpr int kSteps = 120;
            for (int step = 0; step < kSteps; ++step) {
                // Now and then the view is resized between the edits, which lays out again what they left.
                const bool resize = random() % 12 == 0;
                if (resize)
                    width = width == 600 ? 500 : 600;
                const std::string what = resize ? "a resize" : edit(random);
                lay_out(width);
                SCOPED_TRACE("step " + std::to_string(step) + ": " + what);
                if (follow_or_build() && !resize) {
                    ++followed;
                    EXPECT_LT(memo.pieces_read, doc.get(root).children.size() / 4);
                }
            }
            EXPECT_GT(followed, kSteps * 3 / 4);
        }
}

// While a view measures again, a slice a layout, the sections that a new width left estimated, each layout
// is followed with the marks of a whole build, and reads again only the sections it measured or changed, not
// every one still estimated; edits now and then come between, as letters typed while it settles.
TEST_F(FollowedSectionMarks, FollowTheMeasuringAfterAWidthChangeSliceBySlice)
{
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const SectionMarkInputs inputs{&hints, &folded, 18, &memo};
        SectionMarkBasis basis = opened_at_600(inputs, false);
        // As a view asks: the band alone at the new width, then a share of what it estimated a layout.
        request.estimate_unmeasured = true;
        request.estimate_holders = true;
        int layouts = 0;
        int settling = 0;
        for (double width = 500; layouts < 400; ++layouts) {
            const bool slice = layouts % 7 != 3;
            const std::string what = slice ? "a slice measured" : edit(random);
            lay_out(width);
            request.estimate_holders = false;
            request.measure_blocks = 6;
            SCOPED_TRACE("layout " + std::to_string(layouts) + ": " + what);
            const bool followed = followed_or_built(basis, inputs);
            // The first few, whose estimates the width changed, may build them whole.
            if (slice && layouts >= 4 && result.settles_later) {
                ++settling;
                EXPECT_TRUE(followed);
                EXPECT_LT(memo.pieces_read, doc.get(root).children.size() / 8);
            }
            if (!result.settles_later)
                break;
        }
        EXPECT_GT(settling, 5) << "the measuring took a few layouts";
        EXPECT_LT(layouts, 400) << "the measuring ended";
    }
}

// Quotes, list items and sections that hold a heading below their prose keep marks that are not at the
// top of their boxes. Such a block laid out whole at one width, and stepped over on an estimate at the next,
// has them placed from its hints rather than from its boxes, and moved with it where only its place changed;
// so as the view's width steps and it measures again, is scrolled and takes letters far away, the marks
// followed stay those of a whole build.
TEST_F(FollowedSectionMarks, OfHeadingsInsideBlocksAreThoseBuiltAfreshAsTheWidthStepsAndTheViewMeasures)
{
    while (!doc.get(root).children.empty())
        doc.detach(doc.get(root).children.front());
    for (int block = 0; block < 240; ++block) {
        const std::string prose =
            "Prose above a heading inside a block, " + std::string(20 + block % 7 * 30, 'w');
        const auto prose_then_heading = [&](NodeId parent) {
            add(parent, NodeKind::Paragraph, prose);
            add(parent, NodeKind::Heading, "Heading inside " + std::to_string(block));
        };
        switch (block % 3) {
        case 0: prose_then_heading(add(root, NodeKind::Quote)); break;
        case 1: prose_then_heading(add(add(root, NodeKind::List), NodeKind::ListItem)); break;
        default: {
            const NodeId section = add(root, NodeKind::Section);
            add(section, NodeKind::Heading, "Section " + std::to_string(block));
            prose_then_heading(add(section, NodeKind::Quote));
        }
        }
    }
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const SectionMarkInputs inputs{&hints, &folded, 18, &memo};
        SectionMarkBasis basis = opened_at_600(inputs, true);
        const double widths[] = {600, 450, 520};
        std::size_t width = 0;
        int followed = 0;
        for (int layouts = 0; layouts < 160; ++layouts) {
            std::string what = "a slice measured";
            if (!result.settles_later || random() % 5 == 0) {
                switch (random() % 3) {
                case 0:
                    width = (width + 1) % std::size(widths);
                    request.estimate_holders = true;
                    what = "a width step";
                    break;
                case 1: {
                    request.viewport.top =
                        std::uniform_real_distribution<double>(0, std::max(result.height - 400, 0.0))(random);
                    request.viewport.bottom = request.viewport.top + 400;
                    what = "scrolled";
                    break;
                }
                default: {
                    const NodeIdsView blocks = doc.get(root).children;
                    NodeId prose = blocks[random() % blocks.size()];
                    // The section's quote, the list's item, and in it the prose.
                    while (doc.get(prose).kind != NodeKind::Paragraph) {
                        const NodeIdsView inside = doc.get(prose).children;
                        prose = doc.get(prose).kind == NodeKind::Section ? inside.back() : inside.front();
                    }
                    doc.edit(prose).spans.at(0).text += "x";
                    what = "a letter far away";
                }
                }
            }
            lay_out(widths[width]);
            request.estimate_holders = false;
            request.measure_blocks = 6;
            SCOPED_TRACE("layout " + std::to_string(layouts) + ": " + what);
            followed += followed_or_built(basis, inputs, 1e-6) ? 1 : 0;
        }
        EXPECT_GT(followed, 80) << "most layouts are followed";
    }
}

// A line added or taken away in prose near the end, where the view stands, moves no mark above it: the
// following looks only at the blocks from the view's on, not at the many above it whose runs of boxes and
// blocks stepped over are those of the layout before. Between such edits come a heading far up promoted or
// demoted, a fold, and a view scrolled up and back, after which it again looks only at the end; the marks
// stay those of a whole build throughout, and so do those that show on the scrollbar's track, each the last
// in its row, which are found by halving over the marks.
TEST_F(FollowedSectionMarks, OfLinesMovedAtTheEndLookOnlyAtTheEnd)
{
    make_long_without_asides();
    const auto prose = [](NodeView node) { return node.kind == NodeKind::Paragraph; };
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const SectionMarkInputs inputs{&hints, &folded, 18, &memo};
        SectionMarkBasis basis = opened_at_600(inputs, false);
        const auto to_end = [&] {
            request.viewport.top = std::max(result.height - 400, 0.0);
            request.viewport.bottom = request.viewport.top + 400;
        };
        to_end();
        // The view settles at the end: the layouts step over what lies above it, a run at a time, then take
        // the runs over.
        for (int layout = 0; layout < 3; ++layout) {
            lay_out(600);
            followed_or_built(basis, inputs);
            to_end();
        }
        const NodeIdsView blocks = doc.get(root).children;
        NodeId last_prose = kNoNode;
        for (std::size_t i = blocks.size(); i-- > 0 && !last_prose;)
            if (prose(doc.get(blocks[i])))
                last_prose = blocks[i];
        ASSERT_NE(last_prose, kNoNode);
        const std::string short_text = doc.get(last_prose).spans.at(0).text.str();
        int looked_at_end = 0;
        int halved = 0;
        for (int step = 0; step < 40; ++step) {
            std::string what = step % 2 ? "a line taken away at the end" : "a line added at the end";
            doc.edit(last_prose).spans.at(0).text = step % 2 ? short_text : short_text + std::string(90, 'w');
            const int aside = step % 10 == 9 ? static_cast<int>(random() % 3) : -1;
            what += beside_a_line(
                random, aside, [&] { return blocks[random() % (blocks.size() / 2)]; }, kNoNode, 1.0 / 3);
            follow_a_line(basis, inputs, "step " + std::to_string(step) + ": " + what,
                          aside == -1 && step % 10 != 0, looked_at_end, halved);
            to_end();
        }
        EXPECT_GT(looked_at_end, 20) << "most lines moved at the end look at the end alone";
        EXPECT_GT(halved, 30) << "most find the marks shown on the track by halving";
    }
}

// A line added or taken away in prose in the middle, where the view stands, moves every mark below it, and
// so does a paragraph put in there or taken out again, which moves the boxes below it along their list too:
// the following looks only at the blocks around the view, and those below move with the runs of their
// boxes, not one by one. Between such edits come a heading far up or far down promoted or demoted, a fold,
// and a view scrolled away and back; the marks stay those of a whole build throughout, and so do those that
// show on the track, found by halving over pieces placed from their runs' tops.
TEST_F(FollowedSectionMarks, OfLinesMovedInTheMiddleLookOnlyAroundTheEdit)
{
    make_long_without_asides();
    for (const unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const SectionMarkInputs inputs{&hints, &folded, 18, &memo};
        SectionMarkBasis basis = opened_at_600(inputs, false);
        const NodeIdsView blocks = doc.get(root).children;
        // A section with prose between a third and two thirds of the way down.
        std::size_t middle = blocks.size() / 3 + random() % (blocks.size() / 3);
        while (doc.get(blocks[middle]).kind != NodeKind::Section ||
               doc.get(blocks[middle]).children.size() < 2)
            ++middle;
        const NodeId section = blocks[middle];
        const NodeId prose = doc.get(section).children.back();
        const std::string short_text = doc.get(prose).spans.at(0).text.str();
        const auto to_middle = [&] {
            const auto box = result.boxes.find(section);
            ASSERT_NE(box, result.boxes.end());
            request.viewport.top = std::max(box->y - 150, 0.0);
            request.viewport.bottom = request.viewport.top + 400;
        };
        // The view settles there: the layouts step over what lies around it, a run at a time, then take the
        // runs over.
        for (int layout = 0; layout < 4; ++layout) {
            to_middle();
            lay_out(600);
            followed_or_built(basis, inputs);
        }
        NodeId put_in = kNoNode;
        int looked_around = 0;
        int halved = 0;
        for (int step = 0; step < 40; ++step) {
            std::string what;
            if (step % 4 == 1) {
                put_in = add(section, NodeKind::Paragraph, "A paragraph put in.");
                what = "a paragraph put in";
            } else if (step % 4 == 2) {
                doc.detach(put_in);
                what = "the paragraph taken out";
            } else {
                const bool longer = doc.get(prose).spans.at(0).text.str() == short_text;
                doc.edit(prose).spans.at(0).text = longer ? short_text + std::string(90, 'w') : short_text;
                what = longer ? "a line added" : "a line taken away";
            }
            const int aside = step % 10 == 9 ? static_cast<int>(random() % 3) : -1;
            const auto far = [&] {
                return blocks[random() % 2 ? random() % 100 : blocks.size() - 1 - random() % 100];
            };
            what += beside_a_line(random, aside, far, section, 0.9);
            follow_a_line(basis, inputs, "step " + std::to_string(step) + ": " + what,
                          aside == -1 && step % 10 != 0, looked_around, halved);
            to_middle();
        }
        EXPECT_GT(looked_around, 20) << "most lines moved in the middle look around the edit alone";
        EXPECT_GT(halved, 30) << "most find the marks shown on the track by halving";
    }
}

}  // namespace
}  // namespace quorvel
