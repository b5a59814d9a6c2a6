#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include "support/software_canvas.h"
#include "ui/core/ui_state.h"
#include "ui/ui.h"

namespace quorvel::test {

using Choice = std::pair<UiCommand, std::string>;
using Choices = std::vector<Choice>;

/// The chrome alone, in a window that needs no display. A test fills `state` and acts as a person would;
/// each action runs the frames it takes and returns the commands that they chose.
class ChromeTest : public testing::Test {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    ChromeTest();
    ~ChromeTest() override;

    /// Starts the chrome again at another scale.
    void rescale(float scale);

    /// Runs enough frames for all queued input to take effect.
    Choices settle();

    Choices move_to(SDL_FPoint point);
    Choices press(Uint8 button = SDL_BUTTON_LEFT);
    Choices release(Uint8 button = SDL_BUTTON_LEFT);
    Choices click(SDL_FPoint point, Uint8 button = SDL_BUTTON_LEFT);
    Choices key(SDL_Keycode code, SDL_Keymod modifiers = SDL_KMOD_NONE);
    Choices type(const std::string& text);

    /// Sweeps the pointer from a point in steps until it is over an item whose label or help key begins so.
    /// Throws when it leaves the window first.
    SDL_FPoint find(std::string_view label, SDL_FPoint from, SDL_FPoint step);

    /// Clicks an entry of the menu that opened last.
    Choices pick(std::string_view label);

    /// Draws every layer on the canvas, cleared to `under` first.
    const SoftwareCanvas& paint(Rgba under = SoftwareCanvas::kPaper);
    SDL_Renderer* renderer() const { return canvas_.renderer(); }

    UiState state;
    UiFrameResult result;  ///< Of the last frame that chose a command, or else of the last frame.

private:
    UiFrameResult run_frame();
    void send_button(Uint8 button, bool down);

    test::DummyVideo video_;
    std::unique_ptr<SDL_Window, decltype(&SDL_DestroyWindow)> window_;
    SoftwareCanvas canvas_{kWidth, kHeight};

protected:
    Ui ui;  ///< Last, as its textures must go first.
};

}  // namespace quorvel::test
