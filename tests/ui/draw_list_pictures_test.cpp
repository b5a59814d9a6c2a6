#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <random>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "chrome_fixture.h"
#include "foundation/rect.h"
#include "layout/drawing/window_copies.h"
#include "ui/core/draw_list_pictures.h"
#include "ui/core/imgui_sdl_bridge.h"

namespace quorvel::test {
namespace {

class ListPicturesTest : public ChromeTest {
protected:
    ListPicturesTest()
    {
        for (const std::uint32_t id : {3U, 5U, 9U})
            state.tabs.push_back({.id = id, .label = "A document"});
    }

    static std::vector<Rgba> pixels_of(const SoftwareCanvas& canvas)
    {
        std::vector<Rgba> pixels;
        pixels.reserve(static_cast<std::size_t>(canvas.width() * canvas.height()));
        for (int y = 0; y < canvas.height(); ++y)
            for (int x = 0; x < canvas.width(); ++x)
                pixels.push_back(canvas.pixel(x, y));
        return pixels;
    }

    std::vector<Rgba> painted() { return pixels_of(paint()); }

    std::vector<Rgba> painted_without_pictures()
    {
        ImGuiIO& io = ImGui::GetIO();
        void* const pictures = std::exchange(io.BackendRendererUserData, nullptr);
        std::vector<Rgba> pixels = painted();
        io.BackendRendererUserData = pictures;
        return pixels;
    }

    /// A frame drawn on the canvas as the program draws one after another, keeping the pictures of the frame
    /// before.
    std::vector<Rgba> next_frame_on(const SoftwareCanvas& canvas)
    {
        ui.begin_frame(state);
        ui.prepare_render();
        canvas.clear(SoftwareCanvas::kPaper);
        for (int layer = 0; layer <= static_cast<int>(kLastPanelLayer); ++layer)
            ui.render_embedded_panel(renderer(), static_cast<UiPanelLayer>(layer));
        ui.end_frame(renderer());
        return pixels_of(canvas);
    }

    /// Runs `walk` at each scale from the state as it stands, with a function that draws the next frame.
    template <typename Walk>
    void at_every_scale(Walk walk)
    {
        const UiState start = state;
        for (const float scale : {1.0F, 1.25F, 2.0F}) {
            state = start;
            rescale(scale);
            const SoftwareCanvas& canvas = paint();
            walk(scale, [&] { return next_frame_on(canvas); });
        }
    }

    std::size_t glyphs_kept()
    {
        return static_cast<imgui_sdl3::ListPictures*>(ImGui::GetIO().BackendRendererUserData)
            ->glyphs()
            .size();
    }

    std::size_t pictures_kept() const
    {
        return static_cast<const imgui_sdl3::ListPictures*>(ImGui::GetIO().BackendRendererUserData)->size();
    }
};

/// How many pixels differ; a count says more than a dump of two screens.
int differences(const std::vector<Rgba>& seen, const std::vector<Rgba>& expected)
{
    int differing = 0;
    for (std::size_t at = 0; at < seen.size() && at < expected.size(); ++at)
        differing += seen[at] != expected[at] ? 1 : 0;
    return differing + static_cast<int>(seen.size() > expected.size() ? seen.size() - expected.size()
                                                                      : expected.size() - seen.size());
}

TEST_F(ListPicturesTest, TheBarsLookTheSameFromTheirPicturesAtEveryScale)
{
    for (const float scale : {1.0F, 1.25F, 2.0F}) {
        rescale(scale);
        const std::vector<Rgba> direct = painted_without_pictures();
        EXPECT_EQ(differences(painted(), direct), 0) << "painting the pictures at " << scale;
        EXPECT_GE(pictures_kept(), 3U) << scale;
        EXPECT_EQ(differences(painted(), direct), 0) << "copying the pictures at " << scale;
    }
}

TEST_F(ListPicturesTest, APictureFollowsWhatItsBarNowDraws)
{
    const std::vector<Rgba> before = painted();
    painted();
    move_to(find("tab", {60, 0}, {0, 8}));
    state.tabs[1].label = "Renamed";
    const std::vector<Rgba> direct = painted_without_pictures();
    EXPECT_GT(differences(direct, before), 0);
    EXPECT_EQ(differences(painted(), direct), 0);
}

// As a document is first changed, its address gains a mark before it and its tab's name one in front;
// the bars' pictures are painted again in part, frame after frame, and look as the bars painted whole.
TEST_F(ListPicturesTest, TheBarsPaintedAgainInPartLookAsPaintedWholeAtEveryScale)
{
    struct Change {
        const char* what;
        void (*make)(UiState&);
    };
    constexpr Change kChanges[] = {
        {"the document changed",
         [](UiState& state) {
             state.modified = true;
             state.tabs[0].label = "*A document";
         }},
        {"another address", [](UiState& state) { state.focused_address = "file:/elsewhere"; }},
        {"a tab closed", [](UiState& state) { state.tabs.pop_back(); }},
    };
    state.focused_address = "file:/page";
    at_every_scale([&](float scale, const auto& next_frame) {
        for (const Change& change : kChanges) {
            const std::vector<Rgba> before = next_frame();
            next_frame();
            change.make(state);
            std::vector<Rgba> seen;
            for (int frame = 0; frame < 4; ++frame)
                seen = next_frame();
            const std::vector<Rgba> direct = painted_without_pictures();
            EXPECT_GT(differences(direct, before), 0) << change.what << " at " << scale;
            EXPECT_EQ(differences(seen, direct), 0) << change.what << " at " << scale;
        }
    });
}

// The chrome changed at random, a few widgets at a time: the document marked changed and back, a tab
// renamed, opened or closed, another address, the page taking edits or not, a selection made, a menu
// opened and closed. Each frame, painted again in part on the pictures of the frame before, looks as the
// chrome painted whole.
TEST_F(ListPicturesTest, TheChromeChangedAtRandomLooksAsPaintedWholeFrameAfterFrame)
{
    std::mt19937 random(86);
    state.focused_address = "file:/page";
    at_every_scale([&](float scale, const auto& next_frame) {
        bool menu_open = false;
        for (int step = 0; step < 16; ++step) {
            next_frame();
            next_frame();
            for (int change = 0; change <= static_cast<int>(random() % 3); ++change) {
                switch (random() % 7) {
                case 0:
                    state.modified = !state.modified;
                    state.tabs[0].label = state.modified ? "*A document" : "A document";
                    break;
                case 1:
                    state.tabs[random() % state.tabs.size()].label =
                        std::string("Page ") + std::string(1 + random() % 12, 'x');
                    break;
                case 2:
                    if (state.tabs.size() > 1 && random() % 2 == 0)
                        state.tabs.pop_back();
                    else
                        state.tabs.push_back({.id = 20U + static_cast<std::uint32_t>(step), .label = "New"});
                    break;
                case 3: state.focused_address = "file:/" + std::string(1 + random() % 30, 'a'); break;
                case 4:
                    state.browsing = !state.browsing;
                    state.editable = !state.browsing;
                    break;
                case 5: state.has_selection = !state.has_selection; break;
                default:
                    if (menu_open) {
                        key(SDLK_ESCAPE);
                    } else {
                        click({20 * scale, 10 * scale});
                        EXPECT_GT(ImGui::GetCurrentContext()->OpenPopupStack.Size, 0) << "the File menu";
                    }
                    menu_open = !menu_open;
                    break;
                }
            }
            const std::vector<Rgba> seen = next_frame();
            EXPECT_EQ(differences(seen, painted_without_pictures()), 0) << "step " << step << " at " << scale;
        }
    });
}

/// What the lists of a test are drawn for: a window of 400 by 300 pixels.
ImDrawData window_data()
{
    ImDrawData data;
    data.Valid = true;
    data.DisplaySize = {400, 300};
    data.FramebufferScale = {1, 1};
    return data;
}

/// Starts a list that draws as the chrome's do, within a window of 400 by 300 pixels.
void begin_list(ImDrawList& list, const char* name)
{
    list._ResetForNewFrame();
    list.Flags =
        ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    list._OwnerName = name;
    list.PushClipRect({0, 0}, {400, 300});
}

// A bar's border and what else it draws across the edge of its fill is drawn afresh around its picture, on
// whatever lies there; what it draws inside the fill is left to the picture.
TEST_F(ListPicturesTest, WhatABarDrawsAroundItsPictureLooksAsItWouldWithout)
{
    settle();  // A frame sets up how the lists draw curves.
    ImDrawList list(ImGui::GetDrawListSharedData());
    begin_list(list, "##spilling_bar");
    list.AddRectFilled({0, 40}, {300, 80}, IM_COL32(200, 210, 220, 255));
    for (float x = 10; x < 290; x += 20)
        list.AddRectFilled({x, 50}, {x + 8, 70}, IM_COL32(20, 20, 120, 255));
    list.AddRect({-2, 38}, {302, 82}, IM_COL32(0, 0, 0, 160), 4.0F, 0, 3.0F);
    list.AddCircleFilled({150, 80}, 9.0F, IM_COL32(200, 30, 30, 200));
    list.AddLine({50, 30}, {120, 60}, IM_COL32(0, 120, 0, 255), 2.0F);
    list.AddRectFilled({100, 55}, {110, 65}, IM_COL32(250, 250, 0, 255));
    list.PopClipRect();
    ImDrawData data = window_data();
    data.AddDrawList(&list);

    const SoftwareCanvas canvas(400, 300);
    imgui_sdl3::ListPictures pictures;
    const auto drawn = [&](bool from_picture) {
        canvas.clear({90, 160, 90, 255});
        if (!from_picture || !pictures.draw(data, list, canvas.renderer(), 1))
            imgui_sdl3::paint_list(data, list, canvas.renderer());
        return pixels_of(canvas);
    };
    const std::vector<Rgba> direct = drawn(false);
    EXPECT_EQ(differences(drawn(true), direct), 0) << "painting the picture";
    EXPECT_EQ(pictures.size(), 1U);
    EXPECT_EQ(differences(drawn(true), direct), 0) << "copying the picture";
}

/// A full-width bar between two rows, in its colour, with a few marks on it; with a border, which reaches a
/// little over what lies above and below it.
void make_bar(ImDrawList& list, const char* name, float top, float bottom, ImU32 fill,
              std::optional<ImU32> border)
{
    begin_list(list, name);
    list.AddRectFilled({0, top}, {400, bottom}, fill);
    for (float x = 10; x < 390; x += 40)
        list.AddRectFilled({x, top + 6}, {x + 12, bottom - 6}, IM_COL32(20, 20, 120, 255));
    if (border)
        list.AddRect({-2, top - 2}, {402, bottom + 2}, *border, 4.0F, 0, 3.0F);
    list.PopClipRect();
}

/// How a bar of a field and its buttons stands before and after a change.
struct BarLook {
    const char* what;
    int buttons = 12;
    int lit = -1;  ///< The button under the pointer.
    float field_from = 10;
    int letters = 8;  ///< Of the field's text, drawn as small blocks.
};

void make_field_bar(ImDrawList& list, const BarLook& look)
{
    begin_list(list, "##field_bar");
    list.AddRectFilled({0, 20}, {400, 100}, IM_COL32(230, 228, 222, 255));
    for (int button = 0; button < look.buttons; ++button) {
        const float x = 8.0F + 30.0F * static_cast<float>(button);
        const ImU32 face = button == look.lit ? IM_COL32(250, 250, 250, 255) : IM_COL32(200, 200, 190, 255);
        list.AddRectFilled({x, 26}, {x + 24, 50}, face, 4.0F);
        list.AddRect({x, 26}, {x + 24, 50}, IM_COL32(90, 90, 80, 255), 4.0F);
    }
    if (look.field_from > 10)
        list.AddCircleFilled({10, 72}, 4.0F, IM_COL32(180, 60, 20, 255));
    list.AddRectFilled({look.field_from, 60}, {390, 90}, IM_COL32(247, 242, 242, 255), 6.0F);
    list.AddRect({look.field_from, 60}, {390, 90}, IM_COL32(150, 140, 130, 255), 6.0F, 0, 1.5F);
    for (int letter = 0; letter < look.letters; ++letter) {
        const float x = look.field_from + 8.0F + 7.5F * static_cast<float>(letter);
        list.AddTriangleFilled({x, 84}, {x + 3.25F, 66}, {x + 6.5F, 84}, IM_COL32(30, 30, 30, 255));
    }
    list.PopClipRect();
}

// A bar that changes has its picture painted again only where it draws otherwise, which leaves it as
// painting it whole would: as a button lights up, a mark pushes the field aside, a button goes, the text
// changes, and back.
TEST_F(ListPicturesTest, APicturePaintedAgainInPartLooksAsItWouldPaintedWhole)
{
    settle();
    const BarLook looks[] = {
        {"a bar"},
        {"a button lit", 12, 3},
        {"a mark before the field", 12, 3, 22},
        {"a button gone", 11, 3, 22},
        {"another text", 11, -1, 22, 23},
        {"as it was"},
    };
    const SoftwareCanvas canvas(400, 300);
    imgui_sdl3::ListPictures pictures;
    ImDrawList list(ImGui::GetDrawListSharedData());
    int frame = 0;
    for (const BarLook& look : looks) {
        make_field_bar(list, look);
        ImDrawData data = window_data();
        data.AddDrawList(&list);
        canvas.clear({90, 160, 90, 255});
        imgui_sdl3::paint_list(data, list, canvas.renderer());
        const std::vector<Rgba> direct = pixels_of(canvas);
        canvas.clear({90, 160, 90, 255});
        ASSERT_TRUE(pictures.draw(data, list, canvas.renderer(), ++frame)) << look.what;
        EXPECT_EQ(differences(pixels_of(canvas), direct), 0) << look.what;
    }
}

/// A bar of tabs, as the chrome's tab bar draws it: each tab a rounded face with its name in the chrome's
/// font, within a clip that ends where the tabs do, and a line along the bar's foot beside the tab shown.
void make_tab_bar(ImDrawList& list, std::initializer_list<const char*> names, float clip_right)
{
    begin_list(list, "##tab_bar");
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    list.AddRectFilled({0, 20}, {400, 60}, IM_COL32(222, 226, 220, 255));
    list.PushClipRect({20, 20}, {clip_right, 60});
    float x = 24;
    for (const char* name : names) {
        const float width = ImGui::CalcTextSize(name).x + 16;
        list.AddRectFilled({x, 26}, {x + width, 60}, IM_COL32(200, 220, 200, 255), 4.0F,
                           ImDrawFlags_RoundCornersTop);
        list.AddText({x + 8, 34}, IM_COL32(30, 30, 30, 255), name);
        x += width + 4;
    }
    list.PopClipRect();
    list.AddLine({0, 59}, {400, 59}, IM_COL32(120, 130, 200, 255), 2.0F);
    list.PopTextureID();
    list.PopClipRect();
}

// The clip of a bar's tabs ends where they do: as a tab's name grows by a mark, a tab opens or closes
// between others, or the clip narrows over the last tab, the tabs before it and the line along the bar's
// foot that the change leaves draw as they did, and the rest of the bar is painted again as painting it
// whole would paint it.
TEST_F(ListPicturesTest, ATabBarWhoseClipMovesIsPaintedAgainAsItWouldBeWhole)
{
    settle();  // A frame sets up the chrome's font and how the lists draw curves.
    struct Look {
        const char* what;
        std::initializer_list<const char*> names;
        float clip_right;
    };
    const Look looks[] = {
        {"three tabs", {"notes.md", "a letter.md", "draft.md"}, 300},
        {"the second tab's name marked", {"notes.md", "*a letter.md", "draft.md"}, 306},
        {"the clip cutting the last tab", {"notes.md", "*a letter.md", "draft.md"}, 250},
        {"the clip past it again", {"notes.md", "*a letter.md", "draft.md"}, 390},
        {"a tab opened between", {"notes.md", "new.md", "*a letter.md", "draft.md"}, 390},
        {"the first tab's name marked", {"*notes.md", "new.md", "*a letter.md", "draft.md"}, 390},
        {"the tab between closed", {"*notes.md", "*a letter.md", "draft.md"}, 390},
        {"the mark gone", {"notes.md", "a letter.md", "draft.md"}, 300},
    };
    const SoftwareCanvas& canvas = paint();
    imgui_sdl3::ListPictures pictures;
    ImDrawList list(ImGui::GetDrawListSharedData());
    int frame = 0;
    for (const Look& look : looks) {
        make_tab_bar(list, look.names, look.clip_right);
        ImDrawData data = window_data();
        data.AddDrawList(&list);
        canvas.clear({90, 160, 90, 255});
        imgui_sdl3::paint_list(data, list, renderer());
        const std::vector<Rgba> direct = pixels_of(canvas);
        canvas.clear({90, 160, 90, 255});
        ASSERT_TRUE(pictures.draw(data, list, renderer(), ++frame)) << look.what;
        EXPECT_EQ(differences(pixels_of(canvas), direct), 0) << look.what;
    }
}

// The chrome's fills and soft edges are drawn as the fills they are, blended whatever the renderer's own
// drawing was last set to, so that a bar looks the same after any drawing before it.
TEST_F(ListPicturesTest, ABarLooksTheSameWhateverWasDrawnBeforeIt)
{
    settle();
    ImDrawList list(ImGui::GetDrawListSharedData());
    make_tab_bar(list, {"notes.md", "a letter.md"}, 390);
    ImDrawData data = window_data();
    data.AddDrawList(&list);
    const SoftwareCanvas& canvas = paint();
    const auto drawn_after = [&](SDL_BlendMode blending) {
        canvas.clear({90, 160, 90, 255});
        SDL_SetRenderDrawBlendMode(renderer(), blending);
        imgui_sdl3::paint_list(data, list, renderer());
        return pixels_of(canvas);
    };
    const std::vector<Rgba> blended = drawn_after(SDL_BLENDMODE_BLEND);
    EXPECT_EQ(differences(drawn_after(SDL_BLENDMODE_NONE), blended), 0);
    SDL_BlendMode left = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer(), &left);
    EXPECT_EQ(left, SDL_BLENDMODE_NONE) << "the renderer's own drawing is left as it was";
}

// A fill covers what lies under it where it is opaque, and lets it show through where it is not.
TEST_F(ListPicturesTest, AFillCoversWhatLiesUnderItAsItsAlphaSays)
{
    settle();
    ImDrawList list(ImGui::GetDrawListSharedData());
    begin_list(list, "##fills");
    list.PushTextureID(ImGui::GetIO().Fonts->TexID);
    list.AddRectFilled({0, 0}, {400, 100}, IM_COL32(0, 0, 200, 255));
    list.AddRectFilled({20, 20}, {180, 80}, IM_COL32(200, 0, 0, 255), 6.0F);
    list.AddRectFilled({220, 20}, {380, 80}, IM_COL32(200, 0, 0, 128), 6.0F);
    list.PopTextureID();
    list.PopClipRect();
    ImDrawData data = window_data();
    data.AddDrawList(&list);
    const SoftwareCanvas& canvas = paint();
    canvas.clear();
    imgui_sdl3::paint_list(data, list, renderer());
    EXPECT_EQ(canvas.pixel(100, 50), Rgba(200, 0, 0));
    const Rgba blended = canvas.pixel(300, 50);
    EXPECT_NEAR(blended.r, 100, 2);
    EXPECT_NEAR(blended.b, 100, 2);
}

/// The list, each of its triangles named from its second corner on: the same triangles, which no longer
/// fan out from a shared first corner.
std::vector<ImDrawIdx> turned_triangles(const ImDrawList& list)
{
    std::vector<ImDrawIdx> turned(list.IdxBuffer.begin(), list.IdxBuffer.end());
    for (std::size_t at = 0; at + 3 <= turned.size(); at += 3)
        std::rotate(turned.begin() + static_cast<std::ptrdiff_t>(at),
                    turned.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                    turned.begin() + static_cast<std::ptrdiff_t>(at) + 3);
    return turned;
}

// Rounded frames, discs and polygons of one opaque colour, at any place, size, rounding and scale, under
// clips that cut them, among what is drawn over and under them, look as their triangles drawn one by one.
TEST_F(ListPicturesTest, AFilledShapeLooksAsItsTrianglesDrawnOneByOne)
{
    settle();
    std::mt19937 random(86);
    const auto between = [&](float low, float high) {
        return low + (high - low) * std::uniform_real_distribution<float>(0, 1)(random);
    };
    const auto quarter = [&](float low, float high) { return std::round(between(low, high) * 4) / 4; };
    const auto opaque = [&] { return IM_COL32(random() % 256, random() % 256, random() % 256, 255); };
    const SoftwareCanvas canvas(400, 300);
    ImDrawList list(ImGui::GetDrawListSharedData());
    for (int round = 0; round < 60; ++round) {
        begin_list(list, "##shapes");
        list.PushTextureID(ImGui::GetIO().Fonts->TexID);
        list.AddRectFilled({0, 0}, {400, 300}, IM_COL32(240, 240, 236, 255));
        for (int shape = 0; shape < 6; ++shape) {
            const ImVec2 from{quarter(-20, 300), quarter(-10, 260)};
            const ImVec2 to{from.x + quarter(3, 390), from.y + quarter(3, 70)};
            const bool clipped = random() % 3 == 0;
            if (clipped)
                list.PushClipRect({quarter(0, 200), quarter(0, 150)}, {quarter(200, 400), quarter(150, 300)});
            switch (random() % 4) {
            case 0:
            case 1: list.AddRectFilled(from, to, opaque(), quarter(0, 24)); break;
            case 2: list.AddCircleFilled(from, quarter(2, 60), opaque()); break;
            default: {
                // An arrow's head and shaft, whose notches a fill of its box would cover.
                const float middle = (from.x + to.x) / 2;
                const float third = (to.y - from.y) / 3;
                const ImVec2 points[] = {{from.x, from.y + third}, {middle, from.y + third},
                                         {middle, from.y},         {to.x, (from.y + to.y) / 2},
                                         {middle, to.y},           {middle, to.y - third},
                                         {from.x, to.y - third}};
                list.AddConvexPolyFilled(points, 7, opaque());
                break;
            }
            }
            if (random() % 2 == 0)
                list.AddRect(from, to, IM_COL32(60, 60, 60, random() % 256), quarter(0, 12), 0,
                             quarter(1, 3));
            if (random() % 3 == 0)
                list.AddRectFilled({from.x + 5, from.y + 2}, {from.x + 60, from.y + 20},
                                   IM_COL32(200, 20, 20, random() % 256));
            if (clipped)
                list.PopClipRect();
        }
        list.PopTextureID();
        list.PopClipRect();
        ImDrawData data = window_data();
        const float scale = std::array{1.0F, 1.25F, 2.0F}[static_cast<std::size_t>(round % 3)];
        data.FramebufferScale = {scale, scale};
        data.AddDrawList(&list);

        canvas.clear();
        imgui_sdl3::paint_list(data, list, canvas.renderer());
        const std::vector<Rgba> painted = pixels_of(canvas);
        const std::vector<ImDrawIdx> fanned(list.IdxBuffer.begin(), list.IdxBuffer.end());
        const std::vector<ImDrawIdx> turned = turned_triangles(list);
        std::ranges::copy(turned, list.IdxBuffer.begin());
        canvas.clear();
        imgui_sdl3::paint_list(data, list, canvas.renderer());
        std::ranges::copy(fanned, list.IdxBuffer.begin());
        EXPECT_EQ(differences(painted, pixels_of(canvas)), 0) << "round " << round << " at " << scale;
    }
}

// What a bar draws on the bar drawn right before it is left in the window while both stay as they are, and
// drawn again over that bar's picture when either changes or anything else draws there.
TEST_F(ListPicturesTest, WhatABarDrawsOnTheBarBeforeLooksAsItWouldWithoutFrameAfterFrame)
{
    settle();
    ImDrawList ground(ImGui::GetDrawListSharedData());
    ImDrawList upper(ImGui::GetDrawListSharedData());
    ImDrawList lower(ImGui::GetDrawListSharedData());
    make_bar(ground, "##ground", 80, 300, IM_COL32(90, 160, 90, 255), std::nullopt);
    make_bar(upper, "##upper", 0, 40, IM_COL32(200, 210, 220, 255), std::nullopt);
    make_bar(lower, "##lower", 40, 80, IM_COL32(230, 220, 200, 255), IM_COL32(0, 0, 0, 160));
    // A list drawn as it is, with no picture, such as a menu.
    ImDrawList loose(ImGui::GetDrawListSharedData());
    loose._ResetForNewFrame();
    loose._OwnerName = "##loose";
    loose.PushClipRect({0, 0}, {400, 300});
    loose.AddRectFilled({250, 20}, {300, 60}, IM_COL32(200, 30, 30, 140));
    loose.PopClipRect();
    ImDrawData data = window_data();
    const auto draw_lists = [&](std::initializer_list<ImDrawList*> lists) {
        data.CmdLists.clear();
        data.CmdListsCount = 0;
        for (ImDrawList* list : lists)
            data.AddDrawList(list);
    };
    draw_lists({&ground, &upper, &lower});

    const SoftwareCanvas window(400, 300);
    const SoftwareCanvas direct(400, 300);
    // The lists have no texture, so they blend as the renderer's own drawing does.
    for (const SoftwareCanvas* canvas : {&window, &direct})
        SDL_SetRenderDrawBlendMode(canvas->renderer(), SDL_BLENDMODE_BLEND);
    WindowCopies copies;
    // Something else drawn over the window after the bars, as a tip is.
    std::optional<SDL_FRect> tip;
    const auto frame = [&](const char* what) {
        begin_copies(copies, true, 400, 300);
        imgui_sdl3::render(data, window.renderer(), &copies);
        direct.clear();
        for (const ImDrawList* list : data.CmdLists)
            imgui_sdl3::paint_list(data, *list, direct.renderer());
        for (const SoftwareCanvas* canvas : {&window, &direct}) {
            if (!tip)
                continue;
            SDL_SetRenderClipRect(canvas->renderer(), nullptr);
            SDL_SetRenderDrawColor(canvas->renderer(), 250, 250, 0, 128);
            SDL_RenderFillRect(canvas->renderer(), &*tip);
        }
        if (tip)
            note_drawn(copies, {static_cast<int>(tip->x), static_cast<int>(tip->y), static_cast<int>(tip->w),
                                static_cast<int>(tip->h)});
        EXPECT_EQ(differences(pixels_of(window), pixels_of(direct)), 0) << what;
    };
    frame("painting the pictures");
    frame("copying them");
    frame("leaving them");
    tip = SDL_FRect{100, 30, 100, 20};
    frame("with a tip over the edge");
    tip.reset();
    frame("after the tip");
    frame("leaving them after the tip");
    draw_lists({&ground, &upper, &loose, &lower});
    frame("with a list between them");
    frame("leaving them with a list between");
    draw_lists({&ground, &upper, &lower});
    frame("without the list between");
    frame("leaving them without the list between");
    make_bar(lower, "##lower", 40, 80, IM_COL32(230, 220, 200, 255), IM_COL32(120, 0, 0, 200));
    frame("with a new border");
    frame("leaving the new border");
    make_bar(upper, "##upper", 0, 40, IM_COL32(180, 200, 240, 255), std::nullopt);
    frame("with a new bar under the border");
    frame("leaving the border on the new bar");
    make_bar(lower, "##lower", 40, 80, IM_COL32(230, 220, 200, 255), std::nullopt);
    frame("without the border");
}

// The window is not cleared where the chrome says that it paints over all there is, so nothing drawn there
// before it may show through.
TEST_F(ListPicturesTest, NothingUnderWhatTheBarsCoverShowsThrough)
{
    for (const float scale : {1.0F, 1.25F}) {
        rescale(scale);
        settle();
        const std::vector<Rect> cover = ui.opaque_cover(renderer(), UiPanelLayer::Main);
        EXPECT_GE(cover.size(), 3U) << scale;
        const auto covered_pixels = [&](Rgba under) {
            const SoftwareCanvas& canvas = paint(under);
            std::vector<Rgba> pixels;
            for (const Rect& area : cover)
                for (int y = area.y; y < area.bottom(); ++y)
                    for (int x = area.x; x < area.right(); ++x)
                        pixels.push_back(canvas.pixel(x, y));
            return pixels;
        };
        const std::vector<Rgba> on_paper = covered_pixels(SoftwareCanvas::kPaper);
        EXPECT_EQ(differences(covered_pixels({255, 0, 255, 255}), on_paper), 0) << scale;
        EXPECT_EQ(differences(covered_pixels({0, 128, 0, 255}), on_paper), 0) << scale;
    }
    ImGuiIO& io = ImGui::GetIO();
    void* const pictures = std::exchange(io.BackendRendererUserData, nullptr);
    EXPECT_TRUE(ui.opaque_cover(renderer(), UiPanelLayer::Main).empty()) << "without pictures";
    io.BackendRendererUserData = pictures;
}

// The chrome's glyphs, which the software renderer shrinks from the atlas, are copied from each glyph's own
// texture once shrunk: a filtered bookmarks list of wrapped folders looks as the renderer draws it whole,
// frame after frame, at every scale, with its rows cut by the list's edge and the glyphs in a few colours.
TEST_F(ListPicturesTest, TheGlyphsCopiedShrunkLookAsTheRendererShrinksThem)
{
    state.show_bookmarks_panel = true;
    state.bookmarks_panel_rect = {3, 117, 397, 621};
    std::string folder = "Shelf 1";
    for (int level = 2; level <= 12; ++level)
        folder += "/Shelf " + std::to_string(level * 37);
    std::vector<Bookmark> bookmarks;
    for (int page = 0; page < 60; ++page)
        bookmarks.push_back({.address = "https://example.org/page/" + std::to_string(page),
                             .title = page % 3 == 0 ? "" : "Page " + std::to_string(page),
                             .quote = page % 4 == 0 ? "a quoted passage" : "",
                             .folder = folder});
    state.bookmarks = bookmarks;
    const std::vector<std::string> folders = {folder};
    state.bookmark_folders = folders;
    ++state.bookmark_generation;
    const Rect& panel = state.bookmarks_panel_rect;
    const auto settled = [&] {
        settle();
        for (int frame = 0; ui.settling() && frame < 1000; ++frame)
            settle();
    };
    for (const float scale : {1.0F, 1.25F, 2.0F}) {
        rescale(scale);
        settled();
        for (int y = panel.y + 4; y < panel.y + 120 && !ImGui::GetIO().WantTextInput; y += 4) {
            click({static_cast<float>(panel.x + panel.w - 30), static_cast<float>(y)});
            settle();
        }
        ASSERT_TRUE(ImGui::GetIO().WantTextInput) << "the filter took no keys at " << scale;
        type("page/");
        settled();
        const std::vector<Rgba> whole = painted_without_pictures();
        EXPECT_EQ(differences(painted(), whole), 0) << "shrinking the glyphs at " << scale;
        EXPECT_GT(glyphs_kept(), 20U) << scale;
        EXPECT_EQ(differences(painted(), whole), 0) << "copying the glyphs at " << scale;
        type("1");
        settled();
        EXPECT_EQ(differences(painted(), painted_without_pictures()), 0) << "filtered further at " << scale;
        key(SDLK_ESCAPE);
    }
}

/// Bookmarks enough to fill a panel: a few at the top level, and many in a folder deep enough that its
/// path wraps under each row that the filter lists.
void fill_bookmarks(UiState& state, std::vector<Bookmark>& bookmarks, std::vector<std::string>& folders)
{
    std::string folder = "Shelf 1";
    for (int level = 2; level <= 12; ++level)
        folder += "/Shelf " + std::to_string(level * 37);
    folders = {"Shelf 1", folder};
    for (int page = 0; page < 80; ++page)
        bookmarks.push_back({.address = "https://example.org/page/" + std::to_string(page),
                             .title = page % 3 == 0 ? "" : "Page " + std::to_string(page),
                             .quote = page % 4 == 0 ? "a quoted passage" : "",
                             .folder = page < 12 ? "" : folder});
    state.bookmarks = bookmarks;
    state.bookmark_folders = folders;
    ++state.bookmark_generation;
}

/// The window of the panel's list below its buttons and filter.
const ImGuiWindow* panel_list_window()
{
    for (const ImGuiWindow* window : ImGui::GetCurrentContext()->Windows)
        if (std::string_view(window->Name).starts_with("##bookmarks_panel_body/"))
            return window;
    return nullptr;
}

// A panel is drawn from a picture of itself on the paper that its window paints under it. Frame after frame,
// as its filter is typed into, its cursor blinks, the pointer passes over its buttons and rows, its list
// scrolls and a folder is picked, it looks as the renderer draws it whole on that paper, at every scale, and
// also where the paper ends inside it, cutting its buttons and rows.
TEST_F(ListPicturesTest, APanelDrawnOnItsPaperLooksAsItDoesDrawnWhole)
{
    constexpr Rgba kPaper{246, 244, 236, 255};
    state.show_bookmarks_panel = true;
    state.bookmarks_panel_rect = {3, 117, 397, 621};
    std::vector<Bookmark> bookmarks;
    std::vector<std::string> folders;
    fill_bookmarks(state, bookmarks, folders);
    const Rect& panel = state.bookmarks_panel_rect;
    const SoftwareCanvas& canvas = paint(kPaper);
    // Read anew wherever it is used, as each scale starts the chrome, and its state, again.
    const auto io = []() -> ImGuiIO& { return ImGui::GetIO(); };
    const auto layer_pixels = [&](const PanelGround* ground) {
        canvas.clear(kPaper);
        ui.render_embedded_panel(renderer(), UiPanelLayer::Bookmarks, nullptr, ground);
        return canvas.words();
    };
    int compared = 0;
    // One frame, as the program draws it, compared with the same frame drawn whole without any picture.
    const auto frame_matches = [&](const PanelGround& ground, const std::string& what) {
        ui.begin_frame(state);
        ui.prepare_render();
        const std::vector<std::uint32_t> shown = layer_pixels(&ground);
        const bool pictured = static_cast<imgui_sdl3::ListPictures*>(io().BackendRendererUserData)
                                  ->holds("##bookmarks_panel_body");
        void* const pictures = std::exchange(io().BackendRendererUserData, nullptr);
        const std::vector<std::uint32_t> whole = layer_pixels(nullptr);
        io().BackendRendererUserData = pictures;
        ui.end_frame(renderer());
        ++compared;
        EXPECT_TRUE(pictured) << what;
        EXPECT_EQ(std::ranges::count_if(std::views::iota(std::size_t{0}, shown.size()),
                                        [&](std::size_t at) { return shown[at] != whole[at]; }),
                  0)
            << what;
    };
    const auto key_event = [&](ImGuiKey key) {
        io().AddKeyEvent(key, true);
        io().AddKeyEvent(key, false);
    };
    const auto at_list = [&](float across, int rows) {
        const ImGuiWindow* list = panel_list_window();
        EXPECT_NE(list, nullptr);
        const float line = ImGui::GetTextLineHeightWithSpacing();
        io().AddMousePosEvent(list ? list->Pos.x + across : 0, list ? list->Pos.y + line * (0.5F + rows) : 0);
    };
    struct Step {
        std::string what;
        std::function<void()> queue;
    };
    const std::vector<Step> steps = {
        {"nothing changed", [] {}},
        {"a letter", [&] { io().AddInputCharacter('p'); }},
        {"more letters", [&] { io().AddInputCharactersUTF8("age/1"); }},
        {"the cursor hidden", [] { ImGui::GetCurrentContext()->InputTextState.CursorAnim = 1.0F; }},
        {"the cursor shown", [] { ImGui::GetCurrentContext()->InputTextState.CursorAnim = 0.0F; }},
        {"a letter taken back", [&] { key_event(ImGuiKey_Backspace); }},
        {"the pointer on the first button",
         [&] { io().AddMousePosEvent(static_cast<float>(panel.x + 24), static_cast<float>(panel.y + 14)); }},
        {"the pointer on the second",
         [&] { io().AddMousePosEvent(static_cast<float>(panel.x + 150), static_cast<float>(panel.y + 14)); }},
        {"the pointer along the rows", [&] { at_list(60, 3); }},
        {"the list scrolled", [&] { io().AddMouseWheelEvent(0, -2); }},
        {"the list scrolled back", [&] { io().AddMouseWheelEvent(0, 1); }},
        {"the filter emptied",
         [&] {
             for (int letter = 0; letter < 5; ++letter)
                 key_event(ImGuiKey_Backspace);
         }},
        {"the pointer off the panel", [&] { io().AddMousePosEvent(900, 50); }},
    };
    const auto click_folder = [&] {
        at_list(40, 0);
        io().AddMouseButtonEvent(ImGuiMouseButton_Left, true);
        io().AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    };
    const std::vector<Step> picking = {
        {"a folder picked", click_folder},
        {"the pointer off the panel", [&] { io().AddMousePosEvent(900, 50); }},
        {"the folder clicked again, back to the top level", click_folder},
    };
    const auto walk = [&](const PanelGround& ground, std::span<const Step> walked, const std::string& where) {
        for (const Step& step : walked) {
            step.queue();
            // ImGui takes in a key's press and its release in frames of their own.
            for (int frame = 0; frame < 2 || !ImGui::GetCurrentContext()->InputEventsQueue.empty(); ++frame)
                frame_matches(ground, step.what + where + ", frame " + std::to_string(frame));
        }
    };
    for (const float scale : {1.0F, 1.25F, 2.0F}) {
        rescale(scale);
        paint(kPaper);
        for (int y = panel.y + 4; y < panel.y + 120 && !io().WantTextInput; y += 4) {
            click({static_cast<float>(panel.x + panel.w - 30), static_cast<float>(y)});
            settle();
        }
        ASSERT_TRUE(io().WantTextInput) << "the filter took no keys at " << scale;
        const std::string at = " at " + std::to_string(scale);
        walk({panel, kPaper}, steps, at);
        // The paper ends inside the panel, across its buttons, its field and its rows.
        const PanelGround cut{{panel.x + 17, panel.y + 9, panel.w - 61, panel.h - 240}, kPaper};
        walk(cut, steps, at + ", the paper cut");
        walk(cut, picking, at + ", the paper cut");
        key(SDLK_ESCAPE);
    }
    EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace quorvel::test
