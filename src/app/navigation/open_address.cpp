/*
 * Turns an address into a shown page, a started fetch or a playing medium. navigate_pane takes the
 * waiting visit context, gives media to the player, and passes the rest to open_locator, which
 * splits off a place within the page, or straight to open_page. There PageOpener picks a loader by
 * the form of the address. open_at joins the two: it opens the page unrecorded, then applies the
 * place, or leaves it with the fetch job. For a recorded navigation, begin_navigation must run
 * while the old page is still shown, and the history entry is pushed after the new one is.
 */
#include "app/navigation/open_address.h"

#include <utility>

#include "app/about/about_page.h"
#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/history/nav_history.h"
#include "app/history/visit_recording.h"
#include "app/hypertext/apply_locator.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/view_address.h"
#include "app/library/drafts.h"
#include "app/library/stored_documents.h"
#include "app/media/open_media_address.h"
#include "app/navigation/local_pages.h"
#include "app/navigation/notice_pages.h"
#include "app/navigation/show_document.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/start_paths.h"
#include "app/shell/status_message.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "audio/media_addresses.h"
#include "document/gallery_items.h"
#include "editing/caret_motion.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "hypertext/page_address.h"
#include "import/fixed_layout.h"
#include "import/pandoc.h"
#include "services/hosts/mega_refs.h"
#include "services/remote_addresses.h"
#include "services/remote_fetch_support.h"
#include "services/smallnet/smallnet_address.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

/// Opens one page, without cuts or point, in one view.
class PageOpener {
public:
    PageOpener(App& app, int view, bool record) : app_(app), view_(view), record_(record) {}

    // The first form that matches wins, so the exact in-app addresses and the stored forms are
    // tested before the general ones, and whatever matches nothing is taken for a local path. True
    // may also mean that a fetch has only begun.
    bool open(const std::string& address)
    {
        if (address == kDraftsAddress)
            return build(open_drafts_page, address);
        if (address == kDocumentsAddress)
            return may_leave() && build(open_stored_documents_page, address);
        if (address == kAboutAddress)
            return build(open_about_page, address);
        if (is_stored_document_address(address))
            return open_stored_document(app_, view_, address) && arrive(address);
        if (is_stored_original_address(address))
            return open_stored_original(app_, view_, address) && arrive(address);
        if (is_stored_revision_address(address))
            return may_leave() && open_revision(address);
        // The address of the copy goes through the same tests from the top, since it may be of
        // another form.
        if (const std::string copy = stored_copy_address(address); !copy.empty())
            return open(copy);
        if (address.starts_with(kDraftScheme))
            return open_draft(app_, view_, address) && arrive(address);
        // An image under the data scheme is kept out of here, so that it can reach open_local,
        // which handles that scheme.
        if (opens_as_image(address) && !address.starts_with(kDataScheme))
            return may_leave() && show(image_url_document(address), address);
        if (is_in_app_remote_url(address) || is_web_url(address))
            return open_remote(address);
        return open_local(address);
    }

private:
    Pane& pane() { return view_pane(app_, view_); }

    // Comes before the shown buffer is replaced; on false the opening ends with the old page still
    // in place.
    bool may_leave() { return stash_or_confirm(app_, pane().buffer, Discarding::Replacing); }

    // The last step of an opening that has succeeded. It answers true so that a loader can end
    // with it in one expression.
    bool arrive(const std::string& address)
    {
        if (record_)
            push_nav_history(app_, view_, address);
        return true;
    }

    bool show(Document doc, const std::string& address)
    {
        show_doc_in_pane(app_, view_, std::move(doc), address);
        return arrive(address);
    }

    // The builders act on the focused view, so the focus is borrowed for the length of this call,
    // whichever view was asked for.
    bool build(void (*show_in_focused_view)(App&), const std::string& address)
    {
        const BorrowedFocus focus(app_, view_);
        show_in_focused_view(app_);
        return arrive(address);
    }

    // Answers true although no page is there yet. The record flag travels with the job, so no
    // history is pushed here.
    bool fetch(const std::string& address)
    {
        start_fetch(app_, FetchPurpose::Navigate, view_, address, record_);
        return true;
    }

    bool refuse(std::string_view reason)
    {
        flash_status(app_, reason);
        return false;
    }

    bool open_revision(const std::string& address)
    {
        std::optional<Document> revision = load_stored_revision_ref(address);
        return revision ? show(std::move(*revision), address) : refuse("Revision unavailable");
    }

    bool open_remote(const std::string& address)
    {
        // Without support for the address, a Gemini page may still be replaced by an installed
        // sample. The reason is then flashed after the "Opened" message of open_installed. If a
        // sample was found but the user would not leave the page, no reason is given, as nothing
        // was opened.
        if (std::string reason; !remote_fetch_supported(address, &reason)) {
            const std::string sample = is_gemini_url(address) ? find_data_address("gemini-sample.gmi") : "";
            const bool opened = !sample.empty() && open_installed(sample);
            if (opened || sample.empty())
                flash_status(app_, reason);
            return opened;
        }
        if (!may_leave())
            return false;
        const CachedPage* const cached = find_cached_page(app_, address);
        if (!cached)
            return fetch(address);

        // From here on the page goes by the address kept with the cached copy, which can differ
        // from the one asked for; the history gets this one too.
        const std::string page = cached->final_address;
        show_doc_in_pane(app_, view_, cached->document, page, cached->body, cached->content_file,
                         cached->observation);
        if (is_gemini_url(page))
            app_.link_base = page;
        flash_status(app_, "Opened " + page);
        return arrive(page);
    }

    // A path that is missing is tried once more as the name of an installed file, unless it
    // already has the data scheme. Failing that, a notice is shown under the address asked for.
    // This counts as opened, so the address still enters the history.
    bool open_local(const std::string& address)
    {
        const bool installed = address.starts_with(kDataScheme);
        const std::optional<std::string> problem = why_missing(address);
        if (!problem)
            return installed ? open_installed(address) : open_file(folder_form(address));
        if (const std::string example = installed ? "" : find_data_address(address); !example.empty())
            return open_installed(example);

        flash_status(app_, concat({*problem, ": ", address}));
        if (!may_leave())
            return false;
        show(could_not_open_page(address, *problem), address);
        // Must follow show, because forget_page_state clears the flag. widen_if_shown and open_at
        // tell a notice from a real page by it.
        buf(app_, pane().buffer).read_only = true;
        return true;
    }

    /// Widens the view to the whole page if it shows that page, and not a notice in its place.
    bool widen_if_shown(const std::string& page)
    {
        // A notice has the path of the page it stands for, so the path alone is not enough.
        // Turning read-only buffers away here lets a second try load a file that has appeared
        // since.
        if (!same_page(page, path_of(app_, pane())) || buf(app_, pane().buffer).read_only)
            return false;
        apply_locator(app_, view_, {});
        return true;
    }

    bool open_file(const std::string& path)
    {
        app_.link_base.clear();
        if (widen_if_shown(path))
            return arrive(pane_address(app_, pane()));
        if (!may_leave())
            return false;
        // These load through a fetch job as remote pages do, so the view still shows the old page
        // on return.
        if (is_fixed_layout_path(path))
            return fetch(path);
        std::string error;
        const std::string file = resolve_open_path(path, &error);
        if (file.empty())
            return refuse(import_failure_message(path, error));
        // The buffer keeps the path asked for as its address, while the content is read from the
        // resolved file, which may be a different one.
        show_doc_in_pane(app_, view_, load_doc(app_, file), path, {}, file);
        flash_status(app_, (is_pandoc_path(path) ? "Imported " : "Opened ") + path);
        return arrive(pane_address(app_, pane()));
    }

    bool open_installed(const std::string& address)
    {
        // The length of the scheme is cut off unchecked, so the address must begin with
        // kDataScheme.
        std::string page = data_address(address.substr(kDataScheme.size()));
        // An installed folder gets a closing slash, so that "guide" and "guide/" are shown and
        // recorded under one address. The bare scheme is left as it is.
        if (directory_exists(data_address_path(address)) && page != kDataScheme && !page.ends_with('/'))
            page += '/';
        app_.link_base.clear();
        if (!widen_if_shown(page)) {
            if (!may_leave())
                return false;
            show_doc_in_pane(app_, view_, load_doc(app_, page), page);
        }
        flash_status(app_, "Opened " + page);
        return arrive(pane_address(app_, pane()));
    }

    App& app_;
    int view_;
    bool record_;
};

bool open_page(App& app, int view, const std::string& address, bool record)
{
    return PageOpener(app, view, record).open(address);
}

bool has_parts(const Locator& locator)
{
    return !locator.cuts.empty() || locator.point;
}

/// The address to give the player, or empty for one that is not to be played.
std::string media_address_of(std::string_view address)
{
    const MediaAddress media = split_media_address(address);
    // A playable address that also names cuts or a point is left to be opened as a page.
    if (!is_playable_url(media.base) || has_parts(parse_locator(media.base)))
        return {};
    // An end counts only together with a start: start and end give a range, a start alone gives a
    // time, and an end alone gives the bare base.
    if (!media.start)
        return media.base;
    return media.end ? media_range_address(media.base, *media.start, *media.end)
                     : media_time_address(media.base, *media.start);
}

/// The addresses of the database hold bytes that mean something else in a locator.
bool takes_no_locator(std::string_view address)
{
    return address.starts_with(kDraftScheme) || address == kDocumentsAddress ||
           is_stored_document_address(address) || is_stored_original_address(address) ||
           is_stored_revision_address(address);
}

/// Remembers the place being left, and what the next history entry is to say of how it was reached.
void begin_navigation(App& app, int view, NavLink link, const VisitContext& visit)
{
    // Both this and link.from read the page in view, so they must come before it is replaced.
    remember_left_place(app, view);
    if (!link.target.empty())
        link.from = pane_address(app, view_pane(app, view));
    NavHistory& history = view_nav(app, view);
    // A value of -1 means that no step through the history is under way, which is how hand_over
    // and history_so_far tell the cases apart.
    history.pending = -1;
    history.link = std::move(link);
    history.visit = visit;
}

bool go_within_page(App& app, int view, Locator locator, bool record)
{
    apply_locator(app, view, std::move(locator));
    // The address is read after the locator is applied, so the entry names the new place and not
    // the one left.
    if (record)
        push_nav_history(app, view, pane_address(app, view_pane(app, view)));
    return true;
}

// Declared ahead because open_at_top and open_locator call each other. The recursion ends, since
// the page passed back is shorter than the address that came in.
bool open_locator(App& app, int view, const std::string& address, bool record);

/// Shows the whole page at its first line.
void show_top(App& app, int view)
{
    Pane& pane = view_pane(app, view);
    Caret start;
    move_to_document_start(doc_of(app, pane), start);
    go_to_caret(app, view, start);
    // Set after go_to_caret, so that the view ends at offset 0 whatever the caret move did to the
    // scrolling.
    pane.scroll_y = 0;
    pane.anchor.valid = false;
}

/// Opens a page at its top; with no page named, the one shown, as a link "#" means.
bool open_at_top(App& app, int view, const std::string& page, bool record)
{
    if (page.empty()) {
        apply_locator(app, view, {});
        if (record)
            push_nav_history(app, view, pane_address(app, view_pane(app, view)));
    } else if (!open_locator(app, view, page, record)) {
        return false;
    }
    // While a fetch is under way the view still shows the page being left, which must keep its
    // position.
    if (!pane_fetch(app, view))
        show_top(app, view);
    return true;
}

bool open_locator(App& app, int view, const std::string& address, bool record)
{
    // "page#" has an empty fragment, and its "#" is part of a name only where a file is named so.
    if (const std::string_view page = without_empty_fragment(address);
        page.size() < address.size() && !path_exists(address))
        return open_at_top(app, view, std::string(page), record);

    Locator locator = parse_locator(address);
    // A file URL becomes a plain path first, since the comparison with the path of the pane below
    // needs that form.
    if (locator.page.starts_with("file:")) {
        std::string path = file_url_path(locator.page);
        if (path.empty()) {
            flash_status(app, "Not a local file URL: " + locator.page);
            return false;
        }
        locator.page = std::move(path);
    } else if (has_parts(locator) && path_exists(address)) {
        // A file that bears the whole address as its name wins over the split: if a file "a#b"
        // exists, it is opened, and not the place "b" in "a".
        return open_page(app, view, address, record);
    }
    // A bare image is opened at its first gallery item. This comes after the test above, which
    // would otherwise take every image for an address with parts.
    if (!has_parts(locator) && opens_as_image(locator.page))
        locator.cuts = {{SelectorKind::Gallery}, {SelectorKind::Item, gallery_item_value(0)}};

    Pane& pane = view_pane(app, view);
    const bool shown = !locator.page.empty() && same_page(locator.page, path_of(app, pane));
    // The page in view is not loaded again to reach a place in it. With no place named, it also
    // stays if the view's address shows it at some place: asking for "a.md" while "a.md#x" is
    // shown only widens the view.
    if (shown && (has_parts(locator) || page_address(locator.page) != pane_address(app, pane)))
        return go_within_page(app, view, std::move(locator), record);
    return has_parts(locator) ? open_at(app, view, std::move(locator), record)
                              : open_page(app, view, locator.page, record);
}

}  // namespace

bool navigate_to_url(App& app, std::string address, bool record, NavLink link)
{
    return navigate_pane(app, app.focus, address, record, std::move(link));
}

bool navigate_pane(App& app, int view, const std::string& address, bool record, NavLink link)
{
    // Taken before the first return, so that a context meant for this navigation cannot pass to
    // the next one.
    const VisitContext visit = std::exchange(app.next_visit, {});
    std::string target(trimmed_right(address));
    if (target.empty())
        return false;
    // Done ahead of the media and locator tests, so that they see the native form.
    if (std::string native = mega_ref_from_web_url(target); !native.empty())
        target = std::move(native);

    // Playing leaves the page in the view, so begin_navigation is skipped, and the visit is
    // recorded separately, only once playing has started.
    if (const std::string media = media_address_of(target); !media.empty()) {
        const bool playing = play_audio(app, media);
        if (playing && record)
            record_media_visit(app, view, media, visit.kind, visit.resume_visit, link, visit.resume);
        return playing;
    }
    // A step or a reload leaves the history's pending index and link as they were set.
    if (record)
        begin_navigation(app, view, std::move(link), visit);
    return takes_no_locator(target) ? open_page(app, view, target, record)
                                    : open_locator(app, view, target, record);
}

bool open_at(App& app, int view, Locator locator, bool record)
{
    // Opened without recording, so that one entry is pushed in the end, with the place in it.
    if (!open_page(app, view, locator.page, false))
        return false;
    for (FetchJob& job : app.fetches) {
        // A match means that the page is still on its way. The job then takes over the place and
        // the record flag held back above. Moving the locator is fine only because the loop is
        // left at once; the next comparison would read it.
        if (job.purpose == FetchPurpose::Navigate && job.view == view && job.address == locator.page) {
            job.locator = std::move(locator);
            job.record_history = record;
            return true;
        }
    }
    // What stands for a page that could not be opened holds none of its passages.
    if (buf(app, view_pane(app, view).buffer).read_only)
        return go_within_page(app, view, {}, record);
    return go_within_page(app, view, std::move(locator), record);
}

std::string home_page(App&)
{
    const std::string welcome = find_data_address("welcome.md");
    return welcome.empty() ? find_default_document() : welcome;
}

}  // namespace quorvel::app
