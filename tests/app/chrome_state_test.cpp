/*
 * Checks what the program tells its chrome about the focused page: tabs, addresses, history,
 * services and whether it can be edited. The tests change the document, the history or the
 * buffer's path directly, or act through clicks and navigation, then build the state and compare
 * its fields. Where a change has to pass through the program first, frames are run before the
 * state is built. A few tests look beyond the state, at ImGui's tooltip window, the status bar's
 * height and the text of the about page.
 */
#include <functional>

#include <imgui_internal.h>

#include "app/about/about_info.h"
#include "app/about/about_page.h"
#include "app/about/about_sections.h"
#include "app/app_fixture.h"
#include "app/chrome_state/build_ui_state.h"
#include "app/navigation/open_address.h"
#include "app/shell/status_message.h"
#include "audio/audio_tags_and_names.h"
#include "foundation/text.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/ui_state.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

class ChromeProjection : public AppFixture {
protected:
    // Builds into a new object at each call, so a test can keep an earlier state and compare it
    // with a later one.
    UiState state()
    {
        UiState built;
        build_ui_state(app(), built);
        return built;
    }
};

TEST_F(ChromeProjection, DescribesTheFocusedFileAndItsTab)
{
    start_with("# Notes\n\ntext\n");
    run_frames();
    const UiState shown = state();
    EXPECT_TRUE(shown.has_path && shown.editable && shown.can_edit_local_copy && shown.page_has_headings);
    EXPECT_EQ(shown.site_icon_name, "site-file");
    ASSERT_EQ(shown.tabs.size(), 1u);
    EXPECT_TRUE(shown.tab_tooltip(shown.tabs[0].id).ends_with("textures (estimated): 0 B"));
    // One past the only tab's id belongs to no tab, and must give an empty text rather than
    // another tab's.
    EXPECT_EQ(shown.tab_tooltip(shown.tabs[0].id + 1), "");
}

TEST_F(ChromeProjection, ATabShowsItsTooltipOnlyUnderThePointer)
{
    start_with("text\n");
    // Repeats `step` until a tooltip shows, for a second at most. When none is expected, the whole
    // second has to pass before the answer is false.
    const auto shown_within_a_second = [this](const std::function<void()>& step) {
        const Ticks until = now_ticks() + 1000;
        // The signed difference keeps the order right when the tick count wraps: with `until` at
        // 994 and the clock at 4294967290, it is still 1000.
        while (static_cast<std::int32_t>(until - now_ticks()) > 0) {
            step();
            SDL_Delay(20);
            // ImGui gives its first tooltip window this name and keeps the window after it has
            // closed, so finding it is not enough: it must also be active in the current frame.
            if (const ImGuiWindow* tooltip = ImGui::FindWindowByName("##Tooltip_00");
                tooltip && tooltip->Active)
                return true;
        }
        return false;
    };
    // Clicked, the tab keeps the chrome's keyboard navigation; keys for the document then make it visible.
    click(80, 126);
    move_mouse(600, 500);
    EXPECT_FALSE(shown_within_a_second([this] { press(SDLK_END, SDL_KMOD_CTRL); }));
    move_mouse(80, 126);
    EXPECT_TRUE(shown_within_a_second([this] { run_frames(); }));
}

TEST_F(ChromeProjection, TellsStretchtextWithASummaryAsTheDocumentChanges)
{
    start_with("text\n");
    EXPECT_FALSE(state().has_stretchtext);

    Document& doc = buffer().doc;
    // The nodes go straight into the document, without an edit command, so the state has to find
    // the change by itself.
    const NodeId stretch = doc.create(NodeKind::Stretch, doc.root);
    doc.append_text(doc.create(NodeKind::Paragraph, stretch), "long");
    run_frames();
    EXPECT_FALSE(state().has_stretchtext) << "a stretch without a summary has nothing to fold";

    const NodeId summary = doc.create(NodeKind::Summary, stretch);
    doc.append_text(summary, "short");
    run_frames();
    EXPECT_TRUE(state().has_stretchtext);

    // This click must open a popup, which the assertion below confirms; the answer has to stay the
    // same while one is open.
    click(214, 13);
    run_frames();
    ASSERT_TRUE(app().ui->popup_open());
    EXPECT_TRUE(state().has_stretchtext);

    // The stretch node stays in the document, so the answer must turn back because the summary is
    // gone.
    doc.detach(summary);
    run_frames();
    EXPECT_FALSE(state().has_stretchtext);
}

TEST_F(ChromeProjection, HistoryMenusListTheTwentyNearestPages)
{
    start_with("text\n");
    NavHistory& history = buffer().nav;
    // Of the entries 0 to 31 the current one is 30, which leaves thirty pages behind and one
    // ahead. The back menu keeps twenty, the nearest first: it begins with entry 29, labelled by
    // its address, and ends with entry 10, twenty steps back.
    history.entries.resize(32);
    history.entries[29].address = "previous";
    history.current = 30;
    const UiState shown = state();
    ASSERT_EQ(shown.back_history.size(), 20u);
    EXPECT_EQ(shown.back_history.front().label, "previous");
    EXPECT_EQ(shown.back_history.back().steps, -20);
    EXPECT_EQ(shown.forward_history.size(), 1u);
}

TEST_F(ChromeProjection, AServiceThatCannotBeFetchedSaysWhy)
{
    start_with("text\n");
    const UiState shown = state();
    EXPECT_FALSE(shown.services.front().enabled);
    EXPECT_TRUE(contains(shown.services.front().tooltip, "QUORVEL_WIKIPEDIA"));
    EXPECT_TRUE(shown.services.back().enabled);
    EXPECT_EQ(shown.services.back().tooltip, "examples/feeds.md");
}

TEST_F(ChromeProjection, WhatIsKeptOfThePageFollowsItToTheNextPage)
{
    start_with("text\n");
    const UiState first = state();
    // The second file lies in a folder of its own, so that the address one level up has to change
    // along with the page's.
    ASSERT_TRUE(navigate_to_url(app(), dirs.write("deeper/other.md", "more\n")));
    run_frames();
    const UiState second = state();
    EXPECT_NE(second.focused_address, first.focused_address);
    EXPECT_NE(second.up_address, first.up_address);
    EXPECT_TRUE(second.up_address.ends_with("/deeper/")) << second.up_address;
    EXPECT_EQ(second.tabs.at(0).label, "other.md");

    // The same buffer may come to hold a page of a service, as a fetch's answer does.
    buffer().path = "hn:item?id=8863";
    // No frame runs after the path has changed, so building the state must itself notice that what
    // was kept belongs to another page.
    const UiState third = state();
    EXPECT_EQ(third.web_page_address, "https://news.ycombinator.com/item?id=8863");
    EXPECT_EQ(third.alternate_view_address, third.web_page_address);
    // The local file had neither address, which shows that those of the third state come from the
    // new path.
    EXPECT_TRUE(second.web_page_address.empty() && second.alternate_view_address.empty());
    EXPECT_NE(third.page_address, second.page_address);
    EXPECT_NE(third.tabs.at(0).label, second.tabs.at(0).label);
}

TEST_F(ChromeProjection, WithoutChromeTheStatusLineShowsOnlyForAMessage)
{
    start_with("text\n");
    app().chrome_hidden = true;
    // Ends any message still showing from the start, which would keep the status line open.
    app().status_until = 0;
    run_frames();
    EXPECT_EQ(status_bar_h, 0);
    flash_status(app(), "news");
    run_frames();
    // The line takes its full height for the message although the chrome is still hidden.
    EXPECT_EQ(status_bar_h, status_bar_full_h);
}

TEST_F(ChromeProjection, TheAboutPageIsReadOnlyAndClaimsNothingAbsent)
{
    start_with("text\n");
    open_about_page(app());
    EXPECT_EQ(buffer().path, "about:");
    EXPECT_FALSE(state().editable);

    // The text is made here with a fixed version, while its sections describe the running build.
    // The rows expected below presume a build without SQLite or speech, on a machine without
    // pandoc.
    const std::string text = about_markdown({.version = "1", .sections = about_sections(app().sdl_renderer)});
    for (const std::string_view line : {
             "\n\n## Images\n\n- **plinvet**",
             "- **Drafts** — *not available* (unsaved edits in the revision store); needs "
             "`-DQUORVEL_SQLITE=ON`\n",
             "- **Text to Speech** — *not available*; needs Linux or Android\n",
             "(canonical) — [examples/semantic.xml](examples/semantic.xml)\n",
             "- **Pandoc import** — *not available* (`.epub`, `.docx`, `.odt`, ",
             "`.ris`, `.jira`, read-only through cached Markdown); needs `pandoc` on PATH\n",
             "- **EPUB** — `.epub`, read-only, built in when pandoc is missing\n",
         })
        EXPECT_TRUE(contains(text, line)) << line;
    // The audio row follows the decoders that were built in.
    EXPECT_EQ(contains(text, "- **Audio links** — *not available*"), audio_decoder_versions().empty());
}

}  // namespace
}  // namespace quorvel::app
