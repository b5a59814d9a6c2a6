#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "layout/glyph_geometry.h"
#include "layout/layout_result.h"

namespace quorvel {

/// The geometry of pages, in pixels.
struct PageSpec {
    double page_height = 0;
    double margin_top = 0;
    double margin_bottom = 0;
    int columns = 1;            ///< Pages side by side in one spread.
    double column_pitch = 0;    ///< From the left edge of one of them to that of the next.
    double content_top = 0;     ///< Where in the long column the first page starts.
    double content_bottom = 0;  ///< Where the content ends; 0 for as far above its end as the top is below 0.
    std::vector<GlyphExtent> extents{};  ///< By `FontRole`; may be empty.
    double ui_scale = 1;
};

/// The part of the long column that one page shows.
struct PageBand {
    double top = 0;
    double bottom = 0;
    std::uint32_t first_glyph = 0;  ///< That of the page before, if it has none.
};

/// The pages in reading order. Page k stands in spread `k / columns`.
struct PageMap {
    std::vector<PageBand> pages;
    int columns = 1;
    double page_height = 0;
    std::uint32_t glyph_count = 0;
};

/// Where a point of the long column stands on the pages cut from it: on which page, and how far it moved.
struct PagePlacing {
    std::size_t page = 0;
    double dx = 0;
    double dy = 0;
};

/// The page of a point at `y` of the long column: the last that begins above it, or the first.
std::size_t page_at(const PageMap& map, double y);

/// How the pages move what their page `page` shows.
PagePlacing page_placing(const PageMap& map, const PageSpec& spec, std::size_t page);

/// Where the pages place a glyph whose baseline stands at `y` in the long column, as `paginate` places it.
PagePlacing glyph_placing(const PageMap& map, const PageSpec& spec, double y, FontRole role);

/// The glyphs of a long column in their order, each where it stands in the column: those that its pieces
/// hold, and its own between them.
std::vector<PositionedGlyph> glyphs_in_order(const LayoutResult& column);

/// How many glyphs a long column holds, in its pieces and of its own.
std::uint32_t column_glyph_count(const LayoutResult& column);

/// The pages that `paginate` cuts a long column into, each with the number of its first glyph, without
/// placing anything on them: the spreads are then placed a few at a time, by `place_window`.
PageMap cut_pages(const LayoutResult& column, const PageSpec& spec);

/// The pages cut from a long column, and what the next cut of the column after an edit needs of them to cut
/// again only the pages that the edit can reach.
struct PageCut {
    /// How far the bands of one piece reach from its top, rounded outwards: what the page breaks read of it
    /// lies in [top + above, top + below]; `above` > `below` for a piece that they read nothing of.
    struct Reach {
        float above = 0;
        float below = 0;
    };

    PageMap map;
    /// By the column's pieces, where every glyph and record of the column stands in a piece; else empty,
    /// and the next cut cuts every page.
    std::vector<Reach> reach;
    /// No piece's bands reach farther from its top than this, above or below; and whether the tops of the
    /// pieces rise with their numbers, so that the pieces that may reach a band are found by search.
    Reach farthest;
    bool tops_rise = false;
    bool patchable = false;
    double tallest = 0;         ///< No atom of the column is taller.
    double tallest_mark = 0;    ///< No mark of it is taller.
    std::size_t pages_cut = 0;  ///< The pages that this cut chose anew rather than kept or moved.
    /// The most pieces whose atoms this cut read at once to choose those pages; all of them for a whole cut.
    std::size_t pieces_read = 0;
};

/// The column that the pages before an edit were cut from, their geometry and the cut, which the cut after
/// the edit spends: it takes the cut's lists over and rewrites them only where the edit changed them.
struct CutBefore {
    const LayoutResult& column;
    const PageSpec& spec;
    PageCut& cut;
};

/// The same pages as `cut_pages`, with what the next cut needs. After an edit, given the cut `before` it,
/// the pages above the first piece that the edit changed are kept where they stand in its list, the breaks
/// are chosen again from there until a page begins where one did before, moved by as much as the edit moved
/// the column below it, and the pages after that are those before, moved in place.
PageCut cut_pages(const LayoutResult& column, const PageSpec& spec, const CutBefore* before);

/// Places what stands on the spreads of the pages from `first_page` up to `end_page` of `map`, cut from
/// `column`, where the whole pages place it, and nothing that stands a spread or more away from them: the
/// glyphs from the first that stands there to the last, whose number among all the pages' glyphs
/// `first_glyph` is set to, and the lines, pictures, formulas and pieces of boxes that reach into them.
/// `cut`, the cut of `map` where it tells how far the column's pieces reach, lets the pieces far away go
/// unread. The window's glyph index takes over that of `shown`, the window the view showed before, where
/// their glyphs agree byte for byte.
LayoutResult place_window(const LayoutResult& column, const PageMap& map, const PageSpec& spec,
                          std::size_t first_page, std::size_t end_page, std::uint32_t& first_glyph,
                          const PageCut* cut = nullptr, const LayoutResult* shown = nullptr);

/// Cuts a long column into at least one page and sets the pages in spreads, one spread below the other.
/// The glyphs keep their numbers, and `map` is replaced.
LayoutResult paginate(const LayoutResult& layout, const PageSpec& spec, PageMap& map);
/// The same, moving the glyphs of a column that is spent once its pages are made instead of copying them.
/// Its glyph index takes over that of `earlier`, the pages of the column before, where their glyphs agree.
LayoutResult paginate(LayoutResult&& layout, const PageSpec& spec, PageMap& map,
                      const LayoutResult* earlier = nullptr);

}  // namespace quorvel
