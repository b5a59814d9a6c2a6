#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/engine_fixture.h"

namespace quorvel {
namespace {

// The notes of a block share the room of their widest key. An engine keeps the widths of the keys between
// layouts and brings them up to date from the nodes that changed, so after every relabelling, new note, note
// moved away or into another block, note made another kind or back, letter in a block beside them, and
// return to an earlier state of the document, as undo makes, its layout is a new engine's.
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
        const NodeId beside = doc.create(NodeKind::Paragraph, root);
        doc.append_text(beside, "Words");
        std::vector<Document> states{doc};
        for (int step = 0; step < 80; ++step) {
            const NodeId some = notes[pick(notes.size())];
            switch (pick(7)) {
            case 0: doc.edit(some).set_label(SharedString(label())); break;
            case 1: notes.push_back(add_note(holders[pick(2)])); break;
            case 2:
                if (doc.get(some).parent != kNoNode) {
                    doc.detach(some);
                    doc.add_child(holders[pick(2)], some);
                }
                break;
            case 3: doc.detach(some); break;
            case 4: {
                // The note of the longest label, which most often holds the widest key, stops being a note;
                // or a block that stopped being one is one again.
                const auto longest = std::ranges::max(notes, {}, [&](NodeId note) {
                    return doc.get(note).kind == NodeKind::Footnote ? doc.get(note).label().size() : 0;
                });
                const NodeId changed = doc.get(some).kind == NodeKind::Footnote ? longest : some;
                doc.edit(changed).kind =
                    doc.get(changed).kind == NodeKind::Footnote ? NodeKind::Quote : NodeKind::Footnote;
                break;
            }
            case 5: doc.append_text(beside, " more"); break;
            default: {
                // The notes grew only by adding, so every one of them is in an earlier state too.
                const Document earlier = states[pick(states.size())];
                doc = earlier;
                notes.resize(std::min(notes.size(), std::size_t{6}));
                break;
            }
            }
            states.push_back(doc);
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
