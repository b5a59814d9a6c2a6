/*
 * Drives the chrome without a person or a display: actions become SDL events handed to the Ui, and
 * settle() then runs frames over the shared state and gathers the commands they answer with.
 * Clicks, keys and text all end in settle(), while find() runs one frame for each step of its
 * sweep. Only paint() draws on the canvas and ends the frame.
 */
#include "chrome_fixture.h"

#include <stdexcept>

#include <imgui_internal.h>

namespace quorvel::test {
namespace {

/// ImGui takes one change of each key or button in a frame, and shows a new window a frame late.
constexpr int kSettlingFrames = 4;

SDL_Event motion_event(SDL_FPoint point)
{
    SDL_Event event{};
    event.motion.type = SDL_EVENT_MOUSE_MOTION;
    event.motion.x = point.x;
    event.motion.y = point.y;
    return event;
}

}  // namespace

ChromeTest::ChromeTest() : window_(SDL_CreateWindow("chrome", kWidth, kHeight, 0), SDL_DestroyWindow)
{
    ui.set_hover_capture(true);
    rescale(1);
}

ChromeTest::~ChromeTest() = default;

void ChromeTest::rescale(float scale)
{
    // The constructor comes this way too, so the first shutdown runs before any init.
    ui.shutdown();
    if (!ui.init(window_.get(), canvas_.renderer(), scale))
        throw std::runtime_error("the chrome did not start");
    // A test clicks faster than any hand.
    ImGui::GetIO().MouseDoubleClickTime = 0;
}

UiFrameResult ChromeTest::run_frame()
{
    UiFrameResult answer = ui.begin_frame(state);
    ui.prepare_render();
    return answer;
}

Choices ChromeTest::settle()
{
    Choices choices;
    for (int frame = 0; frame < kSettlingFrames; ++frame) {
        const UiFrameResult answer = run_frame();
        const Choice choice{answer.command, answer.arg};
        // Nothing carries the commands out here, so one that asks for a change of state keeps coming.
        const bool news = answer.command != UiCommand::None && (choices.empty() || choices.back() != choice);
        // A command equal to the last one kept is dropped, even after frames without any: A, A,
        // none, A gives one choice, but A, B, A gives three.
        if (news)
            choices.push_back(choice);
        // Until a command comes, the result follows each frame; after that only a new command
        // replaces it, so later idle frames do not wipe it out.
        if (news || choices.empty())
            result = answer;
    }
    return choices;
}

Choices ChromeTest::move_to(SDL_FPoint point)
{
    ui.process_event(motion_event(point));
    return settle();
}

void ChromeTest::send_button(Uint8 button, bool down)
{
    SDL_Event event{};
    event.button.type = down ? SDL_EVENT_MOUSE_BUTTON_DOWN : SDL_EVENT_MOUSE_BUTTON_UP;
    event.button.button = button;
    ui.process_event(event);
}

Choices ChromeTest::press(Uint8 button)
{
    send_button(button, true);
    return settle();
}

Choices ChromeTest::release(Uint8 button)
{
    send_button(button, false);
    return settle();
}

Choices ChromeTest::click(SDL_FPoint point, Uint8 button)
{
    // The pointer settles first, so that the item under it is known when the button goes down.
    // Commands chosen by the move itself are not returned.
    move_to(point);
    send_button(button, true);
    return release(button);
}

Choices ChromeTest::key(SDL_Keycode code, SDL_Keymod modifiers)
{
    for (const bool down : {true, false}) {
        SDL_Event event{};
        event.key.type = down ? SDL_EVENT_KEY_DOWN : SDL_EVENT_KEY_UP;
        event.key.key = code;
        event.key.scancode = SDL_GetScancodeFromKey(code, nullptr);
        // The release carries no modifiers, so that none stays held for the next action.
        event.key.mod = down ? modifiers : SDL_Keymod{SDL_KMOD_NONE};
        ui.process_event(event);
    }
    return settle();
}

Choices ChromeTest::type(const std::string& text)
{
    SDL_Event event{};
    event.text.type = SDL_EVENT_TEXT_INPUT;
    // The event borrows the caller's characters, which stay alive until the frames below have run.
    event.text.text = text.c_str();
    ui.process_event(event);
    return settle();
}

SDL_FPoint ChromeTest::find(std::string_view label, SDL_FPoint from, SDL_FPoint step)
{
    settle();
    const SDL_FRect window{0, 0, kWidth, kHeight};
    // The step must not be zero, or the sweep would never leave the window, and must be smaller
    // than the item sought, or it may jump over it. The pointer is left on the item found.
    for (SDL_FPoint point = from; SDL_PointInRectFloat(&point, &window);
         point = {point.x + step.x, point.y + step.y}) {
        ui.process_event(motion_event(point));
        run_frame();
        if (ui.hovered_item().label.starts_with(label))
            return point;
    }
    throw std::runtime_error("nothing is labelled " + std::string(label));
}

Choices ChromeTest::pick(std::string_view label)
{
    settle();
    if (!ui.popup_open())
        throw std::runtime_error("no menu is open");
    // The last entry of the stack is the innermost menu; the sweep goes down its middle from the
    // top edge, 8 pixels at a time.
    const ImRect menu = ImGui::GetCurrentContext()->OpenPopupStack.back().Window->Rect();
    return click(find(label, {menu.GetCenter().x, menu.Min.y}, {0, 8}));
}

// Layers are drawn in rising order, so later ones cover earlier ones. The canvas returned is the
// fixture's own, and the next paint overwrites it, so pixels to be compared must be copied first.
const SoftwareCanvas& ChromeTest::paint(Rgba under)
{
    settle();
    canvas_.clear(under);
    for (int layer = 0; layer <= static_cast<int>(kLastPanelLayer); ++layer)
        ui.render_embedded_panel(canvas_.renderer(), static_cast<UiPanelLayer>(layer));
    ui.end_frame(canvas_.renderer());
    return canvas_;
}

}  // namespace quorvel::test
