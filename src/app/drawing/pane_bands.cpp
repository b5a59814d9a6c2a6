#include "app/drawing/pane_bands.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <span>

#include "app/drawing/moved_rows.h"
#include "layout/drawing/glyph_places.h"
#include "layout/glyph_index.h"
#include "layout/layout_result.h"
#include "typeset/fonts/font_set.h"
#include "typeset/images/image_cache.h"
#include "typeset/math/math_layout.h"

namespace quorvel::app {
namespace {

/// Rows beyond an item's box that its drawing may still reach: outlines, code padding, rounding.
constexpr int kBleed = 4;

/// Baselines this many heading lines outside the picture may still reach into it, as the renderer has it.
constexpr double kOverhangLines = 4;

/// How far beside its glyphs the patch behind inline code reaches, with a glyph's raster between pixels.
constexpr double kCodeReach = 4;

/// How far below the baseline an underline is drawn, and its thickness.
constexpr int kUnderlineReach = 3;

/// A picture of more lines of glyphs than one for each square of so many pixels, as a table squeezed to a
/// character a line shows, is painted again whole: its print would take more than painting it saves.
constexpr std::size_t kLeastPixelsPerLine = 64;

/// The row of the picture at which a drawing from the document's `y` begins, as the renderer takes it.
double whole_row(double y, double scroll)
{
    return std::floor(y - scroll);
}

class ItemHash {
public:
    ItemHash& add(std::uint64_t value)
    {
        hash_ = (hash_ ^ value) * 0x100000001B3;
        hash_ ^= hash_ >> 29;
        return *this;
    }
    ItemHash& add(double value) { return add(std::bit_cast<std::uint64_t>(value)); }
    ItemHash& add(Rgba color)
    {
        return add(std::uint64_t{color.r} | std::uint64_t{color.g} << 8 | std::uint64_t{color.b} << 16 |
                   std::uint64_t{color.a} << 24);
    }
    ItemHash& add(const LayoutBox& box)
    {
        return add(std::uint64_t{box.node}).add(box.x).add(box.y).add(box.w).add(box.h);
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325;
};

class Printer {
public:
    Printer(BandPrint& print) : print_(print) {}

    /// Folds an item into every band that the document rows from `top` to `bottom` reach.
    void mark(double top, double bottom, std::uint64_t item)
    {
        const auto [from, to] = bands_of(top, bottom);
        for (int band = from; band <= to; ++band) {
            const auto at = static_cast<std::size_t>(band);
            print_.bands[at] = ItemHash{}.add(print_.bands[at]).add(item).value();
        }
    }

    /// Folds what is not glyphs into the bands, and apart from them too: where it changes, a band is painted
    /// again across the whole picture.
    void mark_whole(double top, double bottom, std::uint64_t item)
    {
        const auto [from, to] = bands_of(top, bottom);
        for (int band = from; band <= to; ++band) {
            const auto at = static_cast<std::size_t>(band);
            print_.bands[at] = ItemHash{}.add(print_.bands[at]).add(item).value();
            print_.whole_bands[at] = ItemHash{}.add(print_.whole_bands[at]).add(item).value();
        }
    }

    /// Notes a part of what was marked, with the columns from `left` to `right` that its drawing reaches;
    /// inlined where each line's pieces are noted, which a letter in a long file does for every line in view.
    [[gnu::always_inline]] void note(double top, double bottom, std::uint64_t item, double left, double right)
    {
        const auto [from, to] = bands_of(top, bottom);
        if (from <= to)
            print_.marks.push_back({item, static_cast<int>(std::floor(left)) - kBleed,
                                    static_cast<int>(std::ceil(right)) + kBleed, from, to});
    }

    template <typename Boxes>
    void boxes(const Boxes& list, std::uint64_t kind)
    {
        for (const auto& box : list) {
            // A layout of a long thread has a box for each of its messages, of which a picture shows a few.
            if (const auto [from, to] = bands_of(box.y, box.y + box.h); from > to)
                continue;
            // A box is a fill and an outline of whole pixels, told by the rows of them that the picture
            // shows, from its top: what only moved within it is told alike, and so is a box that holds the
            // whole picture wherever its ends lie beyond it.
            const double top = whole_row(box.y, print_.scroll);
            const double bottom = top + std::trunc(box.h);
            const double beyond = 2 * kBleed;
            const double last = static_cast<double>(print_.h) + beyond;
            ItemHash hash;
            hash.add(kind)
                .add(std::uint64_t{box.node})
                .add(box.x)
                .add(box.w)
                .add(std::clamp(top, -beyond, last))
                .add(std::clamp(bottom, -beyond, last))
                .add(std::uint64_t{box.h < 1});
            if constexpr (requires { box.role; })
                hash.add(std::uint64_t{static_cast<unsigned>(box.role)});
            mark_whole(box.y, box.y + box.h, hash.value());
        }
    }

private:
    /// The bands that the document rows from `top` to `bottom` reach; none when `to` is below `from`.
    std::pair<int, int> bands_of(double top, double bottom) const
    {
        const int first = static_cast<int>(std::floor(top - print_.scroll)) - kBleed;
        const int last = static_cast<int>(std::ceil(bottom - print_.scroll)) + kBleed;
        const int bands = static_cast<int>(print_.bands.size());
        return {std::max(0, first / kPrintBand - (first < 0 ? 1 : 0)),
                std::min(bands - 1, last / kPrintBand)};
    }

    BandPrint& print_;
};

std::uint64_t pair(std::uint32_t low, std::uint32_t high)
{
    return std::uint64_t{low} | std::uint64_t{high} << 32;
}
std::uint64_t pair(int low, int high)
{
    return pair(static_cast<std::uint32_t>(low), static_cast<std::uint32_t>(high));
}

/// How far a line of a role's glyphs reaches above and below its baseline, beside the ink of each glyph.
struct RoleReach {
    const Font* font = nullptr;
    int above = 0;
    int below = 0;
};

/// One for each role, and a last one for any other number, which the font set answers as it answers them.
using RoleReaches = std::array<RoleReach, kFontRoleCount + 1>;

RoleReaches reach_of_roles(const FontSet& fonts)
{
    const Font& mono = fonts.pick(FontRole::mono);
    RoleReaches reaches;
    for (std::size_t role = 0; role < reaches.size(); ++role) {
        const Font& font = fonts.pick(static_cast<FontRole>(role));
        // Below its baseline a glyph draws its ink, an underline and the patch behind inline code, which is
        // as tall as a line of code from the top of the glyph's own font; the next line is not reached.
        reaches[role] = {.font = &font,
                         .above = std::max(font.ascender(), mono.ascender()),
                         .below = std::max(
                             {std::abs(font.descender()), mono.height() - font.ascender(), kUnderlineReach})};
    }
    return reaches;
}

bool shows(const BandPrint& print, double top, double bottom)
{
    return bottom >= print.scroll - kBleed && top <= print.scroll + static_cast<double>(print.h) + kBleed;
}

/// A picture that a print shows, by its place in the layout's list, and what it draws as it lands on whole
/// pixels: the texture drawn or the placeholder, told by the image cache, or the frame of a page.
struct ShownPicture {
    std::size_t at = 0;
    std::uint64_t item = 0;
};

bool same_text(const SharedString& one, const SharedString& other)
{
    return one.shares_with(other) || one.view() == other.view();
}

/// The placeholders that an earlier print found, read in the order of the pictures: a picture drew its
/// placeholder then where it is one of the next few found, which a letter moves on by as many as it pushes
/// out of sight or into it.
class EarlierPlaceholders {
public:
    EarlierPlaceholders(const BandPrint* earlier, const ImageCache& images)
    {
        if (earlier && earlier->picture_sizes == images.sizes_changed())
            placeholders_ = earlier->placeholders;
    }

    bool drawn(const PositionedImage& picture)
    {
        constexpr std::size_t kLookedAhead = 8;
        const std::size_t end = std::min(placeholders_.size(), next_ + kLookedAhead);
        for (std::size_t at = next_; at < end; ++at)
            if (same_text(placeholders_[at].src, picture.src) &&
                same_text(placeholders_[at].base, picture.base)) {
                next_ = at + 1;
                return true;
            }
        return false;
    }

private:
    std::span<const BandPrint::Placeholder> placeholders_;
    std::size_t next_ = 0;
};

/// The pictures that a print shows, and which of them drew their placeholders, into `print`; nothing where
/// one of them cannot be told without reading it.
std::optional<std::vector<ShownPicture>> pictures_shown(const LayoutResult& layout, BandPrint& print,
                                                        const BandPrint* earlier, ImageCache* images)
{
    std::vector<ShownPicture> shown;
    std::optional<EarlierPlaceholders> drawn_before;
    if (images) {
        drawn_before.emplace(earlier, *images);
        print.picture_sizes = images->sizes_changed();
    }
    for (std::size_t at = 0; at < layout.images.size(); ++at) {
        const PositionedImage& picture = layout.images[at];
        if (!shows(print, picture.y, picture.y + picture.h))
            continue;
        // A picture is stretched over the whole of its box, so its pixels in sight depend on all of it.
        ItemHash hash;
        hash.add(std::uint64_t{picture.node})
            .add(picture.x)
            .add(picture.w)
            .add(whole_row(picture.y, print.scroll))
            .add(std::trunc(picture.h));
        if (picture.page_width > 0) {
            hash.add(std::uint64_t{13});
        } else {
            // A thumbnail is drawn from a texture whenever it is told at all.
            const bool placeholder = images && picture.thumb == 0 && drawn_before->drawn(picture);
            const std::optional<std::uint64_t> texture =
                placeholder
                    ? std::optional<std::uint64_t>(0)
                    : (images ? images->shown(picture.src, picture.base, picture.thumb) : std::nullopt);
            if (!texture)
                return std::nullopt;
            if (*texture == 0 && picture.thumb == 0)
                print.placeholders.push_back({picture.src, picture.base});
            hash.add(std::uint64_t{14})
                .add(*texture)
                .add(std::uint64_t{picture.thumb > 0 || picture.in_link});
        }
        shown.push_back({at, hash.value()});
    }
    return shown;
}

/// Glyphs of a line are hashed in pieces of this many, so that a change to some tells the columns it reaches.
constexpr std::uint32_t kPieceGlyphs = 8;

/// The glyph after one, where a line under or through it, or the patch behind inline code, may run on to it.
const PositionedGlyph* joined_next(const LayoutResult& layout, std::uint32_t number)
{
    if (number + 1 >= layout.glyphs.size())
        return nullptr;
    const PositionedGlyph& next = layout.glyphs[number + 1];
    return std::abs(next.y - layout.glyphs[number].y) < 1 ? &next : nullptr;
}

/// How far right of its own place a glyph may draw: its ink, the patch behind inline code, and a line under
/// or through it that runs on to `next`, the glyph after it where one is joined to it.
double reach_right(const PositionedGlyph& glyph, const PositionedGlyph* next, const Glyph& cached)
{
    double right =
        glyph.x + std::max({static_cast<double>(glyph.advance), static_cast<double>(cached.advance_px()),
                            static_cast<double>(cached.texture_w), static_cast<double>(cached.w + 1)});
    if (next)
        right = std::max<double>(right, next->x);
    return right + kCodeReach;
}

/// The rows at which a glyph's drawing begins, told from those of its line's baseline, which are the same
/// wherever the line lies at the same fraction of a pixel.
std::uint64_t rows_from(const std::array<double, 4>& places, double scroll, double baseline_row)
{
    ItemHash hash;
    for (const double place : places)
        hash.add(whole_row(place, scroll) - baseline_row);
    return hash.value();
}

/// The glyphs of one baseline, as they follow one another in the layout, folded into hashes of pieces of a
/// few glyphs, each over all the rows that any glyph of the line reaches and the columns of its own.
BandPrint::Line print_line(const LayoutResult& layout, const RoleReaches& reaches,
                           const Highlights& highlights, GlyphRun line, double scroll,
                           std::vector<BandPrint::Piece>& pieces)
{
    const double baseline = layout.glyphs[line.first].y;
    const double baseline_row = whole_row(baseline, scroll);
    BandPrint::Line printed{.first = line.first,
                            .end = line.end,
                            .top = std::numeric_limits<double>::max(),
                            .bottom = std::numeric_limits<double>::lowest(),
                            .pieces_first = static_cast<std::uint32_t>(pieces.size())};
    // The rows a glyph draws from follow from its place down and its font's ascent alone, which most glyphs
    // of a line share with the one before them.
    double rows_y = std::numeric_limits<double>::quiet_NaN();
    const Font* rows_font = nullptr;
    std::uint64_t rows = 0;
    for (std::uint32_t number = line.first; number < line.end; ++number) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        const RoleReach& reach = reaches[std::min(static_cast<std::size_t>(glyph.role), kFontRoleCount)];
        if (glyph.y != rows_y || reach.font != rows_font) {
            rows_y = glyph.y;
            rows_font = reach.font;
            rows = rows_from(glyph_places(glyph, *reach.font), scroll, baseline_row);
        }
        const Glyph& cached = reach.font->glyph(glyph.code_point);
        const bool visited = number < highlights.visited.size() && highlights.visited[number] != 0;
        printed.visited = printed.visited || visited;
        if ((number - line.first) % kPieceGlyphs == 0)
            pieces.push_back(
                {.left = std::numeric_limits<double>::max(), .right = std::numeric_limits<double>::lowest()});
        BandPrint::Piece& piece = pieces.back();
        // Code points take 21 bits, roles and kinds 4 each.
        const std::uint64_t look =
            std::uint64_t{glyph.code_point} | std::uint64_t{static_cast<unsigned>(glyph.role)} << 21 |
            std::uint64_t{static_cast<unsigned>(glyph.kind)} << 25 | std::uint64_t{glyph.line_end} << 29 |
            std::uint64_t{visited} << 30 | std::uint64_t{glyph.marks} << 32;
        piece.hash = ItemHash{}
                         .add(piece.hash)
                         .add(look)
                         .add(glyph.x)
                         .add(glyph.y - baseline)
                         .add(rows)
                         .add(glyph.advance)
                         .add(glyph.color)
                         .add(std::uint64_t{glyph.node} | std::uint64_t{glyph.link} << 32)
                         .add(pair(cached.top, cached.h))
                         .value();
        // What the last glyph of a piece draws depends on the glyph after it, which may be another piece's.
        const PositionedGlyph* next = joined_next(layout, number);
        if (next && ((number + 1 - line.first) % kPieceGlyphs == 0 || number + 1 == line.end))
            piece.hash =
                ItemHash{}
                    .add(piece.hash)
                    .add(next->x)
                    .add(next->y - baseline)
                    .add(std::uint64_t{next->node} | std::uint64_t{static_cast<unsigned>(next->kind)} << 32 |
                         std::uint64_t{next->marks} << 40)
                    .value();
        piece.left = std::min(piece.left, glyph.x - kCodeReach);
        piece.right = std::max(piece.right, reach_right(glyph, next, cached));
        const int above = std::max(reach.above, cached.top);
        const int below = std::max(reach.below, cached.h - cached.top);
        printed.top = std::min(printed.top, glyph.y - static_cast<double>(above));
        printed.bottom = std::max(printed.bottom, glyph.y + static_cast<double>(below));
    }
    printed.pieces_end = static_cast<std::uint32_t>(pieces.size());
    printed.joined = joined_next(layout, line.end - 1) != nullptr;
    return printed;
}

/// The lines of glyphs whose baselines lie in a band, in the order of their glyphs; none where there are more
/// than `most`, which are not gathered: a table squeezed to a character a line has a line for each glyph.
std::optional<std::vector<GlyphRun>> lines_in_band(const LayoutResult& layout, Band band, std::size_t most)
{
    const auto baseline = [&](const GlyphRun& line) { return layout.glyphs[line.first].y; };
    const auto in_band = [&](const GlyphRun& line) { return band.holds(baseline(line)); };
    const std::size_t lined = layout.lines.empty() ? 0 : layout.lines.back().end;
    if (lined == layout.glyphs.size() && layout.glyph_order.empty()) {
        const auto first = std::ranges::lower_bound(layout.lines, band.top, {}, baseline);
        const auto end = std::ranges::upper_bound(first, layout.lines.end(), band.bottom, {}, baseline);
        if (static_cast<std::size_t>(end - first) > most)
            return std::nullopt;
        return std::vector<GlyphRun>(first, end);
    }
    std::vector<GlyphRun> lines;
    if (lined == layout.glyphs.size() && layout.glyph_order.size() == layout.glyphs.size()) {
        const auto count = static_cast<std::size_t>(std::ranges::count_if(layout.lines, in_band));
        if (count > most)
            return std::nullopt;
        lines.reserve(count);
        std::ranges::copy_if(layout.lines, std::back_inserter(lines), in_band);
        return lines;
    }
    for (const std::uint32_t number : glyphs_in_band(layout, band)) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (!lines.empty() && lines.back().end == number && layout.glyphs[lines.back().first].y == glyph.y)
            ++lines.back().end;
        else
            lines.push_back({glyph.node, number, number + 1});
    }
    if (lines.size() > most)
        return std::nullopt;
    return lines;
}

/// The glyphs that a layout has from the one that an earlier print was made of, in the same fonts: all of
/// them when that is the layout itself.
std::optional<GlyphKinship> kinship_with(const BandPrint& earlier, const BandPrint& print,
                                         const LayoutResult& layout)
{
    // Pieces tell the rows of their glyphs from their line's, which are the same a whole pixel further.
    if (earlier.layout == 0 || earlier.fonts != print.fonts || earlier.font_loads != print.font_loads ||
        earlier.font_sizes != print.font_sizes ||
        earlier.scroll - print.scroll != std::round(earlier.scroll - print.scroll))
        return std::nullopt;
    if (earlier.layout == layout.generation)
        return GlyphKinship{.earlier = layout.generation,
                            .head = static_cast<std::uint32_t>(layout.glyphs.size()),
                            .drawn_head = static_cast<std::uint32_t>(layout.glyphs.size())};
    if (earlier.layout == layout.kinship.earlier)
        return layout.kinship;
    return std::nullopt;
}

/// The line as a kin print folded it, where it is of glyphs that draw as those did and neither shows a
/// visited link: a line whose runs an edit before it only renumbered is printed as it was.
const BandPrint::Line* printed_before(const BandPrint& earlier, const GlyphKinship& kinship,
                                      const LayoutResult& layout, const Highlights& highlights, GlyphRun line)
{
    const auto count = static_cast<std::uint32_t>(layout.glyphs.size());
    std::uint32_t first = line.first;
    if (line.end > kinship.drawn_head) {
        if (line.first < count - kinship.drawn_tail)
            return nullptr;
        first = line.first - count + static_cast<std::uint32_t>(earlier.glyphs);
    }
    // The last glyph's drawing may depend on a glyph of the next line, for which nothing vouches.
    if (joined_next(layout, line.end - 1))
        return nullptr;
    const std::size_t visited_end = std::min<std::size_t>(line.end, highlights.visited.size());
    for (std::size_t number = line.first; number < visited_end; ++number)
        if (highlights.visited[number] != 0)
            return nullptr;
    const auto found = std::ranges::lower_bound(earlier.lines, first, {}, &BandPrint::Line::first);
    if (found == earlier.lines.end() || found->first != first ||
        found->end - found->first != line.end - line.first || found->visited || found->joined)
        return nullptr;
    return &*found;
}

/// How far beyond its box a formula's drawing may reach, as the renderer has it, with a pixel for the
/// rounding of its origin.
constexpr double kFormulaReach = 3;

/// The document rows from the top to the bottom of a formula's drawing.
std::pair<double, double> formula_rows(const PositionedMath& formula)
{
    const MathBox& box = *formula.box;
    return {formula.y - formula.size * box.height - kFormulaReach,
            formula.y + formula.size * box.depth + kFormulaReach};
}

/// Whether a print can tell a formula's drawing apart: one out of the picture's reach draws nothing in it,
/// and one of many items, which are hashed at every print, is told apart only by painting it again.
bool printable(const BandPrint& print, const PositionedMath& formula)
{
    const auto [top, bottom] = formula_rows(formula);
    return !shows(print, top, bottom) || formula.box->runs.empty();
}

std::uint64_t pair(float low, float high)
{
    return pair(std::bit_cast<std::uint32_t>(low), std::bit_cast<std::uint32_t>(high));
}

/// What a formula draws, told by its box's every item, its size and colour, its place across, and the row
/// of its baseline from the picture's top, to which the renderer draws it in whole pixels; the math font is
/// the font set's, told by its loads. Nothing for one out of the picture's reach.
std::optional<std::uint64_t> formula_hash(const BandPrint& print, const PositionedMath& formula)
{
    const auto [top, bottom] = formula_rows(formula);
    if (!shows(print, top, bottom))
        return std::nullopt;
    const MathBox& box = *formula.box;
    ItemHash hash;
    hash.add(std::uint64_t{30})
        .add(whole_row(formula.y, print.scroll))
        .add(formula.x)
        .add(formula.size)
        .add(formula.color)
        .add(std::uint64_t{formula.display})
        .add(pair(box.width, box.height))
        .add(pair(box.depth, 0.0F));
    for (const MathItem item : box.items)
        hash.add(pair(static_cast<std::uint32_t>(item.kind), std::uint32_t{item.glyph}))
            .add(pair(item.x, item.y))
            .add(pair(item.size, item.width))
            .add(pair(item.height, 0.0F));
    return hash.value();
}

/// Folds a formula of that hash into the bands and the columns that its drawing reaches.
void print_formula(Printer& printer, const PositionedMath& formula, std::uint64_t hash)
{
    const auto [top, bottom] = formula_rows(formula);
    printer.mark(top, bottom, hash);
    printer.note(top, bottom, hash, formula.x - kFormulaReach,
                 formula.x + formula.size * formula.box->width + kFormulaReach);
}

/// Whether a formula of this hash is drawn otherwise than any that `earlier` showed; none is where it showed
/// no formula, as before it there is nothing to tell apart.
bool drawn_anew(const BandPrint* earlier, std::uint64_t formula)
{
    return earlier && !earlier->formulas.empty() && !std::ranges::binary_search(earlier->formulas, formula);
}

}  // namespace

std::optional<BandPrint> band_print(const LayoutResult& layout, const DocStyle& style,
                                    const Highlights& highlights, int w, int h, double scroll,
                                    const BandPrint* earlier, ImageCache* images)
{
    // A tiled picture's pixels, like those of any other, depend on its load too.
    if (!layout.fonts || !layout.styles.empty() || !style.image.empty() || !style.margin_image.empty() ||
        w <= 0 || h <= 0)
        return std::nullopt;
    BandPrint print{.w = w,
                    .h = h,
                    .scroll = scroll,
                    .page_left = layout.page_left,
                    .page_width = layout.page_width,
                    .fonts = layout.fonts,
                    .font_loads = layout.fonts->loads(),
                    .look = look_of(style),
                    .layout = layout.generation,
                    .glyphs = layout.glyphs.size()};
    const std::optional<std::vector<ShownPicture>> pictures = pictures_shown(layout, print, earlier, images);
    if (!pictures)
        return std::nullopt;
    const FontSet& fonts = *layout.fonts;
    const double overhang = kOverhangLines * static_cast<double>(fonts.pick(FontRole::heading).height());
    const Band band{scroll - overhang, scroll + static_cast<double>(h) + overhang};
    const ListStretch formulas = formulas_near_band(layout, band);
    const std::span<const PositionedMath> near =
        std::span(layout.math).subspan(formulas.first, formulas.count);
    if (std::ranges::any_of(near, [&](const PositionedMath& formula) { return !printable(print, formula); }))
        return std::nullopt;
    // The glyphs of a line are one item over all the rows that any of them reaches, which spares marking
    // the same bands for each of them; a change to any glyph changes the whole line's bands. Where they are
    // too many, nothing else is printed.
    const std::optional<std::vector<GlyphRun>> lines = lines_in_band(
        layout, band, static_cast<std::size_t>(w) * static_cast<std::size_t>(h) / kLeastPixelsPerLine);
    if (!lines)
        return std::nullopt;
    for (std::size_t role = 0; role < kFontRoleCount; ++role)
        print.font_sizes.push_back(fonts.pick(static_cast<FontRole>(role)).size());
    print.bands.assign(static_cast<std::size_t>((h + kPrintBand - 1) / kPrintBand), 0);
    print.whole_bands.assign(print.bands.size(), 0);
    // A print after a keystroke is much as long as the one before.
    if (earlier) {
        print.marks.reserve(earlier->marks.size());
        print.lines.reserve(earlier->lines.size());
        print.pieces.reserve(earlier->pieces.size());
    }

    Printer printer(print);
    printer.boxes(layout.page_gaps, 1);
    printer.boxes(layout.role_fills, 2);
    printer.boxes(layout.role_frames, 3);
    printer.boxes(layout.message_bands, 4);
    printer.boxes(layout.cell_fills, 5);
    printer.boxes(layout.code_boxes, 6);
    printer.boxes(layout.quote_bars, 7);
    printer.boxes(layout.note_bars, 8);
    printer.boxes(layout.message_bars, 9);
    printer.boxes(layout.table_rules, 10);
    printer.boxes(layout.role_rules, 11);
    printer.boxes(layout.rules, 12);
    for (const auto& [at, item] : *pictures)
        printer.mark_whole(layout.images[at].y, layout.images[at].y + layout.images[at].h, item);

    std::uint64_t wash_kind = 20;
    for (const SelectionWash* wash :
         {&highlights.author_marks, &highlights.find_matches, &highlights.spoken_passage,
          &highlights.spoken_part, &highlights.selection}) {
        ++wash_kind;
        for (const SelRect& rect : wash->rects) {
            const std::uint64_t item = ItemHash{}
                                           .add(wash_kind)
                                           .add(rect.x)
                                           .add(rect.y)
                                           .add(rect.w)
                                           .add(rect.h)
                                           .add(wash->color)
                                           .value();
            // The rectangles are scrolled already.
            printer.mark_whole(rect.y + scroll, rect.y + rect.h + scroll, item);
        }
    }

    // The formulas are told apart from the earlier print's before any is folded in. Where most of them are
    // drawn otherwise than any before, as after a letter that pushes a formula onto the next line of a
    // paragraph of them, the picture changed nearly whole, and telling its lines apart would only add to
    // painting it: that is known once more than half of those near are.
    std::vector<std::optional<std::uint64_t>> formula_hashes;
    formula_hashes.reserve(near.size());
    std::size_t anew = 0;
    for (const PositionedMath& formula : near) {
        formula_hashes.push_back(formula_hash(print, formula));
        if (!formula_hashes.back())
            continue;
        print.formulas.push_back(*formula_hashes.back());
        if (drawn_anew(earlier, print.formulas.back()) && 2 * ++anew > near.size())
            return std::nullopt;
    }
    if (2 * anew > print.formulas.size())
        return std::nullopt;
    std::ranges::sort(print.formulas);
    for (std::size_t at = 0; at < near.size(); ++at)
        if (formula_hashes[at])
            print_formula(printer, near[at], *formula_hashes[at]);

    const RoleReaches reaches = reach_of_roles(fonts);
    const std::optional<GlyphKinship> kinship =
        earlier ? kinship_with(*earlier, print, layout) : std::nullopt;
    for (const GlyphRun& line : *lines) {
        const BandPrint::Line* before =
            kinship ? printed_before(*earlier, *kinship, layout, highlights, line) : nullptr;
        BandPrint::Line printed;
        if (before) {
            printed = *before;
            printed.first = line.first;
            printed.end = line.end;
            printed.pieces_first = static_cast<std::uint32_t>(print.pieces.size());
            print.pieces.insert(print.pieces.end(), earlier->pieces.begin() + before->pieces_first,
                                earlier->pieces.begin() + before->pieces_end);
            printed.pieces_end = static_cast<std::uint32_t>(print.pieces.size());
        } else {
            printed = print_line(layout, reaches, highlights, line, scroll, print.pieces);
        }
        // A line's pieces are told from its baseline, and the line from the picture's top.
        const std::uint64_t baseline = ItemHash{}.add(whole_row(layout.glyphs[line.first].y, scroll)).value();
        ItemHash hash;
        hash.add(baseline);
        for (std::uint32_t at = printed.pieces_first; at < printed.pieces_end; ++at) {
            const BandPrint::Piece& piece = print.pieces[at];
            hash.add(piece.hash);
            printer.note(printed.top, printed.bottom, piece.hash ^ baseline, piece.left, piece.right);
        }
        printer.mark(printed.top, printed.bottom, hash.value());
        print.lines.push_back(printed);
    }
    return print;
}

namespace {

/// The marks of a print that reach each band that is to be told about, in the order they were made.
std::vector<std::vector<BandPrint::Mark>> marks_of(const BandPrint& print, const std::vector<bool>& bands)
{
    std::vector<std::vector<BandPrint::Mark>> marks(bands.size());
    // A keystroke tells about a band or two, and most marks reach none of them.
    const auto first = std::ranges::find(bands, true);
    if (first == bands.end())
        return marks;
    const auto lowest = static_cast<int>(first - bands.begin());
    const auto highest =
        static_cast<int>(bands.rend() - std::ranges::find(bands.rbegin(), bands.rend(), true)) - 1;
    for (const BandPrint::Mark& mark : print.marks) {
        if (mark.to < lowest || mark.from > highest)
            continue;
        for (int band = std::max(mark.from, lowest); band <= std::min(mark.to, highest); ++band)
            if (bands[static_cast<std::size_t>(band)])
                marks[static_cast<std::size_t>(band)].push_back(mark);
    }
    return marks;
}

/// The columns that the marks of a band reach where its two prints part: beyond what they begin and end
/// with alike, each mark stands where it did, drawn in the same order.
std::pair<int, int> parted_columns(std::span<const BandPrint::Mark> was, std::span<const BandPrint::Mark> now)
{
    const std::size_t most = std::min(was.size(), now.size());
    std::size_t head = 0;
    while (head < most && was[head] == now[head])
        ++head;
    std::size_t tail = 0;
    while (tail < most - head && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::lowest();
    for (const auto* marks : {&was, &now})
        for (std::size_t at = head; at < marks->size() - tail; ++at) {
            left = std::min(left, (*marks)[at].left);
            right = std::max(right, (*marks)[at].right);
        }
    return {left, right};
}

}  // namespace

std::optional<std::vector<Rect>> changed_rows(const BandPrint& was, const BandPrint& now)
{
    if (was.scroll != now.scroll || !of_one_picture(was, now))
        return std::nullopt;
    // Where only glyphs changed, the band is painted again across their columns alone.
    std::vector<bool> by_columns(now.bands.size());
    for (std::size_t band = 0; band < now.bands.size(); ++band)
        by_columns[band] =
            was.bands[band] != now.bands[band] && was.whole_bands[band] == now.whole_bands[band];
    const std::vector<std::vector<BandPrint::Mark>> marks_was = marks_of(was, by_columns);
    const std::vector<std::vector<BandPrint::Mark>> marks_now = marks_of(now, by_columns);
    std::vector<Rect> rows;
    for (std::size_t band = 0; band < now.bands.size(); ++band) {
        if (was.bands[band] == now.bands[band])
            continue;
        auto [left, right] =
            by_columns[band] ? parted_columns(marks_was[band], marks_now[band]) : std::pair{0, now.w};
        left = std::max(left, 0);
        right = std::min(right, now.w);
        if (left >= right)
            continue;
        const int top = static_cast<int>(band) * kPrintBand;
        const int height = std::min(kPrintBand, now.h - top);
        if (!rows.empty() && rows.back().bottom() == top) {
            // Bands that follow one another are painted as one rectangle over all their columns.
            Rect& last = rows.back();
            const int last_right = std::max(last.right(), right);
            last.x = std::min(last.x, left);
            last.w = last_right - last.x;
            last.h += height;
        } else {
            rows.push_back({left, top, right - left, height});
        }
    }
    return rows;
}

const BandPrint* PrintShelf::find(const void* picture) const
{
    const auto kept = std::ranges::find(prints_, picture, &std::pair<const void*, BandPrint>::first);
    return kept == prints_.end() ? nullptr : &kept->second;
}

void PrintShelf::keep(const void* picture, std::optional<BandPrint> print)
{
    forget(picture);
    if (!print)
        return;
    if (prints_.size() == kKept)
        prints_.erase(prints_.begin());
    prints_.emplace_back(picture, std::move(*print));
}

void PrintShelf::forget(const void* picture)
{
    std::erase_if(prints_, [&](const auto& kept) { return kept.first == picture; });
}

}  // namespace quorvel::app
