#include "layout/paginator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <type_traits>
#include <utility>

#include "layout/glyph_index.h"
#include "layout/layout_engine.h"
#include "layout/page_breaks.h"
#include "layout/page_stacking.h"
#include "layout/piece_glyphs.h"
#include "layout/piece_tally.h"
#include "layout/spread_band.h"
#include "layout/ticks.h"
#include "typeset/math/math_layout.h"

namespace quorvel {
namespace {

/// What takes every piece placed, as the whole pages do.
struct Everything {
    template <typename Item>
    bool operator()(const Item& /*item*/) const
    {
        return true;
    }
};

/// Calls `visit(piece, own, first)` for each stretch of a long column's glyphs in their order: for each of
/// `pieces`, with `own` empty, and for the column's own glyphs between them, with `piece` null; `first` is
/// the number of the stretch's first glyph among all of them. `pieces` are all of the column's pieces, or
/// some that follow one another in a column that holds no glyph of its own.
template <typename Visit>
void for_each_stretch(const LayoutResult& column, std::span<const PieceLines> pieces, Visit visit)
{
    const std::span<const PositionedGlyph> own = column.glyphs;
    std::size_t read = 0;
    std::uint32_t held = 0;
    const auto own_up_to = [&](std::size_t end) {
        if (end > read)
            visit(nullptr, own.subspan(read, end - read), static_cast<std::uint32_t>(read) + held);
        read = end;
    };
    for (const PieceLines& piece : pieces) {
        if (!piece.glyphs || piece.loose_before < read || piece.loose_before > own.size())
            continue;
        own_up_to(piece.loose_before);
        visit(&piece, std::span<const PositionedGlyph>{}, piece.first_glyph);
        held += piece.glyph_count;
    }
    own_up_to(own.size());
}

template <typename Visit>
void for_each_stretch(const LayoutResult& column, Visit visit)
{
    for_each_stretch(column, column.piece_lines, visit);
}

/// Adds the glyphs of a piece from `from` up to `to` to `glyphs`, each where it stands in the column.
void append_standing(std::vector<PositionedGlyph>& glyphs, const PieceLines& piece, std::size_t from,
                     std::size_t to)
{
    const std::size_t first = glyphs.size();
    piece.glyphs->append(glyphs, from, to);
    for (PositionedGlyph& glyph : std::span(glyphs).subspan(first)) {
        glyph.y += piece.top;
        if (glyph.link != 0)
            glyph.link = glyph.link + piece.link_base;
    }
}

/// Moves what a long column holds into the frames of its pages: all of it for the whole pages, or what the
/// spreads of a window show; and finds the first glyph of each page for a cut that places nothing.
class PageStacker {
public:
    PageStacker(const PageSpec& spec, const PageMap& map, const LayoutResult* earlier);

    /// One that places what the pages from `first` up to but not including `end` show, and nothing else,
    /// given how far the bands of each piece of the column reach where the cut of the pages tells it.
    PageStacker(const PageSpec& spec, const PageMap& map, std::size_t first, std::size_t end,
                const LayoutResult* earlier, const PageCut* cut = nullptr);

    /// The whole pages: takes the glyphs of the column and the lines of its blocks without text apart, as a
    /// spent one gives them. The first glyph of each page is written into `first_glyphs`.
    LayoutResult stack(const LayoutResult& column, std::vector<PositionedGlyph> glyphs,
                       std::vector<LineStart> line_starts, std::vector<PageBand>& first_glyphs);

    /// Whatever stands on the spreads of the pages from `first` up to `end`, as the whole pages place it:
    /// the glyphs from the first that stands there to the last, those of other pages between them too, as
    /// the glyphs of a row of cells cut by a page come cell by cell; the lines, pictures, formulas and pieces
    /// of boxes that reach into those spreads. What stands a spread or more away from them is not read.
    LayoutResult window(const LayoutResult& column, std::uint32_t& first_glyph);

    /// The page cut: writes the first glyph of each page into `bands`, reading one by one only the glyphs of
    /// the pieces whose lines stand on more than one page, and those outside every piece.
    void first_glyphs(const LayoutResult& column, std::vector<PageBand>& bands) const;

    /// Writes the first glyph of each of the pages [from_page, end_page) into `bands`, from `pieces`, every
    /// piece of a column that holds no glyph of its own whose glyphs may stand on them, in their order; the
    /// page before `from_page` holds its first glyph already.
    void first_glyphs(std::span<const PieceLines* const> pieces, std::vector<PageBand>& bands,
                      std::size_t from_page, std::size_t end_page) const;

private:
    /// A run of a column's pieces, from `first` up to but not including `end`.
    struct PiecesRead {
        std::size_t first = 0;
        std::size_t end = 0;
    };

    /// The glyphs of a column from `first` up to but not including `end`, by their numbers among all of its
    /// glyphs: those that a window shows, and those between them.
    struct GlyphsShown {
        std::size_t first = 0;
        std::size_t end = 0;
    };

    /// Tells the boxes that `split_one` passes over for a window, as standing wholly above or below the pages
    /// it reads, from the bounds of those pages read once rather than at each box: it passes over the same.
    struct PassedOver {
        bool no_box = false;    ///< No page is read for a box with height.
        bool no_point = false;  ///< Nor for one without.
        bool pages_above = false;
        bool pages_below = false;
        bool pages_shown_below = false;
        double first_top = 0;
        double end_top = 0;
        double before_end_bottom = 0;
        double shown_end_top = 0;

        template <typename Box>
        bool operator()(const Box& box) const
        {
            if (box.h > 0)
                return no_box || (pages_above && box.y + box.h <= first_top) ||
                       (pages_below && end_top <= box.y + kHalfPixel && !(before_end_bottom > box.y));
            return no_point || (pages_above && !(first_top <= box.y + kHalfPixel)) ||
                   (pages_shown_below && shown_end_top <= box.y + kHalfPixel);
        }
    };

    /// The band of the long column whose points `page_at` finds on `page`, each end as `page_at` compares it
    /// with a point half a pixel below the one asked about; the first and the last page reach on without end.
    struct PageReach {
        double top = 0;
        double next = 0;

        bool holds(double lowered) const { return top <= lowered && !(next <= lowered); }
    };

    /// By the role's number, of which every one has an extent, those beyond the table that of the first.
    using RoleHalfAscents = std::array<double, 256>;

    // What the whole pages place of the glyphs, the lines of blocks without text and the pictures.
    void place_glyphs(std::vector<PositionedGlyph>& glyphs, std::vector<PageBand>& bands) const;
    /// The caret of a block without text stands on the line that it opens, on that line's page, as glyphs do.
    void place_line_starts(std::vector<LineStart>& lines) const;
    /// A picture fitted to the body of its page, and moved there.
    PositionedImage placed(PositionedImage image) const;
    /// The point whose page a picture stands on.
    double paging_y(const PositionedImage& image) const;

    // The steps of a window.
    /// The spreads shown, from the top of the first page's to the end of the last page's.
    SpreadBand band_shown() const;
    /// A page's things stand in its spread: the pages of the spreads beside those shown are read for them,
    /// and the rest not.
    void read_spreads_beside();
    /// The glyphs that stand in `band`, found by the lines of the pieces `read` and by the glyphs between
    /// them; those of a piece whose lines all stand on pages that are not read are passed over.
    GlyphsShown glyphs_shown(const LayoutResult& column, std::span<const PieceLines> read,
                             const SpreadBand& band) const;
    /// Adds the glyphs `shown` to `glyphs`, each where it stands on its page.
    void append_glyphs_shown(const LayoutResult& column, std::span<const PieceLines> read,
                             const GlyphsShown& shown, std::vector<PositionedGlyph>& glyphs) const;
    /// Adds the lines of blocks without text and the pictures that stand in `band` to `paged`.
    void place_lines_and_pictures_shown(const LayoutResult& column, const SpreadBand& band,
                                        LayoutResult& paged) const;

    // What a window reads of the column, and what it passes over.
    bool shows(std::size_t page) const { return first_shown_ <= page && page < end_shown_; }
    /// The pieces of a column outside which none has a line on the pages read: where the cut tells how far
    /// each piece reaches, their tops rise and the column holds no glyph of its own, those found by search
    /// whose tops lie near enough to the pages for the farthest reach; else all of them. A sum of doubles
    /// does not fall as either term grows, so a piece passed over would be passed over by its own reach.
    std::span<const PieceLines> pieces_read(const LayoutResult& column) const;
    /// The pieces of a column outside which no piece's bands reach the pages read: where the cut tells how
    /// far each piece reaches and their tops rise, those found by search whose tops lie near enough to the
    /// pages for the farthest reach; else none.
    std::optional<PiecesRead> pieces_near(const LayoutResult& column) const;
    /// The records of the list `list` that a window reads: where the column's pieces hold all of them, each
    /// piece's after those before, those of the pieces `near`; else all of them. Each such record finds its
    /// page by a point within the bands of its piece, which the cut's reach holds.
    template <typename Record>
    static std::span<const Record> records_read(const LayoutResult& column,
                                                const std::vector<Record>& records, PagedList list,
                                                const std::optional<PiecesRead>& near);
    /// Whether no picture on a page beyond those read reaches into `band`, the spreads shown: a picture
    /// begins above the end of its page's body, and a picture in a line, which finds its page by its middle,
    /// no farther above its page's top than half its height, so that no atom of the column is tall enough
    /// to reach from such a page across the spread between.
    bool pictures_stay_in_reach(const SpreadBand& band) const;
    /// Whether a picture of the column, placed on its page, reaches into `band`.
    bool reaches_band(const PositionedImage& image, const SpreadBand& band) const;
    /// The pieces of a column outside which no record of the lists of boxes that a window places reaches
    /// nearer than a pixel to the pages read, as `split_boxes` bounds them, so that `PassedOver` would pass
    /// over each: where the cut tells that the pieces' tops rise, those found by search whose tops lie near
    /// enough to the pages for the farthest reach of any piece's boxes; else none.
    std::optional<PiecesRead> pieces_with_boxes_read(const LayoutResult& column) const;
    /// The records of the list of boxes numbered `list` among those a window places that it reads: where the
    /// column's pieces hold all of them, those of the pieces `near`, which lie from the first one's start up
    /// to the start of the piece after the last; else all of them.
    template <typename Boxes>
    static auto boxes_read(const LayoutResult& column, const Boxes& boxes, std::size_t list,
                           const std::optional<PiecesRead>& near)
        -> std::ranges::subrange<decltype(boxes.begin())>;
    /// The bounds by which `append_pieces` and `shows_page_at` pass over a box.
    PassedOver passed_over_by_window() const;
    /// Whether the page at `y` comes before those read, or after them: `page_at(y) < first_shown_`, and
    /// `page_at(y) >= end_shown_`, told from the page at that end alone, as `page_at` compares `y` with it.
    bool above_those_read(double y) const;
    bool below_those_read(double y) const;
    /// Whether the page at `y` is shown, told from the pages at the ends of those shown alone, as `page_at`
    /// compares `y` with them.
    bool shows_page_at(double y) const;

    // The rest placed: the formulas, the lists of boxes, each cut into a piece for every page that it
    // reaches, and the notice.
    /// What the pages hold besides the glyphs, lines and pictures. Those that `keep` takes of them.
    template <typename Keep>
    void place_the_rest(const LayoutResult& column, LayoutResult& paged, Keep keep) const;
    static LayoutResult without_geometry(const LayoutResult& column);
    /// Cuts each box into one piece for every page that it reaches.
    template <typename Boxes, typename Keep, typename Box = std::ranges::range_value_t<Boxes>>
    std::vector<Box> split(const Boxes& boxes, Keep keep) const;
    /// `split` of the block boxes, which for a window reads only the stretches of boxes that may reach the
    /// pages read: a box of a stretch that reaches no nearer than a pixel from them would be passed over.
    template <typename Keep>
    std::vector<LayoutBox> split_boxes(const LayoutBoxes& boxes, Keep keep) const;
    template <typename Box, typename Keep>
    void split_one(const Box& box, std::vector<Box>& pieces, Keep keep, std::size_t& near) const;
    template <typename Box, typename Keep>
    void append_pieces(const Box& box, std::vector<Box>& pieces, Keep keep, std::size_t& near) const;
    /// The first piece of a box, on whichever page.
    std::optional<std::pair<LayoutBox, std::size_t>> first_piece(const LayoutBox& box) const;
    /// The page on which a box of some height begins, most often the page `near` or the one after it.
    template <typename Box>
    std::size_t first_page_of(const Box& box, std::size_t near) const;
    template <typename Box>
    Box clipped(const Box& box, std::size_t page) const;

    // Where a point of the long column stands on the pages.
    double spread_top(std::size_t page) const;
    std::size_t page_at(double y) const { return quorvel::page_at(map_, y); }
    /// The page at `y`, where `y` is most often on the page `near` or the one after it, as the glyphs of
    /// lines read down the pages are.
    std::size_t page_at(double y, std::size_t near) const;
    template <typename Item>
    Item moved(Item item, std::size_t page) const;
    PageReach reach_of(std::size_t page) const;
    /// How far above its baseline the page of a glyph is found, by its role.
    RoleHalfAscents half_ascents_of_roles() const;
    /// Calls `visit(number, glyph, placing, first)` for each glyph in the order of the column, with the
    /// placing of its page, and `first` where the glyph is the first of the column or follows one on another
    /// page. Most glyphs stand on the page of the glyph before, as the lines read down the pages, which is
    /// then told by two comparisons.
    template <typename Glyphs, typename Visit>
    void for_each_glyph_page(Glyphs&& glyphs, Visit visit) const;
    /// Calls `visit(run, end, placing)` for each line of a piece with the end of its glyphs, counted from the
    /// piece's first, and the placing of the page that they stand on, as `for_each_glyph_page` finds it
    /// for each of them: they share a baseline and a role.
    template <typename Visit>
    void for_each_line_page(const PieceLines& piece, Visit visit) const;
    /// The highest and the lowest of the points by which the glyphs of a piece's lines find their pages.
    std::pair<double, double> paging_reach(const PieceLines& piece) const;

    const PageSpec& spec_;
    const PageMap& map_;
    const LayoutResult* earlier_;
    std::size_t first_shown_ = 0;
    std::size_t end_shown_ = 0;
    RoleHalfAscents half_ascents_;
    const PageCut* cut_ = nullptr;
};

PageStacker::PageStacker(const PageSpec& spec, const PageMap& map, const LayoutResult* earlier)
    : spec_(spec), map_(map), earlier_(earlier), end_shown_(map.pages.size()),
      half_ascents_(half_ascents_of_roles())
{
}

PageStacker::PageStacker(const PageSpec& spec, const PageMap& map, std::size_t first, std::size_t end,
                         const LayoutResult* earlier, const PageCut* cut)
    : spec_(spec), map_(map), earlier_(earlier), first_shown_(first), end_shown_(end),
      half_ascents_(half_ascents_of_roles()), cut_(cut)
{
}

LayoutResult PageStacker::stack(const LayoutResult& column, std::vector<PositionedGlyph> glyphs,
                                std::vector<LineStart> line_starts, std::vector<PageBand>& first_glyphs)
{
    LayoutResult paged = without_geometry(column);
    paged.links = column.links;
    paged.glyphs = std::move(glyphs);
    place_glyphs(paged.glyphs, first_glyphs);
    paged.line_starts = std::move(line_starts);
    place_line_starts(paged.line_starts);
    for (const PositionedImage& image : column.images)
        paged.images.push_back(placed(image));
    place_the_rest(column, paged, Everything{});
    return paged;
}

void PageStacker::place_glyphs(std::vector<PositionedGlyph>& glyphs, std::vector<PageBand>& bands) const
{
    std::vector<std::optional<std::uint32_t>> first_glyphs(map_.pages.size());
    for_each_glyph_page(
        glyphs, [&](std::uint32_t number, PositionedGlyph& glyph, const PagePlacing& placing, bool first) {
            if (first && !first_glyphs[placing.page])
                first_glyphs[placing.page] = number;
            glyph.x += placing.dx;
            glyph.y += placing.dy;
        });
    std::uint32_t first = 0;
    for (std::size_t page = 0; page < bands.size(); ++page) {
        first = first_glyphs[page].value_or(first);
        bands[page].first_glyph = first;
    }
}

void PageStacker::place_line_starts(std::vector<LineStart>& lines) const
{
    const double half_ascent = paging_extent(spec_, FontRole::regular).ascent / 2;
    for (LineStart& line : lines)
        line = moved(line, page_at(line.y - half_ascent));
}

PositionedImage PageStacker::placed(PositionedImage image) const
{
    if (const double height = fitted_height(image, spec_); height < image.h) {
        const double width = image.w * height / image.h;
        image.x += (image.w - width) / 2;
        image.w = width;
        image.h = height;
    }
    return moved(image, page_at(paging_y(image)));
}

double PageStacker::paging_y(const PositionedImage& image) const
{
    const double height = std::min(fitted_height(image, spec_), image.h);
    return image.in_link ? image.y + height / 2 : image.y;
}

LayoutResult PageStacker::window(const LayoutResult& column, std::uint32_t& first_glyph)
{
    const SpreadBand band = band_shown();
    read_spreads_beside();

    LayoutResult paged = without_geometry(column);
    paged.links = column.links;
    const std::span<const PieceLines> read = pieces_read(column);
    const GlyphsShown shown = glyphs_shown(column, read, band);
    first_glyph = static_cast<std::uint32_t>(shown.first);
    append_glyphs_shown(column, read, shown, paged.glyphs);
    place_lines_and_pictures_shown(column, band, paged);
    paged.partial = true;
    paged.band_top = band.top;
    paged.band_bottom = band.bottom;
    paged.generation = fresh_generation();
    place_the_rest(column, paged, [&](const auto& item) {
        if constexpr (requires { item.h; })
            return band.reached_by(item);
        else
            return band.holds(item.y);
    });
    return paged;
}

SpreadBand PageStacker::band_shown() const
{
    return {spread_top(first_shown_), end_shown_ > first_shown_
                                          ? spread_top(end_shown_ - 1) + map_.page_height
                                          : spread_top(first_shown_)};
}

void PageStacker::read_spreads_beside()
{
    const auto columns = static_cast<std::size_t>(std::max(map_.columns, 1));
    first_shown_ = first_shown_ > columns ? first_shown_ - columns : 0;
    end_shown_ = std::min(end_shown_ + columns, map_.pages.size());
}

PageStacker::GlyphsShown PageStacker::glyphs_shown(const LayoutResult& column,
                                                   std::span<const PieceLines> read,
                                                   const SpreadBand& band) const
{
    std::size_t first = std::numeric_limits<std::size_t>::max();
    std::size_t end = 0;
    const auto end_glyph_seen = [&](std::size_t after) { end = std::max(end, after); };
    const auto look_at = [&](std::span<const PositionedGlyph> glyphs, std::uint32_t base) {
        for_each_glyph_page(glyphs, [&](std::uint32_t number, const PositionedGlyph& glyph,
                                        const PagePlacing& placing, bool /*first*/) {
            if (band.holds(glyph.y + placing.dy)) {
                first = std::min<std::size_t>(first, base + number);
                end = std::max<std::size_t>(end, base + number + 1);
            }
        });
    };
    const std::span<const PageCut::Reach> reach =
        cut_ ? std::span(cut_->reach) : std::span<const PageCut::Reach>{};
    for_each_stretch(
        column, read, [&](const PieceLines* piece, std::span<const PositionedGlyph> own, std::uint32_t base) {
            if (!piece) {
                look_at(own, base);
                return;
            }
            // The reach of its bands, where the cut of the pages gives it, passes over most such
            // pieces without reading their lines: every glyph finds its page by a point within a
            // band.
            if (const auto at = static_cast<std::size_t>(piece - column.piece_lines.data());
                reach.size() == column.piece_lines.size() && reach[at].above <= reach[at].below &&
                (above_those_read(piece->top + reach[at].below) ||
                 below_those_read(piece->top + reach[at].above)))
                return;
            if (const auto [highest, lowest] = paging_reach(*piece);
                above_those_read(lowest) || below_those_read(highest))
                return;
            for_each_line_page(*piece,
                               [&](const BaselineRun& run, std::uint32_t end, const PagePlacing& placing) {
                                   if (band.holds(piece->top + run.y + placing.dy)) {
                                       first = std::min<std::size_t>(first, base + run.first);
                                       end_glyph_seen(end + base);
                                   }
                               });
        });
    if (first >= end)
        first = end = 0;
    return {first, end};
}

void PageStacker::append_glyphs_shown(const LayoutResult& column, std::span<const PieceLines> read,
                                      const GlyphsShown& shown, std::vector<PositionedGlyph>& glyphs) const
{
    glyphs.reserve(shown.end - shown.first);
    // Those between the first and the last, as a row of cells cut by a page holds some of the next.
    for_each_stretch(
        column, read, [&](const PieceLines* piece, std::span<const PositionedGlyph> own, std::uint32_t base) {
            const std::size_t count = piece ? piece->glyph_count : own.size();
            const std::size_t from = std::clamp<std::size_t>(shown.first, base, base + count) - base;
            const std::size_t to = std::clamp<std::size_t>(shown.end, base, base + count) - base;
            if (from >= to)
                return;
            if (piece)
                append_standing(glyphs, *piece, from, to);
            else
                glyphs.insert(glyphs.end(), own.begin() + static_cast<std::ptrdiff_t>(from),
                              own.begin() + static_cast<std::ptrdiff_t>(to));
        });
    for_each_glyph_page(glyphs, [](std::uint32_t, PositionedGlyph& glyph, const PagePlacing& placing, bool) {
        glyph.x += placing.dx;
        glyph.y += placing.dy;
    });
}

void PageStacker::place_lines_and_pictures_shown(const LayoutResult& column, const SpreadBand& band,
                                                 LayoutResult& paged) const
{
    // The line starts and pictures of the pieces far from the pages read stand on no page read.
    const std::optional<PiecesRead> near = pieces_near(column);
    const double half_ascent = paging_extent(spec_, FontRole::regular).ascent / 2;
    for (const LineStart& line : records_read(column, column.line_starts, PagedList::line_starts, near))
        if (shows_page_at(line.y - half_ascent))
            if (const LineStart placed_line = moved(line, page_at(line.y - half_ascent));
                band.holds(placed_line.y))
                paged.line_starts.push_back(placed_line);
    for (const PositionedImage& image : records_read(column, column.images, PagedList::images,
                                                     pictures_stay_in_reach(band) ? near : std::nullopt))
        if (reaches_band(image, band))
            paged.images.push_back(placed(image));
}

void PageStacker::first_glyphs(const LayoutResult& column, std::vector<PageBand>& bands) const
{
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> firsts(map_.pages.size(), kNone);
    const auto look_at = [&](std::span<const PositionedGlyph> glyphs, std::uint32_t base) {
        for_each_glyph_page(glyphs, [&](std::uint32_t number, const PositionedGlyph& /*glyph*/,
                                        const PagePlacing& placing, bool first) {
            if (first)
                firsts[placing.page] = std::min(firsts[placing.page], base + number);
        });
    };
    for_each_stretch(column, [&](const PieceLines* piece, std::span<const PositionedGlyph> own,
                                 std::uint32_t base) {
        if (!piece) {
            look_at(own, base);
            return;
        }
        if (piece->glyph_count == 0)
            return;
        if (const auto [highest, lowest] = paging_reach(*piece); page_at(highest) == page_at(lowest)) {
            std::uint32_t& first = firsts[page_at(highest)];
            first = std::min(first, base);
            return;
        }
        // The glyphs of one line stand on one page.
        for_each_line_page(*piece, [&](const BaselineRun& run, std::uint32_t, const PagePlacing& placing) {
            std::uint32_t& first = firsts[placing.page];
            first = std::min(first, base + run.first);
        });
    });
    std::uint32_t first = 0;
    for (std::size_t page = 0; page < bands.size(); ++page) {
        if (firsts[page] != kNone)
            first = firsts[page];
        bands[page].first_glyph = first;
    }
}

void PageStacker::first_glyphs(std::span<const PieceLines* const> pieces, std::vector<PageBand>& bands,
                               std::size_t from_page, std::size_t end_page) const
{
    constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
    std::vector<std::uint32_t> firsts(end_page - from_page, kNone);
    const auto note = [&](std::size_t page, std::uint32_t number) {
        if (page >= from_page && page < end_page)
            firsts[page - from_page] = std::min(firsts[page - from_page], number);
    };
    for (const PieceLines* piece : pieces) {
        if (piece->glyph_count == 0)
            continue;
        if (const auto [highest, lowest] = paging_reach(*piece); page_at(highest) == page_at(lowest)) {
            note(page_at(highest), piece->first_glyph);
            continue;
        }
        for_each_line_page(*piece, [&](const BaselineRun& run, std::uint32_t, const PagePlacing& placing) {
            note(placing.page, piece->first_glyph + run.first);
        });
    }
    std::uint32_t first = from_page == 0 ? 0 : bands[from_page - 1].first_glyph;
    for (std::size_t page = from_page; page < end_page; ++page) {
        if (firsts[page - from_page] != kNone)
            first = firsts[page - from_page];
        bands[page].first_glyph = first;
    }
}

std::span<const PieceLines> PageStacker::pieces_read(const LayoutResult& column) const
{
    const std::span<const PieceLines> pieces = column.piece_lines;
    const std::optional<PiecesRead> near = pieces_near(column);
    if (!near || !column.glyphs.empty())
        return pieces;
    return pieces.subspan(near->first, near->end - near->first);
}

std::optional<PageStacker::PiecesRead> PageStacker::pieces_near(const LayoutResult& column) const
{
    const std::span<const PieceLines> pieces = column.piece_lines;
    if (!cut_ || !cut_->tops_rise || cut_->reach.size() != pieces.size())
        return std::nullopt;
    const PageCut::Reach farthest = cut_->farthest;
    const auto first = std::ranges::partition_point(
        pieces, [&](const PieceLines& piece) { return above_those_read(piece.top + farthest.below); });
    const auto end = std::ranges::partition_point(
        pieces, [&](const PieceLines& piece) { return !below_those_read(piece.top + farthest.above); });
    return PiecesRead{static_cast<std::size_t>(first - pieces.begin()),
                      static_cast<std::size_t>(std::max(first, end) - pieces.begin())};
}

template <typename Record>
std::span<const Record> PageStacker::records_read(const LayoutResult& column,
                                                  const std::vector<Record>& records, PagedList list,
                                                  const std::optional<PiecesRead>& near)
{
    const auto at = static_cast<std::size_t>(list);
    const PieceTally& tally = column.piece_tally;
    if (!near || !tally.counted || tally.paged[at] != records.size())
        return records;
    const std::span<const PieceLines> pieces = column.piece_lines;
    const auto start = [&](std::size_t piece) {
        return std::min<std::size_t>(
            piece < pieces.size() ? pieces[piece].stretches[at].first : records.size(), records.size());
    };
    const std::size_t from = start(near->first);
    const std::size_t to = near->first < near->end ? std::max(from, start(near->end)) : from;
    return std::span(records).subspan(from, to - from);
}

bool PageStacker::pictures_stay_in_reach(const SpreadBand& band) const
{
    const std::vector<PageBand>& pages = map_.pages;
    if (!cut_ || first_shown_ >= end_shown_ || end_shown_ > pages.size())
        return false;
    const double tallest = cut_->tallest + 1;
    const double body = std::max(spec_.page_height - spec_.margin_top - spec_.margin_bottom, 40.0);
    const bool above =
        first_shown_ == 0 || spread_top(first_shown_ - 1) + spec_.margin_top + body + tallest + 1 <= band.top;
    const bool below = end_shown_ == pages.size() ||
                       spread_top(end_shown_) + spec_.margin_top - tallest / 2 - 1 >= band.bottom;
    return above && below;
}

bool PageStacker::reaches_band(const PositionedImage& image, const SpreadBand& band) const
{
    const double height = std::min(fitted_height(image, spec_), image.h);
    const double y = image.y + page_placing(map_, spec_, page_at(paging_y(image))).dy;
    return height > 0 ? y < band.bottom && y + height > band.top : band.holds(y);
}

std::optional<PageStacker::PiecesRead> PageStacker::pieces_with_boxes_read(const LayoutResult& column) const
{
    const std::span<const PieceLines> pieces = column.piece_lines;
    if (!cut_ || !cut_->tops_rise || cut_->reach.size() != pieces.size() || pieces.empty())
        return std::nullopt;
    const std::vector<PageBand>& pages = map_.pages;
    const std::size_t end = std::min(end_shown_, pages.size());
    const PieceTally& tally = column.piece_tally;
    if (end <= first_shown_ || tally.above > tally.below)
        return PiecesRead{};
    constexpr double kFar = std::numeric_limits<double>::infinity();
    const double top = first_shown_ > 0 ? pages[first_shown_].top - 1 : -kFar;
    const double bottom = end < pages.size() ? std::max(pages[end].top, pages[end - 1].bottom) + 1 : kFar;
    const auto first = std::ranges::partition_point(
        pieces, [&](const PieceLines& piece) { return piece.top + tally.below < top; });
    const auto last = std::ranges::partition_point(
        pieces, [&](const PieceLines& piece) { return !(piece.top + tally.above > bottom); });
    return PiecesRead{static_cast<std::size_t>(first - pieces.begin()),
                      static_cast<std::size_t>(std::max(first, last) - pieces.begin())};
}

template <typename Boxes>
auto PageStacker::boxes_read(const LayoutResult& column, const Boxes& boxes, std::size_t list,
                             const std::optional<PiecesRead>& near)
    -> std::ranges::subrange<decltype(boxes.begin())>
{
    const auto stretch = [&](std::size_t from, std::size_t to) {
        return std::ranges::subrange(boxes.begin() + static_cast<std::ptrdiff_t>(from),
                                     boxes.begin() + static_cast<std::ptrdiff_t>(to));
    };
    if (!near || !pieces_hold_all(column, list))
        return stretch(0, boxes.size());
    const auto start = [&](std::size_t piece) {
        return std::min<std::size_t>(
            piece < column.piece_lines.size() ? box_start(column.piece_lines[piece], list) : boxes.size(),
            boxes.size());
    };
    const std::size_t from = start(near->first);
    const std::size_t to = near->first < near->end ? std::max(from, start(near->end)) : from;
    return stretch(from, to);
}

PageStacker::PassedOver PageStacker::passed_over_by_window() const
{
    const std::vector<PageBand>& pages = map_.pages;
    const std::size_t end = std::min(end_shown_, pages.size());
    PassedOver passed_over;
    passed_over.no_box = end == 0;
    passed_over.no_point = first_shown_ >= end_shown_;
    passed_over.pages_above = first_shown_ > 0 && first_shown_ < pages.size();
    passed_over.pages_below = end > 0 && end < pages.size();
    passed_over.pages_shown_below = end_shown_ < pages.size();
    if (passed_over.pages_above)
        passed_over.first_top = pages[first_shown_].top;
    if (passed_over.pages_below) {
        passed_over.end_top = pages[end].top;
        passed_over.before_end_bottom = pages[end - 1].bottom;
    }
    if (passed_over.pages_shown_below)
        passed_over.shown_end_top = pages[end_shown_].top;
    return passed_over;
}

bool PageStacker::above_those_read(double y) const
{
    return first_shown_ > 0 && !(map_.pages[first_shown_].top <= y + kHalfPixel);
}

bool PageStacker::below_those_read(double y) const
{
    return end_shown_ == 0 ||
           (end_shown_ < map_.pages.size() && map_.pages[end_shown_].top <= y + kHalfPixel);
}

bool PageStacker::shows_page_at(double y) const
{
    const std::vector<PageBand>& pages = map_.pages;
    return first_shown_ < end_shown_ && (first_shown_ == 0 || pages[first_shown_].top <= y + kHalfPixel) &&
           (end_shown_ >= pages.size() || !(pages[end_shown_].top <= y + kHalfPixel));
}

template <typename Keep>
void PageStacker::place_the_rest(const LayoutResult& column, LayoutResult& paged, Keep keep) const
{
    const std::span<const PositionedMath> formulas =
        std::is_same_v<Keep, Everything>
            ? std::span<const PositionedMath>(column.math)
            : records_read(column, column.math, PagedList::math, pieces_near(column));
    for (const PositionedMath& formula : formulas)
        if (const double y = formula.y - to_ticks(formula.size * formula.box->height) / 2;
            std::is_same_v<Keep, Everything> || shows_page_at(y))
            if (const PositionedMath placed_formula = moved(formula, page_at(y)); keep(placed_formula))
                paged.math.push_back(placed_formula);

    for (const LayoutBox& piece : split_boxes(column.boxes, keep))
        paged.boxes.push_back(piece);
    const std::optional<PiecesRead> near =
        std::is_same_v<Keep, Everything> ? std::nullopt : pieces_with_boxes_read(column);
    std::size_t list_number = 0;
    for (const auto list : kPagedBoxLists)
        paged.*list = split(boxes_read(column, column.*list, list_number++, near), keep);
    for (const auto list : kPagedRoleBoxLists)
        paged.*list = split(boxes_read(column, column.*list, list_number++, near), keep);
    paged.column_handles.clear();
    paged.column_handles.append(split(boxes_read(column, column.column_handles, list_number, near), keep));
    // Only the first piece of the notice is shown, on the first page that it reaches.
    if (column.notice_box.h > 0)
        if (const std::optional<std::pair<LayoutBox, std::size_t>> first = first_piece(column.notice_box);
            first && shows(first->second) && keep(first->first))
            paged.notice_box = first->first;

    paged.height = spread_top(map_.pages.size() - 1) + map_.page_height;
    // Pages cut as before hold their glyphs where they were, before what was edited and after it.
    if (earlier_)
        note_kinship(paged, *earlier_);
    index_glyphs(paged, earlier_);
}

LayoutResult PageStacker::without_geometry(const LayoutResult& column)
{
    LayoutResult paged;
    paged.fonts = column.fonts;
    paged.styles = column.styles;
    paged.node_styles = column.node_styles;
    paged.band_top = column.band_top;
    paged.band_bottom = column.band_bottom;
    paged.generation = column.generation;
    return paged;
}

template <typename Boxes, typename Keep, typename Box>
std::vector<Box> PageStacker::split(const Boxes& boxes, Keep keep) const
{
    std::vector<Box> pieces;
    // A list of boxes reads down the pages but where a block's box follows those inside it: each box is
    // looked for first on the page of the one before.
    std::size_t near = 0;
    if constexpr (std::is_same_v<Keep, Everything>) {
        for (const Box& box : boxes)
            split_one(box, pieces, keep, near);
    } else {
        // A window reads every box of the list, most of which stand far from its pages.
        const PassedOver passed_over = passed_over_by_window();
        for (const Box& box : boxes)
            if (!passed_over(box))
                split_one(box, pieces, keep, near);
    }
    return pieces;
}

template <typename Keep>
std::vector<LayoutBox> PageStacker::split_boxes(const LayoutBoxes& boxes, Keep keep) const
{
    if constexpr (std::is_same_v<Keep, Everything>)
        return split(boxes, keep);
    std::vector<LayoutBox> pieces;
    const std::vector<PageBand>& pages = map_.pages;
    const std::size_t end = std::min(end_shown_, pages.size());
    if (end <= first_shown_)
        return pieces;
    constexpr double kFar = std::numeric_limits<double>::infinity();
    const double top = first_shown_ > 0 ? pages[first_shown_].top - 1 : -kFar;
    const double bottom = end < pages.size() ? std::max(pages[end].top, pages[end - 1].bottom) + 1 : kFar;
    std::size_t near = first_shown_;
    const PassedOver passed_over = passed_over_by_window();
    for (std::size_t index = boxes.next_that_may_reach(0, boxes.size(), top, bottom); index < boxes.size();
         index = boxes.next_that_may_reach(index, boxes.size(), top, bottom))
        for (const std::size_t stretch_end = boxes.end_of_stretch(index); index < stretch_end; ++index)
            if (!passed_over(boxes[index]))
                split_one(boxes[index], pieces, keep, near);
    return pieces;
}

template <typename Box, typename Keep>
void PageStacker::split_one(const Box& box, std::vector<Box>& pieces, Keep keep, std::size_t& near) const
{
    if (box.h > 0)
        append_pieces(box, pieces, keep, near);
    else if (std::is_same_v<Keep, Everything> || shows_page_at(box.y))
        if (const Box piece = moved(box, near = page_at(box.y, near)); keep(piece))
            pieces.push_back(piece);
}

template <typename Box, typename Keep>
void PageStacker::append_pieces(const Box& box, std::vector<Box>& pieces, Keep keep, std::size_t& near) const
{
    const double bottom = box.y + box.h;
    const std::vector<PageBand>& pages = map_.pages;
    if constexpr (std::is_same_v<Keep, Everything>) {
        for (std::size_t page = near = first_page_of(box, near);
             page < pages.size() && pages[page].top < bottom; ++page)
            if (const Box piece = clipped(box, page); piece.h > 0)
                pieces.push_back(moved(piece, page));
        return;
    }
    const std::size_t end = std::min(end_shown_, pages.size());
    // Most boxes end above the first page shown, or begin on the pages below the last, where the box does
    // not reach up to the page before, as the first piece would then begin there.
    if (end == 0 || (first_shown_ > 0 && bottom <= pages[first_shown_].top) ||
        (end < pages.size() && pages[end].top <= box.y + kHalfPixel && !(pages[end - 1].bottom > box.y)))
        return;
    near = first_page_of(box, near);
    for (std::size_t page = std::max(near, first_shown_); page < end && map_.pages[page].top < bottom; ++page)
        if (const Box piece = clipped(box, page); piece.h > 0)
            if (const Box placed_piece = moved(piece, page); keep(placed_piece))
                pieces.push_back(placed_piece);
}

std::optional<std::pair<LayoutBox, std::size_t>> PageStacker::first_piece(const LayoutBox& box) const
{
    std::size_t page = first_page_of(box, 0);
    for (; page < map_.pages.size() && map_.pages[page].top < box.y + box.h; ++page)
        if (const LayoutBox piece = clipped(box, page); piece.h > 0)
            return std::pair(moved(piece, page), page);
    return std::nullopt;
}

template <typename Box>
std::size_t PageStacker::first_page_of(const Box& box, std::size_t near) const
{
    // The page at a point leans half a pixel down; a box that begins on the page before starts there.
    std::size_t page = page_at(box.y, near);
    if (page > 0 && map_.pages[page - 1].bottom > box.y)
        --page;
    return page;
}

template <typename Box>
Box PageStacker::clipped(const Box& box, std::size_t page) const
{
    Box piece = box;
    piece.y = std::max(box.y, map_.pages[page].top);
    piece.h = std::min(box.y + box.h, map_.pages[page].bottom) - piece.y;
    return piece;
}

double PageStacker::spread_top(std::size_t page) const
{
    return static_cast<double>(page / static_cast<std::size_t>(map_.columns)) * map_.page_height;
}

std::size_t PageStacker::page_at(double y, std::size_t near) const
{
    const auto on = [&](std::size_t page) {
        const std::vector<PageBand>& pages = map_.pages;
        return (page == 0 || pages[page].top <= y + kHalfPixel) &&
               (page + 1 == pages.size() || !(pages[page + 1].top <= y + kHalfPixel));
    };
    if (on(near))
        return near;
    if (near + 1 < map_.pages.size() && on(near + 1))
        return near + 1;
    return page_at(y);
}

template <typename Item>
Item PageStacker::moved(Item item, std::size_t page) const
{
    const PagePlacing placing = page_placing(map_, spec_, page);
    item.x += placing.dx;
    item.y += placing.dy;
    return item;
}

PageStacker::PageReach PageStacker::reach_of(std::size_t page) const
{
    const std::vector<PageBand>& pages = map_.pages;
    constexpr double kEndless = std::numeric_limits<double>::infinity();
    return {page == 0 ? -kEndless : pages[page].top,
            page + 1 == pages.size() ? kEndless : pages[page + 1].top};
}

PageStacker::RoleHalfAscents PageStacker::half_ascents_of_roles() const
{
    RoleHalfAscents half_ascents{};
    for (std::size_t role = 0; role < half_ascents.size(); ++role)
        half_ascents[role] = paging_extent(spec_, static_cast<FontRole>(role)).ascent / 2;
    return half_ascents;
}

template <typename Glyphs, typename Visit>
void PageStacker::for_each_glyph_page(Glyphs&& glyphs, Visit visit) const
{
    if (glyphs.empty())
        return;
    const RoleHalfAscents& half_ascents = half_ascents_;
    const auto paging_y = [&](const PositionedGlyph& glyph) {
        return glyph.y - half_ascents[static_cast<std::size_t>(glyph.role)];
    };
    std::size_t page = page_at(paging_y(glyphs.front()));
    PagePlacing placing = page_placing(map_, spec_, page);
    PageReach reach = reach_of(page);
    visit(std::uint32_t{0}, glyphs.front(), placing, true);
    for (std::uint32_t number = 1; number < glyphs.size(); ++number) {
        auto& glyph = glyphs[number];
        const double y = paging_y(glyph);
        bool first = false;
        if (!reach.holds(y + kHalfPixel)) {
            if (const std::size_t on = page_at(y, page); on != page) {
                page = on;
                placing = page_placing(map_, spec_, page);
                reach = reach_of(page);
                first = true;
            }
        }
        visit(number, glyph, placing, first);
    }
}

template <typename Visit>
void PageStacker::for_each_line_page(const PieceLines& piece, Visit visit) const
{
    const std::span<const BaselineRun> runs = piece.summary.runs();
    if (runs.empty())
        return;
    std::size_t page = std::numeric_limits<std::size_t>::max();
    PagePlacing placing;
    PageReach reach;
    for (std::size_t line = 0; line < runs.size(); ++line) {
        const BaselineRun& run = runs[line];
        const double y = piece.top + run.y - half_ascents_[static_cast<std::size_t>(run.role)];
        if (page == std::numeric_limits<std::size_t>::max() || !reach.holds(y + kHalfPixel)) {
            if (const std::size_t on =
                    page == std::numeric_limits<std::size_t>::max() ? page_at(y) : page_at(y, page);
                on != page) {
                page = on;
                placing = page_placing(map_, spec_, page);
                reach = reach_of(page);
            }
        }
        visit(run, line + 1 < runs.size() ? runs[line + 1].first : piece.glyph_count, placing);
    }
}

std::pair<double, double> PageStacker::paging_reach(const PieceLines& piece) const
{
    double highest = std::numeric_limits<double>::infinity();
    double lowest = -highest;
    for (const BaselineRun& run : piece.summary.runs()) {
        const double y = piece.top + run.y - half_ascents_[static_cast<std::size_t>(run.role)];
        highest = std::min(highest, y);
        lowest = std::max(lowest, y);
    }
    return {highest, lowest};
}

}  // namespace

std::size_t page_at(const PageMap& map, double y)
{
    const auto below = std::ranges::upper_bound(map.pages, y + kHalfPixel, {}, &PageBand::top);
    return below == map.pages.begin() ? 0 : static_cast<std::size_t>(below - map.pages.begin()) - 1;
}

PagePlacing page_placing(const PageMap& map, const PageSpec& spec, std::size_t page)
{
    const auto columns = static_cast<std::size_t>(std::max(map.columns, 1));
    return {.page = page,
            .dx = static_cast<double>(page % columns) * spec.column_pitch,
            .dy = static_cast<double>(page / columns) * map.page_height + spec.margin_top -
                  map.pages[page].top};
}

PagePlacing glyph_placing(const PageMap& map, const PageSpec& spec, double y, FontRole role)
{
    return page_placing(map, spec, page_at(map, y - paging_extent(spec, role).ascent / 2));
}

namespace {

/// The glyphs and lines are taken once the breaks are chosen, which read them where they lie in `layout`.
LayoutResult paginate(const LayoutResult& layout, std::vector<PositionedGlyph>&& glyphs,
                      std::vector<LineStart>&& line_starts, const PageSpec& spec, PageMap& map,
                      const LayoutResult* earlier)
{
    map = {choose_page_breaks(layout, spec), std::max(spec.columns, 1), spec.page_height,
           static_cast<std::uint32_t>(glyphs.size())};
    return PageStacker(spec, map, earlier)
        .stack(layout, std::move(glyphs), std::move(line_starts), map.pages);
}

}  // namespace

LayoutResult paginate(const LayoutResult& layout, const PageSpec& spec, PageMap& map)
{
    return paginate(layout, glyphs_in_order(layout), std::vector(layout.line_starts), spec, map, nullptr);
}

LayoutResult paginate(LayoutResult&& layout, const PageSpec& spec, PageMap& map, const LayoutResult* earlier)
{
    // The glyphs are taken only once the breaks are chosen, which read them where they lie.
    if (layout.piece_lines.empty())
        return paginate(layout, std::move(layout.glyphs), std::move(layout.line_starts), spec, map, earlier);
    return paginate(layout, glyphs_in_order(layout), std::move(layout.line_starts), spec, map, earlier);
}

std::vector<PositionedGlyph> glyphs_in_order(const LayoutResult& column)
{
    std::vector<PositionedGlyph> glyphs;
    glyphs.reserve(column_glyph_count(column));
    for_each_stretch(column,
                     [&](const PieceLines* piece, std::span<const PositionedGlyph> own, std::uint32_t) {
                         if (piece)
                             append_standing(glyphs, *piece, 0, piece->glyph_count);
                         else
                             glyphs.insert(glyphs.end(), own.begin(), own.end());
                     });
    return glyphs;
}

std::uint32_t column_glyph_count(const LayoutResult& column)
{
    // The engine tallies the glyphs of the pieces as it puts them out.
    if (column.piece_tally.counted)
        return static_cast<std::uint32_t>(column.glyphs.size() + column.piece_tally.glyphs);
    std::size_t count = column.glyphs.size();
    for (const PieceLines& piece : column.piece_lines)
        if (piece.glyphs)
            count += piece.glyph_count;
    return static_cast<std::uint32_t>(count);
}

PageMap cut_pages(const LayoutResult& column, const PageSpec& spec)
{
    PageMap map{choose_page_breaks(column, spec), std::max(spec.columns, 1), spec.page_height,
                column_glyph_count(column)};
    PageStacker(spec, map, nullptr).first_glyphs(column, map.pages);
    return map;
}

void first_glyphs_of_pages(std::span<const PieceLines* const> pieces, const PageSpec& spec,
                           const PageMap& map, std::vector<PageBand>& bands, std::size_t from_page,
                           std::size_t end_page)
{
    PageStacker(spec, map, nullptr).first_glyphs(pieces, bands, from_page, end_page);
}

LayoutResult place_window(const LayoutResult& column, const PageMap& map, const PageSpec& spec,
                          std::size_t first_page, std::size_t end_page, std::uint32_t& first_glyph,
                          const PageCut* cut, const LayoutResult* shown)
{
    end_page = std::min(end_page, map.pages.size());
    first_page = std::min(first_page, end_page);
    return PageStacker(spec, map, first_page, end_page, shown, cut).window(column, first_glyph);
}

}  // namespace quorvel
