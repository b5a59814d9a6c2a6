#include "app/hypertext/page_marks.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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
    if (marks.buffer != pane.buffer)
        marks.quotes = {};
    marks.buffer = pane.buffer;
    marks.generation = generation;
    marks.layout = pane.layout.generation;
    marks.tick = now;
    marks.marks.clear();
    marks.on_track = {};
    return true;
}

/// Which passage a locator marks.
enum class Fit {
    WhatHolds,    ///< The passage of as much of it as still holds, if that names one.
    WholeOrNone,  ///< Only if all of it holds: its passage, or else the block of its cuts.
};

/// The passages that many locators name, each found as `resolve_locator` finds it: those that quote a passage
/// by its text alone are found where the last layout left them.
class PassageFinder {
public:
    /// Anchors and lines are looked up through the pane's kept indexes.
    PassageFinder(const Document& doc, Pane& pane, QuotePlaces& kept, Fit fit)
        : doc_(doc), anchors_(pane.anchors), lines_(pane.lines), kept_(kept), fit_(fit)
    {
    }

    /// Adds a locator, whose passage `found` answers in the order of adding.
    void add(Locator locator)
    {
        if (std::optional<TextQuote> quote = lone_text_quote(locator)) {
            quoted_.push_back(passages_.size());
            quotes_.push_back(std::move(*quote));
            passages_.emplace_back();
        } else {
            passages_.push_back(resolved(std::move(locator)));
        }
    }

    /// The passage of each locator added, or none where it names none.
    const std::vector<std::optional<Selection>>& found()
    {
        const std::span<const std::optional<Selection>> places = kept_.find(doc_, quotes_);
        for (std::size_t index = 0; index < quoted_.size(); ++index)
            passages_[quoted_[index]] = places[index];
        return passages_;
    }

private:
    std::optional<Selection> resolved(Locator locator) const
    {
        std::string missing;
        const ResolvedLocator found = resolve_locator(doc_, locator, missing, &anchors_, &lines_);
        if (fit_ == Fit::WhatHolds)
            return found.selection;
        if (!missing.empty())
            return std::nullopt;
        if (!found.selection && found.cut != kNoNode)
            return node_range(doc_, found.cut);
        return found.selection;
    }

    const Document& doc_;
    AnchorIndex& anchors_;
    LineIndex& lines_;
    QuotePlaces& kept_;
    Fit fit_;
    std::vector<std::optional<Selection>> passages_;
    std::vector<std::size_t> quoted_;
    std::vector<TextQuote> quotes_;
};

void find_annotation_marks(App& app, Pane& pane)
{
    const std::string page = pane_page(app, pane);
    const DocBuffer& buffer = buf(app, pane.buffer);
    const std::string& key = buffer.doc_key.empty() ? page : buffer.doc_key;
    PassageFinder finder(doc_of(app, pane), pane, pane.annotation_marks.quotes, Fit::WholeOrNone);
    std::vector<AnnotationMark> marks;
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
                finder.add(std::move(locator));
                marks.push_back({annotation.id, layer.id, annotation.motivation, annotation.body, {}});
            }
    }
    const std::vector<std::optional<Selection>>& passages = finder.found();
    for (std::size_t index = 0; index < marks.size(); ++index) {
        if (!passages[index]) {
            ++pane.unplaced_annotations;
            continue;
        }
        marks[index].passage = *passages[index];
        pane.annotation_marks.marks.push_back(std::move(marks[index]));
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

const std::vector<std::size_t>& bookmarks_into(App& app, const std::string& page)
{
    BookmarkAnswers& answers = bookmark_answers(app);
    const auto [place, added] = answers.into_page.try_emplace(page);
    if (added)
        for (std::size_t index = 0; index < app.bookmarks.size(); ++index)
            if (points_into(parse_locator(app.bookmarks[index].address), page))
                place->second.push_back(index);
    return place->second;
}

int bookmarks_in_page(App& app, Pane& pane)
{
    const std::string page = pane_page(app, pane);
    return page.empty() ? 0 : static_cast<int>(bookmarks_into(app, page).size());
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
    // Only the bookmarks into this page are read again as the page changes, not every bookmark.
    const std::vector<std::size_t>& marked = bookmarks_into(app, page);
    PassageFinder finder(doc_of(app, pane), pane, pane.bookmark_marks.quotes, Fit::WhatHolds);
    for (const std::size_t index : marked)
        finder.add(parse_locator(app.bookmarks[index].address));
    const std::vector<std::optional<Selection>>& passages = finder.found();
    for (std::size_t index = 0; index < marked.size(); ++index)
        if (passages[index])
            pane.bookmark_marks.marks.push_back({app.bookmarks[marked[index]].address, *passages[index]});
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
