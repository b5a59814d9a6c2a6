#include <cstddef>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "layout/engine_fixture.h"

namespace quorvel {
namespace {

// The notes of a block share the room of their widest key. An engine keeps that width between layouts, so
// after every relabelling, new note, note moved away or into another block, its layout is a new engine's.
TEST_F(EngineFixture, SetsNotesByTheirWidestKeyAfterEveryChangeAsANewEngineDoes)
{
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t below) {
            return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
        };
        const auto label = [&] { return std::string(1 + pick(6), static_cast<char>('a' + pick(3))); };
        doc = Document();
        const NodeId root = doc.create(NodeKind::Doc);
        const NodeId holders[] = {root, doc.create(NodeKind::Section, root)};
        const auto add_note = [&](NodeId holder) {
            const NodeId note = doc.create(NodeKind::Footnote, holder);
            doc.edit(note).set_label(SharedString(label()));
            doc.append_text(doc.create(NodeKind::Paragraph, note), "A note of some words.");
            return note;
        };
        std::vector<NodeId> notes;
        for (int i = 0; i < 6; ++i)
            notes.push_back(add_note(holders[i % 2]));
        for (int step = 0; step < 40; ++step) {
            const NodeId some = notes[pick(notes.size())];
            switch (pick(4)) {
            case 0: doc.edit(some).set_label(SharedString(label())); break;
            case 1: notes.push_back(add_note(holders[pick(2)])); break;
            case 2:
                if (doc.get(some).parent != kNoNode) {
                    doc.detach(some);
                    doc.add_child(holders[pick(2)], some);
                }
                break;
            default: doc.detach(some); break;
            }
            lay_out();
            LayoutEngine fresh{canvas.fonts(), &images};
            fresh.settings = engine.settings;
            const LayoutResult expected = fresh.layout(doc, request);
            ASSERT_EQ(result.glyphs.size(), expected.glyphs.size()) << "seed " << seed << ", step " << step;
            for (std::size_t i = 0; i < result.glyphs.size(); ++i)
                ASSERT_EQ(glyph_fields(result, result.glyphs[i]), glyph_fields(expected, expected.glyphs[i]))
                    << "seed " << seed << ", step " << step << ", glyph " << i;
        }
    }
}

}  // namespace
}  // namespace quorvel
