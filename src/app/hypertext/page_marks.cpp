#include "app/hypertext/page_marks.h"

#include <algorithm>

#include "app/hypertext/margin_marks.h"
#include "app/hypertext/pane_locator.h"
#include "app/library/bookmark_commands.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "document/tree_walk.h"
#include "hypertext/locator.h"
#include "hypertext/page_address.h"
#include "hypertext/resolve_locator.h"
#include "hypertext/selector_resolution.h"

namespace quorvel::app {
namespace {

constexpr Ticks kRelayoutPauseMs = 400;

/// Whether a bookmark points at a place in the page rather than at the page as a whole.
bool points_into(const Locator& locator, const std::string& page)
{
    return (!locator.cuts.empty() || locator.point) && same_page(locator.page, page);
}

enum class Haste {
    Paced,  ///< A new layout alone waits until the last computation is 400 ms old.
    Now,
};

/// Whether the marks must be found again; if so, notes what for and empties them.
template <typename Mark>
bool restart(PageMarks<Mark>& marks, const Pane& pane, std::uint64_t generation, Haste haste)
{
    const Ticks now = now_ticks();
    const bool changed = marks.buffer != pane.buffer || marks.generation != generation;
    const bool relaid = marks.layout != pane.layout.generation;
    if (!changed && (!relaid || (haste == Haste::Paced && now - marks.tick < kRelayoutPauseMs)))
        return false;
    marks = {pane.buffer, generation, pane.layout.generation, now, {}};
    return true;
}

void find_annotation_marks(App& app, Pane& pane)
{
    const std::string page = pane_page(app, pane);
    const DocBuffer& buffer = buf(app, pane.buffer);
    const std::string& key = buffer.doc_key.empty() ? page : buffer.doc_key;
    const Document& doc = doc_of(app, pane);
    for (const AnnotationLayer& layer : app.annotation_layers) {
        if (app.hidden_annotation_layers.contains(layer.id))
            continue;
        for (const Annotation& annotation : layer.annotations)
            for (const AnnotationTarget& target : annotation.targets) {
                if (target.source != key && !same_page(target.source, page))
                    continue;
                Locator locator = parse_locator(target.locator);
                if (locator.page != key && !same_page(locator.page, page))
                    continue;
                std::string missing;
                const ResolvedLocator found = resolve_locator(doc, locator, missing);
                std::optional<Selection> passage = found.selection;
                if (!passage && found.cut != kNoNode)
                    passage = node_range(doc, found.cut);
                if (!missing.empty() || !passage) {
                    ++pane.unplaced_annotations;
                    continue;
                }
                pane.annotation_marks.marks.push_back(
                    {annotation.id, layer.id, annotation.motivation, annotation.body, *passage});
            }
    }
}

void refresh_annotation_marks(App& app, Pane& pane, Haste haste)
{
    if (!find_buf(app, pane.buffer) || pane.view_doc_buf == pane.buffer) {
        pane.annotation_marks = {};
        pane.unplaced_annotations = 0;
        return;
    }
    if (!restart(pane.annotation_marks, pane, app.annotation_generation, haste))
        return;
    pane.unplaced_annotations = 0;
    find_annotation_marks(app, pane);
}

}  // namespace

int bookmarks_in_page(App& app, Pane& pane)
{
    const std::string page = pane_page(app, pane);
    if (page.empty())
        return 0;
    BookmarkAnswers& answers = bookmark_answers(app);
    if (answers.page != page) {
        answers.page = page;
        answers.page_count =
            static_cast<int>(std::ranges::count_if(app.bookmarks, [&](const Bookmark& bookmark) {
                return points_into(parse_locator(bookmark.address), page);
            }));
    }
    return answers.page_count;
}

void update_bookmark_marks(App& app, Pane& pane)
{
    if (!app.view_settings.bookmark_marks || !find_buf(app, pane.buffer)) {
        pane.bookmark_marks = {};
        return;
    }
    if (!restart(pane.bookmark_marks, pane, app.bookmark_generation, Haste::Paced))
        return;
    const std::string page = pane_page(app, pane);
    if (page.empty())
        return;
    const Document& doc = doc_of(app, pane);
    for (const Bookmark& bookmark : app.bookmarks) {
        Locator locator = parse_locator(bookmark.address);
        if (!points_into(locator, page))
            continue;
        std::string missing;
        if (const ResolvedLocator found = resolve_locator(doc, locator, missing); found.selection)
            pane.bookmark_marks.marks.push_back({bookmark.address, *found.selection});
    }
}

void update_annotation_marks(App& app, Pane& pane)
{
    refresh_annotation_marks(app, pane, Haste::Paced);
}

void select_annotation(App& app, int view, const std::string& annotation_id)
{
    if (!is_view_slot(view))
        return;
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    // A click comes right after a relayout as often as not, and must not meet marks of the layout before.
    refresh_annotation_marks(app, pane, Haste::Now);
    const std::vector<AnnotationMark>& marks = pane.annotation_marks.marks;
    const auto mark = std::ranges::find(marks, annotation_id, &AnnotationMark::annotation);
    if (!annotation_marks_fresh(pane) || mark == marks.end()) {
        flash_status(app, "Annotation anchor could not be resolved");
        return;
    }
    const Selection passage = mark->passage;
    pane.sel = passage;
    const Document& doc = doc_of(app, pane);
    const Caret start = ordered_range(doc, passage).start;
    if (const NodeId cut = pane_cut(app, pane); cut != kNoNode && !is_at_or_under(doc, start.node, cut))
        set_pane_cut(app, pane, kNoNode);
    scroll_caret_into_view(app, pane, start);
    pane.sel = passage;
    app.relayout = true;
}

}  // namespace quorvel::app
