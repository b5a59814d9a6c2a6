#include <algorithm>
#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "seeded_steps.h"

namespace quorvel {
namespace {

using enum NodeKind;

/// The runs of the long paragraph: links and emphases by turns, with now and then a link whose text is the
/// address of a picture; or links alone, or emphases alone, whose numbers all have as many digits, so that
/// nearly every word is as wide as the others of its kind and a word pushed down pushes one off every line
/// after it; or words each followed by a note mark of a number of as many digits, now and then one whose key
/// begins with a letter, which is raised, as the comma between two marks together is.
enum class Runs { LinksEmphasesAndPictures, Links, Emphases, NoteMarks };

/// One long paragraph of many links and emphasised words among words, edited among them by letters,
/// Backspace, undo and redo: the layout that keeps its lines from one letter to the next must set the lines,
/// links and pictures that a layout made afresh sets.
class ManyRunsInOneParagraph : public SeededSteps, public testing::WithParamInterface<Runs> {
protected:
    static constexpr int kRuns = 1'500;

    ManyRunsInOneParagraph()
    {
        prose = add(root, Paragraph, "Before the runs ");
        const Runs runs = GetParam();
        for (int run = 0; run < kRuns; ++run) {
            std::string number = std::to_string(runs == Runs::LinksEmphasesAndPictures ? run : 1000 + run);
            // Now and then a word of as many letters is narrower, which runs alike in their bytes' places
            // alone would not tell.
            if (runs != Runs::LinksEmphasesAndPictures && run % 100 == 50)
                number.back() = 'i';
            const bool link = runs == Runs::Links || (runs == Runs::LinksEmphasesAndPictures && run % 2 == 0);
            if (runs == Runs::NoteMarks) {
                doc.edit(prose).spans.push_back({.text = "w" + number});
                add_mark(doc.edit(prose).spans.size(), (run % 3 == 0 ? "n" : "") + number);
                if (run % 40 == 20)
                    add_mark(doc.edit(prose).spans.size(), std::to_string(9000 + run));
            } else if (link) {
                const std::string address = "https://example.org/p" + number + ".png";
                const bool picture = runs == Runs::LinksEmphasesAndPictures && run % 97 == 0;
                doc.edit(prose).spans.push_back({.kind = InlineKind::Link,
                                                 .text = picture ? address : "l" + number,
                                                 .attributes = SpanAttributes{.href = address}});
            } else {
                doc.edit(prose).spans.push_back({.marks = kMarkEm, .text = "w" + number});
            }
            doc.edit(prose).spans.push_back({.text = " "});
        }
        add(root, Paragraph, "A paragraph after them.");
        engine.settings.auto_links = engine.settings.auto_images = true;
        first = doc;
    }

    /// A note mark of key `key` put in at run `at` of the paragraph.
    void add_mark(std::size_t at, const std::string& key)
    {
        auto& spans = doc.edit(prose).spans;
        spans.insert(
            spans.begin() + static_cast<std::ptrdiff_t>(at),
            {.kind = InlineKind::FootnoteRef, .text = key, .attributes = SpanAttributes{.href = key}});
    }

    void begin_seed(std::uint32_t /*seed*/) override
    {
        doc = first;
        history.clear();
        redone.clear();
        last = {};
        top = 0;
    }

    /// A run near one of the places a person types at: the start, the middle or the end, or anywhere.
    std::size_t random_run()
    {
        const std::size_t runs = doc.get(prose).spans.size();
        const std::size_t around = std::array<std::size_t, 4>{0, runs / 2, runs - 1, pick(runs)}[pick(4)];
        return std::min(runs - 1, around + pick(6));
    }

    void step() override
    {
        switch (pick(9)) {
        case 0:
        case 1:
        case 2:
        case 3: {
            before_edit();
            redone.clear();
            SpanText& text = doc.edit(prose).spans[random_run()].text;
            // Mostly letters; now and then a space, which moves the breaks, a digit, which keeps a word's
            // letters as wide, or a bare address, pasted or made by a letter that joins its halves: rarely
            // among runs alike, where the breaking after one is whole.
            const std::array<const char*, 8> typed{
                "x", "x", "m", " ", "7", " https://example.org/t.png ", "://", "https"};
            const bool alike = GetParam() != Runs::LinksEmphasesAndPictures;
            text.insert(pick(text.size() + 1), typed[pick(alike && pick(8) > 0 ? 5 : typed.size())]);
            break;
        }
        case 4:
        case 5: {
            before_edit();
            redone.clear();
            SpanText& text = doc.edit(prose).spans[random_run()].text;
            if (text.size() > 1)
                text.erase(pick(text.size()), 1);
            break;
        }
        case 6:
            // A note mark put in or taken out, which moves every mark after it on to another run.
            if (GetParam() == Runs::NoteMarks && pick(2) == 0) {
                before_edit();
                redone.clear();
                const std::size_t run = random_run();
                auto& spans = doc.edit(prose).spans;
                if (spans[run].kind == InlineKind::FootnoteRef)
                    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(run));
                else
                    add_mark(run + 1, std::to_string(1000 + pick(9000)));
                break;
            }
            if (!history.empty()) {
                redone.push_back(doc);
                undo();
            }
            break;
        case 7:
            if (!redone.empty()) {
                history.push_back(doc);
                doc = redone.back();
                redone.pop_back();
            }
            break;
        default: top = std::array{0.0, 900.0, 4000.0, std::max(0.0, last.height - 500)}[pick(4)]; break;
        }
    }

    void check(int number) override
    {
        request.viewport = {top, top + 500, 100};
        request.earlier = &last;
        const LayoutResult kept = engine.layout(doc, request);

        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        fresh.set_style(&style);
        HeightHints fresh_hints;
        LayoutRequest fresh_request = request;
        fresh_request.height_hints = &fresh_hints;
        fresh_request.earlier = nullptr;
        const LayoutResult expected = fresh.layout(doc, fresh_request);

        ASSERT_EQ(kept.height, expected.height) << "step " << number;
        ASSERT_EQ(kept.glyphs.size(), expected.glyphs.size()) << "step " << number;
        for (std::size_t i = 0; i < kept.glyphs.size(); ++i)
            ASSERT_EQ(glyph_fields(kept, kept.glyphs[i]), glyph_fields(expected, expected.glyphs[i]))
                << "step " << number << ", glyph " << i;
        ASSERT_EQ(kept.links, expected.links) << "step " << number;
        ASSERT_EQ(kept.link_runs, expected.link_runs) << "step " << number;
        ASSERT_EQ(kept.footnote_ref_runs, expected.footnote_ref_runs) << "step " << number;
        ASSERT_EQ(kept.images.size(), expected.images.size()) << "step " << number;
        for (std::size_t i = 0; i < kept.images.size(); ++i) {
            const PositionedImage& a = kept.images[i];
            const PositionedImage& b = expected.images[i];
            ASSERT_EQ(std::tie(a.node, a.x, a.y, a.w, a.h, a.link, a.span),
                      std::tie(b.node, b.x, b.y, b.w, b.h, b.link, b.span))
                << "step " << number << ", picture " << i;
        }
        pictures_seen += kept.images.size();
        last = kept;
    }

    NodeId prose = 0;
    std::size_t pictures_seen = 0;
    Document first;
    std::vector<Document> redone;
    LayoutResult last;
};

TEST_P(ManyRunsInOneParagraph, SetTheLinesLinksAndPicturesOfAFreshLayoutAfterEveryEdit)
{
    run_seeds(60);
    // The walk went through the lines kept and broken again around the edit, among pictures shown.
    EXPECT_GT(engine.work().table_lines_broken_again, 0u);
    if (GetParam() == Runs::LinksEmphasesAndPictures) {
        EXPECT_GT(pictures_seen, 0u);
    } else if (GetParam() == Runs::NoteMarks) {
        // The lines of note marks that an edit left as they were are put out again, not set anew.
        EXPECT_GT(engine.work().lines_put_again, 0u);
    } else {
        // Among runs alike in width, the lines that a letter pushes a word off are taken as the earlier
        // lines a period of runs on, not broken again to the paragraph's end.
        EXPECT_GT(engine.work().lines_taken_as_runs_repeat, 0u);
    }
}

std::string runs_name(const testing::TestParamInfo<Runs>& info)
{
    constexpr std::array<const char*, 4> kNames{"LinksEmphasesAndPictures", "Links", "Emphases", "NoteMarks"};
    return kNames[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Runs, ManyRunsInOneParagraph,
                         testing::Values(Runs::LinksEmphasesAndPictures, Runs::Links, Runs::Emphases,
                                         Runs::NoteMarks),
                         runs_name);

}  // namespace
}  // namespace quorvel
