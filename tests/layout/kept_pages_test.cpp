#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "document/subtree_copy.h"
#include "document/tree_walk.h"
#include "kept_pages_fixture.h"
#include "support/software_canvas.h"
#include "support/temp_dir.h"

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

/// So many copies of a text one after another, as a longer document.
std::string copies_of(const std::string& text, int copies)
{
    std::string all;
    for (int copy = 0; copy < copies; ++copy)
        all += text;
    return all;
}

/// A view in pages lays out the long column again at each change, keeping the paragraphs it set where its
/// last pages hold their glyphs. After every change its pages must be those that a new engine cuts.
class KeptPages : public KeptPagesFixture {
protected:
    KeptPages() : KeptPagesFixture(book_text())
    {
        // A rule under every heading, which the pages draw across as they do a table's border.
        style.of(BlockRole::Heading).border = Rgba{90, 90, 90, 255};
    }

    /// Blocks copied from elsewhere in the document, as a paste of many blocks brings them.
    void paste_blocks()
    {
        before_edit();
        const Document source = doc;
        const std::vector<NodeId> blocks(source.get(source.root).children.begin(),
                                         source.get(source.root).children.end());
        const std::size_t first = pick(blocks.size());
        const std::size_t count = std::min(blocks.size() - first, 2 + pick(5));
        NodeId after = random_block();
        for (std::size_t i = first; i < first + count; ++i) {
            const NodeId copy = copy_subtree(source, blocks[i], doc, kNoNode);
            doc.insert_after(after, copy);
            after = copy;
        }
    }

    /// A heading, which a page does not end with, before a random block.
    void add_heading()
    {
        before_edit();
        const Document heading = parse_markup("## A heading kept with what follows\n");
        doc.insert_after(random_block(),
                         copy_subtree(heading, heading.get(heading.root).children.front(), doc, kNoNode));
    }

    void step() override
    {
        switch (pick(14)) {
        case 0:
        case 1:
        case 2: type_into_text(pick(4) == 0 ? " " : "x"); break;
        case 3: type_into_text(" and a clause long enough to take a line of its own"); break;
        case 4: {
            if (pick(3) == 0) {
                shift_words_of_a_text();
                break;
            }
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
        case 11: paste_blocks(); break;
        case 12: add_heading(); break;
        default: engine.settings.justify = !engine.settings.justify; break;
        }
    }

    void check(int number) override { check_kept_pages(number); }

    /// A block to add beside another: a table, a paragraph or a rule.
    NodeId new_block(std::size_t kind)
    {
        if (kind == 0) {
            const Document pasted = parse_markup("| p | q |\n|---|---|\n| 1.5 | 22.25 |\n");
            return copy_subtree(pasted, pasted.get(pasted.root).children.front(), doc, kNoNode);
        }
        const NodeId block = doc.create(kind == 1 ? Rule : Paragraph);
        if (kind == 2)
            doc.edit(block).spans.push_back({.text = "New words of a new paragraph."});
        if (kind == 3) {
            // A note's mark, which numbers again the marks after it.
            const Document noted = parse_markup("Earlier[^early].\n");
            return copy_subtree(noted, noted.get(noted.root).children.front(), doc, kNoNode);
        }
        return block;
    }
};

TEST_F(KeptPages, CutWhatANewEngineCutsAfterEveryChange)
{
    run_seeds(60);
    // Past each change most pieces are taken over as they stood, the chapters of pictures and formulas
    // among them; of the paragraphs of those laid out again, many are read back from the pages before
    // rather than set again.
    EXPECT_GT(engine.work().pieces_taken_over, 4 * engine.work().pieces_laid_out);
    EXPECT_GT(3 * engine.work().paragraphs_read_from_pages, engine.work().paragraphs_set);
    EXPECT_GT(4 * engine.work().pieces_taken_in_stretches, engine.work().pieces_taken_over)
        << engine.work().pieces_taken_in_stretches << " " << engine.work().pieces_taken_over;
    // Most windows placed after an edit take over some of the glyph index of the window before.
    EXPECT_GT(2 * windows_taking_over, windows_placed_after)
        << windows_taking_over << " of " << windows_placed_after;
}

/// Small tables with a picture, a display formula and a line with a formula and a picture in it after every
/// fourth, a picture in a line taller than two pages, and an empty paragraph after every fifth block.
std::string tables_among_pictures_and_formulas()
{
    std::string text;
    for (int part = 0; part < 48; ++part) {
        const std::string number = std::to_string(part);
        text += "| a" + number + " | b |\n|---|---|\n| c | d" + number + " |\n\n";
        if (part % 4 == 3)
            text += "![A lamp](lamp" + std::to_string(part % 3) + ".bmp)\n\n$$\\frac{" + number +
                    "}{x + y}$$\n\nA line with $x^2$ and ![a mark](mark.bmp) in it.\n\n";
        // A picture in a line, which pages do not shrink, taller than two pages.
        if (part == 30)
            text += "A post ![a post](post.bmp) in a line.\n\n";
    }
    return text;
}

/// The same changes among many small tables, pictures of a few sizes (one of them missing), formulas and the
/// lines of empty paragraphs. Every window of the pages shows what the whole pages show, and reads nothing of
/// the pictures, formulas and line starts far from its spreads.
class KeptPagesAmongPicturesAndFormulas : public KeptPages {
protected:
    KeptPagesAmongPicturesAndFormulas()
    {
        doc = parse_markup(tables_among_pictures_and_formulas());
        const std::vector<NodeId> blocks(doc.get(doc.root).children.begin(),
                                         doc.get(doc.root).children.end());
        for (std::size_t block = 4; block < blocks.size(); block += 5)
            doc.insert_after(blocks[block], doc.create(Paragraph));
        request.base_path = dir.path();
        test::SoftwareCanvas(60, 40).save(dir.path("lamp0.bmp"));
        test::SoftwareCanvas(120, 90).save(dir.path("lamp1.bmp"));
        test::SoftwareCanvas(14, 12).save(dir.path("mark.bmp"));
        test::SoftwareCanvas(8, 1200).save(dir.path("post.bmp"));
    }

    test::TempDir dir;
};

TEST_F(KeptPagesAmongPicturesAndFormulas, PlaceEveryWindowFromThePiecesNearItAfterEveryChange)
{
    run_seeds(30);
    for (const std::size_t moved : far_records_moved)
        EXPECT_GT(moved, 0U);
}

/// The same where a rule stands above the top of its block, over the last lines of the block before, and its
/// space after makes up for it: the bands of a piece reach into those of the piece before, so that the lowest
/// band above an edit is at times not that of the piece right above it.
class OverlappingKeptPages : public KeptPages {
protected:
    OverlappingKeptPages()
    {
        style.of(BlockRole::Rule).space_before = {.value = -60};
        style.of(BlockRole::Rule).space_after = {.value = 80};
    }
};

TEST_F(OverlappingKeptPages, CutWhatANewEngineCutsAfterEveryChange)
{
    run_seeds(30);
}

/// A view in pages whose window is dragged a few pixels at a time, narrower and wider, with its margins a
/// share of its width, so that its column moves as it narrows: most paragraphs break their lines as they
/// did and are moved to the new column as they stand in the pages before. Its pages must be those that a
/// new engine cuts at each width, one page a spread or two, and with letters typed between the steps.
class WidthStepsInPages : public KeptPages {
protected:
    void begin_seed(std::uint32_t seed) override
    {
        engine.settings.margin_fraction = 0.06;
        // A measure of so many letters centres the column where the view is wider.
        engine.settings.measure_chars = seed % 2 == 0 ? 0 : 70;
        request.width = 700;
        columns = 1 + static_cast<int>(seed % 2);
    }

    void step() override
    {
        switch (pick(12)) {
        case 0: type_into_text("x"); break;
        case 1: columns = 3 - columns; break;
        case 2: page_height = std::array{180.0, 311.0, 540.0}[pick(3)]; break;
        case 3: request.width += 0.5; break;
        default: {
            // As a pane's width shared between its page columns gives it.
            const double steps = static_cast<double>(pick(25)) - 12;
            request.width = std::clamp(request.width + steps, 300.0, 1100.0);
        }
        }
    }
};

TEST_F(WidthStepsInPages, CutWhatANewEngineCutsAtEachWidth)
{
    run_seeds(40);
    // Most paragraphs are moved to the new column rather than set again.
    EXPECT_GT(engine.work().paragraphs_placed_in_moved_columns, engine.work().paragraphs_set / 2);
}

/// The same steps of the width, but as a view makes them while its width steps: each measures the pages down
/// to the place it keeps and its caret and a spread below them, and steps over the rest on estimates. Once
/// the width rests, layouts of a share each measure the rest, with letters typed between them. Down to where
/// a step measured, its pages are those of the whole column at that width, to the bit, and once measured
/// they all are.
class MeasuredWidthStepsInPages : public WidthStepsInPages {
protected:
    MeasuredWidthStepsInPages() { doc = parse_markup(copies_of(book_text(), 4)); }

    void step() override
    {
        WidthStepsInPages::step();
        // The place in sight, and the caret, anywhere in the document.
        place = random_text_node();
        caret = pick(3) == 0 ? random_text_node() : place;
        measured = PagesMeasured{.through = {place, caret}, .beyond = columns * page_height, .blocks = 0};
    }

    void check(int number) override
    {
        const std::size_t read = engine.work().blocks_read_for_estimates;
        const std::size_t estimated = engine.work().pieces_estimated;
        check_measured_down_to_the_place(number);
        if (HasFatalFailure())
            return;
        // A step after one that estimated counts the text of what both estimate once, at the first: the
        // cells of small tables, and paragraphs, are not read again at each width.
        if (counts_kept) {
            read_in_later_steps += engine.work().blocks_read_for_estimates - read;
            estimated_in_later_steps += engine.work().pieces_estimated - estimated;
        }
        counts_kept = last_column.settles_later;
        if (last_column.settles_later && pick(2) == 0) {
            // Laid out again with nothing changed, as for a key that moves nothing, the column leaves what it
            // estimated where it stood, and every page with it.
            const PageSpec now = spec();
            const PageMap first = last_map;
            PageMap again;
            lay_out_kept(now, again);
            ASSERT_EQ(first.pages.size(), again.pages.size()) << "step " << number;
            for (std::size_t page = 0; page < first.pages.size(); ++page)
                ASSERT_EQ(std::tie(first.pages[page].top, first.pages[page].bottom),
                          std::tie(again.pages[page].top, again.pages[page].bottom))
                    << "step " << number << ", page " << page;
            unchanged_layouts += 1;
        }
        if (pick(2) == 0)
            return;
        counts_kept = false;
        // The width rests: a share a layout, with a letter at the caret now and then. A larger share asks now
        // and then whether input waits, and where it is told so it lays out no more blocks, leaving the
        // rest to the next.
        const bool large = pick(2) == 0;
        measured->blocks = large ? 33 + pick(200) : 1 + pick(12);
        std::optional<std::size_t> measured_when_told;
        measured->input_waits = [&] {
            if (pick(3) != 0)
                return false;
            measured_when_told = engine.work().blocks_measured_in_shares;
            return true;
        };
        for (int share = 0; share < 400 && last_column.settles_later; ++share) {
            if (pick(4) == 0) {
                before_edit();
                Node& node = doc.edit(caret);
                node.spans.front().text.insert(0, "y");
            }
            measured_when_told.reset();
            check_measured_down_to_the_place(number);
            if (HasFatalFailure())
                return;
            if (measured_when_told) {
                ASSERT_EQ(engine.work().blocks_measured_in_shares, *measured_when_told)
                    << "step " << number << ", share " << share;
                ASSERT_TRUE(last_column.settles_later) << "step " << number << ", share " << share;
                told_input_waits += 1;
            }
        }
        measured->input_waits = {};
        ASSERT_FALSE(last_column.settles_later) << "step " << number;
        // At rest the view measures all of its column again, keeping what the shares measured.
        measured.reset();
        check_kept_pages(number);
    }

    /// The block of the root's flow that holds a node.
    NodeId block_of_flow(NodeId id) const
    {
        while (doc.get(id).parent != doc.root)
            id = doc.get(id).parent;
        return id;
    }

    /// Lays the column out as `measured` asks, and checks its pages against those of the whole column: the
    /// same down to where it measured, which is a spread below the place and the caret, where it estimated.
    void check_measured_down_to_the_place(int number)
    {
        const PageSpec now = spec();
        PageMap& map = last_map;
        lay_out_kept(now, map);
        if (HasFatalFailure())
            return;
        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        fresh.set_style(&style);
        const LayoutResult whole = fresh.layout(
            doc, {.width = request.width, .base_path = request.base_path, .pages = ColumnOfPages{}});
        const std::string where = "step " + std::to_string(number);
        ASSERT_FALSE(whole.settles_later) << where;
        // Where it estimated, the measured column reaches at least that far below both blocks.
        double measured_to = std::numeric_limits<double>::infinity();
        if (last_column.settles_later) {
            measured_to = 0;
            for (const NodeId id : {place, caret}) {
                const auto box = whole.boxes.find(block_of_flow(id));
                ASSERT_NE(box, whole.boxes.end()) << where;
                measured_to = std::max(measured_to, (*box).y + (*box).h);
            }
            measured_to += measured->beyond;
        }
        // The pages go on through what it estimated, to its end, as the page bar counts them.
        ASSERT_FALSE(map.pages.empty()) << where;
        ASSERT_GE(map.pages.back().bottom, last_column.height - 0.5) << where;
        // A page whose break reads atoms no lower than that is chosen alike.
        const double body = now.page_height - now.margin_top - now.margin_bottom;
        const PageMap whole_map = cut_pages(whole, now);
        for (std::size_t page = 0; page < whole_map.pages.size(); ++page) {
            const PageBand& band = whole_map.pages[page];
            if (band.top + body > measured_to)
                break;
            ASSERT_LT(page, map.pages.size()) << where;
            ASSERT_EQ(std::tie(map.pages[page].top, map.pages[page].bottom, map.pages[page].first_glyph),
                      std::tie(band.top, band.bottom, band.first_glyph))
                << where << ", page " << page;
        }
        const std::vector<PositionedGlyph> glyphs = glyphs_in_order(last_column);
        const std::vector<PositionedGlyph> whole_glyphs = glyphs_in_order(whole);
        for (std::size_t i = 0; i < whole_glyphs.size() && whole_glyphs[i].y < measured_to; ++i) {
            ASSERT_LT(i, glyphs.size()) << where;
            ASSERT_EQ(glyph_fields(last_column, glyphs[i]), glyph_fields(whole, whole_glyphs[i]))
                << where << ", glyph " << i;
        }
        pieces_estimated = std::max(pieces_estimated, engine.work().pieces_estimated);
    }

    NodeId place = kNoNode;
    NodeId caret = kNoNode;
    std::size_t pieces_estimated = 0;
    std::size_t told_input_waits = 0;  ///< The shares that gave way to input.
    PageMap last_map;                  ///< Of the latest layout that measured down to the place.
    std::size_t unchanged_layouts = 0;
    /// Whether the layout before the next step estimated at another width, keeping the counts of its text.
    bool counts_kept = false;
    std::size_t read_in_later_steps = 0;  ///< Blocks whose text such steps read for their estimates.
    std::size_t estimated_in_later_steps = 0;
};

TEST_F(MeasuredWidthStepsInPages, CutWhatTheWholeColumnCutsDownToThePlaceAndAllOnceMeasured)
{
    run_seeds(30);
    // Some step estimated most of the column, which is 240 pieces long, and many shares gave way to input.
    EXPECT_GT(pieces_estimated, 120u);
    EXPECT_GT(told_input_waits, 10u);
    EXPECT_GT(unchanged_layouts, 10u);
}

/// Many small tables, some of numbers or with a header row, a cell that spans two columns, one with a picture
/// in a cell, a long one that runs over several pages, and pictures, formulas, code and prose between them.
std::string tables_text()
{
    std::string text;
    for (int table = 0; table < 40; ++table) {
        const std::string n = std::to_string(table);
        switch (table % 5) {
        case 0: text += "| a" + n + " | b |\n|---|---|\n| c | d" + n + " |\n\n"; break;
        case 1: text += "| Item | Price |\n|---|--:|\n| Oil | 1.25 |\n| Wick | 10.5 |\n\n"; break;
        case 2:
            text += "A line of prose between the tables, $x^2$ and a formula.\n\n";
            text += "```\ntrim(wick, " + n + ");\n```\n\n";
            break;
        case 3: text += "![A lamp](lamp.png)\n\n| wide | |\n|---|---|\n| x | y |\n\n"; break;
        default: text += "$$\\frac{" + n + "}{2}$$\n\n| one |\n|---|\n| cell " + n + " of words |\n\n";
        }
        // The ninth note's mark, which one more before it makes two digits wide.
        if (table == 11) {
            text += "Marks";
            for (int note = 1; note <= 8; ++note)
                text += "[^n" + std::to_string(note) + "]";
            text += ".\n\n| Note | Where |\n|---|---|\n| see[^lamp] | here |\n\n";
        }
        if (table == 23)
            text += "| Lamp | ![A wick](wick.png) |\n|---|---|\n| lit | ![A flame](flame.png) trimmed |\n\n";
        if (table == 17) {
            text += "| Row | Words |\n|---|---|\n";
            for (int row = 0; row < 60; ++row)
                text +=
                    "| " + std::to_string(row) + " | the keeper's log, line " + std::to_string(row) + " |\n";
            text += "\n";
        }
    }
    for (int note = 1; note <= 8; ++note)
        text += "[^n" + std::to_string(note) + "]: A note.\n\n";
    return text + "[^lamp]: Trimmed at dusk.\n\n[^early]: Before the lamp.\n";
}

/// The same measured steps of the width among many small tables, each a piece of the flow of its own that a
/// layout keeps for the next: a piece stepped over on an estimate is not kept, or the layouts after it would
/// take the estimate over in place of measuring it.
class MeasuredWidthStepsAmongTables : public MeasuredWidthStepsInPages {
protected:
    MeasuredWidthStepsAmongTables() { doc = parse_markup(copies_of(tables_text(), 3)); }
};

TEST_F(MeasuredWidthStepsAmongTables, CutWhatTheWholeColumnCutsDownToThePlaceAndAllOnceMeasured)
{
    run_seeds(16);
    EXPECT_GT(pieces_estimated, 60u);
    EXPECT_GT(engine.work().pieces_taken_over, 1000u);
    // What such steps read is the text of the pieces that they estimate first: fewer blocks than the pieces
    // they estimate, each of four cells or more.
    EXPECT_GT(estimated_in_later_steps, 500u);
    EXPECT_LT(read_in_later_steps, estimated_in_later_steps);
}

/// The same in a column of many small tables, which a letter plans again from the measures of their cells
/// but for the table it is typed into.
class KeptTablesInPages : public KeptPages {
protected:
    KeptTablesInPages()
    {
        doc = parse_markup(tables_text());
        // The first cell of a table whose first reads "wide" spans its row.
        for (const NodeId table : tables()) {
            const NodeId row = doc.get(table).children.front();
            const NodeId first = doc.get(row).children.front();
            if (first_text(first) == "wide") {
                doc.detach(doc.get(row).children.back());
                doc.edit(first).attributes.set(&NodeAttributes::colspan, 2);
            }
        }
    }

    std::string first_text(NodeId node) const
    {
        const NodeView cell = doc.get(node);
        return cell.spans.empty() ? std::string() : std::string(std::string_view(cell.spans.front().text));
    }

    std::vector<NodeId> tables() const
    {
        std::vector<NodeId> found;
        for (const NodeView node : TreeWalk(doc, doc.root))
            if (node.kind == Table)
                found.push_back(node.id);
        return found;
    }

    NodeId random_table()
    {
        const std::vector<NodeId> all = tables();
        return all.empty() ? kNoNode : all[pick(all.size())];
    }

    /// A cell's text, a letter, a word or a long sentence longer.
    void type_in_cell()
    {
        const NodeId table = random_table();
        if (table == kNoNode)
            return;
        std::vector<NodeId> cells;
        for (const NodeView node : TreeWalk(doc, table))
            if (node.kind == Cell)
                cells.push_back(node.id);
        before_edit();
        Node& cell = doc.edit(cells[pick(cells.size())]);
        if (cell.spans.empty())
            cell.spans.push_back({.text = ""});
        SpanText& text = cell.spans[pick(cell.spans.size())].text;
        text.insert(pick(text.size() + 1), std::array<std::string_view, 4>{
                                               "x", " 7", " a clause long enough to wrap in its cell",
                                               " lighthousekeeperslogbookofshipspassingthereef"}[pick(4)]);
    }

    /// A narrower or a wider page, from a phone's to a wide window's, a font a point larger or smaller, or a
    /// style that sets the text and the tables otherwise.
    void change_look()
    {
        switch (pick(8)) {
        case 0: canvas.fonts().set_sizes(pick(2) == 0 ? 16 : 17, font(FontRole::heading).size()); break;
        case 1: {
            // The style is changed where it stands, as a sheet read again would change it.
            BlockStyle& prose = style.of(BlockRole::Paragraph);
            prose.font = prose.font == FontRole::regular ? FontRole::mono : FontRole::regular;
            break;
        }
        case 2: {
            BlockStyle& tables = style.of(BlockRole::Table);
            tables.indent = tables.indent.value == 0 ? Length{.value = 2, .em = true} : Length{};
            break;
        }
        default: request.width = std::array{300.0, 520.0, 700.0, 1100.0}[pick(4)]; break;
        }
    }

    void add_or_remove_row()
    {
        const NodeId table = random_table();
        if (table == kNoNode)
            return;
        std::vector<NodeId> rows;
        for (const NodeId child : doc.get(table).children)
            if (doc.get(child).kind == Row)
                rows.push_back(child);
        if (rows.empty())
            return;
        before_edit();
        const NodeId row = rows[pick(rows.size())];
        if (rows.size() > 1 && pick(2) == 0) {
            doc.detach(row);
            return;
        }
        const NodeId added = doc.create(Row);
        for (std::size_t cell = 0; cell < doc.get(row).children.size(); ++cell)
            doc.append_text(doc.create(Cell, added), "new " + std::to_string(cell));
        doc.insert_after(row, added);
    }

    void step() override
    {
        switch (pick(14)) {
        case 0:
        case 1:
        case 2: type_in_cell(); break;
        case 3: add_or_remove_row(); break;
        case 4:
            if (const NodeId table = random_table(); table != kNoNode && tables().size() > 3) {
                before_edit();
                doc.detach(table);
            }
            break;
        case 5: {
            before_edit();
            const NodeId anchor = random_block();
            for (std::size_t count = 1 + pick(3); count > 0; --count)
                doc.insert_after(anchor, new_block(pick(4)));
            break;
        }
        case 6: type_into_text(pick(3) == 0 ? " and more words" : "x"); break;
        case 7:
        case 8: undo(); break;
        case 9: columns = 1 + static_cast<int>(pick(2)); break;
        case 10: page_height = std::array{180.0, 311.0, 540.0}[pick(3)]; break;
        case 11: paste_blocks(); break;
        case 12: add_heading(); break;
        default: change_look(); break;
        }
    }
};

TEST_F(KeptTablesInPages, CutWhatANewEngineCutsAfterEveryChange)
{
    run_seeds(60);
    // Most tables are planned from the measures kept, or taken over as they stood where no edit reached
    // them, rather than measured again.
    EXPECT_GT(engine.work().tables_planned_from_measures + engine.work().tables_taken_over,
              4 * engine.work().tables_measured_in_pages);
    // And most of the pieces taken over stood where they stood, their block boxes kept where they lay in the
    // room of the column before.
    EXPECT_GT(2 * engine.work().pieces_boxes_in_place, engine.work().pieces_taken_over);
    // Many of them with the piece before them, in stretches, their records copied from the column before.
    EXPECT_GT(4 * engine.work().pieces_taken_in_stretches, engine.work().pieces_taken_over)
        << engine.work().pieces_taken_in_stretches << " " << engine.work().pieces_taken_over;
}

TEST_F(KeptTablesInPages, MeasureAgainOnlyTheCellsThatALetterChanged)
{
    // Tables of a head row and thirty rows, each of which a page or two of pages cut, with a paragraph
    // between them: a letter in a cell plans its table afresh, from the measures that its cells' texts took
    // in the plan before but for the cell it changed. The first letter in the table finds those of another.
    std::string text;
    for (int table = 0; table < 3; ++table) {
        text += "A paragraph before table " + std::to_string(table) + ".\n\n| n | words |\n|---|---|\n";
        for (int row = 0; row < 30; ++row)
            text += "| " + std::to_string(row) + " | row " + std::to_string(row) + " of a long table |\n";
        text += "\n";
    }
    doc = parse_markup(text);
    const NodeId cell = doc.get(doc.get(tables()[1]).children[12]).children.back();
    check_kept_pages(0);
    for (int letter = 1; letter <= 5; ++letter) {
        const std::size_t measured = engine.work().cells_measured;
        doc.edit(cell).spans.front().text.append("x");
        check_kept_pages(letter);
        if (HasFatalFailure())
            return;
        if (letter > 1) {
            EXPECT_LE(engine.work().cells_measured - measured, 2U) << letter;
        }
    }
}

/// The same tables in the ordinary view, shown by the two tiles of a split that may be of different widths
/// and are laid out in turn after each change, each around a place of its own: each lays out what a new
/// engine does at its width.
class KeptTablesInSplitViews : public KeptTablesInPages {
protected:
    struct View {
        double width = 0;
        double top = 0;
        HeightHints hints{};
        LayoutResult last{};
    };

    void begin_seed(std::uint32_t /*seed*/) override
    {
        views = {View{.width = 520, .top = 0}, View{.width = 1100, .top = 1500}};
    }

    void check(int number) override
    {
        // One tile's width or place changes with the step, as a dragged divider or a scroll would.
        View& moved = views[pick(2)];
        moved.width = request.width;
        moved.top = std::array{0.0, 311.0, 1500.0, 4000.0}[pick(4)];
        for (std::uint32_t tile = 0; tile < views.size(); ++tile) {
            View& view = views[tile];
            const std::string where = "step " + std::to_string(number) + ", tile " + std::to_string(tile);
            LayoutRequest asked{.width = view.width, .viewport = {view.top, view.top + 500, 100}};
            asked.view = tile;
            asked.earlier = &view.last;
            HeightHints fresh_hints = view.hints;
            asked.height_hints = &view.hints;
            LayoutResult kept = engine.layout(doc, asked);

            LayoutEngine fresh{canvas.fonts(), &images};
            fresh.settings = engine.settings;
            fresh.set_style(&style);
            LayoutRequest afresh = asked;
            afresh.earlier = nullptr;
            afresh.height_hints = &fresh_hints;
            const LayoutResult expected = fresh.layout(doc, afresh);
            ASSERT_EQ(kept.height, expected.height) << where;
            ASSERT_EQ(kept.boxes, expected.boxes) << where;
            ASSERT_EQ(kept.table_rules, expected.table_rules) << where;
            ASSERT_EQ(kept.cell_fills, expected.cell_fills) << where;
            ASSERT_EQ(kept.glyphs.size(), expected.glyphs.size()) << where;
            for (std::size_t i = 0; i < kept.glyphs.size(); ++i)
                ASSERT_EQ(glyph_fields(kept, kept.glyphs[i]), glyph_fields(expected, expected.glyphs[i]))
                    << where << ", glyph " << i;
            view.last = std::move(kept);
        }
    }

    std::array<View, 2> views{};
};

TEST_F(KeptTablesInSplitViews, LayOutWhatANewEngineDoesAtEachTilesWidth)
{
    run_seeds(60);
}

}  // namespace
}  // namespace quorvel
