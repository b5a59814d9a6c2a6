#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// One engine lays out the documents of several views by turns, as it does the two tiles of a split and the
// notes' strip of each: the views' documents are no states of one another, and their blocks of notes have
// the same ids. Each view keeps the widths of its own notes' keys, so after a letter or a relabelling in one,
// its layout measures the keys of no note that did not change, and every layout is a new engine's.
TEST_F(EngineFixture, KeepsTheWidthsOfTheKeysOfEachViewsNotesApart)
{
    std::mt19937 random(87);
    const auto pick = [&](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    const auto label = [&] { return std::string(1 + pick(5), static_cast<char>('a' + pick(3))); };
    constexpr std::uint32_t kViews[] = {0, 1, 17};
    struct Shown {
        Document doc;
        std::vector<NodeId> notes;
        NodeId beside = kNoNode;
    };
    std::vector<Shown> shown(std::size(kViews));
    for (std::size_t view = 0; view < shown.size(); ++view) {
        Shown& each = shown[view];
        const NodeId root = each.doc.create(NodeKind::Doc);
        each.beside = each.doc.create(NodeKind::Paragraph, root);
        each.doc.append_text(each.beside, "Words");
        for (std::size_t i = 0; i < 40 + 30 * view; ++i) {
            const NodeId note = each.doc.create(NodeKind::Footnote, root);
            each.doc.edit(note).set_label(SharedString(label()));
            each.doc.append_text(each.doc.create(NodeKind::Paragraph, note), "A note.");
            each.notes.push_back(note);
        }
    }
    std::vector<LayoutResult> results(shown.size());
    const auto lay_out_view = [&](std::size_t view) {
        request.view = kViews[view];
        request.width = 600;
        results[view] = engine.layout(shown[view].doc, request);
    };
    for (std::size_t view = 0; view < shown.size(); ++view)
        lay_out_view(view);
    for (int step = 0; step < 40; ++step) {
        const std::size_t view = pick(shown.size());
        Shown& each = shown[view];
        const bool relabel = pick(2) == 0;
        if (relabel)
            each.doc.edit(each.notes[pick(each.notes.size())]).set_label(SharedString(label()));
        else
            each.doc.append_text(each.beside, "x");
        const std::size_t measured = engine.work().footnote_keys_measured;
        lay_out_view(view);
        // A relabelled note's key is measured as it was and as it is.
        EXPECT_LE(engine.work().footnote_keys_measured - measured, relabel ? 2U : 0U) << "step " << step;
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        const LayoutResult expected = fresh.layout(each.doc, request);
        ASSERT_EQ(results[view].glyphs.size(), expected.glyphs.size()) << "step " << step;
        for (std::size_t i = 0; i < expected.glyphs.size(); ++i)
            ASSERT_EQ(glyph_fields(results[view], results[view].glyphs[i]),
                      glyph_fields(expected, expected.glyphs[i]))
                << "step " << step << ", glyph " << i;
    }
}

}  // namespace
}  // namespace quorvel
