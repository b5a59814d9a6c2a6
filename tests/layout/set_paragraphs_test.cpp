#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "document/text_queries.h"
#include "seeded_steps.h"

namespace quorvel {
namespace {

using enum NodeKind;

auto start_fields(const LineStart& start)
{
    return std::tie(start.node, start.span, start.offset, start.x, start.y);
}

/// An engine that keeps what it set from one layout to the next must lay out what a new engine does, after
/// edits, undo, and changes of style, settings, fonts, width and place.
class KeptParagraphs : public SeededSteps {
protected:
    KeptParagraphs()
    {
        top = 400;
        for (int section = 0; section < 30; ++section)
            add_section(root);
    }

    void add_section(NodeId parent)
    {
        const NodeId section = add(parent, Section);
        add(section, Heading, "A heading");
        const NodeId prose = add(section, Paragraph, "Some words before a link ");
        doc.edit(prose).spans.push_back(
            {.kind = InlineKind::Link, .text = "to elsewhere", .attributes = SpanAttributes{.href = "a.md"}});
        doc.edit(prose).spans.push_back({.marks = kMarkStrong, .text = " and strong words"});
        doc.edit(prose).spans.push_back({.kind = InlineKind::Code, .text = " code()"});
        doc.edit(prose).spans.push_back(
            {.text = " and a bare https://example.org/page that goes on a while."});
        const NodeId list = add(section, List);
        add(list, ListItem, "An item of a few words");
        add(list, ListItem, "Another item");
        add(section, Quote, "A quoted passage, long enough to take two lines in a narrow column of text.");
    }

    NodeId random_text_node()
    {
        const std::vector<NodeId> nodes = text_nodes(doc, root);
        return nodes[pick(nodes.size())];
    }

    void step() override
    {
        switch (pick(11)) {
        case 0:
        case 1:
        case 2: {
            before_edit();
            Node& node = doc.edit(random_text_node());
            SpanText& text = node.spans[pick(node.spans.size())].text;
            text.insert(pick(text.size() + 1), pick(4) == 0 ? " " : "x");
            break;
        }
        case 3: {
            before_edit();
            Node& node = doc.edit(random_text_node());
            SpanText& text = node.spans[pick(node.spans.size())].text;
            if (!text.empty())
                text.erase(pick(text.size()), 1);
            break;
        }
        case 4: undo(); break;
        case 5: {
            // The style is changed where it stands, as a sheet read again would change it.
            BlockStyle& prose = style.of(BlockRole::Paragraph);
            prose.color = prose.color ? std::nullopt : std::optional(Rgba{200, 20, 20, 255});
            style.of(InlineKind::Link).color = Rgba{static_cast<std::uint8_t>(pick(255)), 0, 200, 255};
            break;
        }
        case 6: pick_width(); break;
        case 7:
            engine.settings.justify = !engine.settings.justify;
            engine.settings.auto_links = pick(2) == 0;
            engine.settings.line_spacing = pick(2) == 0 ? 1.3 : 1.5;
            break;
        case 8: canvas.fonts().set_sizes(pick(2) == 0 ? 16 : 17, font(FontRole::heading).size()); break;
        case 9: {
            // A bare address that stops being one, or becomes one again, takes a link from the paragraphs
            // after it or gives them one, most often while they stay where they were.
            before_edit();
            Node& node = doc.edit(random_text_node());
            for (InlineSpan& span : node.spans)
                for (const auto& [from, to] :
                     {std::pair{"https://", "hxxps://"}, std::pair{"hxxps://", "https://"}})
                    if (const std::size_t at = span.text.find(from); at != std::string::npos) {
                        span.text.replace(at, 8, to);
                        return;
                    }
            break;
        }
        default: top = std::array{0.0, 37.5, 400.0, 1210.0, 3000.0}[pick(5)]; break;
        }
    }

    void check(int number) override
    {
        request.viewport = {top, top + 500, 100};
        request.earlier = &last;
        HeightHints fresh_hints = hints;
        const LayoutResult kept = engine.layout(doc, request);

        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        fresh.set_style(&style);
        LayoutRequest fresh_request = request;
        fresh_request.height_hints = &fresh_hints;
        fresh_request.earlier = nullptr;
        const LayoutResult expected = fresh.layout(doc, fresh_request);

        ASSERT_EQ(kept.height, expected.height) << "step " << number;
        ASSERT_EQ(kept.boxes, expected.boxes) << "step " << number;
        ASSERT_EQ(kept.glyphs.size(), expected.glyphs.size()) << "step " << number;
        for (std::size_t i = 0; i < kept.glyphs.size(); ++i)
            ASSERT_EQ(glyph_fields(kept, kept.glyphs[i]), glyph_fields(expected, expected.glyphs[i]))
                << "step " << number << ", glyph " << i;
        const std::vector<LineStart> kept_starts = every_line_start(kept);
        const std::vector<LineStart> expected_starts = every_line_start(expected);
        ASSERT_EQ(kept_starts.size(), expected_starts.size()) << "step " << number;
        for (std::size_t i = 0; i < kept_starts.size(); ++i)
            ASSERT_EQ(start_fields(kept_starts[i]), start_fields(expected_starts[i]))
                << "step " << number << ", line start " << i;
        // The index is taken over from the layout before where their glyphs are the same.
        ASSERT_EQ(kept.lines, expected.lines) << "step " << number;
        ASSERT_EQ(kept.node_runs, expected.node_runs) << "step " << number;
        ASSERT_EQ(kept.link_runs, expected.link_runs) << "step " << number;
        ASSERT_EQ(kept.glyph_order, expected.glyph_order) << "step " << number;
        last = kept;
    }

    LayoutResult last;
};

TEST_F(KeptParagraphs, LayOutWhatANewEngineDoesAfterEveryChange)
{
    run_seeds(80);
    // A change of width places again the paragraphs whose lines it leaves alone.
    EXPECT_GT(engine.work().paragraphs_placed_in_moved_columns, 0u);
}

/// A layout keeps the paragraphs that a band held, for the next layout to place again, and no others: one
/// that measures a long document whole would otherwise keep every paragraph of it.
TEST_F(EngineFixture, KeepsNoParagraphThatNoBandHeld)
{
    for (int number = 0; number < 3000; ++number)
        add(root, NodeKind::Paragraph,
            std::string(static_cast<std::size_t>(20 + (number * 37) % 300), 'w') + " words to wrap");
    HeightHints hints;
    std::set<NodeId> shown;
    // The first layout without hints, then the band moved down and back, cutting paragraphs at its edges.
    for (const bool hinted : {false, true}) {
        request.height_hints = hinted ? &hints : nullptr;
        for (const double top : {0.0, 30000.0, 30011.5, 120000.0, 7.25, 0.0}) {
            request.viewport = {top, top + 600, 100};
            lay_out(300);
            for (const PositionedGlyph& glyph : result.glyphs)
                shown.insert(glyph.node);
            EXPECT_LE(engine.work().paragraphs_kept, shown.size()) << top << (hinted ? " hinted" : "");
            EXPECT_GT(engine.work().paragraphs_kept, 0u) << top;
        }
    }
}

/// Views of one document that show different parts of it, laid out in turn as the tiles of a split are after
/// each letter, each place again what their own layouts set before, whatever the others' set between, and lay
/// out what a new engine does; more views than the engine keeps apart set theirs anew.
TEST_F(EngineFixture, KeepsWhatEachViewSetForItsOwnNextLayout)
{
    std::vector<NodeId> paragraphs;
    for (int number = 0; number < 3000; ++number)
        paragraphs.push_back(
            add(root, NodeKind::Paragraph,
                std::string(static_cast<std::size_t>(20 + (number * 37) % 300), 'w') + " words to wrap"));
    struct View {
        double top = 0;
        HeightHints hints{};
        LayoutResult last{};
    };
    for (const std::size_t count : {std::size_t{2}, std::size_t{6}}) {
        LayoutEngine viewer{canvas.fonts(), &images};
        viewer.settings = engine.settings;
        std::vector<View> views(count);
        for (std::size_t number = 0; number < count; ++number)
            views[number].top = 20000.0 * static_cast<double>(number);
        for (int round = 0; round < 4; ++round) {
            // A letter in the first view's band, which only that view sets anew.
            if (round == 2)
                doc.edit(paragraphs[3]).spans.back().text.insert(0, "x");
            for (std::size_t number = 0; number < count; ++number) {
                const std::string what = std::to_string(count) + " views, round " + std::to_string(round) +
                                         ", view " + std::to_string(number);
                View& view = views[number];
                request.view = static_cast<std::uint32_t>(number);
                request.width = 300;
                request.viewport = {view.top, view.top + 600, 100};
                request.earlier = &view.last;
                LayoutRequest afresh = request;
                HeightHints fresh_hints = view.hints;
                request.height_hints = &view.hints;
                const std::size_t set_before = viewer.work().paragraphs_set;
                LayoutResult laid = viewer.layout(doc, request);
                const std::size_t set = viewer.work().paragraphs_set - set_before;
                if (round == 0 || count > 2) {
                    EXPECT_GT(set, 0u) << what;
                } else if (round == 2 && number == 0) {
                    EXPECT_GE(set, 1u) << what;
                    EXPECT_LE(set, 3u) << what;
                } else {
                    EXPECT_EQ(set, 0u) << what;
                }

                LayoutEngine fresh{canvas.fonts(), &images};
                fresh.settings = engine.settings;
                afresh.height_hints = &fresh_hints;
                afresh.earlier = nullptr;
                const LayoutResult expected = fresh.layout(doc, afresh);
                ASSERT_EQ(laid.boxes, expected.boxes) << what;
                ASSERT_EQ(laid.glyphs.size(), expected.glyphs.size()) << what;
                for (std::size_t i = 0; i < laid.glyphs.size(); ++i)
                    ASSERT_EQ(glyph_fields(laid, laid.glyphs[i]), glyph_fields(expected, expected.glyphs[i]))
                        << what << ", glyph " << i;
                view.last = std::move(laid);
            }
        }
    }
}

/// The room that a layout keeps for the characters of the paragraphs it reads is what the latest layout
/// needed: a long paragraph read whole once, then kept as it was set or left out of the band, leaves none
/// behind, and one typed into keeps what its readings fill.
TEST_F(EngineFixture, KeepsRoomForTheCharactersThatTheLatestLayoutRead)
{
    constexpr std::size_t kLongChars = 6000;  ///< All within the band.
    constexpr std::size_t kSmallRoom = 2048;  ///< Of characters, more than a short paragraph needs.
    const NodeId long_one = add(root, NodeKind::Paragraph, repeated("a few words ", kLongChars / 12 + 1));
    for (int number = 0; number < 600; ++number)
        add(root, NodeKind::Paragraph, "A short paragraph of a few words.");
    HeightHints hints;
    request.height_hints = &hints;
    enum class Kept { room_for_all, little_room, room_for_readings };
    struct Step {
        const char* what;
        double top;
        bool typed;  ///< Into the long paragraph, before the layout.
        Kept kept;
    };
    for (const Step& step : {Step{"the first look", 0, false, Kept::room_for_all},
                             Step{"the band again", 0, false, Kept::little_room},
                             Step{"typed into", 0, true, Kept::room_for_readings},
                             Step{"typed into again", 0, true, Kept::room_for_readings},
                             Step{"a band below it", 8000, false, Kept::little_room},
                             Step{"back to it", 0, false, Kept::little_room},
                             Step{"typed into from below", 0, true, Kept::room_for_readings}}) {
        if (step.typed)
            doc.edit(long_one).spans.front().text.insert(0, "x");
        request.viewport = {step.top, step.top + 2000, 100};
        lay_out();
        const LayoutWork& work = engine.work();
        EXPECT_LE(work.spare_chars_kept, std::max(4 * work.most_chars_read, kSmallRoom)) << step.what;
        switch (step.kept) {
        case Kept::room_for_all:
            EXPECT_GE(work.most_chars_read, kLongChars) << step.what;
            EXPECT_GE(work.spare_chars_kept, kLongChars) << step.what;
            break;
        case Kept::little_room: EXPECT_LE(work.spare_chars_kept, kSmallRoom) << step.what; break;
        case Kept::room_for_readings:
            EXPECT_GE(work.spare_chars_kept, work.most_chars_read) << step.what;
            break;
        }
    }
}

/// Room for the boxes of many blocks, as a first look writes for the short flows it measures below its band,
/// is not handed on from layout to layout once the layouts of a band write a few: the view's layout and the
/// engine's spare room both let it go.
TEST_F(EngineFixture, GivesUpRoomForBoxesThatTheLatestLayoutsLeaveEmpty)
{
    for (int section = 0; section < 60; ++section) {
        const NodeId holder = add(root, NodeKind::Section);
        for (int number = 0; number < 100; ++number)
            add(holder, NodeKind::Paragraph, "A short paragraph.");
    }
    HeightHints hints;
    request.height_hints = &hints;
    request.estimate_unmeasured = true;
    request.viewport = {0, 1e9, 0};
    lay_out();
    const std::size_t many = result.boxes.size();
    ASSERT_GT(many, 6000u);
    for (const double top : {0.0, 200.0, 0.0, 400.0, 0.0}) {
        request.viewport = {top, top + 300, 0};
        request.earlier = &result;
        lay_out();
        request.earlier = nullptr;
    }
    EXPECT_LT(result.boxes.capacity(), many) << result.boxes.size() << " boxes";
    // The room spared by the layout before, taken by the next where the view's is given up.
    request.viewport = {0, 300, 0};
    lay_out();
    EXPECT_LT(result.boxes.capacity(), many) << result.boxes.size() << " boxes";
}

/// A long column of pages keeps every paragraph of the document set, so the record of one, its entry of the
/// table and its lines, takes no more than a few words beside those lines: a paragraph of one line here, as
/// many of a novel's are, whose record with a view's room for glyphs and vectors of three words held 350
/// bytes.
TEST_F(EngineFixture, KeepsEachParagraphOfAColumnOfPagesInAFewWordsBesideItsLines)
{
    constexpr int kParagraphs = 2000;
    for (int number = 0; number < kParagraphs; ++number)
        add(root, NodeKind::Paragraph, "A short paragraph " + std::to_string(number) + ".");
    result = engine.layout(doc, {.width = 600, .pages = ColumnOfPages{}});
    const std::size_t kept = engine.work().paragraphs_kept;
    ASSERT_GE(kept, std::size_t{kParagraphs});
    const double per_paragraph =
        static_cast<double>(engine.bytes_of_set_paragraphs()) / static_cast<double>(kept);
    EXPECT_LE(per_paragraph, 330.0) << engine.bytes_of_set_paragraphs() << " for " << kept;
}

}  // namespace
}  // namespace quorvel
