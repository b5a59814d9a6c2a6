/*
 * Finds the action for a key press in four constant tables and runs it. Each row pairs a chord
 * with a command, a menu or a function; run_binding takes the first row that matches and hands its
 * action to ActionRunner. The tables are run through separate functions, so that a caller can try
 * them at different stages and stop at the first that returns true. run_main_binding reports
 * nothing and lets handle_nav_key have the press first. has_binding searches the same tables
 * without running anything.
 */
#include "app/input/key_bindings.h"

#include <algorithm>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <SDL3/SDL_clipboard.h>
#include <fmt/core.h>

#include "app/commands/command_dispatch.h"
#include "app/discovery/page_panel_window.h"
#include "app/discovery/sitemap_panel.h"
#include "app/drawing/ui_scale.h"
#include "app/fetch/fetch_jobs.h"
#include "app/hypertext/view_address.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/editing_keys.h"
#include "app/input/key_press.h"
#include "app/input/navigation_keys.h"
#include "app/input/tool_window_keys.h"
#include "app/library/bookmark_commands.h"
#include "app/library/drafts.h"
#include "app/prompts/find_bar.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "app/windows/window_pointer.h"
#include "app/windows/window_stack.h"
#include "foundation/console.h"
#include "services/smallnet/smallnet_address.h"
#include "ui/ui.h"

namespace quorvel::app {

namespace {

// The last window of the stack is the one on top. False tells press_escape that nothing was
// closed, so that it goes on to its next choice.
bool close_top_window(App& app)
{
    const std::vector<FloatWindow*> stack = float_stack(app, false);
    if (stack.empty())
        return false;
    close_window(app, *stack.back());
    return true;
}

/// One Escape closes one thing: the prompt, or else the dialog or window on top of the others.
void press_escape(App& app, const KeyPress& press)
{
    Selection& selection = focused_pane(app).sel;
    // The conditions below do the closing or stopping themselves, so their order is the order in
    // which Escape works. With a page loading and a window open, the first Escape stops the
    // loading and the second closes the window.
    if (app.prompt.kind != PromptKind::None) {
        close_open_prompt(app);
    } else if (cancel_fetches(app, kNoView)) {
        flash_status(app, "Stopped loading");
    } else if (close_front_dialog(app) || close_top_window(app)) {
        return;
    } else if (!selection.empty()) {
        // Drops the selection but leaves the caret at its active end.
        selection.anchor = selection.active;
        reset_blink(app);
    } else if (press.event.scancode == SDL_SCANCODE_AC_BACK) {
        // A device's Back key arrives here rewritten to Escape, with its scancode unchanged. So
        // with nothing left to close it goes back, while Escape on a keyboard does nothing.
        execute_command(app, UiCommand::Back);
    }
}

void find_again(App& app, const KeyPress& press)
{
    // Brings the prompt back for the last search, if there was one, before stepping. Shift is
    // handed on to find_step, so one row of the table serves both directions.
    if (!find_prompt_open(app) && !app.last_search.empty())
        open_search(app, PromptKind::Find, SearchFocus::Keep);
    find_step(app, press.held.shift);
}

// Removes the bookmark only when nothing is selected. With a selection it adds one, even if the
// address is bookmarked already.
void toggle_bookmark(App& app)
{
    Pane& pane = focused_pane(app);
    const std::string address = pane_address(app, pane);
    if (pane.sel.empty() && is_bookmarked(app, address))
        remove_bookmark(app, address);
    else
        add_bookmark(app, bookmark_for_view(app, pane, false));
}

void toggle_structure_highlight(App& app)
{
    app.structure_highlight = !app.structure_highlight;
    const char* message = app.structure_highlight ? "Structure highlight on" : "Structure highlight off";
    flash_status(app, message);
    console_line(stdout, "{}\n", message);
}

void focus_address_bar(App& app)
{
    // The prompt gives up the keys first, so that it and the address field do not both claim them.
    leave_prompt(app);
    app.ui->focus_url_bar();
}

void pop_out_or_in(App& app)
{
    // Focus numbers below kTileCount are tiles, which pop out; the others are windows, which
    // become tabs.
    execute_command(app, app.focus < kTileCount ? UiCommand::PopOutToWindow : UiCommand::MoveWindowToTab);
}

void copy_address_or_unwrap(App& app)
{
    // A view without a path falls back on the link base. In an editable document whose address is
    // not a Gemini one, the key unwraps a stretch; when browsing, or at a Gemini address, it
    // copies the address.
    const std::string& path = path_of(app, focused_pane(app));
    const std::string address = path.empty() ? app.link_base : path;
    if (!browsing(app) && !is_gemini_url(address))
        unwrap_stretch_at_caret(app);
    else if (address.empty())
        flash_status(app, "No page URL");
    else if (SDL_SetClipboardText(address.c_str()))
        flash_status(app, "Copied " + address);
}

void close_window_or_tab(App& app)
{
    const BufferId buffer = focused_pane(app).buffer;
    // A focused floating window goes first, and the tab stays for another press. A buffer that has
    // no tab is left alone, and a tab stays open when stash_or_confirm returns false.
    if (close_focused_float(app)) {
        flash_status(app, "Closed window");
    } else if (std::ranges::count(app.tabs, buffer) > 0 &&
               stash_or_confirm(app, buffer, Discarding::Closing)) {
        close_tab(app, buffer);
        flash_status(app, "Tab closed");
    }
}

/// Binds a function's one argument, so that it fits a row of the tables.
template <auto action, auto argument>
void with(App& app)
{
    // Both values are template arguments, so each instance is a plain function of App with nothing
    // to store, which is what a constant table can hold.
    action(app, argument);
}

// A type of its own, so that a menu name gets its own overload in ActionRunner.
struct OpenMenu {
    const char* name;
};

using Action = std::variant<UiCommand, OpenMenu, void (*)(App&), void (*)(App&, const KeyPress&)>;

/// Of the rows for one key, the first that matches holds.
struct Binding {
    // The key, then what must be held, then what must not be. Thus SDLK_T with kCtrl and kAlt |
    // kRepeat is Ctrl+T, but neither with Alt nor while the key repeats.
    Chord chord;
    Action action;
};

// The exclusions leave room for chords of other tables. Ctrl+K shuts out Shift because
// Ctrl+Shift+K makes a link, and Alt+O shuts out Ctrl because Ctrl+Alt+O docks the outline.
// Without them, these rows could take such presses too.
constexpr Binding kGlobalBindings[] = {
    {{SDLK_K, kCtrl, kAlt | kShift}, UiCommand::ShowSearchBar},
    {{SDLK_L, kCtrl, kAlt | kShift}, UiCommand::FocusAddressBar},
    {{SDLK_T, kCtrl | kShift, kAlt | kRepeat}, UiCommand::RestoreClosedTab},
    {{SDLK_T, kCtrl, kAlt | kRepeat}, UiCommand::NewTab},
    {{SDLK_B, kAlt, kCtrl | kShift}, OpenMenu{"Bookmarks"}},
    {{SDLK_E, kAlt, kCtrl | kShift}, OpenMenu{"Edit"}},
    {{SDLK_F, kAlt, kCtrl | kShift}, OpenMenu{"File"}},
    {{SDLK_G, kAlt, kCtrl | kShift}, OpenMenu{"Go"}},
    {{SDLK_H, kAlt, kCtrl | kShift}, OpenMenu{"Help"}},
    {{SDLK_I, kAlt, kCtrl | kShift}, OpenMenu{"Insert"}},
    {{SDLK_L, kAlt, kCtrl | kShift}, OpenMenu{"Layout"}},
    {{SDLK_O, kAlt, kCtrl | kShift}, OpenMenu{"Format"}},
    {{SDLK_V, kAlt, kCtrl | kShift}, OpenMenu{"View"}},
};

/// The keys that open and close windows and panels, wherever the keyboard is.
constexpr Binding kPanelBindings[] = {
    {{SDLK_F1, kShift}, UiCommand::ToggleHelpPanel},   {{SDLK_F1}, toggle_help_window},
    {{SDLK_B, kCtrl | kAlt}, toggle_backlinks_window}, {{SDLK_H, kCtrl | kShift}, toggle_history_window},
    {{SDLK_M, kCtrl | kAlt}, toggle_sitemap},          {{SDLK_O, kCtrl | kAlt}, toggle_outline_docking},
    {{SDLK_O, kCtrl | kShift}, toggle_outline_window}, {{SDLK_P, kCtrl | kAlt}, toggle_page_panel},
    {{SDLK_P, kCtrl | kShift}, pop_out_or_in},
};

// Ctrl changes tabs and Alt changes pages within a site. Each shuts out the other, so the two held
// together match no row here.
constexpr Binding kTabBindings[] = {
    {{SDLK_PAGEDOWN, kCtrl, kAlt | kShift}, UiCommand::NextTab},
    {{SDLK_PAGEUP, kCtrl, kAlt | kShift}, UiCommand::PreviousTab},
    {{SDLK_PAGEDOWN, kAlt, kCtrl}, UiCommand::NextPageInSite},
    {{SDLK_PAGEUP, kAlt, kCtrl}, UiCommand::PreviousPageInSite},
};

// For one key, the row with more modifiers must stand above the row with fewer: Shift+F5 before
// F5, Ctrl+Shift+Z before Ctrl+Z. Below the looser row it could be passed over, since the search
// stops at the first match. Functions that take the KeyPress can tell variants apart themselves,
// which is how set_heading_by_digit serves several digits.
constexpr Binding kMainBindings[] = {
    {{SDLK_F2}, UiCommand::LockDocument},
    {{SDLK_F3}, find_again},
    {{SDLK_F5, kShift, kRepeat}, UiCommand::ForceReload},
    {{SDLK_F5, 0, kRepeat}, UiCommand::Reload},
    {{SDLK_F8}, UiCommand::PagedReading},
    {{SDLK_F9}, UiCommand::ReaderMode},
    {{SDLK_F11}, toggle_chrome},
    {{SDLK_F12}, UiCommand::GoToDefinition},

    {{SDLK_BACKSPACE}, press_backspace},
    {{SDLK_DELETE}, press_delete},
    {{SDLK_RETURN}, press_return},
    {{SDLK_ESCAPE}, press_escape},
    {{SDLK_TAB, kCtrl | kShift}, UiCommand::PreviousTab},
    {{SDLK_TAB, kCtrl}, UiCommand::NextTab},
    {{SDLK_TAB}, press_tab},

    {{SDLK_PLUS, kCtrl}, UiCommand::ZoomIn},
    {{SDLK_EQUALS, kCtrl}, UiCommand::ZoomIn},
    {{SDLK_MINUS, kCtrl | kShift}, with<insert_block_after_caret, NodeKind::Rule>},
    {{SDLK_MINUS, kCtrl}, UiCommand::ZoomOut},
    {{SDLK_LEFTBRACKET, kCtrl | kAlt}, demote_section_at_caret},
    {{SDLK_LEFTBRACKET, kCtrl | kShift}, with<collapse_or_expand_all, false>},
    {{SDLK_RIGHTBRACKET, kCtrl | kAlt}, promote_section_at_caret},
    {{SDLK_RIGHTBRACKET, kCtrl | kShift}, with<collapse_or_expand_all, true>},
    {{SDLK_BACKSLASH, kCtrl}, UiCommand::IndependentTiles},
    {{SDLK_GRAVE, kCtrl}, with<style_selected_text, InlineKind::Code>},

    {{SDLK_0, kCtrl, kShift}, set_heading_by_digit},
    {{SDLK_1, kCtrl | kShift}, wrap_section_at_caret},
    {{SDLK_1, kCtrl}, make_heading_at_caret},
    {{SDLK_2, kCtrl | kShift}, wrap_article_at_caret},
    {{SDLK_2, kCtrl}, set_heading_by_digit},
    {{SDLK_3, kCtrl, kShift}, set_heading_by_digit},
    {{SDLK_4, kCtrl, kShift}, set_heading_by_digit},
    {{SDLK_5, kCtrl, kShift}, set_heading_by_digit},
    {{SDLK_6, kCtrl, kShift}, set_heading_by_digit},
    {{SDLK_7, kCtrl | kShift}, with<toggle_list_at_caret, ListType::Numbered>},
    {{SDLK_8, kCtrl | kShift}, with<toggle_list_at_caret, ListType::Bulleted>},

    {{SDLK_A, kCtrl | kShift}, UiCommand::SelectAll},
    {{SDLK_A, kCtrl, kRepeat}, UiCommand::ExpandSelection},
    {{SDLK_B, kCtrl | kShift}, toggle_bookmark},
    {{SDLK_B, kCtrl}, with<style_selected_text, InlineKind::Strong>},
    {{SDLK_C, kCtrl | kShift}, cite_selected_text},
    {{SDLK_C, kCtrl}, UiCommand::Copy},
    {{SDLK_D, kCtrl | kShift}, UiCommand::CompareTiles},
    {{SDLK_D, kCtrl}, UiCommand::DuplicateBlock},
    {{SDLK_E, kCtrl | kShift}, ask_for_stretch_summary},
    {{SDLK_E, kCtrl}, wrap_stretch_at_caret},
    {{SDLK_F, kCtrl | kShift}, toggle_fold_at_caret},
    {{SDLK_F, kCtrl | kAlt}, toggle_section_focus_mode},
    {{SDLK_F, kCtrl}, UiCommand::Find},
    {{SDLK_G, kCtrl}, find_again},
    {{SDLK_H, kCtrl}, UiCommand::Replace},
    {{SDLK_I, kCtrl | kShift}, UiCommand::InsertImage},
    {{SDLK_I, kCtrl}, with<style_selected_text, InlineKind::Em>},
    {{SDLK_K, kCtrl | kShift, kAlt}, link_selected_text},
    {{SDLK_L, kCtrl | kShift}, toggle_structure_highlight},
    {{SDLK_L, kCtrl | kAlt}, focus_address_bar},
    {{SDLK_N, kCtrl, kShift}, UiCommand::NewDocument},
    {{SDLK_O, kCtrl}, UiCommand::OpenFile},
    {{SDLK_Q, kCtrl | kShift}, toggle_quote_at_caret},
    // Held down, the keys that quit, close and reload would answer their own warning.
    {{SDLK_Q, kCtrl, kRepeat}, UiCommand::Quit},
    {{SDLK_R, kCtrl | kShift, kRepeat}, UiCommand::ForceReload},
    {{SDLK_R, kCtrl, kRepeat}, UiCommand::Reload},
    {{SDLK_S, kCtrl | kShift}, UiCommand::ExportACopy},
    {{SDLK_S, kCtrl}, UiCommand::Save},
    {{SDLK_T, kCtrl | kAlt, kShift}, toggle_task_at_caret},
    {{SDLK_U, kCtrl | kShift}, copy_address_or_unwrap},
    {{SDLK_V, kCtrl}, paste_clipboard},
    {{SDLK_W, kCtrl, kRepeat}, close_window_or_tab},
    {{SDLK_X, kCtrl | kShift}, with<style_selected_text, InlineKind::Strike>},
    {{SDLK_X, kCtrl}, UiCommand::Cut},
    {{SDLK_Y, kCtrl, kShift}, UiCommand::Redo},
    {{SDLK_Z, kCtrl | kShift}, UiCommand::Redo},
    {{SDLK_Z, kCtrl}, UiCommand::Undo},
};

// Has one overload for each alternative of Action; a new alternative needs its own here, or the
// visit does not compile. It holds references and lives only for that one call.
struct ActionRunner {
    App& app;
    const KeyPress& press;

    void operator()(UiCommand command) const { execute_command(app, command); }
    void operator()(void (*action)(App&)) const { action(app); }
    void operator()(void (*action)(App&, const KeyPress&)) const { action(app, press); }

    // The flag is used up by take_text, which drops the next text and clears it.
    void operator()(OpenMenu menu) const
    {
        // Some window systems also deliver the letter as text.
        app.swallow_text = true;
        app.ui->request_menu(menu.name);
    }
};

// True means that a row matched, not that its action changed anything: Ctrl+W on a tab that stays
// open still counts as handled.
bool run_binding(App& app, const KeyPress& press, std::span<const Binding> bindings)
{
    const auto binding =
        std::ranges::find_if(bindings, [&](const Binding& row) { return press.is(row.chord); });
    if (binding == bindings.end())
        return false;
    std::visit(ActionRunner{app, press}, binding->action);
    return true;
}

}  // namespace

// True means that Escape is used up, even when nothing is closed here, as with the download
// prompt.
bool close_front_dialog(App& app)
{
    // The download prompt answers Escape itself, as its Cancel.
    if (app.download_prompt)
        return true;
    // With both dialogs open the interface tells which is in front. With credentials alone there
    // is nothing to compare, and preferences alone fall through to the second branch below.
    const bool credentials_in_front =
        app.show_credentials &&
        (!app.show_preferences || app.ui->window_in_front("Credentials", "Preferences"));
    // Relies on the command closing its dialog when that is already open.
    if (credentials_in_front)
        execute_command(app, UiCommand::Credentials);
    else if (app.show_preferences)
        execute_command(app, UiCommand::Preferences);
    else
        return false;
    return true;
}

void close_open_prompt(App& app)
{
    if (find_prompt_open(app))
        execute_command(app, UiCommand::ClosePrompt);
    else
        close_prompt(app);
}

bool run_global_binding(App& app, const KeyPress& press)
{
    return run_binding(app, press, kGlobalBindings);
}

bool run_panel_binding(App& app, const KeyPress& press)
{
    // Kept from before the action, to tell whether it moved the keys. If Ctrl+Shift+H pressed in
    // the find bar moves them to the history window, the bar must stop typing; if the keys stay
    // where they were, or go to the document, the bar keeps them.
    const KeyFocus before = app.key_focus;
    if (!run_binding(app, press, kPanelBindings))
        return false;
    // A window that opens with the keys takes them from a field of the chrome or the find bar too, as it
    // takes them from the document.
    if (app.key_focus != before && app.key_focus != KeyFocus::Document) {
        // Tells whether the chrome held the keyboard when the key was pressed, before the action
        // could change that.
        if (press.chrome_keyboard)
            app.ui->release_input_capture();
        // The find prompt stays open and only stops taking keys.
        if (find_prompt_open(app))
            app.prompt.typing = false;
    }
    return true;
}

bool run_tab_binding(App& app, const KeyPress& press)
{
    return run_binding(app, press, kTabBindings);
}

void run_main_binding(App& app, const KeyPress& press)
{
    // A key used for navigation never reaches the table, so a row for the same press would have no
    // effect. A press that matches neither is dropped without notice.
    if (!handle_nav_key(app, press))
        run_binding(app, press, kMainBindings);
}

// Answers for the tables only: a key that handle_nav_key alone would use counts as unbound.
bool has_binding(const KeyPress& press)
{
    const auto binds = [&press](std::span<const Binding> bindings) {
        return std::ranges::any_of(bindings, [&press](const Binding& row) { return press.is(row.chord); });
    };
    return binds(kGlobalBindings) || binds(kPanelBindings) || binds(kTabBindings) || binds(kMainBindings);
}

}  // namespace quorvel::app
