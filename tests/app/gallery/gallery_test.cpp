/*
 * Drives a page's picture gallery through key presses, direct calls and run frames, then checks
 * the pane's address, its gallery state or its laid-out images. Most gallery tests write real BMP
 * files into the fixture's directory first, open a page that names them, and switch to the grid by
 * keyboard; one picture is then opened by index or by a click at its card's place. Later tests
 * cover loading: a failure that is kept until a reload, decoding cut short by a quit event, remote
 * sources that no client serves, and the order of the load queue.
 */
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include <SDL3/SDL.h>
#include <fmt/format.h>

#include "app/app_fixture.h"
#include "app/drawing/pane_drawing.h"
#include "app/gallery/collection_blocks.h"
#include "app/gallery/gallery_drawing.h"
#include "app/gallery/gallery_view.h"
#include "app/gallery/image_loading.h"
#include "app/hypertext/view_address.h"
#include "app/views/view_slots.h"
#include "typeset/images/image_decoding.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {
namespace {

class Gallery : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    /// A page of three pictures of the given size, then its gallery's grid.
    void start_gallery(int width = 480, int height = 270)
    {
        // The files must exist before the page opens, since a picture that fails to load is not
        // looked for again on later frames.
        for (const char* name : {"dawn.bmp", "noon.bmp", "dusk.bmp"})
            save_picture(dirs.path() + "/" + name, width, height);
        start_with("# Pictures\n\n![Dawn](dawn.bmp)\n\nText.\n\n![Noon](noon.bmp)\n\n![](dusk.bmp)\n",
                   "pics.md");
        press(SDLK_I, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_ALT));
        run_frames(2);
    }

    // Returns void because ASSERT_TRUE needs it; a failed save ends only this helper, and the
    // calling test runs on.
    static void save_picture(const std::string& path, int width, int height)
    {
        const SurfaceHandle surface(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_RGBA32));
        SDL_FillSurfaceRect(surface.get(), nullptr, 0xff3366cc);
        ASSERT_TRUE(SDL_SaveBMP(surface.get(), path.c_str()));
    }

    std::string address() { return pane_address(app(), pane()); }
};

TEST_F(Gallery, GoesFromThePageToTheGridToOnePictureAndBack)
{
    start_gallery();
    ASSERT_NE(pane_gallery(pane()), nullptr);
    EXPECT_FALSE(pane_image_view(pane()));
    EXPECT_TRUE(address().ends_with("pics.md//gallery")) << address();
    ASSERT_EQ(pane().gallery.items.size(), 3u);

    // Indexes count from 0 while addresses count from 1, so index 1 shows as item:2.
    open_gallery_item(app(), app().focus, {}, 1);
    run_frames();
    ASSERT_TRUE(pane_image_view(pane()));
    EXPECT_TRUE(address().ends_with("//gallery//item:2")) << address();

    press(SDLK_G);
    EXPECT_FALSE(pane_image_view(pane()));
    // Back in the grid the picture just left is a fragment, #item:2, instead of the path part
    // //item:2 that a single open picture has.
    EXPECT_TRUE(address().ends_with("//gallery#item:2")) << address();

    press(SDLK_ESCAPE);
    EXPECT_EQ(pane_gallery(pane()), nullptr);
    EXPECT_TRUE(address().ends_with("pics.md")) << address();
}

TEST_F(Gallery, StepsWrapButHomeAndEndDoNot)
{
    start_gallery();
    // Starts on the last of three pictures, so one step right must wrap from 2 to 0 and one step
    // left from 0 back to 2.
    open_gallery_item(app(), app().focus, {}, 2);
    run_frames();
    press(SDLK_RIGHT);
    EXPECT_EQ(pane().gallery.current, 0);
    EXPECT_TRUE(address().ends_with("item:1")) << address();
    press(SDLK_LEFT);
    EXPECT_EQ(pane().gallery.current, 2);
    press(SDLK_HOME);
    EXPECT_EQ(pane().gallery.current, 0);
    press(SDLK_HOME);
    EXPECT_EQ(pane().gallery.current, 0);
    press(SDLK_END);
    EXPECT_EQ(pane().gallery.current, 2);
}

TEST_F(Gallery, ZoomsAboutThePointAndNeverPansAFittedPicture)
{
    start_gallery(2000, 1500);
    open_gallery_item(app(), app().focus, {}, 0);
    run_frames();
    draw_panes(app());
    const int view = app().focus;
    // A zoom of 0 stands for the fitted state, not for a scale; in it gallery_pan refuses and
    // returns false.
    GalleryView& gallery = pane().gallery;
    EXPECT_FALSE(gallery_pan(app(), view, 10, 10));

    press(SDLK_1);
    EXPECT_FLOAT_EQ(gallery.zoom, 1);
    EXPECT_EQ(gallery.pan_x, 0);
    EXPECT_TRUE(gallery_pan(app(), view, -1e6f, 0));
    // The picture is 2000 pixels wide, so -1000 is half its width at zoom 1; the request of a
    // million pixels has to be cut to less than that.
    EXPECT_GT(gallery.pan_x, -1000);  // held at the picture's edge
    EXPECT_LT(gallery.pan_x, 0);

    // Forty presses are enough to get from 1 to 64 if each multiplies by about 1.11 or more; the
    // zoom must then stop at exactly 64.
    for (int i = 0; i < 40; ++i)
        press(SDLK_EQUALS);
    EXPECT_FLOAT_EQ(gallery.zoom, 64);
    press(SDLK_0);
    EXPECT_EQ(gallery.zoom, 0);
    gallery_zoom(app(), view, 0.8f, 500, 400);
    EXPECT_EQ(gallery.zoom, 0);  // at or below the fit it stays fitted
}

TEST_F(Gallery, ASmallPictureStaysAtItsSizeAndTheOneKeyChangesNothing)
{
    start_gallery(50, 40);
    open_gallery_item(app(), app().focus, {}, 0);
    run_frames();
    draw_panes(app());
    press(SDLK_1);
    // The fitted picture is already at its own size, so the key leaves the zoom at 0 instead of
    // setting 1.
    EXPECT_EQ(pane().gallery.zoom, 0);
    gallery_zoom(app(), app().focus, 1.25f, 0, 0);
    // Zooming in from the fitted state starts from the scale shown, here 1, which gives 1 * 1.25.
    EXPECT_FLOAT_EQ(pane().gallery.zoom, 1.25f);
}

TEST_F(Gallery, ACardClickOpensItsPicture)
{
    start_gallery();
    draw_panes(app());
    const PositionedImage& card = pane().layout.images.at(2);
    // Card positions are in layout coordinates, so the scroll is taken off y to get the point in
    // the view.
    EXPECT_TRUE(click_collection_card(app(), app().focus, card.x + card.w / 2,
                                      card.y + card.h / 2 - pane().scroll_y));
    run_frames();
    EXPECT_TRUE(address().ends_with("//gallery//item:3")) << address();
    EXPECT_FALSE(click_collection_card(app(), app().focus, -50, -50));
}

// A card whose picture is wrapped in a link opens the link's target, not the gallery item, and the
// relative target resolves against the page's own folder.
TEST_F(Gallery, ACardLinkIsFollowedFromBesideTheDocument)
{
    save_picture(dirs.path() + "/dawn.bmp", 60, 40);
    dirs.write("other.md", "# The other page\n");
    start_with(":::collection\n[![Dawn](dawn.bmp)](other.md)\n:::\n", "cards.md");
    draw_panes(app());
    ASSERT_FALSE(pane().layout.images.empty());
    const PositionedImage& card = pane().layout.images.front();
    EXPECT_TRUE(click_collection_card(app(), app().focus, card.x + card.w / 2,
                                      card.y + card.h / 2 - pane().scroll_y));
    run_frames();
    EXPECT_TRUE(address().ends_with(dirs.path() + "/other.md")) << address();
}

TEST_F(Gallery, CollectionCommandsNeedACollection)
{
    start_with("Just text.\n");
    collection_command(app(), "grid");
    EXPECT_TRUE(app().collection_views.empty());
}

TEST(GalleryFiles, NameIsTheLastPartOfThePath)
{
    struct Case {
        const char* address;
        const char* name;
    };
    // Covers a query and fragment cut off, a trailing slash that leaves no name, backslashes as
    // separators, and an empty address.
    for (const Case& c : {Case{"images/cat.png?x=1#top", "cat.png"}, Case{"https://example.org/a/", ""},
                          Case{"C:\\pictures\\dog.jpg", "dog.jpg"}, Case{"", ""}})
        EXPECT_EQ(file_name_of(c.address), c.name) << c.address;
}

TEST_F(Gallery, APictureThatWasMissingComesWithAReloadOfItsPage)
{
    start_with("# Figure\n\n![Late](late.bmp)\n", "late.md");
    run_frames(2);
    // Gives the first picture's laid-out size, or a pair of zeros when the layout holds no image,
    // so it can be called at any stage.
    const auto box = [&] {
        const std::vector<PositionedImage>& images = pane().layout.images;
        return images.empty() ? std::pair{0.0, 0.0} : std::pair{images[0].w, images[0].h};
    };
    const auto missing = box();
    save_picture(dirs.path() + "/late.bmp", 50, 40);
    run_frames(2);
    EXPECT_EQ(box(), missing);  // the failure is kept, not looked into on every frame

    // The reload drops the kept failure, and the box takes the file's real size of 50 by 40.
    press(SDLK_F5);
    run_frames(2);
    EXPECT_EQ(box(), (std::pair{50.0, 40.0}));
}

/// A decoder that takes a tenth of a second of the test's own clock for each picture, and on its first asks
/// the program to end, as a person who closes the window while a grid of thumbnails is being made does.
struct SlowDecoding {
    static constexpr std::int64_t kDecodeMs = 100;
    static inline std::int64_t clock_ms = 0;
    // Negative until the quit event has been pushed, which makes decode push it once only.
    static inline std::int64_t end_asked_ms = -1;

    static void decode(const std::string&)
    {
        if (end_asked_ms < 0) {
            SDL_Event quit{SDL_EVENT_QUIT};
            SDL_PushEvent(&quit);
            // Noted before the clock moves on, so the time measured from here includes the first
            // picture's own 100 ms.
            end_asked_ms = clock_ms;
        }
        clock_ms += kDecodeMs;
    }

    SlowDecoding()
    {
        // The counters are static, since decode is called without an object, and would otherwise
        // carry over from an earlier instance.
        clock_ms = 0;
        end_asked_ms = -1;
        watch_decoding(decode);
    }
    ~SlowDecoding() { watch_decoding(nullptr); }
    // A copy's destructor would remove the watcher while the first object still relied on it.
    SlowDecoding(const SlowDecoding&) = delete;
    SlowDecoding& operator=(const SlowDecoding&) = delete;
};

TEST_F(Gallery, AnEndAskedForWhileThumbnailsAreMadeDecodesNoMoreOfThem)
{
    std::string page = "# Pictures\n\n";
    for (int i = 0; i < 16; ++i) {
        const std::string name = fmt::format("picture-{}.bmp", i);
        save_picture(dirs.path() + "/" + name, 300, 200);
        page += fmt::format("![]({})\n\n", name);
    }
    start_with(page, "pics.md");
    // Installed after the page is opened, so that only decoding from here on is counted.
    const SlowDecoding slow;
    press(SDLK_I, static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_ALT));
    run_frames(2);
    // Without this check the test would pass when nothing was decoded: 0 - (-1) is 1, well under
    // the limit.
    ASSERT_GE(SlowDecoding::end_asked_ms, 0) << "no thumbnail was decoded";
    EXPECT_FALSE(app().running);
    // Allows three decodes of 100 ms, counting the one that asked for the end; all sixteen would
    // take 1600.
    EXPECT_LE(SlowDecoding::clock_ms - SlowDecoding::end_asked_ms, 300);
}

class RemotePictures : public AppFixture {
protected:
    /// Runs frames until the picture has failed.
    std::string failure_of(const std::string& source)
    {
        if (!run_frames_until([&] { return !app().images.get(source, "")->pending; }))
            return "still pending";
        return app().images.get(source, "")->error;
    }
};

TEST_F(RemotePictures, FailWithTheReasonThatNoClientServesThem)
{
    start_with("![a](https://example.org/a.png)\n\n![b](gopher://example.org/I/b.png)\n");
    EXPECT_EQ(failure_of("https://example.org/a.png"), "built without HTTPS support");
    EXPECT_EQ(failure_of("gopher://example.org/I/b.png"), "no client for this scheme");
    EXPECT_EQ(image_load_state(app(), "https://example.org/a.png"), ImageLoadState{});
}

TEST(ImageQueue, WantedSourcesComeFirstInTheOrderFirstWanted)
{
    std::deque<std::string> queue{"X", "A", "Y", "B"};
    // B is wanted twice but moves once, "gone" is not queued and is not added, and the unwanted X
    // and Y keep their order behind.
    bring_wanted_forward(queue, {"B", "A", "B", "gone"});
    EXPECT_EQ(queue, (std::deque<std::string>{"B", "A", "X", "Y"}));
}

}  // namespace
}  // namespace quorvel::app
