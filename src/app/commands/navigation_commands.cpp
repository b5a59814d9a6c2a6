/*
 * Carries out the navigation commands: typed and given addresses, back and forward, jumps through
 * history, quotes and their sources, and stopping a load. Arguments arrive as text, so addresses
 * are checked for being empty and numbers are parsed and bounded before use. Where the way a page
 * was reached matters, visit_as leaves a VisitKind in app.next_visit for the length of one
 * navigation. Failures that the user should know of end in a status message.
 */
#include <algorithm>
#include <cstddef>

#include "app/code/go_to_definition.h"
#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/fetch/fetch_jobs.h"
#include "app/history/back_forward.h"
#include "app/hypertext/quote_marks.h"
#include "app/hypertext/split_history.h"
#include "app/hypertext/split_links.h"
#include "app/library/bookmark_commands.h"
#include "app/navigation/address_completion.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "app/windows/document_windows.h"
#include "foundation/numbers.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// The bound holds in both directions: a request for 250 steps becomes 100, and one for -250
// becomes -100.
constexpr int kMaxHistoryJump = 100;

/// Says how the page is reached, for the one navigation that `open` makes.
template <typename Open>
void visit_as(App& app, VisitKind kind, Open open)
{
    // The kind is set only while open runs and is cleared afterwards, so a later navigation does
    // not inherit it. The navigation therefore has to pick it up before open returns.
    app.next_visit.kind = kind;
    open();
    app.next_visit.kind.reset();
}

void go_to_typed_address(App& app, const std::string& text)
{
    // Done before the check for empty text, so submitting an empty address also releases the
    // keyboard.
    platform_release_keyboard(app.window);
    if (text.empty())
        return;
    // The bookmark is looked up by the text as typed, while the navigation uses the address
    // completed from it.
    visit_as(app, find_bookmark(app, text) ? VisitKind::Bookmark : VisitKind::Address,
             [&] { navigate_to_url(app, complete_location(app, text)); });
}

void open_given_address(App& app, UiCommand command, const std::string& address)
{
    if (address.empty())
        return;
    // OpenLinkInTab and OpenLinkInNewTab have no case of their own and share the default.
    // OpenInNewTab makes the same call but marks the visit as coming from a bookmark.
    switch (command) {
    case UiCommand::Navigate:
        visit_as(app, VisitKind::History, [&] { navigate_to_url(app, address); });
        break;
    case UiCommand::OpenAddress: open_address(app, address); break;
    case UiCommand::OpenInNewTab:
        visit_as(app, VisitKind::Bookmark, [&] { open_link_in_tab(app, app.focus, address); });
        break;
    case UiCommand::OpenInCurrentTab:
        app.key_focus = KeyFocus::Document;
        navigate_to_url(app, address);
        break;
    case UiCommand::OpenLinkInTrail: open_link_in_trail(app, app.focus, address); break;
    default: open_link_in_tab(app, app.focus, address); break;
    }
}

void jump_in_history(App& app, int steps)
{
    if (steps == 0)
        return;
    steps = std::clamp(steps, -kMaxHistoryJump, kMaxHistoryJump);
    // Tiles have a shared history while split browsing is on. A focused view that is not a tile
    // steps through its own history even then.
    const bool shared_history = split_browsing(app) && is_tile_slot(app.focus);
    if (!(shared_history ? split_history_jump(app, steps) : nav_step_if_possible(app, steps)))
        flash_status(app, "History destination no longer available");
}

void follow_quote_menu_item(App& app, const std::string& argument)
{
    const auto index = parse_digits<std::size_t>(argument);
    // The menu was filled for one buffer and its items hold link numbers. If the focused pane now
    // shows another buffer, such a number would point at an unrelated link, so the choice is
    // ignored, as is a number past the end.
    if (!index || *index >= app.quote_menu.size() || focused_pane(app).buffer != app.quote_menu_buf)
        return;
    const QuoteMenuItem& item = app.quote_menu[*index];
    jump_quote(app, app.focus, static_cast<std::size_t>(item.link), item.to_source);
}

void follow_context_quote(App& app)
{
    const ContextPanel& panel = app.context;
    // A negative view or link means there is no quote to follow. The link must be tested before
    // the cast, since -1 as size_t would be a huge index.
    if (panel.quote_shown && panel.quote_view >= 0 && panel.quote_link >= 0)
        jump_quote(app, panel.quote_view, static_cast<std::size_t>(panel.quote_link), panel.quote_to_source);
}

}  // namespace

bool run_navigation_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case FocusAddressBar:
        // An open prompt is left first, and only then does the address bar take the focus.
        leave_prompt(app);
        app.ui->focus_url_bar();
        break;
    case GoToAddress: go_to_typed_address(app, argument); break;
    case Navigate:
    case OpenAddress:
    case OpenLinkInTab:
    case OpenLinkInNewTab:
    case OpenInNewTab:
    case OpenInCurrentTab:
    case OpenLinkInTrail: open_given_address(app, command, argument); break;
    case Back: go_back_or_forward(app, -1); break;
    case Forward: go_back_or_forward(app, 1); break;
    case HistoryGoTo: jump_in_history(app, leading_int(argument)); break;
    case Home: navigate_or_complain(app, home_page(app), "Home page not found (welcome.md)"); break;
    case Up: navigate_or_complain(app, page_up_url(app), "Already at the top"); break;
    case GoToDefinition: go_to_definition(app, app.focus, focused_pane(app).sel.active); break;
    case StopLoading:
        // The message appears only if cancel_fetches reports that it stopped something.
        if (cancel_fetches(app, kNoView))
            flash_status(app, "Stopped loading");
        break;
    case OpenContextBlock:
    case OpenContextBlockInWindow:
        // Text that does not parse as a number opens nothing, yet the command still counts as
        // handled.
        if (const auto index = parse_digits<std::size_t>(argument))
            open_context_block(app, *index, command == OpenContextBlockInWindow);
        break;
    case JumpQuote: follow_quote_menu_item(app, argument); break;
    case JumpToSource: follow_context_quote(app); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
