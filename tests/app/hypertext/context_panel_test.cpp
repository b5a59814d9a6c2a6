#include <filesystem>
#include <fstream>
#include <optional>

#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/fake_transport.h"
#include "app/hypertext/context_links.h"
#include "app/hypertext/context_panel.h"
#include "app/hypertext/quote_marks.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "document/links.h"
#include "document/text_queries.h"
#include "foundation/user_dirs.h"
#include "layout/caret_geometry.h"
#include "support/quoting_thread.h"

namespace quorvel::app {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class ContextPanelTest : public AppFixture {
protected:
    ContextPanel& panel() { return app().context; }

    void hover_link(const std::string& href)
    {
        app().hover = {};
        app().hover.link_href = href;
        app().hover.link_view = app().focus;
        refresh_context_panel(app());
    }
};

TEST_F(ContextPanelTest, ShowsTheSourceOfAQuoteOnceForEachDocument)
{
    start_with("");
    const std::string copy = parent_dir(buffer().path) + "/quotes.xml";
    std::filesystem::copy_file(data_dir() + "/examples/quotes-demo.xml", copy);
    start(copy);
    run_frames();
    const std::size_t links = view_quote_links(app(), focused_pane(app())).size();
    ASSERT_GT(links, 0u);
    show_quote_in_context(app(), app().focus, 0);
    EXPECT_TRUE(app().tool(WindowKind::Context).open);
    EXPECT_EQ(panel().title, "Quote source");
    EXPECT_EQ(panel().subtitle, "Quoted from Ines");
    EXPECT_THAT(panel().note, StartsWith("Exact match in this thread\nQuote: “"));
    ASSERT_TRUE(panel().has_doc);

    // The layout forgets what it scrolled to; asking again must not lay the panel out once more.
    panel().relayout = false;
    panel().focus_node = kNoNode;
    refresh_context_panel(app());
    EXPECT_FALSE(panel().relayout);

    // After an edit the key names another document.
    const std::string key = panel().key;
    focused_pane(app()).sel = selection_at(view_quote_links(app(), focused_pane(app()))[0].quote_start);
    type("x");
    refresh_context_panel(app());
    EXPECT_NE(panel().key, key);
}

TEST_F(ContextPanelTest, AQuoteShownWithNothingHoveredFollowsTheLettersTypedIntoIt)
{
    start_with("");
    const std::string copy = parent_dir(buffer().path) + "/quotes.xml";
    std::filesystem::copy_file(data_dir() + "/examples/quotes-demo.xml", copy);
    start(copy);
    run_frames();
    Pane& view = focused_pane(app());
    ASSERT_FALSE(view_quote_links(app(), view).empty());
    const NodeId quoting = view_quote_links(app(), view)[0].quote_start.node;
    const int shown = app().focus;
    show_quote_in_context(app(), shown, 0);
    ASSERT_TRUE(app().tool(WindowKind::Context).open);
    // Back in the view, the caret inside the quoted passage.
    focus_view(app(), shown);
    view.sel = selection_at(view_quote_links(app(), view)[0].quote_start);
    // The pointer then rests on the panel, over nothing of the view.
    app().hover = {};
    for (const std::string letter : {"q", "r"}) {
        type(letter);
        run_frames();
        EXPECT_EQ(plain_text(panel().doc, quoting), plain_text(buffer().doc, quoting)) << letter;
    }
    EXPECT_NE(plain_text(buffer().doc, quoting).find("qr"), std::string::npos)
        << plain_text(buffer().doc, quoting);
}

TEST_F(ContextPanelTest, ALetterThatUnlinksTheQuoteUnderThePointerShowsNoOtherQuotesSource)
{
    // Replies that quote the messages they answer, word for word.
    start_with(quoting_thread(40, {.words = 5, .branches = false}), "thread.md");
    run_frames(2);
    Pane& view = focused_pane(app());
    const std::vector<QuoteLink>& links = view_quote_links(app(), view);
    ASSERT_GT(links.size(), 3u);
    const QuoteLink clicked = links[2];
    // A click inside the quoted passage, at the start of its fifth word, opens the panel on its source.
    const float font = static_cast<float>(app().fonts.body_size());
    const CaretScreenPos at = caret_screen_pos(
        view.layout, {clicked.quote_start.node, clicked.quote_start.span, clicked.quote_start.offset + 22},
        view.scroll_y, font);
    ASSERT_TRUE(at.valid);
    click(static_cast<float>(view.view_x + at.x + 1), static_cast<float>(view.view_y + at.y + at.height / 2));
    run_frames(2);
    ASSERT_TRUE(panel().quote_shown);
    ASSERT_EQ(panel().quote_message, clicked.message);
    focus_view(app(), app().focus);
    // A letter there, under the pointer, and more until the passage no longer quotes its source: the links
    // after it are numbered one less then, and the number the pointer rested on names the next reply's,
    // which the panel must not show, nor anything but what it showed while nothing is hovered.
    const std::size_t before = links.size();
    for (int letter = 0; letter < 12 && view_quote_links(app(), view).size() == before; ++letter)
        type("x");
    ASSERT_LT(view_quote_links(app(), view).size(), before);
    run_frames(2);
    EXPECT_EQ(panel().quote_message, clicked.message);
}

TEST_F(ContextPanelTest, PreviewsLocalLinksAndSaysWhatItCannot)
{
    start_with("# Here\n\nWords.\n");
    const std::string folder = parent_dir(buffer().path);
    std::ofstream(folder + "/other.md") << "# Other\n\nThe other page.\n";
    std::filesystem::create_directory(folder + "/folder");

    hover_link("other.md");
    EXPECT_EQ(panel().title, "Page");
    EXPECT_TRUE(panel().has_doc);
    hover_link("folder");
    EXPECT_EQ(panel().text, "File not found.");
    hover_link("book.epub");
    EXPECT_EQ(panel().text, "This format needs an import step and is not previewed in Context.");

    hover_link("datadir:examples/tour.md");
    EXPECT_NE(panel().text, "File not found.");
    EXPECT_TRUE(panel().has_doc);
}

TEST_F(ContextPanelTest, FetchesAFailingPageOnceAndKeepsItsError)
{
    start_with("# Here\n\nWords.\n");
    const test::FakeTransport transport;
    const std::string far = "gemini://example.org/far";
    app().tool(WindowKind::Context).open = true;
    hover_link(far);
    EXPECT_EQ(panel().text, "Fetching page…");
    ASSERT_TRUE(run_frames_until([&] {
        refresh_context_panel(app());
        return panel().loading.empty();
    })) << "the fetch never ended";
    for (int frame = 0; frame < 5; ++frame) {
        run_frames();
        refresh_context_panel(app());
    }
    EXPECT_EQ(transport.requests(far), 1);
    EXPECT_THAT(panel().text, StartsWith("Could not load page."));
}

TEST_F(ContextPanelTest, TheTextOfATargetFollowsItsEditsAndWhatElseIsShown)
{
    start_with("Go [there](#aim).\n\n## The aim\n\nWords.\n");
    app().tool(WindowKind::Context).open = true;
    hover_link("#aim");
    EXPECT_EQ(panel().text, "The aim");

    // The text is kept while the document is as it was, and read again once the target is edited.
    Document& doc = buffer().doc;
    const NodeId heading = jump_to_href(doc, "#aim")->node;
    focused_pane(app()).sel = selection_at({heading, 0, 3});
    type("x");
    hover_link("#aim");
    EXPECT_EQ(panel().text, "Thex aim");

    // Another text shown between two hovers of the same target is not taken for the target's.
    hover_link("other.md");
    hover_link("#aim");
    EXPECT_EQ(panel().text, "Thex aim");
}

TEST_F(ContextPanelTest, ResolvesItsLinksAgainstThePageTheyCameFrom)
{
    start_with("# Here\n\nWords.\n");
    const struct {
        std::string base;
        std::string href;
        std::string target;
    } cases[] = {
        {"https://a.test/dir/page#top", "#part", "https://a.test/dir/page#part"},
        {"https://a.test/dir/page", "next", "https://a.test/dir/next"},
        {"gemini://g.test/dir/page", "next.gmi", "gemini://g.test/dir/next.gmi"},
        {"", "mailto:someone@a.test", "mailto:someone@a.test"},
        {"/notes/page.md", "#part", "/notes/page.md#part"},
        {"", "", ""},
    };
    for (const auto& [base, href, target] : cases) {
        panel().base = base;
        EXPECT_EQ(context_link_target(app(), href), target) << base << " " << href;
    }
}

}  // namespace
}  // namespace quorvel::app
