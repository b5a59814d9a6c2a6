/*
 * Carries out the commands that act on the page as a whole: locking, fullscreen, structure
 * highlight, feeds, and moving to its native view or an archived version. The last two work out an
 * address from the focused pane and hand it to navigate_or_complain along with the message to show
 * if there is none.
 */
#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/discovery/page_info.h"
#include "app/drawing/ui_scale.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/view_slots.h"
#include "services/address_mapping.h"
#include "services/reference/archive_addresses.h"

namespace quorvel::app {
namespace {

void toggle_lock(App& app)
{
    // A read-only document cannot be unlocked here; the user is told why and the lock stays as it
    // was.
    if (focused_read_only(app)) {
        flash_status(app, no_edit_notice(app));
        return;
    }
    const Pane& pane = focused_pane(app);
    // Holds the state to change to, so true means the pane is about to be locked. Only then is an
    // open prompt left; unlocking keeps it.
    const bool lock = !pane_locked(app, pane);
    set_pane_locked(app, pane, lock);
    if (lock)
        leave_prompt(app);
    flash_status(app, lock ? "Locked — read only · F2 unlocks" : "Unlocked — editing");
}

std::string native_view_address(App& app, const Pane& pane)
{
    // An address named in the document's own metadata wins over the one derived from its path.
    const std::string& named = doc_of(app, pane).meta.native_url;
    return named.empty() ? alternate_view_url(path_of(app, pane)) : named;
}

/// The list of a page's archived copies; for one of those copies, the live page.
std::string other_version_address(const std::string& address)
{
    // The command thus works both ways: a live page leads to its list of copies, and a copy leads
    // back to the url recorded in its snapshot address.
    const auto snapshot = wayback_ref_from_snapshot_url(address);
    return snapshot ? snapshot->url : wayback_lookup_ref(address);
}

}  // namespace

bool run_page_tool_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    const Pane& pane = focused_pane(app);
    switch (command) {
    case StructureHighlight:
        flash_status(app,
                     flip(app.structure_highlight) ? "Structure highlight on" : "Structure highlight off");
        break;
    case LockDocument: toggle_lock(app); break;
    case ToggleFullscreen: toggle_chrome(app); break;
    case NativeView:
        navigate_or_complain(app, native_view_address(app, pane), "No native view for this page");
        break;
    case OldVersion:
        navigate_or_complain(app, other_version_address(path_of(app, pane)),
                             "No archived version for this page");
        break;
    case OpenPageFeed: open_page_feed(app, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
