#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "markup/markup.h"
#include "seeded_steps.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using enum NodeKind;

/// A layout that keeps the rows of runs of pictures, and the hints of their blocks, from layout to layout
/// must place what a layout that keeps nothing places, after letters typed before, in and after the runs,
/// pictures put in and taken out, undo, pictures that come to be, and changes of width and of place.
class PictureRowSteps : public SeededSteps {
protected:
    PictureRowSteps()
    {
        request.base_path = dir.path();
        for (std::size_t number = 0; number < kSizes.size(); ++number)
            test::SoftwareCanvas(kSizes[number].first, kSizes[number].second)
                .save(dir.path("picture-" + std::to_string(number) + ".bmp"));
        for (int block = 0; block < 420; ++block)
            doc.add_child(root, make_block(block));
    }

    static constexpr std::array<std::pair<int, int>, 5> kSizes{
        {{800, 600}, {400, 600}, {300, 300}, {1200, 400}, {50, 80}}};

    /// Two long runs of pictures, then a short one, between paragraphs.
    NodeId make_block(int number)
    {
        if (number == 0 || number == 200 || number == 380 || number >= 410)
            return paragraph(number);
        return picture(number);
    }

    NodeId paragraph(int number)
    {
        const NodeId block = doc.create(Paragraph);
        doc.append_text(block, "A paragraph of a few words, number " + std::to_string(number));
        return block;
    }

    std::string source(int number)
    {
        // Now and then a picture whose file is missing, until a step makes it.
        if (number % 7 == 3)
            return "missing-" + std::to_string(number) + ".bmp";
        return "picture-" + std::to_string(number % kSizes.size()) + ".bmp";
    }

    /// An image, or a figure of an image and a caption.
    NodeId picture(int number)
    {
        if (number % 3 == 1) {
            const NodeId figure = doc.create(Figure);
            const NodeId image = doc.create(Image, figure);
            doc.edit(image).set_src(source(number));
            const NodeId caption = doc.create(Caption, figure);
            doc.append_text(caption, std::string(static_cast<std::size_t>(number % 5) * 9 + 3, 'c'));
            return figure;
        }
        const NodeId image = doc.create(Image);
        doc.edit(image).set_src(source(number));
        return image;
    }

    NodeId random_block() { return doc.get(root).children[pick(doc.get(root).children.size())]; }

    std::vector<NodeId> of_kind(NodeKind kind) const
    {
        std::vector<NodeId> found;
        for (NodeId id = 1; id < doc.next_id(); ++id)
            if (doc.has(id) && doc.get(id).kind == kind && doc.get(id).parent != kNoNode)
                found.push_back(id);
        return found;
    }

    void type_into(NodeId block)
    {
        SpanText& text = doc.edit(block).spans.front().text;
        // Enough letters to widen a figure now and then.
        text.insert(pick(text.size() + 1), pick(3) == 0 ? std::string(40, 'x') : "x");
    }

    void step() override
    {
        switch (pick(12)) {
        case 0:
        case 1: {
            before_edit();
            const std::vector<NodeId> paragraphs = of_kind(Paragraph);
            type_into(paragraphs[pick(paragraphs.size())]);
            break;
        }
        case 2:
        case 3: {
            before_edit();
            const std::vector<NodeId> captions = of_kind(Caption);
            type_into(captions[pick(captions.size())]);
            break;
        }
        case 4:
            before_edit();
            doc.insert_child(root, pick(doc.get(root).children.size() + 1),
                             picture(static_cast<int>(pick(64))));
            break;
        case 5:
            before_edit();
            doc.detach(random_block());
            break;
        case 6: {
            // A picture that was missing comes to be, and the page is read again.
            std::vector<std::string> missing;
            for (const NodeId image : of_kind(Image))
                if (const std::string& src = doc.get(image).src(); src.starts_with("missing-"))
                    missing.push_back(src);
            if (missing.empty())
                break;
            const std::string src = missing[pick(missing.size())];
            test::SoftwareCanvas(200 + static_cast<int>(pick(400)), 100 + static_cast<int>(pick(300)))
                .save(dir.path(src));
            images_cache().retry_failed_loads();
            break;
        }
        case 7: {
            // A paragraph turns to a picture and joins the runs beside it, or a picture loses its source.
            before_edit();
            Node& block = doc.edit(random_block());
            if (block.kind == Paragraph) {
                block.kind = Image;
                block.spans.clear();
                block.set_src(source(1));
            } else if (block.kind == Image) {
                block.set_src("");
            }
            break;
        }
        case 8: undo(); break;
        case 9: pick_width(); break;
        default: top = std::floor(static_cast<double>(pick(1000)) / 1000.0 * height); break;
        }
    }

    ImageCache& images_cache() { return images; }

    void check(int number) override
    {
        const auto [kept, expected] = lay_out_kept_and_whole();
        ASSERT_NEAR(kept.height, expected.height, 0.01) << "step " << number;

        // Every box of the kept layout is one that the whole one has, and each of the picture blocks' boxes
        // and pictures in the band is there too.
        const auto near = [](double a, double b) { return std::abs(a - b) < 0.02; };
        for (const LayoutBox& box : kept.boxes) {
            const bool found = std::ranges::any_of(expected.boxes, [&](const LayoutBox& other) {
                return other.node == box.node && near(box.x, other.x) && near(box.y, other.y) &&
                       near(box.w, other.w) && near(box.h, other.h);
            });
            ASSERT_TRUE(found) << "step " << number << ", node " << box.node << " at " << box.y;
        }
        const auto in_band = [&](double y, double h) {
            return y + h >= kept.band_top && y <= kept.band_bottom;
        };
        for (const LayoutBox& box : expected.boxes) {
            const NodeView node = doc.get(box.node);
            if (node.parent != root || (node.kind != Image && node.kind != Figure) || !in_band(box.y, box.h))
                continue;
            const bool found = std::ranges::any_of(kept.boxes, [&](const LayoutBox& other) {
                return other.node == box.node && near(box.x, other.x) && near(box.y, other.y) &&
                       near(box.w, other.w) && near(box.h, other.h);
            });
            ASSERT_TRUE(found) << "step " << number << ", block " << box.node << " at " << box.y;
        }
        for (const PositionedImage& image : expected.images) {
            if (!in_band(image.y, image.h))
                continue;
            const bool found = std::ranges::any_of(kept.images, [&](const PositionedImage& other) {
                return other.node == image.node && near(image.x, other.x) && near(image.y, other.y) &&
                       near(image.w, other.w) && near(image.h, other.h);
            });
            ASSERT_TRUE(found) << "step " << number << ", picture " << image.node << " at " << image.y;
        }
    }

    test::TempDir dir;
};

TEST_F(PictureRowSteps, PlaceWhatAWholeLayoutDoesAfterEveryChange)
{
    run_seeds(60);
}

TEST_F(PictureRowSteps, OutOfSightAreSteppedOverInRunsAndKeepTheirRows)
{
    request.viewport = {0, 500, 100};
    engine.layout(doc, request);
    request.viewport = {20000, 20500, 100};
    const LayoutResult far = engine.layout(doc, request);
    ASSERT_TRUE(far.partial);
    // Each picture of a row but its first moves y by nothing, and is stepped over all the same.
    const NodeIdsView blocks = doc.get(root).children;
    const auto count_hints = [&](bool in_runs) {
        return std::ranges::count_if(blocks, [&](NodeId block) {
            const std::optional<HeightHints::Hint> hint = hints.known(block);
            return hint && hint->rides_row && (!in_runs || hint->run != kNoNode);
        });
    };
    EXPECT_GT(count_hints(true), 100);
    // A letter in the paragraph after the runs breaks none of their rows again, which would forget the
    // hints of their pictures.
    const auto measured = count_hints(false);
    const NodeId last = blocks.back();
    ASSERT_EQ(doc.get(last).kind, Paragraph);
    doc.edit(last).spans.front().text.append("x");
    engine.layout(doc, request);
    EXPECT_EQ(count_hints(false), measured);
    top = 20000;
    check(0);
}

TEST_F(PictureRowSteps, APictureFindsItsRunAmongManyByLookingAtAFew)
{
    // Pictures alone between paragraphs, as among tables, each a run of its own: a layout of the whole, and
    // one at a new width, look at a run or two for each, not at every run made before it.
    std::string text;
    constexpr std::size_t kPictures = 300;
    for (std::size_t number = 0; number < kPictures; ++number)
        text += "![A lamp](picture-" + std::to_string(number % kSizes.size()) + ".bmp)\n\nA paragraph.\n\n";
    doc = parse_markup(text);
    for (const double width : {640.0, 500.0}) {
        request.width = width;
        const std::size_t before = engine.work().picture_runs_looked_at;
        const LayoutResult whole = engine.layout(doc, request);
        EXPECT_EQ(whole.images.size(), kPictures);
        EXPECT_LE(engine.work().picture_runs_looked_at - before, 2 * kPictures) << width;
    }
}

}  // namespace
}  // namespace quorvel
