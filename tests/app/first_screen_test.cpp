#include <string>

#include "app/app_fixture.h"
#include "app/input/navigation_keys.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

/// Short paragraphs, far more than a screen holds, the last of them told apart.
std::string many_paragraphs()
{
    std::string text;
    for (int paragraph = 0; paragraph < 20'000; ++paragraph)
        text += "Paragraph " + std::to_string(paragraph) + ".\n\n";
    return text + "The last words.\n";
}

class FirstScreen : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    bool boxes_hold(NodeId node)
    {
        for (const LayoutBox& box : pane().layout.boxes)
            if (box.node == node)
                return true;
        return false;
    }
};

// The first frame of a long document sets what is in sight and guesses at the rest, which the next frame
// steps over block by block before any key of it is taken.
TEST_F(FirstScreen, OfALongDocumentIsShownBeforeTheRestIsSteppedOver)
{
    start_first_frame(dirs.write("long.md", many_paragraphs()));
    const NodeId last = buffer().doc.get(buffer().doc.root).children.back();
    ASSERT_FALSE(pane().layout.glyphs.empty());
    EXPECT_TRUE(pane().layout.rough);
    EXPECT_FALSE(boxes_hold(last));
    const double guessed = pane().layout.height;

    press(SDLK_END, SDL_KMOD_CTRL);
    run_frames(2);
    EXPECT_FALSE(pane().layout.rough);
    EXPECT_TRUE(boxes_hold(last));
    EXPECT_NEAR(pane().layout.height, guessed, 0.1 * guessed);
    EXPECT_EQ(pane().scroll_y, pane_max_scroll(app(), pane()));
    bool last_shown = false;
    for (const PositionedGlyph& glyph : pane().layout.glyphs)
        last_shown |= glyph.node == last;
    EXPECT_TRUE(last_shown);
}

// A view of a document scrolled down, or one that the view has measured before, is not guessed at.
TEST_F(FirstScreen, IsGuessedOnlyAtTheTopOfADocumentNotMeasuredYet)
{
    start_with(many_paragraphs());
    EXPECT_FALSE(pane().layout.rough);
    scroll_view_to(app(), pane(), pane_max_scroll(app(), pane()) / 2);
    app().relayout = true;
    run_frames();
    EXPECT_FALSE(pane().layout.rough);
}

}  // namespace
}  // namespace quorvel::app
