/*
 * Lays out real markup and checks that carets survive the way to the screen and back, and that
 * moving up and down stops at the right blocks. The round trip turns each caret into a point with
 * caret_screen_pos and the point into a caret with hit_test, on a plain layout and on pages. Tests
 * may replace the document or change the engine's settings, as gtest builds a new fixture for
 * each.
 */
#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "foundation/utf8.h"
#include "layout/caret_geometry.h"
#include "layout/hit_tests.h"
#include "layout/layout_engine.h"
#include "layout/paginator.h"
#include "layout/vertical_motion.h"
#include "markup/markup.h"
#include "support/software_canvas.h"

namespace quorvel {
namespace {

// The accented letter takes two bytes in UTF-8, so an offset counted in bytes would be one too far
// after it. The code block holds a tab and an empty line.
constexpr std::string_view kSample = R"(# A heading that is long enough to wrap

Plain, **bold**, *slanted*, `code` and a [link](x), then a note[^n] and jiffy words that run on, naïvely.

- an item with several words in it
  - and one inside

> A quotation of some length, which wraps as well.

```
int main()
	return 0;

}
```

| Name | Size |
|------|-----:|
| one  | 1.5  |

[^n]: The note.
)";

class RealLayout : public testing::Test {
protected:
    std::vector<Caret> all_carets() const
    {
        std::vector<Caret> carets;
        for (NodeId id : text_nodes(doc, doc.root)) {
            const InlineSpansView spans = doc.get(id).spans;
            // The offset runs up to and including the length, so a boundary between two spans is
            // tried from both sides. A node without spans adds no caret.
            for (std::uint32_t span = 0; span < spans.size(); ++span)
                for (std::uint32_t offset = 0; offset <= utf8_length(spans[span].text); ++offset)
                    carets.push_back({id, span, offset});
        }
        return carets;
    }

    /// The end of one span and the start of the next are the same spot.
    std::pair<NodeId, std::size_t> spot(Caret caret) const
    {
        // With a first span of five characters, {0, 5} and {1, 0} both come to 5.
        std::size_t characters = caret.offset;
        for (std::uint32_t span = 0; span < caret.span; ++span)
            characters += utf8_length(doc.get(caret.node).spans[span].text);
        return {caret.node, characters};
    }

    void expect_round_trips(const LayoutResult& layout) const
    {
        for (Caret caret : all_carets()) {
            const CaretScreenPos at = caret_screen_pos(layout, caret, 40, 20);
            // A failed assertion leaves only this helper, so the calling test goes on with its
            // next layout.
            ASSERT_TRUE(at.valid);
            // The point is raised by 6 from the caret's own height to fall within its line, and
            // the scroll of 40 must be the one given above, or the hit would land elsewhere.
            EXPECT_EQ(spot(hit_test(layout, at.x, at.y - 6, 40).value()), spot(caret))
                << plain_text(doc, caret.node);
        }
    }

    // The canvas stands before the engine because members are built in the order declared, and the
    // engine takes its fonts.
    test::SoftwareCanvas canvas{1, 1};
    LayoutEngine engine{canvas.fonts(), nullptr};
    Document doc = parse_markup(kSample);
};

TEST_F(RealLayout, AClickOnACaretGivesThatCaretBack)
{
    for (double width : {900.0, 260.0}) {
        for (bool justify : {false, true}) {
            // Set before the layout is made, since the engine reads its settings there.
            engine.settings.justify = justify;
            expect_round_trips(engine.layout(doc, {.width = width}));
        }
    }
}

TEST_F(RealLayout, AClickOnACaretGivesThatCaretBackInPages)
{
    const PageSpec spec{
        .page_height = 200, .columns = 2, .column_pitch = 300, .extents = glyph_extents(canvas.fonts())};
    PageMap map;
    expect_round_trips(paginate(engine.layout(doc, {.width = 300}), spec, map));
    // Makes sure that the text really spread over several pages; on a single one the round trip
    // would prove little. The map is filled by the call above.
    EXPECT_GT(map.pages.size(), 2);
}

TEST_F(RealLayout, ARaisedReferenceIsNoLineOfItsOwn)
{
    doc = parse_markup("first\n\nsecond and a note[^n]\n\nthird\n");
    const LayoutResult layout = engine.layout(doc, {.width = 900});
    const std::vector<NodeId> lines = text_nodes(doc, doc.root);

    Caret caret{lines[0]};
    ASSERT_TRUE(move_down(doc, layout, caret, 0));
    EXPECT_EQ(caret, Caret{lines[1]});
    ASSERT_TRUE(move_up(doc, layout, caret, 0));
    EXPECT_EQ(caret, Caret{lines[0]});

    // Starts in the second span, at the raised reference. Were its height taken for a line of its
    // own, moving down could stop at the rest of the same paragraph instead of the third.
    caret = {lines[1], 1, 0};
    ASSERT_TRUE(move_down(doc, layout, caret, 0));
    EXPECT_EQ(caret, Caret{lines[2]});
}

TEST_F(RealLayout, UpAndDownStopInABlockWithoutText)
{
    doc = parse_markup("para one\n\npara three\n\n```\nf(x)\n```\n");
    const std::vector<NodeId> lines = text_nodes(doc, doc.root);
    for (const int empties : {1, 2}) {
        std::vector<NodeId> empty;
        for (int each = 0; each < empties; ++each) {
            empty.push_back(doc.create(NodeKind::Paragraph));
            // Each new paragraph goes after the one made before it, so the document keeps them in
            // the order of the list.
            doc.insert_after(each == 0 ? lines[0] : empty[each - 1], empty.back());
        }
        const LayoutResult layout = engine.layout(doc, {.width = 900});
        // The blocks in the order that moving down must visit them: with two empty paragraphs,
        // four stops and three moves.
        std::vector<NodeId> down{lines[0]};
        down.insert(down.end(), empty.begin(), empty.end());
        down.push_back(lines[1]);

        Caret caret = caret_at_end(doc.get(lines[0]));
        for (std::size_t step = 1; step < down.size(); ++step) {
            ASSERT_TRUE(move_down(doc, layout, caret, 60)) << empties << " " << step;
            EXPECT_EQ(caret.node, down[step]) << empties << " " << step;
        }
        // The test lowers the step before the body runs, so with four stops it takes 2, 1 and 0,
        // and the unsigned count is not used once it wraps.
        for (std::size_t step = down.size() - 1; step-- > 0;) {
            ASSERT_TRUE(move_up(doc, layout, caret, 60)) << empties << " " << step;
            EXPECT_EQ(caret.node, down[step]) << empties << " " << step;
        }
        // Takes the empty paragraphs out again, so that the next round starts from the parsed text
        // alone.
        for (const NodeId each : empty)
            doc.detach(each);
    }
}

}  // namespace
}  // namespace quorvel
