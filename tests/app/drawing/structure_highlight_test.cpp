/*
 * Compares the window's pixels with the structure highlight off and on, and expects a difference
 * in each visible block of a long document at five scroll positions. The blocks to check come from
 * a walk over all layout boxes, so a block that the highlight misses shows up as a strip of
 * unchanged pixels.
 */
#include <algorithm>
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/drawing/overlay_canvas.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

class StructureHighlight : public AppFixture {};

// The highlight reads only the boxes near sight: every block that a reading of all of them finds in sight,
// anywhere down a long document, is still tinted, and the frame is drawn alike however often it is asked.
TEST_F(StructureHighlight, TintsEveryBlockInSightOfALongDocument)
{
    std::string text;
    for (int block = 0; block < 3000; ++block)
        text += block % 7 == 0 ? "## Heading " + std::to_string(block) + "\n\n"
                               : "Paragraph " + std::to_string(block) + ".\n\n";
    start_with(text);
    run_frames(2);
    Pane& pane = focused_pane(app());
    int width = 0;
    int height = 0;
    ASSERT_TRUE(SDL_GetCurrentRenderOutputSize(app().sdl_renderer, &width, &height));
    for (const double share : {0.0, 0.31, 0.5, 0.77, 1.0}) {
        // The shares run from the top to near the end; the maximum with zero keeps a short layout
        // from giving a negative scroll position.
        pane.scroll_y = share * std::max(0.0, pane.layout.height - 300);
        run_frames(2);
        app().structure_highlight = false;
        const std::string plain = view_pixels();
        app().structure_highlight = true;
        const std::string tinted = view_pixels();
        // A second frame must equal the first, so the tint may not build up or depend on what an
        // earlier frame left behind.
        EXPECT_EQ(view_pixels(), tinted);
        app().structure_highlight = false;
        // Bytes in one row of the output; the offsets below count four bytes to a pixel.
        const std::size_t pitch = plain.size() / static_cast<std::size_t>(height);
        const OverlayCanvas canvas(app(), app().focus);
        int checked = 0;
        for (const LayoutBox& box : pane.layout.boxes) {
            const Rect own = canvas.rect_of(box);
            const int top = std::max(own.y, canvas.area.y);
            const int bottom = std::min(own.bottom(), canvas.area.bottom());
            // Boxes out of sight, at most three pixels wide or without a visible row are skipped,
            // as is the root, which is no block of its own.
            if (!canvas.in_sight(own) || own.w <= 3 || box.node == buffer().doc.root || top >= bottom)
                continue;
            // Only the middle row of the visible part is compared, between its clipped left and
            // right edges.
            const auto row = static_cast<std::size_t>(top + (bottom - top) / 2);
            const std::size_t left = static_cast<std::size_t>(std::max(own.x, canvas.area.x)) * 4;
            const std::size_t right =
                static_cast<std::size_t>(std::min({own.x + own.w, canvas.area.right(), width})) * 4;
            ASSERT_LT(left, right);
            EXPECT_NE(plain.substr(row * pitch + left, right - left),
                      tinted.substr(row * pitch + left, right - left))
                << "the block at " << box.y << " is not tinted, scrolled to " << pane.scroll_y;
            ++checked;
        }
        // Without this count the loop could skip every box and still pass.
        EXPECT_GT(checked, 5) << "scrolled to " << pane.scroll_y;
    }
}

}  // namespace
}  // namespace quorvel::app
