/*
 * Takes random walks through opening and closing panels and views, and after a step presses one of
 * the keys that the hints on show name. The hints' own tables supply both the key and the action
 * word, and that word selects the check that compares the state before the press with the state
 * after it. Hinted keys are really pressed, so they change where the walk goes next. The path
 * walked so far goes into the failure messages, and two flags record that both kinds of hints were
 * met.
 */
#include <algorithm>
#include <cstddef>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <SDL3/SDL.h>

#include "app/app_fixture.h"
#include "app/drawing/pane_drawing.h"
#include "app/drawing/status_line.h"
#include "app/gallery/gallery_state.h"
#include "app/gallery/gallery_view.h"
#include "app/input/key_hints.h"
#include "app/input/tool_window_keys.h"
#include "app/prompts/prompt.h"
#include "app/views/folds.h"
#include "app/views/view_slots.h"
#include "typeset/sdl_handles.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr auto kCtrlShift = static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_SHIFT);
constexpr auto kCtrlAlt = static_cast<SDL_Keymod>(SDL_KMOD_CTRL | SDL_KMOD_ALT);

/// A way of opening or closing one of the panels and views that take keys.
struct Step {
    const char* name;
    // SDLK_UNKNOWN stands for no key: take() then falls back on the command, and without a command
    // on opening a gallery item.
    SDL_Keycode key;
    SDL_Keymod held = SDL_KMOD_NONE;
    UiCommand command = UiCommand::None;  ///< For a panel that no key opens.
};

constexpr Step kSteps[] = {
    {"outline", SDLK_O, kCtrlShift},
    {"escape", SDLK_ESCAPE},
    {"gallery", SDLK_I, kCtrlAlt},
    {"history", SDLK_H, kCtrlShift},
    {"backlinks", SDLK_B, kCtrlAlt},
    {"find", SDLK_F, SDL_KMOD_CTRL},
    {"paged view", SDLK_F8},
    {"picture", SDLK_UNKNOWN},
    {"media", SDLK_UNKNOWN, SDL_KMOD_NONE, UiCommand::ToggleMediaPanel},
};

/// A page of pictures in sections, so that the outline has rows that fold.
constexpr const char* kPage = ":::section\n# Pictures\n\n![Dawn](dawn.bmp)\n\n![Noon](noon.bmp)\n:::\n\n"
                              ":::section\n# More\n\n![Dusk](dusk.bmp)\n\ntext\n:::\n";

class KeyHintsWalk : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    // The pictures are written under the names that kPage refers to, before the page that shows
    // them is started.
    void start_page()
    {
        for (const char* name : {"dawn.bmp", "noon.bmp", "dusk.bmp"}) {
            // Larger than the view, so that each of the zoom keys changes what is shown.
            const SurfaceHandle surface(SDL_CreateSurface(2000, 1500, SDL_PIXELFORMAT_RGBA32));
            SDL_FillSurfaceRect(surface.get(), nullptr, 0xff3366cc);
            ASSERT_TRUE(SDL_SaveBMP(surface.get(), (dirs.path() + "/" + name).c_str()));
        }
        start_with(kPage, "pics.md");
    }

    // A step with neither key nor command, such as "picture", acts only when the pane has a
    // gallery and no single picture is open; otherwise it leaves things as they are. Frames are
    // run and the panes drawn in every case, so that the hints are judged on a settled state.
    void take(const Step& step)
    {
        if (step.key != SDLK_UNKNOWN) {
            press(step.key, step.held);
        } else if (step.command != UiCommand::None) {
            command(step.command);
        } else if (pane_gallery(pane()) && !pane_image_view(pane())) {
            open_gallery_item(app(), app().focus, {}, 1);
            run_frames();
        }
        run_frames();
        draw_panes(app());
    }

    std::size_t open_windows()
    {
        return static_cast<std::size_t>(std::ranges::count_if(app().tool_windows, &FloatWindow::open));
    }

    /// The hints that the status line gives while no message is flashed over them.
    std::string status_hint()
    {
        // This writes to the app itself, so a message being flashed is ended by asking for the
        // hint.
        app().status_until = 0;
        return compute_status(app()).text;
    }

    // The whole text must match, so whatever else the status line gives counts as no outline hint.
    bool outline_hint_shown() { return status_hint() == "Outline — " + key_hint_line(outline_key_hints()); }

    /// While neither a prompt, a field of the chrome nor a panel that takes keys is open, a picture's line of
    /// hints speaks for the keys.
    bool picture_hint_holds()
    {
        const auto open = [&](WindowKind kind) { return app().tool(kind).open; };
        // Worked out from the state of the app instead of from the status text, so a new panel
        // that takes keys has to be added here too.
        return pane_image_view(pane()) && !prompt_has_keys(app()) && !app().ui->want_capture_keyboard() &&
               !open(WindowKind::Outline) && !open(WindowKind::History) && !open(WindowKind::Backlinks) &&
               !open(WindowKind::Media);
    }

    /// Presses a key that the hint names and checks that it did what the hint says.
    void check_picture_key(const KeyHint& hint, SDL_Keycode key, const std::string& walk)
    {
        // A copy, because the press changes the pane's own gallery.
        const GalleryView before = pane().gallery;
        const auto count = static_cast<int>(before.items.size());
        press(key);
        draw_panes(app());
        const std::string what = walk + " then " + std::string(hint.names) + " " + std::string(hint.action);
        const std::string_view action = hint.action;
        // Looked up again after the press, since the "page" action leaves the pane without a
        // gallery.
        const GalleryView* const gallery = pane_gallery(pane());
        if (action == "page") {
            EXPECT_EQ(gallery, nullptr) << what;
            return;
        }
        ASSERT_NE(gallery, nullptr) << what;
        if (action == "step") {
            const int step = key == SDLK_RIGHT ? 1 : -1;
            // Adding count keeps the left operand of % from going negative: with three items, Left
            // from item 0 gives (0 - 1 + 3) % 3 = 2, and Right from item 2 gives (2 + 1 + 3) % 3 =
            // 0.
            EXPECT_EQ(gallery->current, (before.current + step + count) % count) << what;
        } else if (action == "zoom" && key == SDLK_PLUS) {
            // At 64 the zoom may stay as it was.
            EXPECT_TRUE(gallery->zoom > before.zoom || gallery->zoom == 64) << what;
        } else if (action == "zoom") {
            // Zero is the fitted size, as the "fit" check below shows, so zooming out may end or
            // remain there.
            EXPECT_TRUE(gallery->zoom < before.zoom || gallery->zoom == 0) << what;
        } else if (action == "fit") {
            EXPECT_EQ(gallery->zoom, 0) << what;
        } else if (action == "100%") {
            EXPECT_EQ(gallery->zoom, 1) << what;
        } else if (action == "grid") {
            EXPECT_FALSE(pane_image_view(pane())) << what;
        } else {
            ADD_FAILURE() << "the walk does not know what " << action << " means";
        }
    }

    void check_outline_key(const KeyHint& hint, SDL_Keycode key, const std::string& walk)
    {
        const int rows = static_cast<int>(app().outline.size());
        const int row = app().outline_sel;
        // The selection may lie outside the rows; there is then no section to fold.
        const NodeId section =
            row >= 0 && row < rows ? app().outline[static_cast<std::size_t>(row)].section : kNoNode;
        const bool was_folded = section_folded(app(), section);
        const std::size_t windows_open = open_windows();
        press(key);
        const std::string what = walk + " then " + std::string(hint.names) + " " + std::string(hint.action);
        const std::string_view action = hint.action;
        if (action.empty()) {
            // The selection stops at both ends: with 4 rows, Down from row 3 wants 4 and stays at
            // 3, and Up from row 0 wants -1 and stays at 0.
            const int wanted = key == SDLK_UP ? row - 1 : row + 1;
            EXPECT_EQ(app().outline_sel, wanted >= 0 && wanted < rows ? wanted : row) << what;
        } else if (action == "fold") {
            // Left folds and the hint's other key unfolds, whatever the state before; on a row
            // without a section nothing may change.
            const bool folds = section != kNoNode ? key == SDLK_LEFT : was_folded;
            EXPECT_EQ(section_folded(app(), section), folds) << what;
        } else if (action == "jump") {
            EXPECT_EQ(app().key_focus, KeyFocus::Document) << what;
        } else if (action == "close") {
            // A window opened over the outline since closes first, as Escape never closes what is hidden.
            EXPECT_TRUE(!app().tool(WindowKind::Outline).open || open_windows() < windows_open) << what;
        } else {
            // An action word new to the hints fails here until it gets a branch of its own.
            ADD_FAILURE() << "the walk does not know what " << action << " means";
        }
    }

    /// One key of those that the hints name, chosen at random; false when no hint speaks for the keys.
    bool check_a_hinted_key(std::mt19937& random, const std::string& walk)
    {
        const bool outline = outline_hint_shown();
        if (!outline && !picture_hint_holds())
            return false;
        (outline ? outline_checked : picture_checked) = true;
        // Holds pointers into the hint tables, which must therefore outlive the loop. A hint is
        // listed once for each of its keys, so one with two keys is twice as likely to be chosen
        // as one with a single key.
        std::vector<std::pair<const KeyHint*, SDL_Keycode>> keys;
        for (const KeyHint& hint : outline ? outline_key_hints() : picture_key_hints())
            for (const SDL_Keycode key : hint.keys)
                if (key != SDLK_UNKNOWN)
                    keys.emplace_back(&hint, key);
        // Both bounds are inclusive, hence the - 1, which needs at least one key in the list.
        const auto [hint, key] = keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random)];
        if (outline)
            check_outline_key(*hint, key, walk);
        else
            check_picture_key(*hint, key, walk);
        // True means that a key was pressed, not that its check passed; the caller learns that
        // from HasFailure().
        return true;
    }

    bool outline_checked = false;
    bool picture_checked = false;
};

TEST_F(KeyHintsWalk, EveryKeyThatAHintNamesDoesWhatItSaysWhateverWasOpenedAndClosedBefore)
{
    start_page();
    ASSERT_NO_FATAL_FAILURE();
    // The fixed seed makes a failing walk repeatable with the same standard library. Steps and
    // hinted keys draw from this one generator, so a change to kSteps or to the hints alters the
    // walks that follow.
    std::mt19937 random(85);
    for (int walk = 0; walk < 8; ++walk) {
        std::string path;
        for (int step = 0; step < 24; ++step) {
            const Step& chosen =
                kSteps[std::uniform_int_distribution<std::size_t>(0, std::size(kSteps) - 1)(random)];
            take(chosen);
            path += std::string(path.empty() ? "" : ", ") + chosen.name;
            if (check_a_hinted_key(random, path))
                path += ", a hinted key";
            if (HasFailure())
                return;
        }
        // The generator is not seeded again, so the next walk takes other steps from the same
        // starting page.
        start_page();
    }
    // Without this the test would pass even if no hint had ever been on show.
    EXPECT_TRUE(outline_checked && picture_checked) << "the walk met both lines of hints";
}

}  // namespace
}  // namespace quorvel::app
