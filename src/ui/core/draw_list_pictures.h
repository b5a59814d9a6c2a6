#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>
#include <imgui.h>

#include "foundation/string_map.h"
#include "layout/drawing/window_copies.h"
#include "typeset/sdl_handles.h"
#include "ui/core/glyph_copies.h"
#include "ui/core/panel_layer.h"
#include "ui/core/picture_reaches.h"

struct SDL_Renderer;

// ImGui's draw lists on SDL's renderer. With the software renderer, the chrome's triangles and blended
// fills cost more than the rest of a frame, and the bars seldom change between frames.
namespace quorvel::imgui_sdl3 {

/// Paints a list onto the renderer's current target. Leaves a clip set.
void paint_list(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer);

/// All of the target that drawing a list may touch, as the clips of its commands bound it; the whole
/// target when a command draws as it pleases. Nothing when it draws nothing.
std::optional<SDL_Rect> drawn_area(const ImDrawData& data, const ImDrawList& list, const SDL_Rect& output);

/// What is drawn after a list in the same pass.
struct ListNeighbours {
    std::span<const SDL_Rect> covered_later;  ///< What the lists drawn after it paint over whole.
    const ImDrawList* next = nullptr;         ///< The list drawn right after it.
};

/// The pictures of the lists that begin with an opaque fill, as the bars do, or that are drawn right on one
/// that the target holds, as a panel on its window's paper: what they draw on the fill is copied from the
/// picture while they draw what they drew when it was painted, and what they draw around it, such as the
/// soft edge of a border, is drawn afresh.
class ListPictures {
public:
    /// Draws the list from its picture, painted first if the list has changed. False, with nothing drawn,
    /// when the list's pixels would depend on what lies under it, or the renderer is not the software one.
    /// `frame` counts the frames, so that the pictures of lists no longer drawn are let go.
    /// With `copies`, the target is a window that keeps its pixels: the picture is copied only where it
    /// does not show already, and what is drawn is told there. Around the picture, nothing is drawn where
    /// the lists after it paint over whole; what it draws on the picture of the list right before it is
    /// drawn again only where that picture was copied anew, or when it changes.
    /// With `ground`, nothing has been drawn on that fill since it was painted, and the picture is of the
    /// list drawn on it there, whether or not the list begins with a fill of its own.
    bool draw(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer, int frame,
              WindowCopies* copies = nullptr, ListNeighbours neighbours = {},
              const PanelGround* ground = nullptr);

    /// The part of the target that `draw` will paint over whole, whatever lies under it: the area of the
    /// list's picture. Nothing when the list is not drawn from a picture.
    static std::optional<SDL_Rect> cover(const ImDrawData& data, const ImDrawList& list,
                                         SDL_Renderer* renderer);

    /// How many pictures are kept.
    std::size_t size() const { return pictures_.size(); }
    /// Whether a picture is kept of the list of that window.
    bool holds(std::string_view name) const { return pictures_.contains(name); }
    /// Lets every picture go, so that each list is painted afresh the next time it is drawn.
    void forget() { *this = {}; }
    /// The chrome's glyphs as the software renderer shrinks them.
    GlyphCopies& glyphs() { return glyphs_; }

private:
    using Command = DrawCommand;

    /// Triangles of one command that may reach beyond the picture's area, in the order that it draws them.
    struct Spill {
        SDL_Rect clip{};
        ImTextureID texture = nullptr;
        unsigned vertex_offset = 0;
        std::vector<ImDrawIdx> indices;
        SDL_Rect reach{};  ///< All that its triangles may touch.
    };

    /// The part of a list's spills that lies on the picture of the list drawn right before it. That list
    /// does not copy its picture over them, and while they would be drawn the same on the same rows they
    /// are left as they are; else what they covered is copied back before they are drawn again.
    struct Held {
        std::string under;         ///< The list below them.
        SDL_Rect rect{};           ///< All that they may have touched.
        std::uint64_t number = 0;  ///< Of the picture whose spills they are, under which they are told.
        std::uint64_t frame = 0;   ///< The window's frame that left them there.
    };

    /// The list last drawn from its picture, as the list after it in the same pass finds it.
    struct Previous {
        std::string name;
        std::string next;
        /// The number of the next one's held spills, which it did not copy over.
        std::uint64_t answered_for = 0;
        std::vector<Rect> copied;  ///< The rows of its picture that it copied.
        std::size_t told = 0;      ///< How much the frame had told of when it was done.
        std::uint64_t frame = 0;
    };

    struct Picture {
        TextureHandle texture;
        SDL_Renderer* renderer = nullptr;
        SDL_Rect area{};
        SDL_Rect output{};  ///< The target it was painted for, which bounds what spills around it.
        std::vector<ImDrawVert> vertices;
        std::vector<ImDrawIdx> indices;
        std::vector<Command> commands;
        std::vector<SDL_Vertex> spill_vertices;  ///< In the target's pixels; empty when nothing spills.
        std::vector<Spill> spills;
        SDL_Rect spill_reach{};    ///< All that the spills may draw on.
        std::uint64_t number = 0;  ///< Anew whenever it is painted.
        ImVec2 display_pos;
        ImVec2 scale;
        /// The colour of the fill that the target held under the list, which the list's parts are painted
        /// on; nothing when the list paints its own.
        std::optional<ImU32> ground;
        int frame = 0;
        Held held;
    };

    static std::vector<Command> commands_of(const ImDrawData& data, const ImDrawList& list);
    static bool shows(const Picture& picture, const ImDrawData& data, const ImDrawList& list,
                      const SDL_Rect& area, const std::vector<Command>& commands);
    /// Keeps with the picture what the list draws beyond its area.
    static void find_spills(Picture& picture, const ImDrawData& data, const ImDrawList& list,
                            const SDL_Rect& output);
    /// Answers the rows copied.
    static std::vector<Rect> copy_picture(const Picture& picture, SDL_Renderer* renderer,
                                          WindowCopies* copies, std::uint64_t answered_for);
    static void paint_spills(const Picture& picture, SDL_Renderer* renderer,
                             std::span<const SDL_Rect> limits);
    /// The number of the next list's held spills, if they lie on this picture and it may leave them be.
    std::uint64_t spills_to_answer_for(std::string_view name, const Picture& picture,
                                       const WindowCopies* copies, const ImDrawList* next) const;
    /// The list drawn last, and whether it was drawn right before the one now drawn.
    struct Before {
        const Previous& list;
        bool adjacent = false;
    };

    /// Draws the spills, those on the picture before only where they do not show already.
    void draw_spills(Picture& picture, Before found, std::vector<SDL_Rect> around, SDL_Renderer* renderer,
                     WindowCopies* copies);
    /// Copies back what the list before had under the held spills that it left, if it left them.
    void uncover_held(const Picture& picture, const Previous& before, SDL_Renderer* renderer,
                      WindowCopies* copies);
    /// What of the picture the list now draws otherwise, where it was painted for the same target, place
    /// and scale: parts apart from one another over all that the triangles not drawn as before may touch.
    /// Else all of the area.
    static std::vector<SDL_Rect> parts_to_paint(const Picture& picture, bool same_target,
                                                const ImDrawData& data, const ImDrawList& list,
                                                const SDL_Rect& area, const std::vector<Command>& commands);
    /// Paints the parts of the picture's area again, on what it showed before. The list begins with an
    /// opaque fill of the area, so what is drawn in a part does not depend on what lay there.
    static bool paint(Picture& picture, const ImDrawData& data, const ImDrawList& list,
                      SDL_Renderer* renderer, const SDL_Rect& area, std::span<const SDL_Rect> parts);
    void let_go_of_unused(int frame);

    StringMap<Picture> pictures_;
    Previous previous_;
    int swept_frame_ = -1;
    GlyphCopies glyphs_;
};

}  // namespace quorvel::imgui_sdl3
