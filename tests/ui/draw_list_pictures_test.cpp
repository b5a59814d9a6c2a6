#include <cstdint>
#include <utility>
#include <vector>

#include <imgui.h>

#include "chrome_fixture.h"
#include "foundation/rect.h"
#include "ui/core/draw_list_pictures.h"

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

// A bar's border and what else it draws across the edge of its fill is drawn afresh around its picture, on
// whatever lies there; what it draws inside the fill is left to the picture.
TEST_F(ListPicturesTest, WhatABarDrawsAroundItsPictureLooksAsItWouldWithout)
{
    settle();  // A frame sets up how the lists draw curves.
    ImDrawList list(ImGui::GetDrawListSharedData());
    list._ResetForNewFrame();
    list.Flags =
        ImDrawListFlags_AntiAliasedLines | ImDrawListFlags_AntiAliasedFill | ImDrawListFlags_AllowVtxOffset;
    list._OwnerName = "##spilling_bar";
    list.PushClipRect({0, 0}, {400, 300});
    list.AddRectFilled({0, 40}, {300, 80}, IM_COL32(200, 210, 220, 255));
    for (float x = 10; x < 290; x += 20)
        list.AddRectFilled({x, 50}, {x + 8, 70}, IM_COL32(20, 20, 120, 255));
    list.AddRect({-2, 38}, {302, 82}, IM_COL32(0, 0, 0, 160), 4.0F, 0, 3.0F);
    list.AddCircleFilled({150, 80}, 9.0F, IM_COL32(200, 30, 30, 200));
    list.AddLine({50, 30}, {120, 60}, IM_COL32(0, 120, 0, 255), 2.0F);
    list.AddRectFilled({100, 55}, {110, 65}, IM_COL32(250, 250, 0, 255));
    list.PopClipRect();
    ImDrawData data;
    data.Valid = true;
    data.DisplaySize = {400, 300};
    data.FramebufferScale = {1, 1};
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

}  // namespace
}  // namespace quorvel::test
