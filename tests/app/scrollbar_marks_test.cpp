#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/app_fixture.h"
#include "app/drawing/pane_drawing.h"
#include "app/drawing/pane_scrollbar.h"
#include "app/drawing/status_line.h"
#include "app/input/navigation_keys.h"
#include "app/navigation/follow_link.h"
#include "app/prompts/find_bar.h"
#include "app/prompts/prompt.h"
#include "app/reading/paged_view.h"
#include "app/shell/document_buffers.h"
#include "app/track_shot.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "document/folds.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "held_clock.h"
#include "layout/caret_geometry.h"
#include "layout/section_marks.h"
#include "support/build_tree.h"
#include "support/system_call_filters.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {
namespace {

/// Chapters enough for a track with marks of both colours close together.
std::string chapters()
{
    std::string text;
    for (int chapter = 1; chapter <= 40; ++chapter) {
        text += "# Chapter " + std::to_string(chapter) + "\n\n";
        for (int part = 1; part <= 3; ++part)
            text += "## Part " + std::to_string(part) + "\n\nA short paragraph of prose.\n\n";
    }
    return text;
}

class ScrollbarMarks : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    /// The track's pixels, with the caret at the start so that its mark and the thumb are where a fresh
    /// start puts them.
    std::string track_at_start()
    {
        press(SDLK_HOME, SDL_KMOD_CTRL);
        run_frames(2);
        const std::string window = view_pixels();
        const Rect track = pane_scrollbar_track(pane());
        const std::size_t pitch = window.size() / static_cast<std::size_t>(app().window_h);
        std::string rows;
        for (int y = track.y; y < track.bottom(); ++y)
            rows += window.substr(static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(track.x) * 4,
                                  static_cast<std::size_t>(track.w) * 4);
        return rows;
    }

    /// Page ahead, drafts and the rest that wait for the keys to calm down have their turn, and the first
    /// count of a long document is taken.
    void settle_with(test::HeldClock& clock)
    {
        run_frames(2);
        clock.advance(kCalmBeforePageAheadMs * 3);
        run_frames(3);
        ASSERT_TRUE(
            run_frames_until([&] { return buffer().first_counts == nullptr && find_settled(app()); }));
        run_frames(2);
    }

    Caret in_text(int index, std::uint32_t offset)
    {
        return {text_nodes(buffer().doc, buffer().doc.root)[static_cast<std::size_t>(index)], 0, offset};
    }
};

// A long document is first shown before its kinds of block and its outline are counted, which a thread
// of their own does; once they are, its views know its headings and its track shows their marks.
TEST_F(ScrollbarMarks, OfALongDocumentFollowTheFirstCountMadeApart)
{
    std::string text = chapters();
    for (int paragraph = 0; paragraph < 200'000; ++paragraph)
        text += "p\n\n";
    start_with(text);
    run_frames();
    ASSERT_FALSE(pane().layout.glyphs.empty());
    // Until a frame takes the count over from its thread, which a quick thread may finish before the first
    // frame ends, the views go without it.
    if (buffer().first_counts) {
        EXPECT_FALSE(buffer().kinds.counted());
        EXPECT_FALSE(pane().facts.has_headings);
        EXPECT_TRUE(kept_section_marks(pane().section_memo).empty());
    }
    ASSERT_TRUE(run_frames_until([&] { return buffer().first_counts == nullptr; }));
    run_frames();
    EXPECT_TRUE(pane().facts.has_headings);
    EXPECT_EQ(kept_section_marks(pane().section_memo).size(), 160u);
}

// The first letter among many sections, after the document is opened or the view has jumped far down, takes
// over the layout that the view made in the pause before it, as each later letter takes over the one
// before: it steps over no run of blocks one at a time, and the marks it leaves are those of a whole build.
TEST_F(ScrollbarMarks, TheFirstLetterAmongManySectionsTakesOverTheLayoutOfThePauseBeforeIt)
{
    std::string text;
    for (int heading = 0; heading < 20'000; ++heading)
        text += "# Heading " + std::to_string(heading) + "\n\n";
    for (const bool jumped : {false, true}) {
        SCOPED_TRACE(jumped ? "after a jump to the end" : "after opening");
        test::HeldClock clock;
        start_with(text);
        settle_with(clock);
        if (jumped) {
            press(SDLK_END, SDL_KMOD_CTRL);
            run_frames(2);
        }
        clock.advance(kCalmBeforePageAheadMs * 3);
        run_frames(3);
        const std::size_t stepped = app().layout.work().runs_stepped;
        type("x");
        EXPECT_LT(app().layout.work().runs_stepped - stepped, 4u);
        const SectionMarkInputs fresh{&pane().height_hints, folded_sections_of(app(), pane()),
                                      static_cast<double>(body_font(app(), pane()).height())};
        EXPECT_EQ(kept_section_marks(pane().section_memo),
                  build_section_marks(buffer().doc, pane().layout, fresh));
        EXPECT_EQ(kept_section_marks(pane().section_memo).size(), 20'000u);
    }
}

// Letters in the middle of many sections while the view still measures what the outline window's step of
// its width estimated, a share between each two: each takes the flow over as the layout after the share left
// it, stepping over no run of blocks one at a time, and the marks it leaves are those of a whole build.
TEST_F(ScrollbarMarks, LettersWhileTheOutlinesStepSettlesTakeOverTheLayoutOfTheShareBeforeThem)
{
    std::string text;
    for (int section = 0; section < 6'000; ++section) {
        text += "## Section " + std::to_string(section) + "\n\n";
        for (int paragraph = 0; paragraph < 3; ++paragraph)
            text += "w" + std::to_string(3 * section + paragraph) + " abc de\n\n";
    }
    test::HeldClock clock;
    start_with(text);
    settle_with(clock);
    scroll_view_to(app(), pane(), pane_max_scroll(app(), pane()) / 2);
    run_frames(2);
    click(static_cast<float>(pane().view_x + pane().view_w / 2),
          static_cast<float>(pane().view_y + pane().view_h / 2));
    run_frames(2);
    // Shares small enough that the measuring takes many of them.
    app().blocks_measured_in_a_frame = 200;
    command(UiCommand::ToggleOutline);
    run_frames(2);
    ASSERT_TRUE(pane().layout.settles_later);
    int letters = 0;
    for (; letters < 12 && pane().layout.settles_later; ++letters) {
        lay_out_again_to_hand_on(app());
        run_frames();
        const std::size_t stepped = app().layout.work().runs_stepped;
        type("x");
        const std::string what = "letter " + std::to_string(letters);
        EXPECT_LT(app().layout.work().runs_stepped - stepped, 16u) << what;
        const SectionMarkInputs fresh{&pane().height_hints, folded_sections_of(app(), pane()),
                                      static_cast<double>(body_font(app(), pane()).height())};
        EXPECT_EQ(kept_section_marks(pane().section_memo),
                  build_section_marks(buffer().doc, pane().layout, fresh))
            << what;
    }
    EXPECT_GT(letters, 8);
}

// Letters at the top of a document whose other tile shows its middle: the other tile stepped over all above
// its band in one part, and a letter in the part's first run leaves the rest of it to be taken over at
// once rather than stepped over run by run. Both tiles follow their marks from one count of the outline,
// and the marks of each are those of a whole build.
TEST_F(ScrollbarMarks, LettersAtTheTopBesideASplitAtTheMiddleTakeTheOtherTilesPartOverAtOnce)
{
    std::string text;
    for (int section = 0; section < 20'000; ++section)
        text += "## Section " + std::to_string(section) + "\n\nw" + std::to_string(section) + " abc de\n\n";
    test::HeldClock clock;
    start_with(text);
    settle_with(clock);
    press(SDLK_BACKSLASH, SDL_KMOD_CTRL);
    run_frames(2);
    ASSERT_TRUE(app().split);
    Pane& other = app().panes[kSplitView];
    scroll_view_to(app(), other, pane_max_scroll(app(), other) / 2);
    focus_view(app(), kMainView);
    press(SDLK_HOME, SDL_KMOD_CTRL);
    run_frames(2);
    const auto rest = [&] {
        clock.advance(kCalmBeforePageAheadMs * 3);
        for (int frame = 0; frame < 1'000 && lay_out_again_to_hand_on(app()); ++frame)
            run_frames();
        run_frames(2);
    };
    rest();
    for (int letter = 0; letter < 3; ++letter) {
        const std::string what = "letter " + std::to_string(letter);
        const std::size_t stepped = app().layout.work().runs_stepped;
        type("x");
        EXPECT_LT(app().layout.work().runs_stepped - stepped, 8u) << what;
        for (const int view : {kMainView, kSplitView}) {
            Pane& tile = app().panes[view];
            const SectionMarkInputs fresh{&tile.height_hints, folded_sections_of(app(), tile),
                                          static_cast<double>(body_font(app(), tile).height())};
            EXPECT_EQ(kept_section_marks(tile.section_memo),
                      build_section_marks(buffer().doc, tile.layout, fresh))
                << what << ", view " << view;
            EXPECT_FALSE(tile.section_memo.outline.counted()) << what << ", view " << view;
        }
        rest();
    }
    EXPECT_TRUE(buffer().outline.counted());
}

// A link followed to a heading far down the page the view shows lands on it as a jump within the document
// does: the view keeps its layout and lays out the band around the heading, and the marks are followed
// there rather than found again through the whole document, and are those of a whole build.
TEST_F(ScrollbarMarks, AFollowedLinkWithinThePageKeepsTheMarksThatItDidNotMove)
{
    std::string text;
    for (int heading = 0; heading < 20'000; ++heading)
        text += "# Heading " + std::to_string(heading) + "\n\n";
    test::HeldClock clock;
    start_with(text);
    settle_with(clock);
    // Of the marks, only those that the new band reaches are read again; a following that gave up reads none.
    pane().section_memo.pieces_read = std::numeric_limits<std::size_t>::max();
    ASSERT_TRUE(navigate_anchor_link(app(), app().focus, "#heading 15000", {}));
    run_frames(3);

    EXPECT_LT(pane().section_memo.pieces_read, 2'000u);
    const Caret target = in_text(15'000, 0);
    EXPECT_EQ(pane().sel.active.node, target.node);
    const CaretScreenPos shown = caret_screen_pos(pane().layout, target, 0, 1);
    ASSERT_TRUE(shown.valid);
    EXPECT_GE(shown.y, pane().scroll_y);
    EXPECT_LT(shown.y, pane().scroll_y + pane().view_h / 2.0);
    const SectionMarkInputs fresh{&pane().height_hints, folded_sections_of(app(), pane()),
                                  static_cast<double>(body_font(app(), pane()).height())};
    EXPECT_EQ(kept_section_marks(pane().section_memo),
              build_section_marks(buffer().doc, pane().layout, fresh));
    EXPECT_EQ(kept_section_marks(pane().section_memo).size(), 20'000u);
}

// Where the system starts no more threads, the first count is made at once rather than end the program.
TEST_F(ScrollbarMarks, OfALongDocumentAreCountedAtOnceWhereNoThreadCanStart)
{
    std::string text = chapters();
    for (int paragraph = 0; paragraph < 200'000; ++paragraph)
        text += "p\n\n";
    const std::string path = dirs.write("long.md", text);
    const auto counted_without_threads = [&] {
        if (!test::refuse_new_threads())
            return false;
        start(path);
        run_frames(2);
        return buffer().first_counts == nullptr && pane().facts.has_headings &&
               kept_section_marks(pane().section_memo).size() == 160u &&
               compute_status(app()).right.starts_with("200920 words");
    };
    EXPECT_EXIT(std::_Exit(counted_without_threads() ? 0 : 1), testing::ExitedWithCode(0), "");
}

// The marks are kept from layout to layout while no block moves; whatever an edit did, the track must
// show what it shows when the program starts afresh on the edited text.
TEST_F(ScrollbarMarks, AfterAnEditAreThoseOfAFreshStartOnTheEditedText)
{
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typing in a line", [this] { type("xyz"); }},
        {"a new paragraph that moves all below", [this] { press(SDLK_RETURN); }},
        {"a heading joined to the paragraph before it",
         [this] {
             pane().sel = selection_at(in_text(3, 0));
             press(SDLK_BACKSPACE);
         }},
    };
    for (const auto& [name, edit] : edits) {
        start_with(chapters());
        run_frames(2);
        pane().sel = selection_at(in_text(2, 5));
        run_frames(2);
        edit();
        run_frames(2);
        const std::string edited = track_at_start();
        start_with(markup());
        run_frames(2);
        EXPECT_TRUE(edited == track_at_start()) << name;
    }
}

/// The shipped tour, without its pictures, whose loading is not the subject here, and once more with its
/// threads, sections and headings repeated, as a longer document of the same blocks.
std::string tour_without_pictures(int copies)
{
    std::ifstream file(test::staged_data_dir() / "examples" / "tour.md");
    std::string text;
    for (std::string line; std::getline(file, line);)
        if (!line.starts_with("![") && !line.starts_with(":::page"))
            text += line + "\n";
    std::string all;
    for (int copy = 0; copy < copies; ++copy)
        all += text + "\n";
    return all;
}

/// Chapters of blocks in which a layout places headings other than one block below another: the title of
/// a thread, and headings in columns side by side, besides plain sections and lists.
std::string placed_headings(std::mt19937& random)
{
    std::string text = "# Placed headings\n\n";
    for (int chapter = 1; chapter <= 30; ++chapter) {
        const std::string number = std::to_string(chapter);
        text += "## Chapter " + number + "\n\n";
        for (int line = static_cast<int>(random() % 4); line >= 0; --line)
            text += "A paragraph of a few words, some of them long enough to wrap at times.\n\n";
        switch (random() % 3) {
        case 0:
            text += ":::thread subject=\"Talk " + number + "\"\n:::message id=m" + number +
                    " from=Maren\nA question.\n:::\n:::message from=Tobias in-reply-to=m" + number +
                    "\nAn answer.\n:::\n:::\n\n";
            break;
        case 1:
            text += ":::columns\n:::column\n### Left " + number +
                    "\n\nOne side.\n:::\n:::column\n### Right " + number +
                    "\n\nThe other side, which is longer than the first.\n:::\n:::\n\n";
            break;
        default: text += "### Part " + number + "\n\n- an item\n- another item\n\n"; break;
        }
    }
    return text;
}

/// The marks that each row of a view's track shows: 'T' for a top heading, 's' for the other headings, 'F'
/// for a match of the find bar and 'C' for the caret, as they are painted over one another.
std::string track_rows(App& app, int view)
{
    return test::track_shot(app, view, [](Uint8 r, Uint8 g, Uint8 b) {
        return r == 25 && g == 90 && b == 170     ? 'T'
               : r == 140 && g == 160 && b == 190 ? 's'
               : r == 200 && g == 120 && b == 40  ? 'F'
               : r == 40 && g == 140 && b == 70   ? 'C'
                                                  : '.';
    });
}

// Whatever sizes, edits, pages and tiles a view went through, its track shows the marks that a window
// started afresh on the same text, at the same size and places, shows: those inside blocks that a layout
// stepped over stand where the layout put them when it measured those blocks, and the caret's where its
// block stands, far from the band too: at the start, above a view paged down, and at the end, below a view
// that has not gone so far.
TEST_F(ScrollbarMarks, AfterResizesEditsPagesAndSplitsAreThoseOfAFreshWindowInTheSameState)
{
    test::HeldClock clock;
    const CliOptions window;
    struct Step {
        const char* name;
        std::function<void()> take;
    };
    const auto resize = [&](int w, int h) { return [&, w, h] { SDL_SetWindowSize(app().window, w, h); }; };
    const auto split = [&] {
        if (app().split) {
            command(UiCommand::JoinKeepLeft);
        } else {
            command(UiCommand::SideBySide);
            command(UiCommand::IndependentTiles);
        }
    };
    const std::vector<Step> steps = {
        {"a pixel taller", resize(window.width, window.height + 1)},
        {"the first size", resize(window.width, window.height)},
        {"800x600", resize(800, 600)},
        {"typed at the start of the title",
         [&] {
             press(SDLK_HOME, SDL_KMOD_CTRL);
             type("ZZZ ");
         }},
        {"typed where the caret is", [&] { type("x"); }},
        {"Page Down", [&] { press(SDLK_PAGEDOWN); }},
        {"Page Down twice",
         [&] {
             press(SDLK_PAGEDOWN);
             press(SDLK_PAGEDOWN);
         }},
        {"the split opened or closed", split},
    };
    const auto settle = [&] { settle_with(clock); };
    // The carets are told by their text nodes' numbers, which the same text gives in both windows.
    const auto caret_at = [&](std::size_t text_node) {
        const std::vector<NodeId> texts = text_nodes(buffer().doc, buffer().doc.root);
        for (const int view : live_views(app()))
            app().panes[view].sel = selection_at({texts[text_node % texts.size()], 0, 0});
        run_frames();
    };
    start_with("x");
    std::mt19937 random(57);
    // A pixel taller and back, a word typed before the title, in one tile and in a split, and pages down a
    // longer document; then sequences of any steps.
    const std::vector<std::vector<std::size_t>> chosen = {{0, 1}, {3}, {7, 3}, {5, 5, 6}};
    const std::vector<std::string> documents = {tour_without_pictures(1), tour_without_pictures(6),
                                                placed_headings(random)};
    for (std::size_t document = 0; document < documents.size(); ++document) {
        for (std::size_t sequence = 0; sequence < chosen.size() + 12; ++sequence) {
            std::vector<std::size_t> order =
                sequence < chosen.size() ? chosen[sequence] : std::vector<std::size_t>{};
            for (std::size_t count = order.empty() ? 1 + random() % 4 : 0; count > 0; --count)
                order.push_back(random() % steps.size());
            SDL_SetWindowSize(app().window, window.width, window.height);
            start_with(documents[document]);
            settle();
            std::string taken;
            for (const std::size_t index : order) {
                steps[index].take();
                settle();
                taken += std::string(steps[index].name) + "; ";
            }
            const std::size_t texts = text_nodes(buffer().doc, buffer().doc.root).size();
            const std::vector<std::size_t> carets = {0, texts - 1};
            const bool was_split = app().split;
            const int focus = app().focus;
            std::vector<std::pair<int, double>> places;
            for (const int view : live_views(app()))
                places.emplace_back(view, app().panes[view].scroll_y);
            std::vector<std::vector<std::string>> walked;
            for (const std::size_t caret : carets) {
                caret_at(caret);
                walked.emplace_back();
                for (const auto& place : places)
                    walked.back().push_back(track_rows(app(), place.first));
            }

            start_with(markup());
            settle();
            if (was_split)
                split();
            app().focus = focus;
            settle();
            // The first layout at a place far down lays out what it had only stepped over, and keeps the
            // text at the top where it stood; at the place again, it has all it needs around.
            for (int round = 0; round < 2; ++round) {
                for (const auto& [view, scroll] : places) {
                    app().panes[view].scroll_y = scroll;
                    ensure_virtual_layout(app(), app().panes[view]);
                }
                settle();
            }
            for (std::size_t caret = 0; caret < carets.size(); ++caret) {
                caret_at(carets[caret]);
                for (std::size_t index = 0; index < places.size(); ++index) {
                    const int view = places[index].first;
                    ASSERT_EQ(app().panes[view].scroll_y, places[index].second)
                        << "document " << document << ": " << taken;
                    EXPECT_EQ(track_rows(app(), view), walked[caret][index])
                        << "document " << document << ", view " << view << ", caret in text node "
                        << carets[caret] << " of " << texts << ": " << taken;
                }
            }
        }
    }
}

/// Blocks of every kind that a match can lie in, some of them holding "row" and "rows", `blocks` of them
/// under headings of sections.
std::string rows_in_every_kind_of_block(std::mt19937& random, int blocks)
{
    // About a hundred matches, whatever the length, so that the first ones reach down the track.
    const auto one_in = static_cast<unsigned>(std::max(blocks / 60, 3));
    const auto words = [&] {
        const unsigned which = random() % one_in;
        return which == 0 ? std::string("a row of words") : which == 1 ? "two rows here" : "words alone";
    };
    std::string text = "# Rows\n\n";
    for (int block = 0; block < blocks; ++block) {
        switch (random() % 9) {
        case 0: text += "## A heading with " + words() + "\n\n"; break;
        case 1: text += "- an item with " + words() + "\n- another item\n\n"; break;
        case 2:
            text += "| one | two |\n|---|---|\n| " + words() + " | cell |\n| cell | " + words() + " |\n\n";
            break;
        case 3: text += "```\ncode with " + words() + "\n```\n\n"; break;
        case 4: text += "> a quote with " + words() + "\n\n"; break;
        case 5:
            text += ":::stretch\n:::summary\nthe summary, " + words() + "\n:::\n\nthe full text, " + words() +
                    "\n:::\n\n";
            break;
        default:
            text += "A paragraph of prose with " + words() + ", long enough to wrap at times.\n\n";
            break;
        }
    }
    return text;
}

/// Whether every row of one track with a mark of `kind` has a row with one within `reach` rows in the other,
/// both ways.
bool marks_near(const std::string& one, const std::string& other, char kind, int reach)
{
    const auto covered = [&](const std::string& from, const std::string& in) {
        for (std::size_t row = 0; row < from.size(); ++row) {
            if (from[row] != kind)
                continue;
            const std::size_t first = row > static_cast<std::size_t>(reach) ? row - reach : 0;
            if (in.find(kind, first) > row + static_cast<std::size_t>(reach))
                return false;
        }
        return true;
    };
    return covered(one, other) && covered(other, one);
}

// While the find bar is open, the track marks its first matches wherever they lie: in the band, above it
// or below it, in a block of any kind; after every step the track is that of a window started afresh in
// the same state, and the marks stand where a layout of the whole document puts them, but for what the
// estimates of blocks never measured, such as the cells of a table out of the band, leave a few rows off.
TEST_F(ScrollbarMarks, OfTheFirstMatchesAreThoseOfAFreshWindowAndOfAWholeLayout)
{
    test::HeldClock clock;
    const CliOptions window;
    std::string needle = "row";
    const auto settle = [&] { settle_with(clock); };
    const auto open_find = [&] {
        open_search(app(), PromptKind::Find, SearchFocus::Take);
        find_set_texts(app(), needle + "\n");
    };
    struct Step {
        const char* name;
        std::function<void()> take;
    };
    const std::vector<Step> steps = {
        {"a letter more or less",
         [&] {
             needle = needle == "rows" ? "row" : "rows";
             find_set_texts(app(), needle + "\n");
         }},
        {"the next match", [&] { find_step(app(), false); }},
        {"the match before", [&] { find_step(app(), true); }},
        {"thirty matches on",
         [&] {
             for (int i = 0; i < 30; ++i)
                 find_step(app(), false);
         }},
        {"a pixel taller",
         [&] {
             SDL_SetWindowSize(app().window, window.width, window.height + (app().window_h & 1 ? -1 : 1));
         }},
        {"Page Down", [&] { press(SDLK_PAGEDOWN); }},
        {"paged and back",
         [&] {
             set_paged(app(), pane(), true);
             settle();
             set_paged(app(), pane(), false);
         }},
        {"closed, or opened again",
         [&] {
             if (is_find_prompt(app().prompt.kind))
                 close_prompt(app());
             else
                 open_find();
         }},
        {"a section folded or unfolded",
         [&] {
             std::vector<NodeId> sections;
             for (const NodeView node : TreeWalk(buffer().doc, buffer().doc.root))
                 if (node.kind == NodeKind::Section)
                     sections.push_back(node.id);
             if (!sections.empty())
                 toggle_section_fold(app(), sections[sections.size() / 3]);
         }},
    };
    start_with("x");
    std::mt19937 random(69);
    const std::vector<std::string> documents = {rows_in_every_kind_of_block(random, 40),
                                                rows_in_every_kind_of_block(random, 2500)};
    for (std::size_t document = 0; document < documents.size(); ++document) {
        for (int sequence = 0; sequence < 10; ++sequence) {
            std::vector<std::size_t> order = {};
            for (std::size_t count = 1 + random() % 4; count > 0; --count)
                order.push_back(random() % steps.size());
            needle = "row";
            SDL_SetWindowSize(app().window, window.width, window.height);
            start_with(documents[document]);
            settle();
            open_find();
            // The frame that takes in the text read, at once for a short document, marks the matches already.
            ASSERT_TRUE(run_frames_until([&] { return find_settled(app()); }));
            std::string taken = "opened; ";
            const auto marks_of_the_first_matches = [&] {
                const std::string rows = track_rows(app(), app().focus);
                return is_find_prompt(app().prompt.kind) ? std::ranges::count(rows, 'F') : 1;
            };
            EXPECT_GT(marks_of_the_first_matches(), 0) << "document " << document << ": " << taken;
            for (const std::size_t index : order) {
                steps[index].take();
                settle();
                taken += std::string(steps[index].name) + "; ";
            }
            const std::string walked = track_rows(app(), app().focus);
            const bool finding = is_find_prompt(app().prompt.kind);
            const Selection selection = pane().sel;
            const double scroll = pane().scroll_y;
            const auto& sections = buffer().section_folds.nodes;
            std::vector<NodeId> folded(sections.begin(), sections.end());
            // Stretches that a match was shown in were opened.
            const FoldMap stretches = buffer().folds;
            const int height = app().window_h;
            EXPECT_TRUE(!finding || std::ranges::count(walked, 'F') > 0)
                << "document " << document << ": " << taken;

            start_with(markup());
            SDL_SetWindowSize(app().window, window.width, height);
            settle();
            for (const NodeId section : folded)
                toggle_section_fold(app(), section);
            if (buffer().folds != stretches) {
                buffer().folds = stretches;
                force_full_pane_layout(app(), pane());
            }
            if (finding) {
                open_find();
                app().prompt.match = selection;
                app().prompt.origin = selection.anchor;
                app().prompt.origin_buffer = pane().buffer;
            }
            pane().sel = selection;
            settle();
            for (int round = 0; round < 2; ++round) {
                pane().scroll_y = scroll;
                ensure_virtual_layout(app(), pane());
                settle();
            }
            ASSERT_EQ(pane().scroll_y, scroll) << "document " << document << ": " << taken;
            const std::string fresh = track_rows(app(), app().focus);
            force_full_pane_layout(app(), pane());
            const std::string whole = track_rows(app(), app().focus);
            EXPECT_EQ(fresh, walked) << "document " << document << ": " << taken;
            constexpr int kReach = 6;
            EXPECT_TRUE(marks_near(whole, walked, 'F', kReach))
                << "document " << document << ", laid out whole: " << taken << "\n"
                << whole << "\n"
                << walked;
        }
    }
}
}  // namespace
}  // namespace quorvel::app
