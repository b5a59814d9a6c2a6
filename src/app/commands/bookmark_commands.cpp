/*
 * Carries out the commands on bookmarks, their folders and subscriptions. Most cases pass the
 * argument on to a library function; the helpers here fill in what the focused view supplies or
 * take apart an argument that holds two values. Such an argument has them on two lines, and one
 * without a line break does nothing.
 */
#include "app/library/bookmark_commands.h"

#include <string_view>
#include <utility>

#include "app/commands/command_families.h"
#include "app/discovery/page_info.h"
#include "app/fetch/subscriptions.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/view_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/views/view_slots.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "hypertext/locator.h"
#include "store/bookmark_folders.h"

namespace quorvel::app {
namespace {

std::string focused_address(App& app)
{
    return pane_address(app, focused_pane(app));
}

void bookmark_selection(App& app, std::string_view folder)
{
    // The false asks for the selection's place rather than the reading position.
    Bookmark bookmark = bookmark_for_view(app, focused_pane(app), false);
    bookmark.folder = normalize_bookmark_folder(folder);
    add_bookmark(app, std::move(bookmark));
}

void bookmark_page(App& app)
{
    Bookmark bookmark = bookmark_for_view(app, focused_pane(app), false);
    // Starts from the view's bookmark and turns it into one for the whole page: the canonical
    // address wins over the one shown, and the title and quote taken from the view are dropped.
    bookmark.address = first_nonempty({focused_canonical(app), focused_address(app)});
    bookmark.title.clear();
    bookmark.quote.clear();
    add_bookmark(app, std::move(bookmark));
}

/// The focused page may be bookmarked under the address shown, or under its canonical one.
std::string page_bookmark_address(App& app)
{
    const std::string shown = focused_address(app);
    const std::string canonical = focused_canonical(app);
    // The shown address is used when the page has no canonical one or when a bookmark exists under
    // the shown one. Otherwise the answer is the canonical address, without a check that it is
    // bookmarked.
    return canonical.empty() || is_bookmarked(app, shown) ? shown : canonical;
}

// `change` is a plain function pointer, so the library functions and set_interval_in_minutes fit
// as they are, but a lambda with captures would not.
void with_two_lines(App& app, void (*change)(App&, const std::string&, const std::string&),
                    std::string_view argument)
{
    if (const auto lines = split_once(argument, '\n'))
        change(app, std::string(lines->before), std::string(lines->after));
}

void set_interval_in_minutes(App& app, const std::string& address, const std::string& text)
{
    // Text that is not a number leaves the interval as it was. The range of the number is not
    // checked here.
    if (const auto minutes = parse_int(text))
        set_subscription_interval(app, address, *minutes);
}

void open_subscription_item(App& app, const std::string& address)
{
    if (address.empty())
        return;
    // Marked with the item's own address, the same call that MarkSubscriptionRead makes with its
    // argument.
    mark_subscription_read(app, address);
    open_link_in_tab(app, app.focus, address);
}

}  // namespace

bool run_bookmark_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case BookmarkSelection: bookmark_selection(app, argument); break;
    case BookmarkThisPage: bookmark_page(app); break;
    case BookmarkReadingPosition: add_bookmark(app, bookmark_for_view(app, focused_pane(app), true)); break;
    case RemovePageBookmark:
        // Without an argument the command means the focused page, whose bookmark may stand under
        // either of two addresses.
        remove_bookmark(app, argument.empty() ? page_bookmark_address(app) : argument);
        break;
    case SelectBookmark:
        if (!argument.empty())
            select_bookmark(app, app.focus, argument);
        break;
    case MoveBookmark: with_two_lines(app, move_bookmark, argument); break;
    case RetitleBookmark: with_two_lines(app, retitle_bookmark, argument); break;
    case CreateBookmarkFolder: create_bookmark_folder(app, argument); break;
    case MoveBookmarkFolder: with_two_lines(app, move_bookmark_folder, argument); break;
    case RemoveBookmarkFolder: remove_bookmark_folder(app, argument); break;

    case Subscribe:
        // Without an argument it subscribes to the focused page, keeping only the page part of the
        // address and dropping any place within it.
        add_subscription(app, argument.empty() ? parse_locator(focused_address(app)).page : argument);
        break;
    case Unsubscribe: remove_subscription(app, argument); break;
    case OpenSubscription: open_subscription(app, argument); break;
    case OpenSubscriptionItem: open_subscription_item(app, argument); break;
    case MarkSubscriptionRead: mark_subscription_read(app, argument); break;
    case RefreshSubscriptions: request_subscription_refresh(app, argument); break;
    case SetSubscriptionInterval: with_two_lines(app, set_interval_in_minutes, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
