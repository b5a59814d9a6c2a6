#include "app/drawing/moved_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quorvel::app {

bool of_one_picture(const BandPrint& was, const BandPrint& now)
{
    return was.w == now.w && was.h == now.h && was.page_left == now.page_left &&
           was.page_width == now.page_width && was.fonts == now.fonts && was.font_loads == now.font_loads &&
           was.font_sizes == now.font_sizes && was.bands.size() == now.bands.size() && was.look == now.look;
}

namespace {

/// Adds the rows from `top` to `bottom` across the picture, joined to the last of `rows` where they follow
/// it.
void add_rows(std::vector<Rect>& rows, int top, int bottom, int w)
{
    if (top >= bottom)
        return;
    if (!rows.empty() && rows.back().x == 0 && rows.back().w == w && rows.back().bottom() == top)
        rows.back().h += bottom - top;
    else
        rows.push_back({0, top, w, bottom - top});
}

}  // namespace

std::optional<int> moved_distance(const BandPrint& was, const BandPrint& now)
{
    if (was.scroll != now.scroll || !of_one_picture(was, now))
        return std::nullopt;
    // Pieces are told from their line's baseline, so a line that only moved has the pieces it had.
    const auto alike = [&](const BandPrint::Line& one, const BandPrint::Line& other) {
        return one.pieces_end - one.pieces_first == other.pieces_end - other.pieces_first &&
               one.end - one.first == other.end - other.first &&
               std::equal(
                   now.pieces.begin() + one.pieces_first, now.pieces.begin() + one.pieces_end,
                   was.pieces.begin() + other.pieces_first,
                   [](const BandPrint::Piece& a, const BandPrint::Piece& b) { return a.hash == b.hash; });
    };
    // The lowest line in sight that was in sight before tells how far the rows below the change moved: the
    // nearest of the places where such a line was.
    const double bottom = now.scroll + static_cast<double>(now.h);
    for (auto line = now.lines.rbegin(); line != now.lines.rend(); ++line) {
        if (line->top >= bottom || line->bottom <= now.scroll)
            continue;
        std::optional<double> nearest;
        for (const BandPrint::Line& before : was.lines)
            if (alike(*line, before) && (!nearest || std::abs(line->top - before.top) < std::abs(*nearest)))
                nearest = line->top - before.top;
        if (!nearest)
            continue;
        // A line moved by whole pixels may lie a hair off them, by the sums of its layout.
        const double distance = std::round(*nearest);
        if (distance == 0 || std::abs(*nearest - distance) > 1e-3 || std::abs(distance) >= now.h)
            return std::nullopt;
        return static_cast<int>(distance);
    }
    return std::nullopt;
}

std::optional<MovedRows> moved_rows(const BandPrint& was, const BandPrint& now, const BandPrint& moved,
                                    const std::vector<Rect>& in_place)
{
    const double gap = moved.scroll - now.scroll;
    if (was.scroll != now.scroll || !of_one_picture(was, now) || !of_one_picture(was, moved) || gap == 0 ||
        gap != std::round(gap) || std::abs(gap) >= now.h)
        return std::nullopt;
    const int distance = static_cast<int>(gap);
    const int h = now.h;
    const int bands = static_cast<int>(now.bands.size());
    // Rows from `from` = k bands down move to begin at `top`; above it they stay, each band painted again
    // where it changed in place, and below it where it changed beside where it moved from. The band of the
    // parting is the one that paints least.
    const auto top_of = [&](int band) { return std::clamp(band * kPrintBand + distance, 0, h); };
    const int landed_end = h + std::min(distance, 0);
    std::vector<int> stay_before(static_cast<std::size_t>(bands) + 1, 0);
    std::vector<int> moved_from(static_cast<std::size_t>(bands) + 1, 0);
    for (int band = 0; band < bands; ++band) {
        const auto at = static_cast<std::size_t>(band);
        stay_before[at + 1] = stay_before[at] + (was.bands[at] != now.bands[at] ? 1 : 0);
    }
    for (int band = bands - 1; band >= 0; --band) {
        const auto at = static_cast<std::size_t>(band);
        const bool lands = band * kPrintBand + distance < landed_end;
        moved_from[at] = moved_from[at + 1] + (lands && was.bands[at] != moved.bands[at] ? 1 : 0);
    }
    int best = -1;
    int least = std::numeric_limits<int>::max();
    for (int band = std::max(0, (-distance + kPrintBand - 1) / kPrintBand); band <= bands; ++band) {
        const int top = top_of(band);
        const int staying = (top + kPrintBand - 1) / kPrintBand;
        const int cost = stay_before[static_cast<std::size_t>(std::min(staying, bands))] +
                         moved_from[static_cast<std::size_t>(band)];
        if (cost < least) {
            least = cost;
            best = band;
        }
    }
    if (best < 0)
        return std::nullopt;
    MovedRows plan{.distance = distance, .from = best * kPrintBand, .top = top_of(best)};
    for (const Rect& part : in_place)
        if (part.y < plan.top)
            plan.rows.push_back({part.x, part.y, part.w, std::min(part.bottom(), plan.top) - part.y});
    for (int band = best; band < bands; ++band)
        if (was.bands[static_cast<std::size_t>(band)] != moved.bands[static_cast<std::size_t>(band)])
            add_rows(plan.rows, std::max(band * kPrintBand + distance, plan.top),
                     std::min(band * kPrintBand + distance + kPrintBand, landed_end), now.w);
    // What comes up from below the picture was never in it.
    add_rows(plan.rows, std::max(plan.top, landed_end), h, now.w);
    return plan;
}

}  // namespace quorvel::app
