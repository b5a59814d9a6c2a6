/*
 * Drives a running application with made-up SDL events, commands and direct pointer calls, then
 * checks the document, selection, status line, windows and scroll position that result. Input goes
 * in by two paths: deliver hands an event straight to handle_event and runs no frame, while
 * SDL_PushEvent leaves it in SDL's queue for the next run_frames. Layout moves on with frames, so
 * a click aimed through it needs frames run first. The helpers look up the focused view anew at
 * each call, so what they return follows a change of focus. The find bar's results are compared
 * with a search made from nothing over the same document, and the gamepad's cases plug a virtual
 * device into SDL.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <SDL3/SDL.h>
#include <gmock/gmock.h>

#include "app/app_fixture.h"
#include "app/commands/command_dispatch.h"
#include "app/drawing/status_line.h"
#include "app/input/event_dispatch.h"
#include "app/input/focused_edit.h"
#include "app/input/gamepad.h"
#include "app/input/pointer_drag.h"
#include "app/input/pointer_hover.h"
#include "app/input/pointer_press.h"
#include "app/navigation/open_address.h"
#include "app/prompts/commit_prompt.h"
#include "app/prompts/file_dialog.h"
#include "app/prompts/find_bar.h"
#include "app/prompts/prompt.h"
#include "app/prompts/search_text_job.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "app/windows/document_windows.h"
#include "document/caret.h"
#include "document/document_comparison.h"
#include "document/span_text.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/search_text.h"
#include "editing/selecting.h"
#include "editing/text_editing.h"
#include "editing/text_search.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/format_choice.h"
#include "markup/markup.h"
#include "support/build_tree.h"
#include "support/scoped_full_disk.h"
#include "typeset/sdl_handles.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// SDL's CTRL, SHIFT and ALT masks each hold the bits of the left and the right key, so these
// chords say that both sides are down. Where one side matters, as for a release, SDL_KMOD_LCTRL or
// SDL_KMOD_LALT is used instead.
constexpr SDL_Keymod kCtrlShift = SDL_KMOD_CTRL | SDL_KMOD_SHIFT;
constexpr SDL_Keymod kCtrlAlt = SDL_KMOD_CTRL | SDL_KMOD_ALT;

// Stays an aggregate so that tables can write {SDLK_TAB} for a bare key and {SDLK_B,
// SDL_KMOD_CTRL} for a chord.
struct Keys {
    SDL_Keycode key;
    SDL_Keymod held = SDL_KMOD_NONE;
};

class Input : public AppFixture {
protected:
    // Asked for again at each use: after a Tab to the other tile the same call gives the other
    // view, so a reference that must stay on one view has to be kept before the focus moves.
    Pane& pane() { return focused_pane(app()); }
    // A reference to the live text, which the next message overwrites. Copy it where it must
    // outlast another action.
    const std::string& status() { return app().status_text; }
    std::string selected() { return selected_text(buffer().doc, pane().sel); }

    /// A point of the window on the view's first glyph, such as that of a link that opens the document.
    SDL_FPoint over_first_glyph()
    {
        // The first glyph laid out for offset 0 is taken, so the point is right only where the
        // block wanted comes first in the view.
        const auto glyph = std::ranges::find_if(pane().layout.glyphs,
                                                [](const PositionedGlyph& each) { return each.offset == 0; });
        // ADD_FAILURE records the failure without leaving the function, so a point must still be
        // returned; the caller goes on with (0, 0).
        if (glyph == pane().layout.glyphs.end()) {
            ADD_FAILURE() << "the view shows no glyph";
            return {};
        }
        // Layout coordinates count from the top of the document, so the scroll is taken off to get
        // the window's. The 2 to the right and 4 up put the point inside the glyph: with view_x
        // 100 and a glyph at x 10, the pointer goes to 112.
        return {static_cast<float>(pane().view_x) + glyph->x + 2,
                static_cast<float>(pane().view_y) + static_cast<float>(glyph->y - pane().scroll_y) - 4};
    }

    /// The second word of the first block.
    void select_words()
    {
        // In "Some words here." offset 5 is the "w", so 6 lies inside "words", and select_word_at
        // widens the selection from there to the whole word.
        pane().sel.active.offset = 6;
        select_word_at(buffer().doc, pane().sel);
    }

    /// Unlike `send` it runs no frame, so what follows meets the very same state.
    void deliver(SDL_Event event) { handle_event(app(), event); }

    // Sends the press alone, with no release, and fills in only the key, its modifiers and the
    // repeat flag. Since deliver bypasses SDL's queue, neither a window nor a scancode is given
    // here, unlike in the cases that push their events.
    void hit(Keys keys, bool repeat = false)
    {
        SDL_Event event{SDL_EVENT_KEY_DOWN};
        event.key.key = keys.key;
        event.key.mod = keys.held;
        event.key.repeat = repeat;
        deliver(event);
    }

    // The event carries just the pointer. It is handled before this returns, so the c_str() of a
    // temporary string lives long enough when made in the call itself.
    void enter(const char* text)
    {
        SDL_Event event{SDL_EVENT_TEXT_INPUT};
        event.text.text = text;
        deliver(event);
    }

    // Aims at the middle of the focused view, so the view needs its size from an earlier layout.
    // The file named does not have to exist for the event to be sent.
    void drop_in_view(const std::string& path)
    {
        SDL_Event event{SDL_EVENT_DROP_FILE};
        event.drop.x = static_cast<float>(pane().view_x + pane().view_w / 2);
        event.drop.y = static_cast<float>(pane().view_y + pane().view_h / 2);
        event.drop.data = path.c_str();
        deliver(event);
    }

    // Takes its view as an argument because the view under the pointer may be another than the
    // focused one. Only the press is sent.
    void middle_click(const Pane& target)
    {
        SDL_Event event{SDL_EVENT_MOUSE_BUTTON_DOWN};
        event.button.button = SDL_BUTTON_MIDDLE;
        event.button.x = static_cast<float>(target.view_x + target.view_w / 2);
        event.button.y = static_cast<float>(target.view_y + target.view_h / 2);
        deliver(event);
    }

    // Puts the text in as the prompt's whole content and commits it at once, without keys. A
    // refused answer leaves the prompt open, which lets a caller look at it or commit again.
    void answer(PromptKind kind, std::string text)
    {
        open_prompt(app(), kind, std::move(text));
        commit_prompt(app());
    }

    /// Stands in for the system's dialog, which has just ended.
    FileDialog& ended_dialog(PromptKind kind, FileDialog::Answer result)
    {
        // The buffer and the caret are noted as they stand now, so a test makes the answer out of
        // date by typing or changing the tab before it calls poll_file_dialog. The reference
        // returned lets the caller fill in more, such as the suggestion, before that poll.
        app().file_dialog = std::make_shared<FileDialog>();
        FileDialog& dialog = *app().file_dialog;
        dialog.kind = kind;
        dialog.buffer = pane().buffer;
        dialog.caret = pane().sel.active;
        dialog.answer = std::move(result);
        return dialog;
    }
};

TEST_F(Input, EditingKeysChangeTheDocumentInOneUndoStepEach)
{
    start_with("word\n");
    // Each row starts from the plain "word" and gives the whole document after one chord. The rows
    // are independent only because every change is undone before the next.
    const std::pair<Keys, const char*> cases[] = {
        {{SDLK_B, SDL_KMOD_CTRL}, "**word**\n"},
        {{SDLK_X, kCtrlShift}, "~~word~~\n"},
        {{SDLK_GRAVE, SDL_KMOD_CTRL}, "`word`\n"},
        {{SDLK_3, SDL_KMOD_CTRL}, "### word\n"},
        {{SDLK_1, SDL_KMOD_CTRL}, ":::heading\nword\n:::\n"},
        {{SDLK_2, SDL_KMOD_CTRL}, "## word\n"},
        {{SDLK_6, SDL_KMOD_CTRL}, "###### word\n"},
        {{SDLK_8, kCtrlShift}, "- word\n"},
        {{SDLK_Q, kCtrlShift}, "> word\n"},
        {{SDLK_T, kCtrlAlt}, "- [ ] word\n"},
    };
    for (const auto& [keys, expected] : cases) {
        // Selected again for each row, as the edit and its undo may leave another selection
        // behind.
        select_all(buffer().doc, pane().sel);
        hit(keys);
        EXPECT_EQ(markup(), expected);
        hit({SDLK_Z, SDL_KMOD_CTRL});
        // An assertion rather than an expectation: were the undo to leave anything, the later rows
        // would start from another text and fail for no reason of their own.
        ASSERT_EQ(markup(), "word\n");
    }
}

/// A letter typed, or a Backspace, with the caret on a transclusion of the document itself, where inserting
/// one leaves it, changes what the editing's own walk of the document would, found through the view's
/// index: the passage that each form of its target names, or nothing where none does.
TEST_F(Input, ALetterOrABackspaceOnATransclusionChangesThePassageThatItShows)
{
    // Counts the targets for which typing moved the caret off the transclusion. The check after
    // the loop needs at least one, as otherwise the comparisons would hold without a passage ever
    // being found.
    int redirected = 0;
    for (const std::string_view target :
         {"#the-harbour", "#The harbour", "#text:the%20gulls", "#Where the gulls call.", "#nowhere"}) {
        start_with("# Notes\n\n## The harbour\n\nA line of the harbour.\n\nWhere the gulls call.\n\nLast.\n");
        hit({SDLK_END, SDL_KMOD_CTRL});
        execute_command(app(), UiCommand::InsertTransclude);
        // Emptied first, so that the target typed next is the prompt's whole answer and not mixed
        // with a suggestion.
        app().minibuf.clear();
        enter(std::string(target).c_str());
        hit({SDLK_RETURN});
        const Caret on_include = pane().sel.active;
        ASSERT_EQ(buffer().doc.get(on_include.node).kind, NodeKind::Include) << target;
        // A copy of the document takes the same edits through the editing functions alone. It is
        // the yardstick: what the application does with its index must leave the same markup and
        // the same caret.
        Document walked = buffer().doc;
        Caret walked_caret = on_include;
        insert_text(walked, walked_caret, "x");
        redirected += walked_caret.node != on_include.node ? 1 : 0;
        enter("x");
        EXPECT_EQ(serialize_markup(buffer().doc), serialize_markup(walked)) << target;
        EXPECT_EQ(pane().sel.active, walked_caret) << target;

        // And a Backspace with the caret put back on it.
        pane().sel = {on_include, on_include};
        // Both documents already hold the "x" from the step before, and both carets go back to the
        // transclusion, so the two Backspaces start from equal states.
        walked_caret = on_include;
        delete_backward(walked, walked_caret);
        hit({SDLK_BACKSPACE});
        EXPECT_EQ(serialize_markup(buffer().doc), serialize_markup(walked)) << target;
        EXPECT_EQ(pane().sel.active, walked_caret) << target;
    }
    EXPECT_GT(redirected, 0);
}

TEST_F(Input, NoKeyPasteOrDropChangesALockedDocument)
{
    start_with("# Title\n\n- one\n- two\n\nlast\n");
    // Two steps down lead from the title past "one" to "two", and Shift+End selects that item. A
    // selection within a list gives Tab, Backspace and the moving keys something that they could
    // change.
    hit({SDLK_DOWN});
    hit({SDLK_DOWN});
    hit({SDLK_END, SDL_KMOD_SHIFT});
    ASSERT_EQ(selected(), "two");
    set_pane_locked(app(), pane(), true);
    SDL_SetClipboardText("pasted");
    const Selection selection = pane().sel;
    // Taken after locking, so the lock itself cannot account for a difference. Comparing the stamp
    // as well as the dirty flag looks at the document and not only at the buffer's own record.
    const Stamp before = buffer().doc.stamp();

    const Keys edits[] = {
        {SDLK_TAB},
        {SDLK_BACKSPACE},
        {SDLK_DELETE},
        {SDLK_RETURN, SDL_KMOD_CTRL},
        {SDLK_V, SDL_KMOD_CTRL},
        {SDLK_Q, kCtrlShift},
        {SDLK_C, kCtrlShift},
        {SDLK_MINUS, kCtrlShift},
        {SDLK_LEFTBRACKET, kCtrlAlt},
        {SDLK_RIGHTBRACKET, kCtrlAlt},
        {SDLK_DOWN, SDL_KMOD_ALT},
        {SDLK_UP, SDL_KMOD_ALT | SDL_KMOD_SHIFT},
    };
    for (const Keys keys : edits) {
        // Put back before each key, so that every key meets the same selection whatever the one
        // before did to it.
        pane().sel = selection;
        hit(keys);
    }
    enter("typed");
    middle_click(pane());
    // Clears the notices that the keys and the paste left, so the notice checked below can only
    // come from the drop.
    flash_status(app(), "");
    drop_in_view(dirs.write("picture.png", ""));

    EXPECT_EQ(status(), no_edit_notice(app()));
    EXPECT_EQ(buffer().doc.stamp(), before);
    EXPECT_FALSE(buffer().dirty);
    EXPECT_FALSE(buffer().history.can_undo());
}

// Backspace at the start, Delete at the end and moves that cannot be made change nothing in any kind of
// block, so they take no undo step, leave what can be redone, and mark nothing.
TEST_F(Input, AnEditThatChangesNothingTakesNoStepAndMarksNothing)
{
    // So many nodes that only 4 states are kept.
    std::string long_table = "| a | b |\n|---|---|\n";
    for (int row = 0; row < 27'000; ++row)
        long_table += "| c | d |\n";
    for (const std::string text :
         {"Words\n", "# Title\n", "- item\n- next\n", "> quote\n", "```\ncode\n```\n",
          "Term\n: Its meaning\n", "| a | b |\n|---|---|\n| c | d |\n", long_table.c_str()}) {
        // The long table has 27,000 rows of 10 characters, so the trace shows just the first 40
        // characters of a text.
        SCOPED_TRACE(text.substr(0, 40));
        start_with(text);
        // The comparison is with the markup as first written back, not with the source text, so a
        // difference in how the document is spelled does not count as a change.
        const std::string read = markup();
        const auto expect_unchanged = [&](const char* after) {
            EXPECT_EQ(markup(), read) << after;
            EXPECT_FALSE(buffer().dirty) << after;
            EXPECT_FALSE(buffer().history.can_undo()) << after;
            EXPECT_THAT(buffer_tab_label(app(), buffer().id), Not(StartsWith("*"))) << after;
        };
        // From the very start, Backspace has nothing before it to take or join, and the block has
        // none above it to change places with.
        hit({SDLK_HOME, SDL_KMOD_CTRL});
        hit({SDLK_BACKSPACE});
        expect_unchanged("Backspace at the start");
        command(UiCommand::MoveBlockUp);
        command(UiCommand::OutdentListItem);
        expect_unchanged("a move and an outdent that cannot be made");
        hit({SDLK_END, SDL_KMOD_CTRL});
        hit({SDLK_DELETE});
        // The second Delete catches a first one that seemed to do nothing but left the document in
        // a state where the next one acts.
        hit({SDLK_DELETE});
        expect_unchanged("Delete at the end");

        hit({SDLK_HOME, SDL_KMOD_CTRL});
        // Builds something to redo: the letter goes in and is undone, which also brings the caret
        // back to the start. The two Backspaces after it change nothing, so they must not clear
        // the redo history as a real edit would.
        enter("x");
        hit({SDLK_Z, SDL_KMOD_CTRL});
        ASSERT_TRUE(buffer().history.can_redo());
        hit({SDLK_BACKSPACE});
        hit({SDLK_BACKSPACE});
        EXPECT_TRUE(buffer().history.can_redo()) << "what was undone can still be redone";
    }
}

// A picture's corner and a column's border take an undo step and mark the document changed only where the
// drag leaves the document other than it was: not for a press in place, nor for a drag that comes back to
// where it began, whatever it did on the way; a key typed meanwhile is a step of its own after the drag's.
TEST_F(Input, ADragTakesAStepOnlyWhereItEndsWithTheDocumentChanged)
{
    std::ifstream picture(test::staged_data_dir() / "examples" / "pictures" / "noon.png", std::ios::binary);
    // Written beside the document, so that the relative address picture.png in the markup leads to
    // it.
    dirs.write("picture.png", std::string(std::istreambuf_iterator<char>(picture), {}));
    const std::string text =
        "Words\n\n![a picture](picture.png)\n\n| a | b | c |\n|---|---|---|\n| one | two | three |\n";
    // Gives a point 4 pixels inside the picture's lower right corner, in window coordinates: a
    // view at x 50 with a picture at x 10 and 200 wide gives 256. Without a laid out picture there
    // is no point, which the caller asserts.
    const auto corner = [this]() -> std::optional<SDL_Point> {
        if (pane().layout.images.empty())
            return std::nullopt;
        const PositionedImage& image = pane().layout.images.front();
        return SDL_Point{pane().view_x + static_cast<int>(image.x + image.w) - 4,
                         pane().view_y + static_cast<int>(image.y + image.h - pane().scroll_y) - 4};
    };
    // Halfway down the first column handle, with the scroll taken off, so the press lands on the
    // border and clear of its ends.
    const auto border = [this]() -> std::optional<SDL_Point> {
        if (pane().layout.column_handles.empty())
            return std::nullopt;
        const ColumnHandle& handle = pane().layout.column_handles.front();
        return SDL_Point{pane().view_x + static_cast<int>(handle.x),
                         pane().view_y + static_cast<int>(handle.y + handle.h / 2 - pane().scroll_y)};
    };
    struct Path {
        std::string name;
        // Distances are measured from the press and do not add up: {30, -20, 0} ends where it
        // began, not 10 to the right.
        std::vector<int> moves;  ///< Across from the press, one after another; the release is at the last.
        bool typed = false;      ///< A letter is typed before the release.
    };
    std::vector<Path> paths = {{"a press in place", {}},
                               {"a release in place", {0}},
                               {"there and back", {30, -20, 0}},
                               {"for real", {25}},
                               {"for real, back and out again", {25, 0, -15}},
                               {"for real with a letter typed", {25}, true},
                               {"there and back with a letter typed", {25, 0}, true}};
    // A fixed seed repeats the same paths at each run, so a failure can be met again by its trial
    // number.
    std::mt19937 random(58);
    for (int trial = 0; trial < 12; ++trial) {
        Path path{"random path " + std::to_string(trial), {}};
        // At least one move is drawn, so path.moves.back() below has an element to set.
        const int moves = std::uniform_int_distribution(1, 6)(random);
        for (int move = 0; move < moves; ++move)
            path.moves.push_back(std::uniform_int_distribution(-60, 60)(random));
        // Every other path is made to come back to its start, as a random end would seldom be
        // exactly 0 and the case that takes no undo step would hardly be tried.
        if (trial % 2 == 0)
            path.moves.back() = 0;
        paths.push_back(path);
    }
    for (const auto& [grip_name, grip] : {std::pair{"a picture's corner", std::function(corner)},
                                          std::pair{"a column's border", std::function(border)}}) {
        for (const Path& path : paths) {
            SCOPED_TRACE(testing::Message() << grip_name << ", " << path.name);
            start_with(text);
            // The frames lay out the picture and the table, without which neither grip has a
            // point.
            run_frames(2);
            // A copy, not a reference, as the drag works on the buffer's document itself.
            const Document before = buffer().doc;
            const std::optional<SDL_Point> at = grip();
            ASSERT_TRUE(at);
            pointer_left_down(app(), at->x, at->y, false);
            // Makes sure that the press took hold of something; a missed grip would otherwise pass
            // each path that expects no change.
            ASSERT_TRUE(app().image_drag || app().column_drag);
            for (const int across : path.moves) {
                pointer_motion(app(), at->x + across, at->y, false);
                // A frame after each move lets the drag be drawn and laid out on the way, so the
                // end is judged after real intermediate states.
                run_frames();
            }
            if (path.typed)
                enter("x");
            const int end = path.moves.empty() ? 0 : path.moves.back();
            pointer_left_up(app(), at->x + end, at->y);
            run_frames();

            // Only the last distance counts: {25, 0, -15} ends at -15 and has moved, {30, -20, 0}
            // has not.
            const bool moved = end != 0;
            EXPECT_EQ(!same_tree(before, buffer().doc), moved || path.typed);
            EXPECT_EQ(buffer().dirty, moved || path.typed);
            EXPECT_EQ(buffer_tab_label(app(), buffer().id).starts_with("*"), moved || path.typed);
            // One step for the drag and one for the letter. {25} with a letter gives 2, {25, 0}
            // with a letter gives 1, and {30, -20, 0} gives 0.
            const int steps = (moved ? 1 : 0) + (path.typed ? 1 : 0);
            for (int step = 0; step < steps; ++step) {
                ASSERT_TRUE(buffer().history.can_undo());
                command(UiCommand::Undo);
                // With both steps present, the first undo must take back the letter alone, so the
                // document still differs from its start by the drag.
                if (path.typed && moved && step == 0) {
                    EXPECT_FALSE(same_tree(before, buffer().doc)) << "the letter is undone before the drag";
                }
            }
            EXPECT_FALSE(buffer().history.can_undo());
            EXPECT_TRUE(same_tree(before, buffer().doc));
        }
    }
}

// The chords here copy an address, set a bookmark, open panels and pop the view out. None of them
// edits the text, so the lock must not swallow them, and the document must end up unmarked.
TEST_F(Input, ALockedPageStillTakesTheKeysThatOnlyReadIt)
{
    start_with("# Title\n\nwords\n");
    set_pane_locked(app(), pane(), true);
    ASSERT_TRUE(browsing(app()));

    hit({SDLK_U, kCtrlShift});
    EXPECT_EQ(status(), "Copied " + buffer().path);
    hit({SDLK_B, kCtrlShift});
    EXPECT_THAT(status(), StartsWith("Bookmarked"));
    hit({SDLK_H, kCtrlShift});
    EXPECT_TRUE(app().tool(WindowKind::History).open);
    hit({SDLK_B, kCtrlAlt});
    EXPECT_TRUE(app().tool(WindowKind::Backlinks).open);
    hit({SDLK_P, kCtrlShift});
    EXPECT_EQ(status(), "Popped out to window");
    EXPECT_FALSE(buffer().dirty);
}

TEST_F(Input, EveryHintThatOffersToKeepTheDocumentNamesTheExportThatWorks)
{
    const auto hint_leads_to_export = [this](const std::string& hint) {
        EXPECT_THAT(hint, HasSubstr("Ctrl+Shift+S"));
        // The blank after the S matters: without it the pattern would match the beginning of
        // "Ctrl+Shift+S", which the hint is meant to hold.
        EXPECT_THAT(hint, testing::Not(HasSubstr("Ctrl+S ")));
        hit({SDLK_S, kCtrlShift});
        // The dialog is taken out of the application, so it is not still pending when the next
        // hint is tried. Export may ask through the system's dialog or through the prompt, and
        // either one passes.
        const std::shared_ptr<FileDialog> dialog = std::exchange(app().file_dialog, nullptr);
        EXPECT_TRUE(app().prompt.kind == PromptKind::ExportAs ||
                    (dialog && dialog->kind == PromptKind::ExportAs))
            << hint;
        close_prompt(app());
    };

    // An imported HTML page is read-only without being locked, so F2 and Bold are answered with a
    // notice instead of an edit.
    start_with("<html><body><p>Imported words</p></body></html>\n", "page.html");
    ASSERT_TRUE(focused_read_only(app()));
    hit({SDLK_F2});
    hint_leads_to_export(status());
    execute_command(app(), UiCommand::Bold);
    hint_leads_to_export(status());

    start_with("Words\n");
    // Emptied so that the line computed next is not the message left by an earlier action.
    app().status_text.clear();
    hint_leads_to_export(compute_status(app()).text);
    execute_command(app(), UiCommand::Save);
    hint_leads_to_export(status());
}

TEST_F(Input, WindowKeysWorkWhileTheAddressFieldHasTheKeyboard)
{
    start_with("text\n");
    const BufferId first = buffer().id;
    command(UiCommand::NewTab);
    const BufferId second = buffer().id;
    ASSERT_NE(first, second);

    // The rows depend on their order, as each starts on the tab that the one before left: from the
    // second tab to the first, back to the second, to the first, and to the second again.
    const std::pair<Keys, BufferId> cases[] = {{{SDLK_TAB, SDL_KMOD_CTRL}, first},
                                               {{SDLK_TAB, kCtrlShift}, second},
                                               {{SDLK_PAGEUP, SDL_KMOD_CTRL}, first},
                                               {{SDLK_PAGEDOWN, SDL_KMOD_CTRL}, second}};
    for (const auto& [keys, shown] : cases) {
        // The field is focused again for each row, because a switch of tabs is expected to take
        // the keyboard away from it.
        app().ui->focus_url_bar();
        run_frames(2);
        ASSERT_TRUE(app().ui->want_capture_keyboard());
        hit(keys);
        run_frames();
        EXPECT_EQ(buffer().id, shown) << SDL_GetKeyName(keys.key);
        EXPECT_FALSE(app().ui->want_capture_keyboard()) << "the field holds the address of the other tab";
    }
    app().ui->focus_url_bar();
    run_frames(2);
    // The document has no unsaved change, so this one press ends the program without a warning
    // first.
    hit({SDLK_Q, SDL_KMOD_CTRL});
    EXPECT_FALSE(app().running);
}

TEST_F(Input, PanelKeysWorkWhereverTheKeyboardIs)
{
    start_with("# Title\n\ntext\n");
    // Each chord is pressed twice from each place below: the first press must open its window and
    // the second must close it.
    const std::pair<Keys, WindowKind> keys[] = {{{SDLK_B, kCtrlAlt}, WindowKind::Backlinks},
                                                {{SDLK_O, kCtrlShift}, WindowKind::Outline},
                                                {{SDLK_H, kCtrlShift}, WindowKind::History},
                                                {{SDLK_M, kCtrlAlt}, WindowKind::Sitemap},
                                                {{SDLK_P, kCtrlAlt}, WindowKind::Page},
                                                {{SDLK_F1}, WindowKind::Help},
                                                {{SDLK_F1, SDL_KMOD_SHIFT}, WindowKind::HoverHelp}};
    struct Place {
        const char* name;
        std::function<void()> go_there;
        bool chrome_field = false;  ///< Which lets go once a window opens with the keys.
    };
    const Place places[] = {
        {"the document", [] {}},
        {"the address field",
         [&] {
             app().ui->focus_url_bar();
             run_frames(2);
             ASSERT_TRUE(app().ui->want_capture_keyboard());
         },
         true},
        {"the find bar's field",
         [&] {
             command(UiCommand::Find);
             run_frames(2);
             ASSERT_TRUE(app().ui->want_capture_keyboard());
         },
         true},
        {"the find bar before its field shows", [&] { execute_command(app(), UiCommand::Find); }},
        {"a prompt", [&] { open_prompt(app(), PromptKind::OpenFile, ""); }},
    };
    for (const Place& place : places) {
        for (const auto& [chord, kind] : keys) {
            for (const bool opens : {true, false}) {
                // Gone to again before each press, since a window that opens may have taken the
                // keyboard away from the place.
                place.go_there();
                hit(chord);
                run_frames();
                EXPECT_EQ(app().tool(kind).open, opens)
                    << SDL_GetKeyName(chord.key) << " from " << place.name;
                // Not every window takes the keys as it opens. The field has to let go only where
                // the key focus has moved away from the document.
                if (opens && place.chrome_field && app().key_focus != KeyFocus::Document) {
                    EXPECT_FALSE(app().ui->want_capture_keyboard()) << "the window that opened has the keys";
                }
            }
        }
        // Closes the prompt or find bar that this place opened, so that the next place does not
        // start with it still there.
        close_prompt(app());
        run_frames();
    }
}

TEST_F(Input, EachEscapeClosesOneThingTheTopmostFirst)
{
    start_with("# Title\n\nword\n");
    const auto open = [&](WindowKind kind) { return app().tool(kind).open; };
    hit({SDLK_O, kCtrlShift});
    ASSERT_TRUE(open(WindowKind::Outline));
    // The order expected at the end depends on this: the outline is docked, so the floating
    // history lies above it and closes sooner.
    ASSERT_NE(app().tool(WindowKind::Outline).dock, Dock::Floating);
    hit({SDLK_H, kCtrlShift});
    command(UiCommand::Credentials);
    command(UiCommand::Preferences);
    run_frames(2);

    // With text typed into its field, the find bar is the one thing that Escape closes.
    for (const bool in_the_chrome : {false, true}) {
        execute_command(app(), UiCommand::Find);
        // The same Escape is tried on two ways in. After frames the chrome's field holds the
        // keyboard, and the text goes through the fixture's type and press; without a frame, the
        // events go straight to the handler.
        if (in_the_chrome) {
            run_frames(2);
            ASSERT_TRUE(app().ui->want_capture_keyboard());
            type("word");
            press(SDLK_ESCAPE);
            run_frames();
        } else {
            enter("word");
            hit({SDLK_ESCAPE});
        }
        EXPECT_FALSE(find_prompt_open(app())) << in_the_chrome;
        EXPECT_TRUE(open(WindowKind::Outline) && open(WindowKind::History)) << in_the_chrome;
        EXPECT_TRUE(app().show_preferences && app().show_credentials) << in_the_chrome;
    }
    // Opened last of the panels, so the backlinks have the keys and are the first of the windows
    // to close once both dialogs are gone.
    hit({SDLK_B, kCtrlAlt});

    // The dialogs lie over every window.
    const float title_y = static_cast<float>(app().window_h - 560) / 2 + 8;
    // The height is half of what 560 leaves of the window's, plus 8: a window 800 high gives 128.
    // The assertion after the click makes sure that it hit neither a close button nor a place
    // outside the dialogs.
    click(static_cast<float>(app().window_w) / 2, title_y);
    run_frames();
    ASSERT_TRUE(app().show_preferences && app().show_credentials) << "the click on the title closes nothing";
    const std::pair<const char*, std::function<bool()>> closing_order[] = {
        {"Preferences, in front", [&] { return app().show_preferences; }},
        {"Credentials", [&] { return app().show_credentials; }},
        {"the backlinks, which have the keys", [&] { return open(WindowKind::Backlinks); }},
        {"the floating history above the docked outline", [&] { return open(WindowKind::History); }},
        {"the outline", [&] { return open(WindowKind::Outline); }},
    };
    // After each Escape every row is checked, not just the one due: rows up to the current one
    // must be closed and the later ones open. After the first Escape only Preferences is gone, and
    // after the third the history and the outline remain.
    for (std::size_t closing = 0; closing < std::size(closing_order); ++closing) {
        press(SDLK_ESCAPE);
        run_frames();
        for (std::size_t row = 0; row < std::size(closing_order); ++row)
            EXPECT_EQ(closing_order[row].second(), row > closing)
                << closing_order[row].first << " after Escape " << closing + 1;
    }
    select_all(buffer().doc, pane().sel);
    press(SDLK_ESCAPE);
    EXPECT_TRUE(pane().sel.empty()) << "with nothing left open, Escape drops the selection";
}

TEST_F(Input, EscapeClosesTheWindowInFrontBeforeTheOneWithTheKeys)
{
    const auto open = [&](WindowKind kind) { return app().tool(kind).open; };
    const auto open_backlinks = [&] { hit({SDLK_B, kCtrlAlt}); };
    const auto open_help = [&] { hit({SDLK_F1}); };
    // The backlinks take the keys as they open, and keep them while help opens over them.
    for (const bool help_last : {true, false}) {
        // Loaded again so that the second order of opening starts without what the first one left
        // in the document.
        start_with("# Title\n\nword\n");
        if (help_last) {
            open_backlinks();
            open_help();
        } else {
            open_help();
            open_backlinks();
        }
        run_frames();
        ASSERT_TRUE(open(WindowKind::Backlinks) && open(WindowKind::Help));
        // Holds in both orders, which is the point of the case: with help on top, the window in
        // front and the one with the keys are two different windows.
        ASSERT_EQ(app().key_focus, KeyFocus::Backlinks);

        const WindowKind front = help_last ? WindowKind::Help : WindowKind::Backlinks;
        const WindowKind back = help_last ? WindowKind::Backlinks : WindowKind::Help;
        press(SDLK_ESCAPE);
        run_frames();
        EXPECT_FALSE(open(front)) << "help opened last: " << help_last;
        EXPECT_TRUE(open(back)) << "help opened last: " << help_last;
        press(SDLK_ESCAPE);
        run_frames();
        EXPECT_FALSE(open(back)) << "help opened last: " << help_last;
    }
}

TEST_F(Input, AltAndAnArrowStepBackAndForwardWhileTheOutlineHasTheKeys)
{
    start_with("# Title\n\ntext\n");
    ASSERT_TRUE(navigate_to_url(app(), dirs.write("second.md", "# Second\n\nmore\n")));
    run_frames(2);
    hit({SDLK_O, kCtrlShift});
    run_frames();
    ASSERT_EQ(app().key_focus, KeyFocus::Outline);
    // Works out the title from the view's path at each call, so it reports whichever document the
    // view shows after a step.
    const auto shown = [&] { return path_title(path_of(app(), pane())); };

    hit({SDLK_LEFT, SDL_KMOD_ALT});
    run_frames();
    EXPECT_EQ(shown(), "notes.md");
    hit({SDLK_RIGHT, SDL_KMOD_ALT});
    run_frames();
    EXPECT_EQ(shown(), "second.md");
    // A bare Left folds a section while the outline has the keys, so an Alt+Left whose modifier
    // was overlooked would leave a fold here.
    EXPECT_TRUE(buffer().section_folds.nodes.empty()) << "the steps fold nothing";
    EXPECT_EQ(app().key_focus, KeyFocus::Outline);

    // Shows that the outline did have the keys and could fold, without which the empty folds above
    // would prove nothing.
    hit({SDLK_LEFT});
    run_frames();
    EXPECT_FALSE(buffer().section_folds.nodes.empty()) << "Left alone folds the selected section";
    EXPECT_EQ(shown(), "second.md");
}

// Keys come faster than frames: what is typed right after the Escape that closes the find bar belongs to the
// document, though the chrome would see the Escape only in the next frame.
TEST_F(Input, WhatIsTypedRightAfterTheFindBarClosesReachesTheDocument)
{
    start_with("one cat, two cats\n");
    execute_command(app(), UiCommand::Find);
    // The field must have been drawn and focused, so that the typing goes through the chrome and
    // not straight to the prompt.
    run_frames(2);
    type("two");
    ASSERT_TRUE(app().ui->find_field_editing());
    // Both events are pushed before any frame runs, so one frame finds them together in the queue.
    // Sent through deliver, they would bypass the chrome, which is where the order matters.
    SDL_Event escape{SDL_EVENT_KEY_DOWN};
    escape.key.windowID = SDL_GetWindowID(app().window);
    escape.key.key = SDLK_ESCAPE;
    escape.key.scancode = SDL_SCANCODE_ESCAPE;
    escape.key.down = true;
    SDL_PushEvent(&escape);
    SDL_Event text{SDL_EVENT_TEXT_INPUT};
    text.text.windowID = escape.key.windowID;
    text.text.text = "three";
    SDL_PushEvent(&text);
    run_frames(2);
    EXPECT_FALSE(find_prompt_open(app()));
    // The search had selected "two". The selection outlives the bar, so the text that follows the
    // Escape replaces it: "two cats" becomes "three cats".
    EXPECT_EQ(markup(), "one cat, three cats\n");
}

TEST_F(Input, CtrlAltLTakesTheKeyboardToTheAddressField)
{
    start_with("text\n");
    // Fills in the window, the scancode and the down flag too, as these events pass through SDL's
    // queue and the chrome rather than straight to the handler.
    const auto queue = [&](SDL_EventType type, SDL_Keycode key, SDL_Keymod held) {
        SDL_Event event{type};
        event.key.windowID = SDL_GetWindowID(app().window);
        event.key.key = key;
        event.key.scancode = SDL_GetScancodeFromKey(key, nullptr);
        event.key.mod = held;
        event.key.down = type == SDL_EVENT_KEY_DOWN;
        SDL_PushEvent(&event);
    };
    for (const bool locked : {false, true}) {
        set_pane_locked(app(), pane(), locked);
        // Each event carries the modifiers as a keyboard would report them at that moment: Ctrl
        // alone first, then both.
        queue(SDL_EVENT_KEY_DOWN, SDLK_LCTRL, SDL_KMOD_LCTRL);
        queue(SDL_EVENT_KEY_DOWN, SDLK_LALT, kCtrlAlt);
        queue(SDL_EVENT_KEY_DOWN, SDLK_L, kCtrlAlt);
        run_frames(2);
        // Let go of in the order that they were pressed: the chrome sees the release of Ctrl while Alt is
        // still down, though it saw none of the presses.
        queue(SDL_EVENT_KEY_UP, SDLK_LCTRL, SDL_KMOD_LALT);
        queue(SDL_EVENT_KEY_UP, SDLK_LALT, SDL_KMOD_NONE);
        queue(SDL_EVENT_KEY_UP, SDLK_L, SDL_KMOD_NONE);
        run_frames(3);
        EXPECT_TRUE(app().ui->want_capture_keyboard()) << locked;
        // Gives the keyboard back to the document, so the second round, with the page locked,
        // starts from the same place as the first.
        app().ui->release_input_capture();
        run_frames(2);
        ASSERT_FALSE(app().ui->want_capture_keyboard());
    }
}

TEST_F(Input, TheMiddleButtonAsksTheViewUnderItWhetherItTakesEdits)
{
    start_with("left\n");
    Pane& right = app().panes[kSplitView];
    // The second view gets a document of its own, so an edit in one view can be told from an edit
    // in the other.
    right.buffer = ensure_buffer(app(), dirs.write("right.md", "right\n"));
    app().split = true;
    // The right view has no place or size until a layout with the split on, and middle_click aims
    // by them.
    app().relayout = true;
    run_frames(2);
    SDL_SetClipboardText("pasted");

    set_pane_locked(app(), right, true);
    middle_click(right);
    EXPECT_FALSE(buf(app(), right.buffer).dirty);

    set_pane_locked(app(), right, false);
    set_pane_locked(app(), pane(), true);
    middle_click(right);
    EXPECT_EQ(app().focus, kSplitView);
    // The press has moved the focus to the right view, so markup() now reads that view's document.
    EXPECT_THAT(markup(), HasSubstr("pasted"));
}

TEST_F(Input, APromptKeepsDeleteAndTabFromTheDocument)
{
    // The second item gives both keys something to do in the document: Tab could nest it and
    // Delete could take its first letter.
    start_with("- one\n- two\n");
    hit({SDLK_DOWN});
    open_prompt(app(), PromptKind::Url, "https://example.org");
    hit({SDLK_TAB});
    open_prompt(app(), PromptKind::HistoryFilter);
    hit({SDLK_DELETE});
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    hit({SDLK_DELETE});
    // One check covers all three prompts, since nothing in between clears the dirty flag.
    EXPECT_FALSE(buffer().dirty);
}

TEST_F(Input, AHeldKeyDoesNotAnswerItsOwnWarning)
{
    start_with("text\n");
    const BufferId edited = pane().buffer;
    for (const SDL_Keycode key : {SDLK_Q, SDLK_W}) {
        enter("x");
        hit({key, SDL_KMOD_CTRL});
        // The second press is marked as a repeat, as the system sends while a key is held. It must
        // not count as the confirmation that a fresh press would be.
        hit({key, SDL_KMOD_CTRL}, true);
        EXPECT_TRUE(app().running);
        EXPECT_EQ(pane().buffer, edited);
    }
    // A press that is no repeat answers the warning that Ctrl+W gave in the last round, so the
    // changed document is now closed.
    hit({SDLK_W, SDL_KMOD_CTRL});
    EXPECT_NE(pane().buffer, edited);
}

// Warned that closing would lose the text, a person who goes on to open a file has not agreed to lose it,
// nor one who was warned on opening and then closes; the same key pressed next is the agreement.
TEST_F(Input, AWarningIsNoConsentToAnotherAction)
{
    constexpr std::string_view kWarning = "Could not autosave changes. Export a copy or repeat to discard.";
    start_with("text\n");
    // Returns the new buffer's id, so later checks can tell whether the view still shows that very
    // document and not one with the same words.
    const auto write_new_document = [&] {
        hit({SDLK_N, SDL_KMOD_CTRL});
        enter("Precious words");
        return pane().buffer;
    };
    const auto ask_to_open = [&](const std::string& other) {
        hit({SDLK_O, SDL_KMOD_CTRL});
        // Where the system's dialog fails, the minibuffer asks in its place.
        run_frames();
        // An ASSERT inside a lambda leaves the lambda and not the whole test, so the steps after
        // the call still run when it fails.
        ASSERT_EQ(app().prompt.kind, PromptKind::OpenFile);
        enter(other.c_str());
        hit({SDLK_RETURN});
    };
    const auto still_shown = [&](BufferId precious) {
        EXPECT_EQ(status(), kWarning);
        EXPECT_EQ(pane().buffer, precious);
        EXPECT_THAT(markup(), HasSubstr("Precious words"));
    };

    // First order: warned on closing, then asked to open a file. The opening must give a warning
    // of its own and keep the text; only the Return pressed again in the same prompt agrees to it.
    BufferId precious = write_new_document();
    hit({SDLK_W, SDL_KMOD_CTRL});
    still_shown(precious);
    hit({SDLK_ESCAPE});
    ask_to_open(dirs.write("other.md", "Other\n"));
    still_shown(precious);
    hit({SDLK_RETURN});
    EXPECT_THAT(markup(), HasSubstr("Other"));

    // The other order: warned on opening, then closing. Ctrl+W has to warn first, and the tab goes
    // only at the second Ctrl+W in a row.
    precious = write_new_document();
    ask_to_open(dirs.write("third.md", "Third\n"));
    still_shown(precious);
    hit({SDLK_ESCAPE});
    hit({SDLK_W, SDL_KMOD_CTRL});
    still_shown(precious);
    EXPECT_THAT(app().tabs, Contains(precious));
    hit({SDLK_W, SDL_KMOD_CTRL});
    EXPECT_THAT(app().tabs, Not(Contains(precious)));
}

TEST_F(Input, ACloseRequestAndItsQuitEventAreOneAttempt)
{
    start_with("text\n");
    enter("x");
    // In the first round the two events must together give one warning and keep the program
    // running. Were they counted as two attempts, the second would confirm the first and end it.
    // The second round is the confirmation.
    for (const bool still_running : {true, false}) {
        for (const Uint32 type : {SDL_EVENT_WINDOW_CLOSE_REQUESTED, SDL_EVENT_QUIT}) {
            SDL_Event event{type};
            SDL_PushEvent(&event);
        }
        run_frames(1);
        EXPECT_EQ(app().running, still_running);
    }
}

// The document is changed and no window asked to close first, so this tells a lone quit event from
// the pair that a closing window sends.
TEST_F(Input, AQuitEventOfItsOwnEndsTheProgramAtOnce)
{
    start_with("text\n");
    enter("x");
    SDL_Event event{SDL_EVENT_QUIT};
    SDL_PushEvent(&event);
    run_frames(1);
    EXPECT_FALSE(app().running);
}

TEST_F(Input, TheFrameThatTakesAQuitEventLaysNothingOutAgain)
{
    // A whole layout of a long document would hold the end up, as nothing asks it to give up any more.
    start_with("text\n");
    enter("x");
    // The frame's layout would clear this flag, so finding it still set afterwards shows that no
    // layout was made.
    app().relayout = true;
    SDL_Event event{SDL_EVENT_QUIT};
    SDL_PushEvent(&event);
    run_frames(1);
    EXPECT_FALSE(app().running);
    EXPECT_TRUE(app().relayout);
}

TEST_F(Input, TypingBelowTheViewsEdgeScrollsToTheCaret)
{
    // The Returns come with no frame between them, so the scrolling is worked out once from where
    // the caret ends up, not line by line.
    start_with("start\n");
    for (int line = 0; line < 60; ++line)
        hit({SDLK_RETURN});
    run_frames(2);
    EXPECT_GT(pane().scroll_y, 0);
}

TEST_F(Input, HomeAndEndKeepToTheLine)
{
    std::string paragraph;
    // 200 words make 1,000 characters in one paragraph, long enough to wrap over many lines, so
    // the second line has text on both sides.
    for (int word = 0; word < 200; ++word)
        paragraph += "word ";
    start_with(paragraph);
    hit({SDLK_DOWN});
    hit({SDLK_END});
    // Shift leaves the anchor at the end of the line and takes the active end to its start. An
    // active offset above 0 rules out the paragraph's start, and an anchor below 999 rules out its
    // end.
    hit({SDLK_HOME, SDL_KMOD_SHIFT});
    EXPECT_GT(pane().sel.active.offset, 0u);
    EXPECT_LT(pane().sel.anchor.offset, paragraph.size() - 1);
    EXPECT_THAT(selected(), StartsWith("word word"));
}

TEST_F(Input, TheEndsOfTheDocumentShowTheWholePageAboveAndBelow)
{
    std::string text = "# Title\n\n";
    for (int line = 0; line < 100; ++line)
        text += "A paragraph of its own.\n\n";
    // A hundred paragraphs make the page taller than the view, so its largest scroll is well apart
    // from 0.
    start_with(text);
    hit({SDLK_END, SDL_KMOD_CTRL});
    run_frames(1);
    EXPECT_EQ(pane().scroll_y, pane_max_scroll(app(), pane()));
    hit({SDLK_HOME, SDL_KMOD_CTRL});
    run_frames(1);
    EXPECT_EQ(pane().scroll_y, 0);
}

TEST_F(Input, TypingInATileShowsAfterTheOtherTileTookOutTheBlockOfItsCaret)
{
    using Steps = std::vector<Keys>;
    // Each row takes the second block out of the document in another way. In the undo row, the
    // block exists only because of the first tile's Return.
    const struct {
        const char* how;
        Steps make;  ///< Made in the first tile first; without any, its caret too goes to the second block.
        Steps take_out;
        const char* result;
    } cases[] = {
        {"deleting it",
         {},
         {{SDLK_A, SDL_KMOD_CTRL}, {SDLK_BACKSPACE}, {SDLK_BACKSPACE}},
         "First.xyz\n\nThird.\n"},
        {"undoing the edit that made it",
         {{SDLK_END}, {SDLK_RETURN}},
         {{SDLK_Z, SDL_KMOD_CTRL}},
         "First.xyz\n\nSecond.\n\nThird.\n"},
    };
    for (const auto& [how, make, take_out, result] : cases) {
        // Ctrl+A here takes just the block's own text, so the first Backspace of the deleting row
        // empties the block and the second removes it, leaving "First." and "Third.".
        start_with("First.\n\nSecond.\n\nThird.\n");
        hit({SDLK_BACKSLASH, SDL_KMOD_CTRL});
        ASSERT_TRUE(app().split && shared_doc(app()));
        for (const Keys keys : make)
            hit(keys);
        const NodeId second = buffer().doc.get(buffer().doc.root).children.at(1);
        // Set by hand, so that the second tile's caret is in the very block that the first tile is
        // about to remove.
        app().panes[1].sel = selection_at({.node = second});
        if (make.empty())
            pane().sel = app().panes[1].sel;

        for (const Keys keys : take_out)
            hit(keys);
        // A node without a parent is no longer in the tree. Without this check the typing could
        // land in the block itself and the case would test nothing.
        ASSERT_FALSE(buffer().doc.get(second).parent) << how;
        hit({SDLK_TAB});
        ASSERT_EQ(app().focus, 1);
        // The caret's own block is gone, so the letters are expected at the end of the block
        // before it, giving "First.xyz".
        enter("xyz");
        EXPECT_EQ(markup(), result) << how;
    }
}

TEST_F(Input, WhatATileTypesLandsWhereItsCaretIsShownAfterTheOtherTileEditedBeforeIt)
{
    start_with("alpha omega\n");
    hit({SDLK_END});
    hit({SDLK_BACKSLASH, SDL_KMOD_CTRL});
    ASSERT_TRUE(app().split && shared_doc(app()));
    hit({SDLK_TAB});
    ASSERT_EQ(app().focus, 1);
    hit({SDLK_HOME});
    hit({SDLK_RIGHT, SDL_KMOD_CTRL});
    // Typed before the first tile's caret, which stood at 11, the end of "alpha omega". The 5
    // characters of " beta" have to carry that caret to 16, where the "!" is typed next.
    enter(" beta");
    hit({SDLK_TAB});
    ASSERT_EQ(app().focus, 0);
    enter("!");
    EXPECT_EQ(plain_text(buffer().doc, pane().sel.active.node), "alpha beta omega!");

    // An undo in one tile takes the other tile's caret back with the text it stood after.
    hit({SDLK_LEFT});
    hit({SDLK_LEFT});
    hit({SDLK_LEFT});
    hit({SDLK_TAB});
    // The history belongs to the shared document, so the second tile undoes both edits: first the
    // "!", then " beta". The first tile's caret, moved to 14 after "ome", goes back by 5 to 9 and
    // still stands after "ome".
    hit({SDLK_Z, SDL_KMOD_CTRL});
    hit({SDLK_Z, SDL_KMOD_CTRL});
    ASSERT_EQ(markup(), "alpha omega\n");
    hit({SDLK_TAB});
    ASSERT_EQ(app().focus, 0);
    enter("?");
    EXPECT_EQ(markup(), "alpha ome?ga\n");

    // A window on the same document is a third view, whose caret goes with the text as well.
    const FloatWindow* const window = new_doc_window(app(), buffer().id);
    ASSERT_TRUE(window);
    Pane& third = app().panes[window->view];
    // At the end of the block, the third caret has all the text before it, so whatever is typed at
    // the start has to move it.
    third.sel = selection_at(caret_at_end(buffer().doc.get(third.sel.active.node)));
    hit({SDLK_HOME});
    enter("An ");
    // The end is worked out again after the typing, so the expected caret is 3 characters further
    // on than the one set above.
    EXPECT_EQ(third.sel, selection_at(caret_at_end(buffer().doc.get(third.sel.active.node))));
}

TEST_F(Input, ALayoutTakesOnlyTheCaretThatTypingLeftAsLyingInTheText)
{
    start_with("alpha\n");
    hit({SDLK_END});
    enter("!");
    const NodeId block = pane().sel.active.node;
    // "alpha!" has 6 characters in one span, so this is the last caret that the block can hold.
    ASSERT_EQ(pane().sel, selection_at({block, 0, 6}));
    // One caret has an offset past the 6 characters, the other a span that the block lacks. The
    // layout must bring both back to the place where the typing ended.
    for (const Caret stale : {Caret{block, 0, 40}, Caret{block, 3, 0}}) {
        pane().sel = selection_at(stale);
        app().relayout = true;
        run_frames(1);
        EXPECT_EQ(pane().sel, selection_at({block, 0, 6}));
    }
}

TEST_F(Input, ArrowsStopInAnEmptyBlockAndLeftGoesToTheEndOfTheBlockBefore)
{
    start_with("start\n\n```\nf(x)\n```\n");
    hit({SDLK_END});
    hit({SDLK_RETURN});
    enter("para one");
    hit({SDLK_RETURN});
    hit({SDLK_RETURN});
    enter("para three");
    run_frames(1);
    // The two Returns left an empty block between the paragraphs. Up has to stop in it rather than
    // pass over it, so "two" becomes a paragraph of its own.
    hit({SDLK_UP});
    enter("two");
    EXPECT_EQ(markup(), "start\n\npara one\n\ntwo\n\npara three\n\n```\nf(x)\n```\n");

    run_frames(1);
    hit({SDLK_HOME});
    // From the start of "two", Left has to reach the end of "para one" and not its beginning,
    // which the "1" typed there shows.
    hit({SDLK_LEFT});
    enter("1");
    // Index 3 is "para three", after "start", "para one1" and "two". Ctrl+Left from its start must
    // stop at the end of "two", where the "2" goes.
    const NodeId third = text_nodes(buffer().doc, buffer().doc.root).at(3);
    pane().sel = selection_at({.node = third});
    hit({SDLK_LEFT, SDL_KMOD_CTRL});
    enter("2");
    EXPECT_EQ(markup(), "start\n\npara one1\n\ntwo2\n\npara three\n\n```\nf(x)\n```\n");
}

TEST_F(Input, TabTypesATabInCodeAndMovesBetweenTilesElsewhere)
{
    start_with("```\nif x:\n```\n\nprose\n");
    hit({SDLK_BACKSLASH, SDL_KMOD_CTRL});
    // The caret starts in the code block, so Tab is text there and the focus stays where it is,
    // though a second tile is open.
    hit({SDLK_TAB});
    EXPECT_EQ(markup(), "```\n\tif x:\n```\n\nprose\n");
    EXPECT_EQ(app().focus, 0);

    hit({SDLK_END, SDL_KMOD_CTRL});
    hit({SDLK_TAB});
    EXPECT_EQ(app().focus, 1);
}

// A caret that stands far from the view, where the view's layout places no lines, as the head of a selection
// of everything does, moves by a line from its own line: Up and Down lay out the lines around it first.
TEST_F(Input, UpAndDownMoveByALineFromACaretFarOutOfTheLaidOutLines)
{
    std::string text = "# Many paragraphs\n";
    for (int number = 1; number <= 400; ++number)
        text += "\nParagraph " + std::to_string(number) + " of a few words.\n";
    start_with(text, "many.md");
    // An edit and its undo leave the view's layout to the lines around the view.
    type("Q");
    run_frames();
    press(SDLK_Z, SDL_KMOD_CTRL);
    run_frames();
    const Document& doc = doc_of(app(), pane());
    const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
    // The heading comes first, so blocks[n] is paragraph n and the numbers in the table below can
    // be read directly.
    ASSERT_EQ(blocks.size(), 401U);
    ASSERT_EQ(plain_text(doc.get(blocks[0])), "Many paragraphs");
    // With a complete layout every caret would have its line and the case would pass without the
    // lines being laid out on demand.
    ASSERT_TRUE(pane().layout.partial);

    struct Case {
        std::size_t from;
        SDL_Keycode key;
        SDL_Keymod modifiers;
        std::size_t to;
    };
    const Case cases[] = {
        {400, SDLK_UP, SDL_KMOD_SHIFT, 399},  {400, SDLK_UP, SDL_KMOD_NONE, 399},
        {300, SDLK_DOWN, SDL_KMOD_NONE, 301}, {300, SDLK_DOWN, SDL_KMOD_SHIFT, 301},
        {250, SDLK_UP, SDL_KMOD_NONE, 249},
    };
    for (const Case& step : cases) {
        // Scrolling back to the top, dropping the anchor and laying out again leaves only the
        // first lines placed, so the paragraphs from 250 on are far outside them at each step.
        pane().scroll_y = 0;
        pane().anchor.valid = false;
        app().relayout = true;
        run_frames();
        // The selection is set directly rather than by keys, since moving there would scroll the
        // view and lay out the lines around the caret.
        pane().sel = {.anchor = {.node = blocks[0]}, .active = {.node = blocks[step.from]}};
        press(step.key, step.modifiers);
        run_frames();
        EXPECT_EQ(pane().sel.active.node, blocks[step.to])
            << "from paragraph " << step.from << ": " << plain_text(doc.get(pane().sel.active.node));
        // With Shift the anchor stays on the heading while the active end moves; without it the
        // selection closes up on the new caret.
        EXPECT_EQ(pane().sel.anchor.node, step.modifiers == SDL_KMOD_SHIFT ? blocks[0] : blocks[step.to]);
    }
    // End and Home go to the ends of the caret's own line.
    for (const SDL_Keycode key : {SDLK_END, SDLK_HOME}) {
        pane().scroll_y = 0;
        pane().anchor.valid = false;
        app().relayout = true;
        run_frames();
        // Offset 4 is inside the line, so both End and Home have to move the caret.
        pane().sel = selection_at({.node = blocks[350], .offset = 4});
        press(key);
        run_frames();
        EXPECT_EQ(pane().sel.active.node, blocks[350]);
        EXPECT_EQ(pane().sel.active.offset, key == SDLK_END ? plain_text(doc.get(blocks[350])).size() : 0U);
    }
}

// The caret of a page that takes no edits is hidden: whatever block it is in, Tab passes to the other tile.
TEST_F(Input, TabOnAPageThatTakesNoEditsMovesToTheOtherTileWhereverTheCaretIs)
{
    const std::pair<std::string, std::string> pages[] = {
        {"<html><body><ul><li>first item</li><li>second</li></ul></body></html>\n", "page.html"},
        {"- first item\n- second\n", "locked.md"},
        {"| one | two |\n|---|---|\n| 1 | 2 |\n", "locked-table.md"},
    };
    for (const auto& [text, name] : pages) {
        start_with(text, name);
        // Only the two Markdown pages are locked. The HTML page takes no edits as it is, so both
        // ways of being read-only are covered.
        if (name.starts_with("locked"))
            set_pane_locked(app(), pane(), true);
        hit({SDLK_BACKSLASH, SDL_KMOD_CTRL});
        run_frames();
        ASSERT_TRUE(browsing(app())) << name;
        NodeId block = kNoNode;
        const Document& doc = doc_of(app(), pane());
        // Finds the first list item or cell: the blocks where Tab would mean something else than
        // changing tiles if the page took edits.
        for (const NodeView node : TreeWalk(doc, doc.root))
            if (block == kNoNode && (node.kind == NodeKind::ListItem || node.kind == NodeKind::Cell))
                block = node.id;
        ASSERT_NE(block, kNoNode) << name;
        pane().sel = selection_at({.node = block});
        // Cleared so that a notice about a refused edit would show: Tab must move on without a
        // word.
        app().status_text.clear();
        hit({SDLK_TAB});
        EXPECT_EQ(app().focus, 1) << name;
        EXPECT_EQ(status(), "") << name;
        EXPECT_FALSE(buffer().dirty) << name;
    }
}

// Hover offers a handle or a task box only where a press on it does something.
TEST_F(Input, AHandleOrTaskBoxIsOfferedOnlyWhereAPressOnItActs)
{
    {
        const SurfaceHandle surface(SDL_CreateSurface(300, 200, SDL_PIXELFORMAT_RGBA32));
        SDL_FillSurfaceRect(surface.get(), nullptr, 0xff3366cc);
        ASSERT_TRUE(SDL_SaveBMP(surface.get(), dirs.path("pic.bmp").c_str()));
    }
    enum Offer { Task, ImageHandle, ColumnBorder, BlockHandle };
    // Turns the fields of the hover into a list, as one point may offer more than one thing at
    // once.
    const auto offers = [](const HoverState& hover) {
        std::vector<Offer> found;
        if (hover.task_node != kNoNode)
            found.push_back(Task);
        if (hover.image_handle)
            found.push_back(ImageHandle);
        if (hover.column_border)
            found.push_back(ColumnBorder);
        if (hover.handle_block != kNoNode)
            found.push_back(BlockHandle);
        return found;
    };
    for (const bool locked : {false, true}) {
        start_with("- [ ] task\n\n![pic](pic.bmp)\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nlast\n");
        set_pane_locked(app(), pane(), locked);
        // A picture may take several frames to arrive, and its handle is offered only once the
        // layout holds it.
        run_frames_until([&] { return !pane().layout.images.empty(); });
        run_frames();
        std::set<Offer> offered;
        std::set<Offer> acted;
        // Visits the view in steps of 3 pixels, so a target has to be just 3 pixels wide and high
        // to be met. The last 20 pixels on the right are left out.
        for (int y = pane().view_y; y < pane().view_y + pane().view_h; y += 3) {
            for (int x = pane().view_x; x < pane().view_x + pane().view_w - 20; x += 3) {
                update_hover(app(), x, y);
                for (const Offer offer : offers(app().hover)) {
                    // Each kind is pressed once per sweep, at the first point that offers it, so
                    // the document is not changed again and again.
                    if (!offered.insert(offer).second)
                        continue;
                    const std::string before = markup();
                    pointer_left_down(app(), x, y, false);
                    // Read between press and release, since the release ends a drag. A task box
                    // starts none, so the changed markup counts as acting too.
                    const bool drags = app().image_drag || app().column_drag || app().block_drag;
                    if (drags || markup() != before)
                        acted.insert(offer);
                    pointer_left_up(app(), x, y);
                    // Undoes the ticked box, so the rest of the sweep runs over the same document.
                    if (markup() != before)
                        command(UiCommand::Undo);
                }
            }
        }
        EXPECT_EQ(offered, acted) << (locked ? "locked" : "editable");
        // Keeps the equality above from passing on nothing: an editable page must offer all 4
        // kinds, a locked one none.
        EXPECT_EQ(offered.size(), locked ? 0u : 4u) << "the sweep meets every kind of handle it may";
    }
}

TEST_F(Input, AltAndShiftMoveTheSectionBothWaysAsTheMenuSays)
{
    start_with("# One\n\nfirst\n\n# Two\n\nsecond\n");
    // The caret is in "One", so that section moves as a whole, with the paragraph under its
    // heading, and the second chord brings it back.
    hit({SDLK_DOWN, SDL_KMOD_ALT | SDL_KMOD_SHIFT});
    EXPECT_EQ(markup(), "# Two\n\nsecond\n\n# One\n\nfirst\n");
    EXPECT_EQ(status(), "Section moved down");
    hit({SDLK_UP, SDL_KMOD_ALT | SDL_KMOD_SHIFT});
    EXPECT_EQ(markup(), "# One\n\nfirst\n\n# Two\n\nsecond\n");
    EXPECT_EQ(status(), "Section moved up");
}

// A change of structure that cannot be made says so, from a key as from the menu.
TEST_F(Input, ARefusedChangeOfStructureSaysSo)
{
    // The page has one section only, so there is none before or after it for a section to move
    // past or to change levels with.
    const std::string page = "# Title\n\ntext\n";
    const std::pair<std::variant<Keys, UiCommand>, std::string> cases[] = {
        {Keys{SDLK_1, kCtrlShift}, "Cannot wrap in section"},
        {Keys{SDLK_2, kCtrlShift}, "Cannot wrap in article"},
        {Keys{SDLK_RIGHTBRACKET, kCtrlAlt}, "Cannot promote section"},
        {Keys{SDLK_LEFTBRACKET, kCtrlAlt}, "Cannot demote section"},
        {UiCommand::WrapInSection, "Cannot wrap in section"},
        {UiCommand::WrapInArticle, "Cannot wrap in article"},
        {UiCommand::MoveSectionUp, "Cannot move section up"},
    };
    for (const auto& [action, message] : cases) {
        start_with(page);
        const std::string before = markup();
        app().status_text.clear();
        // A row holds either a chord or a command, so the same refusal is checked from the
        // keyboard and from the command directly.
        if (const Keys* keys = std::get_if<Keys>(&action))
            hit(*keys);
        else
            command(std::get<UiCommand>(action));
        EXPECT_EQ(status(), message);
        EXPECT_EQ(markup(), before) << message;
    }
}

TEST_F(Input, ALinkTakesItsTargetFromThePrompt)
{
    start_with("word\n");
    select_all(buffer().doc, pane().sel);
    hit({SDLK_K, kCtrlShift});
    // The prompt opens with "#word", made from the selection. Backspace at its end leaves "#wor",
    // and the typing makes it "#work rel=next", which is read as the address "#work" and the
    // relation "next".
    hit({SDLK_END});
    hit({SDLK_BACKSPACE});
    enter("k rel=next");
    hit({SDLK_RETURN});

    const InlineSpan& link = buffer().doc.get(pane().sel.active.node).spans.at(pane().sel.active.span);
    EXPECT_EQ(link.href(), "#work");
    EXPECT_EQ(link.rel(), "next");
    EXPECT_EQ(app().prompt.kind, PromptKind::None);
}

TEST_F(Input, EscapeInALinkOrCitationPromptLeavesTheDocumentAndTheSelectionAsTheyWere)
{
    for (const SDL_Keycode key : {SDLK_K, SDLK_C}) {
        // Loaded again for each key, so the undo history is empty before the prompt opens and the
        // last check can tell whether the prompt left a step in it.
        start_with("Some words here.\n");
        select_words();
        const Selection before = pane().sel;
        hit({key, kCtrlShift});
        ASSERT_NE(app().prompt.kind, PromptKind::None);
        hit({SDLK_ESCAPE});

        EXPECT_EQ(app().prompt.kind, PromptKind::None);
        EXPECT_EQ(markup(), "Some words here.\n");
        EXPECT_EQ(pane().sel, before);
        EXPECT_FALSE(buffer().dirty);
        EXPECT_FALSE(buffer().history.can_undo()) << "nothing is left to undo";
    }
}

TEST_F(Input, ThePromptsThatEditInPlaceTakeTheLineEditorsKeysAndOneUndoStep)
{
    using Step = std::variant<Keys, const char*>;
    constexpr std::string_view kWords = "Some words here.\n";
    constexpr std::string_view kStretch =
        ":::stretch summary=\"Final paragraph.\"\n  Final paragraph.\n:::\n";
    // A suggestion comes up selected, so typing at once replaces it, while a key that moves the
    // caret keeps it: End and "-2" give "#words-2". Ctrl+A goes to the start of the line, so an
    // "x" there gives "x#words". Home and Delete take the "#"; then Ctrl+E, Left and Backspace
    // take the "d", and "t" makes "worts".
    const struct {
        std::string_view document;
        std::vector<Step> steps;
        std::string_view result;
    } cases[] = {
        {kWords,
         {Keys{SDLK_K, kCtrlShift}, Keys{SDLK_U, SDL_KMOD_CTRL}, "https://example.org/"},
         "Some [words](https://example.org/) here."},
        {kWords,
         {Keys{SDLK_K, kCtrlShift}, "https://example.org/"},
         "Some [words](https://example.org/) here."},
        {kWords, {Keys{SDLK_K, kCtrlShift}, Keys{SDLK_END}, "-2"}, "Some [words](#words-2) here."},
        {kWords,
         {Keys{SDLK_K, kCtrlShift}, Keys{SDLK_HOME}, Keys{SDLK_DELETE}, Keys{SDLK_E, SDL_KMOD_CTRL},
          Keys{SDLK_LEFT}, Keys{SDLK_BACKSPACE}, "t"},
         "Some [words](worts) here."},
        {kWords, {Keys{SDLK_K, kCtrlShift}, Keys{SDLK_A, SDL_KMOD_CTRL}, "x"}, "Some [words](x#words) here."},
        {kWords, {Keys{SDLK_C, kCtrlShift}, "log"}, "Some [words](cite:log) here."},
        {kWords,
         {Keys{SDLK_C, kCtrlShift}, Keys{SDLK_RIGHT}, Keys{SDLK_W, SDL_KMOD_CTRL}, "one"},
         "Some [words](cite:one) here."},
        {kStretch,
         {Keys{SDLK_E, kCtrlShift}, Keys{SDLK_U, SDL_KMOD_CTRL}, "Show more"},
         ":::stretch summary=\"Show more\""},
        {kStretch, {Keys{SDLK_E, kCtrlShift}, "Show more"}, ":::stretch summary=\"Show more\""},
    };
    for (const auto& [document, steps, result] : cases) {
        start_with(document);
        const std::string before = markup();
        select_words();
        // A step is either a chord or text, as the line editor treats a letter that comes with
        // Ctrl differently from the same letter typed.
        for (const Step& step : steps) {
            if (const Keys* keys = std::get_if<Keys>(&step))
                hit(*keys);
            else
                enter(std::get<const char*>(step));
        }
        hit({SDLK_RETURN});
        // Only the start is compared, since the rows for the stretch give no more than its opening
        // line.
        EXPECT_THAT(markup(), StartsWith(result)) << before;
        // The edits made while the prompt was open and its answer have to be one step, so a single
        // undo brings back the document as it was.
        hit({SDLK_Z, SDL_KMOD_CTRL});
        EXPECT_EQ(markup(), before) << "one undo step";
    }
}

TEST_F(Input, ANewBibliographyEntryIsNamedByThePromptOrKeepsItsDefaultKey)
{
    // Return takes the typed name, without its "cite:", as the key. Escape drops it and leaves the
    // entry under "key", so the entry itself stays in either case.
    for (const auto& [answer, key] : {std::pair{SDLK_RETURN, "smith"}, {SDLK_ESCAPE, "key"}}) {
        start_with("Words\n");
        command(UiCommand::InsertBibliographyEntry);
        enter("cite:smith");
        hit({answer});
        EXPECT_EQ(app().prompt.kind, PromptKind::None);
        EXPECT_THAT(markup(), HasSubstr(std::string("[^") + key + "]: Reference text"));
    }
}

TEST_F(Input, APromptSuggestsAPlaceOnOneLineWhateverLinesTheSelectionTookIn)
{
    // The loop's variable hides the fixture's command() of the same name, so the command is run
    // through execute_command.
    for (const UiCommand command : {UiCommand::Link, UiCommand::InsertTransclude}) {
        start_with("First.\n\nSecond.\n");
        select_all(buffer().doc, pane().sel);
        execute_command(app(), command);
        // The two paragraphs are joined by a blank, as a line break in the suggestion would not
        // fit a prompt of one line.
        EXPECT_EQ(app().minibuf.text(), "#First. Second.") << static_cast<int>(command);
    }
}

TEST_F(Input, TheHistoryFilterIsEditedLikeAnyPrompt)
{
    start_with("text\n");
    open_prompt(app(), PromptKind::HistoryFilter, "old");
    // The given "old" comes up selected, so "new" replaces it; Home then puts "a " in front, which
    // makes "a new".
    enter("new");
    hit({SDLK_HOME});
    enter("a ");
    hit({SDLK_RETURN});
    EXPECT_EQ(app().history_panel.filter, "a new");
}

TEST_F(Input, AClickInAnEmptyCellPutsTheCaretInThatCell)
{
    start_with("| Bird | Count |\n|---|---|\n| | |\n");
    run_frames(2);
    const Document& doc = buffer().doc;
    const NodeId table = doc.get(doc.root).children.at(0);
    // The cells of the second row, the first one being the heading. They are kept in a list of
    // their own because the last one is used again after the edit.
    const NodeIds cells(doc.get(doc.get(table).children.at(1)).children);
    for (const NodeId cell : cells) {
        const auto box = std::ranges::find(pane().layout.boxes, cell, &LayoutBox::node);
        ASSERT_NE(box, pane().layout.boxes.end());
        // A tenth, half and nine tenths of the width are tried, as an empty cell has no glyph near
        // the click to find the caret by: in a cell 100 wide that is 10, 50 and 90.
        for (const float across : {0.1f, 0.5f, 0.9f}) {
            click(static_cast<float>(pane().view_x) + box->x + box->w * across,
                  static_cast<float>(pane().view_y) + box->y + box->h / 2 - pane().scroll_y);
            EXPECT_EQ(pane().sel.active, (Caret{cell, 0, 0})) << across;
        }
    }
    // The last click was in the last cell, so the digit has to land there and not in the cell
    // before.
    enter("7");
    EXPECT_EQ(plain_text(buffer().doc, cells.back()), "7");
}

TEST_F(Input, EscapeClosesAMenuAndKeepsTheSelection)
{
    start_with("word\n");
    select_all(buffer().doc, pane().sel);
    // Escape also drops a selection when nothing is open, so an unchanged selection shows that the
    // menu alone used up the first key.
    const Selection selected = pane().sel;
    press(SDLK_O, SDL_KMOD_ALT);
    run_frames(2);
    ASSERT_TRUE(app().ui->popup_open());
    press(SDLK_ESCAPE);
    run_frames(2);
    EXPECT_FALSE(app().ui->popup_open());
    EXPECT_EQ(pane().sel, selected);
    press(SDLK_ESCAPE);
    EXPECT_EQ(pane().sel.anchor, pane().sel.active) << "with no menu open, Escape drops the selection";
}

TEST_F(Input, AfterAMenuClosesTheSpaceBarTypesRatherThanPressesAButton)
{
    start_with("word\n");
    for (const bool by_click : {false, true}) {
        // The menu is opened once from the keyboard and once by a click at a fixed place of the
        // window, as the two may leave the chrome's focus in different places.
        if (by_click)
            click(110, 13);
        else
            press(SDLK_O, SDL_KMOD_ALT);
        run_frames(2);
        ASSERT_TRUE(app().ui->popup_open()) << by_click;
        press(SDLK_ESCAPE);
        run_frames(2);
        ASSERT_FALSE(app().ui->popup_open());
        press(SDLK_END, SDL_KMOD_SHIFT);
        press(SDLK_HOME, SDL_KMOD_CTRL);
        // The space bar gives both a key event and a text event, and both are sent. A button of
        // the chrome that still had the focus would react to the first, the document takes the
        // second.
        press(SDLK_SPACE);
        type(" ");
        run_frames(2);
        EXPECT_FALSE(browsing(app())) << by_click;
    }
    // One blank from each round, both typed at the start of the document.
    EXPECT_EQ(markup(), "  word\n");
}

TEST_F(Input, KeysForTheDocumentPressNoButtonOfTheChromeAfterAClickOnATab)
{
    start_with("word\n");
    // Noted so that a key pressing a button that opens or closes a tab shows up as another number
    // of tabs.
    const std::size_t tabs = app().tabs.size();
    click(80, 126);
    run_frames(2);
    for (const SDL_Keycode key : {SDLK_END, SDLK_HOME})
        press(key, SDL_KMOD_CTRL);
    press(SDLK_SPACE);
    type(" ");
    press(SDLK_RETURN);
    run_frames(2);
    EXPECT_EQ(app().tabs.size(), tabs);
    EXPECT_FALSE(browsing(app()));
    // The blank goes in at the start and Return splits the block after it, so the first paragraph
    // holds only the blank and "word" becomes the second.
    EXPECT_EQ(markup(), " \n\nword\n");
}

TEST_F(Input, ALinkIsNoLongerHoveredOnceThePointerIsOverAMenu)
{
    start_with("[onward](next.md)\n");
    run_frames(2);
    const auto [x, y] = over_first_glyph();
    move_mouse(x, y);
    ASSERT_EQ(app().hover.link_href, "next.md");

    // The menu opens from the keyboard, then the pointer goes to it; the menu closes where it was.
    press(SDLK_F, SDL_KMOD_ALT);
    run_frames(2);
    ASSERT_TRUE(app().ui->popup_open());
    // The pointer leaves the link while the menu is open, so the hover left from before has to be
    // dropped though the pointer never moves over the text again.
    move_mouse(40, static_cast<float>(pane().view_y) + 20);
    press(SDLK_ESCAPE);
    run_frames(2);
    EXPECT_FALSE(app().ui->popup_open());
    EXPECT_EQ(app().hover.link_href, "");
}

TEST_F(Input, AFollowedLinkIsNoLongerHoveredOnceTheViewHasJumpedAway)
{
    std::string text = "[to the end](#end)\n\n";
    // The filler puts the target far below the view, so that following the link has to scroll.
    for (int i = 0; i < 200; ++i)
        text += "Filler " + std::to_string(i) + "\n\n";
    start_with(text + ":::section id=end\n# The end\n\nLast words.\n:::\n");
    run_frames(2);
    const auto [x, y] = over_first_glyph();
    move_mouse(x, y);
    ASSERT_EQ(app().hover.link_href, "#end");

    // The pointer stays where it was while the text moves under it, so the hover must be worked
    // out again without any motion event.
    click(x, y);
    run_frames(2);
    ASSERT_GT(pane().scroll_y, 0) << "the view went to the end";
    EXPECT_EQ(app().hover.link_href, "");
    EXPECT_EQ(app().hover.link_node, kNoNode);
}

// The status line promises a jump only where a press makes one: a name that no place of the page answers to
// is said to be missing, and the press then only places the caret.
TEST_F(Input, ALinkWithinThePageSaysItJumpsOnlyWhereAPressJumps)
{
    std::string filler;
    for (int i = 0; i < 200; ++i)
        filler += "Filler " + std::to_string(i) + "\n\n";
    // A name is answered by an id ("#end"), by a heading's words ("#the end"), by a note ("#fn:n")
    // or by text in the page, and "#" alone counts as a jump as well. "#the-end" matches neither
    // the id nor the heading's words.
    const struct {
        std::string href;
        bool jumps;
    } cases[] = {
        {"#end", true},      {"#the end", true},           {"#fn:n", true},
        {"#", true},         {"#the-end", false},          {"#fn:missing", false},
        {"#nowhere", false}, {"#text:Last%20words", true}, {"#text:gone", false},
    };
    for (const auto& [href, jumps] : cases) {
        start_with("[to the end](" + href + ") and [^n]\n\n" + filler +
                   ":::section id=end\n# The end\n\nLast words.\n:::\n\n[^n]: A note.\n");
        run_frames(2);
        const auto [x, y] = over_first_glyph();
        move_mouse(x, y);
        ASSERT_EQ(app().hover.link_href, href);
        // Read before the click, as the press writes a message of its own to the status line.
        const std::string said = compute_status(app()).text;
        EXPECT_THAT(said, testing::EndsWith(jumps ? "    click to jump" : "    not found in this page"))
            << href;

        const NodeId link_block = pane().sel.active.node;
        click(x, y);
        run_frames(2);
        EXPECT_EQ(app().status_text.starts_with("Followed " + href), jumps)
            << href << ": " << app().status_text;
        // A link that leads nowhere must leave the view at the top and the caret in the link's own
        // block.
        if (!jumps) {
            EXPECT_EQ(pane().scroll_y, 0) << href;
            EXPECT_EQ(pane().sel.active.node, link_block) << href;
        }
    }
}

TEST_F(Input, ALinkWithinThePageNamesWhatItsTargetHoldsNowAsThePointerMovesAlongIt)
{
    start_with("[to the end](#end)\n\n:::section id=end\n# The end\n\nLast words.\n:::\n");
    run_frames(2);
    const auto [x, y] = over_first_glyph();
    move_mouse(x, y);
    ASSERT_EQ(app().hover.link_href, "#end");
    EXPECT_EQ(app().hover.link_preview, "The end · Last words.");

    NodeId words = kNoNode;
    for (const NodeView node : TreeWalk(buffer().doc, buffer().doc.root))
        if (plain_text(node) == "Last words.")
            words = node.id;
    ASSERT_NE(words, kNoNode);
    // Changes the document directly, past the application's editing, so nothing tells the hover to
    // renew itself. The preview must be read from the target again at the next motion, even within
    // the same link.
    buffer().doc.edit(words).spans.front().text = "Other words.";
    for (const float along : {1.0f, 2.0f}) {
        move_mouse(x + along, y);
        EXPECT_EQ(app().hover.link_preview, "The end · Other words.") << along;
    }
    // Leaving the link and coming back checks that no preview kept from the first visit is shown.
    move_mouse(40, static_cast<float>(pane().view_y) + 200);
    move_mouse(x, y);
    EXPECT_EQ(app().hover.link_preview, "The end · Other words.");
}

TEST_F(Input, ADroppedPictureBesideTheDocumentGetsARelativeAddress)
{
    start_with("text\n");
    // The address is built from the document's own directory, so it is shortened to the part below
    // it. The ending in capitals must still be taken for a picture's and is kept as written.
    drop_in_view(base_of(app(), pane()) + "/art/Cat.PNG");
    EXPECT_THAT(markup(), HasSubstr("![Cat](art/Cat.PNG)"));
}

using FindBar = Input;

TEST_F(FindBar, SearchesFromWhereTheTypingBegan)
{
    start_with("cab car cat\n");
    const Selection start = pane().sel;
    app().last_search = "old";
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    enter("ca");
    EXPECT_EQ(find_status(app()).count, 3u);
    hit({SDLK_RETURN});
    // "ca" begins all three words. Return goes on from the first match to the second, and
    // Shift+Return back to the first.
    EXPECT_EQ(find_status(app()).current, 2u);
    hit({SDLK_RETURN, SDL_KMOD_SHIFT});
    // "cat" is searched for from where the typing began, and so is "cats". As that has no match,
    // the selection goes back to the one held before the bar opened.
    enter("t");
    EXPECT_EQ(selected(), "cat");
    enter("s");
    EXPECT_EQ(pane().sel, start);
    hit({SDLK_ESCAPE});
    EXPECT_EQ(app().last_search, "cats");
}

TEST_F(FindBar, ReplacesOneMatchOrAllInOneUndoStep)
{
    start_with("a cat, a cat, a cat\n");
    open_search(app(), PromptKind::FindReplace, SearchFocus::Take);
    // Both fields are given in one string, the text to find and its replacement parted by a line
    // break.
    find_set_texts(app(), "cat\ndog");
    // Replaces the first of the three matches, so the next call has 2 left to replace and its
    // message says 2.
    find_replace_one(app());
    find_replace_all(app());
    EXPECT_EQ(status(), "Replaced 2 matches");
    find_replace_all(app());
    EXPECT_EQ(status(), "“cat” not found");

    close_prompt(app());
    // Takes back both replacements of the second call in one go and leaves the first "dog", which
    // was a step of its own.
    hit({SDLK_Z, SDL_KMOD_CTRL});
    EXPECT_EQ(markup(), "a dog, a cat, a cat\n");
}

TEST_F(FindBar, CountsAgainWhenAStretchOfALockedDocumentFoldsOrOpens)
{
    // An open stretch hides its summary, which is searched while it is folded; a locked document keeps its
    // folds in its buffer, not in the document.
    start_with("cat\n\n:::stretch\n:::summary\na cat\n:::\n\ncat cat\n:::\n");
    set_pane_locked(app(), pane(), true);
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    enter("cat");
    // Folded, the text has "cat", the summary's "a cat" and "cat cat", which makes 4. Open, the
    // summary is not shown and 3 are left. Folding again checks that the count is not one kept
    // from before.
    for (const auto& [folded, count] : {std::pair{true, 4u}, {false, 3u}, {true, 4u}}) {
        set_stretch_folds(app(), app().focus, folded);
        run_frames();
        EXPECT_EQ(find_status(app()).count, count) << folded;
    }
}

TEST_F(FindBar, SearchesTheDocumentAsItStandsWhenAKeyComes)
{
    // The bar reads the text it searches as it opens; a document edited since is read again.
    start_with("a dog\n");
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    // The case is worth something only if the reading has begun before the edit, as a reading
    // begun later would see the new text anyway.
    ASSERT_TRUE(pane().find_text.reading);
    edit_focused(app(), [](Document& doc, Selection& selection) {
        insert_text(doc, selection.active, "cat ");
        return true;
    });
    enter("cat");
    EXPECT_EQ(selected(), "cat");
    EXPECT_EQ(find_status(app()).count, 1u);
    enter("s");
    EXPECT_EQ(find_status(app()).count, 0u);
}

TEST_F(FindBar, FollowsWhatIsTypedInTheDocumentWhileItStaysOpen)
{
    start_with("a cat\n\nno dog\n");
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    enter("cat");
    // A click in the document gives it the keys and leaves the bar open.
    app().prompt.typing = false;
    app().key_focus = KeyFocus::Document;
    const auto at_start_of = [&](std::size_t block) {
        return Caret{text_nodes(buffer().doc, buffer().doc.root)[block], 0, 0};
    };
    // The edits build on one another, so their order matters. The second paragraph becomes "cat
    // cano dog", then "cat catno dog"; "a cat" is cut to "at"; the split falls before the second
    // "cat"; and "CAT" goes in front of that. The count goes from 1 to 2, 3, 2, 2 and 3.
    const std::function<void(Document&, Selection&)> edits[] = {
        [&](Document& doc, Selection&) {
            Caret caret = at_start_of(1);
            insert_text(doc, caret, "cat ca");
        },
        [&](Document& doc, Selection&) {
            Caret caret{at_start_of(1).node, 0, 6};
            insert_text(doc, caret, "t");
        },
        [&](Document& doc, Selection&) {
            Selection first_word{at_start_of(0), {at_start_of(0).node, 0, 3}};
            delete_selection(doc, first_word);
        },
        [&](Document& doc, Selection&) {
            Caret caret{at_start_of(1).node, 0, 4};
            split_block(doc, caret);
        },
        [&](Document& doc, Selection&) {
            Caret caret = at_start_of(2);
            insert_text(doc, caret, "CAT");
        },
    };
    for (const auto& edit : edits) {
        edit_focused(app(), [&](Document& doc, Selection& selection) {
            edit(doc, selection);
            return true;
        });
        run_frames();
        // A search built from nothing over the edited document is the yardstick. Its limit of 10
        // lies above the number of matches here, so it cuts none off.
        const std::vector<Selection> whole = SearchText(buffer().doc, {}).find("cat", 10);
        EXPECT_EQ(find_status(app()).count, whole.size()) << markup();
        EXPECT_EQ(find_hits(app(), pane(), 0, 10), whole) << markup();
    }
}

TEST_F(FindBar, KeepsItsCountHitsAndCurrentMatchThroughEditsAsAWholeSearchFindsThem)
{
    std::string text;
    // Paragraphs 3, 10, 17 and 24 hold two matches each, so the bar starts with 8 among many
    // blocks without any.
    for (int paragraph = 0; paragraph < 30; ++paragraph)
        text += paragraph % 7 == 3 ? "a cat and a Cat\n\n" : "plain words here\n\n";
    start_with(text);
    open_search(app(), PromptKind::FindReplace, SearchFocus::Take);
    enter("cat");
    // The replacement is the beginning of the needle, so replacing a match in front of a "t" makes
    // a new one.
    app().prompt.replace = "ca";
    app().prompt.typing = false;
    app().key_focus = KeyFocus::Document;
    std::mt19937 random(86);
    const std::vector<std::string> needles = {"cat", "a", "cat cat", "ca"};
    const std::vector<std::string> letters = {"c", "a", "t", "cat ", "CAT", "x", " "};
    for (int step = 0; step < 200; ++step) {
        const Document& doc = buffer().doc;
        const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
        const NodeId block = blocks[random() % blocks.size()];
        // Counted in characters, not bytes, as offsets of a caret are. An empty block has no span
        // to ask, so its length is 0.
        const auto length = static_cast<std::uint32_t>(
            doc.get(block).spans.empty() ? 0 : utf8_length(doc.get(block).spans.front().text.view()));
        // The remainder is taken by length + 1, so the caret can also stand behind the last
        // character.
        const Caret caret{block, 0, length == 0 ? 0 : static_cast<std::uint32_t>(random() % (length + 1))};
        std::string what;
        // Six of the ten values are actions of their own and the other four insert letters, so the
        // text keeps changing between the rarer ones.
        switch (random() % 10) {
        case 0:
            what = "undo";
            command(UiCommand::Undo);
            break;
        case 1:
            what = "redo";
            command(UiCommand::Redo);
            break;
        case 2:
            what = "replace";
            find_replace_one(app());
            break;
        case 3:
            what = "step";
            find_step(app(), random() % 2 == 0);
            break;
        case 4:
            if (random() % 4 == 0) {
                what = "replace all";
                find_replace_all(app());
            } else {
                what = "find text";
                app().prompt.text = needles[random() % needles.size()];
                // The prompt's text was set past its usual input, so the bar has to be told to
                // search again.
                find_retype(app());
            }
            break;
        case 5:
            what = "delete";
            edit_focused(app(), [&](Document& edited, Selection& selection) {
                // Takes 1 to 4 characters but stops at the end of the text. With the caret at the
                // end the range is empty and nothing is deleted.
                Selection gone{
                    caret,
                    {caret.node, 0,
                     std::min(length, caret.offset + 1 + static_cast<std::uint32_t>(random() % 4))}};
                delete_selection(edited, gone);
                selection = selection_at(gone.anchor);
                return true;
            });
            break;
        default:
            what = "letters";
            edit_focused(app(), [&](Document& edited, Selection& selection) {
                Caret at = caret;
                insert_text(edited, at, letters[random() % letters.size()]);
                selection = selection_at(at);
                return true;
            });
        }
        run_frames();
        const SearchText fresh(buffer().doc, {});
        const SearchText::Matches whole = fresh.matches(app().prompt.text);
        const FindStatus status = find_status(app());
        ASSERT_EQ(status.count, whole.size()) << what << " at step " << step << ": " << markup();
        ASSERT_EQ(find_hits(app(), pane(), 0, whole.size()), fresh.select(whole, 0, whole.size())) << what;
        // The current match is the one that begins where the selection begins. The bar counts from
        // 1, so index 0 is shown as 1, and 0 means that the selection is no match.
        const std::optional<std::size_t> current =
            pane().sel.empty()
                ? std::nullopt
                : fresh.index_of(whole, find_origin(buffer().doc, pane().sel, SearchDirection::Backward));
        ASSERT_EQ(status.current, current ? *current + 1 : 0) << what << " at step " << step;
    }
}

TEST_F(FindBar, FindsInAParagraphHeldInPiecesThatIsEditedWhileTheBarReadsIt)
{
    std::string paragraph;
    // Three times the size from which a text is held in pieces. Letters of one, two and three
    // bytes are mixed, so an offset in bytes taken for one in characters would show.
    while (paragraph.size() < 3 * SpanText::kInPieces)
        paragraph += "na\u00EFve words and \u6F22\u5B57 ";
    start_with(paragraph + "needle\n");
    ASSERT_TRUE(
        buffer().doc.get(text_nodes(buffer().doc, buffer().doc.root).front()).spans.front().text.in_pieces());
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    ASSERT_TRUE(pane().find_text.reading);
    edit_focused(app(), [](Document& doc, Selection& selection) {
        selection.active = {selection.active.node};
        insert_text(doc, selection.active, "needle ");
        return true;
    });
    enter("needle");
    // A text this long is read apart, and the key's search waits for it in the frames after.
    ASSERT_TRUE(run_frames_until([&] { return find_settled(app()); }));
    // The word inserted at the start during the reading and the one at the end have both to be
    // found, which makes 2.
    EXPECT_EQ(selected(), "needle");
    EXPECT_EQ(find_status(app()).count, 2u);
}

TEST_F(FindBar, LooksInWhatReaderModeShowsBeforeThePageChromeItHides)
{
    // The caret starts in the hidden chrome, whose "Utilities" the first letter would match before the
    // article's words.
    start_with(":::chrome\nUtilities and contents\n:::\n\nSome words. Unset the environment.\n");
    set_reader(app(), pane(), true);
    run_frames();
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    for (const char* key : {"U", "n", "s", "e", "t"}) {
        // Typed one at a time, as the first letter already chooses where the search lands. A wrong
        // choice at "U" would leave reader mode and change what the later letters search.
        enter(key);
        EXPECT_TRUE(pane_reader(app(), pane())) << key;
        EXPECT_THAT(plain_text(buffer().doc, pane().sel.anchor.node), HasSubstr("Unset")) << key;
        EXPECT_EQ(find_status(app()).count, 1u) << key;
    }
    EXPECT_EQ(selected(), "Unset");

    // What only the hidden chrome holds is found there, and the chrome is shown.
    find_set_texts(app(), "contents\n");
    EXPECT_FALSE(pane_reader(app(), pane()));
    EXPECT_EQ(selected(), "contents");
    EXPECT_EQ(find_status(app()).current, 1u);
    // The same letter that counted once in reader mode now counts twice, for "Utilities" and
    // "Unset". The small "u" finds both capitals, so case is ignored.
    find_set_texts(app(), "u\n");
    EXPECT_EQ(find_status(app()).count, 2u) << "the whole page is searched once it is shown";
}

TEST_F(FindBar, CountsAThousandMatchesAtMost)
{
    start_with(std::string(1500, 'x') + "\n\nLast xx.\n");
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    enter("x");
    // Steps backwards from the first match, which goes round to the last one in the text. That
    // lies beyond the thousand counted, so it has no number and current is 0.
    find_step(app(), true);
    const FindStatus found = find_status(app());
    EXPECT_EQ(found.count, 1000u);
    EXPECT_TRUE(found.capped);
    EXPECT_EQ(found.current, 0u);
    // Those past the count are still marked where a band shows them.
    const std::vector<NodeId> last{pane().sel.anchor.node};
    EXPECT_EQ(find_hits_among(app(), pane(), last).size(), 2u);
}

/// Documents whose text the bar reads apart, each of a kind of block: short paragraphs, one long paragraph,
/// inline formulas, whose source is searched, and the cells of a table.
std::vector<std::pair<const char*, std::string>> long_documents()
{
    std::string paragraphs;
    std::string paragraph;
    std::string formulas;
    std::string table = "| a | b |\n|---|---|\n";
    // Runs about 10,000 turns of some 20 characters. Every ninth adds two matches for "cat", over
    // 2,000 in all, and every ninety-seventh one for "cats", about 100, so the words fall on
    // either side of the bar's limit of 1,000.
    for (int each = 0; paragraphs.size() < 200'000; ++each) {
        // "cat" is found more times than the bar counts, and "cats" fewer.
        const std::string words = each % 97 == 5  ? "three Cats, "
                                  : each % 9 == 4 ? "a cat and a Cat, "
                                                  : "plain words here, ";
        paragraphs += words + "\n\n";
        paragraph += words;
        formulas +=
            each % 9 == 4 ? "$c_{" + std::to_string(each) + "}$ cat " : "$x_{" + std::to_string(each) + "}$ ";
        table += "| " + words + " | " + std::to_string(each) + " |\n";
    }
    return {{"paragraphs", paragraphs},
            {"paragraph", paragraph + "\n"},
            {"formulas", formulas + "\n"},
            {"table", table}};
}

/// What the bar shows, and where its selection is.
struct BarPicture {
    std::string text;
    Selection selection;
    FindStatus status;
    std::vector<Selection> hits;
};

TEST_F(FindBar, AnswersKeysAtOnceOverALongTextAndShowsWhatAWholeSearchFindsOnceItIsRead)
{
    constexpr std::string_view kWord = "cats";
    const auto picture = [&] {
        const FindStatus status = find_status(app());
        // Asks for 1,001 hits, one more than the bar counts, so that the list can be compared with
        // the search below beyond the limit as well.
        return BarPicture{app().prompt.text, pane().sel, status, find_hits(app(), pane(), 0, 1001)};
    };
    // What the bar shows, against a search of the document's blocks one by one.
    const auto expect_whole_search = [&](const BarPicture& shown, const std::string& what) {
        // The limit of 1,001 tells a text with exactly 1,000 matches from one with more: only the
        // latter gives more than 1,000 and must be shown as capped.
        const std::vector<Selection> whole = find_ranges(buffer().doc, shown.text, 1001, {});
        EXPECT_FALSE(shown.status.searching) << what;
        EXPECT_EQ(shown.status.count, std::min<std::size_t>(whole.size(), 1000)) << what;
        EXPECT_EQ(shown.status.capped, whole.size() > 1000) << what;
        EXPECT_EQ(shown.hits, whole) << what;
        const auto current =
            shown.selection.empty()
                ? whole.end()
                : std::ranges::find(whole,
                                    find_origin(buffer().doc, shown.selection, SearchDirection::Backward),
                                    &Selection::anchor);
        const auto index = static_cast<std::size_t>(current - whole.begin());
        // Matches past the first thousand are marked but not numbered, so the bar shows 0 for them
        // as it does for no match.
        EXPECT_EQ(shown.status.current, current != whole.end() && index < 1000 ? index + 1 : 0) << what;
        if (!shown.selection.empty()) {
            EXPECT_TRUE(is_match(buffer().doc, shown.text, shown.selection)) << what;
        }
    };
    for (const auto& [kind, text] : long_documents()) {
        for (const unsigned seed : {1u, 2u, 3u, 4u}) {
            // The even seeds edit the document too, before the odd ones' selection is compared with that
            // of the same keys each answered at once.
            const bool edits = seed % 2 == 0;
            std::optional<BarPicture> answered_at_once;
            // The round without the hold has to come first, since it stores the selection that the
            // held round is compared with.
            for (const bool held : {false, true}) {
                const std::string what =
                    std::string(kind) + " seed " + std::to_string(seed) + (held ? " while read" : " as read");
                start_with(text);
                // A text short enough to be read at once would leave nothing to hold back.
                ASSERT_TRUE(reads_apart(buffer().doc)) << what;
                std::optional<SearchTextReadingHeld> holding;
                // Held before the bar opens, since opening starts the reading.
                if (held)
                    holding.emplace();
                open_search(app(), PromptKind::Find, SearchFocus::Take);
                // Seeded again in each round, so that both rounds send the same keys and steps.
                std::mt19937 random(seed);
                std::string typed;
                for (int step = 0; step < 14; ++step) {
                    const unsigned action = random() % (edits ? 6 : 4);
                    // Adds the next letter of "cats", or takes the last one off once all four are
                    // there. A letter is removed only from the full word, so the text is not empty
                    // when pop_back runs.
                    if (action <= 1 && typed.size() < kWord.size()) {
                        typed += kWord[typed.size()];
                        find_set_texts(app(), typed + "\n");
                    } else if (action <= 1) {
                        typed.pop_back();
                        find_set_texts(app(), typed + "\n");
                    } else if (action <= 3) {
                        find_step(app(), action == 3);
                    } else {
                        edit_focused(app(), [&](Document& doc, Selection& selection) {
                            const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
                            Caret caret{blocks[random() % blocks.size()], 0, 0};
                            if (action == 4)
                                insert_text(doc, caret, "Cat ");
                            else
                                split_block(doc, caret);
                            selection = selection_at(caret);
                            return true;
                        });
                    }
                    run_frames();
                    ASSERT_EQ(app().prompt.text, typed) << what << " at step " << step;
                    if (held) {
                        // While the reading is held, a needle can only wait: the bar says that it
                        // is searching and shows no hits rather than a part of them. With nothing
                        // typed there is nothing to search for.
                        ASSERT_EQ(find_status(app()).searching, !typed.empty())
                            << what << " at step " << step;
                        ASSERT_TRUE(
                            find_hits_among(app(), pane(), text_nodes(buffer().doc, buffer().doc.root))
                                .empty());
                    } else {
                        ASSERT_TRUE(run_frames_until([&] { return find_settled(app()); })) << what;
                        expect_whole_search(picture(), what + " at step " + std::to_string(step));
                    }
                }
                // Lets the reading finish. The keys given meanwhile are then answered all
                // together, and must lead to the same selection as when each was answered in turn.
                holding.reset();
                ASSERT_TRUE(run_frames_until([&] { return find_settled(app()); })) << what;
                run_frames();

                const BarPicture shown = picture();
                expect_whole_search(shown, what);
                if (!edits && !held)
                    answered_at_once = shown;
                if (!edits && held) {
                    EXPECT_EQ(shown.selection, answered_at_once->selection) << what;
                }
            }
        }
    }
}

TEST_F(FindBar, ClosingTheBarDoesTheStepAskedForWhileItsTextWasRead)
{
    start_with(long_documents().front().second);
    const Caret origin = find_origin(buffer().doc, pane().sel, SearchDirection::Backward);
    // Built in place so that the hold is in force from here; an optional left empty would hold
    // nothing.
    std::optional<SearchTextReadingHeld> holding(std::in_place);
    open_search(app(), PromptKind::Find, SearchFocus::Take);
    find_set_texts(app(), "cat\n");
    find_step(app(), false);
    ASSERT_TRUE(find_status(app()).searching);
    // The reading is let go, but no frame runs before Escape, so closing the bar has to finish the
    // search and the step by itself.
    holding.reset();
    hit({SDLK_ESCAPE});

    const SearchText fresh(buffer().doc, {});
    const std::optional<Selection> first = fresh.next("cat", origin);
    ASSERT_TRUE(first);
    // The typing selects the first match and the step asked for goes on to the next, so the
    // expected selection is the match found from the end of the first.
    EXPECT_EQ(pane().sel, fresh.next("cat", first->active));
    EXPECT_EQ(app().last_search, "cat");
}

TEST_F(FindBar, ReadsTheTextOfAShortDocumentAtOnce)
{
    // The two lengths lie on either side of the size from which a text is read apart.
    start_with(std::string(60'000, 'x') + "\n");
    EXPECT_FALSE(reads_apart(buffer().doc));
    start_with(std::string(70'000, 'x') + "\n");
    EXPECT_TRUE(reads_apart(buffer().doc));
    std::string empty_cells;
    // 3,000 rows of five empty cells make 15,000 blocks with next to no text, so the length alone
    // would not call for a reading apart. The row of dashes has to follow the first row for the
    // lines to form a table.
    for (int row = 0; row < 3000; ++row)
        empty_cells += "|  |  |  |  |  |\n" + std::string(row == 0 ? "|--|--|--|--|--|\n" : "");
    start_with(empty_cells);
    EXPECT_TRUE(reads_apart(buffer().doc)) << "many blocks cost their reading whatever they hold";
}

using FilePrompts = Input;

TEST_F(FilePrompts, ARefusedExportWritesNothingAndKeepsThePrompt)
{
    start_with("text\n");
    // A link takes the name as a file does, also one that leads nowhere, which nothing is written through.
    const std::string dangling = dirs.path("dangling.md");
    std::filesystem::create_symlink(dirs.path("nowhere.md"), dangling);
    const std::pair<std::string, const char*> cases[] = {
        {dirs.write("taken.md", "mine"), "Export target already exists"},
        {dangling, "Export target already exists"},
        {dirs.path("new.sexp"), "S-expressions are read-only"},
        {dirs.path("new.html"), "Cannot write HTML"},
        {dirs.path("new.docx"), "Cannot write .docx — use .xml, .md"},
        {dirs.path("new.epub"), "Cannot write .epub — use .xml, .md"},
        {dirs.path("new.foo"), "Cannot write .foo — use .xml, .md"},
        {dirs.unwritable_path(), "Failed to save: "},
    };
    for (const auto& [path, message] : cases) {
        answer(PromptKind::ExportAs, path);
        EXPECT_THAT(status(), StartsWith(message));
        // The prompt still holds the path, so it can be corrected instead of typed again.
        EXPECT_EQ(app().minibuf.text(), path);
        EXPECT_THAT(compute_status(app()).text, HasSubstr(message)) << "the prompt that stays open shows why";
    }
    EXPECT_EQ(dirs.read("taken.md"), "mine");
    EXPECT_FALSE(std::filesystem::exists(dirs.path("nowhere.md")));
    // Refused names must not be offered as earlier answers.
    EXPECT_TRUE(app().path_hist.empty());
}

// The refusal names one ending of every format that export writes, and each ending it names exports.
TEST_F(FilePrompts, ARefusedExportNamesEveryEndingThatExports)
{
    start_with("text\n");
    const auto format_written = [this](std::string_view name) {
        const std::string path = dirs.path(name);
        answer(PromptKind::ExportAs, path);
        EXPECT_EQ(status(), "Exported " + path);
        // The format is judged from the file written, by its content and its path, so an ending
        // that exported in another format would show.
        return format_for_reading(dirs.read(name), path);
    };
    // A set, so two endings of one format, such as .md and .markdown, count once. The refusal has
    // to name each format, not each ending.
    std::set<DocumentFormat> written;
    for (std::string_view ending : {".md", ".markdown", ".xml", ".org", ".gmi", ".gemini", ".txt"})
        written.insert(format_written(concat({"any", ending})));

    answer(PromptKind::ExportAs, dirs.path("new.sexp"));
    // Copied, because each export in the loop below writes a new message over the status.
    const std::string refusal = status();
    const std::regex ending(R"(\.[a-z]+)");
    std::set<DocumentFormat> named;
    for (auto match = std::sregex_iterator(refusal.begin(), refusal.end(), ending);
         match != std::sregex_iterator(); ++match)
        named.insert(format_written("named" + match->str()));
    EXPECT_EQ(named, written) << refusal;
}

TEST_F(FilePrompts, AnExportThatFailsHalfWayLeavesNoFile)
{
    // Twice what the limited disk has room for, so the writing starts and then fails part of the
    // way.
    start_with(std::string(2 * test::ScopedFullDisk::kRoom, 'x'));
    const std::string path = dirs.path("copy.xml");
    {
        const test::ScopedFullDisk full;
        answer(PromptKind::ExportAs, path);
    }
    // A write to stderr that failed under the limit would leave its error indicator set, so it is
    // cleared before later output.
    std::clearerr(stderr);
    EXPECT_EQ(status(), "Failed to save: " + path + " — File too large");

    // The byte FF occurs in no valid UTF-8, so this time the export itself fails and not the disk.
    buffer().doc.append_text(pane().sel.active.node, "\xFF is no text that XML can hold");
    flash_status(app(), "");
    // The prompt is still open with the same path after the first failure, so committing it again
    // is enough. The last check then covers both failures.
    commit_prompt(app());
    EXPECT_THAT(status(), StartsWith("Failed to save: " + path + " — XML export: "));
    EXPECT_FALSE(path_exists(path));
}

TEST_F(FilePrompts, AFileOpenedFromANewTabTakesEdits)
{
    start_with("first\n");
    const std::string first = buffer().path;
    hit({SDLK_T, SDL_KMOD_CTRL});
    // A name that leads to no file leaves the prompt open, and the tab must still be able to take
    // the next answer.
    answer(PromptKind::OpenFile, dirs.path("missing.md"));
    EXPECT_EQ(app().prompt.kind, PromptKind::OpenFile);

    answer(PromptKind::OpenFile, dirs.write("second.md", "second\n"));
    EXPECT_EQ(markup(), "second\n");
    EXPECT_FALSE(browsing(app()));

    answer(PromptKind::OpenFile, first);
    // The first file is still open in its own tab, so it is switched to rather than loaded a
    // second time.
    EXPECT_EQ(status(), "Switched to " + first);
}

TEST_F(FilePrompts, AnOpenedFileIsNamedOnceOnTheConsole)
{
    start_with("first\n");
    const std::string path = dirs.write("second.md", "second\n");
    testing::internal::CaptureStdout();
    answer(PromptKind::OpenFile, path);
    const std::string console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(markup(), "second\n");
    const std::string line = "Opened: " + path + "\n";
    std::size_t lines = 0;
    // Counts every occurrence by searching on from one past the last, as a mere search would not
    // tell one line from two.
    for (std::size_t at = console.find(line); at != std::string::npos; at = console.find(line, at + 1))
        ++lines;
    EXPECT_EQ(lines, 1U) << console;
}

TEST_F(FilePrompts, AFailedDialogGivesWayToTheMinibuffer)
{
    start_with("text\n");
    // An error without a path stands for a dialog that could not be shown, in contrast to one that
    // ended with a choice.
    FileDialog& dialog = ended_dialog(PromptKind::SavePdfAs, {.path = "", .error = "no portal"});
    dialog.suggestion = dirs.path("copy.pdf");
    dialog.source_path = dirs.write("paper.pdf", "%PDF");
    testing::internal::CaptureStderr();
    poll_file_dialog(app());
    EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr("File dialog: no portal"));
    // The prompt's keys show at once, beside a word on why it is typed.
    const StatusLine line = compute_status(app());
    EXPECT_EQ(line.tone, StatusTone::Prompt);
    EXPECT_THAT(line.text, HasSubstr("no file dialog"));
    EXPECT_THAT(line.text, HasSubstr("Tab complete"));
    // The technical reason goes to stderr only; the status line gives a plain word on it.
    EXPECT_THAT(line.text, Not(HasSubstr("no portal")));
    // Return accepts the suggestion that the prompt took over from the dialog, and the source file
    // is copied there.
    hit({SDLK_RETURN});
    EXPECT_EQ(dirs.read("copy.pdf"), "%PDF");
}

TEST_F(FilePrompts, AChosenFileIsRefusedOnceTheUserHasMovedOn)
{
    start_with("text\n");
    ended_dialog(PromptKind::ImagePath, {.path = "cat.png", .error = ""});
    // The dialog noted the caret before this letter, so the place that the picture was chosen for
    // is no longer the one under the caret.
    enter("x");
    poll_file_dialog(app());
    EXPECT_THAT(status(), StartsWith("Image insertion cancelled"));

    ended_dialog(PromptKind::ExportAs, {.path = dirs.path("copy.md"), .error = ""});
    // The new tab shows another buffer than the one noted in the dialog, so the export must not be
    // made from whatever is now in front.
    hit({SDLK_T, SDL_KMOD_CTRL});
    poll_file_dialog(app());
    EXPECT_THAT(status(), StartsWith("File selection cancelled"));
    EXPECT_FALSE(path_exists(dirs.path("copy.md")));
}

class Gamepad : public Input {
protected:
    SDL_JoystickID plug_in()
    {
        // SDL drops joystick events while the application's window lacks the focus unless this
        // hint is set, and it has to be set before the events come.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_InitSubSystem(SDL_INIT_GAMEPAD);
        SDL_VirtualJoystickDesc device;
        // Clears the description and fills in its version, which SDL checks, so the fields have to
        // be set after it and not before.
        SDL_INIT_INTERFACE(&device);
        device.type = SDL_JOYSTICK_TYPE_GAMEPAD;
        device.naxes = SDL_GAMEPAD_AXIS_COUNT;
        device.nbuttons = SDL_GAMEPAD_BUTTON_COUNT;
        const SDL_JoystickID id = SDL_AttachVirtualJoystick(&device);
        // The frame lets the application take the event that announces the device and open it.
        // Without it app().gamepad would still be empty.
        run_frames(1);
        return id;
    }

    void deflect(SDL_GamepadAxis axis, Sint16 value)
    {
        // Moves the axis of the device that the application has open, so plug_in must have
        // succeeded before. The frames carry the value through SDL to the application.
        SDL_SetJoystickVirtualAxis(SDL_GetGamepadJoystick(app().gamepad.get()), axis, value);
        run_frames(2);
    }
};

TEST_F(Gamepad, TurnsOnePageForEachPullAndIgnoresDrift)
{
    std::string paragraphs;
    for (int line = 0; line < 200; ++line)
        paragraphs += "line\n\n";
    start_with(paragraphs);
    const SDL_JoystickID id = plug_in();
    ASSERT_TRUE(app().gamepad);

    // A stick rarely rests at exactly 0, and a deflection of 7,999 has to count as rest.
    deflect(SDL_GAMEPAD_AXIS_LEFTY, 7999);
    EXPECT_EQ(pane().scroll_y, 0);
    deflect(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, SDL_JOYSTICK_AXIS_MAX);
    const double one_page = pane().scroll_y;
    EXPECT_GT(one_page, 0);
    // The trigger stays pulled through these frames, and holding it must not turn another page.
    run_frames(2);
    EXPECT_EQ(pane().scroll_y, one_page);
    // Going back to the minimum lets the trigger go, so that the next maximum is a new pull and
    // turns a second page.
    deflect(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, SDL_JOYSTICK_AXIS_MIN);
    deflect(SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, SDL_JOYSTICK_AXIS_MAX);
    EXPECT_GT(pane().scroll_y, one_page);
    // Taken out again so that the device is not still there for whatever runs later in the same
    // process.
    SDL_DetachVirtualJoystick(id);
}

TEST_F(Gamepad, UnpluggingReleasesTheMouseButtonThatItHeld)
{
    start_with("text\n");
    const SDL_JoystickID id = plug_in();
    SDL_Event event{SDL_EVENT_GAMEPAD_BUTTON_DOWN};
    event.gbutton.button = SDL_GAMEPAD_BUTTON_SOUTH;
    deliver(event);
    // The press of the pad's button comes back as a mouse event in SDL's queue. It is still there
    // to be seen because deliver runs no frame that would take it out.
    EXPECT_TRUE(SDL_HasEvent(SDL_EVENT_MOUSE_BUTTON_DOWN));

    // The same event is used again with another type. Removal comes while the button is still
    // down, so its release has to be made up, or the mouse button would stay held.
    event.type = SDL_EVENT_GAMEPAD_REMOVED;
    event.gdevice.which = id;
    deliver(event);
    EXPECT_TRUE(SDL_HasEvent(SDL_EVENT_MOUSE_BUTTON_UP));
    EXPECT_FALSE(stick_cursor_visible(app()));
    SDL_DetachVirtualJoystick(id);
}

}  // namespace
}  // namespace quorvel::app
