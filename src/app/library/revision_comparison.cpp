/*
 * Puts two revisions of the panel's document side by side in the two tiles. A first menu action
 * marks a base revision in the panel state, and a later one pairs another revision with it. Both
 * act on the revision that the last right-click left there. The base survives a failed load and is
 * cleared once the tiles hold both revisions.
 */
#include <string>
#include <utility>

#include "app/hypertext/hover_preview.h"
#include "app/library/library_internal.h"
#include "app/library/revision_panel.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/side_panels.h"
#include "app/views/view_slots.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

void toggle_compare_base(App& app, const std::string& revision)
{
    std::string& base = app.revision_panel.compare_base;
    if (base == revision) {
        base.clear();
        return;
    }
    base = revision;
    flash_status(app, "Right-click another revision to compare");
}

void show_revision(App& app, int tile, std::string_view revision, Document doc)
{
    const std::string address =
        stored_revision_address({.key = app.revision_panel.doc_key, .revision = revision});
    show_as_tab(app, tile, revision_buffer(app, address, std::move(doc)));
}

void compare_with_base(App& app, const std::string& revision)
{
    RevisionPanel& panel = app.revision_panel;
    if (panel.compare_base.empty() || panel.compare_base == revision)
        return;
    // Both revisions are loaded before the layout is touched, so a failed load leaves the tiles
    // and the chosen base as they were.
    auto left = load_revision(panel.doc_key, panel.compare_base);
    auto right = load_revision(panel.doc_key, revision);
    if (!left || !right) {
        flash_status(app, "Could not load both revisions for comparison");
        return;
    }

    revert_split_preview(app);
    app.split = true;
    app.tile_mode = TileMode::Independent;
    app.tile_compare = true;
    show_revision(app, kMainView, panel.compare_base, std::move(*left));
    show_revision(app, kSplitView, revision, std::move(*right));
    // This has to follow the calls above, which still read the base through a view of this string.
    panel.compare_base.clear();

    focus_view(app, kMainView);
    app.key_focus = KeyFocus::Document;
    refresh_diff(app);
    app.relayout = true;
    update_title(app);
    flash_status(app, "Comparing read-only revisions");
}

}  // namespace

void revision_compare_action(App& app, std::string_view action)
{
    if (!app.tool(WindowKind::Revisions).open || !revision_panel_buffer(app))
        return;
    // The target is taken out of the panel, so one right-click serves at most one action; an
    // action with an unknown name uses it up too.
    const std::string target = std::exchange(app.revision_panel.menu_target, {});
    if (target.empty())
        return;
    if (action == "select")
        toggle_compare_base(app, target);
    else if (action == "compare")
        compare_with_base(app, target);
}

}  // namespace quorvel::app
