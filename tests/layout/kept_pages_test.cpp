#include <array>
#include <string>
#include <utility>
#include <vector>

#include "document/text_queries.h"
#include "layout/paginator.h"
#include "markup/markup.h"
#include "seeded_steps.h"

namespace quorvel {
namespace {

using enum NodeKind;

/// Prose, lists, quotes, tables, pictures, formulas, code, rules and headings, as a long book has them.
std::string book_text()
{
    std::string text;
    for (int chapter = 0; chapter < 6; ++chapter) {
        text += "## Chapter " + std::to_string(chapter) + "\n\n";
        text +=
            "The keeper trimmed the wick and wrote in the log what ships had passed, and then the weather, "
            "which was [fair](fair.md) for once.\n\n";
        text += "- A lamp\n- Some oil for the lamp\n\n";
        text += "> A quoted passage, long enough to take two lines in a narrow column of text.\n\n";
        text += "| Name | Depth |\n|---|---|\n| Reef | 4 |\n| Shoal | 12 |\n\n";
        text += "![The tower](tower.png)\n\n";
        text += "$$\\frac{a + b}{\\sqrt{c}}$$\n\n";
        text += "A formula $x^2$ in a line, and one more line of words after it to wrap.\n\n";
        text += "```\nsweep(beam);\nlog(ships);\n```\n\n";
        text += "---\n\n";
    }
    return text;
}

/// A view in pages lays out the long column again at each change, keeping the paragraphs it set where its
/// last pages hold their glyphs. After every change its pages must be those that a new engine cuts.
class KeptPages : public SeededSteps {
protected:
    KeptPages()
    {
        doc = parse_markup(book_text());
        request.height_hints = nullptr;
        request.width = 420;
    }

    NodeId random_text_node()
    {
        std::vector<NodeId> nodes = text_nodes(doc, doc.root);
        std::erase_if(nodes, [&](NodeId id) { return doc.get(id).spans.empty(); });
        return nodes[pick(nodes.size())];
    }

    NodeId random_block()
    {
        const std::vector<NodeId> blocks(doc.get(doc.root).children.begin(),
                                         doc.get(doc.root).children.end());
        return blocks[pick(blocks.size())];
    }

    void type_into_text(std::string_view letters)
    {
        before_edit();
        Node& node = doc.edit(random_text_node());
        SpanText& text = node.spans[pick(node.spans.size())].text;
        text.insert(pick(text.size() + 1), letters);
    }

    void step() override
    {
        switch (pick(12)) {
        case 0:
        case 1:
        case 2: type_into_text(pick(4) == 0 ? " " : "x"); break;
        case 3: type_into_text(" and a clause long enough to take a line of its own"); break;
        case 4: {
            before_edit();
            Node& node = doc.edit(random_text_node());
            SpanText& text = node.spans[pick(node.spans.size())].text;
            if (!text.empty())
                text.erase(pick(text.size()), std::min<std::size_t>(text.size(), 1 + pick(3) * 20));
            break;
        }
        case 5: {
            // A new block, as Enter makes one: empty, or with a few words, or a rule.
            before_edit();
            const NodeKind kind = pick(3) == 0 ? Rule : Paragraph;
            const NodeId block = doc.create(kind);
            if (kind == Paragraph && pick(2) == 0)
                doc.edit(block).spans.push_back({.text = "New words of a new paragraph."});
            doc.insert_after(random_block(), block);
            break;
        }
        case 6: {
            before_edit();
            const std::vector<NodeId> blocks(doc.get(doc.root).children.begin(),
                                             doc.get(doc.root).children.end());
            if (blocks.size() > 4)
                doc.detach(blocks[pick(blocks.size())]);
            break;
        }
        case 7: undo(); break;
        case 8: columns = 1 + static_cast<int>(pick(3)); break;
        case 9: page_height = std::array{180.0, 311.0, 540.0}[pick(3)]; break;
        case 10: pick_width(); break;
        default: engine.settings.justify = !engine.settings.justify; break;
        }
    }

    PageSpec spec() const
    {
        return {.page_height = page_height,
                .margin_top = 14,
                .margin_bottom = 14,
                .columns = columns,
                .column_pitch = request.width,
                .content_top = 0,
                .extents = glyph_extents(canvas.fonts())};
    }

    void check(int number) override
    {
        const PageSpec now = spec();
        request.earlier = &last;
        request.pages = ColumnOfPages{.earlier_map = &last_map,
                                      .earlier_spec = &last_spec,
                                      .columns = columns,
                                      .column_pitch = request.width};
        PageMap map;
        LayoutResult kept = paginate(engine.layout(doc, request), now, map, &last);

        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        fresh.set_style(&style);
        PageMap fresh_map;
        const LayoutResult expected = paginate(fresh.layout(doc, {.width = request.width}), now, fresh_map);

        const std::string where = "step " + std::to_string(number);
        ASSERT_EQ(map.pages.size(), fresh_map.pages.size()) << where;
        for (std::size_t page = 0; page < map.pages.size(); ++page)
            ASSERT_EQ(std::tie(map.pages[page].top, map.pages[page].bottom, map.pages[page].first_glyph),
                      std::tie(fresh_map.pages[page].top, fresh_map.pages[page].bottom,
                               fresh_map.pages[page].first_glyph))
                << where << ", page " << page;
        ASSERT_EQ(kept.height, expected.height) << where;
        ASSERT_EQ(kept.glyphs.size(), expected.glyphs.size()) << where;
        for (std::size_t i = 0; i < kept.glyphs.size(); ++i)
            ASSERT_EQ(glyph_fields(kept, kept.glyphs[i]), glyph_fields(expected, expected.glyphs[i]))
                << where << ", glyph " << i;
        ASSERT_EQ(kept.boxes, expected.boxes) << where;
        ASSERT_EQ(kept.rules, expected.rules) << where;
        ASSERT_EQ(kept.table_rules, expected.table_rules) << where;
        ASSERT_EQ(kept.code_boxes, expected.code_boxes) << where;
        ASSERT_EQ(kept.images.size(), expected.images.size()) << where;
        for (std::size_t i = 0; i < kept.images.size(); ++i)
            ASSERT_EQ(std::tie(kept.images[i].x, kept.images[i].y, kept.images[i].w, kept.images[i].h),
                      std::tie(expected.images[i].x, expected.images[i].y, expected.images[i].w,
                               expected.images[i].h))
                << where << ", picture " << i;
        ASSERT_EQ(kept.math.size(), expected.math.size()) << where;
        for (std::size_t i = 0; i < kept.math.size(); ++i)
            ASSERT_EQ(std::tie(kept.math[i].x, kept.math[i].y),
                      std::tie(expected.math[i].x, expected.math[i].y))
                << where << ", formula " << i;
        const std::vector<LineStart> kept_starts = every_line_start(kept);
        const std::vector<LineStart> expected_starts = every_line_start(expected);
        ASSERT_EQ(kept_starts.size(), expected_starts.size()) << where;
        for (std::size_t i = 0; i < kept_starts.size(); ++i)
            ASSERT_EQ(
                std::tie(kept_starts[i].node, kept_starts[i].offset, kept_starts[i].x, kept_starts[i].y),
                std::tie(expected_starts[i].node, expected_starts[i].offset, expected_starts[i].x,
                         expected_starts[i].y))
                << where << ", line start " << i;
        ASSERT_EQ(kept.lines, expected.lines) << where;
        ASSERT_EQ(kept.node_runs, expected.node_runs) << where;
        ASSERT_EQ(kept.link_runs, expected.link_runs) << where;
        ASSERT_EQ(kept.glyph_order, expected.glyph_order) << where;
        last = std::move(kept);
        last_map = std::move(map);
        last_spec = now;
    }

    int columns = 1;
    double page_height = 311;
    LayoutResult last;
    PageMap last_map;
    PageSpec last_spec;
};

TEST_F(KeptPages, CutWhatANewEngineCutsAfterEveryChange)
{
    run_seeds(60);
    // Most paragraphs are read back from the pages before rather than set again.
    EXPECT_GT(engine.work().paragraphs_read_from_pages, 4 * engine.work().paragraphs_set);
}

}  // namespace
}  // namespace quorvel
