/*
 * Stores visits of pages and media in the database and keeps each visit's id with what it belongs
 * to, a history entry or the audio state. For a page, record_visit() goes on with an earlier
 * visit, leaves the entry's visit alone, or stores a new one and closes the one left behind. Media
 * visits hang on the view's current page visit and close nothing. Both paths ask recording()
 * before they write, and report through history_changed() once an id is set.
 */
#include "app/history/visit_recording.h"

#include <algorithm>

#include "app/media/open_media_address.h"
#include "app/shell/app.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "foundation/files.h"
#include "foundation/user_dirs.h"
#include "hypertext/page_address.h"
#include "store/database.h"
#include "store/input_history.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kSessionVisitLimit = 100;

bool recording(const App& app)
{
    return app.record_visits && !no_save();
}

/// A visit that began now and was reached by a link, or else in the way that `context` says.
VisitRecord new_visit(const NavLink& link, const VisitContext& context, VisitId previous)
{
    VisitRecord visit;
    visit.started_ms = now_epoch_ms();
    visit.from_visit = previous;
    // A link wins over the kind in `context` and keeps `previous` as its origin. A kind that
    // starts a trail drops `previous`, except that History takes the resumed visit instead: with
    // previous 7 and resume_visit 3, a trail begun by History comes from 3, any other trail from
    // 0.
    if (!link.target.empty()) {
        visit.kind = VisitKind::Link;
        visit.link_text = link.target;
        visit.link_number = link.node == kNoNode ? "" : std::to_string(link.node);
    } else if (context.kind) {
        visit.kind = *context.kind;
        if (visit_kind_starts_trail(visit.kind))
            visit.from_visit = visit.kind == VisitKind::History ? context.resume_visit : 0;
    }
    return visit;
}

VisitRecord page_visit(const NavHistoryEntry& entry, const TabOrigin& origin, const Arrival& arrival,
                       VisitId resumed)
{
    const bool reload = arrival.kind == VisitKind::Reload;
    // A reload hangs on the visit that the entry already has, and leaves out the link, so that the
    // link does not count as followed again.
    if (reload && entry.visit_id != 0)
        return new_visit({}, {VisitKind::Reload}, entry.visit_id);
    // A reload whose entry has no visit yet is recorded as a first arrival, hence without its
    // kind.
    if (!origin.kind)
        return new_visit(entry.link, {reload ? std::nullopt : arrival.kind, resumed}, arrival.previous);
    // The origin of a tab overrides both the arrival's kind and its previous visit; of the link
    // only the text is kept.
    VisitRecord visit = new_visit({}, {}, origin.from_visit);
    visit.kind = *origin.kind;
    visit.link_text = entry.link.target;
    return visit;
}

void observe_file(DocBuffer& buffer, const FileStamp& file)
{
    PageObservation& seen = buffer.observation;
    seen.address = page_address(buffer.path);
    seen.seen_ms = now_epoch_ms();
    // Nanoseconds become whole milliseconds: 1'234'567'890 is stored as "1234".
    seen.last_modified = std::to_string(file.modified_ns / 1'000'000);
    seen.size = static_cast<std::int64_t>(file.size);
    seen.text_hash = document_text_hash(buffer.doc);
}

std::int64_t stored_observation(DocBuffer& buffer)
{
    // A buffer's observation is stored once and its id reused by later visits; 0 stands for not
    // stored yet.
    if (buffer.observation_id != 0 || !has_database())
        return buffer.observation_id;
    if (buffer.observation.seen_ms == 0) {
        const std::optional<FileStamp> file = file_stamp(buffer.path);
        // Nothing is cached when the file has no stamp, so the next visit tries again.
        if (!file)
            return 0;
        observe_file(buffer, *file);
    }
    return buffer.observation_id = database()->store_observation(buffer.observation);
}

/// A visit that the tab only took over belongs to another tab or session, and is not this one's to close.
void close_visit(const DocBuffer* buffer, VisitId visit, std::int64_t at_ms)
{
    if (visit != 0 && (!buffer || std::ranges::find(buffer->inherited, visit) == buffer->inherited.end()))
        database()->store_visit_leave(visit, at_ms);
}

}  // namespace

void record_visit(App& app, NavHistory& history, DocBuffer* buffer, const Arrival& arrival)
{
    NavHistoryEntry* const entry = history.current_entry();
    if (!recording(app) || !entry)
        return;
    if (buffer && buffer->placeholder) {
        // A placeholder gets no visit; its kind is left in the history, where it outlasts this
        // call.
        if (arrival.kind)
            history.visit.kind = arrival.kind;
        return;
    }

    // A pushed entry has no visit of its own to leave, so the one left is that of the entry before
    // it.
    const VisitId left = arrival.pushed ? arrival.previous : entry->visit_id;
    const VisitId resumed = history.visit.resume_visit;
    if (arrival.kind == VisitKind::History && history.visit.resume && resumed != 0) {
        // The flag is used up here, so that a later call does not resume again. With visit 12 left
        // and 5 resumed, 12 is closed and the entry takes 5; if both are 5, it stays open.
        history.visit.resume = false;
        if (left != resumed)
            close_visit(buffer, left, now_epoch_ms());
        entry->visit_id = resumed;
        return history_changed(app);
    }
    // Stepping to an entry that has a visit keeps that visit; only a reload stores another.
    if (!arrival.pushed && entry->visit_id != 0 && arrival.kind != VisitKind::Reload)
        return;

    VisitRecord visit = page_visit(*entry, buffer ? buffer->tab_origin : TabOrigin{}, arrival, resumed);
    visit.address = entry->address;
    if (buffer) {
        visit.observation = stored_observation(*buffer);
        visit.title = buffer->doc.meta.title;
        visit.tab = buffer->tab_identity;
    }
    // An id of 0 means that nothing was stored, and then the old visit stays open. Otherwise it
    // ends at the very time at which the new one starts.
    if (const VisitId id = database()->store_visit(visit); id != 0) {
        close_visit(buffer, left, visit.started_ms);
        entry->visit_id = id;
        history_changed(app);
    }
}

void note_visited_address(App& app, const std::string& address)
{
    ++app.visit_generation;
    std::vector<std::string>& visits = app.session_visits;
    // Only repeats in a row are merged: A, A gives one address, but A, B, A gives three.
    if (visits.empty() || visits.back() != address)
        visits.push_back(address);
    // At most one address is added per call, so removing one is enough to keep the limit.
    if (visits.size() > kSessionVisitLimit)
        visits.erase(visits.begin());
    if (address.find_first_of("\r\n") == std::string::npos)
        record_input_history("url", app.url_hist, address);
}

void record_reload_visit(App& app, int view)
{
    if (is_view_slot(view))
        record_visit(app, view_nav(app, view), find_buf(app, view_pane(app, view).buffer),
                     {.kind = VisitKind::Reload});
}

void record_media_visit(App& app, int view, const std::string& address, std::optional<VisitKind> kind,
                        VisitId resume_visit, const NavLink& link, bool resume)
{
    if (address.empty())
        return;
    const std::string canonical = canonical_media_address(address);
    note_visited_address(app, canonical);
    if (!recording(app))
        return;

    VisitId id = resume_visit;
    // The earlier visit goes on only if it exists, resuming was asked for, the kind is History and
    // no link led here; otherwise a new visit is stored.
    if (id == 0 || !resume || kind != VisitKind::History || !link.target.empty()) {
        const bool in_view = is_view_slot(view);
        VisitRecord visit =
            new_visit(link, {kind, resume_visit}, in_view ? view_nav(app, view).current_visit() : 0);
        visit.address = canonical;
        visit.title = app.audio.title;
        if (const DocBuffer* const buffer = in_view ? find_buf(app, view_pane(app, view).buffer) : nullptr)
            visit.tab = buffer->tab_identity;
        id = database()->store_visit(visit);
    }
    if (id != 0) {
        app.audio.visit = id;
        history_changed(app);
    }
}

void history_changed(App& app)
{
    ++app.visit_generation;
    app.history_panel.stale = true;
}

}  // namespace quorvel::app
