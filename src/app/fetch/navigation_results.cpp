/*
 * Turns a finished navigation into what its view shows: `finish_navigate` tests the job's record
 * in a fixed order and hands it to one path, for media, a download, an input request, a failure or
 * a page. The paths share an `Outcome`, which only refers to the job and its record. The view's
 * `NavHistory` holds a pending link, visit and position for the navigation; paths that open no
 * page must clear these, or they would be left for the next one. Pages, including those a server
 * sent with an error, go through `show_page`.
 */
#include "app/fetch/navigation_results.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "app/discovery/sitemap_panel.h"
#include "app/downloads/start_download.h"
#include "app/drawing/status_line.h"
#include "app/fetch/error_pages.h"
#include "app/fetch/fetch_internal.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/history/nav_history.h"
#include "app/history/visit_recording.h"
#include "app/hypertext/apply_locator.h"
#include "app/hypertext/view_address.h"
#include "app/library/drafts.h"
#include "app/media/open_media_address.h"
#include "app/navigation/show_document.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "audio/audio_tags_and_names.h"
#include "document/gallery_items.h"
#include "document/links.h"
#include "foundation/civil_time.h"
#include "foundation/http_url.h"
#include "foundation/text.h"
#include "markup/markup.h"
#include "services/reference/archive_addresses.h"
#include "services/smallnet/smallnet_address.h"
#include "store/url_cache.h"

namespace quorvel::app {

namespace {

constexpr std::string_view kArchiveHost = "web.archive.org";

/// The parts of a fetch's record that every path reads.
struct Outcome {
    // References only, so an `Outcome` must not outlive the job it was made from.
    const FetchJob& job;
    FetchShared& shared;
    int view;

    std::string_view label() const { return shared.client; }

    /// The error after the name of what served the page; the bare error where nothing did, as with the
    /// transport that the program ships, which gives no name.
    std::string labelled(std::string_view error) const
    {
        return label().empty() ? std::string(error) : concat({label(), ": ", error});
    }
    // Falls back to the address that was asked for when nothing reported a final one.
    const std::string& final_address() const
    {
        return shared.final_address.empty() ? job.address : shared.final_address;
    }
};

// Puts a backslash before characters that have a meaning in markup, so "a_b" becomes "a\_b" and a
// title cannot start emphasis or a link when it is parsed.
std::string escaped_title(std::string_view title)
{
    std::string text;
    for (const char c : title) {
        if (std::string_view("*<>[]\\_`").find(c) != std::string_view::npos)
            text += '\\';
        text += c;
    }
    return text;
}

void play_media(App& app, const Outcome& result)
{
    NavHistory& history = view_nav(app, result.view);
    // Link and visit are moved out before playing starts, so the history is clean whether or not
    // playing succeeds, and the local copies still serve to record the visit.
    const NavLink link = std::exchange(history.link, {});
    const VisitContext visit = std::exchange(history.visit, {});
    history.pending = -1;

    const std::string media = result.final_address();
    const DownloadProgress& progress = *result.shared.progress;
    if (play_audio(app, media, progress.media_type, progress.name))
        record_media_visit(app, result.view, media, visit.kind, visit.resume_visit, link, visit.resume);

    // Media needs no page of its own, so a view that shows a real document keeps it. Only a
    // placeholder is replaced, by a short page that names what plays.
    const DocBuffer* shown = find_buf(app, view_pane(app, result.view).buffer);
    if (!shown || !shown->placeholder)
        return;
    // The player's title counts only while the player is at this very address; otherwise the name
    // is derived from the address.
    const bool known = app.audio.address == media && !app.audio.title.empty();
    const std::string title = escaped_title(known ? app.audio.title : audio_name_of(media));
    Document page = parse_markup(concat({"# ", title, "\n\nPlays in the Media panel.\n"}));
    // The address is appended as a code span instead of being put into the markup above, so it
    // needs no escaping.
    page.append_text(page.create(NodeKind::Paragraph, page.get(page.root).children.front()), media,
                     InlineKind::Code);
    show_doc_in_pane(app, result.view, std::move(page), media);
}

void offer_download(App& app, const Outcome& result)
{
    drop_pending_navigation(app, result.view);
    const std::string offered = result.final_address();
    start_download(app, offered);
    const std::string& name = result.shared.progress->name;
    // Without a name in the response the message shows the address instead.
    flash_status(app, "Download available: " + (name.empty() ? offered : name));
}

void ask_for_input(App& app, const Outcome& result)
{
    drop_pending_navigation(app, result.view);
    const FetchShared& shared = result.shared;
    std::string text = shared.final_address;
    if (!text.ends_with('?'))
        text += '?';
    focus_view(app, result.view);
    open_prompt(app, PromptKind::Url, std::move(text));
    app.prompt.secret = shared.input_kind == kSensitiveInput;
    app.prompt.asked = (app.prompt.secret ? "Sensitive input: " : "Input: ") + shared.input_prompt;
    flash_status(app, app.prompt.asked);
}

void show_failure(App& app, const Outcome& result)
{
    drop_pending_navigation(app, result.view);
    const FetchShared& shared = result.shared;
    const std::string_view failed = result.label().empty() ? "Loading" : result.label();
    // The message and the log line come before the question about the buffer, so the failure is
    // reported even if the view's present content is kept.
    flash_status(app, concat({failed, " failed: ", shared.error}));
    std::fputs(concat({result.labelled(shared.error), "\n"}).c_str(), stderr);
    // A refusal leaves the view as it was and adds no history entry; the pending navigation is
    // gone by then in either case.
    if (!stash_or_confirm(app, view_pane(app, result.view).buffer, Discarding::Replacing))
        return;
    show_doc_in_pane(app, result.view, load_error_doc(result.job), result.job.address);
    // Pushed after the error page is shown, since `pane_address` reads the pane as it is now.
    if (result.job.record_history)
        push_nav_history(app, result.view, pane_address(app, view_pane(app, result.view)));
}

InlineSpan link_run(std::string_view text, std::string_view target)
{
    return {.kind = InlineKind::Link,
            .text = std::string(text),
            .attributes = SpanAttributes{.href = SharedString(target)}};
}

// True for 404, 410 and everything from 500 up. A 403 or 429 gives false, as it does not say that
// the page is gone or the server broken.
bool archive_may_help(int status)
{
    return status == 404 || status == 410 || status > 499;
}

NodeId front_block(Document& doc, NodeKind kind, std::size_t place)
{
    // A new block is created under the root and has to be detached before it can be inserted at
    // the wanted place.
    const NodeId block = doc.create(kind, doc.root);
    doc.detach(block);
    doc.insert_child(doc.root, place, block);
    return block;
}

void add_ways_around(Document& doc, const FetchShared& shared, const std::string& address)
{
    // Place 1 is right below the notice that `add_error_notice` has already put at place 0, so
    // this must run after it.
    const NodeId list = front_block(doc, NodeKind::List, 1);
    // Each call adds a list item with its paragraph, so it is called only once there is something
    // to write; calling it earlier would leave an empty bullet.
    const auto item = [&] { return doc.create(NodeKind::Paragraph, doc.create(NodeKind::ListItem, list)); };
    doc.append_text(item(), concat({"Blocked by the ", shared.bot_check,
                                    " bot check, which only lets full browsers through."}));
    if (!shared.open_access_copy.empty()) {
        const NodeId copy = item();
        doc.append_span(copy, link_run("Read the open-access copy", shared.open_access_copy));
        doc.append_text(copy, " (found by OpenAlex)");
    }
    if (const std::string archive = wayback_lookup_ref(address); !archive.empty())
        doc.append_span(item(), link_run(concat({"Look for a copy at ", kArchiveHost}), archive));
    if (const std::string headless = headless_ref(address); !headless.empty()) {
        const NodeId way = item();
        // Without a browser to run, the item stays but gives installation advice in place of a
        // link.
        if (!find_headless_browser().empty()) {
            doc.append_span(way, link_run("Load it with a headless browser", headless));
            doc.append_text(way, " (Chromium in the background; gets past some checks)");
        } else {
            doc.append_text(way, "Install Chromium to try loading it with a headless browser (on NixOS: "
                                 "nixpkgs#chromium)");
        }
    }
    if (parse_http_url(address))
        doc.append_span(item(), link_run("Open it in your web browser", concat({"external:", address})));
}

/// Puts a notice above the page that the server sent with its error.
void add_error_notice(Document& doc, const FetchShared& shared, const std::string& address)
{
    // A document without a root has nowhere to hang the notice, and is shown as it is.
    if (!doc.has(doc.root))
        return;
    const NodeId text = front_block(doc, NodeKind::Quote, 0);
    doc.append_text(text, shared.error, InlineKind::Strong);
    doc.append_text(
        text, concat({" — ", address, " could not be loaded; this is the page the server sent instead."}));
    // After a bot check the link to the archive belongs to the list that `add_ways_around` builds,
    // so it is left out here to avoid offering it twice.
    if (const std::string archive = wayback_lookup_ref(address);
        !archive.empty() && shared.bot_check.empty() && archive_may_help(shared.status)) {
        doc.append_text(text, "  ");
        doc.append_span(text, link_run(concat({"Look for an old version at ", kArchiveHost}), archive));
    }
    if (!shared.bot_check.empty())
        add_ways_around(doc, shared, address);
}

void jump_to_fragment(App& app, int view, const std::string& address)
{
    const std::size_t hash = address.find('#');
    // An address that ends in a bare "#" names no place and is treated like one without a
    // fragment.
    if (hash == std::string::npos || hash + 1 >= address.size())
        return;
    Pane& pane = view_pane(app, view);
    // The "#" is passed along: for "page#notes" the target is "#notes".
    const std::optional<Caret> place =
        jump_to_href(doc_of(app, pane), std::string_view(address).substr(hash), &pane.anchors);
    // A fragment that the page does not have leaves caret and scroll position alone.
    if (!place)
        return;
    // The folds around the target are opened before scrolling, because the caret may be inside a
    // closed one. Setting both ends of the selection to the same place leaves a bare caret.
    expand_ancestors_for_node(app, place->node);
    pane.sel = {*place, *place};
    scroll_caret_into_view(app, pane);
}

void apply_job_locator(App& app, const Outcome& result)
{
    // A copy, because the job is constant here and the locator may be filled in and then moved
    // away.
    Locator locator = result.job.locator;
    const bool placed = !locator.cuts.empty() || locator.point;
    // An image opened without a place of its own is shown as the first item of its gallery. A
    // status other than 0 rules this out, so an image sent with an error stays below its notice.
    if (result.shared.status == 0 && !placed && content_type_is_image(result.shared.observation.content_type))
        locator.cuts = {{SelectorKind::Gallery, {}}, {SelectorKind::Item, gallery_item_value(0)}};
    if (!locator.cuts.empty() || locator.point)
        apply_locator(app, result.view, std::move(locator));
}

void note_history(App& app, const Outcome& result)
{
    const int view = result.view;
    NavHistory& history = view_nav(app, view);
    if (result.job.record_history) {
        push_nav_history(app, view, pane_address(app, view_pane(app, view)));
    } else if (history.visit.kind == VisitKind::Reload) {
        // The kind is cleared before the visit is recorded, so this reload is not counted again by
        // a later navigation in the view.
        history.visit.kind.reset();
        record_reload_visit(app, view);
    }
    // Comes after the push, so that a new navigation already has its own entry.
    note_entry_snapshot(app, view);
}

// The first case that fits wins: a stored copy is named as such before anything else, and the note
// about a missing snapshot appears only without an error status, since the error matters more.
// `snapshot_time` is in milliseconds and is divided for the formatter, just as 2500 ticks read
// "(2.5 s)".
std::string outcome_message(const Outcome& result, const PageObservation& seen, std::string_view shown_at)
{
    const FetchShared& shared = result.shared;
    const std::string elapsed =
        fmt::format("  ({:.1f} s)", (now_ticks() - result.job.started_ticks) / 1000.0);
    if (shared.snapshot_time != 0)
        return concat({"As seen ", format_local_time(shared.snapshot_time / 1000, "%Y-%m-%d %H:%M"), ": ",
                       shown_at, "  (Reload shows the page now)"});
    if (shared.snapshot_missing && shared.status == 0)
        return concat({"Snapshot no longer kept, loaded the page now: ", shown_at, elapsed});
    if (shared.status != 0)
        return result.labelled(shared.error);
    if (!seen.new_items.empty())
        return concat({"Opened ", shown_at, elapsed, "  ·  ", freshness_label(seen)});
    return concat({"Opened ", shown_at, elapsed});
}

void show_page(App& app, const Outcome& result, const std::string& shown_at)
{
    FetchShared& shared = result.shared;
    const int view = result.view;
    const PageObservation seen = shared.observation;
    show_doc_in_pane(app, view, std::move(*shared.document), shown_at, shared.body, shared.content_file,
                     seen);
    // Moving out of the optional leaves it engaged around an emptied document; the reset makes the
    // record say that there is none.
    shared.document.reset();
    // After a redirect the address that was asked for is noted as seen too. The document is read
    // from the pane, as the record no longer has it.
    if (result.job.address != shown_at)
        note_page_seen(app, result.job.address, doc_of(app, view_pane(app, view)));
    // The fragment comes from the requested address, since the final one may lack it. The locator
    // is applied afterwards, so it decides the place when both are given.
    jump_to_fragment(app, view, result.job.address);
    apply_job_locator(app, result);
    if (is_gemini_url(shown_at))
        app.link_base = shown_at;
    // Runs once the view is placed, so that the address it pushes describes the pane after the
    // jumps.
    note_history(app, result);
    flash_status(app, outcome_message(result, seen, shown_at));
}

}  // namespace

// Resets link, visit and pending position together. It is called on the paths for offers,
// downloads, input requests and failures; `play_media` clears the same three itself because it
// still needs two of them.
void drop_pending_navigation(App& app, int view)
{
    NavHistory& history = view_nav(app, view);
    history.link = {};
    history.visit = {};
    history.pending = -1;
}

// The order of the tests matters: media and offered downloads carry a progress record too, so they
// are taken out before its state is read, and the document is looked at only when none of the
// earlier cases applies.
void finish_navigate(App& app, const FetchJob& job)
{
    // A job that is no longer aimed at a valid view has nowhere to show its result and is dropped
    // without a message.
    if (!is_view_slot(job.view))
        return;
    const Outcome result{job, *job.shared, job.view};
    FetchShared& shared = *job.shared;
    const DownloadProgress* const progress = shared.progress.get();
    if (progress && progress->play_media)
        return play_media(app, result);
    if (progress && progress->offer_download)
        return offer_download(app, result);
    if (progress && progress->state != DownloadState::NotDownload) {
        drop_pending_navigation(app, job.view);
        app.tool(WindowKind::Downloads).open = true;
        return flash_status(app, "Download: " + progress->name);
    }
    if (shared.input_kind != 0)
        return ask_for_input(app, result);
    if (!shared.document)
        return show_failure(app, result);
    if (shared.status != 0) {
        // The page came with an error status. It appears under the address that was asked for, and
        // it is not put in the page cache.
        add_error_notice(*shared.document, shared, job.address);
        return show_page(app, result, job.address);
    }
    // A stored copy stays out of the cache, where it could later pass for the live page. Caching
    // has to come before `show_page`, which moves the document out of the record.
    if (shared.snapshot_time == 0)
        cache_page(app, job);
    show_page(app, result, shared.final_address);
}

}  // namespace quorvel::app
