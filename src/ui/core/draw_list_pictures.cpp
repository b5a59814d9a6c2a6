/*
 * Draws ImGui lists through SDL's renderer, and keeps textures of lists that start with an opaque
 * fill or lie on a given ground, so that later frames can copy them. `draw` works out the
 * placement, compares the list with its kept picture, repaints the parts that differ, copies the
 * texture to the target and then draws what spills around it. `pictures_` holds the textures by
 * list name, while `previous_` hands what one `draw` did to the next, so spills are left standing
 * only between lists drawn one right after the other. `paint_list` goes past all of this and draws
 * straight onto the current target.
 */
#include "ui/core/draw_list_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <utility>

#include <SDL3/SDL.h>

#include "ui/core/draw_list_geometry.h"
#include "ui/core/draw_list_triangles.h"
#include "ui/core/picture_reaches.h"

namespace quorvel::imgui_sdl3 {
namespace {

Rect rect_of(const SDL_Rect& rect)
{
    return {rect.x, rect.y, rect.w, rect.h};
}

SDL_FRect float_rect_of(const Rect& rect)
{
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.w),
            static_cast<float>(rect.h)};
}

bool whole(float value)
{
    return value == std::floor(value);
}

/// A solid fill, as SDL fills it.
struct Fill {
    SDL_Rect rect{};
    ImU32 color = 0;
};

/// The solid fill that a list begins with, if it begins so.
std::optional<Fill> leading_fill(const ImDrawData& data, const ImDrawList& list)
{
    // The command buffer must not be empty; `placement_of` rules that out before it calls.
    const ImDrawCmd& first = list.CmdBuffer[0];
    if (first.UserCallback || first.ElemCount < 6)
        return std::nullopt;
    const std::span indices(list.IdxBuffer.Data + first.IdxOffset, 6);
    // ImGui writes a rectangle as its corners clockwise from the top left, in two triangles.
    const unsigned corner = indices[0];
    // The pattern is relative to the first index: with `corner` 8, only 8, 9, 10, 8, 10, 11
    // passes.
    const ImDrawIdx expected[] = {0, 1, 2, 0, 2, 3};
    for (std::size_t at = 0; at < indices.size(); ++at)
        if (indices[at] != corner + expected[at])
            return std::nullopt;
    // All four corners must lie in the buffer before a span is laid over them: with no vertex
    // offset and `corner` 8, it needs at least 12 vertices.
    if (first.VtxOffset + corner + 4 > static_cast<unsigned>(list.VtxBuffer.Size))
        return std::nullopt;
    const std::span corners(list.VtxBuffer.Data + first.VtxOffset + corner, 4);
    // One colour and one texture coordinate at every corner mean that the whole rectangle samples
    // a single point, so it comes out flat.
    for (const ImDrawVert& vertex : corners)
        if (vertex.col != corners[0].col || vertex.uv.x != corners[0].uv.x || vertex.uv.y != corners[0].uv.y)
            return std::nullopt;
    // Anything short of full alpha would let what lies under the list show through, and a kept
    // picture cannot follow that.
    if ((corners[0].col & IM_COL32_A_MASK) != IM_COL32_A_MASK)
        return std::nullopt;
    const ImVec2 min = pixel_position(data, corners[0].pos);
    const ImVec2 max = pixel_position(data, corners[2].pos);
    const bool rectangle = corners[1].pos.x == corners[2].pos.x && corners[1].pos.y == corners[0].pos.y &&
                           corners[3].pos.x == corners[0].pos.x && corners[3].pos.y == corners[2].pos.y;
    // Edges must fall on whole pixels, since the fill is kept as an integer rectangle: a left edge
    // at 10.5 has no exact place in it. An empty or flipped rectangle is turned down too.
    if (!rectangle || !whole(min.x) || !whole(min.y) || !whole(max.x) || !whole(max.y) || max.x <= min.x ||
        max.y <= min.y)
        return std::nullopt;
    // Corners at (10, 20) and (110, 50) give a rectangle at 10, 20 that is 100 wide and 30 high.
    return Fill{{static_cast<int>(min.x), static_cast<int>(min.y), static_cast<int>(max.x - min.x),
                 static_cast<int>(max.y - min.y)},
                corners[0].col};
}

/// Where a list's picture goes on the target.
struct Placement {
    SDL_Rect area{};      ///< What the list's leading fill covers of the target.
    ImU32 fill = 0;       ///< Its colour, which is opaque.
    SDL_Rect output{};    ///< The whole target.
    bool spills = false;  ///< Whether anything may be drawn around the area, such as a border's soft edge.
};

/// The fill that the target holds under a list.
Fill fill_of(const PanelGround& ground)
{
    const Rect& rect = ground.rect;
    const Rgba& color = ground.color;
    return {{rect.x, rect.y, rect.w, rect.h}, IM_COL32(color.r, color.g, color.b, color.a)};
}

/// Where the list's picture would go, if it begins with a fill under all that it draws on the fill, or is
/// drawn on the ground.
std::optional<Placement> placement_of(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer,
                                      const PanelGround* ground)
{
    // What shows through a ground that is not opaque is not told.
    if (list.CmdBuffer.empty() || list.IdxBuffer.empty() || (ground && ground->color.a != Rgba::kOpaque))
        return std::nullopt;
    Placement placement;
    // The size is that of the renderer's current target, so the target must be set before a
    // placement is asked for.
    SDL_GetCurrentRenderOutputSize(renderer, &placement.output.w, &placement.output.h);
    const std::optional<Fill> fill = ground ? fill_of(*ground) : leading_fill(data, list);
    SDL_Rect& area = placement.area;
    // The fill is cropped to the target: one at x -10 with width 50 leaves an area at x 0 with
    // width 40. A fill wholly outside gives no placement.
    if (!fill || !SDL_GetRectIntersection(&fill->rect, &placement.output, &area))
        return std::nullopt;
    placement.fill = fill->color;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        // Even a request to reset the render state ends the search here, as a picture holds only
        // the triangles of plain commands.
        if (command.UserCallback)
            return std::nullopt;
        const SDL_Rect unclipped = clip_of(data, command);
        SDL_Rect clip{};
        if (command.ElemCount == 0 || !SDL_GetRectIntersection(&unclipped, &placement.output, &clip))
            continue;
        // The fill is the first thing drawn; unless it covers all of the area, what is under it shows.
        if (!ground && &command == list.CmdBuffer.Data && !contains(clip, area))
            return std::nullopt;
        // Clips are compared, not triangles, so this may be true when nothing really spills: a
        // clip 40 high over an area 30 high is enough.
        placement.spills = placement.spills || !contains(area, clip);
    }
    return placement;
}

/// Where the list's picture goes, if it is drawn from one.
std::optional<Placement> picture_placement(const ImDrawData& data, const ImDrawList& list,
                                           SDL_Renderer* renderer, const PanelGround* ground = nullptr)
{
    // A card draws the chrome faster than it would copy it, and rounds as it pleases.
    if (SDL_strcmp(SDL_GetRendererName(renderer), SDL_SOFTWARE_RENDERER) != 0)
        return std::nullopt;
    return placement_of(data, list, renderer, ground);
}

// Compares bytes rather than values, so 0.0 against -0.0 counts as a change and costs no more than
// a needless repaint. The sizes are compared first so that `memcmp` stays within both buffers, and
// empty buffers never reach it.
template <typename Item>
bool same_items(const std::vector<Item>& kept, const ImVector<Item>& now)
{
    return kept.size() == static_cast<std::size_t>(now.Size) &&
           (kept.empty() || std::memcmp(kept.data(), now.Data, kept.size() * sizeof(Item)) == 0);
}

/// A list on its way to a target, with its vertices in the target's pixels.
struct Painting {
    const ImDrawData& data;
    const ImDrawList& list;
    SDL_Renderer* renderer;
    const std::vector<SDL_Vertex>& vertices;
};

/// Paints the commands, each only within the limits.
void paint_commands(const Painting& painting, std::span<const SDL_Rect> limits)
{
    // A command that crosses several limits is drawn once for each, under its own clip. The limits
    // must not overlap, or translucent triangles would blend twice where they do.
    for (const ImDrawCmd& command : painting.list.CmdBuffer) {
        if (command.UserCallback) {
            // ImGui's reset request is a marker value and not a function, so it must not be
            // called. Other callbacks run once, whatever the number of limits.
            if (command.UserCallback != ImDrawCallback_ResetRenderState)
                command.UserCallback(&painting.list, &command);
            continue;
        }
        const SDL_Rect whole_clip = clip_of(painting.data, command);
        for (const SDL_Rect& limit : limits) {
            SDL_Rect clip{};
            if (command.ElemCount == 0 || !SDL_GetRectIntersection(&whole_clip, &limit, &clip))
                continue;
            SDL_SetRenderClipRect(painting.renderer, &clip);
            draw_triangles(painting.renderer, painting.list, command, painting.vertices, &clip);
        }
    }
}

/// The parts of the output around an area of it.
std::vector<SDL_Rect> surroundings(const SDL_Rect& area, const SDL_Rect& output)
{
    // The upper and lower parts take the full width and the side parts only the area's height, so
    // no two overlap. An area at 10, 20 of 100 by 30 in an output of 200 by 100 leaves 200 by 20
    // above, 200 by 50 below, 10 by 30 on the left and 90 by 30 on the right. Where the area
    // touches an edge, that part is empty and dropped.
    const int right = area.x + area.w;
    const int bottom = area.y + area.h;
    std::vector<SDL_Rect> parts;
    for (const SDL_Rect part :
         {SDL_Rect{0, 0, output.w, area.y}, SDL_Rect{0, bottom, output.w, output.h - bottom},
          SDL_Rect{0, area.y, area.x, area.h}, SDL_Rect{right, area.y, output.w - right, area.h}})
        if (!SDL_RectEmpty(&part))
            parts.push_back(part);
    return parts;
}

/// Copies a part of the target from a picture of its area.
void copy_part(SDL_Renderer* renderer, SDL_Texture* texture, const Rect& area, const Rect& part)
{
    // The texture's origin is the area's corner: for an area at 10, 20, a part at 10, 25 is read
    // from 0, 5. Both rectangles have the same size, so nothing is scaled.
    const SDL_FRect from = float_rect_of({part.x - area.x, part.y - area.y, part.w, part.h});
    const SDL_FRect to = float_rect_of(part);
    SDL_RenderTexture(renderer, texture, &from, &to);
}

bool meet(const SDL_Rect& rect, const Rect& other)
{
    const SDL_Rect sdl_other{other.x, other.y, other.w, other.h};
    return SDL_HasRectIntersection(&rect, &sdl_other);
}

}  // namespace

std::vector<Rect> ListPictures::copy_picture(const Picture& picture, SDL_Renderer* renderer,
                                             WindowCopies* copies, std::uint64_t answered_for)
{
    const Rect area = rect_of(picture.area);
    // Without `copies` there is no record of what the target shows already, so the whole picture
    // is copied. The clip is not touched here; `draw` clears it beforehand.
    if (!copies) {
        const SDL_FRect place = float_rect_of(area);
        SDL_RenderTexture(renderer, picture.texture.get(), nullptr, &place);
        return {area};
    }
    std::vector<Rect> copied = picture_rows_to_copy(*copies, picture.number, area, answered_for);
    for (const Rect& rows : copied)
        copy_part(renderer, picture.texture.get(), area, rows);
    return copied;
}

void ListPictures::paint_spills(const Picture& picture, SDL_Renderer* renderer,
                                std::span<const SDL_Rect> limits)
{
    const std::span<const SDL_Vertex> vertices = picture.spill_vertices;
    for (const Spill& spill : picture.spills) {
        for (const SDL_Rect& limit : limits) {
            SDL_Rect clip{};
            // The renderer would go over every pixel of a triangle that the clip leaves nothing of.
            if (!SDL_GetRectIntersection(&spill.clip, &limit, &clip) ||
                !SDL_HasRectIntersection(&clip, &spill.reach))
                continue;
            SDL_SetRenderClipRect(renderer, &clip);
            // A spill's indices count from its command's vertex offset: with offset 100, index 3
            // is vertex 103.
            draw_triangles(renderer, static_cast<SDL_Texture*>(spill.texture),
                           vertices.subspan(spill.vertex_offset), spill.indices);
        }
    }
}

namespace {

// Without blending, the colour and its alpha replace what was there. The clip stays cleared and
// the blend mode stays at none afterwards, so a caller that needs the old mode must put it back,
// as `paint` does.
void fill_exactly(SDL_Renderer* renderer, const SDL_Rect& area, ImU32 color)
{
    const auto channel = [color](int shift) { return static_cast<Uint8>((color >> shift) & 0xFF); };
    const SDL_FRect rect{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
                         static_cast<float>(area.h)};
    SDL_SetRenderClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT),
                           channel(IM_COL32_B_SHIFT), channel(IM_COL32_A_SHIFT));
    SDL_RenderFillRect(renderer, &rect);
}

}  // namespace

void paint_list(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer)
{
    SDL_Rect output{};
    SDL_GetCurrentRenderOutputSize(renderer, &output.w, &output.h);
    std::vector<SDL_Vertex> vertices;
    convert_vertices(data, list, vertices);
    // The whole output is the single limit, so no command is drawn more than once.
    paint_commands({data, list, renderer, vertices}, {&output, 1});
}

std::optional<SDL_Rect> drawn_area(const ImDrawData& data, const ImDrawList& list, const SDL_Rect& output)
{
    std::optional<SDL_Rect> clips;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        // A callback of the program's own may draw anywhere, so no smaller bound than the whole
        // output holds.
        if (command.UserCallback && command.UserCallback != ImDrawCallback_ResetRenderState)
            return output;
        const SDL_Rect whole_clip = clip_of(data, command);
        SDL_Rect clip{};
        if (command.UserCallback || command.ElemCount == 0 ||
            !SDL_GetRectIntersection(&whole_clip, &output, &clip))
            continue;
        // The union is one bounding rectangle: clips 10 wide at x 0 and at x 90 give one that is
        // 100 wide, gap included.
        if (clips)
            SDL_GetRectUnion(&*clips, &clip, &*clips);
        else
            clips = clip;
    }
    if (!clips || list.VtxBuffer.empty())
        return clips;
    // A clip is often the whole window, where the triangles keep to the list's own window.
    ImVec2 low = list.VtxBuffer[0].pos;
    ImVec2 high = low;
    for (const ImDrawVert& vertex : list.VtxBuffer) {
        low = {std::min(low.x, vertex.pos.x), std::min(low.y, vertex.pos.y)};
        high = {std::max(high.x, vertex.pos.x), std::max(high.y, vertex.pos.y)};
    }
    // Only the two extreme corners are converted, not each vertex, which relies on the conversion
    // keeping the order of positions.
    const ImVec2 corner = pixel_position(data, low);
    const ImVec2 far_corner = pixel_position(data, high);
    const int left = static_cast<int>(std::floor(corner.x));
    const int top = static_cast<int>(std::floor(corner.y));
    // Rounds outwards and adds a pixel: x from 10.2 to 20.6 gives left 10 and width 21 - 10 + 1 =
    // 12, which takes in columns 10 to 21.
    const SDL_Rect vertices{left, top, static_cast<int>(std::ceil(far_corner.x)) - left + 1,
                            static_cast<int>(std::ceil(far_corner.y)) - top + 1};
    SDL_Rect area{};
    if (!SDL_GetRectIntersection(&*clips, &vertices, &area))
        return std::nullopt;
    return area;
}

std::vector<ListPictures::Command> ListPictures::commands_of(const ImDrawData& data, const ImDrawList& list)
{
    std::vector<Command> commands;
    commands.reserve(static_cast<std::size_t>(list.CmdBuffer.Size));
    for (const ImDrawCmd& command : list.CmdBuffer) {
        auto* texture = static_cast<SDL_Texture*>(command.GetTexID());
        // The texture's properties id is kept beside its pointer, because a new texture may be
        // given the address of a destroyed one and the pointer alone would not tell them apart. No
        // texture is noted as id 0.
        commands.push_back({clip_of(data, command), command.GetTexID(),
                            texture ? SDL_GetTextureProperties(texture) : 0, command.VtxOffset,
                            command.IdxOffset, command.ElemCount});
    }
    return commands;
}

std::optional<SDL_Rect> ListPictures::cover(const ImDrawData& data, const ImDrawList& list,
                                            SDL_Renderer* renderer)
{
    // No ground is passed, so a list that relies on one for its fill gets no area from here.
    const std::optional<Placement> found = picture_placement(data, list, renderer);
    return found ? std::optional(found->area) : std::nullopt;
}

namespace {

std::string_view name_of(const ImDrawList& list)
{
    // A string view cannot be made from a null pointer. The view refers to the list's own storage,
    // so whoever keeps the name past the draw must copy it, as `draw` does.
    return list._OwnerName ? list._OwnerName : "";
}

}  // namespace

// Answers 0 when there is nothing to spare. Otherwise `copy_picture` hands the number on when it
// asks for the rows to copy, and the next `draw` finds it in `previous_`.
std::uint64_t ListPictures::spills_to_answer_for(std::string_view name, const Picture& picture,
                                                 const WindowCopies* copies, const ImDrawList* next) const
{
    if (!copies || !next)
        return 0;
    const auto found = pictures_.find(name_of(*next));
    if (found == pictures_.end())
        return 0;
    const Picture& after = found->second;
    const Held& held = after.held;
    // Its own copies are told under the same number, and must count where they lie on this picture.
    const bool apart = !SDL_HasRectIntersection(&after.area, &picture.area);
    // The spills must have been left on this very list in the frame just before: with the window
    // at frame 42, those from frame 41 count and those from frame 40 do not.
    return held.number != 0 && held.under == name && held.frame + 1 == copies->frame && apart ? held.number
                                                                                              : 0;
}

void ListPictures::uncover_held(const Picture& picture, const Previous& before, SDL_Renderer* renderer,
                                WindowCopies* copies)
{
    const Held& held = picture.held;
    // There is something to restore only if the list before was drawn in this same window frame,
    // is the one that the spills lay on, and answered for exactly their number.
    if (!copies || held.number == 0 || before.frame != copies->frame || before.answered_for != held.number ||
        before.name != held.under)
        return;
    const auto under = pictures_.find(before.name);
    if (under == pictures_.end())
        return;
    const Picture& below = under->second;
    SDL_Rect part{};
    // The picture below may have moved or shrunk since the spills were left, so only what it
    // covers now can be copied back.
    if (!SDL_GetRectIntersection(&held.rect, &below.area, &part))
        return;
    SDL_SetRenderClipRect(renderer, nullptr);
    copy_part(renderer, below.texture.get(), rect_of(below.area), rect_of(part));
    // What is restored belongs to the picture below, so it is told under that picture's number.
    copies->drawn.push_back({rect_of(part), below.number});
    note_repainted(*copies, rect_of(part));
}

void ListPictures::draw_spills(Picture& picture, Before found, std::vector<SDL_Rect> around,
                               SDL_Renderer* renderer, WindowCopies* copies)
{
    const Previous& before = found.list;
    const bool adjacent = found.adjacent;
    // The part on the picture of the list right before this one.
    const auto under = adjacent ? pictures_.find(before.name) : pictures_.end();
    SDL_Rect on_under{};
    if (under != pictures_.end()) {
        std::vector<SDL_Rect> parts;
        for (const SDL_Rect& part : around)
            if (SDL_Rect both{}; SDL_GetRectIntersection(&part, &under->second.area, &both) &&
                                 SDL_GetRectIntersection(&both, &picture.spill_reach, &both))
                parts.push_back(both);
        // `Held` has room for one rectangle. Spills that meet the picture below in several
        // separate parts are therefore not held, but painted afresh with the rest. A single part
        // is cut out of `around`, as painting it twice would blend soft edges twice.
        if (parts.size() == 1) {
            on_under = parts.front();
            around = outside(around, under->second.area);
        }
    }
    Held& held = picture.held;
    // `on_under` is filled only when the lists are adjacent, which `draw` grants only with
    // `copies`, so the pointer can be followed here. Every condition must hold for the spills to
    // stay: a repaint gives the picture another number, a move changes the rectangle, and a row
    // copied this frame that meets them has wiped part of them out.
    const bool shows =
        !SDL_RectEmpty(&on_under) && copies->kept && before.answered_for == held.number &&
        held.number == picture.number && held.under == before.name && held.frame + 1 == copies->frame &&
        SDL_RectsEqual(&held.rect, &on_under) &&
        std::ranges::none_of(before.copied, [&](const Rect& rows) { return meet(on_under, rows); });
    if (!shows) {
        // The old spills have to go before the new ones are painted, since a translucent edge
        // blended over itself would grow stronger.
        uncover_held(picture, before, renderer, copies);
        if (!SDL_RectEmpty(&on_under)) {
            paint_spills(picture, renderer, {&on_under, 1});
            if (copies)
                note_repainted(*copies, rect_of(on_under));
        }
    }
    // Cleared only now, because the checks above and `uncover_held` read the old record.
    held = {};
    if (!SDL_RectEmpty(&on_under)) {
        held = {before.name, on_under, picture.number, copies->frame};
        // Told in each frame, even when the spills were left standing and nothing was painted.
        copies->drawn.push_back({rect_of(on_under), picture.number});
    }
    paint_spills(picture, renderer, around);
    // The spills are drawn only around the picture, never on it.
    for (const SDL_Rect& part : around)
        if (SDL_Rect reached{}; copies && SDL_GetRectIntersection(&picture.spill_reach, &part, &reached))
            note_drawn(*copies, rect_of(reached));
}

bool ListPictures::draw(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer, int frame,
                        WindowCopies* copies, ListNeighbours neighbours, const PanelGround* ground)
{
    let_go_of_unused(frame);
    const std::string_view name = name_of(list);
    // Emptied at once, so that a return without a picture leaves nothing for the next list to take
    // as its neighbour.
    const Previous before = std::exchange(previous_, {});
    // Only a list drawn right before this one in the same pass, with nothing told between them, counts.
    const bool adjacent =
        copies && before.frame == copies->frame && before.told == copies->drawn.size() && before.next == name;
    const std::optional<Placement> placement = picture_placement(data, list, renderer, ground);
    if (!placement) {
        // The list is no longer drawn from a picture, so the spills that it left on its neighbour
        // are removed while the record of them still exists. The caller has to draw the list
        // itself after the false.
        if (const auto found = pictures_.find(name); found != pictures_.end()) {
            uncover_held(found->second, before, renderer, copies);
            pictures_.erase(found);
        }
        return false;
    }
    auto found = pictures_.find(name);
    if (found == pictures_.end())
        found = pictures_.emplace(std::string(name), Picture{}).first;
    Picture& picture = found->second;
    // Marks the picture as in use, which spares it from the sweep in the next frame.
    picture.frame = frame;
    const std::vector<Command> commands = commands_of(data, list);
    const SDL_Rect& area = placement->area;
    const bool same_output = SDL_RectsEqual(&picture.output, &placement->output);
    const std::optional<ImU32> ground_color = ground ? std::optional(placement->fill) : std::nullopt;
    // A picture painted on another ground, or on none, shows the list on what lay under it then.
    const bool same_target = picture.renderer == renderer && same_output && picture.ground == ground_color;
    if (!(same_target && shows(picture, data, list, area, commands))) {
        // The parts must be found before anything is stored, as they come from comparing the list
        // with the old commands and vertices. The ground in turn must be set before `paint`, which
        // lays it under the parts.
        const std::vector<SDL_Rect> parts = parts_to_paint(picture, same_target, data, list, area, commands);
        picture.ground = ground_color;
        if (!paint(picture, data, list, renderer, area, parts)) {
            // `picture` refers into the map, so it must not be used once its entry is erased.
            uncover_held(picture, before, renderer, copies);
            pictures_.erase(found);
            // The area is still covered whole, as `cover` said it would be, before the list is drawn on it.
            fill_exactly(renderer, area, placement->fill);
            if (copies)
                note_repainted(*copies, rect_of(area));
            return false;
        }
        picture.commands = commands;
        picture.output = placement->output;
        // Spills held under the old number stop matching, which makes `draw_spills` restore what
        // is under them and paint them again.
        picture.number = new_picture_number();
        if (placement->spills) {
            find_spills(picture, data, list, placement->output);
        } else {
            picture.spill_vertices.clear();
            picture.spills.clear();
        }
    }
    // A clip left by the list drawn before would cut the copy short.
    SDL_SetRenderClipRect(renderer, nullptr);
    // Has to be known before the copy, which would otherwise go over spills that the next list
    // expects to find standing.
    const std::uint64_t answered_for = spills_to_answer_for(name, picture, copies, neighbours.next);
    std::vector<Rect> copied = copy_picture(picture, renderer, copies, answered_for);
    if (picture.spills.empty()) {
        // The list may have spilled in the last frame and not in this one, so what it left behind
        // is taken away before the record is cleared.
        uncover_held(picture, before, renderer, copies);
        picture.held = {};
    } else {
        // What a list drawn later paints over whole would hide the spills there.
        std::vector<SDL_Rect> around = surroundings(area, placement->output);
        for (const SDL_Rect& cover : neighbours.covered_later)
            around = outside(around, cover);
        if (copies)
            draw_spills(picture, {before, adjacent}, std::move(around), renderer, copies);
        else
            paint_spills(picture, renderer, around);
    }
    // Stored last, so that the count of `drawn` takes in all that this list told. If anything is
    // told after this, the counts differ and the next list is not adjacent.
    if (copies && neighbours.next)
        previous_ = {std::string(name),    std::string(name_of(*neighbours.next)),
                     answered_for,         std::move(copied),
                     copies->drawn.size(), copies->frame};
    return true;
}

bool ListPictures::shows(const Picture& picture, const ImDrawData& data, const ImDrawList& list,
                         const SDL_Rect& area, const std::vector<Command>& commands)
{
    // The small comparisons come first, and the vertex and index buffers are compared only once
    // all the others agree.
    return SDL_RectsEqual(&picture.area, &area) && picture.display_pos.x == data.DisplayPos.x &&
           picture.display_pos.y == data.DisplayPos.y && picture.scale.x == data.FramebufferScale.x &&
           picture.scale.y == data.FramebufferScale.y && picture.commands == commands &&
           same_items(picture.vertices, list.VtxBuffer) && same_items(picture.indices, list.IdxBuffer);
}

std::vector<SDL_Rect> ListPictures::parts_to_paint(const Picture& picture, bool same_target,
                                                   const ImDrawData& data, const ImDrawList& list,
                                                   const SDL_Rect& area, const std::vector<Command>& commands)
{
    // The texture's pixels are laid out from the area's corner at one scale, so a change of place,
    // size or scale leaves no part to reuse. A picture never painted has no texture and also ends
    // here.
    if (!same_target || !picture.texture || !SDL_RectsEqual(&picture.area, &area) ||
        picture.display_pos.x != data.DisplayPos.x || picture.display_pos.y != data.DisplayPos.y ||
        picture.scale.x != data.FramebufferScale.x || picture.scale.y != data.FramebufferScale.y)
        return {area};
    const Triangles before(picture.commands, picture.vertices, picture.indices);
    const Triangles now(commands, {list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size)},
                        {list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size)});
    const std::vector<SDL_Rect> reaches = differing_reaches(before, now, data);
    // With no triangle drawn differently, the texture already shows the list, and `paint` only
    // takes over the new buffers.
    if (reaches.empty())
        return {};
    std::vector<SDL_Rect> parts;
    // Reaches are cropped to the area, as the texture holds nothing beyond it. A change that
    // touches only the spills gives no parts, yet `draw` still renumbers the picture and finds its
    // spills anew.
    for (const SDL_Rect& reach : uncut(sampler_reaches(now, data), gathered(reaches)))
        if (SDL_Rect part{}; SDL_GetRectIntersection(&reach, &area, &part))
            parts.push_back(part);
    return parts;
}

bool ListPictures::paint(Picture& picture, const ImDrawData& data, const ImDrawList& list,
                         SDL_Renderer* renderer, const SDL_Rect& area, std::span<const SDL_Rect> parts)
{
    // A texture of the right size is reused even when the area has moved. A new one has no defined
    // contents, which is why `parts_to_paint` answers the whole area in each of these cases.
    if (picture.renderer != renderer || picture.area.w != area.w || picture.area.h != area.h) {
        picture.texture = make_drawing_texture(renderer, area.w, area.h);
        if (!picture.texture)
            return false;
        picture.renderer = renderer;
    }
    if (!parts.empty()) {
        SDL_Rect output{};
        // Must be read before the target is switched, or it would be the texture's size and not
        // that of the real target.
        SDL_GetCurrentRenderOutputSize(renderer, &output.w, &output.h);
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        if (!SDL_SetRenderTarget(renderer, picture.texture.get()))
            return false;
        // The view is moved rather than the vertices: SDL moves it after it has rounded them to whole
        // pixels.
        const SDL_Rect view{-area.x, -area.y, output.w, output.h};
        SDL_SetRenderViewport(renderer, &view);
        // A list drawn on a ground paints nothing of its own under what it draws. The fill leaves the
        // renderer's blending as it was, which the list's untextured triangles may draw with.
        if (picture.ground) {
            SDL_BlendMode blending = SDL_BLENDMODE_NONE;
            SDL_GetRenderDrawBlendMode(renderer, &blending);
            for (const SDL_Rect& part : parts)
                fill_exactly(renderer, part, *picture.ground);
            SDL_SetRenderDrawBlendMode(renderer, blending);
        }
        std::vector<SDL_Vertex> vertices;
        convert_vertices(data, list, vertices);
        // The parts serve as limits, so the texture keeps its earlier pixels everywhere else.
        paint_commands({data, list, renderer, vertices}, parts);
        // SDL keeps clip and viewport for each target, so they are reset while the texture is
        // still the target.
        SDL_SetRenderClipRect(renderer, nullptr);
        SDL_SetRenderViewport(renderer, nullptr);
        SDL_SetRenderTarget(renderer, target);
    }
    // Stored also when nothing was painted, so that `shows` finds the list unchanged next time.
    // `commands` and `output` are left for `draw` to store.
    picture.area = area;
    picture.display_pos = data.DisplayPos;
    picture.scale = data.FramebufferScale;
    picture.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
    picture.indices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
    return true;
}

void ListPictures::let_go_of_unused(int frame)
{
    // `draw` calls this for every list, but only the first call of a frame sweeps.
    if (frame == swept_frame_)
        return;
    swept_frame_ = frame;
    // The sweep runs before any list of this frame is marked, so the last frame's pictures must
    // survive it: at frame 10, those last drawn in frame 9 stay and those from frame 8 or earlier
    // go.
    std::erase_if(pictures_, [frame](const auto& entry) { return entry.second.frame < frame - 1; });
}

}  // namespace quorvel::imgui_sdl3
