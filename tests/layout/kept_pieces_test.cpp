#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/subtree_copy.h"
#include "kept_pages_fixture.h"
#include "support/software_canvas.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using enum NodeKind;

constexpr int kParts = 64;
/// The parts that hold a note's mark, a picture and a formula.
constexpr std::array kNotedParts{0, 13, 26};
constexpr std::array kPictureParts{5, 21};
constexpr int kFormulaPart = 9;

/// Parts of prose, ordered lists, quotes and code, which a view in pages takes over from its pages before
/// where no edit reached them, among notes, pictures that have yet to load and formulas, which number or
/// size what comes after them.
std::string numbered_text()
{
    // Before the parts, notes and a picture of the flow's own.
    std::string text = "The keeper's notes[^k0] and[^k1] before the parts, with $y^2$.\n\n"
                       "![The tower](tower" +
                       std::to_string(kPictureParts[0]) +
                       ".bmp)\n\n"
                       "[^k0]: A note before the parts.\n\n[^k1]: Another note before them.\n\n"
                       ":::figure\n![The tower](tower" +
                       std::to_string(kPictureParts[1]) + ".bmp)\nThe tower at dusk\n:::\n\n";
    for (int part = 0; part < kParts; ++part) {
        const std::string number = std::to_string(part);
        text += "## Part " + number + "\n\n";
        text += "The keeper wrote in the log what ships had passed, and then the weather, which was "
                "[fair](fair.md) for once.\n\n";
        text += "1. First\n2. Second\n3. Third\n\n";
        text += "> A quoted passage, long enough to take two lines in a narrow column of text.\n\n";
        text += "```\nsweep(beam);\n```\n\n";
        if (std::ranges::find(kNotedParts, part) != kNotedParts.end())
            text += "A line with a note[^n" + number + "] in it.\n\n";
        if (std::ranges::find(kPictureParts, part) != kPictureParts.end())
            text += "![The tower](tower" + number + ".bmp)\n\n";
        if (part == kFormulaPart)
            text += "A formula $x^2$ in a line of words.\n\n:::figure\n![The tower](tower" +
                    std::to_string(kPictureParts[1]) + ".bmp)\nThe tower from the reef\n:::\n\n";
        text += "---\n\n";
    }
    for (const int part : kNotedParts)
        text += "[^n" + std::to_string(part) + "]: The note of part " + std::to_string(part) + ".\n\n";
    return text;
}

/// After every change, the pages of a column whose pieces are taken over where no edit reached them are
/// those that a new engine cuts: across a change of a note's number, of an ordered list's ordinals, a picture
/// that loads, a paste of blocks undone, a layout stopped half way and the kind of a block beside one kept.
class KeptPieces : public KeptPagesFixture {
protected:
    KeptPieces() : KeptPagesFixture(numbered_text())
    {
        request.base_path = dir.path();
        engine.settings.auto_links = true;
    }

    void begin_seed(std::uint32_t /*seed*/) override
    {
        doc = parse_markup(numbered_text());
        put_a_title_first();
        write_addresses();
        history.clear();
        last = {};
        last_column = {};
        last_cut.reset();
    }

    /// A title and a line below it at the head of the flow, as a page read from elsewhere begins, and a
    /// heading and a line before two parts far down, among pieces that stand where they stood: a heading's
    /// gap below follows the kind of the line after it. Those far down come after a line of no link, so that
    /// the heading ends a stretch of pieces taken over as they stood.
    void put_a_title_first()
    {
        for (const int part : {44, 20, 0}) {
            const std::string before = part == 0 ? "" : "Logged below.\n\n";
            const Document head =
                parse_markup(before + "The keeper's log\n\nKept at the tower of the reef.\n");
            const std::vector<NodeId> lines(head.get(head.root).children.begin(),
                                            head.get(head.root).children.end());
            const auto first = static_cast<std::size_t>(part);
            for (std::size_t at = 0; at < lines.size(); ++at)
                doc.insert_child(doc.root, first + at, copy_subtree(head, lines[at], doc, kNoNode));
            Node& title = doc.edit(doc.get(doc.root).children[first + (part == 0 ? 0 : 1)]);
            title.kind = NumberedHeading;
            title.level = part == 0 ? 1 : 2;
        }
    }

    /// An address written out in the text of each part's first paragraph: a link that the layout numbers
    /// in the order of the column, as it finds them.
    void write_addresses()
    {
        int part = 0;
        for (const NodeId id : text_nodes(doc, doc.root))
            if (doc.get(id).kind == Paragraph && doc.get(id).spans.size() > 1)
                doc.append_text(id, " Logged at https://example.org/log" + std::to_string(part++) + " too.");
    }

    std::vector<NodeId> blocks() const
    {
        return {doc.get(doc.root).children.begin(), doc.get(doc.root).children.end()};
    }

    std::vector<NodeId> blocks_of_kind(NodeKind kind) const
    {
        std::vector<NodeId> found = blocks();
        std::erase_if(found, [&](NodeId id) { return doc.get(id).kind != kind; });
        return found;
    }

    /// A paragraph that refers to a note, placed before others that do: their marks are numbered anew.
    void refer_to_a_note()
    {
        before_edit();
        const int part = kNotedParts[pick(kNotedParts.size())];
        const Document noted = parse_markup("An earlier mention[^n" + std::to_string(part) + "].\n");
        doc.insert_after(random_block(),
                         copy_subtree(noted, noted.get(noted.root).children.front(), doc, kNoNode));
    }

    /// A note whose key is wider than every other's put at the end, or taken away again: the text of every
    /// note moves across with the room of the keys.
    void change_the_widest_key()
    {
        before_edit();
        const std::vector<NodeId> notes = blocks_of_kind(Footnote);
        if (const auto wide =
                std::ranges::find_if(notes, [&](NodeId id) { return doc.get(id).label().str() == kWideKey; });
            wide != notes.end()) {
            doc.detach(*wide);
            return;
        }
        const Document note = parse_markup("[^" + std::string(kWideKey) + "]: The note of the long key.\n");
        doc.insert_child(doc.root, pick(4),
                         copy_subtree(note, note.get(note.root).children.front(), doc, kNoNode));
        ++counted.keys_widened;
    }

    /// A picture put right after a picture or a figure that stood alone, or taken away again: the two share a
    /// row.
    void put_a_picture_beside_a_picture()
    {
        std::vector<NodeId> pictures;
        for (NodeId id = 1; id < doc.next_id(); ++id) {
            if (!doc.has(id) || doc.get(id).parent == kNoNode)
                continue;
            const NodeKind kind = doc.get(id).kind;
            if (kind == Figure || (kind == Image && doc.get(doc.get(id).parent).kind != Figure))
                pictures.push_back(id);
        }
        if (pictures.empty())
            return;
        const NodeId picture = pictures[pick(pictures.size())];
        const NodeIdsView siblings = doc.get(doc.get(picture).parent).children;
        const auto at = std::ranges::find(siblings, picture);
        if (at == siblings.end())
            return;
        before_edit();
        if (at + 1 != siblings.end() &&
            (doc.get(*(at + 1)).kind == Image || doc.get(*(at + 1)).kind == Figure)) {
            doc.detach(*(at + 1));
            return;
        }
        const Document beside =
            parse_markup("![Beside it](tower" + std::to_string(kPictureParts[1]) + ".bmp)\n");
        doc.insert_after(picture,
                         copy_subtree(beside, beside.get(beside.root).children.front(), doc, kNoNode));
        ++counted.pictures_put_beside;
    }

    /// An item taken from the head of an ordered list, or one put back there: the others are numbered anew.
    void change_ordinals()
    {
        const std::vector<NodeId> lists = blocks_of_kind(List);
        if (lists.empty())
            return;
        before_edit();
        const NodeId list = lists[pick(lists.size())];
        const std::vector<NodeId> items(doc.get(list).children.begin(), doc.get(list).children.end());
        if (items.size() > 1 && pick(2) == 0) {
            doc.detach(items.front());
            return;
        }
        const Document item = parse_markup("1. Zeroth\n");
        const NodeId copy =
            copy_subtree(item, item.get(item.get(item.root).children.front()).children.front(), doc, kNoNode);
        doc.insert_child(list, 0, copy);
    }

    /// A picture whose file comes: it stood as a placeholder, and now takes its own size.
    void load_a_picture()
    {
        const int part = kPictureParts[pick(kPictureParts.size())];
        test::SoftwareCanvas(40 + 30 * static_cast<int>(pick(4)), 30 + 60 * static_cast<int>(pick(4)))
            .save(dir.path("tower" + std::to_string(part) + ".bmp"));
        images.clear();
        images.retry_failed_loads();
    }

    /// Blocks copied from elsewhere in the document after a random one, as a paste brings them; undone by the
    /// next step.
    void paste_blocks()
    {
        before_edit();
        const Document source = doc;
        const std::vector<NodeId> from = blocks();
        const std::size_t first = pick(from.size());
        NodeId after = random_block();
        for (std::size_t i = first; i < std::min(from.size(), first + 2 + pick(5)); ++i) {
            const NodeId copy = copy_subtree(source, from[i], doc, kNoNode);
            doc.insert_after(after, copy);
            after = copy;
        }
        undo_next = true;
    }

    /// The line after the title, or after a part's heading far down among pieces that stand where they
    /// stood, made a line of details, or made a paragraph again: the heading, which no edit reached, ends
    /// otherwise above it.
    void turn_the_line_after_a_heading()
    {
        const std::vector<NodeId> all = blocks();
        std::vector<std::size_t> after_headings;
        for (std::size_t at = 1; at < all.size(); ++at)
            if (doc.get(all[at - 1]).kind == NumberedHeading &&
                (doc.get(all[at]).kind == Paragraph || doc.get(all[at]).kind == Metadata))
                after_headings.push_back(at);
        if (after_headings.empty())
            return;
        before_edit();
        Node& line = doc.edit(all[after_headings[pick(after_headings.size())]]);
        line.kind = line.kind == Paragraph ? Metadata : Paragraph;
        ++counted.turned;
    }

    /// A layout given up half way, as once the program is asked to end, after an edit that it read, and
    /// after it had both laid a piece out and taken one over: records that no column holds. The layout after
    /// it takes its pieces over from the column before the stop, which must read none of those records. Two
    /// things keep them out, the engine's caches made anew at a stop and the layout each record names, and
    /// the walk goes wrong where both are gone.
    void stop_half_way()
    {
        type_into_text("x");
        LayoutWork at_start;
        engine.set_stop_asked([&] {
            const LayoutWork& now = engine.work();
            return now.pieces_laid_out > at_start.pieces_laid_out &&
                   now.pieces_taken_over > at_start.pieces_taken_over;
        });
        for (int tries = 0; tries < 64; ++tries) {
            at_start = engine.work();
            LayoutResult column = lay_out_column();
            if (column.stopped) {
                ++counted.stopped;
                break;
            }
            // A layout that was not stopped becomes the view's, as the program keeps it.
            PageMap map;
            LayoutResult pages = paginate(LayoutResult(column), spec(), map, &last);
            last_column = std::move(column);
            last_cut.reset();
            keep(std::move(pages), std::move(map), spec());
            type_into_text("y");
        }
        engine.set_stop_asked({});
    }

    void step() override
    {
        if (undo_next) {
            undo_next = false;
            undo();
            return;
        }
        // Mostly letters, as typing is, among the changes that move or number what follows them.
        switch (pick(22)) {
        case 20: change_the_widest_key(); break;
        case 21: put_a_picture_beside_a_picture(); break;
        case 8: type_into_text(" and a clause long enough to take a line of its own"); break;
        case 9: refer_to_a_note(); break;
        case 10: change_ordinals(); break;
        case 11: load_a_picture(); break;
        case 12: paste_blocks(); break;
        case 13: {
            before_edit();
            if (const std::vector<NodeId> all = blocks(); all.size() > 4)
                doc.detach(all[pick(all.size())]);
            break;
        }
        case 14: undo(); break;
        case 15: columns = 1 + static_cast<int>(pick(3)); break;
        case 16: page_height = std::array{180.0, 311.0, 540.0}[pick(3)]; break;
        case 17: stop_half_way(); break;
        case 18: pick_width(); break;
        case 19: turn_the_line_after_a_heading(); break;
        default:
            type_into_text(pick(4) == 0 ? " " : "x");
            typed = true;
            break;
        }
    }

    void check(int number) override
    {
        const LayoutWork before = engine.work();
        check_kept_pages(number);
        if (std::exchange(typed, false)) {
            counted.taken_over += engine.work().pieces_taken_over - before.pieces_taken_over;
            counted.laid_out += engine.work().pieces_laid_out - before.pieces_laid_out;
        }
    }

    /// The pieces taken over and laid out after the letters typed, and the layouts stopped past both.
    struct Counted {
        std::size_t taken_over = 0;
        std::size_t laid_out = 0;
        std::size_t stopped = 0;
        std::size_t turned = 0;  ///< The line after the title or a heading.
        std::size_t keys_widened = 0;
        std::size_t pictures_put_beside = 0;
    };

    static constexpr std::string_view kWideKey = "a-key-wider-than-the-others";

    test::TempDir dir;
    bool undo_next = false;
    bool typed = false;  ///< The step typed a letter.
    Counted counted;
};

TEST_F(KeptPieces, CutWhatANewEngineCutsAfterEveryChange)
{
    run_seeds(60);
    // Past a letter, the pieces that it did not reach are taken over rather than laid out again, but those
    // that number or size what follows them.
    EXPECT_GT(counted.taken_over, 4 * counted.laid_out);
    // And layouts were stopped past pieces they had recorded, which the walk then read no record of.
    EXPECT_GT(counted.stopped, 0u);
    EXPECT_GT(counted.turned, 0u);
    EXPECT_GT(counted.keys_widened, 0u);
    EXPECT_GT(counted.pictures_put_beside, 0u);
    // The page breaks read the lines of the glyphs, and the bands of the other records, from the pieces
    // that hold them, and none of the column's lists.
    EXPECT_EQ(glyphs_in_piece_lines, column_glyphs);
    EXPECT_EQ(records_in_piece_bands, column_records);
}

/// Paragraphs of prose among a few quotes and code blocks, each a block that reads nothing of the others.
std::string long_prose(int paragraphs)
{
    std::string text;
    for (int at = 0; at < paragraphs; ++at) {
        text += "The keeper wrote in the log what ships had passed, and then the weather of day " +
                std::to_string(at) + ".\n\n";
        if (at % 7 == 3)
            text += "> A quoted passage of the log, long enough to take two lines in the column.\n\n";
        if (at % 11 == 5)
            text += "```\nsweep(beam);\n```\n\n";
    }
    return text;
}

/// Lines added to a paragraph and taken away again move every piece below it, which stood next to one
/// another in the column before and stand so still: after every step the pages are those of a whole
/// pagination, and those pieces are taken over as one stretch, moved, their boxes where they lay.
class LinesMovedInPages : public KeptPagesFixture {
protected:
    static constexpr int kParagraphs = 90;
    static constexpr std::string_view kClause =
        " and the keeper added a clause long enough to take at least one more line of its own in the column";

    LinesMovedInPages() : KeptPagesFixture(long_prose(kParagraphs)) {}

    void begin_seed(std::uint32_t /*seed*/) override
    {
        doc = parse_markup(long_prose(kParagraphs));
        history.clear();
        last = {};
        last_column = {};
        last_cut.reset();
    }

    /// The paragraphs, those that hold the clause or those that do not.
    std::vector<NodeId> paragraphs(bool grown) const
    {
        std::vector<NodeId> found;
        for (const NodeId id : doc.get(doc.root).children)
            if (doc.get(id).kind == NodeKind::Paragraph &&
                doc.get(id).spans.front().text.ends_with(kClause) == grown)
                found.push_back(id);
        return found;
    }

    void step() override
    {
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
            const std::vector<NodeId> short_ones = paragraphs(false);
            before_edit();
            doc.edit(short_ones[pick(short_ones.size())]).spans.front().text.append(kClause);
            moved = true;
            break;
        }
        case 3:
        case 4: {
            const std::vector<NodeId> grown = paragraphs(true);
            if (grown.empty())
                break;
            before_edit();
            SpanText& text = doc.edit(grown[pick(grown.size())]).spans.front().text;
            text.erase(text.size() - kClause.size());
            moved = true;
            break;
        }
        case 5: page_height = std::array{180.0, 311.0, 540.0}[pick(3)]; break;
        case 6: columns = 1 + static_cast<int>(pick(2)); break;
        default: type_into_text("x"); break;
        }
    }

    void check(int number) override
    {
        const LayoutWork before = engine.work();
        check_kept_pages(number);
        if (!std::exchange(moved, false))
            return;
        const LayoutWork& now = engine.work();
        counted.taken_over += now.pieces_taken_over - before.pieces_taken_over;
        counted.in_stretches += now.pieces_taken_in_stretches - before.pieces_taken_in_stretches;
        counted.boxes_in_place += now.pieces_boxes_in_place - before.pieces_boxes_in_place;
    }

    /// Of the layouts after a line was added or taken away.
    struct Counted {
        std::size_t taken_over = 0;
        std::size_t in_stretches = 0;
        std::size_t boxes_in_place = 0;
    };

    bool moved = false;  ///< The step added a line or took one away.
    Counted counted;
};

TEST_F(LinesMovedInPages, AreTakenOverAsOneStretchMovedAndCutAsAWholePaginationCutsThem)
{
    run_seeds(40);
    ASSERT_GT(counted.taken_over, 0u);
    // All but the piece right below the edit, and those above the edit that stand where they stood, are
    // the moved stretch's.
    EXPECT_GT(counted.in_stretches, counted.taken_over * 3 / 4);
    EXPECT_GT(counted.boxes_in_place, counted.taken_over * 3 / 4);
}

/// `count` small tables of a head and a row, one after another.
std::string small_tables(int count)
{
    std::string text;
    for (int table = 0; table < count; ++table)
        text += "| Name " + std::to_string(table) + " | Depth |\n|---|---|\n| Reef | 4 |\n\n";
    return text;
}

/// Tables that a test edits step by step itself, each step compared with a new engine's pages through the
/// fixture, rather than in a seeded walk.
class TablesEditedByHand : public KeptPagesFixture {
protected:
    using KeptPagesFixture::KeptPagesFixture;

    void step() override {}
    void check(int /*number*/) override {}
};

/// Lines with notes' marks and formulas, pictures alone in their blocks, display formulas and the notes
/// after them, each a block that reads nothing of the others but the room of the notes' keys.
std::string notes_formulas_and_pictures()
{
    std::string text = "The keeper wrote in the log.\n\n";
    constexpr int kNotes = 12;
    for (int part = 0; part < kNotes; ++part) {
        const std::string number = std::to_string(part);
        text += "A line with a note[^n" + number + "] and $x_{" + number + "}$ in it.\n\n";
        text += "![The lamp](lamp" + std::to_string(part % 2) + ".bmp)\n\n";
        text += "$$\\frac{" + number + "}{x + y}$$\n\n";
    }
    for (int part = 0; part < kNotes; ++part)
        text += "[^n" + std::to_string(part) + "]: The note of part " + std::to_string(part) + ".\n\n";
    return text;
}

/// A letter among notes, formulas and pictures lays out its own block alone: the others are taken over
/// from the column before, as they stood.
class NotesFormulasAndPictures : public TablesEditedByHand {
protected:
    NotesFormulasAndPictures() : TablesEditedByHand(notes_formulas_and_pictures())
    {
        request.base_path = dir.path();
        test::SoftwareCanvas(60, 40).save(dir.path("lamp0.bmp"));
    }

    void type_into_first_line()
    {
        doc.edit(doc.get(doc.root).children.front()).spans.front().text.append("x");
    }

    test::TempDir dir;
};

TEST_F(NotesFormulasAndPictures, AreTakenOverPastALetterElsewhere)
{
    check_kept_pages(0);
    // The pictures are read and answered by the first layouts.
    type_into_first_line();
    check_kept_pages(1);
    for (int letter = 2; letter <= 4; ++letter) {
        const LayoutWork before = engine.work();
        type_into_first_line();
        check_kept_pages(letter);
        EXPECT_EQ(engine.work().pieces_laid_out - before.pieces_laid_out, 1U) << letter;
        EXPECT_GE(engine.work().pieces_taken_over - before.pieces_taken_over, 12U * 4) << letter;
    }
    // A picture that comes, where one was missing, is laid out again at its own size.
    test::SoftwareCanvas(90, 120).save(dir.path("lamp1.bmp"));
    images.retry_failed_loads();
    const LayoutWork before = engine.work();
    type_into_first_line();
    check_kept_pages(5);
    EXPECT_GE(engine.work().pieces_laid_out - before.pieces_laid_out, 6U);
}

/// A paragraph and ten small tables after it, and one with a picture, which is planned at every layout.
std::string tables_after_prose()
{
    return "The keeper wrote in the log what ships had passed.\n\n" + small_tables(10) +
           "| Tower | ![The tower](tower.png) |\n|---|---|\n| Reef | 4 |\n";
}

/// The tables of pieces taken over keep their measures for the layouts that plan them again.
class KeptTables : public TablesEditedByHand {
protected:
    KeptTables() : TablesEditedByHand(tables_after_prose()) {}

    void type_into_prose()
    {
        SpanText& text = doc.edit(doc.get(doc.root).children.front()).spans.front().text;
        text.insert(0, "x");
    }
};

TEST_F(KeptTables, KeepTheirMeasuresWhileTheyAreTakenOver)
{
    check_kept_pages(0);
    for (int letter = 1; letter <= 3; ++letter) {
        type_into_prose();
        check_kept_pages(letter);
    }
    ASSERT_GE(engine.work().tables_taken_over, 30U);
    // The letters leave the tables where they stood, whose boxes stay where they lay in the room of the
    // column before: the rows of a table in pages are never taken over from that room, so it is handed on.
    EXPECT_GE(engine.work().pieces_boxes_in_place, 20U);
    // Pages cut to another height are cut from the same column, whose tables are taken over, but the one with
    // a picture, which is measured at every layout.
    const std::size_t measured = engine.work().tables_measured_in_pages;
    const std::size_t taken_over = engine.work().tables_taken_over;
    page_height = 540;
    check_kept_pages(4);
    EXPECT_LE(engine.work().tables_measured_in_pages, measured + 1);
    EXPECT_GT(engine.work().tables_taken_over, taken_over);
}

/// A letter among many small tables, as a long list of them is, with a line after them, takes the tables'
/// records over from the column before in its room, where they lie, rather than copying them.
class TablesTakenInRoom : public TablesEditedByHand {
protected:
    TablesTakenInRoom() : TablesEditedByHand(small_tables(120) + "The end.\n") {}

    /// How many of the records of `now` lie in chunks that `before` holds too.
    static std::size_t records_shared(const BoxList& now, const BoxList& before)
    {
        std::size_t apart = 0;
        now.for_each_chunk_apart(
            before, [&](const void*, std::size_t first, std::size_t end) { apart += end - first; });
        return now.size() - apart;
    }

    /// Adds `text` to the end of the line after the tables, or to the first cell of the first table.
    void type(std::string_view text, bool in_first_cell)
    {
        NodeId node = doc.get(doc.root).children.back();
        for (NodeId id = 1; in_first_cell && id < doc.next_id(); ++id)
            if (doc.has(id) && doc.get(id).kind == Cell) {
                node = id;
                break;
            }
        doc.edit(node).spans.front().text.append(text);
    }

    /// The first cell of the block numbered `table`.
    NodeId cell_of(std::size_t table) const
    {
        NodeId cell = doc.get(doc.root).children[table];
        while (doc.get(cell).kind != Cell)
            ++cell;
        return cell;
    }

    /// Puts `count` small tables among the blocks, from the block numbered `at` on.
    void put_tables(std::size_t at, int count)
    {
        const Document tables = parse_markup("| Put | Here |\n|---|---|\n| Reef | 9 |\n");
        const NodeId table = tables.get(tables.root).children.front();
        for (int put = 0; put < count; ++put)
            doc.insert_child(doc.root, at, copy_subtree(tables, table, doc, kNoNode));
    }
};

TEST_F(TablesTakenInRoom, WriteTheRecordsOfTheTablesBeforeTheStretchOverThoseTheyLieOn)
{
    check_kept_pages(0);
    type("a", false);
    check_kept_pages(1);
    // Each letter after takes over, with the pieces that stood where they stood, the chunks of the column
    // before's lists where the tables' rules and fills lie as they are to: all but the first and the last.
    for (int letter = 2; letter <= 3; ++letter) {
        const BoxList rules = last_column.table_rules;
        const BoxList fills = last_column.cell_fills;
        type("b", false);
        check_kept_pages(letter);
        EXPECT_GE(records_shared(last_column.table_rules, rules), rules.size() * 3 / 4) << letter;
        EXPECT_GE(records_shared(last_column.cell_fills, fills), fills.size() / 2) << letter;
    }
    // A letter that widens the first table, which is laid out again with as many records but moved rules,
    // before a stretch that is taken over: its own records are written into a chunk of the column's own.
    for (int letter = 4; letter <= 6; ++letter) {
        const BoxList rules = last_column.table_rules;
        type("wide", true);
        check_kept_pages(letter);
        EXPECT_GE(records_shared(last_column.table_rules, rules), rules.size() * 3 / 4) << letter;
    }
}

TEST_F(TablesTakenInRoom, TakeTheRoomOverFromTheMiddleWritingOnlyTheRecordsTheyDidNotCopyAlike)
{
    const NodeId middle = cell_of(20);
    const NodeId first = cell_of(0);
    check_kept_pages(0);
    doc.edit(middle).spans.front().text.append("a");
    check_kept_pages(1);
    // A letter in the middle takes the records of the tables above it and of those below it over in the
    // chunks of the column before that hold them, and writes its own table's into chunks of its own.
    int step = 2;
    for (const auto& edit : std::vector<std::function<void()>>{
             [&] { doc.edit(middle).spans.front().text.append("b"); },
             // The middle table widens and moves its rules, as many as before.
             [&] { doc.edit(middle).spans.front().text.append(" wide"); },
             // The first table widens too: its records, laid out before those copied, are written as well.
             [&] {
                 doc.edit(first).spans.front().text.append(" wide");
                 doc.edit(middle).spans.front().text.append("c");
             },
             [&] { doc.edit(middle).spans.front().text.append("d"); }}) {
        const BoxList rules = last_column.table_rules;
        const BoxList fills = last_column.cell_fills;
        const std::size_t numbered = engine.work().pieces_lines_only_numbered;
        edit();
        check_kept_pages(step);
        EXPECT_GE(records_shared(last_column.table_rules, rules), rules.size() * 3 / 4) << step;
        EXPECT_GE(records_shared(last_column.cell_fills, fills), fills.size() / 2) << step;
        // Once the lines held are those of a column that took its stretches over from the one before, the
        // lines of the stretches above and below are only numbered.
        if (step >= 3) {
            EXPECT_GE(engine.work().pieces_lines_only_numbered - numbered, 30U) << step;
        }
        ++step;
    }
}

TEST_F(TablesTakenInRoom, WriteTheLinesOfBothStretchesOfAMiddleLetterWhereTheyStandInTheRoomHeld)
{
    // A letter in the middle takes the stretches above and below its table over: the second stretch's lines
    // are written over the held lines that stand past the first's, rather than moved in one by one. Between
    // the letters, tables taken away and put back below the middle leave the held room longer or shorter
    // than the column, and a letter at the start leaves a short stretch above the edit.
    const NodeId middle = cell_of(60);
    check_kept_pages(0);
    doc.edit(middle).spans.front().text.append("a");
    check_kept_pages(1);
    const auto letter_in_middle = [&] { doc.edit(middle).spans.front().text.append("b"); };
    int step = 2;
    // Letters in the middle one after another since the step before the one before.
    int letters_in_a_row = 1;
    for (const auto& [edit, letter] : std::vector<std::pair<std::function<void()>, bool>>{
             {letter_in_middle, true},
             {letter_in_middle, true},
             {[&] { doc.detach_children(doc.root, 80, 100); }, false},
             {letter_in_middle, true},
             {letter_in_middle, true},
             {letter_in_middle, true},
             {[&] { put_tables(90, 30); }, false},
             {letter_in_middle, true},
             {letter_in_middle, true},
             {letter_in_middle, true},
             // A letter near the start, whose stretch above is too short to take the held room over, and so
             // moves its lines in, as the letter after it does with the stretch its table cuts short.
             {[&] { doc.edit(cell_of(3)).spans.front().text.append("h"); }, false},
             {letter_in_middle, false},
             {letter_in_middle, true},
             {letter_in_middle, true}}) {
        const LayoutWork before = engine.work();
        edit();
        check_kept_pages(step);
        const LayoutWork& now = engine.work();
        const std::size_t in_stretches = now.pieces_taken_in_stretches - before.pieces_taken_in_stretches;
        ASSERT_GE(in_stretches, 60U) << step;
        // A column shown holds no held lines past its own, as after the tables taken away.
        EXPECT_TRUE(last_column.piece_lines.standing().empty()) << step;
        if (letter) {
            EXPECT_EQ(now.pieces_lines_moved - before.pieces_lines_moved, 0U) << step;
        }
        // Where the held lines are those of a column whose stretches the one before took over, as they
        // were taken from the column held, the lines of both stretches stand there as they are to, and are
        // only numbered.
        letters_in_a_row = letter ? letters_in_a_row + 1 : 0;
        if (letters_in_a_row >= 3) {
            EXPECT_GE(now.pieces_lines_only_numbered - before.pieces_lines_only_numbered, in_stretches - 4)
                << step;
            // Above the letter they stand numbered as they are to be, and are not written at all.
            EXPECT_GE(now.pieces_lines_as_numbered - before.pieces_lines_as_numbered, 55U) << step;
        }
        ++step;
    }
}

TEST_F(TablesTakenInRoom, TakeTheColumnHandlesBelowAMiddleLetterFromWhereTheyStandOrFromTheirPieces)
{
    // The stretch above a letter in the middle takes the room of the column before's handles over, and those
    // of the tables below stand past its end for the stretch below. Where the tables laid out between put
    // out more handles or fewer than they did, or move the tables below down, the stretch below must not
    // take them as they stand.
    const auto typed_in = [&](std::size_t table, std::string_view text) {
        return [this, table, text] { doc.edit(cell_of(table)).spans.front().text.append(text); };
    };
    const auto replaced_by = [&](std::size_t table, std::string_view markup) {
        return [this, table, markup] {
            doc.detach_children(doc.root, table, table + 1);
            const Document put = parse_markup(std::string(markup));
            doc.insert_child(doc.root, table,
                             copy_subtree(put, put.get(put.root).children.front(), doc, kNoNode));
        };
    };
    const std::string more = " the keeper wrote in the log what ships had passed and then the weather";
    check_kept_pages(0);
    const std::size_t handles = last_column.column_handles.size();
    ASSERT_GE(handles, 100U);
    int step = 1;
    for (const std::function<void()>& edit : std::vector<std::function<void()>>{
             typed_in(60, "a"), typed_in(60, "b"), typed_in(60, "c"),
             // A table of three columns in its place: a handle more before the tables below.
             replaced_by(60, "| A | B | C |\n|---|---|---|\n| 1 | 2 | 3 |\n"), typed_in(61, "d"),
             typed_in(61, "e"),
             // A paragraph in its place: a handle fewer.
             replaced_by(61, "No table here.\n"), typed_in(62, "f"), typed_in(62, "g"),
             // A line more in the middle moves every table below down the column.
             typed_in(62, more), typed_in(62, "h"), typed_in(62, more), typed_in(62, "i")}) {
        const LayoutWork before = engine.work();
        edit();
        check_kept_pages(step);
        EXPECT_GE(engine.work().pieces_taken_in_stretches - before.pieces_taken_in_stretches, 60U) << step;
        ++step;
    }
    EXPECT_EQ(last_column.column_handles.size(), handles);
}

TEST_F(TablesTakenInRoom, LeaveTheColumnBeforeAsItWasWhereTheyWriteTheChunksTheyShareWithIt)
{
    // A table above grows by lines and moves every table below it down the column: their records, taken
    // over in the chunks of the column before, are moved, and so written, there. The column before must
    // read as it did, and a letter after that takes them over unmoved again, sharing the chunks anew.
    const NodeId grown = cell_of(20);
    const NodeId typed = cell_of(60);
    const std::string more = " the keeper wrote in the log what ships had passed and then the weather";
    check_kept_pages(0);
    doc.edit(typed).spans.front().text.append("a");
    check_kept_pages(1);
    int step = 2;
    for (const auto& [edit, moves] : std::vector<std::pair<std::function<void()>, bool>>{
             {[&] { doc.edit(grown).spans.front().text.append(more); }, true},
             {[&] { doc.edit(typed).spans.front().text.append("b"); }, false},
             {[&] { doc.edit(grown).spans.front().text.erase(1); }, true},
             {[&] { doc.edit(typed).spans.front().text.append("c"); }, false}}) {
        const BoxList rules = last_column.table_rules;
        const BoxList fills = last_column.cell_fills;
        const std::vector<LayoutBox> rules_were(rules.begin(), rules.end());
        const std::vector<LayoutBox> fills_were(fills.begin(), fills.end());
        edit();
        check_kept_pages(step);
        EXPECT_TRUE(std::ranges::equal(rules, rules_were)) << step;
        EXPECT_TRUE(std::ranges::equal(fills, fills_were)) << step;
        if (!moves) {
            EXPECT_GE(records_shared(last_column.table_rules, rules), rules.size() / 2) << step;
        } else {
            // The tables below the one grown moved: the chunks that hold them are the column's own.
            EXPECT_LE(records_shared(last_column.table_rules, rules), rules.size() / 4) << step;
        }
        ++step;
    }
}

TEST_F(TablesTakenInRoom, AreCutAgainFromTheirLinesWhereTheColumnBeforeIsNotTheOneTheyWereTakenFrom)
{
    check_kept_pages(0);
    const LayoutResult first_column = last_column;
    PageCut first_cut = *last_cut;
    // A table in the middle grows by a few lines and moves every one after it; letters at the end then take
    // every table over as one, as it stood in the column before, where the one in the middle is not as it
    // stood in the first.
    NodeId cell = doc.get(doc.root).children[20];
    while (doc.get(cell).kind != Cell)
        ++cell;
    doc.edit(cell).spans.front().text.append(
        " the keeper wrote in the log what ships had passed and then the weather which was fair for once");
    check_kept_pages(1);
    type("a", false);
    check_kept_pages(2);
    type("b", false);
    check_kept_pages(3);
    ASSERT_FALSE(last_column.piece_tally.lines_taken.empty());
    const PageSpec now = spec();
    const CutBefore before{first_column, now, first_cut};
    expect_same_pages(cut_pages(last_column, now, &before).map, cut_pages(last_column, now, nullptr).map,
                      "cut from the first column");
}

TEST_F(TablesTakenInRoom, TakeTheLinesOverInTheHoldsOfTheColumnSpentBefore)
{
    check_kept_pages(0);
    type("a", false);
    check_kept_pages(1);
    // The spent column's lines are held for the next column, and let go with the room once typing pauses.
    EXPECT_TRUE(engine.keeps_room_of_pieces());
    // Letters at the end, where each line held stands at the place of the line taken over; tables put before
    // all of them, where each held is a neighbour's; tables put after, where the column takes over more lines
    // than are held; and some taken away again, where more are held than the column has.
    const std::size_t tables = doc.get(doc.root).children.size() - 1;
    int step = 2;
    for (const auto& edit : std::vector<std::function<void()>>{
             [&] { type("b", false); }, [&] { type("c", false); }, [&] { put_tables(0, 3); },
             [&] { type("d", false); }, [&] { put_tables(tables, 30); }, [&] { type("e", false); },
             [&] { type("f", false); }, [&] { doc.detach_children(doc.root, 20, 70); },
             [&] { type("g", false); }, [&] { type("h", false); }}) {
        edit();
        check_kept_pages(step++);
    }
    const std::shared_ptr<const PieceGlyphs> glyphs = last_column.piece_lines.front().glyphs;
    const long holds = glyphs.use_count();
    engine.let_go_of_room_of_pieces();
    EXPECT_FALSE(engine.keeps_room_of_pieces());
    EXPECT_EQ(glyphs.use_count(), holds - 1);
}

/// The state of one of two views that one engine lays out by turns, as the tiles of a split are: each with
/// its own document, width, columns and pages.
struct ViewInTurn {
    Document doc;
    std::uint32_t view = 0;
    double width = 0;
    LayoutResult last;
    LayoutResult last_column;
    std::optional<PageCut> last_cut;
    PageSpec last_spec;
    std::optional<LayoutResult> shown_window;
    std::size_t shown_first_page = 0;
};

TEST_F(TablesTakenInRoom, NumberOnlyTheLinesHeldFromTheColumnTheirRunsWereTakenFrom)
{
    // Two views, which the engine lays out by turns, of the same tables at two widths, one after a
    // paragraph: the lines it holds after one view's column is spent are that view's, which the other
    // view's runs were not taken from, and which stand elsewhere and hold other glyphs than its lines.
    ViewInTurn other{.doc = parse_markup("The keeper wrote in the log what ships had passed.\n\n" +
                                         small_tables(40) + "The end.\n"),
                     .view = 2,
                     .width = 300};
    const auto take_turns = [&] {
        std::swap(doc, other.doc);
        std::swap(request.view, other.view);
        std::swap(request.width, other.width);
        std::swap(last, other.last);
        std::swap(last_column, other.last_column);
        std::swap(last_cut, other.last_cut);
        std::swap(last_spec, other.last_spec);
        std::swap(shown_window, other.shown_window);
        std::swap(shown_first_page, other.shown_first_page);
    };
    check_kept_pages(0);
    take_turns();
    check_kept_pages(1);
    // Letters at the end in each view by turns, where no line is only numbered, then two in one view, whose
    // lines held are then its own, and most are.
    int step = 2;
    for (const bool turn : {true, true, true, true, false, true, false, true, true, false}) {
        if (turn)
            take_turns();
        const LayoutWork before = engine.work();
        type("a", false);
        check_kept_pages(step++);
        const std::size_t numbered =
            engine.work().pieces_lines_only_numbered - before.pieces_lines_only_numbered;
        if (turn)
            EXPECT_EQ(numbered, 0U) << step;
        else
            EXPECT_GE(numbered, 30U) << step;
    }
}

/// Lines of notes' marks and many notes after them: a letter in the last note takes the lines over in two
/// stretches, as the first footnote is asked alone whether its keys take the room they took, the first in
/// lines of the held room that it moves out and the second, most of them, in that room.
std::string marks_then_notes()
{
    std::string text;
    constexpr int kLines = 10;
    constexpr int kNotes = 120;
    for (int line = 0; line < kLines; ++line) {
        text += "A line";
        for (int mark = line; mark < kNotes; mark += kLines)
            text += " with a note[^n" + std::to_string(mark) + "]";
        text += ".\n\n";
    }
    for (int note = 0; note < kNotes; ++note)
        text += "[^n" + std::to_string(note) + "]: The note numbered " + std::to_string(note) + ".\n\n";
    return text;
}

class MarksThenNotes : public TablesEditedByHand {
protected:
    MarksThenNotes() : TablesEditedByHand(marks_then_notes()) {}

    void type_in_the_last_note()
    {
        NodeId node = doc.get(doc.root).children.back();
        while (doc.get(node).spans.empty())
            node = doc.get(node).children.front();
        doc.edit(node).spans.front().text.append("a");
    }
};

TEST_F(MarksThenNotes, OnlyNumberTheLinesOfTheLongStretchHeldAsTheyWere)
{
    check_kept_pages(0);
    for (int letter = 1; letter <= 5; ++letter) {
        const LayoutWork before = engine.work();
        type_in_the_last_note();
        check_kept_pages(letter);
        const std::size_t numbered =
            engine.work().pieces_lines_only_numbered - before.pieces_lines_only_numbered;
        // The held lines are those of a column that took runs over from the one before from the third on.
        if (letter >= 3) {
            EXPECT_GE(numbered, 100U) << letter;
        }
    }
}

/// A line, small tables, lines with notes' marks and their notes, and a line at the end.
std::string tables_then_notes(int tables = 30)
{
    std::string text = "The keeper's log.\n\n" + small_tables(tables);
    constexpr int kNotes = 16;
    for (int line = 0; line < 4; ++line) {
        text += "A line";
        for (int mark = line; mark < kNotes; mark += 4)
            text += " with a note[^n" + std::to_string(mark) + "]";
        text += ".\n\n";
    }
    for (int note = 0; note < kNotes; ++note)
        text += "[^n" + std::to_string(note) + "]: The note numbered " + std::to_string(note) + ".\n\n";
    return text + "The end.\n";
}

/// Letters at the ends of long runs of tables and notes take the stretch between as the pass before proved it
/// stood, while the steps between reach a block inside it, put a block in, take one out or put one in the
/// place of another, widen the notes' keys or go back to an earlier state: after every step the pages are
/// those of a whole pagination.
class StretchesProved : public KeptPagesFixture {
protected:
    StretchesProved() : KeptPagesFixture(tables_then_notes()) {}

    void begin_seed(std::uint32_t /*seed*/) override
    {
        doc = parse_markup(tables_then_notes());
        history.clear();
        last = {};
        last_column = {};
        last_cut.reset();
    }

    /// A note's key made longer: where it is the longest, the keys of every note take more room.
    void lengthen_a_key(std::string_view more)
    {
        std::vector<NodeId> notes;
        for (const NodeId id : doc.get(doc.root).children)
            if (doc.get(id).kind == Footnote)
                notes.push_back(id);
        if (notes.empty())
            return;
        before_edit();
        Node& note = doc.edit(notes[pick(notes.size())]);
        note.set_label(SharedString(std::string(note.label().view()) + std::string(more)));
    }

    /// Types a letter at the end of the flow's last block or of its first, and notes that it did.
    void type_at(bool end)
    {
        at_an_end = true;
        const auto& blocks = doc.get(doc.root).children;
        NodeId node = end ? blocks.back() : blocks.front();
        while (doc.get(node).spans.empty())
            node = doc.get(node).children.front();
        before_edit();
        doc.edit(node).spans.back().text.append("a");
    }

    void step() override
    {
        at_an_end = false;
        const std::size_t blocks = doc.get(doc.root).children.size();
        switch (pick(11)) {
        case 0:
        case 1:
        case 2:
        case 3: type_at(true); break;
        case 4: type_at(false); break;
        case 5: type_into_text("x"); break;
        case 6: {
            // A table put in, or put in the place of a block, which leaves the flow as long.
            const Document table = parse_markup("| Put | Here |\n|---|---|\n| Reef | 9 |\n");
            before_edit();
            const std::size_t at = 1 + pick(blocks - 2);
            if (pick(2) == 0)
                doc.detach_children(doc.root, at, at + 1);
            doc.insert_child(doc.root, at,
                             copy_subtree(table, table.get(table.root).children.front(), doc, kNoNode));
            break;
        }
        case 7:
            if (blocks > 4) {
                before_edit();
                const std::size_t at = 1 + pick(blocks - 2);
                doc.detach_children(doc.root, at, at + 1);
            }
            break;
        case 8: lengthen_a_key("wide"); break;
        case 9: undo(); break;
        default: page_height = std::array{180.0, 311.0, 540.0}[pick(3)]; break;
        }
    }

    /// Whether the stretches of the step are counted.
    virtual bool counted() const { return at_an_end; }

    void check(int number) override
    {
        const LayoutWork before = engine.work();
        check_kept_pages(number);
        const LayoutWork& after = engine.work();
        taken_in_all += after.pieces_taken_over - before.pieces_taken_over;
        in_place_in_all += after.pieces_boxes_in_place - before.pieces_boxes_in_place;
        if (!counted())
            return;
        in_stretches += after.pieces_taken_in_stretches - before.pieces_taken_in_stretches;
        as_proved += after.pieces_stood_as_proved - before.pieces_stood_as_proved;
        told += after.pieces_told_their_layout - before.pieces_told_their_layout;
    }

    bool at_an_end = false;
    std::size_t in_stretches = 0;
    std::size_t as_proved = 0;
    std::size_t told = 0;
    /// Over every step, the pieces taken over, and those of them whose boxes were taken over in place.
    std::size_t taken_in_all = 0;
    std::size_t in_place_in_all = 0;
};

TEST_F(StretchesProved, StandAsTheyStoodBeforeWhereNoStepBetweenReachedThem)
{
    run_seeds(40);
    ASSERT_GT(in_stretches, 0U);
    // A letter at an end after one at the same end takes all of its stretch as proved.
    EXPECT_GT(as_proved, in_stretches / 3) << as_proved << " of " << in_stretches;
    // And writes none of its pieces' records.
    EXPECT_LT(told, in_stretches - as_proved / 2) << told << " of " << in_stretches;
}

TEST_F(StretchesProved, TakeTheirBoxesOverInPlaceThroughAStepThatLetsThemGo)
{
    // Letters at the end take their stretch as proved, and write none of its pieces' records. A block put in
    // or taken out in the middle, or one put in another's place, lets what was proved go: the pieces above
    // the edit still stand where their boxes lie, and take them over in place, only where each piece was told
    // the layout of the boxes it took over as the proofs went.
    const Document table = parse_markup("| Put | Here |\n|---|---|\n| Reef | 9 |\n");
    const auto put_in = [&](std::size_t at, bool in_place_of) {
        if (in_place_of)
            doc.detach_children(doc.root, at, at + 1);
        doc.insert_child(doc.root, at,
                         copy_subtree(table, table.get(table.root).children.front(), doc, kNoNode));
    };
    int number = 0;
    check_kept_pages(number++);
    for (int edit = 0; edit < 3; ++edit) {
        for (int letter = 0; letter < 3; ++letter) {
            type_at(true);
            check_kept_pages(number++);
        }
        const std::size_t at = doc.get(doc.root).children.size() / 2;
        before_edit();
        if (edit == 1)
            doc.detach_children(doc.root, at, at + 1);
        else
            put_in(at, edit == 2);
        const LayoutWork before = engine.work();
        check_kept_pages(number++);
        if (HasFatalFailure())
            return;
        const std::size_t in_place = engine.work().pieces_boxes_in_place - before.pieces_boxes_in_place;
        EXPECT_GE(in_place, at - 2) << "edit " << edit;
    }
}

/// The pass after one that laid every piece out anew, as the pages made at first are, takes each piece alone;
/// what it proved of them so is what the first letter after, anywhere among them, takes up rather than
/// reading every piece again.
class StretchesProvedAfterPagesMade : public StretchesProved {
protected:
    void begin_seed(std::uint32_t seed) override
    {
        StretchesProved::begin_seed(seed);
        // Long enough for the letter to leave most of the pieces beside it in runs it did not reach.
        doc = parse_markup(tables_then_notes(160));
    }

    void step() override
    {
        at_an_end = false;
        after_pages_made = false;
        switch (number_in_round++ % 3) {
        case 0:
            // A new width, which lays every piece out anew.
            request.width = request.width == 420 ? 460 : 420;
            break;
        case 1:
            switch (pick(4)) {
            case 0: break;
            case 1: type_at(pick(2) == 0); break;
            case 2: page_height = page_height == 311 ? 540 : 311; break;
            default: lengthen_a_key("w"); break;
            }
            break;
        default: {
            // A letter in a cell of one of the tables between the ends.
            const auto& blocks = doc.get(doc.root).children;
            NodeId node = blocks[2 + pick(blocks.size() / 2)];
            while (doc.get(node).spans.empty())
                node = doc.get(node).children[pick(doc.get(node).children.size())];
            before_edit();
            doc.edit(node).spans.back().text.append("m");
            after_pages_made = true;
            break;
        }
        }
    }

    bool counted() const override { return after_pages_made; }

    std::size_t number_in_round = 0;
    bool after_pages_made = false;
};

TEST_F(StretchesProvedAfterPagesMade, StandAsTheyWereTakenAloneInThePassBefore)
{
    run_seeds(30);
    ASSERT_GT(in_stretches, 0U);
    // Both stretches beside the letter stand as the pass before proved them, but for the run of pieces that
    // holds the table the letter reached.
    EXPECT_GT(as_proved, in_stretches / 2) << as_proved << " of " << in_stretches;
}

/// Small tables among pictures, formulas and a note, then a line with notes' marks and the other notes.
std::string tables_among_pictures(int tables)
{
    std::string text = "The keeper's log.\n\n";
    for (int table = 0; table < tables; ++table) {
        text += "| Name " + std::to_string(table) + " | Depth |\n|---|---|\n| Reef | 4 |\n\n";
        if (table % 4 == 1)
            text += "![The tower](tower" + std::to_string(table % 3) + ".bmp)\n\n";
        if (table % 6 == 3)
            text += "A formula $x^" + std::to_string(table % 9) + "$ in a line of words.\n\n";
        // One note far above the others: its key's room is theirs, though its block is far from them.
        if (table == tables / 3)
            text += "[^c]: The note c.\n\n";
    }
    // The notes, whose keys take a room of their own, and the line that marks them: the pieces that hold a
    // link, which a piece numbers on from those before, are taken alone.
    text += "A line with notes[^a] and[^b] and[^c].\n\n";
    for (const char* note : {"a", "b"})
        text += std::string("[^") + note + "]: The note " + note + ".\n\n";
    return text + "The end.\n";
}

/// Every way a pass lays pieces out anew that a pass after it takes over: a picture's file that comes or
/// changes its size, a width step, the notes' keys widened, among pages of one column and of two. The pieces
/// so laid out and kept stand for the next pass where they were put, so a letter among them after such a pass
/// takes the pieces on each side of its table in one stretch, not piece by piece; after every step the pages
/// are those of a whole pagination.
class StretchesAfterPiecesLaidOutAnew : public StretchesProved {
protected:
    StretchesAfterPiecesLaidOutAnew() { request.base_path = dir.path(); }

    void begin_seed(std::uint32_t seed) override
    {
        StretchesProved::begin_seed(seed);
        doc = parse_markup(tables_among_pictures(60));
        // One picture is there from the start; the others come, or change, as the steps go.
        test::SoftwareCanvas(50, 40).save(dir.path("tower0.bmp"));
        for (const char* missing : {"tower1.bmp", "tower2.bmp"})
            std::filesystem::remove(dir.path(missing));
        images.clear();
        images.retry_failed_loads();
        request.width = 420;
        columns = 1;
        number_in_round = 0;
    }

    /// A step that lays some or all of the pieces out anew, with no edit of theirs.
    void lay_out_anew()
    {
        switch (pick(5)) {
        case 0:
        case 1:
            test::SoftwareCanvas(40 + 30 * static_cast<int>(pick(3)), 30 + 50 * static_cast<int>(pick(3)))
                .save(dir.path("tower" + std::to_string(pick(3)) + ".bmp"));
            images.clear();
            images.retry_failed_loads();
            break;
        case 2: request.width = request.width == 420 ? 460 : 420; break;
        case 3: lengthen_a_key("w"); break;
        default: columns = columns == 1 ? 2 : 1; break;
        }
    }

    void step() override
    {
        letter = false;
        if (number_in_round++ % 2 == 0) {
            lay_out_anew();
            return;
        }
        // A letter in a cell of a table between the ends.
        const auto& blocks = doc.get(doc.root).children;
        NodeId node = kNoNode;
        while (node == kNoNode || doc.get(node).kind != Table)
            node = blocks[4 + pick(blocks.size() / 2)];
        while (doc.get(node).spans.empty())
            node = doc.get(node).children[pick(doc.get(node).children.size())];
        before_edit();
        doc.edit(node).spans.back().text.append("m");
        letter = true;
    }

    void check(int number) override
    {
        const LayoutWork before = engine.work();
        check_kept_pages(number);
        if (!letter)
            return;
        ++letters;
        const LayoutWork& now = engine.work();
        taken += now.pieces_taken_over - before.pieces_taken_over;
        alone += (now.pieces_taken_over - before.pieces_taken_over) -
                 (now.pieces_taken_in_stretches - before.pieces_taken_in_stretches);
    }

    test::TempDir dir;
    std::size_t number_in_round = 0;
    bool letter = false;
    std::size_t letters = 0;
    std::size_t taken = 0;
    std::size_t alone = 0;
};

TEST_F(StretchesAfterPiecesLaidOutAnew, StandForTheNextPassWhereTheyWereLaidOut)
{
    run_seeds(40);
    ASSERT_GT(letters, 0U);
    ASSERT_GT(taken, letters * 60);
    // Each letter takes a few pieces alone: the first of the flow, the one after its table and the four that
    // hold a link; every other one in the two stretches beside its table.
    EXPECT_LE(alone, letters * 8) << alone << " alone of " << taken << " at " << letters << " letters";
}

}  // namespace
}  // namespace quorvel
