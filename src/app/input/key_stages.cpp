#include "app/input/key_stages.h"

#include <algorithm>
#include <vector>

#include "app/commands/command_dispatch.h"
#include "app/gallery/gallery_view.h"
#include "app/input/key_bindings.h"
#include "app/input/key_press.h"
#include "app/input/minibuffer_keys.h"
#include "app/input/navigation_keys.h"
#include "app/input/tool_window_keys.h"
#include "app/media/media_panel_input.h"
#include "app/navigation/follow_link.h"
#include "app/prompts/find_bar.h"
#include "app/prompts/prompt.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr Chord kPromptKeys[] = {{SDLK_BACKSPACE}, {SDLK_RETURN}, {SDLK_DELETE}, {SDLK_V, kCtrl}};

constexpr Chord kLineKeys[] = {{SDLK_HOME},     {SDLK_END},      {SDLK_LEFT},     {SDLK_RIGHT},
                               {SDLK_A, kCtrl}, {SDLK_E, kCtrl}, {SDLK_U, kCtrl}, {SDLK_W, kCtrl}};

constexpr Chord kHistoryKeys[] = {{SDLK_TAB}, {SDLK_UP}, {SDLK_DOWN}};

constexpr Chord kFindPromptKeys[] = {{SDLK_F3}, {SDLK_F, kCtrl}, {SDLK_G, kCtrl}, {SDLK_H, kCtrl}};

constexpr Chord kKeysPastChrome[] = {{SDLK_F2}, {SDLK_F5}, {SDLK_F8}, {SDLK_F9}, {SDLK_F11}};

/// They switch tabs or quit, whatever has the keyboard.
constexpr Chord kWindowKeys[] = {{SDLK_Q, kCtrl, kAlt | kShift},
                                 {SDLK_TAB, kCtrl, kAlt},
                                 {SDLK_PAGEUP, kCtrl, kAlt | kShift},
                                 {SDLK_PAGEDOWN, kCtrl, kAlt | kShift}};

constexpr Chord kKeysPastFindBar[] = {{SDLK_F3}, {SDLK_F, kCtrl}, {SDLK_G, kCtrl}, {SDLK_H, kCtrl, kShift}};

constexpr Chord kReadingKeys[] = {
    {SDLK_F2},
    {SDLK_F3},
    {SDLK_F5},
    {SDLK_F8},
    {SDLK_F9},
    {SDLK_F11},
    {SDLK_HOME},
    {SDLK_END},
    {SDLK_PAGEUP},
    {SDLK_PAGEDOWN},
    {SDLK_LEFT},
    {SDLK_RIGHT},
    {SDLK_UP},
    {SDLK_DOWN},
    {SDLK_TAB},
    {SDLK_RETURN},
    {SDLK_ESCAPE},
    {SDLK_LEFTBRACKET},
    {SDLK_RIGHTBRACKET},
    {SDLK_MINUS, kCtrl},
    {SDLK_PLUS, kCtrl},
    {SDLK_EQUALS, kCtrl},
    {SDLK_BACKSLASH, kCtrl},
    {SDLK_A, kCtrl},
    {SDLK_C, kCtrl},
    {SDLK_F, kCtrl},
    {SDLK_G, kCtrl},
    {SDLK_L, kCtrl},
    {SDLK_N, kCtrl},
    {SDLK_O, kCtrl},
    {SDLK_Q, kCtrl},
    {SDLK_R, kCtrl},
    {SDLK_S, kCtrl},
    {SDLK_W, kCtrl},
    {SDLK_D, kCtrl | kShift},
    // Neither edits, and each is what a reader of a locked page reaches for.
    {SDLK_B, kCtrl | kShift, kAlt},
    {SDLK_U, kCtrl | kShift, kAlt},
    {SDLK_F12},
};

constexpr Chord kGalleryKey = {SDLK_I, kCtrl | kAlt, kShift};

/// On a page that takes no edits they follow the link at the caret.
constexpr Chord kFollowKeys[] = {{SDLK_SPACE}, {SDLK_RETURN, 0, kCtrl}};

bool prompt_lets_pass(const App& app, const KeyPress& press)
{
    const PromptKind kind = app.prompt.kind;
    return press.is_any(kPromptKeys) || (prompt_uses_minibuf(kind) && press.is_any(kLineKeys)) ||
           (prompt_keeps_history(kind) && press.is_any(kHistoryKeys)) ||
           (is_find_prompt(kind) && press.is_any(kFindPromptKeys));
}

bool chrome_keeps(App& app, const KeyPress& press)
{
    if (!press.chrome_keyboard)
        return false;
    // The field lets go, so that it shows the address of the tab that comes up rather than what it held.
    if (press.is_any(kWindowKeys)) {
        app.ui->release_input_capture();
        return false;
    }
    return !press.is_any(kKeysPastChrome) && !(find_bar_shown(app) && press.is_any(kKeysPastFindBar));
}

/// A tool window that has the keys answers Escape only while it is in front: a window opened or raised
/// over it since closes first, so that the key never closes something the person cannot see on top.
bool close_window_over_keys(App& app)
{
    if (app.key_focus == KeyFocus::Document)
        return false;
    const std::vector<FloatWindow*> stack = float_stack(app, false);
    const auto has_keys = [&](const FloatWindow* window) { return float_active(app, *window); };
    if (stack.empty() || has_keys(stack.back()) || std::ranges::none_of(stack, has_keys))
        return false;
    close_window(app, *stack.back());
    return true;
}

/// Escape closes one thing, and the first of these that is open is the one: a menu, the prompt that has
/// the keys, the field of the chrome being typed into (whose bar may close with it), a dialog, a window
/// over the one with the key focus. After them comes the window with the key focus, and last the window
/// on top.
bool escape_key(App& app, const KeyPress& press)
{
    if (press.key != SDLK_ESCAPE)
        return false;
    if (app.ui->popup_open())
        return true;
    // The find bar closes with its field at once, so that what is typed next reaches the document rather
    // than a field that the next frame no longer shows.
    if (press.chrome_keyboard && app.ui->find_field_editing()) {
        app.ui->release_input_capture();
        close_open_prompt(app);
        return true;
    }
    if (press.chrome_keyboard)
        return true;
    if (prompt_has_keys(app)) {
        close_open_prompt(app);
        return true;
    }
    return close_front_dialog(app) || close_window_over_keys(app);
}

bool viewer_key(App& app, const KeyPress& press)
{
    if (media_panel_key(app, press.event))
        return true;
    if (app.key_focus == KeyFocus::OtherTool && press.plain() && !press.is_modifier())
        app.key_focus = KeyFocus::Document;
    const auto [ctrl, alt, shift] = press.held;
    if (app.key_focus == KeyFocus::Document && gallery_key(app, press.key, ctrl, alt, shift))
        return true;
    if (app.key_focus == KeyFocus::Document && sheet_key(app, press.key, ctrl, alt, shift))
        return true;
    if (!press.is(kGalleryKey))
        return false;
    execute_command(app, UiCommand::ImageGallery);
    return true;
}

/// Uses up the keys that mean something else, or nothing, in a view that takes no edits.
bool reading_key(App& app, KeyPress& press)
{
    if (focused_pane(app).paged_live && press.held == Modifiers{}) {
        if (press.key == SDLK_LEFT)
            press.key = SDLK_PAGEUP;
        else if (press.key == SDLK_RIGHT)
            press.key = SDLK_PAGEDOWN;
    }
    if (!press.is_any(kFollowKeys))
        return !press.is_any(kReadingKeys);

    // The page that the link leads to may take edits, and must not get the space.
    app.swallow_text = true;
    activate_at_caret(app);
    return true;
}

bool used_outside_prompts(App& app, KeyPress& press)
{
    return chrome_keeps(app, press) || run_tab_binding(app, press) || panel_key(app, press) ||
           viewer_key(app, press) || (browsing(app) && reading_key(app, press));
}

}  // namespace

void on_keydown(App& app, KeyPress press)
{
    app.swallow_text = false;
    if (run_global_binding(app, press) || run_panel_binding(app, press) || escape_key(app, press))
        return;
    if (prompt_has_keys(app) ? !prompt_lets_pass(app, press) : used_outside_prompts(app, press))
        return;
    if (minibuffer_key(app, press) || side_list_key(app, press))
        return;
    run_main_binding(app, press);
}

bool key_is_bound(const KeyPress& press)
{
    return has_binding(press) || is_navigation_key(press.key) || minibuffer_binds(press) ||
           press.is(kGalleryKey) || press.is_any(kFollowKeys);
}

}  // namespace quorvel::app
