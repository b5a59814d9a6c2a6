#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kept_pages_fixture.h"

namespace quorvel {
namespace {

/// Paragraphs of one to nine lines, and among them quotes, lists and a table, each block a piece of its own.
std::string short_blocks(std::size_t count, bool one_line)
{
    std::string text;
    for (std::size_t block = 0; block < count; ++block) {
        const std::size_t words = one_line ? 4 : 6 + (block * 37) % 90;
        std::string line;
        for (std::size_t word = 0; word < words; ++word)
            line += word == 0 ? "Block " + std::to_string(block) : " word" + std::to_string(word % 7);
        if (!one_line && block % 23 == 5)
            text += "> " + line + "\n\n";
        else if (!one_line && block % 31 == 9)
            text += "- " + line + "\n- another item\n\n";
        else if (!one_line && block % 47 == 20)
            text += "| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n\n";
        else
            text += line + "\n\n";
    }
    return text;
}

/// A view in pages cut again after one edit: the pages cut again from the cut before the edit are those of
/// the whole column (which `lay_out_kept` checks), and only those that the edit reaches are chosen anew.
class PagesCutAgain : public KeptPagesFixture {
protected:
    PagesCutAgain() : KeptPagesFixture(short_blocks(400, false)) {}

    void step() override {}
    void check(int /*number*/) override {}

    /// The pages chosen anew by the cut after `edit`, and how many pages there are then.
    std::pair<std::size_t, std::size_t> cut_after(const std::function<void()>& edit)
    {
        PageMap map;
        keep(lay_out_kept(spec(), map), std::move(map), spec());
        edit();
        const std::size_t before = pages_cut_again;
        PageMap after;
        keep(lay_out_kept(spec(), after), PageMap(after), spec());
        return {pages_cut_again - before, after.pages.size()};
    }

    NodeId block(std::size_t number) const { return doc.get(doc.root).children[number]; }

    NodeId new_paragraph(const std::string& words)
    {
        const NodeId id = doc.create(NodeKind::Paragraph);
        doc.edit(id).spans.push_back({.text = words});
        return id;
    }

    void type_at_start_of(std::size_t number, const std::string& letters)
    {
        NodeId id = block(number);
        while (doc.get(id).spans.empty() && !doc.get(id).children.empty())
            id = doc.get(id).children.front();
        doc.edit(id).spans.front().text.insert(0, letters);
    }
};

TEST_F(PagesCutAgain, ChooseAnewOnlyThePagesThatAnEditReaches)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        int columns;
        /// Of the pages chosen anew; 0 where the edit moves what follows it, which may cut on until a page
        /// begins where one did, moved, or to the end, but keeps the pages above (every such edit here but
        /// the one at the top is below the first fifth of the blocks).
        std::size_t most_cut;
    };
    const std::vector<Case> cases = {
        {"a letter that keeps the lines", [this] { type_at_start_of(200, "x"); }, 1, 3},
        {"a letter at the top", [this] { type_at_start_of(0, "x"); }, 1, 3},
        {"a letter in the last block", [this] { type_at_start_of(399, "x"); }, 1, 3},
        {"words that add lines", [this] { type_at_start_of(150, std::string(400, 'w') + " and more words"); },
         1, 0},
        {"words that add lines at the top",
         [this] { type_at_start_of(0, std::string(400, 'w') + " and more words"); }, 1, 0},
        {"a new paragraph", [this] { doc.insert_after(block(120), new_paragraph("A new paragraph.")); }, 1,
         0},
        {"a block taken away", [this] { doc.detach(block(250)); }, 1, 0},
        {"a heading at the foot of a page",
         [this] {
             const NodeId heading = doc.create(NodeKind::Heading);
             doc.edit(heading).level = 3;
             doc.edit(heading).spans.push_back({.text = "A heading"});
             doc.insert_after(block(180), heading);
         },
         1, 0},
        {"the last blocks taken away",
         [this] {
             for (int i = 0; i < 12; ++i)
                 doc.detach(block(doc.get(doc.root).children.size() - 1));
         },
         1, 3},
        {"a letter in two columns", [this] { type_at_start_of(200, "x"); }, 2, 3},
        {"a new paragraph in two columns",
         [this] { doc.insert_after(block(77), new_paragraph("A new paragraph.")); }, 2, 0},
        {"many blocks changed",
         [this] {
             for (std::size_t number = 100; number < 300; number += 3)
                 type_at_start_of(number, "replaced ");
         },
         1, 0},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        doc = parse_markup(short_blocks(400, false));
        last_column = {};
        last_cut.reset();
        columns = one.columns;
        const auto [cut, pages] = cut_after([&] { one.edit(); });
        ASSERT_GT(pages, 40U);
        if (one.most_cut > 0)
            EXPECT_LE(cut, one.most_cut);
        else
            EXPECT_LE(cut, pages - pages / 8);
        // The atoms read are those of about the pieces that stand on the pages chosen anew, wherever they
        // are, at the top too, where no page above is kept.
        EXPECT_LE(pieces_read_again, 2 * (cut + 4) * last_column.piece_lines.size() / pages);
    }
}

/// Paragraphs of a line, and every twelfth block a code block of eighty lines whose space after takes back
/// nearly all its height, after a paragraph of more than two pages: the paragraphs after the code block stand
/// over its lines, so that the lowest band above an edit among them is that of the code block, more than two
/// pages below those of the pieces between, and the walk up to it passes to the long paragraph's top only
/// where no band above reaches lower.
std::string code_reaching_below(std::size_t count)
{
    std::string text;
    for (std::size_t block = 0; block < count; ++block) {
        if (block % 12 == 2) {
            for (int word = 0; word < 300; ++word)
                text += word == 0 ? "Block " + std::to_string(block) : " word";
            text += "\n\n";
            continue;
        }
        if (block % 12 != 3) {
            text += "Block " + std::to_string(block) + " of a few words that take a line.\n\n";
            continue;
        }
        text += "```\n";
        for (int line = 0; line < 80; ++line)
            text += "line " + std::to_string(line) + "\n";
        text += "```\n\n";
    }
    return text;
}

/// Letters, and words that add lines, typed into the paragraphs that stand over a code block's lines: the
/// pages cut again stay those of the whole column, where a page below the edit may begin as one did, moved,
/// while the code block's lines, which did not move, still reach the pages after it.
class PagesCutAgainOverAReachingBlock : public KeptPagesFixture {
protected:
    PagesCutAgainOverAReachingBlock() : KeptPagesFixture(code_reaching_below(96))
    {
        style.of(BlockRole::CodeBlock).space_after = {.value = -1250};
        page_height = 180;
    }

    void begin_seed(std::uint32_t /*seed*/) override
    {
        doc = parse_markup(code_reaching_below(96));
        history.clear();
        last_column = {};
        last_cut.reset();
    }

    void step() override
    {
        const std::vector<NodeId> blocks(doc.get(doc.root).children.begin(),
                                         doc.get(doc.root).children.end());
        std::size_t number = pick(blocks.size());
        while (doc.get(blocks[number]).kind != NodeKind::Paragraph)
            number = (number + 1) % blocks.size();
        before_edit();
        SpanText& text = doc.edit(blocks[number]).spans.front().text;
        text.insert(0, pick(2) == 0 ? std::string("x") : std::string(300, 'w') + " and more words ");
    }

    void check(int number) override { check_kept_pages(number); }
};

TEST_F(PagesCutAgainOverAReachingBlock, ChooseThePagesOfTheWholeColumn)
{
    run_seeds(40);
}

/// Letters, lines and pages' worth of words typed and taken away at random in a long run of short blocks,
/// among which stand runs of empty paragraphs pages long, whose pages hold no glyph, and blocks added and
/// taken away: after each edit the pages cut again are those of the whole column, written into the list of
/// the cut before, where the pages above the edit stand as they stood, unless the pages outgrow it.
class PagesCutAgainInTheirList : public KeptPagesFixture {
protected:
    PagesCutAgainInTheirList() : KeptPagesFixture(short_blocks(300, false)) {}

    void begin_seed(std::uint32_t /*seed*/) override
    {
        doc = parse_markup(short_blocks(300, false));
        const std::vector<NodeId> blocks(doc.get(doc.root).children.begin(),
                                         doc.get(doc.root).children.end());
        before_blanks.clear();
        for (std::size_t block = 20; block < blocks.size(); block += 40) {
            before_blanks.push_back(blocks[block]);
            for (int blank = 0; blank < 60; ++blank)
                doc.insert_after(blocks[block], doc.create(NodeKind::Paragraph));
        }
        history.clear();
        last_column = {};
        last_cut.reset();
    }

    /// A letter at the end of a block before a run of empty paragraphs, on the last page with glyphs before
    /// pages without.
    void type_before_blanks()
    {
        before_edit();
        NodeId id = before_blanks[pick(before_blanks.size())];
        while (doc.get(id).spans.empty() && !doc.get(id).children.empty())
            id = doc.get(id).children.back();
        if (!doc.get(id).spans.empty())
            doc.edit(id).spans.back().text.insert(doc.get(id).spans.back().text.size(), "x");
    }

    void step() override
    {
        switch (pick(11)) {
        case 10: type_before_blanks(); break;
        case 0:
        case 1:
        case 2: type_into_text("x"); break;
        case 3: type_into_text(" and a clause long enough to take a line of its own"); break;
        case 4: type_into_text(" " + std::string(900, 'w') + " and more words to end the run"); break;
        case 5: {
            before_edit();
            SpanText& text = doc.edit(random_text_node()).spans.front().text;
            if (!text.empty()) {
                const std::size_t at = pick(text.size());
                text.erase(at, std::min<std::size_t>(text.size() - at, 1 + pick(400)));
            }
            break;
        }
        case 6: {
            before_edit();
            if (doc.get(doc.root).children.size() > 4)
                doc.detach(random_block());
            break;
        }
        case 7: {
            before_edit();
            const NodeId block = doc.create(NodeKind::Paragraph);
            doc.edit(block).spans.push_back({.text = "New words of a new paragraph."});
            doc.insert_after(random_block(), block);
            break;
        }
        case 8: undo(); break;
        default: shift_words_of_a_text(); break;
        }
    }

    std::vector<NodeId> before_blanks;

    void check(int number) override
    {
        const PageBand* list = last_cut ? last_cut->map.pages.data() : nullptr;
        const std::size_t room = last_cut ? last_cut->map.pages.capacity() : 0;
        check_kept_pages(number);
        if (HasFatalFailure() || !list)
            return;
        const std::vector<PageBand>& pages = last_cut->map.pages;
        if (last_cut->pages_cut < pages.size() && pages.size() <= room) {
            ASSERT_EQ(pages.data(), list) << "step " << number;
        }
    }
};

TEST_F(PagesCutAgainInTheirList, ChooseThePagesOfTheWholeColumn)
{
    run_seeds(25);
}

TEST_F(PagesCutAgain, ALineAddedAmongOneLineParagraphsCutsOnToTheEnd)
{
    // Every page is one more line further on, and no page begins where one did: the breaks go on to the end,
    // and stay those of the whole column.
    doc = parse_markup(short_blocks(600, true));
    const auto [cut, pages] = cut_after([&] { doc.insert_after(block(10), new_paragraph("One more.")); });
    EXPECT_GT(cut, pages / 2);
}

TEST_F(PagesCutAgain, LettersTypedAndAsManyTakenOutFurtherOnNumberThePagesAsTheWholeColumnDoes)
{
    // Letters typed in a paragraph of many lines and as many taken out further on keep its glyphs as many
    // and most often its lines too, but the lines between break elsewhere, and with them the first glyph of
    // a page that begins there.
    for (std::size_t number = 3; number < 60; number += 4) {
        SCOPED_TRACE(number);
        cut_after([&] { shift_words(doc.edit(block(number)).spans.front().text); });
        if (HasFailure())
            return;
    }
}

TEST_F(PagesCutAgain, EveryWindowOfALongColumnShowsWhatItsSpreadsOfTheWholePagesShow)
{
    // Enough blocks that the column's boxes fill many stretches, each passed over by a window that they do
    // not reach: every spread's window, and those of two and three spreads, hold what the whole pages do.
    doc = parse_markup(short_blocks(900, false));
    for (const int count : {1, 2}) {
        SCOPED_TRACE(count);
        columns = count;
        const PageSpec now = spec();
        const LayoutResult column = lay_out_column();
        ASSERT_GT(column.boxes.size(), 1000U);
        PageMap map;
        const LayoutResult whole = paginate(LayoutResult(column), now, map);
        const PageCut cut = cut_pages(column, now, nullptr);
        const std::size_t spreads = (map.pages.size() + now.columns - 1) / now.columns;
        for (std::size_t first = 0; first < spreads; ++first)
            for (const std::size_t shown : {1U, 3U}) {
                SCOPED_TRACE(first);
                const std::size_t end = std::min(first + shown, spreads);
                std::uint32_t first_glyph = 0;
                const LayoutResult window =
                    place_window(column, map, now, first * now.columns,
                                 std::min(end * now.columns, map.pages.size()), first_glyph, &cut);
                check_window(window, first_glyph, whole, static_cast<double>(first) * now.page_height,
                             static_cast<double>(end) * now.page_height);
                if (HasFatalFailure())
                    return;
            }
    }
}

}  // namespace
}  // namespace quorvel
