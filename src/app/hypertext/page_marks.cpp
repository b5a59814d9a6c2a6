#include "app/hypertext/page_marks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
#include "foundation/text.h"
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

/// What of the marks is to be found again.
enum class Renewal {
    None,
    Passages,  ///< Those looked for, in a new layout.
    Sources,   ///< What they look for too: the bookmarks or annotations, or the page, changed.
};

/// What of the marks must be found again, for the page `page`; if anything, notes what for.
template <typename Mark>
Renewal renewal(PageMarks<Mark>& marks, const Pane& pane, std::uint64_t generation, const std::string& page,
                Haste haste)
{
    const Ticks now = now_ticks();
    const bool changed =
        marks.buffer != pane.buffer || marks.generation != generation || marks.sought.page != page;
    const bool relaid = marks.layout != pane.layout.generation;
    if (!changed && (!relaid || (haste == Haste::Paced && now - marks.tick < kRelayoutPauseMs)))
        return Renewal::None;
    if (marks.buffer != pane.buffer)
        marks.quotes = {};
    marks.buffer = pane.buffer;
    marks.generation = generation;
    marks.layout = pane.layout.generation;
    marks.tick = now;
    // Where the passages began is found again, first at the boxes where they were found before, and kept
    // where those boxes were taken over as they were.
    marks.on_track.layout = 0;
    if (!changed)
        return Renewal::Passages;
    marks.marks.clear();
    marks.sought = {.page = page};
    return Renewal::Sources;
}

/// Which passage a locator marks.
enum class Fit {
    WhatHolds,    ///< The passage of as much of it as still holds, if that names one.
    WholeOrNone,  ///< Only if all of it holds: its passage, or else the block of its cuts.
};

/// Looks for the passage of `locator` as the passage of `mark`.
template <typename Mark>
void seek(SoughtMarks<Mark>& sought, Mark mark, Locator locator)
{
    if (std::optional<TextQuote> quote = lone_text_quote(locator)) {
        sought.quoted.push_back(sought.marks.size());
        sought.quotes.push_back(std::move(*quote));
        sought.located.emplace_back();
    } else {
        sought.located.push_back(std::move(locator));
    }
    sought.marks.push_back(std::move(mark));
}

/// The passage of a locator as `resolve_locator` finds it, its anchors and lines looked up through the
/// pane's kept indexes.
std::optional<Selection> resolved(const Document& doc, Pane& pane, const Locator& locator, Fit fit)
{
    // Resolving trims the locator to what holds, which the next layout reads whole again.
    Locator trimmed = locator;
    std::string missing;
    const ResolvedLocator found = resolve_locator(doc, trimmed, missing, &pane.anchors, &pane.lines);
    if (fit == Fit::WhatHolds)
        return found.selection;
    if (!missing.empty())
        return std::nullopt;
    if (!found.selection && found.cut != kNoNode)
        return node_range(doc, found.cut);
    return found.selection;
}

/// The passages of the marks named by more than a text quote, by their numbers among the marks looked for.
template <typename Mark>
std::vector<std::pair<std::size_t, std::optional<Selection>>>
located_passages(const Document& doc, Pane& pane, const SoughtMarks<Mark>& sought, Fit fit)
{
    std::vector<std::pair<std::size_t, std::optional<Selection>>> passages;
    // Highlights name their passages by quotes alone, thousands on a long page.
    if (sought.quoted.size() == sought.marks.size())
        return passages;
    std::size_t next_quoted = 0;
    for (std::size_t index = 0; index < sought.marks.size(); ++index) {
        if (next_quoted < sought.quoted.size() && sought.quoted[next_quoted] == index)
            ++next_quoted;
        else
            passages.emplace_back(index, resolved(doc, pane, sought.located[index], fit));
    }
    return passages;
}

/// The passage of each mark looked for, or none where its locator names none.
template <typename Mark>
std::vector<std::optional<Selection>>
passages_sought(const SoughtMarks<Mark>& sought, std::span<const std::optional<Selection>> places,
                const std::vector<std::pair<std::size_t, std::optional<Selection>>>& located)
{
    std::vector<std::optional<Selection>> passages(sought.marks.size());
    for (const auto& [index, passage] : located)
        passages[index] = passage;
    for (std::size_t index = 0; index < sought.quoted.size(); ++index)
        passages[sought.quoted[index]] = places[index];
    return passages;
}

/// Gives the marks whose passages were found those passages, and answers how many were not found. The marks
/// are made again only where other ones than before were found.
template <typename Mark>
std::size_t place_marks(PageMarks<Mark>& marks, const std::vector<std::optional<Selection>>& passages)
{
    SoughtMarks<Mark>& sought = marks.sought;
    // Mostly the same marks as before are found, which are told without a list made of them.
    std::size_t same = 0;
    for (std::size_t index = 0; index < passages.size() && same <= sought.placed.size(); ++index)
        if (passages[index])
            same = same < sought.placed.size() && sought.placed[same] == index ? same + 1 : SIZE_MAX;
    if (same != sought.placed.size() || marks.marks.size() != sought.placed.size()) {
        std::vector<std::size_t> placed;
        for (std::size_t index = 0; index < passages.size(); ++index)
            if (passages[index])
                placed.push_back(index);
        marks.marks.clear();
        for (const std::size_t index : placed)
            marks.marks.push_back(sought.marks[index]);
        sought.placed = std::move(placed);
    }
    for (std::size_t each = 0; each < marks.marks.size(); ++each)
        marks.marks[each].passage = *passages[sought.placed[each]];
    return passages.size() - sought.placed.size();
}

/// Where the quotes followed an edit, gives the marks of those whose places it may have changed, and of
/// those named by more than a quote, their passages; the others keep theirs. False, with nothing changed,
/// where a mark would be placed that was not, or not one that was: then the marks are to be made again.
template <typename Mark>
bool place_followed(PageMarks<Mark>& marks, std::span<const std::size_t> followed,
                    std::span<const std::optional<Selection>> places,
                    const std::vector<std::pair<std::size_t, std::optional<Selection>>>& located)
{
    SoughtMarks<Mark>& sought = marks.sought;
    if (marks.marks.size() != sought.placed.size())
        return false;
    // Where each of those marks stands among the marks placed, if it is.
    const auto placed_at = [&](std::size_t index) -> std::optional<std::size_t> {
        const auto at = std::ranges::lower_bound(sought.placed, index);
        if (at == sought.placed.end() || *at != index)
            return std::nullopt;
        return static_cast<std::size_t>(at - sought.placed.begin());
    };
    const auto stays = [&](std::size_t index, const std::optional<Selection>& passage) {
        return placed_at(index).has_value() == passage.has_value();
    };
    if (!std::ranges::all_of(followed,
                             [&](std::size_t quote) { return stays(sought.quoted[quote], places[quote]); }) ||
        !std::ranges::all_of(located, [&](const auto& each) { return stays(each.first, each.second); }))
        return false;
    for (const std::size_t quote : followed)
        if (const std::optional<std::size_t> at = placed_at(sought.quoted[quote]))
            marks.marks[*at].passage = *places[quote];
    for (const auto& [index, passage] : located)
        if (const std::optional<std::size_t> at = placed_at(index))
            marks.marks[*at].passage = *passage;
    return true;
}

/// Finds the passages of the marks looked for, those that quote a passage by its text alone where the last
/// layout left them, and gives them to the marks; answers how many were not found.
template <typename Mark>
std::size_t find_passages(const Document& doc, Pane& pane, PageMarks<Mark>& marks, Fit fit, Renewal renew)
{
    const std::vector<std::pair<std::size_t, std::optional<Selection>>> located =
        located_passages(doc, pane, marks.sought, fit);
    // Where only the layout is new, the quotes are those that the last look was given, and mostly the edit
    // reached few of them.
    if (renew == Renewal::Passages) {
        const std::span<const std::optional<Selection>> places = marks.quotes.find_again(doc);
        if (const std::optional<std::span<const std::size_t>> followed = marks.quotes.followed();
            followed && place_followed(marks, *followed, places, located))
            return marks.sought.marks.size() - marks.sought.placed.size();
        return place_marks(marks, passages_sought(marks.sought, places, located));
    }
    return place_marks(marks,
                       passages_sought(marks.sought, marks.quotes.find(doc, marks.sought.quotes), located));
}

/// Reads what the annotations of the visible layers look for in the page.
void seek_annotations(App& app, Pane& pane, const std::string& key, const std::string& page)
{
    SoughtMarks<AnnotationMark>& sought = pane.annotation_marks.sought;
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
                seek(sought, {annotation.id, layer.id, annotation.motivation, annotation.body, {}},
                     std::move(locator));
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
    const std::string page = pane_page(app, pane);
    const DocBuffer& buffer = buf(app, pane.buffer);
    const std::string& key = buffer.doc_key.empty() ? page : buffer.doc_key;
    // The key and the page together decide which annotations are the page's.
    const Renewal renew =
        renewal(pane.annotation_marks, pane, app.annotation_generation, concat({key, "\n", page}), haste);
    if (renew == Renewal::None)
        return;
    if (renew == Renewal::Sources)
        seek_annotations(app, pane, key, page);
    pane.unplaced_annotations = static_cast<int>(
        find_passages(doc_of(app, pane), pane, pane.annotation_marks, Fit::WholeOrNone, renew));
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
    const std::string page = pane_page(app, pane);
    const Renewal renew = renewal(pane.bookmark_marks, pane, app.bookmark_generation, page, Haste::Paced);
    if (renew == Renewal::None || page.empty())
        return;
    // Only the bookmarks into this page are read again as the bookmarks change, not every bookmark, and
    // none is read again as the page changes.
    if (renew == Renewal::Sources)
        for (const std::size_t index : bookmarks_into(app, page))
            seek(pane.bookmark_marks.sought, {app.bookmarks[index].address, {}},
                 parse_locator(app.bookmarks[index].address));
    find_passages(doc_of(app, pane), pane, pane.bookmark_marks, Fit::WhatHolds, renew);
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
