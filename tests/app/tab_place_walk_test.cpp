// A seeded walk over the ways in which a view is moved without the reader moving it: a tab switch, a zoom
// step, the outline docked or closed, the window resized, the tab bar shown or hidden, another scale of the
// chrome, the outline's dock hidden or shown and another width of text, each taken while the reader's tab is
// shown or while another is, in the scrolled and in the paged view, in a file and in a new document. Wherever
// the walk shows the reader's tab, it must stand where a view that never showed it stands once put at the
// place that the reader left, under the same size, zoom and mode.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/navigation/open_address.h"
#include "app/reading/paged_view.h"
#include "app/shell/command_line.h"
#include "app/shell/document_buffers.h"
#include "app/view_walks.h"
#include "app/views/text_zoom.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "document/text_queries.h"
#include "editing/caret_motion.h"
#include "import/format_choice.h"

namespace quorvel::app {
namespace {

using walks::walk_words;

/// Headings over paragraphs of every length, lists and code, so that each width and zoom breaks the lines
/// elsewhere and the view lays out only a band of it.
std::string generated_document(std::mt19937& rng)
{
    std::string text = "# " + walk_words(rng, 3) + "\n";
    const int blocks = 90 + static_cast<int>(rng() % 60);
    for (int block = 0; block < blocks; ++block) {
        switch (rng() % 8) {
        case 0: text += "\n## " + walk_words(rng, 2 + static_cast<int>(rng() % 4)) + "\n"; break;
        case 1: text += "\n- " + walk_words(rng, 4) + "\n- " + walk_words(rng, 12) + "\n"; break;
        case 2: text += "\n```\n" + walk_words(rng, 3) + "\n" + walk_words(rng, 5) + "\n```\n"; break;
        default: text += "\n" + walk_words(rng, 20 + static_cast<int>(rng() % 140)) + "\n"; break;
        }
    }
    return text;
}

enum class Subject { File, NewDocument };
enum class Mode { Scrolled, Paged };
enum class Step { SwitchTab, ZoomIn, ZoomOut, Outline, Resize, TabBar, UiScale, Dock, TextWidth };
constexpr int kStepKinds = 9;

/// The sizes the walk gives the window, the first being the one it starts at.
struct Size {
    int width;
    int height;
};
constexpr Size kSizes[] = {{1024, 768}, {800, 600}, {900, 700}};

/// How a view shows the place that the reader left: how far below its top the line of the place stands,
/// and in pages the spread shown.
struct Shown {
    double below = 0;
    unsigned spread = 0;
};

class TabPlaceWalk : public AppFixture {
protected:
    Pane& main_pane() { return app().panes[kMainView]; }

    Shown shown(Pane& pane, const ViewAnchor& place)
    {
        const double y = caret_doc_y(app(), pane, place.caret).value_or(-1e9);
        return {y - pane.scroll_y, pane.paged_live ? nearest_spread(pane) : 0};
    }

    /// How a view that never showed the buffer stands, laid out now in the main tile and put at the place.
    Shown fresh_view_at(const ViewAnchor& place)
    {
        return walks::measure_fresh_view(app(), kMainView, place,
                                         [&](Pane& fresh) { return shown(fresh, place); });
    }

    /// Opens the reader's tab and another beside it, puts the reader at a place of the seed's choosing, with
    /// the caret elsewhere, and leaves that tab shown.
    void open_tabs(std::mt19937& rng, Subject subject, Mode mode)
    {
        const std::string text = generated_document(rng);
        std::mt19937 other_rng(rng());
        const std::string other = generated_document(other_rng);
        if (subject == Subject::File) {
            start_with(text, "reader.md");
            command(UiCommand::NewTab);
            run_frames();
            ASSERT_TRUE(navigate_to_url(app(), dirs.write("other.md", other)));
            run_frames();
            command(UiCommand::PreviousTab);
        } else {
            start_with(other, "other.md");
            command(UiCommand::NewDocument);
            ASSERT_TRUE(path_of(app(), main_pane()).empty());
            edit(app());
            buffer().doc = parse_document(text, {});
            app().relayout = true;
        }
        // The zoom of local files outlives the program, and so the walk before.
        command(UiCommand::ResetZoom);
        run_frames(2);
        reader_ = main_pane().buffer;
        if (mode == Mode::Paged) {
            press(SDLK_F8);
            ASSERT_TRUE(main_pane().paged_live);
            page_goto_spread(app(), main_pane(),
                             static_cast<unsigned>(rng() % (spread_count(main_pane()) * 2 / 3)));
        } else {
            main_pane().scroll_y = static_cast<double>(rng() % 100) / 100 * 0.7 * main_pane().layout.height;
            ensure_virtual_layout(app(), main_pane());
        }
        run_frames(2);
        Caret caret;
        move_to_document_start(buffer().doc, caret);
        for (std::uint32_t node = rng() % 40; node > 0; --node)
            move_to_next_node(buffer().doc, caret);
        main_pane().sel = {caret, caret};
        run_frames();
    }

    bool reader_shown() { return main_pane().buffer == reader_; }

    void take(Step step)
    {
        switch (step) {
        case Step::SwitchTab: press(SDLK_PAGEDOWN, SDL_KMOD_CTRL); break;
        case Step::ZoomIn: press(SDLK_EQUALS, SDL_KMOD_CTRL); break;
        case Step::ZoomOut: press(SDLK_MINUS, SDL_KMOD_CTRL); break;
        case Step::Outline:
            command(UiCommand::ToggleOutline);
            outline_ = !outline_;
            break;
        case Step::Resize: {
            size_ = (size_ + 1) % std::size(kSizes);
            SDL_SetWindowSize(app().window, kSizes[size_].width, kSizes[size_].height);
            break;
        }
        case Step::TabBar:
            command(UiCommand::ToggleTabBar);
            tab_bar_ = !tab_bar_;
            break;
        case Step::UiScale:
            scaled_ = !scaled_;
            command(UiCommand::SetUiScale, scaled_ ? "1.5" : std::to_string(base_ui_scale_));
            break;
        case Step::Dock: set_dock_hidden(app(), Dock::Left, !dock_hidden(app(), Dock::Left)); break;
        case Step::TextWidth:
            narrow_ = !narrow_;
            command(UiCommand::SetTextWidth, std::to_string(narrow_ ? 50 : base_text_width_));
            break;
        }
        run_frames(2);
        zoom_ = view_zoom(app(), main_pane());
    }

    /// A step of the seed's choosing, or one that brings the walk back to where it began.
    Step next_step(std::mt19937& rng, bool homeward)
    {
        if (!homeward)
            return static_cast<Step>(rng() % kStepKinds);
        std::vector<Step> home{Step::SwitchTab};
        if (zoom_ > 0)
            home.push_back(Step::ZoomOut);
        if (zoom_ < 0)
            home.push_back(Step::ZoomIn);
        if (outline_)
            home.push_back(Step::Outline);
        if (size_ != 0)
            home.push_back(Step::Resize);
        if (tab_bar_)
            home.push_back(Step::TabBar);
        if (scaled_)
            home.push_back(Step::UiScale);
        if (dock_hidden(app(), Dock::Left))
            home.push_back(Step::Dock);
        if (narrow_)
            home.push_back(Step::TextWidth);
        return home[rng() % home.size()];
    }

    bool at_home()
    {
        return zoom_ == 0 && !outline_ && size_ == 0 && !tab_bar_ && !scaled_ && !narrow_ &&
               !dock_hidden(app(), Dock::Left);
    }

    /// Starts a walk with the chrome and the settings as the program starts with them.
    void start_at_home()
    {
        zoom_ = 0;
        outline_ = false;
        size_ = 0;
        tab_bar_ = false;
        scaled_ = false;
        narrow_ = false;
    }

    BufferId reader_ = kNoBuffer;
    int zoom_ = 0;
    bool outline_ = false;
    std::size_t size_ = 0;
    bool tab_bar_ = false;  ///< Toggled from how it started.
    bool scaled_ = false;
    bool narrow_ = false;
    float base_ui_scale_ = 1;
    int base_text_width_ = 0;
};

std::string step_name(Step step)
{
    constexpr const char* kNames[] = {"switch",  "zoom in",  "zoom out", "outline",   "resize",
                                      "tab bar", "ui scale", "dock",     "text width"};
    return kNames[static_cast<int>(step)];
}

TEST_F(TabPlaceWalk, EveryWayOfMovingKeepsThePlaceThatTheReaderLeft)
{
    constexpr int kWalks = 32;
    constexpr int kSteps = 10;
    for (int seed = 1; seed <= kWalks; ++seed) {
        std::mt19937 rng(static_cast<std::uint32_t>(seed));
        const Subject subject = seed % 2 ? Subject::File : Subject::NewDocument;
        const Mode mode = seed / 2 % 2 ? Mode::Paged : Mode::Scrolled;
        start_at_home();
        open_tabs(rng, subject, mode);
        base_ui_scale_ = app().view_settings.ui_scale;
        base_text_width_ = app().view_settings.measure_chars;
        if (HasFatalFailure())
            return;
        const ViewAnchor place = text_at_top(app(), main_pane());
        const Selection sel = main_pane().sel;
        const Shown left = shown(main_pane(), place);
        std::string walk = "seed " + std::to_string(seed) +
                           (subject == Subject::File ? ", a file" : ", a new document") +
                           (mode == Mode::Paged ? ", in pages:" : ", scrolled:");

        for (int taken = 0; taken < 3 * kSteps && (taken < kSteps || !at_home() || !reader_shown());
             ++taken) {
            const Step step = next_step(rng, taken >= kSteps);
            walk += " " + step_name(step) + (step == Step::SwitchTab || reader_shown() ? "" : " (hidden)");
            take(step);
            if (!reader_shown())
                continue;
            const Shown now = shown(main_pane(), place);
            const Shown fresh = fresh_view_at(place);
            EXPECT_NEAR(now.below, fresh.below, 1) << walk;
            EXPECT_EQ(now.spread, fresh.spread) << walk;
            EXPECT_EQ(main_pane().sel, sel) << walk;
        }
        ASSERT_TRUE(at_home() && reader_shown()) << walk;
        EXPECT_NEAR(shown(main_pane(), place).below, left.below, 1) << walk << ", and home again";
        EXPECT_EQ(shown(main_pane(), place).spread, left.spread) << walk << ", and home again";
    }
}

/// What is typed into a new document after its tab was left goes where its caret was.
TEST_F(TabPlaceWalk, ANewDocumentKeepsItsCaretAndItsPlaceThroughATabSwitch)
{
    std::string other;
    for (int line = 0; line < 80; ++line)
        other += "A line of another file, number " + std::to_string(line) + ".\n\n";
    start_with(other, "other.md");
    press(SDLK_N, SDL_KMOD_CTRL);
    ASSERT_TRUE(path_of(app(), main_pane()).empty());
    type("Draft");
    for (int line = 0; line < 30; ++line) {
        press(SDLK_RETURN);
        type("Line " + std::to_string(line));
    }
    run_frames(2);
    ASSERT_GT(main_pane().scroll_y, 0);
    const double scroll = main_pane().scroll_y;
    const Selection sel = main_pane().sel;

    press(SDLK_PAGEUP, SDL_KMOD_CTRL);
    ASSERT_NE(path_of(app(), main_pane()), "");
    press(SDLK_PAGEDOWN, SDL_KMOD_CTRL);
    run_frames(2);
    EXPECT_EQ(main_pane().sel, sel);
    EXPECT_NEAR(main_pane().scroll_y, scroll, 1);
    type("z");
    EXPECT_TRUE(markup().ends_with("Line 29z\n")) << markup();
    EXPECT_TRUE(markup().starts_with("# Draft")) << markup();
}

}  // namespace
}  // namespace quorvel::app
