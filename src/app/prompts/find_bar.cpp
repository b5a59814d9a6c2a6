#include "app/prompts/find_bar.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <SDL3/SDL_rect.h>
#include <fmt/core.h>

#include "app/drawing/pane_drawing.h"
#include "app/input/cursor_and_blink.h"
#include "app/input/focused_edit.h"
#include "app/prompts/prompt.h"
#include "app/reading/paged_view.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "document/document_comparison.h"
#include "editing/search_text.h"
#include "editing/text_search.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kMostCounted = 1000;
constexpr float kFindBarHeight = 34;
constexpr float kReplaceBarHeight = 64;
constexpr int kLeastBarHeight = 20;

bool has_find_text(const App& app)
{
    return find_prompt_open(app) && !app.prompt.text.empty();
}

bool has_bar(const App& app, const Pane& pane)
{
    return find_prompt_open(app) && &pane == &focused_pane(app);
}

/// False once the user has moved the caret or the focus.
bool bar_made_selection(const App& app, const Pane& pane)
{
    return pane.buffer == app.prompt.origin_buffer && pane.sel == app.prompt.match;
}

void select_for_bar(App& app, Pane& pane, const Selection& selection)
{
    pane.sel = selection;
    app.prompt.match = selection;
    app.prompt.origin_buffer = pane.buffer;
    note_program_selection(app);
}

void show_match(App& app, Pane& pane, const Selection& match)
{
    reveal_hit(app, pane, match.anchor.node);
    select_for_bar(app, pane, match);
    scroll_caret_into_view(app, pane);
}

const FoldMap& folds_of(const App& app, const Pane& pane)
{
    static const FoldMap no_folds;
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    return buffer ? buffer->folds : no_folds;
}

/// Reader mode hides the page chrome, and the bar then looks in what is shown first.
ChromeShown chrome_of(const App& app, const Pane& pane)
{
    return pane_reader(app, pane) ? ChromeShown::Hidden : ChromeShown::Shown;
}

/// Past this many changed nodes, the text is read again whole.
constexpr std::size_t kMostRetextedNodes = 4096;

/// Takes over a reading that has finished, of whichever state of the document it read.
void take_reading(SearchTextCache& cache, FindCache& found)
{
    const std::shared_ptr<SearchTextJob> job = std::move(cache.reading);
    cache = {.buffer = job->buffer,
             .stamp = job->doc.stamp(),
             .folds = std::move(job->folds),
             .chrome = job->chrome,
             .skips = std::move(job->skips),
             .text = std::move(job->text),
             .read = std::move(job->doc)};
    // The matches were found among other blocks.
    found.stamp = 0;
}

/// Takes into the text read an edit of the text of its blocks alone, and the matches found in it.
void take_text_changes(SearchTextCache& cache, FindCache& found, const Document& doc)
{
    const std::optional<std::vector<NodeId>> changed = text_changes(doc, cache.read, kMostRetextedNodes);
    if (!changed)
        return;
    const bool keep_matches = found.stamp == cache.stamp;
    cache.text->retext(doc, *changed, keep_matches ? &found.matches : nullptr);
    found.stamp = keep_matches ? doc.stamp() : 0;
    if (keep_matches)
        ++found.generation;
    cache.stamp = doc.stamp();
    cache.read = doc;
}

/// Takes over a reading made here, or one made apart that has finished, as only the start of a frame does:
/// what the frame shows is then either all before the text was read or all after.
bool take_finished_reading(Pane& pane, bool made_apart_too)
{
    SearchTextCache& cache = pane.find_text;
    if (!cache.reading || !cache.reading->finished() || (cache.reading->apart && !made_apart_too))
        return false;
    take_reading(cache, pane.find_cache);
    return true;
}

/// What the bar passes over in a view and the text that it searches there, as the document, its folds and the
/// view's reader mode stand; none while a long document is read for them, which no frame waits for. An edit
/// of the text alone is taken into the text read; any other change reads it again. A reading that a later
/// change has overtaken is let finish before the next begins, so that a view has one at most.
SearchTextCache* searched(App& app, Pane& pane)
{
    SearchTextCache& cache = pane.find_text;
    take_finished_reading(pane, false);
    if (cache.reading)
        return nullptr;
    const Document& doc = doc_of(app, pane);
    const FoldMap& folds = folds_of(app, pane);
    const ChromeShown chrome = chrome_of(app, pane);
    const bool same_reading =
        cache.text && cache.buffer == pane.buffer && cache.folds == folds && cache.chrome == chrome;
    if (same_reading && cache.stamp != doc.stamp())
        take_text_changes(cache, pane.find_cache, doc);
    if (same_reading && cache.stamp == doc.stamp())
        return &cache;
    cache = {.reading = start_reading_search_text(pane.buffer, doc, folds, chrome)};
    pane.find_cache.stamp = 0;
    return take_finished_reading(pane, false) ? searched(app, pane) : nullptr;
}

const SearchText* searched_text(App& app, Pane& pane)
{
    SearchTextCache* cache = searched(app, pane);
    return cache ? &*cache->text : nullptr;
}

/// The match that `find_next` or `find_prev` answers in what the view shows, looked for in the text read once
/// where the caret is in a block of it, as it is after the bar's own matches. Where only the chrome that
/// reader mode hides holds one, it is found there, and showing it shows the chrome.
std::optional<Selection> search_from(App& app, Pane& pane, const SearchTextCache& searched, Caret from,
                                     SearchDirection direction)
{
    const SearchText& text = *searched.text;
    const BarSkips& skips = searched.skips;
    const bool forward = direction == SearchDirection::Forward;
    const auto search = forward ? find_next : find_prev;
    std::optional<Selection> match;
    const SearchText::Matches& found = find_matches(app, pane);
    if (text.holds(from.node) && forward && SearchText::whole(found))
        match = text.next(found, from);
    else if (text.holds(from.node))
        match = forward ? text.next(app.prompt.text, from) : text.previous(app.prompt.text, from);
    else
        match = search(doc_of(app, pane), app.prompt.text, from, skips.hidden);
    if (!match && skips.folded < skips.hidden.size())
        match = search(doc_of(app, pane), app.prompt.text, from, skips.folded_only());
    return match;
}

/// A search that waits for the text being read, done by the first frame that finds it read. Searches owed
/// one after another, each for the find text as it was asked for and from where the last left the selection,
/// end as they would have, had the text been there; a search again as typed is the same however many keys
/// asked for it since, that of the last.
void owe(App& app, OwedSearch::Kind kind)
{
    std::vector<OwedSearch>& owed = app.prompt.owed;
    if (kind == OwedSearch::Kind::Retype && !owed.empty() && owed.back().kind == kind)
        owed.back().text = app.prompt.text;
    else
        owed.push_back({kind, app.prompt.text});
}

bool refuse_replacing(App& app)
{
    const bool refused = browsing(app);
    if (refused)
        flash_status(app, no_edit_notice(app));
    return refused;
}

}  // namespace

void start_reading_searched_text(App& app)
{
    Pane& pane = focused_pane(app);
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    if (!buffer || pane.find_text.text || pane.find_text.reading)
        return;
    pane.find_text.reading =
        start_reading_search_text(pane.buffer, doc_of(app, pane), buffer->folds, chrome_of(app, pane));
}

void find_retype(App& app)
{
    if (!find_prompt_open(app))
        return;
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    reset_blink(app);
    const SearchTextCache* text = searched(app, pane);
    if (!text) {
        owe(app, OwedSearch::Kind::Retype);
        return;
    }

    const bool own_selection = bar_made_selection(app, pane);
    if (!own_selection)
        app.prompt.origin = find_origin(doc, pane.sel, SearchDirection::Backward);
    if (const auto match = search_from(app, pane, *text, app.prompt.origin, SearchDirection::Forward))
        show_match(app, pane, *match);
    else if (own_selection && !pane.sel.empty())
        select_for_bar(app, pane, selection_at(app.prompt.origin));
}

void find_set_texts(App& app, std::string_view both)
{
    const auto texts = split_once(both, '\n');
    if (!find_prompt_open(app) || !texts)
        return;
    app.prompt.fresh = false;
    app.prompt.replace = texts->after;
    if (app.prompt.text != texts->before) {
        app.prompt.text = texts->before;
        find_retype(app);
    }
}

void find_step(App& app, bool backward)
{
    if (!has_find_text(app))
        return;
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    const SearchDirection direction = backward ? SearchDirection::Backward : SearchDirection::Forward;
    reset_blink(app);
    const SearchTextCache* text = searched(app, pane);
    if (!text) {
        owe(app, backward ? OwedSearch::Kind::Backward : OwedSearch::Kind::Forward);
        return;
    }
    if (const auto match = search_from(app, pane, *text, find_origin(doc, pane.sel, direction), direction)) {
        app.prompt.origin = match->anchor;
        show_match(app, pane, *match);
    }
}

void find_replace_one(App& app)
{
    if (!has_find_text(app) || refuse_replacing(app))
        return;
    const Pane& pane = focused_pane(app);
    if (is_match(doc_of(app, pane), app.prompt.text, pane.sel)) {
        edit_focused(app, [&](Document& doc, Selection& match) {
            replace_match(doc, match, app.prompt.replace);
            return true;
        });
    }
    find_step(app, false);
}

void find_replace_all(App& app)
{
    const std::string needle = find_prompt_open(app) ? app.prompt.text : app.last_search;
    const std::string replacement = find_prompt_open(app) ? app.prompt.replace : app.last_replace;
    if (needle.empty()) {
        open_search(app, PromptKind::FindReplace, SearchFocus::Take);
        return;
    }
    if (refuse_replacing(app))
        return;

    Pane& pane = focused_pane(app);
    const std::vector<NodeId> skip = find_skips(app, pane);
    if (find_all(doc_of(app, pane), needle, 1, skip).empty()) {
        flash_status(app, fmt::format("“{}” not found", needle));
        return;
    }
    std::size_t count = 0;
    edit_focused(app, [&](Document& doc, Selection& selection) {
        count = replace_all(doc, needle, replacement, selection.active, skip);
        ensure_valid_caret(doc, selection.active);
        return true;
    });
    flash_status(app, fmt::format("Replaced {}{}", count, count == 1 ? " match" : " matches"));
}

const SearchText::Matches& find_matches(App& app, Pane& pane)
{
    const Document& doc = doc_of(app, pane);
    FindCache& cache = pane.find_cache;
    // The text is read first, since reading it again drops the matches found in the text before.
    const SearchText* text = app.prompt.text.empty() ? nullptr : searched_text(app, pane);
    if (!text && !app.prompt.text.empty()) {
        // Nothing is counted or marked until the text is read; what was, goes.
        if (cache.stamp != 0 || !cache.key.empty())
            cache = {.generation = cache.generation + 1};
        return cache.matches;
    }
    if (cache.key != app.prompt.text || cache.stamp != doc.stamp()) {
        // A letter typed after the text looks only where the text was found, when it was found few times.
        const bool narrows = cache.stamp == doc.stamp();
        cache.key = app.prompt.text;
        cache.stamp = doc.stamp();
        // Only as many as are counted and one more are kept: a band finds its own in its blocks' text.
        if (!text)
            cache.matches = {};
        else if (narrows)
            cache.matches = text->matches(cache.key, kMostCounted + 1, cache.matches);
        else
            cache.matches = text->matches(cache.key, kMostCounted + 1);
        ++cache.generation;
    }
    return cache.matches;
}

std::vector<Selection> find_hits(App& app, Pane& pane, std::size_t first, std::size_t last)
{
    const SearchText::Matches& matches = find_matches(app, pane);
    if (matches.starts.empty())
        return {};
    return searched_text(app, pane)->select(matches, first, last);
}

std::vector<Selection> find_hits_among(App& app, Pane& pane, std::span<const NodeId> blocks,
                                       std::span<const Caret> shown)
{
    if (find_matches(app, pane).starts.empty())
        return {};
    return searched_text(app, pane)->select_among(app.prompt.text, blocks, shown);
}

std::vector<Selection> find_hits_in(App& app, Pane& pane, const LayoutResult& layout, Band band)
{
    std::vector<NodeId> blocks;
    std::vector<Caret> shown;
    for (const std::uint32_t number : glyphs_in_band(layout, band)) {
        const PositionedGlyph& glyph = layout.glyphs[number];
        if (blocks.empty() || blocks.back() != glyph.node)
            blocks.push_back(glyph.node);
        shown.push_back({glyph.node, glyph.span, glyph.offset});
    }
    return find_hits_among(app, pane, blocks, shown);
}

void do_owed_searches(App& app)
{
    for (Pane& pane : app.panes)
        take_finished_reading(pane, true);
    if (app.prompt.owed.empty())
        return;
    if (!find_prompt_open(app)) {
        app.prompt.owed.clear();
        return;
    }
    if (!searched(app, focused_pane(app)))
        return;
    // Each is done for the text it was asked for; the last asked for that which the field holds.
    std::string typed = app.prompt.text;
    for (OwedSearch& search : std::exchange(app.prompt.owed, {})) {
        app.prompt.text = std::move(search.text);
        if (search.kind == OwedSearch::Kind::Retype)
            find_retype(app);
        else
            find_step(app, search.kind == OwedSearch::Kind::Backward);
    }
    app.prompt.text = std::move(typed);
}

void finish_owed_searches(App& app)
{
    // A reading of a document edited since it began gives way to one of the document as it stands.
    while (!app.prompt.owed.empty() && find_prompt_open(app)) {
        if (const std::shared_ptr<SearchTextJob> reading = focused_pane(app).find_text.reading)
            reading->wait();
        do_owed_searches(app);
    }
}

bool find_reads_apart(const App& app)
{
    return std::ranges::any_of(app.panes, [](const Pane& pane) {
        return pane.find_text.reading && !pane.find_text.reading->finished();
    });
}

bool find_settled(const App& app)
{
    // Without a find text, nothing takes in a reading that has finished, nor needs to.
    const std::shared_ptr<SearchTextJob>& reading = focused_pane(app).find_text.reading;
    return app.prompt.owed.empty() && !(reading && (!reading->finished() || has_find_text(app)));
}

bool find_is_current(const App& app, const Pane& pane)
{
    return has_bar(app, pane) && !pane.sel.empty() && bar_made_selection(app, pane);
}

FindStatus find_status(App& app)
{
    Pane& pane = focused_pane(app);
    if (has_find_text(app) && !searched(app, pane))
        return {.searching = true};
    const SearchText::Matches& matches = find_matches(app, pane);
    FindStatus status{.count = static_cast<std::uint32_t>(std::min(matches.size(), kMostCounted)),
                      .capped = matches.size() > kMostCounted};
    if (pane.sel.empty() || matches.starts.empty())
        return status;

    const Caret start = find_origin(doc_of(app, pane), pane.sel, SearchDirection::Backward);
    if (const auto index = searched_text(app, pane)->index_of(matches, start); index && *index < kMostCounted)
        status.current = static_cast<std::uint32_t>(*index) + 1;
    return status;
}

bool find_bar_shown(const App& app)
{
    const auto hides_focused_view = [&](const FloatWindow& window) {
        return window.view == app.focus && window.shaded && window.dock != Dock::Floating &&
               window.dock != Dock::Fill;
    };
    return find_prompt_open(app) && view_live(app, app.focus) &&
           std::ranges::none_of(app.soft_windows, hides_focused_view);
}

int find_bar_h(const App& app, const Pane& pane)
{
    if (!has_bar(app, pane))
        return 0;
    const float height = app.prompt.kind == PromptKind::FindReplace ? kReplaceBarHeight : kFindBarHeight;
    return std::max(static_cast<int>(std::lround(height * app.ui_scale)), kLeastBarHeight);
}

SDL_Rect find_bar_rect(const App& app)
{
    const Pane& pane = focused_pane(app);
    const int page_bar = pane_paged(app, pane) ? page_bar_h(app) : 0;
    return {pane.view_x, pane.view_y + pane.view_h + page_bar, pane.view_w, find_bar_h(app, pane)};
}

}  // namespace quorvel::app
