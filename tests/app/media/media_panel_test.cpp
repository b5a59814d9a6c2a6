/*
 * Checks the media and speech panels through their layouts, hover texts, clicks, drags and keys,
 * mostly without drawing anything. A test gives a tool window a fixed size, takes the layout that
 * follows from it, and aims at points computed from the layout's rectangles. A layout is a
 * snapshot, so it is taken after whatever changes the window or the section. Where a clip plays,
 * results are read from the shared player state, and positions are compared with `played_from`.
 */
#include <chrono>

#include <gmock/gmock.h>

#include "app/media/marks_and_sections.h"
#include "app/media/media_controls.h"
#include "app/media/media_fixture.h"
#include "app/media/media_layout.h"
#include "app/media/media_panel_input.h"
#include "app/media/player_internal.h"
#include "app/speech/speech_reader.h"
#include "audio/media_addresses.h"
#include "hypertext/page_address.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class MediaPanel : public MediaFixture {
protected:
    // Sets the geometry directly, with no dragging or docking. Call it before taking a layout, and
    // again after another `start_with`.
    void set_client(WindowKind kind, int w, int h)
    {
        FloatWindow& window = app().tool(kind);
        window.open = true;
        window.dock = Dock::Floating;
        window.geom = {40, 40, w, h};
    }

    // Integer division rounds down, so the point lies inside any rectangle that has a size. For an
    // absent control of width 0 it gives the rectangle's own x.
    static SDL_Point middle(const SDL_Rect& rect) { return {rect.x + rect.w / 2, rect.y + rect.h / 2}; }
};

// An absent control keeps its place in the layout with a width of 0, which is what the checks on
// `tab_a` and `fullscreen` look for.
TEST_F(MediaPanel, ShowsThatNothingPlays)
{
    start_with("# Notes\n");
    set_client(WindowKind::Media, 440, 200);
    const MediaLayout layout = media_layout(app(), false);
    EXPECT_EQ(layout.tab_a.w, 0);
    EXPECT_EQ(layout.fullscreen.w, 0) << "no video, no full screen";
    EXPECT_EQ(media_part_at(app(), layout, middle(layout.play).x, middle(layout.play).y),
              MediaPart::PlayPause);
    EXPECT_EQ(media_panel_hover(app(), middle(layout.play).x, middle(layout.play).y), "Play");
    EXPECT_EQ(media_panel_hover(app(), middle(layout.stop).x, middle(layout.stop).y), "Stop");
}

// The bar answers 2 pixels beyond its sides and 6 above and below. The far edges are exclusive: y
// + h + 5 is the last row that still counts, while x - 3 and y - 7 are the first points outside.
TEST_F(MediaPanel, ReachesItsBarsFromJustBeyondThem)
{
    start_with("# Notes\n");
    set_client(WindowKind::Media, 440, 200);
    const MediaLayout layout = media_layout(app(), false);
    const SDL_Rect& seek = layout.seek;
    const struct {
        int x;
        int y;
        MediaPart part;
    } cases[] = {
        {seek.x - 2, seek.y - 6, MediaPart::Seek},
        {seek.x + seek.w + 1, seek.y + seek.h + 5, MediaPart::Seek},
        {seek.x - 3, seek.y, MediaPart::None},
        {seek.x, seek.y - 7, MediaPart::None},
        {layout.volume.x - 2, layout.volume.y, MediaPart::Volume},
    };
    for (const auto& [x, y, part] : cases)
        EXPECT_EQ(media_part_at(app(), layout, x, y), part) << x << "," << y;
}

// The point is the dropped bar's own corner. With the margin that bars have, a bar of width 0
// would still catch it unless the hit test skips absent controls.
TEST_F(MediaPanel, NarrowWindowsDropTheVolumeBar)
{
    start_with("# Notes\n");
    set_client(WindowKind::Media, 260, 150);
    const MediaLayout layout = media_layout(app(), false);
    EXPECT_EQ(layout.volume.w, 0);
    EXPECT_EQ(media_part_at(app(), layout, layout.volume.x, layout.volume.y), MediaPart::None);
}

TEST_F(MediaPanel, DragsTheSeekBarAndTheMarkers)
{
    const std::string path = tone_file("tone.wav", 12);
    AudioPlayer& player = play(path);
    set_client(WindowKind::Media, 440, 200);
    media_action(app(), "");
    // Sets A at 4 s, which gives a section from there to the end at 12 s. This has to come before
    // the layout, which has a tab for A only when there is a section.
    app().media_menu.has_time = true;
    app().media_menu.time = 4;
    media_action(app(), "set-a");
    const MediaLayout layout = media_layout(app(), false);
    ASSERT_GT(layout.tab_a.w, 0);
    const SDL_Rect& seek = layout.seek;

    // The right end of the bar stands for 12 s, but B is there, so A stops at 11.8. B is then
    // dragged to 0 s and stops at 11.8 + 0.2 = 12.
    player.drag = MediaDrag::MarkA;
    apply_drag(app(), seek.x + seek.w);
    EXPECT_NEAR(player.section_a, player.section_b - 0.2, 1e-9) << "A stops short of B";
    player.drag = MediaDrag::MarkB;
    apply_drag(app(), seek.x);
    EXPECT_NEAR(player.section_b, player.section_a + 0.2, 1e-9) << "B stops short of A";

    player.drag = MediaDrag::Seek;
    const auto since = std::chrono::steady_clock::now();
    // Half the bar is 6 s of 12. The slack covers rounding to whole pixels: on a bar 400 pixels
    // wide, one pixel is 0.03 s.
    apply_drag(app(), seek.x + seek.w / 2);
    EXPECT_TRUE(played_from(6, since, 0.05)) << "the middle of the bar, to a pixel";
    EXPECT_EQ(player.drag_x, seek.x + seek.w / 2);
}

TEST_F(MediaPanel, ClicksOnAMarkOfASectionChooseIt)
{
    const std::string path = tone_file("tone.wav", 12);
    AudioPlayer& player = play(path);
    set_client(WindowKind::Media, 440, 200);
    Bookmark mark;
    mark.address = media_range_address(canonical_address(path), 6, 6.1);
    app().bookmarks.push_back(mark);
    // The bookmark is pushed straight into the list, so the change is announced by hand. The
    // frames that follow bring the player's marks up to date.
    ++app().bookmark_generation;
    run_frames();
    ASSERT_EQ(player.marks.size(), 1U);

    const MediaLayout layout = media_layout(app(), false);
    // The mark for 6 s is at the middle of the bar. Four pixels to its right is still close enough
    // to choose the mark instead of seeking to the time under the pointer.
    const int x = layout.seek.x + layout.seek.w / 2 + 4;
    EXPECT_THAT(media_panel_hover(app(), x, layout.seek.y), HasSubstr("Bookmarked section 0:06"));
    const auto since = std::chrono::steady_clock::now();
    click_media_panel(app(), x, layout.seek.y);
    EXPECT_TRUE(player.section);
    EXPECT_DOUBLE_EQ(player.section_a, 6);
    EXPECT_NEAR(player.section_b, 6.2, 1e-9) << "a section is at least 0.2 s";
    EXPECT_TRUE(played_from(6, since));
}

TEST_F(MediaPanel, LeavesTheVolumeAloneToTheReading)
{
    const std::string path = tone_file("tone.wav", 12);
    play(path);
    set_client(WindowKind::Media, 440, 200);
    start_with("A sentence to read.\n");
    place_speech_cursor(app(), Caret{}, false);
    // Without an active reading the panel would still show the clip, and the checks below would
    // prove nothing.
    ASSERT_TRUE(speech_active(app()));
    set_client(WindowKind::Media, 440, 200);
    const MediaLayout layout = media_layout(app(), false);
    EXPECT_EQ(panel_audio(app(), false).state, AudioState::Idle) << "the player belongs to the reading";

    SDL_KeyboardEvent key{};
    key.key = SDLK_SPACE;
    app().key_focus = KeyFocus::OtherTool;
    app().key_focus_kind = WindowKind::Media;
    EXPECT_FALSE(media_panel_key(app(), key));
    // The left edge of the volume bar means volume 0. Space is refused during a reading, but the
    // volume can still be set.
    click_media_panel(app(), layout.volume.x, layout.volume.y);
    EXPECT_EQ(app().audio.volume, 0.0F);
}

TEST_F(MediaPanel, LaysOutTheSpeechPanelByTheRoomItHas)
{
    start_with("# Notes\n");
    const struct {
        int w;
        int h;
        int lines;
        bool two_rows;
    } cases[] = {{600, 272, 3, true}, {600, 90, 0, false}};
    for (const auto& [w, h, lines, two_rows] : cases) {
        set_client(WindowKind::Speech, w, h);
        const MediaLayout layout = speech_layout(app());
        EXPECT_EQ(layout.text_lines, lines) << w << "x" << h;
        EXPECT_EQ(layout.voice.y > layout.play.y, two_rows) << w << "x" << h;
        // Widths are not negative, so a sum of 0 shows that all four controls are absent.
        EXPECT_EQ(layout.ab.w + layout.loop.w + layout.speed.w + layout.fullscreen.w, 0);
    }
}

TEST_F(MediaPanel, WrapsTextAtSpacesAndShortensTheLastLine)
{
    start_with("# Notes\n");
    const Font& font = app().ui_font;
    // Characters measured one by one may come out a little wider than the words they make.
    const int width = font.measure("alpha beta") + 6;
    // Runs of white space, including the no-break space and the tab, become one space, and those
    // at the ends vanish. The width has room for "alpha beta" but not for "gamma" after it.
    EXPECT_THAT(wrap_lines(font, "  alpha\u00a0 beta\tgamma  ", width, 3),
                ElementsAre("alpha beta", "gamma"));
    // With one line allowed, the rest of the text is cut off, and the shortened line must still
    // fit the width.
    const std::vector<std::string> cut = wrap_lines(font, "alpha beta gamma delta", width, 1);
    ASSERT_EQ(cut.size(), 1U);
    EXPECT_LE(font.measure(cut[0]), width);
    EXPECT_TRUE(wrap_lines(font, "alpha", 0, 3).empty());
}

}  // namespace
}  // namespace quorvel::app
