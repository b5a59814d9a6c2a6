/*
 * Makes a pane show what a locator names, by one of three routes: a source selector builds a
 * derived document, a gallery selector is handed on, and the rest is resolved in the buffer's
 * document. What was resolved is kept in the pane by store_target(), which reads the pane's
 * locator and so needs it set beforehand. After the document changes, refresh_pane_locator() takes
 * the same routes again, while follow_point_ranges() only finds the marked passages anew after
 * edits.
 */
#include "app/hypertext/apply_locator.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "app/gallery/gallery_locator.h"
#include "app/hypertext/pane_locator.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "code/source_view.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

std::optional<SelectorKind> source_kind(const Locator& locator)
{
    for (const Selector& cut : locator.cuts)
        if (cut.kind == SelectorKind::SourceRaw || cut.kind == SelectorKind::SourceXml)
            return cut.kind;
    return std::nullopt;
}

bool names_gallery(const Locator& locator)
{
    return std::ranges::find(locator.cuts, SelectorKind::Gallery, &Selector::kind) != locator.cuts.end();
}

/// The text that a buffer's document was read from, or what the buffer is where there is none.
struct RawText {
    std::optional<std::string> text;
    NoRawSource missing;
};

RawText raw_text(const DocBuffer& buffer)
{
    // A source kept with the buffer comes before the file. Stored documents and revisions have an
    // address but no file to read, so they are sorted out before the read.
    if (buffer.raw_source)
        return {.text = buffer.raw_source};
    if (buffer.path.empty() || is_stored_document_address(buffer.path) ||
        is_stored_revision_address(buffer.path))
        return {.missing = {.gap = RawSourceGap::LocalDocument}};
    const std::string file =
        buffer.path.starts_with(kDataScheme) ? data_address_path(buffer.path) : buffer.path;
    FileContents contents = read_file(file);
    if (contents)
        return {.text = std::move(contents.bytes)};
    // Only a path that looks local and is no directory reports the read error; other failures give
    // neither text nor reason.
    if (looks_like_local_path(file) && !directory_exists(file))
        return {.missing = {.gap = RawSourceGap::UnreadableFile, .reason = contents.error}};
    return {};
}

Document build_source_view(const DocBuffer& buffer, SelectorKind kind)
{
    try {
        // Only the raw view needs the original text, so the file is not read for the XML one.
        const RawText raw = kind == SelectorKind::SourceRaw ? raw_text(buffer) : RawText{};
        // A failure becomes a document with its message, so that the view still has something to
        // show.
        return source_view_document(source_view_text(buffer.doc, kind, raw.text, raw.missing));
    } catch (const std::exception& fault) {
        return source_view_document(
            {concat({"Could not produce source view:\n", fault.what(), "\n"}), "text"});
    }
}

void show_source(App& app, Pane& pane, SelectorKind kind)
{
    // The source is derived from the buffer's own document, not from what the pane shows, so that
    // refreshing a source view does not make a source of the source. The new locator holds this
    // one selector; others that came with it are dropped.
    show_derived_document(app, pane, build_source_view(buf(app, pane.buffer), kind), {.cuts = {{kind}}});
}

/// Reading aloud follows the sentences of one cut, and cannot go on in another.
void stop_reading_if_cut_changes(App& app, int view, const Locator& locator)
{
    const SpeechReader& speech = app.speech;
    const Pane& pane = view_pane(app, view);
    const bool following = !speech.sentences.empty() && speech.view == view && speech.buffer == pane.buffer &&
                           !speech.away && !speech.lost;
    // Only the cuts are compared: moving the point within the same cut lets the reading go on.
    if (following && locator.cuts != pane.locator.cuts)
        audio_stop(app);
}

void store_target(App& app, Pane& pane, const ResolvedLocator& target)
{
    // Without cuts or a point there is nothing to resolve again, and kNoBuffer makes
    // refresh_pane_locator() return at once.
    pane.locator_buf = pane.locator.cuts.empty() && !pane.locator.point ? kNoBuffer : pane.buffer;
    pane.cut_node = target.cut;
    pane.point_ranges.clear();
    if (target.selection)
        pane.point_ranges.push_back(*target.selection);
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    // The edit count that the ranges were found at; follow_point_ranges() searches again only once
    // it differs.
    pane.point_edits = buffer ? buffer->edits : 0;
    if (!lone_text_quote(pane.locator))
        pane.point_quotes = {};
}

/// Whether the view only gains surroundings, so that what it shows can stay where it is.
bool widens(const Document& doc, NodeId old_cut, const ResolvedLocator& target)
{
    // Without an old cut the whole document was already shown, so nothing can be gained.
    if (old_cut == kNoNode || target.cut == old_cut)
        return false;
    const bool wider = target.cut == kNoNode || is_at_or_under(doc, old_cut, target.cut);
    // The point must lie within the old cut or around it. Going from a paragraph to its section
    // widens the view, but not if the point is a different paragraph there, since the view then
    // has to move.
    return wider && (target.point == kNoNode || is_at_or_under(doc, target.point, old_cut) ||
                     is_at_or_under(doc, old_cut, target.point));
}

Caret start_of(const Document& doc, const ResolvedLocator& target)
{
    if (target.selection)
        return target.selection->anchor;
    // One of the two is set when there is no selection: dropping a cut without naming a point
    // counts as widening, and then this is not called.
    const NodeId block = target.point != kNoNode ? target.point : target.cut;
    std::vector<NodeId> texts;
    collect_text_nodes(doc, block, texts);
    // A block without text is itself the place.
    return {texts.empty() ? block : texts.front()};
}

void go_to_target(App& app, int view, const ResolvedLocator& target, bool same_cut)
{
    Pane& pane = view_pane(app, view);
    Document& doc = doc_of(app, pane);
    const Caret place = start_of(doc, target);
    place_caret(pane, doc, place);
    pane.anchor.valid = false;
    // A point in the text that the view already shows leaves its layout as it is: the place is found as a
    // jump within the document finds it, through the band there, and what the layout and the marks beside
    // it keep of the rest still holds. A new cut shows other text, laid out afresh.
    if (!same_cut) {
        pane.scroll_y = 0;
        pane.layout = {};
    }
    // A new cut without a point is shown from its top, which the scroll position set above already
    // gives.
    if (target.point == kNoNode)
        return;

    // Unfolding is given no view, so this one borrows the focus for it.
    const BorrowedFocus focus(app, view);
    expand_ancestors_for_node(app, place.node);
    // The caret may have been placed elsewhere than asked. It is scrolled to only if it landed
    // within the point; otherwise the place itself is.
    const Caret shown = is_at_or_under(doc, pane.sel.active.node, target.point) ? pane.sel.active : place;
    if (!same_cut)
        return scroll_place_to_top(app, pane, shown);
    // The scrolling below measures in the layout, which unfolding or the new locator may have made
    // out of date.
    if (app.relayout)
        layout_panes(app);
    // The scrolling goes by the selection, so the place stands in for it and the real one is put
    // back afterwards.
    const Selection selection = std::exchange(pane.sel, {shown, shown});
    scroll_caret_to_top(app, pane);
    pane.sel = selection;
}

}  // namespace

void apply_locator(App& app, int view, Locator locator)
{
    // This has to come first, as it compares with the pane's locator, which is replaced further
    // down.
    stop_reading_if_cut_changes(app, view, locator);
    Pane& pane = view_pane(app, view);
    if (const std::optional<SelectorKind> kind = source_kind(locator)) {
        if (locator.cuts.size() > 1 || locator.point)
            flash_status(app, "Source pipes currently stand alone (no other selectors)");
        pane.gallery = {};
        show_source(app, pane, *kind);
        return restart_view(app, pane);
    }
    if (names_gallery(locator))
        return apply_gallery_locator(app, view, std::move(locator), false);
    // A derived document is left before anything is resolved, so that the old cut and the target
    // are both nodes of the buffer's document.
    if (pane.view_doc && pane.view_doc_buf == pane.buffer) {
        reset_pane_locator(pane);
        restart_view(app, pane);
    }

    // The old cut, the target and the anchor at the top are all taken before the pane's locator
    // changes, because they describe the view as it still is.
    const NodeId old_cut = pane_cut(app, pane);
    const ResolvedLocator target = resolve_for_view(app, pane, locator);
    const bool stays = widens(doc_of(app, pane), old_cut, target);
    const ViewAnchor top = stays ? view_anchor_at(app, pane, 0, 0) : ViewAnchor{};

    pane.locator = std::move(locator);
    pane.locator.page.clear();
    store_target(app, pane, target);
    pane.focus_section = pane.focus_section && target.cut != kNoNode;
    app.relayout = true;

    if (target.cut != old_cut)
        drop_height_hints_for_buf(app, pane.buffer);
    // Keeping the anchor leaves the text at the top in place while its surroundings appear.
    if (stays)
        pane.anchor = top;
    else if (target.cut != old_cut || target.point != kNoNode)
        go_to_target(app, view, target, target.cut == old_cut);
}

ResolvedLocator resolve_for_view(App& app, Pane& pane, Locator& locator)
{
    // A passage named by its text alone is found where the edits after will follow it from, so that the first
    // letter typed does not search the whole text again.
    const std::optional<TextQuote> quote =
        locator.cuts.empty() && pane.view_doc_buf != pane.buffer ? lone_text_quote(locator) : std::nullopt;
    // One quote is searched for, so there is one result. If it is empty, the general way below
    // tries the quote and reports what is missing.
    if (quote)
        if (const std::optional<Selection> passage =
                pane.point_quotes.find(buf(app, pane.buffer).doc, std::span(&*quote, 1)).front())
            return {.point = passage->anchor.node, .selection = passage};
    std::string missing;
    const ResolvedLocator target =
        resolve_locator(buf(app, pane.buffer).doc, locator, missing, &pane.anchors, &pane.lines);
    if (!missing.empty())
        flash_status(app, "Passage not found: " + missing);
    return target;
}

void show_derived_document(App& app, Pane& pane, Document doc, Locator locator)
{
    pane.view_doc = std::move(doc);
    // Ties the derived document to this buffer; once the pane shows another buffer, the comparison
    // with it fails and the document no longer counts.
    pane.view_doc_buf = pane.buffer;
    pane.locator = std::move(locator);
    pane.locator.page.clear();
    // Nodes resolved in the buffer's document mean nothing in a derived one, so cut and marks are
    // emptied.
    store_target(app, pane, {});
    pane.focus_section = false;
    app.relayout = true;
}

void restart_view(App& app, Pane& pane)
{
    // The new document must be in the pane by now, since the caret is placed in it.
    place_caret(pane, doc_of(app, pane));
    pane.scroll_y = 0;
    pane.anchor.valid = false;
    pane.layout = {};
    drop_height_hints_for_buf(app, pane.buffer);
}

void scroll_place_to_top(App& app, Pane& pane, const Caret& place)
{
    // The layout may have just been emptied or not reach the place, which needs a position before
    // it can be scrolled to.
    force_full_pane_layout(app, pane);
    const Selection selection = std::exchange(pane.sel, {place, place});
    scroll_caret_to_top(app, pane);
    pane.sel = selection;
}

void refresh_pane_locator(App& app, Pane& pane)
{
    if (pane.locator_buf == kNoBuffer || pane.locator_buf != pane.buffer)
        return;
    if (const std::optional<SelectorKind> kind = source_kind(pane.locator)) {
        show_source(app, pane, *kind);
        // Unlike restart_view(), this leaves the scroll position, so a refreshed source does not
        // jump to its top.
        place_caret(pane, *pane.view_doc);
        pane.layout = {};
    } else if (names_gallery(pane.locator)) {
        // The view number is the pane's index in app.panes, so the pane must be an element of it:
        // the third gives 2.
        apply_gallery_locator(app, static_cast<int>(&pane - app.panes.data()), pane.locator, true);
    } else {
        store_target(app, pane, resolve_for_view(app, pane, pane.locator));
    }
}

void follow_point_ranges(App& app, Pane& pane)
{
    const DocBuffer* const buffer = find_buf(app, pane.buffer);
    if (!buffer || pane.point_edits == buffer->edits)
        return;
    // Noted before the checks below, so that each edit is handled once even if there is nothing to
    // follow.
    pane.point_edits = buffer->edits;
    if (pane.locator_buf != pane.buffer || pane.view_doc_buf == pane.buffer) {
        pane.point_quotes = {};
        return;
    }
    const Document& doc = buffer->doc;
    std::optional<Selection> passage;
    if (const std::optional<TextQuote> quote = lone_text_quote(pane.locator)) {
        // The quote is searched with the state kept in the pane, which resolve_for_view() set up
        // when it first found the passage.
        passage = pane.point_quotes.find(doc, std::span(&*quote, 1)).front();
    } else {
        // What no longer resolves is left out of the marks alone, silently: the next edit or an undo may
        // bring it back, and the locator keeps it for them.
        Locator locator = pane.locator;
        std::string missing;
        passage = resolve_locator(doc, locator, missing, &pane.anchors, &pane.lines).selection;
    }
    pane.point_ranges.clear();
    if (passage)
        pane.point_ranges.push_back(*passage);
}

}  // namespace quorvel::app
