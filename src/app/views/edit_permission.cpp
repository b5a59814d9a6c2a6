/*
 * Decides whether a pane or a buffer may be edited, from two separate grounds. Read-only follows
 * from the kind of content or view and cannot be lifted here; a lock can be set and cleared by the
 * user. The pane queries combine both, and the notice is chosen by which of them applies.
 */
#include "app/views/edit_permission.h"

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "foundation/user_dirs.h"

namespace quorvel::app {
namespace {

// The verdict is kept in the buffer and worked out again when the path differs, so frequent
// queries do not repeat the path checks.
const PathVerdict& verdict_on_path(const DocBuffer& buffer)
{
    if (buffer.path_verdict.path != buffer.path)
        buffer.path_verdict = {buffer.path, is_foreign_path(buffer.path), default_locked(buffer.path)};
    return buffer.path_verdict;
}

bool buffer_read_only(const App& app, const DocBuffer& buffer)
{
    return buffer.new_tab || verdict_on_path(buffer).foreign || app.xml_failed_paths.contains(buffer.path) ||
           app.binary_paths.contains(buffer.path) || app.jats_paths.contains(buffer.path) ||
           app.unreadable_paths.contains(buffer.path);
}

bool buffer_locked(const DocBuffer& buffer)
{
    // A choice counts for the path it was made on. Once the buffer has another path, the default
    // for that path applies again.
    const bool chosen = buffer.lock_set && buffer.lock_path == buffer.path;
    return chosen ? buffer.locked : verdict_on_path(buffer).installed;
}

/// A placeholder counts too: whatever is typed into it is lost when its page arrives.
bool shows_unchangeable_page(const App& app, const Pane& pane)
{
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    return (buffer && buffer->read_only) || pane_read_only(app, pane);
}

}  // namespace

bool default_locked(std::string_view path)
{
    const std::string installed = data_dir();
    // The added slash keeps a sibling such as `/data-old` from matching `/data`. With an empty
    // directory the prefix would be `/` alone, which every absolute path has.
    return !installed.empty() && path.starts_with(installed + '/');
}

bool pane_locked(const App& app, const Pane& pane)
{
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    return buffer && buffer_locked(*buffer);
}

void set_pane_locked(App& app, const Pane& pane, bool locked)
{
    DocBuffer* const buffer = find_buf(app, pane.buffer);
    if (!buffer)
        return;
    buffer->lock_set = true;
    buffer->lock_path = buffer->path;
    buffer->locked = locked;
}

bool pane_read_only(const App& app, const Pane& pane)
{
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    return buffer && (shows_source_view(pane) || buffer_read_only(app, *buffer));
}

bool focused_read_only(const App& app)
{
    return pane_read_only(app, focused_pane(app));
}

// Not the opposite of `pane_refuses_edits`: a source view is unknown here, and an id without a
// buffer takes no edits.
bool buffer_takes_edits(const App& app, BufferId id)
{
    const DocBuffer* const buffer = find_buf(app, id);
    return buffer && !buffer->read_only && !buffer_read_only(app, *buffer) && !buffer_locked(*buffer);
}

bool pane_refuses_edits(const App& app, const Pane& pane)
{
    return shows_unchangeable_page(app, pane) || pane_locked(app, pane);
}

bool unlocking_allows_edits(const App& app, const Pane& pane)
{
    return pane_locked(app, pane) && !shows_unchangeable_page(app, pane);
}

bool browsing(const App& app)
{
    return pane_refuses_edits(app, focused_pane(app));
}

const char* no_edit_notice(const App& app, const Pane& pane)
{
    // This is asked first because a page can be both, and unlocking it would not help then.
    return shows_unchangeable_page(app, pane)
               ? "Read-only page (foreign content) — Ctrl+Shift+S exports an editable Markdown copy"
               : "Locked — F2 or the lock on the edit strip allows editing";
}

const char* no_edit_notice(const App& app)
{
    return no_edit_notice(app, focused_pane(app));
}

}  // namespace quorvel::app
