#include "ui/core/imgui_sdl_bridge.h"

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <SDL3/SDL.h>
#include <imgui.h>

#include "ui/core/clipboard_offer.h"

namespace quorvel::imgui_sdl3 {
namespace {

constexpr float kFirstTimeStep = 1.0F / 60;
constexpr float kSliverStep = 1.0F / 10'000;

TextureHandle make_font_texture(SDL_Renderer* renderer)
{
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    const auto size = static_cast<std::size_t>(width * height * kRgbaChannels);
    TextureHandle texture = make_texture(renderer, {{pixels, size}, width, height}, TextureScaling::Smooth);
    // The texture holds all that the chrome draws text from: the atlas's own pixels and the font file from
    // which they were made would only lie in memory.
    if (texture) {
        atlas.ClearTexData();
        atlas.ClearInputData();
    }
    return texture;
}

}  // namespace

void Bridge::Release::operator()(SDL_Cursor* cursor) const
{
    SDL_DestroyCursor(cursor);
}

std::unique_ptr<Bridge> Bridge::start(SDL_Window* window, SDL_Renderer* renderer)
{
    TextureHandle font_texture = window ? make_font_texture(renderer) : nullptr;
    return font_texture ? std::make_unique<Bridge>(*window, std::move(font_texture)) : nullptr;
}

Bridge::Bridge(SDL_Window& window, TextureHandle font_texture)
    : window_(window), font_texture_(std::move(font_texture)),
      arrow_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_DEFAULT)),
      hand_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_POINTER)),
      text_cursor_(SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_TEXT))
{
    ImGuiIO& io = ImGui::GetIO();
    io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors | ImGuiBackendFlags_RendererHasVtxOffset;
    io.BackendPlatformName = "quorvel_sdl3";
    io.BackendRendererName = "quorvel_sdl3_renderer";
    io.ClipboardUserData = this;
    io.GetClipboardTextFn = clipboard_get;
    io.SetClipboardTextFn = [](void*, const char* text) { SDL_SetClipboardText(text); };
    io.Fonts->SetTexID(font_texture_.get());
    io.BackendRendererUserData = &pictures_;
}

Bridge::~Bridge()
{
    ImGuiIO& io = ImGui::GetIO();
    io.BackendFlags = ImGuiBackendFlags_None;
    io.BackendPlatformName = io.BackendRendererName = nullptr;
    io.BackendRendererUserData = nullptr;
    io.ClipboardUserData = nullptr;
    io.GetClipboardTextFn = nullptr;
    io.SetClipboardTextFn = nullptr;
    io.Fonts->SetTexID(nullptr);
}

const char* Bridge::clipboard_get(void* bridge)
{
    std::string& text = static_cast<Bridge*>(bridge)->clipboard_text_;
    text = chrome::read_clipboard_text();
    return text.c_str();
}

void Bridge::new_frame(std::uint64_t clock_ms)
{
    ImGuiIO& io = ImGui::GetIO();
    int width = 0;
    int height = 0;
    SDL_GetWindowSizeInPixels(&window_, &width, &height);
    io.DisplaySize = {static_cast<float>(width), static_cast<float>(height)};

    // The chrome keeps the program's time, so that its tips fall due as the program's clock says, also where
    // a test holds that clock. ImGui needs each frame to take some time, so one within the same millisecond
    // takes a sliver.
    const std::optional<std::uint64_t> before = std::exchange(last_clock_ms_, clock_ms);
    const bool measured = before && clock_ms > *before;
    io.DeltaTime = measured ? static_cast<float>(clock_ms - *before) / 1000
                   : before ? kSliverStep
                            : kFirstTimeStep;

    show_cursor();
}

void Bridge::show_cursor()
{
    const ImGuiMouseCursor shape = ImGui::GetMouseCursor();
    if (shape == ImGuiMouseCursor_None || ImGui::GetIO().MouseDrawCursor) {
        SDL_HideCursor();
        shown_shape_ = -1;
        return;
    }
    SDL_ShowCursor();
    // The program shows its own cursor for the shape that it claimed, which is not taken back from it
    // until the shape changes: each change of cursor is a request that the display must carry out.
    if (std::exchange(shown_shape_, shape) == shape)
        return;
    const Cursor& cursor = shape == ImGuiMouseCursor_TextInput ? text_cursor_
                           : shape == ImGuiMouseCursor_Hand    ? hand_
                                                               : arrow_;
    if (cursor)
        SDL_SetCursor(cursor.get());
}

void render(const ImDrawData& data, SDL_Renderer* renderer, WindowCopies* copies, const PanelGround* ground)
{
    if (data.DisplaySize.x <= 0 || data.DisplaySize.y <= 0)
        return;
    SDL_Rect old_clip{};
    const bool was_clipped = SDL_RenderClipEnabled(renderer) && SDL_GetRenderClipRect(renderer, &old_clip);

    auto* pictures = static_cast<ListPictures*>(ImGui::GetIO().BackendRendererUserData);
    SDL_Rect output{};
    SDL_GetCurrentRenderOutputSize(renderer, &output.w, &output.h);
    // What the lists paint over whole, in the order they are drawn, so that the lists before one draw
    // nothing there.
    std::vector<SDL_Rect> covers;
    std::vector<bool> pictured;
    for (const ImDrawList* list : data.CmdLists) {
        const std::optional<SDL_Rect> cover =
            pictures ? ListPictures::cover(data, *list, renderer) : std::nullopt;
        pictured.push_back(cover.has_value());
        if (cover)
            covers.push_back(*cover);
    }
    std::size_t covered = 0;
    for (std::size_t at = 0; at < pictured.size(); ++at) {
        const ImDrawList* list = data.CmdLists[static_cast<int>(at)];
        covered += pictured[at] ? 1 : 0;
        const ImDrawList* next = at + 1 < pictured.size() ? data.CmdLists[static_cast<int>(at + 1)] : nullptr;
        // Only the first list is drawn on the ground; the others draw on what the lists before them drew.
        if (pictures &&
            pictures->draw(data, *list, renderer, ImGui::GetFrameCount(), copies,
                           {std::span(covers).subspan(covered), next}, at == 0 ? ground : nullptr))
            continue;
        paint_list(data, *list, renderer);
        if (const std::optional<SDL_Rect> area = drawn_area(data, *list, output); area && copies)
            note_drawn(*copies, {area->x, area->y, area->w, area->h});
    }
    SDL_SetRenderClipRect(renderer, was_clipped ? &old_clip : nullptr);
}

}  // namespace quorvel::imgui_sdl3
