/*
 * Checks the page preview that opens in the right tile while the pointer rests on a link in the
 * left one. The fixture puts a page with three links on the left and "last.md" on the right, so a
 * test can tell the previewed page from the one it displaces. Tests move the pointer through
 * `hover` and `leave`, which also advance a held clock and run frames, then read `preview_active`
 * and the right tile's title. They cover how a preview ends, by restoring the earlier page or by
 * becoming a page that stays.
 */
#include <algorithm>
#include <fstream>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/drawing/pane_scrollbar.h"
#include "app/fake_transport.h"
#include "app/held_clock.h"
#include "app/hypertext/hover_preview.h"
#include "app/hypertext/split_links.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/central_area.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"

namespace quorvel::app {
namespace {

class HoverPreview : public AppFixture {
protected:
    test::HeldClock clock;

    HoverPreview()
    {
        start_with("# Start\n\n[onward](next.md) and [back](last.md) or "
                   "[far](gemini://example.org/far)\n\nPlain words.\n");
        const std::string folder = parent_dir(buffer().path);
        std::ofstream(folder + "/next.md") << "# Next\n\nFirst.\n";
        std::ofstream(folder + "/last.md") << "# Last\n\nEnd.\n";
        // The right tile needs a page of its own before any hover, since the tests look for
        // "last.md" to come back there.
        open_link_in_trail(app(), kMainView, "last.md");
        app().view_settings.hover_preview = true;
        app().focus = kMainView;
        run_frames(2);
    }

    /// The window position of the first character of a link in the left tile.
    SDL_FPoint link_point(std::string_view text)
    {
        const Pane& left = app().panes[kMainView];
        const Document& doc = doc_of(app(), left);
        for (const PositionedGlyph& glyph : left.layout.glyphs) {
            const NodeView node = doc.get(glyph.node);
            // The span index is checked before it is used. Offset 0 picks the link's first letter,
            // and the small shifts of 2 and 4 move the point off the glyph's own origin.
            if (glyph.span < node.spans.size() && node.spans[glyph.span].kind == InlineKind::Link &&
                node.spans[glyph.span].text == text && glyph.offset == 0)
                return {static_cast<float>(left.view_x) + glyph.x + 2,
                        static_cast<float>(left.view_y) + static_cast<float>(glyph.y - left.scroll_y) - 4};
        }
        // This failure does not stop the test: the caller goes on with the point (0, 0).
        ADD_FAILURE() << "no link " << text;
        return {};
    }

    /// Rests the pointer on a link for `ms` of the program's time, which the machine's load cannot stretch.
    void hover(std::string_view text, Ticks ms)
    {
        const SDL_FPoint at = link_point(text);
        move_mouse(at.x, at.y);
        // Time moves only after the pointer has arrived, so that `ms` counts as rest on the link.
        clock.advance(ms);
        run_frames(2);
    }

    void leave()
    {
        const Pane& left = app().panes[kMainView];
        // Five pixels in from the tile's lower left corner, away from the links at the top of this
        // short page.
        move_mouse(static_cast<float>(left.view_x + 5), static_cast<float>(left.view_y + left.view_h - 5));
        clock.advance(400);
        run_frames(2);
    }

    std::string right_title() { return path_title(path_of(app(), app().panes[kSplitView])); }
};

TEST_F(HoverPreview, ShowsTheTargetWhileHoveredAndPutsBackThePageAfter)
{
    ASSERT_EQ(right_title(), "last.md");
    hover("onward", 300);
    ASSERT_EQ(app().hover.link_href, "next.md");
    EXPECT_TRUE(app().preview_active);
    EXPECT_EQ(right_title(), "next.md");

    // A second link replaces the preview; leaving puts back the page from before the first.
    hover("back", 300);
    EXPECT_TRUE(app().preview_active);
    leave();
    EXPECT_FALSE(app().preview_active);
    EXPECT_EQ(right_title(), "last.md");
}

TEST_F(HoverPreview, ItsBadgeStaysInTheRightTileClearOfTheModeButton)
{
    hover("onward", 300);
    ASSERT_TRUE(app().preview_active);
    const SDL_Rect box = preview_badge(app()).box;
    const Rect button = tile_mode_button_rect(app());
    const Pane& right = app().panes[kSplitView];
    EXPECT_GE(box.x, button.right());
    EXPECT_GE(box.x, right.view_x);
    EXPECT_LE(box.x + box.w, right.view_x + right.view_w);
    EXPECT_GE(box.y, right.view_y);
    EXPECT_THAT(preview_badge(app()).label, testing::StartsWith("Preview"));
}

TEST_F(HoverPreview, AnEditInThePreviewKeepsItAsAPageWithAHistoryOfItsOwn)
{
    hover("onward", 300);
    ASSERT_TRUE(app().preview_active);
    // Focus is set directly because a click in the tile would itself keep the preview, and here
    // the edit has to do it.
    app().focus = kSplitView;
    type("x");
    EXPECT_FALSE(app().preview_active);
    EXPECT_EQ(right_title(), "next.md");
    // The kept page must no longer live in the scratch buffer that previews use.
    EXPECT_NE(app().panes[kSplitView].buffer, app().preview_scratch);
    leave();
    EXPECT_EQ(right_title(), "next.md");
}

TEST_F(HoverPreview, AClickInThePreviewKeepsItAndPlacesTheCaretWhereItFell)
{
    hover("onward", 300);
    ASSERT_TRUE(app().preview_active);
    const Pane& right = app().panes[kSplitView];
    const Document& doc = doc_of(app(), right);
    // The first glyph of a paragraph is the "F" of "First.", past the heading, so the caret check
    // below can tell the two blocks apart.
    const auto glyph =
        std::find_if(right.layout.glyphs.begin(), right.layout.glyphs.end(),
                     [&](const PositionedGlyph& g) { return doc.get(g.node).kind == NodeKind::Paragraph; });
    ASSERT_NE(glyph, right.layout.glyphs.end());
    click(static_cast<float>(right.view_x) + glyph->x + 1,
          static_cast<float>(right.view_y) + glyph->y - 4 - right.scroll_y);
    EXPECT_FALSE(app().preview_active);
    EXPECT_EQ(right_title(), "next.md");
    const Pane& kept = app().panes[kSplitView];
    EXPECT_EQ(plain_text(doc_of(app(), kept), kept.sel.active.node), "First.");
}

TEST_F(HoverPreview, APressOnThePreviewsScrollbarKeepsItToo)
{
    hover("onward", 300);
    ASSERT_TRUE(app().preview_active);
    const Rect track = pane_scrollbar_track(app().panes[kSplitView]);
    click(static_cast<float>(track.x + track.w / 2), static_cast<float>(track.y + track.h / 2));
    EXPECT_FALSE(app().preview_active);
    leave();
    EXPECT_EQ(right_title(), "next.md");
}

TEST_F(HoverPreview, FetchesAFailingPageOnceForEachHover)
{
    const test::FakeTransport transport;
    const std::string far = "gemini://example.org/far";
    hover("far", 500);
    // All 20 rounds run, at least 200 ms of real time, because a wrongly repeated request would
    // show only by waiting on.
    for (int frame = 0; frame < 20; ++frame) {
        SDL_Delay(10);
        run_frames();
    }
    EXPECT_EQ(transport.requests(far), 1);
    EXPECT_FALSE(app().preview_active);

    // Resting on another link ends the first hover, so coming back counts as a new one and may ask
    // again.
    hover("back", 300);
    hover("far", 500);
    // Here the wait stops at the second request, and 20 rounds bound it if none comes.
    for (int frame = 0; frame < 20 && transport.requests(far) < 2; ++frame) {
        SDL_Delay(10);
        run_frames();
    }
    EXPECT_EQ(transport.requests(far), 2);
}

TEST_F(HoverPreview, WaitsBeforeShowingAndNotAtAllWhenSwitchedOff)
{
    hover("onward", 0);
    EXPECT_FALSE(app().preview_active);
    app().view_settings.hover_preview = false;
    // The same link and the same 300 ms open a preview in the other tests, so only the setting can
    // account for its absence.
    hover("onward", 300);
    EXPECT_FALSE(app().preview_active);
}

}  // namespace
}  // namespace quorvel::app
