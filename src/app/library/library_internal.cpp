/*
 * Helpers shared by drafts, revisions and tabs: they turn documents into text and back, clear a
 * buffer's draft state, and look for an open tab or buffer before adding one.
 */
#include "app/library/library_internal.h"

#include <algorithm>
#include <utility>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_slots.h"
#include "foundation/civil_time.h"
#include "import/format_choice.h"
#include "store/database.h"

namespace quorvel::app {

std::string markup_of(const Document& doc)
{
    return serialize_document(doc, "");
}

std::optional<Document> load_revision(std::string_view key, std::string_view revision)
{
    const auto text = database()->load_stored_document_revision(key, revision, kAnyRevisionSize);
    if (!text)
        return std::nullopt;
    // Only std::invalid_argument from the parser becomes an empty result; other exceptions reach
    // the caller.
    return unless_invalid([&] { return parse_stored_document(*text); });
}

std::string listed_time(std::int64_t time)
{
    return format_local_time(time, "%Y-%m-%d %H:%M");
}

void end_draft(DocBuffer& buffer)
{
    // The key outlives the draft: `doc_key` stays set, so a later draft can go under it.
    if (!buffer.draft_id.empty())
        database()->drop_draft(buffer.doc_key);
    buffer.draft_id.clear();
    buffer.autosave_due = 0;
}

bool focused_tile_is_compared(const App& app)
{
    return app.split && app.tile_compare && is_tile_slot(app.focus);
}

void show_as_tab(App& app, int view, BufferId id)
{
    if (std::ranges::find(app.tabs, id) == app.tabs.end())
        app.tabs.push_back(id);
    select_view_tab(app, view, id);
}

BufferId revision_buffer(App& app, const std::string& address, Document doc)
{
    const BufferId open = find_buffer(app, address);
    // A buffer already open at the address is returned as it stands, and `doc` is discarded.
    return open != kNoBuffer ? open : add_buffer(app, std::move(doc), address);
}

}  // namespace quorvel::app
