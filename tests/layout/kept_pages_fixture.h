#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "document/text_queries.h"
#include "layout/page_breaks.h"
#include "layout/paginator.h"
#include "layout/piece_tally.h"
#include "layout/spread_band.h"
#include "markup/markup.h"
#include "seeded_steps.h"

namespace quorvel {

/// A view in pages of a document read from markup, in a column of 420 pixels, that lays out its long column
/// again after each seeded step, keeping what it can of the pages before.
class KeptPagesFixture : public SeededSteps {
protected:
    explicit KeptPagesFixture(const std::string& text)
    {
        doc = parse_markup(text);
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

    /// Types letters into a random text and takes as many out further on: the glyphs and most often the
    /// lines are as many as before, but the lines between break elsewhere.
    void shift_words_of_a_text()
    {
        before_edit();
        Node& node = doc.edit(random_text_node());
        shift_words(node.spans[pick(node.spans.size())].text);
    }

    static void shift_words(SpanText& text)
    {
        const std::size_t from = text.size() / 4;
        const std::size_t to = text.size() * 3 / 4;
        if (to < from + 16)
            return;
        text.erase(to, 6);
        text.insert(from, "shifts");
    }

    /// The pages at the present height and columns.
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

    /// The long column laid out, its pieces taken over from the column before where they can be.
    LayoutResult lay_out_column()
    {
        request.earlier = &last_column;
        request.pages = ColumnOfPages{.column_pitch = request.width, .measured = measured};
        return engine.layout(doc, request);
    }

    /// That column cut into `now`'s pages, which are those that the view cuts from it without placing them;
    /// the column is kept for the next layout.
    LayoutResult lay_out_kept(const PageSpec& now, PageMap& map)
    {
        LayoutResult column = lay_out_column();
        check_lines_of_pieces(column, now);
        check_windows(column, now);
        LayoutResult pages = paginate(LayoutResult(column), now, map, &last);
        expect_same_pages(cut_pages(column, now), map, "whole");
        // The pages cut again from the cut before, as the view cuts them after an edit.
        const std::optional<CutBefore> before =
            last_cut ? std::optional<CutBefore>(CutBefore{last_column, last_spec, *last_cut}) : std::nullopt;
        PageCut cut = cut_pages(column, now, before ? &*before : nullptr);
        expect_same_pages(cut.map, map, "cut again");
        check_window_after_edit(column, now, cut);
        pages_cut_again += cut.pages_cut;
        pieces_read_again = cut.pieces_read;
        last_cut = std::move(cut);
        last_spec = now;
        // The column before is spent as the view spends it: the engine keeps its room, and its lines' holds,
        // for the next column.
        engine.recycle(std::exchange(last_column, std::move(column)));
        return pages;
    }

    static void expect_same_pages(const PageMap& cut, const PageMap& map, std::string_view how)
    {
        EXPECT_EQ(cut.glyph_count, map.glyph_count) << how;
        EXPECT_EQ(cut.columns, map.columns) << how;
        EXPECT_EQ(cut.pages.size(), map.pages.size()) << how;
        for (std::size_t page = 0; page < std::min(cut.pages.size(), map.pages.size()); ++page)
            EXPECT_EQ(std::tie(cut.pages[page].top, cut.pages[page].bottom, cut.pages[page].first_glyph),
                      std::tie(map.pages[page].top, map.pages[page].bottom, map.pages[page].first_glyph))
                << how << ", page " << page;
    }

    /// Windows of whole spreads placed from a column, the first, the last and a few at random, show what
    /// stands on those spreads of the pages of the whole column, to the bit: the glyphs from the first that
    /// stands there to the last, numbered on from it, and whatever else reaches into them.
    void check_windows(const LayoutResult& column, const PageSpec& now)
    {
        PageMap map;
        const LayoutResult whole = paginate(column, now, map);
        // Placed as the view places them, passing over the pieces whose bands the cut finds far away.
        const PageCut cut = cut_pages(column, now, nullptr);
        check_tally_of_pieces(column);
        check_boxes_of_pieces(column);
        const std::size_t spreads = (map.pages.size() + now.columns - 1) / now.columns;
        const std::size_t some = pick(spreads);
        std::vector<std::pair<std::size_t, std::size_t>> windows{
            {0, 1}, {spreads - 1, 1}, {some, 1 + pick(3)}};
        // The spreads just before and after the one at random, whose windows end and begin in the pieces at
        // its edges.
        const std::size_t after = some + windows.back().second;
        if (some > 0)
            windows.emplace_back(some - 1, 1);
        if (after < spreads)
            windows.emplace_back(after, 1);
        for (const auto& [first, count] : windows) {
            const std::size_t first_page = first * now.columns;
            const std::size_t end_page = std::min((first + count) * now.columns, map.pages.size());
            std::uint32_t first_glyph = 0;
            const LayoutResult window =
                place_window(column, map, now, first_page, end_page, first_glyph, &cut);
            check_window(window, first_glyph, whole, static_cast<double>(first) * now.page_height,
                         static_cast<double>(first + count) * now.page_height);
            check_window_reads_nothing_far(column, map, now, cut, first_page, end_page, window);
            if (HasFatalFailure())
                return;
        }
    }

    /// A window reads nothing of the pictures, formulas and line starts of the pieces far from its spreads:
    /// moved onto its first page, those that stand farther from the spreads beside its own than any piece
    /// reaches leave the window as it was. Pictures far away are moved only where no atom of the column is
    /// tall enough to reach across a spread from its page.
    void check_window_reads_nothing_far(const LayoutResult& column, const PageMap& map, const PageSpec& now,
                                        const PageCut& cut, std::size_t first_page, std::size_t end_page,
                                        const LayoutResult& window)
    {
        const std::vector<PageBand>& pages = map.pages;
        const auto columns = static_cast<std::size_t>(std::max(now.columns, 1));
        if (cut.reach.size() != column.piece_lines.size() || !cut.tops_rise || first_page >= end_page)
            return;
        const double span = cut.farthest.below - cut.farthest.above + 2;
        const double above = first_page > columns ? pages[first_page - columns].top - span
                                                  : -std::numeric_limits<double>::infinity();
        const double below = end_page + columns < pages.size() ? pages[end_page + columns].top + span
                                                               : std::numeric_limits<double>::infinity();
        const auto far = [&](double y) { return y < above || y > below; };
        const double onto = pages[first_page].top + 20;
        LayoutResult moved = column;
        std::array<std::size_t, 3> counts{};
        for (LineStart& line : moved.line_starts)
            if (far(line.y)) {
                line.y = onto;
                ++counts[0];
            }
        if (cut.tallest * 4 < now.page_height)
            for (PositionedImage& image : moved.images)
                if (far(image.y)) {
                    image.y = onto;
                    ++counts[1];
                }
        for (PositionedMath& formula : moved.math)
            if (far(formula.y)) {
                formula.y = onto;
                ++counts[2];
            }
        if (counts == std::array<std::size_t, 3>{})
            return;
        for (std::size_t kind = 0; kind < counts.size(); ++kind)
            far_records_moved[kind] += counts[kind];
        std::uint32_t first_glyph = 0;
        const LayoutResult again = place_window(moved, map, now, first_page, end_page, first_glyph, &cut);
        const auto line = [](const LineStart& l) { return std::tie(l.node, l.span, l.offset, l.x, l.y); };
        ASSERT_TRUE(std::ranges::equal(again.line_starts, window.line_starts, {}, line, line));
        const auto picture = [](const PositionedImage& image) {
            return std::tie(image.node, image.x, image.y, image.w, image.h, image.src);
        };
        ASSERT_TRUE(std::ranges::equal(again.images, window.images, {}, picture, picture));
        const auto formula = [](const PositionedMath& m) { return std::tie(m.node, m.x, m.y, m.box); };
        ASSERT_TRUE(std::ranges::equal(again.math, window.math, {}, formula, formula));
    }

    /// The window of the spreads in sight, placed from the pages cut again as the view places it after an
    /// edit, taking over the glyph index of the window shown before, indexes its glyphs as a window placed
    /// with nothing to take over does. Mostly the spreads are those shown before, as while one types, and at
    /// times others, which share few glyphs or none with them.
    void check_window_after_edit(const LayoutResult& column, const PageSpec& now, const PageCut& cut)
    {
        const std::size_t pages = cut.map.pages.size();
        const auto columns = static_cast<std::size_t>(std::max(now.columns, 1));
        if (!shown_window || pick(5) == 0)
            shown_first_page = pick((pages + columns - 1) / columns) * columns;
        const std::size_t first = std::min(shown_first_page, (pages - 1) / columns * columns);
        const std::size_t end = std::min(first + 3 * columns, pages);
        std::uint32_t first_glyph = 0;
        LayoutResult window = place_window(column, cut.map, now, first, end, first_glyph, &cut);
        if (shown_window) {
            std::uint32_t again = 0;
            LayoutResult taken = place_window(column, cut.map, now, first, end, again, &cut, &*shown_window);
            ASSERT_EQ(again, first_glyph);
            ++windows_placed_after;
            if (taken.kinship.head + taken.kinship.tail > 0)
                ++windows_taking_over;
            ASSERT_EQ(taken.lines, window.lines);
            ASSERT_EQ(taken.node_runs, window.node_runs);
            ASSERT_EQ(taken.link_runs, window.link_runs);
            ASSERT_EQ(taken.footnote_ref_runs, window.footnote_ref_runs);
            ASSERT_EQ(taken.glyph_order, window.glyph_order);
            window = std::move(taken);
        }
        shown_window = std::move(window);
    }

    /// The tally of a column says that its pieces hold every record that the page breaks read where a walk of
    /// the pieces finds each list's records held by them one after another from the first, and each piece
    /// that holds any with its summary and glyphs.
    static void check_tally_of_pieces(const LayoutResult& column)
    {
        const StandingList<PieceLines>& pieces = column.piece_lines;
        std::array<std::size_t, kPagedLists> walked{};
        bool summed = true;
        for (const PieceLines& piece : pieces) {
            bool holds = piece.glyph_count > 0;
            for (std::size_t list = 0; list < kPagedLists; ++list) {
                const ListStretch stretch = piece.stretches[list];
                holds = holds || stretch.count > 0;
                summed = summed && (stretch.count == 0 || stretch.first == walked[list]);
                walked[list] += stretch.count;
            }
            summed = summed && (!holds || (piece.summary && piece.glyphs));
        }
        const std::array<std::size_t, kPagedLists> sizes{column.line_starts.size(), column.images.size(),
                                                         column.math.size(),        column.rules.size(),
                                                         column.table_rules.size(), column.role_rules.size()};
        if (!pieces.empty()) {
            ASSERT_EQ(tally_holds_all(column), std::optional<bool>(summed && walked == sizes));
        }
        // And the glyphs: the column's own, and those of each piece that holds its own.
        std::size_t glyphs = column.glyphs.size();
        for (const PieceLines& piece : pieces)
            glyphs += piece.glyphs ? piece.glyph_count : 0;
        ASSERT_EQ(column_glyph_count(column), glyphs);
    }

    /// Where a column's pieces hold every record of a list of boxes that a window places, each piece's
    /// records of it, from where it begins in the list to where the next piece begins, lie within the
    /// farthest reach from its top that the column notes for them.
    static void check_boxes_of_pieces(const LayoutResult& column)
    {
        const StandingList<PieceLines>& pieces = column.piece_lines;
        const PieceTally& tally = column.piece_tally;
        for_each_window_box_list(column, [&](const auto& records, std::size_t list) {
            if (pieces.empty() || !pieces_hold_all(column, list))
                return;
            ASSERT_EQ(box_start(pieces.front(), list), 0u) << "list " << list;
            for (std::size_t at = 0; at < pieces.size(); ++at) {
                const std::size_t end =
                    at + 1 < pieces.size() ? box_start(pieces[at + 1], list) : records.size();
                ASSERT_LE(box_start(pieces[at], list), end) << "list " << list << ", piece " << at;
                for (std::size_t record = box_start(pieces[at], list); record < end; ++record) {
                    const auto& box = records[record];
                    ASSERT_GE(box.y, pieces[at].top + tally.above) << "list " << list << ", piece " << at;
                    ASSERT_LE(box.y + std::max(box.h, 0.0), pieces[at].top + tally.below)
                        << "list " << list << ", piece " << at;
                }
            }
        });
    }

    static void check_window(const LayoutResult& shown, std::uint32_t first_glyph, const LayoutResult& whole,
                             double top, double bottom)
    {
        const auto holds = [&](const auto& item) { return top <= item.y && item.y < bottom; };
        const auto reaches = [&](const auto& box) {
            return box.h > 0 ? box.y < bottom && box.y + box.h > top : holds(box);
        };
        std::size_t first = whole.glyphs.size();
        std::size_t end = 0;
        for (std::size_t number = 0; number < whole.glyphs.size(); ++number)
            if (holds(whole.glyphs[number])) {
                first = std::min(first, number);
                end = number + 1;
            }
        if (first >= end)
            first = end = 0;
        ASSERT_EQ(first_glyph, first);
        ASSERT_EQ(shown.glyphs.size(), end - first);
        for (std::size_t at = 0; at < shown.glyphs.size(); ++at)
            ASSERT_EQ(glyph_fields(shown, shown.glyphs[at]), glyph_fields(whole, whole.glyphs[first + at]))
                << "glyph " << first + at;
        ASSERT_EQ(shown.height, whole.height);
        const auto cut = [&](const auto& items, const auto& keeps) {
            std::remove_cvref_t<decltype(items)> kept;
            std::ranges::copy_if(items, std::back_inserter(kept), keeps);
            return kept;
        };
        std::vector<LayoutBox> boxes;
        std::ranges::copy_if(whole.boxes, std::back_inserter(boxes), reaches);
        ASSERT_TRUE(std::ranges::equal(shown.boxes, boxes));
        for (const auto list :
             {&LayoutResult::fold_markers, &LayoutResult::quote_bars, &LayoutResult::note_bars,
              &LayoutResult::message_bars, &LayoutResult::code_boxes, &LayoutResult::table_rules,
              &LayoutResult::cell_fills, &LayoutResult::rules})
            ASSERT_EQ(shown.*list, cut(whole.*list, reaches));
        for (const auto list : {&LayoutResult::message_bands, &LayoutResult::role_fills,
                                &LayoutResult::role_rules, &LayoutResult::role_frames})
            ASSERT_TRUE(std::ranges::equal(shown.*list, cut(whole.*list, reaches), role_boxes_alike));
        const auto handle = [](const ColumnHandle& h) {
            return std::tie(h.node, h.left, h.right, h.x, h.y, h.h, h.left_width, h.right_width);
        };
        ASSERT_TRUE(
            std::ranges::equal(shown.column_handles, cut(whole.column_handles, reaches), {}, handle, handle));
        const auto line = [](const LineStart& l) { return std::tie(l.node, l.span, l.offset, l.x, l.y); };
        ASSERT_TRUE(std::ranges::equal(shown.line_starts, cut(whole.line_starts, holds), {}, line, line));
        const std::vector<PositionedImage> images = cut(whole.images, reaches);
        ASSERT_EQ(shown.images.size(), images.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto picture = [](const LayoutResult& layout, const PositionedImage& image) {
                const std::string link = image.link != 0 ? layout.links.at(image.link - 1) : "";
                return std::tuple(image.node, image.x, image.y, image.w, image.h, image.src, image.in_link,
                                  link);
            };
            ASSERT_EQ(picture(shown, shown.images[i]), picture(whole, images[i])) << "picture " << i;
        }
        const std::vector<PositionedMath> math = cut(whole.math, holds);
        ASSERT_EQ(shown.math.size(), math.size());
        for (std::size_t i = 0; i < math.size(); ++i)
            ASSERT_EQ(std::tie(shown.math[i].x, shown.math[i].y, shown.math[i].box),
                      std::tie(math[i].x, math[i].y, math[i].box));
        ASSERT_EQ(shown.notice_box, reaches(whole.notice_box) ? whole.notice_box : LayoutBox{});
        ASSERT_EQ(shown.links, whole.links);
    }

    /// The atoms and marks that the page breaks read from the lines and bands of a column's pieces are those
    /// of its glyphs, line starts, pictures, formulas and rules, and so are the pages.
    void check_lines_of_pieces(LayoutResult& column, const PageSpec& now)
    {
        const AtomSource from_pieces(column, now);
        const std::vector<PageBand> pages = choose_page_breaks(column, now);
        // The same column read record by record: its glyphs in their order, and no pieces.
        std::vector<PositionedGlyph> own = std::exchange(column.glyphs, glyphs_in_order(column));
        StandingList<PieceLines> lines = std::exchange(column.piece_lines, {});
        const AtomSource from_glyphs(column, now);
        const std::vector<PageBand> glyph_pages = choose_page_breaks(column, now);
        for (const PieceLines& piece : lines) {
            glyphs_in_piece_lines += piece.glyph_count;
            for (const ListStretch stretch : piece.stretches)
                records_in_piece_bands += stretch.count;
        }
        column_glyphs += column.glyphs.size();
        column.piece_lines = std::move(lines);
        column.glyphs = std::move(own);

        const auto fields = [](const Atom& atom) {
            return std::tie(atom.top, atom.bottom, atom.heading, atom.picture, atom.break_before);
        };
        ASSERT_EQ(from_pieces.atoms.size(), from_glyphs.atoms.size());
        for (std::size_t i = 0; i < from_pieces.atoms.size(); ++i)
            ASSERT_EQ(fields(from_pieces.atoms[i]), fields(from_glyphs.atoms[i])) << "atom " << i;
        ASSERT_EQ(from_pieces.tallest, from_glyphs.tallest);
        const auto mark = [](const Mark& band) { return std::tie(band.top, band.bottom); };
        ASSERT_EQ(from_pieces.marks.size(), from_glyphs.marks.size());
        for (std::size_t i = 0; i < from_pieces.marks.size(); ++i)
            ASSERT_EQ(mark(from_pieces.marks[i]), mark(from_glyphs.marks[i])) << "mark " << i;
        ASSERT_EQ(from_pieces.tallest_mark, from_glyphs.tallest_mark);
        column_records += column.line_starts.size() + column.images.size() + column.math.size() +
                          column.rules.size() + column.table_rules.size() + column.role_rules.size();
        ASSERT_EQ(pages.size(), glyph_pages.size());
        for (std::size_t page = 0; page < pages.size(); ++page)
            ASSERT_EQ(std::tie(pages[page].top, pages[page].bottom),
                      std::tie(glyph_pages[page].top, glyph_pages[page].bottom))
                << "page " << page;
    }

    /// Lays the column out again, keeping what it can, and checks that its pages are those that an engine
    /// which keeps nothing cuts from the same document, to the bit; then keeps them for the next layout.
    void check_kept_pages(int number)
    {
        const PageSpec now = spec();
        PageMap map;
        LayoutResult kept = lay_out_kept(now, map);

        LayoutEngine fresh{canvas.fonts(), &images};
        fresh.settings = engine.settings;
        fresh.set_style(&style);
        PageMap fresh_map;
        // The same code with nothing kept: the column laid out in pieces from nothing.
        const LayoutResult expected = paginate(
            fresh.layout(doc,
                         {.width = request.width, .base_path = request.base_path, .pages = ColumnOfPages{}}),
            now, fresh_map);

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
        ASSERT_EQ(kept.links, expected.links) << where;
        ASSERT_EQ(kept.boxes, expected.boxes) << where;
        for (const auto list :
             {&LayoutResult::fold_markers, &LayoutResult::quote_bars, &LayoutResult::note_bars,
              &LayoutResult::message_bars, &LayoutResult::code_boxes, &LayoutResult::table_rules,
              &LayoutResult::cell_fills, &LayoutResult::rules, &LayoutResult::page_gaps})
            ASSERT_EQ(kept.*list, expected.*list) << where;
        for (const auto list : {&LayoutResult::message_bands, &LayoutResult::role_fills,
                                &LayoutResult::role_rules, &LayoutResult::role_frames})
            ASSERT_TRUE(std::ranges::equal(kept.*list, expected.*list, role_boxes_alike)) << where;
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
        keep(std::move(kept), std::move(map), now);
    }

    static bool role_boxes_alike(const RoleBox& a, const RoleBox& b)
    {
        return std::tie(a.node, a.x, a.y, a.w, a.h, a.role) == std::tie(b.node, b.x, b.y, b.w, b.h, b.role);
    }

    /// Keeps the pages just laid out as those whose glyph index the next take over.
    void keep(LayoutResult&& kept, PageMap&& /*map*/, const PageSpec& /*now*/) { last = std::move(kept); }

    /// How much of the column the view measures, where not all of it.
    std::optional<PagesMeasured> measured;
    int columns = 1;
    double page_height = 311;
    LayoutResult last;  ///< The pages last cut, whose glyph index the next take over.
    LayoutResult last_column;
    std::optional<PageCut> last_cut;  ///< The pages cut from `last_column`.
    PageSpec last_spec;
    /// Of the pages cut from the kept columns, those chosen anew.
    std::size_t pages_cut_again = 0;
    std::size_t pieces_read_again = 0;  ///< By the last cut again.
    /// The window of pages in sight, its first page, and of the windows placed after an edit how many took
    /// over some of the index of the one before.
    std::optional<LayoutResult> shown_window;
    std::size_t shown_first_page = 0;
    std::size_t windows_placed_after = 0;
    std::size_t windows_taking_over = 0;
    /// Of the kept columns laid out: their glyphs, and those whose lines the page breaks read from pieces.
    std::size_t column_glyphs = 0;
    std::size_t glyphs_in_piece_lines = 0;
    /// The same of their line starts, pictures, formulas and rules.
    std::size_t column_records = 0;
    std::size_t records_in_piece_bands = 0;
    /// The line starts, pictures and formulas far from a window moved onto it, which it read nothing of.
    std::array<std::size_t, 3> far_records_moved{};
};

}  // namespace quorvel
