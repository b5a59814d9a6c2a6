#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "document/subtree_copy.h"
#include "document/tree_walk.h"
#include "kept_pages_fixture.h"
#include "layout/glyph_index.h"
#include "layout/paginator.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

using enum NodeKind;

/// Prose in which a few paragraphs mark notes, one of them twice, and the notes at the end.
std::string noted_text()
{
    std::string text;
    for (int part = 0; part < 8; ++part) {
        const std::string n = std::to_string(part);
        text += "## Part " + n + "\n\n";
        text +=
            "The keeper trimmed the wick and wrote in the log what ships had passed, and the weather.\n\n";
        if (part % 3 == 1)
            text +=
                "A passage that marks a note[^n" + n + "] and goes on past it to a second line of words.\n\n";
        if (part == 4)
            text += "Two marks of the same[^n1] note[^n1], in a line.\n\n";
        text += "| Name | Depth |\n|---|---|\n| Reef | 4 |\n\n";
    }
    for (int part = 1; part < 8; part += 3)
        text += "[^n" + std::to_string(part) + "]: A note on part " + std::to_string(part) + ".\n\n";
    return text;
}

/// The runs of the references to notes, read from every glyph of a layout.
std::vector<GlyphRun> footnote_refs_read_whole(const LayoutResult& layout)
{
    LayoutResult fresh;
    fresh.glyphs = layout.glyphs;
    index_glyphs(fresh);
    return fresh.footnote_ref_runs;
}

/// A view in pages takes the index of its pages over from the pages before, where their glyphs agree. After
/// every change the references to notes that it keeps must be those that a reading of all its glyphs finds,
/// as the strip of notes asks whether any is placed at all.
class FootnoteRefsInPages : public KeptPagesFixture {
protected:
    FootnoteRefsInPages() : KeptPagesFixture(noted_text()) {}

    /// A paragraph that marks a note, as one pasted in brings it.
    void add_marking_paragraph()
    {
        before_edit();
        const Document pasted = parse_markup("Pasted words that mark[^n1] a note.\n");
        const NodeId block = copy_subtree(pasted, pasted.get(pasted.root).children.front(), doc, kNoNode);
        doc.insert_after(random_block(), block);
    }

    /// Takes out a note, whose mark is set as a reference is, or a block that marks one, where there is one,
    /// so that a document may come to mark none.
    void remove_marking_block()
    {
        std::vector<NodeId> marking;
        for (const NodeView node : TreeWalk(doc, doc.root))
            if (node.kind == Footnote || std::ranges::any_of(node.spans, [](const InlineSpan& span) {
                    return span.kind == InlineKind::FootnoteRef;
                }))
                marking.push_back(node.id);
        if (marking.empty())
            return;
        before_edit();
        doc.detach(marking[pick(marking.size())]);
    }

    void step() override
    {
        switch (pick(10)) {
        case 0:
        case 1:
            type_into_text(pick(3) == 0 ? " and a clause long enough to take a line of its own" : "x");
            break;
        case 2: add_marking_paragraph(); break;
        case 3:
        case 4:
        case 5: remove_marking_block(); break;
        case 6: undo(); break;
        case 7: columns = 1 + static_cast<int>(pick(2)); break;
        case 8: page_height = std::array{180.0, 311.0, 540.0}[pick(3)]; break;
        default: pick_width(); break;
        }
    }

    void check(int number) override
    {
        const PageSpec now = spec();
        PageMap map;
        LayoutResult kept = lay_out_kept(now, map);

        const std::vector<GlyphRun> whole = footnote_refs_read_whole(kept);
        ASSERT_EQ(kept.footnote_ref_runs, whole) << "step " << number;
        ASSERT_EQ(places_footnote_refs(kept), !whole.empty()) << "step " << number;
        marked += whole.empty() ? 0 : 1;
        unmarked += whole.empty() ? 1 : 0;
        keep(std::move(kept), std::move(map), now);
    }

    int marked = 0;
    int unmarked = 0;
};

TEST_F(FootnoteRefsInPages, AreThoseThatAReadingOfEveryGlyphFindsAfterEveryChange)
{
    run_seeds(60);
    // The walk passes through pages that mark notes and pages that mark none.
    EXPECT_GT(marked, 0);
    EXPECT_GT(unmarked, 0);
}

}  // namespace
}  // namespace quorvel
