/*
 * Works out which parts of a picture of an ImGui draw list have to be painted again when the list
 * changes, and which triangles reach beyond the picture. Triangles numbers the triangles of all
 * commands in one sequence, so that two states of a list can be compared one by one.
 * differing_reaches gives the rectangles where they differ, gathered turns those into a few boxes
 * that do not overlap, and uncut grows boxes until they cut no textured triangle, as listed by
 * sampler_reaches. find_spills fills in the triangles that a picture's own area does not hold.
 */
#include "ui/core/picture_reaches.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <ranges>
#include <utility>

#include <SDL3/SDL.h>

#include "ui/core/draw_list_geometry.h"
#include "ui/core/draw_list_pictures.h"

namespace quorvel::imgui_sdl3 {

// Equal commands can still draw different things, since the vertices and indices that they point
// to are not looked at.
bool DrawCommand::operator==(const DrawCommand& other) const
{
    return SDL_RectsEqual(&clip, &other.clip) && texture == other.texture &&
           texture_identity == other.texture_identity && vertex_offset == other.vertex_offset &&
           index_offset == other.index_offset && elements == other.elements;
}

// Notes for each command the number of its first triangle, which find searches. Commands of 6 and
// 9 elements start at triangles 0 and 2, and the count is 5. Elements left over after the last
// whole triangle are not counted.
Triangles::Triangles(std::span<const DrawCommand> commands, std::span<const ImDrawVert> vertices,
                     std::span<const ImDrawIdx> indices)
    : commands_(commands), vertices_(vertices), indices_(indices)
{
    firsts_.reserve(commands.size());
    for (const DrawCommand& command : commands) {
        firsts_.push_back(count_);
        count_ += command.elements / 3;
    }
}

// Whether both triangles put the same pixels on the target. The vertices are compared as bytes, so
// position, texture coordinates and color must all match exactly. Different clips do not rule this
// out as long as they leave the same part of the triangle.
bool Triangles::same(std::size_t at, const Triangles& other, std::size_t other_at,
                     const ImDrawData& data) const
{
    const auto [mine, first] = find(at);
    const auto [theirs, other_first] = other.find(other_at);
    if (mine.texture != theirs.texture || mine.texture_identity != theirs.texture_identity)
        return false;
    for (std::size_t corner = 0; corner < 3; ++corner)
        if (std::memcmp(&vertex(mine, first + corner), &other.vertex(theirs, other_first + corner),
                        sizeof(ImDrawVert)) != 0)
            return false;
    if (SDL_RectsEqual(&mine.clip, &theirs.clip))
        return true;
    // What SDL draws of a triangle, fill or glyph, follows from the part of its reach within the clip.
    const SDL_Rect reached = unclipped_reach(mine, first, data);
    SDL_Rect in_mine{};
    SDL_Rect in_theirs{};
    const bool meets_mine = SDL_GetRectIntersection(&reached, &mine.clip, &in_mine);
    const bool meets_theirs = SDL_GetRectIntersection(&reached, &theirs.clip, &in_theirs);
    return meets_mine == meets_theirs && (!meets_mine || SDL_RectsEqual(&in_mine, &in_theirs));
}

// A plain fill has the same texture coordinates at its three corners, so a corner that differs
// means that the texture's pixels matter.
bool Triangles::samples(std::size_t at) const
{
    const auto [command, first] = find(at);
    const ImVec2 uv = vertex(command, first).uv;
    for (std::size_t corner = 1; corner < 3; ++corner)
        if (const ImVec2 other = vertex(command, first + corner).uv; other.x != uv.x || other.y != uv.y)
            return true;
    return false;
}

SDL_Rect Triangles::laid_over(std::size_t at, const ImDrawData& data) const
{
    const auto [command, first] = find(at);
    ImVec2 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    ImVec2 high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    for (std::size_t corner = 0; corner < 3; ++corner) {
        const ImVec2 position = pixel_position(data, vertex(command, first + corner).pos);
        low = {std::min(low.x, position.x), std::min(low.y, position.y)};
        high = {std::max(high.x, position.x), std::max(high.y, position.y)};
    }
    const int left = static_cast<int>(std::floor(low.x));
    const int top = static_cast<int>(std::floor(low.y));
    const SDL_Rect laid{left, top, static_cast<int>(std::ceil(high.x)) - left,
                        static_cast<int>(std::ceil(high.y)) - top};
    SDL_Rect clipped{};
    SDL_GetRectIntersection(&laid, &command.clip, &clipped);
    return clipped;
}

SDL_Rect Triangles::reach(std::size_t at, const ImDrawData& data) const
{
    const auto [command, first] = find(at);
    const SDL_Rect reached = unclipped_reach(command, first, data);
    SDL_Rect clipped{};
    SDL_GetRectIntersection(&reached, &command.clip, &clipped);
    return clipped;
}

// Needs `at` below size(). The last command that starts at or before `at` holds the triangle. A
// command without a whole triangle starts where the next one does, and upper_bound passes over it:
// with firsts 0, 2, 2, triangle 2 belongs to the third command.
Triangles::Found Triangles::find(std::size_t at) const
{
    const auto after = std::ranges::upper_bound(firsts_, at);
    const auto command = static_cast<std::size_t>(after - firsts_.begin()) - 1;
    return {commands_[command], commands_[command].index_offset + 3 * (at - firsts_[command])};
}

const ImDrawVert& Triangles::vertex(const DrawCommand& command, std::size_t index) const
{
    // ImGui's indices count from the command's own vertex offset, not from the start of the list.
    return vertices_[command.vertex_offset + indices_[index]];
}

SDL_Rect Triangles::unclipped_reach(const DrawCommand& command, std::size_t first,
                                    const ImDrawData& data) const
{
    std::array<SDL_Vertex, 3> corners{};
    for (std::size_t corner = 0; corner < 3; ++corner) {
        const ImVec2 position = pixel_position(data, vertex(command, first + corner).pos);
        corners[corner].position = {position.x, position.y};
    }
    constexpr ImDrawIdx kCorners[] = {0, 1, 2};
    return reach_of(corners, kCorners);
}

namespace {

/// Adds `rect` to `all`, the smallest rectangle around both.
void take_in(SDL_Rect& all, const SDL_Rect& rect)
{
    if (SDL_RectEmpty(&rect))
        return;
    if (SDL_RectEmpty(&all)) {
        all = rect;
        return;
    }
    SDL_Rect both{};
    SDL_GetRectUnion(&all, &rect, &both);
    all = both;
}

long long area_of(const SDL_Rect& rect)
{
    // Rectangles that do not meet can leave an intersection with negative sides, whose product
    // could be positive, so an empty one counts as 0. The wide type keeps large sides from
    // overflowing.
    return SDL_RectEmpty(&rect) ? 0 : static_cast<long long>(rect.w) * rect.h;
}

/// Whether two parts are better painted as the box around both: where it covers little more than they
/// do, as the letters of a line do, but not a thin line across a bar and the tab that it passes.
bool worth_joining(const SDL_Rect& one, const SDL_Rect& other)
{
    SDL_Rect both{};
    SDL_Rect box{};
    SDL_GetRectIntersection(&one, &other, &both);
    SDL_GetRectUnion(&one, &other, &box);
    // Two letters of 10 by 10 with a gap of 2 cover 200 in a box of 220, and the 20 extra are
    // within the 100 allowed. A line of 100 by 1 along the top of a tab of 20 by 20 covers 480 in
    // a box of 2000, so they stay apart.
    const long long apart = area_of(one) + area_of(other) - area_of(both);
    constexpr long long kSmall = 64;
    return area_of(box) - apart <= std::max(kSmall, apart / 2);
}

/// `part`, grown to take in whole each triangle that samples its texture and that `part` would cut. SDL's
/// software renderer draws such a triangle, or the rectangle of two, from other texels where a clip cuts
/// it, so that a glyph on the edge of a part painted again would differ from one painted whole.
SDL_Rect uncut(const std::vector<SDL_Rect>& samplers, SDL_Rect part)
{
    if (SDL_RectEmpty(&part))
        return part;
    // Going both ways lets one round follow a line of letters to either end. The loop stops
    // because the part only grows, and never beyond the box around itself and the samplers.
    bool grew = true;
    const auto take_in_cut = [&](const SDL_Rect& reach) {
        if (SDL_HasRectIntersection(&reach, &part) && !contains(part, reach)) {
            SDL_GetRectUnion(&part, &reach, &part);
            grew = true;
        }
    };
    // The letters of a line touch one another, and the part grows along them both ways.
    while (grew) {
        grew = false;
        std::ranges::for_each(samplers, take_in_cut);
        std::ranges::for_each(samplers | std::views::reverse, take_in_cut);
    }
    return part;
}

}  // namespace

// Skips what both states have in common at the start and at the end, then compares the middle. A
// differing triangle gives its reach in the state it belongs to, because the old place has to be
// cleared and the new one painted. With A B C before and A X B C now, only X is taken.
std::vector<SDL_Rect> differing_reaches(const Triangles& before, const Triangles& now, const ImDrawData& data)
{
    const std::size_t shorter = std::min(before.size(), now.size());
    std::size_t head = 0;
    while (head < shorter && now.same(head, before, head, data))
        ++head;
    std::size_t tail = 0;
    // The limit keeps a triangle already counted in the head from being counted again in the tail,
    // as could happen when equal triangles repeat.
    while (tail < shorter - head && now.same(now.size() - 1 - tail, before, before.size() - 1 - tail, data))
        ++tail;
    std::vector<SDL_Rect> reaches;
    const auto take = [&](const Triangles& triangles, std::size_t at) {
        if (const SDL_Rect reach = triangles.reach(at, data); !SDL_RectEmpty(&reach))
            reaches.push_back(reach);
    };
    // Of the triangles between, those of `before` that one of `now` as far from the end draws alike.
    const std::size_t before_end = before.size() - tail;
    std::vector<bool> alike(before_end - head, false);
    for (std::size_t at = head; at + tail < now.size(); ++at) {
        const std::size_t from_end = now.size() - at;
        // Triangles are paired by their distance from the end, with no search for a better match.
        // This check keeps the partner from falling into the common head, where `then - head`
        // would wrap around.
        if (from_end <= before.size() - head) {
            const std::size_t then = before.size() - from_end;
            if (now.same(at, before, then, data)) {
                alike[then - head] = true;
                continue;
            }
        }
        take(now, at);
    }
    for (std::size_t at = head; at < before_end; ++at)
        if (!alike[at - head])
            take(before, at);
    return reaches;
}

// Joins reaches into boxes while that is worthwhile, then cuts the boxes against one another, so
// that the parts returned do not overlap and no pixel is painted twice.
std::vector<SDL_Rect> gathered(const std::vector<SDL_Rect>& reaches)
{
    std::vector<SDL_Rect> boxes;
    for (const SDL_Rect& reach : reaches) {
        SDL_Rect grown = reach;
        // The newest boxes first, as the triangles of a line come one after another.
        for (bool joined_one = true; joined_one;) {
            // A box that has just grown may now be worth joining with one that it was compared
            // with before, so the search starts again after each join.
            joined_one = false;
            for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
                if (worth_joining(*box, grown)) {
                    SDL_GetRectUnion(&*box, &grown, &grown);
                    // The base of a reverse iterator points one element further on, so the next
                    // one's base is the box itself. The union is taken first, while the box still
                    // exists.
                    boxes.erase(std::next(box).base());
                    joined_one = true;
                    break;
                }
        }
        boxes.push_back(grown);
    }
    std::vector<SDL_Rect> parts;
    for (const SDL_Rect& box : boxes) {
        std::vector<SDL_Rect> pieces{box};
        // Each box adds only what the parts before it leave uncovered, which may be several pieces
        // or none.
        for (const SDL_Rect& part : parts)
            pieces = outside(pieces, part);
        parts.insert(parts.end(), pieces.begin(), pieces.end());
    }
    return parts;
}

std::vector<SDL_Rect> sampler_reaches(const Triangles& triangles, const ImDrawData& data)
{
    std::vector<SDL_Rect> reaches;
    for (std::size_t at = 0; at < triangles.size(); ++at)
        if (triangles.samples(at))
            reaches.push_back(triangles.laid_over(at, data));
    return reaches;
}

// Grows the parts until each sampling triangle lies whole within one part or meets none. Parts
// that do not overlap at the start do not overlap in the result either.
std::vector<SDL_Rect> uncut(const std::vector<SDL_Rect>& samplers, std::vector<SDL_Rect> parts)
{
    // Each round joins parts, and a part joined takes in what it covers of the rest; should the parts keep
    // cutting glyphs after that many, the box around all is grown instead.
    constexpr int kRounds = 16;
    for (int round = 0; round < kRounds; ++round) {
        bool grew = false;
        for (const SDL_Rect& reach : samplers) {
            SDL_Rect joined_part = reach;
            std::vector<SDL_Rect> rest;
            int met = 0;
            bool within = false;
            for (const SDL_Rect& part : parts) {
                if (!SDL_HasRectIntersection(&part, &reach)) {
                    rest.push_back(part);
                    continue;
                }
                ++met;
                within = contains(part, reach);
                SDL_GetRectUnion(&joined_part, &part, &joined_part);
            }
            // A triangle that lies across two parts is handled even if they cover it together,
            // since each would still cut it: a glyph from 8 to 14 over parts 0 to 10 and 10 to 20
            // makes a single part from 0 to 20.
            if (met == 0 || (met == 1 && within))
                continue;
            // The joined part may reach over others that the triangle did not touch, so those lose
            // what it now covers. It may also cut triangles looked at earlier, hence another
            // round.
            parts = outside(rest, joined_part);
            parts.push_back(joined_part);
            grew = true;
        }
        if (!grew)
            return parts;
    }
    SDL_Rect all{};
    for (const SDL_Rect& part : parts)
        take_in(all, part);
    return {uncut(samplers, all)};
}

/// Keeps of each command the runs of triangles that reach beyond the area, cut only where SDL draws the
/// triangles on either side apart; those wholly inside draw nothing around the area.
void ListPictures::find_spills(Picture& picture, const ImDrawData& data, const ImDrawList& list,
                               const SDL_Rect& output)
{
    // The picture may hold the spills of an earlier state, so all three results start afresh. If
    // nothing spills they stay without spills, and the reach stays empty.
    picture.spill_vertices.clear();
    picture.spills.clear();
    picture.spill_reach = {};
    convert_vertices(data, list, picture.spill_vertices);
    const SDL_Rect& area = picture.area;
    const std::span<const SDL_Vertex> vertices = picture.spill_vertices;
    std::vector<Spill>& spills = picture.spills;
    bool reached = false;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        const SDL_Rect clip = clip_of(data, command);
        SDL_Rect shown{};
        // Passes over a command that has no whole triangle, lies off the output or shows nothing
        // outside the area.
        if (command.ElemCount < 3 || !SDL_GetRectIntersection(&clip, &output, &shown) ||
            contains(area, shown))
            continue;
        const std::span<const ImDrawIdx> indices(list.IdxBuffer.Data + command.IdxOffset,
                                                 command.ElemCount - command.ElemCount % 3);
        const std::span<const SDL_Vertex> corners = vertices.subspan(command.VtxOffset);
        Spill spill{clip, command.GetTexID(), command.VtxOffset, {}};
        std::size_t run = 0;
        bool reaches_out = false;
        // Ends a run of joined triangles. It is kept whole if one of them reaches beyond the area,
        // so a rectangle of two triangles is not split when only one does, and dropped otherwise.
        const auto close_run = [&](std::size_t end) {
            if (!reaches_out)
                return;
            const std::span<const ImDrawIdx> kept = indices.subspan(run, end - run);
            // With a run dropped between them, two kept runs become neighbors, and SDL might draw
            // the last triangle of one together with the first of the other. A new spill keeps
            // them apart.
            if (!spill.indices.empty() && joined(std::span(spill.indices).last(3), kept.first(3))) {
                spills.push_back(std::move(spill));
                spill = {clip, command.GetTexID(), command.VtxOffset, {}};
            }
            spill.indices.insert(spill.indices.end(), kept.begin(), kept.end());
            for (std::size_t at = 0; at < kept.size(); at += 3) {
                const SDL_Rect reach = reach_of(corners, kept.subspan(at, 3));
                if (SDL_RectEmpty(&spill.reach))
                    spill.reach = reach;
                else
                    SDL_GetRectUnion(&spill.reach, &reach, &spill.reach);
            }
        };
        for (std::size_t at = 0; at < indices.size(); at += 3) {
            const std::span<const ImDrawIdx> triangle = indices.subspan(at, 3);
            // Triangles that are not joined to the one before start a new run. If four triangles
            // make two rectangles and only the last reaches out, the first pair is dropped and the
            // second kept.
            if (at > 0 && !joined(indices.subspan(at - 3, 3), triangle)) {
                close_run(at);
                run = at;
                reaches_out = false;
            }
            const SDL_Rect reach = reach_of(corners, triangle);
            if (contains(area, reach))
                continue;
            reaches_out = true;
            SDL_Rect shown_reach{};
            if (!SDL_GetRectIntersection(&reach, &shown, &shown_reach))
                continue;
            // This box runs over all commands of the list and takes in only what is seen within
            // the clip and the output, whereas a spill's own reach is not clipped.
            if (reached)
                SDL_GetRectUnion(&picture.spill_reach, &shown_reach, &picture.spill_reach);
            else
                picture.spill_reach = shown_reach;
            reached = true;
        }
        // No later triangle ends the last run, so it is closed here, before the command's spill is
        // stored.
        close_run(indices.size());
        if (!spill.indices.empty())
            spills.push_back(std::move(spill));
    }
}

}  // namespace quorvel::imgui_sdl3
