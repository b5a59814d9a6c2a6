#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <sys/stat.h>

#include "foundation/files.h"
#include "foundation/threads.h"
#include "support/hanging_files.h"
#include "support/scoped_user_dirs.h"
#include "support/software_canvas.h"
#include "typeset/images/image_cache.h"
#include "typeset/images/image_decoding.h"
#include "typeset/images/remote_images.h"
#include "typeset/images/thumbnails.h"

namespace quorvel {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::IsEmpty;

const std::string kRemote = "https://example.org/a.bmp";

std::string little_endian(std::initializer_list<std::int64_t> words)
{
    std::string bytes;
    for (const std::int64_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(word >> shift);
    return bytes;
}

/// The headers of a BMP of 24 bits a pixel.
std::string bmp_header(int width, int height)
{
    return "BM" + little_endian({0, 0, 54, 40, width, height, 24 << 16 | 1, 0, 0, 0, 0, 0, 0});
}

/// A BMP whose columns are red and black in turn. Its width must be a multiple of four.
std::string striped_bmp(int width, int height)
{
    std::string bytes = bmp_header(width, height);
    for (int i = 0; i < width * height / 2; ++i)
        bytes += "\0\0\xFF\0\0\0"s;
    return bytes;
}

ThumbSize size_of(const Image& image)
{
    return {image.width, image.height};
}

class Images : public testing::Test {
protected:
    test::ScopedUserDirs dir;
    test::SoftwareCanvas canvas{8, 8};
    ImageCache cache{canvas.renderer()};
};

TEST_F(Images, LoadsAPictureOnceFromItsBase)
{
    dir.write("pictures/a.bmp", striped_bmp(8, 4));
    cache.set_base_dir(dir.path("pictures"));
    const Image* image = cache.get("a.bmp", "");
    EXPECT_EQ(size_of(*image), (ThumbSize{8, 4}));
    EXPECT_TRUE(cache.poll());
    EXPECT_EQ(cache.get("pictures/a.bmp", dir.path()), image);
    EXPECT_EQ(cache.get(dir.path("pictures/a.bmp"), "/elsewhere"), image);
    EXPECT_FALSE(cache.poll());

    SDL_RenderTexture(canvas.renderer(), image->texture, nullptr, nullptr);
    EXPECT_EQ(canvas.pixel(0, 0), Rgba(255, 0, 0));
}

TEST_F(Images, FindALocalPictureWhereTheFileSystemJoinsItsPathToItsBase)
{
    for (const auto& [src, base] :
         {std::pair{"a.bmp", "/pictures"}, std::pair{"a.bmp", "/pictures/"},
          std::pair{"../other/a.bmp", "/pictures"}, std::pair{"/elsewhere/a.bmp", "/p"},
          std::pair{"./a b.bmp", "relative/dir"}, std::pair{"sub//a.bmp", "//"}}) {
        EXPECT_EQ(cache.resolve(src, base), (std::filesystem::path(base) / src).string())
            << src << " in " << base;
    }
}

TEST_F(Images, SaysWhyAPictureFailedAndDoesNotTryAgain)
{
    ASSERT_EQ(mkfifo(dir.path("pipe").c_str(), 0600), 0);
    const std::pair<std::string, std::string> cases[] = {
        {dir.path("late.bmp"), "file not found"},
        {dir.path(), "is a directory"},
        {dir.path("pipe"), "cannot open file"},
        {"/dev/zero", "cannot open file"},
        {dir.write("text", "plain words"), "unknown or unsupported image format"},
        {dir.write("icon", "\0\0\1\0\xFF\xFF"s), "unknown or unsupported image format"},
        {dir.write("cut.png", "\x89PNG\r\n\x1A\n"), "cannot decode (first not IHDR)"},
        {dir.write("huge", bmp_header(8193, 8192)), "too large (8193×8192 pixels)"},
        {dir.write("huge-top-down", bmp_header(8192, -8193)), "too large (8192×8193 pixels)"},
    };
    for (const auto& [path, error] : cases) {
        EXPECT_EQ(cache.get(path, "")->error, error) << path;
        EXPECT_FALSE(cache.thumb(path, "", 128)->ok) << path;
    }
    EXPECT_FALSE(cache.get(dir.write("late.bmp", striped_bmp(4, 4)), "")->ok);
}

TEST_F(Images, ReadsAFailedPictureAgainWhenToldOrWhenAnotherSizeOfItHasBeenRead)
{
    const std::string figure = dir.path("figure.bmp");
    EXPECT_EQ(cache.get(figure, "")->error, "file not found");
    EXPECT_FALSE(cache.thumb(figure, "", 128)->ok);
    dir.write("figure.bmp", striped_bmp(8, 4));
    EXPECT_FALSE(cache.get(figure, "")->ok);

    cache.retry_failed_loads();
    EXPECT_EQ(size_of(*cache.get(figure, "")), (ThumbSize{8, 4}));
    EXPECT_NE(cache.thumb(figure, "", 128)->texture, nullptr);

    // A thumbnail that could be built says the file is there, so the full picture is looked for again.
    const std::string tile = dir.path("tile.bmp");
    EXPECT_FALSE(cache.get(tile, "")->ok);
    dir.write("tile.bmp", striped_bmp(8, 4));
    EXPECT_NE(cache.thumb(tile, "", 128)->texture, nullptr);
    EXPECT_NE(cache.get(tile, "")->texture, nullptr);
}

TEST_F(Images, TakesTheLargestSoundPictureOfAnIcon)
{
    const std::string small = striped_bmp(4, 4);
    const std::string large = striped_bmp(8, 8);
    const std::int64_t start = 6 + 3 * 16;
    const std::string directory = little_endian({0, 0, std::ssize(small), start}) +
                                  little_endian({0, 0, 1000, 0xFFFFFFF0}) +
                                  little_endian({0, 0, std::ssize(large), start + std::ssize(small)});
    EXPECT_EQ(load_rgba(dir.write("a.ico", "\0\0\1\0\3\0"s + directory + small + large)).width, 8);
}

TEST_F(Images, TrimsTheLeastRecentlyUsedAndReloadsThemSilently)
{
    constexpr std::uint64_t kBytesEach = 4 * 4 * 4;
    ImageCache small(canvas.renderer(), 2 * kBytesEach);
    small.set_owner(1, 7);
    const Image* first = small.get(dir.write("1.bmp", striped_bmp(4, 4)), "");
    const Image* second = small.get(dir.write("2.bmp", striped_bmp(4, 4)), "");
    small.trim();
    small.set_owner(2, 7);
    small.get(dir.path("1.bmp"), "");
    small.get(dir.write("3.bmp", striped_bmp(4, 4)), "");
    small.poll();
    small.trim();

    EXPECT_NE(first->texture, nullptr);
    EXPECT_EQ(second->texture, nullptr);
    EXPECT_EQ(small.texture_bytes(1, 7), kBytesEach);
    EXPECT_EQ(small.texture_bytes(2, 7), 2 * kBytesEach);
    EXPECT_EQ(small.texture_bytes(2, 8), 0u);
    EXPECT_NE(small.get(dir.path("2.bmp"), "")->texture, nullptr);
    EXPECT_FALSE(small.poll());
}

/// Frames that each draw some of the pictures and end with a trim, as the frame loop runs them. The files
/// are gone after the first frame, so a picture decoded again fails.
TEST_F(Images, KeepsWhatAFrameDrawsAndTrimsTheRestToTheBudget)
{
    constexpr std::uint64_t kBytesEach = 4 * 4 * 4;
    struct Case {
        int pictures;
        int budget_in_pictures;
        int drawn_later;  ///< How many of the first pictures the later frames draw.
    };
    for (const Case& c : {Case{2, 1, 2}, Case{6, 1, 6}, Case{6, 1, 2}, Case{6, 3, 1}, Case{3, 0, 3}}) {
        ImageCache small(canvas.renderer(), c.budget_in_pictures * kBytesEach);
        std::vector<std::string> paths;
        for (int i = 0; i < c.pictures; ++i)
            paths.push_back(dir.write(std::to_string(i) + ".bmp", striped_bmp(4, 4)));
        std::vector<const Image*> shown;
        for (const std::string& path : paths)
            shown.push_back(small.get(path, ""));
        small.trim();
        for (const std::string& path : paths)
            std::remove(path.c_str());

        for (int frame = 0; frame < 5; ++frame) {
            for (int i = 0; i < c.drawn_later; ++i)
                EXPECT_NE(small.get(paths[i], "")->texture, nullptr) << c.pictures << " frame " << frame;
            small.trim();
        }
        int kept = 0;
        for (int i = 0; i < c.pictures; ++i) {
            EXPECT_TRUE(shown[i]->ok);
            kept += shown[i]->texture != nullptr;
        }
        EXPECT_EQ(kept, std::max(c.drawn_later, std::min(c.pictures, c.budget_in_pictures))) << c.pictures;
        // A layout that asks for a trimmed picture's size has it without a decode.
        for (int i = c.drawn_later; i < c.pictures; ++i)
            EXPECT_EQ(size_of(*small.measure(paths[i], "")), (ThumbSize{4, 4}));
    }
}

/// The software renderer keeps no textures in the decoder's byte order, so the decoded bytes are reordered.
TEST_F(Images, DrawsAPictureInItsOwnColoursWhateverOrderTheRendererKeeps)
{
    const Image* image = cache.get(dir.write("striped.bmp", striped_bmp(4, 4)), "");
    ASSERT_NE(image->texture, nullptr);
    const SDL_FRect whole{0, 0, 4, 4};
    SDL_RenderTexture(canvas.renderer(), image->texture, nullptr, &whole);
    SDL_RenderPresent(canvas.renderer());
    EXPECT_EQ(canvas.pixel(0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(canvas.pixel(1, 2), (Rgba{0, 0, 0, 255}));
}

TEST_F(Images, SizesAPictureFromItsHeaderAndDecodesItOnlyWhenDrawn)
{
    const std::string path = dir.write("wide.bmp", striped_bmp(8, 4));
    const Image* measured = cache.measure(path, "");
    EXPECT_EQ(size_of(*measured), (ThumbSize{8, 4}));
    EXPECT_TRUE(measured->ok);
    EXPECT_EQ(measured->texture, nullptr);
    EXPECT_FALSE(cache.poll());

    const Image* drawn = cache.get(path, "");
    EXPECT_EQ(drawn, measured);
    EXPECT_NE(drawn->texture, nullptr);
    EXPECT_EQ(size_of(*drawn), (ThumbSize{8, 4}));
    // What the header cannot tell is decoded at once, so that a failure is known as the layout places it.
    EXPECT_EQ(cache.measure(dir.write("broken.bmp", "BM"), "")->error, "unknown or unsupported image format");
}

TEST_F(Images, ReadTheHeadersOfManyAtOnceAndAnswerAsEachWouldBeRead)
{
    const std::vector<std::string> sources = {
        dir.write("a.bmp", striped_bmp(8, 4)), dir.path("gone.bmp"), dir.write("broken.bmp", "BM"),
        dir.write("b.bmp", striped_bmp(3, 5)), "https://example.org/far.png"};
    cache.read_headers(sources, "");
    // The sizes and the failure are known without a read of each, which a program asked to end would put
    // off; the remote picture is not requested, and what the header cannot tell is left to the decoder.
    bool ending = true;
    cache.set_stop_asked([&] { return ending; });
    EXPECT_TRUE(cache.take_requests().empty());
    EXPECT_EQ(size_of(*cache.measure(sources[0], "")), (ThumbSize{8, 4}));
    EXPECT_EQ(cache.measure(sources[1], "")->error, "file not found");
    EXPECT_EQ(size_of(*cache.measure(sources[3], "")), (ThumbSize{3, 5}));
    EXPECT_TRUE(cache.measure(sources[2], "")->pending);
    ending = false;
    EXPECT_EQ(cache.measure(sources[2], "")->error, "unknown or unsupported image format");
    // The file that was missing is read again once asked, as any failure is.
    dir.write("gone.bmp", striped_bmp(2, 2));
    cache.retry_failed_loads();
    EXPECT_EQ(size_of(*cache.measure(sources[1], "")), (ThumbSize{2, 2}));
}

TEST_F(Images, PutsADecodeOrAHeaderOffWhileTheProgramIsAskedToEnd)
{
    bool ending = true;
    cache.set_stop_asked([&] { return ending; });
    const std::string path = dir.write("late.bmp", striped_bmp(4, 4));
    const std::string measured = dir.write("measured.bmp", striped_bmp(6, 2));
    for (const Image* image : {cache.get(path, ""), cache.get(path, ""), cache.measure(measured, ""),
                               cache.measure(measured, "")}) {
        EXPECT_EQ(image->texture, nullptr);
        EXPECT_TRUE(image->pending);
        EXPECT_FALSE(image->ok);
        EXPECT_THAT(image->error, IsEmpty());
    }
    // A picture that waits is not taken for one that failed, and is read once the program goes on.
    ending = false;
    const Image* drawn = cache.get(path, "");
    EXPECT_NE(drawn->texture, nullptr);
    EXPECT_FALSE(drawn->pending);
    const Image* sized = cache.measure(measured, "");
    EXPECT_TRUE(sized->ok);
    EXPECT_EQ(sized->width, 6);
}

// Drawing leaves small pictures unasked while no picture may be pending, so every way of being pending must
// tell: a decode put off with no read out, a remote picture asked for until its fetch is answered.
TEST_F(Images, TellWhetherAnyPictureMayBePending)
{
    EXPECT_FALSE(cache.awaits_any());
    EXPECT_EQ(cache.get(dir.path("missing.bmp"), "")->error, "file not found");
    EXPECT_FALSE(cache.awaits_any()) << "a failure awaits nothing";
    bool ending = true;
    cache.set_stop_asked([&] { return ending; });
    const std::string path = dir.write("late.bmp", striped_bmp(4, 4));
    EXPECT_TRUE(cache.get(path, "")->pending);
    EXPECT_TRUE(cache.awaits_any()) << "a decode put off";
    ending = false;
    EXPECT_NE(cache.get(path, "")->texture, nullptr);
    EXPECT_FALSE(cache.awaits_any()) << "the decode put off has been made";
    const std::string remote = "https://example.org/far.png";
    EXPECT_TRUE(cache.get(remote, "")->pending);
    EXPECT_TRUE(cache.awaits_any());
    EXPECT_THAT(cache.take_requests(), ElementsAre(remote));
    EXPECT_TRUE(cache.awaits_any()) << "a fetch handed over and not answered";
    cache.remote_done(remote, false, "");
    EXPECT_FALSE(cache.get(remote, "")->pending);
    EXPECT_FALSE(cache.awaits_any());
}

TEST_F(Images, CountTheChangesOfWhatTheyAnswerOfSizesAlone)
{
    const std::string present = dir.write("present.bmp", striped_bmp(4, 4));
    const std::string missing = dir.path("missing.bmp");
    std::uint64_t count = cache.sizes_changed();
    const auto changed = [&] { return std::exchange(count, cache.sizes_changed()) != count; };
    cache.measure(present, "");
    cache.measure(missing, "");
    EXPECT_TRUE(changed());
    // Decoding a picture whose size was read from its header, or answering a failure again, changes none.
    EXPECT_NE(cache.get(present, "")->texture, nullptr);
    cache.measure(missing, "");
    EXPECT_FALSE(changed());
    // A missing picture that comes to be, once the page is read again, does.
    dir.write("missing.bmp", striped_bmp(2, 3));
    cache.retry_failed_loads();
    EXPECT_EQ(cache.measure(missing, "")->height, 3);
    EXPECT_TRUE(changed());
    cache.remote_done("https://example.org/gone.png", false, "gone");
    EXPECT_TRUE(changed());
}

/// Takes in what the files that answer give, frame after frame, until `done` holds; false when it still
/// does not after a minute.
bool frames_until(ImageCache& cache, const std::function<bool()>& done)
{
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (cache.poll(); !done(); cache.poll()) {
        if (std::chrono::steady_clock::now() > patience)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        window_wait().renew();
    }
    return true;
}

// A read that answers after the frame that started it is taken in by the next asking of its picture, whether
// for its size or to draw it, before any poll: the picture is not answered as still awaited.
TEST_F(Images, AReadThatAnswersLateIsTakenInByTheNextAskingOfItsPicture)
{
    const std::string measured = dir.write("measured.bmp", striped_bmp(8, 4));
    const std::string drawn = dir.write("drawn.bmp", striped_bmp(4, 6));
    test::HangingFiles hanging({measured, drawn});
    EXPECT_TRUE(cache.measure(measured, "")->pending);
    EXPECT_TRUE(cache.get(drawn, "")->pending);
    hanging.release();
    const auto asked_until = [&](const std::function<bool()>& answered) {
        const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!answered() && std::chrono::steady_clock::now() < patience)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return answered();
    };
    EXPECT_TRUE(asked_until([&] { return !cache.measure(measured, "")->pending; }));
    EXPECT_EQ(size_of(*cache.measure(measured, "")), (ThumbSize{8, 4}));
    EXPECT_TRUE(asked_until([&] { return cache.get(drawn, "")->texture != nullptr; }));
}

// A file on a stalled mount may never answer. What it would give waits, whatever asks for it, and the frame
// waits for no more than one such file; the others answer as ever.
TEST_F(Images, AFileThatDoesNotAnswerWaitsAndComesOnceItDoes)
{
    const std::string slow = dir.write("slow.bmp", striped_bmp(8, 4));
    const std::string stalled = dir.write("stalled.bmp", striped_bmp(4, 4));
    const std::string quick = dir.write("quick.bmp", striped_bmp(4, 8));
    test::HangingFiles hanging({slow, stalled});

    const auto began = std::chrono::steady_clock::now();
    for (const Image* image : {cache.measure(slow, ""), cache.get(slow, ""), cache.thumb(slow, "", 128),
                               cache.measure(stalled, ""), cache.get(stalled, "")}) {
        EXPECT_TRUE(image->pending);
        EXPECT_FALSE(image->ok);
        EXPECT_EQ(image->texture, nullptr);
        EXPECT_THAT(image->error, IsEmpty());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - began, 2 * kWindowWait);
    EXPECT_FALSE(cache.poll());

    // A decode that hangs holds up the others only until it is taken to hang.
    EXPECT_TRUE(frames_until(cache, [&] { return cache.get(quick, "")->texture != nullptr; }));
    EXPECT_TRUE(cache.measure(slow, "")->pending);

    hanging.release();
    EXPECT_TRUE(frames_until(cache, [&] { return cache.get(slow, "")->texture != nullptr; }));
    EXPECT_EQ(size_of(*cache.get(slow, "")), (ThumbSize{8, 4}));
    EXPECT_TRUE(frames_until(cache, [&] { return cache.thumb(stalled, "", 128)->texture != nullptr; }));
}

TEST_F(Images, RequestsARemotePictureOnceAndLoadsItWhenItHasCome)
{
    EXPECT_TRUE(cache.get(kRemote, "")->pending);
    EXPECT_TRUE(cache.get(kRemote, "/base")->pending);
    EXPECT_THAT(cache.take_requests(), ElementsAre(kRemote));

    ASSERT_TRUE(store_remote_image(kRemote, striped_bmp(4, 4)));
    EXPECT_TRUE(cache.get(kRemote, "")->pending);
    cache.remote_done(kRemote, true, "");
    EXPECT_TRUE(cache.get(kRemote, "")->ok);
    EXPECT_THAT(cache.take_requests(), IsEmpty());
}

TEST_F(Images, RemembersAFailedFetch)
{
    cache.remote_done(kRemote, false, "");
    EXPECT_EQ(cache.get(kRemote, "")->error, "download failed");
    EXPECT_EQ(cache.thumb(kRemote, "", 128)->error, "download failed");
    EXPECT_EQ(cache.thumb_info(kRemote, "", 128).error, "download failed");
    EXPECT_THAT(cache.take_requests(), IsEmpty());
}

TEST_F(Images, DropsOnlyPreviewRequestsThatNobodyRepeats)
{
    cache.thumb(kRemote, "", 128);
    EXPECT_FALSE(cache.discard_stale_preview(kRemote));
    cache.reset_preview_demand();
    EXPECT_TRUE(cache.discard_stale_preview(kRemote));

    cache.thumb(kRemote, "", 128);
    cache.get(kRemote, "");
    cache.reset_preview_demand();
    EXPECT_FALSE(cache.discard_stale_preview(kRemote));
    EXPECT_THAT(cache.take_requests(), ElementsAre(kRemote, kRemote));
}

TEST_F(Images, ForetellsTheSizeOfAThumbnail)
{
    const struct {
        ThumbSize picture;
        int request;
        ThumbSize thumb;
    } cases[] = {{{1000, 4}, 100, {128, 1}},
                 {{12, 1000}, 300, {6, 512}},
                 {{100, 50}, 128, {100, 50}},
                 {{2048, 8}, 2000, {1024, 4}}};
    for (const auto& [picture, request, thumb] : cases) {
        const std::string path =
            dir.write(std::to_string(request), striped_bmp(picture.width, picture.height));
        EXPECT_TRUE(cache.thumb_info(path, "", request).pending);
        cache.get(path, "");
        EXPECT_EQ(size_of(cache.thumb_info(path, "", request)), thumb) << request;
        EXPECT_EQ(size_of(*cache.thumb(path, "", request)), thumb) << request;
    }
}

TEST_F(Images, KeepsAThumbnailInAFileUntilThePictureChanges)
{
    const std::string path = dir.write("a.bmp", striped_bmp(256, 4));
    ASSERT_TRUE(build_thumb_file(path, 128));
    const std::string file = thumb_cache_path(path, 128);
    EXPECT_THAT(dir.names("cache/thumbs"), ElementsAre(testing::MatchesRegex("[0-9a-f]{16}-128\\.bmp")));
    const DecodedImage saved = load_rgba(file);
    EXPECT_THAT(std::vector(saved.pixels.get(), saved.pixels.get() + 4), ElementsAre(127, 0, 0, 255));

    test::write_test_file(file, striped_bmp(4, 4));
    EXPECT_EQ(cache.thumb(path, "", 128)->width, 4);

    test::write_test_file(file, "damaged");
    cache.clear();
    EXPECT_EQ(cache.thumb(path, "", 128)->width, 128);
    end_started_threads();
    EXPECT_EQ(load_rgba(file).width, 128);

    dir.write("a.bmp", striped_bmp(256, 8));
    EXPECT_NE(thumb_cache_path(path, 128), file);
}

std::size_t threads_now()
{
    const std::filesystem::directory_iterator tasks("/proc/self/task");
    return static_cast<std::size_t>(std::distance(begin(tasks), end(tasks)));
}

// A read apart may outlive the program, and the BMP is written through the window system's library, which
// ends with it: a thumbnail made by a read is written by work that the end of the program waits for, once
// the cache takes the read in, and one that nobody takes in any longer is not written at all.
TEST_F(Images, AThumbnailIsWrittenByWorkThatTheEndWaitsForOnceTakenIn)
{
    const std::string path = dir.write("slow.bmp", striped_bmp(256, 4));
    const std::size_t threads_before = threads_now();
    {
        test::HangingFiles hanging({path});
        ImageCache given_up{canvas.renderer()};
        EXPECT_TRUE(given_up.thumb(path, "", 128)->pending);
    }
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (threads_now() > threads_before && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(threads_now(), threads_before);
    EXPECT_THAT(dir.names("cache/thumbs"), IsEmpty());

    EXPECT_EQ(cache.thumb(path, "", 128)->width, 128);
    end_started_threads();
    EXPECT_EQ(load_rgba(thumb_cache_path(path, 128)).width, 128);
}

TEST_F(Images, MakesDoWhenAThumbnailCannotBeSavedOrBuilt)
{
    dir.make_unwritable(DirKind::Cache);
    const std::string path = dir.write("a.bmp", striped_bmp(256, 4));
    EXPECT_FALSE(build_thumb_file(path, 128));
    EXPECT_EQ(cache.thumb(path, "", 128)->width, 128);

    const Image* full = cache.get(path, "");
    remove_file(path);
    EXPECT_EQ(cache.thumb(path, "", 256), full);
}

TEST_F(Images, CopiesAPictureToTheClipboardAsABmp)
{
    const std::string path = dir.write("a.bmp", striped_bmp(8, 4));
    EXPECT_EQ(cache.copy_to_clipboard(dir.path("none")), "Image is unavailable");
    EXPECT_EQ(cache.copy_to_clipboard(dir.write("text", "words")), "Cannot decode image for the clipboard");
    EXPECT_NE(cache.copy_to_clipboard(path), "");

    SDL_SetHintWithPriority(SDL_HINT_VIDEO_DRIVER, "dummy", SDL_HINT_OVERRIDE);
    ASSERT_TRUE(SDL_InitSubSystem(SDL_INIT_VIDEO));
    EXPECT_EQ(cache.copy_to_clipboard(path), "");
    std::size_t size = 0;
    void* pasted = SDL_GetClipboardData("image/bmp", &size);
    EXPECT_EQ(load_rgba(dir.write("pasted", {static_cast<const char*>(pasted), size})).width, 8);
    SDL_free(pasted);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(RemoteImages, AreThoseWithAFetchSchemeEvenInASnapshot)
{
    const std::string snapshot = "snap:" + std::string(32, 'a') + "/";
    for (const std::string& source : {"HTTPS://a/b"s, "gemini://a/b"s, snapshot + kRemote})
        EXPECT_TRUE(is_remote_image(source)) << source;
    for (const std::string& source : {"a.png"s, "file:///a.png"s, snapshot + "file:///a.png"})
        EXPECT_FALSE(is_remote_image(source)) << source;
}

TEST(RemoteImages, AreToldFromOtherBodiesByTheirFirstBytes)
{
    const auto svg_at = [](std::size_t offset) { return "<?xml" + std::string(offset - 5, ' ') + "<svg>"; };
    for (const std::string& body :
         {"\x89PNG\r\n\x1A\n"s, "\xFF\xD8\xFF"s, "MM\0*"s, "RIFF1234WEBP"s, "1234ftypavis"s,
          "\0\0\0\x0CJXL \x0D\x0A\x87\x0A"s, " \n<svg"s, svg_at(508)})
        EXPECT_TRUE(looks_like_image(body)) << body;
    for (const std::string& body : {""s, "\x89PNG"s, "MMxx"s, "RIFF1234WAVE"s, "<html><svg>"s, svg_at(509)})
        EXPECT_FALSE(looks_like_image(body)) << body;
}

}  // namespace
}  // namespace quorvel
