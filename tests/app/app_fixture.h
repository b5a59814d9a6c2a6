#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "app/shell/app.h"
#include "support/scoped_user_dirs.h"
#include "typeset/sdl_handles.h"
#include "ui/core/ui_command.h"

namespace quorvel::app {

/// The whole program on SDL's dummy driver, with user directories of its own. Each input runs a frame.
class AppFixture : public testing::Test {
protected:
    AppFixture();
    ~AppFixture() override;

    /// Starts the program, after shutting down an earlier run. With no path it restores the session.
    App& start(const std::string& path = {}, const std::string& second_path = {});
    /// Starts the program on a file and runs its first frame alone, in which the views may show no more
    /// than their first screen.
    App& start_first_frame(const std::string& path);
    /// Starts the program on a file and runs no frame, so that input queued now is taken in its first.
    App& start_before_first_frame(const std::string& path);

    /// Starts the program on a new file with this text.
    App& start_with(std::string_view text, std::string_view name = "notes.md");

    App& app() { return *app_; }
    void run_frames(int count = 1);

    /// Runs frames, resting a little between them, until `done` holds. False when it still does not after
    /// a minute, which background work takes only when it hangs, however busy the machine or slow the
    /// sanitizer is.
    bool run_frames_until(const std::function<bool()>& done);

    /// Queues an event for the window and runs a frame.
    void send(SDL_Event event);
    void press(SDL_Keycode key, SDL_Keymod modifiers = SDL_KMOD_NONE);
    /// A key's press or release, for the window, to be sent.
    SDL_Event key_event(SDL_Keycode key, bool down, SDL_Keymod modifiers = SDL_KMOD_NONE);
    void type(const std::string& text);
    void move_mouse(float x, float y);
    void click(float x, float y, Uint8 button = SDL_BUTTON_LEFT);
    /// One press or release of a button where the pointer is; `clicks` counts the presses in a quick row.
    void button(float x, float y, Uint8 button, bool down, int clicks = 1);
    void command(UiCommand command, const std::string& argument = {});

    /// The focused view's buffer, and the view's document as markup.
    DocBuffer& buffer();
    std::string markup();

    /// What the views draw over a window that shows something else, as the rows of its pixels, with the caret
    /// shown wherever its blink stands.
    std::string view_pixels();

    /// Runs after each frame that the fixture runs, to watch what it presented.
    virtual void after_frame() {}

    /// Shuts the program down as its end does.
    void stop();

    test::ScopedUserDirs dirs;
    float ui_scale = 0;  ///< Given to the next start as the command line's; 0 for the display's own.
    /// Given to the next start: its paged views hold a window of spreads, and ask the rest of their pages of
    /// the column they are cut from, as the program's do; else they hold all their pages.
    bool pages_in_windows = true;
    /// Given to the next start: the frames go on beside the reading of the bookmarks, as the program's do,
    /// rather than the start waiting for the lists, as a test that asks about them at once needs.
    bool bookmarks_read_beside = false;

private:
    void launch(const std::string& path, const std::string& second_path);

    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_{nullptr, SDL_DestroyWindow};
    RendererHandle renderer_;
    std::unique_ptr<App> app_;
};

}  // namespace quorvel::app
