#include <cstdint>
#include <utility>
#include <vector>

#include <imgui.h>

#include "chrome_fixture.h"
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

}  // namespace
}  // namespace quorvel::test
