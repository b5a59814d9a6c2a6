#include <optional>
#include <set>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/quote_marks.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "foundation/user_dirs.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

class QuoteMarks : public AppFixture {
protected:
    QuoteMarks()
    {
        start(data_dir() + "/examples/quotes-demo.xml");
        run_frames(2);
    }

    Pane& pane() { return focused_pane(app()); }
    const std::vector<QuoteLink>& links() { return view_quote_links(app(), pane()); }

    /// The link whose quote begins with these words.
    std::size_t link_quoting(std::string_view words)
    {
        for (std::size_t index = 0; index < links().size(); ++index)
            if (plain_text(buffer().doc, links()[index].quote_start.node).starts_with(words))
                return index;
        ADD_FAILURE() << "no quote of " << words;
        return 0;
    }
};

TEST_F(QuoteMarks, LinksEachQuoteToItsSourceAndSaysHowWell)
{
    ASSERT_EQ(links().size(), 3u);
    const std::size_t careless = link_quoting("The pendulum rod grows a bit");
    EXPECT_EQ(quote_tooltip(app(), app().focus, careless),
              "Quoted from Pavel · approximate match · click to show source");
    EXPECT_EQ(quote_tooltip(app(), app().focus, link_quoting("I have oiled")),
              "Quoted from Ines · click to show source");
    EXPECT_EQ(quote_tooltip(app(), app().focus, 99), "");

    collect_context_quotes(app(), pane(), links()[careless].quote_end);
    EXPECT_THAT(app().quote_menu, ElementsAre(Field(&QuoteMenuItem::label, "Go to Quoted Message (Pavel)")));
    collect_context_quotes(app(), pane(), links()[careless].source_start);
    EXPECT_THAT(app().quote_menu,
                ElementsAre(Field(&QuoteMenuItem::label, "Go to Reply Quoting This (Ines)")));
    EXPECT_EQ(app().quote_menu_buf, pane().buffer);
}

TEST_F(QuoteMarks, AJumpLeavesACutThatWouldHideItsTarget)
{
    const std::size_t link = link_quoting("I have oiled");
    set_pane_cut(app(), pane(), links()[link].message);
    run_frames();
    ASSERT_NE(pane_cut(app(), pane()), kNoNode);

    jump_quote(app(), app().focus, link, true);
    run_frames();
    EXPECT_EQ(pane_cut(app(), pane()), kNoNode);
    EXPECT_THAT(plain_text(buffer().doc, pane().sel.active.node), HasSubstr("oiled the movement"));
    EXPECT_THAT(app().status_text, testing::Not(HasSubstr("not found")));
}

TEST_F(QuoteMarks, EveryQuoteInSightHasAnArrow)
{
    std::set<int> arrows;
    for (int y = 0; y < pane().view_h; y += 2)
        for (int x = 0; x < pane().view_w; x += 2)
            arrows.insert(quote_icon_at(app(), pane(), static_cast<float>(x), static_cast<float>(y)));
    // The third quote lies below the fold.
    EXPECT_THAT(arrows, ElementsAre(-1, 0, 1));
}

TEST_F(QuoteMarks, LeavingTheViewForTheStatusLineForgetsTheQuoteUnderThePointer)
{
    const auto quote_point = [&]() -> std::optional<SDL_FPoint> {
        for (int y = 0; y < pane().view_h; y += 4)
            for (int x = 0; x < pane().view_w; x += 4)
                if (quote_at(app(), pane(), static_cast<float>(x), static_cast<float>(y)) >= 0)
                    return SDL_FPoint{static_cast<float>(pane().view_x + x),
                                      static_cast<float>(pane().view_y + y)};
        return std::nullopt;
    }();
    ASSERT_TRUE(quote_point);
    move_mouse(quote_point->x, quote_point->y);
    ASSERT_GE(app().hover.quote, 0);

    move_mouse(quote_point->x, static_cast<float>(app().window_h - status_bar_h / 2));
    EXPECT_LT(app().hover.quote, 0);
}

}  // namespace
}  // namespace quorvel::app
