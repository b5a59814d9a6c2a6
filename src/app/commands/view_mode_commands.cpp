/*
 * Switches how the focused pane presents its page: rendered or as source, as a gallery, in reader
 * or paged mode, and with lists and stretches folded. The source forms and the gallery are part of
 * the pane's address, expressed as cuts of a Locator, so changing them is a navigation step.
 * Reader mode, paging and folds are set on the view directly, without a new address being built
 * here.
 */
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "app/commands/command_families.h"
#include "app/gallery/collection_blocks.h"
#include "app/gallery/gallery_view.h"
#include "app/history/nav_history.h"
#include "app/hypertext/apply_locator.h"
#include "app/hypertext/view_address.h"
#include "app/navigation/open_address.h"
#include "app/reading/paged_view.h"
#include "app/reading/sheet_input.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/folds.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "hypertext/locator.h"

namespace quorvel::app {
namespace {

/// Shows the page in one of its source forms, or else rendered, as a step that Back undoes.
void show_page_form(App& app, std::optional<SelectorKind> form)
{
    Pane& pane = focused_pane(app);
    // A new tab has no page yet that could be shown in another form.
    if (buf(app, pane.buffer).new_tab)
        return;
    const std::string address = pane_address(app, pane);
    // Address, selection and scroll position must be captured before apply_locator changes them,
    // and the new address is pushed only afterwards. A page without an address still changes its
    // form but leaves no history step.
    if (!address.empty())
        nav_history_capture(view_nav(app, app.focus), address, pane.sel, pane.scroll_y);

    Locator locator;
    // A locator without cuts stands for the rendered page.
    if (form)
        locator.cuts.push_back({.kind = *form});
    apply_locator(app, app.focus, std::move(locator));
    if (!address.empty())
        push_nav_history(app, app.focus, pane_address(app, pane));
}

// Cuts that put another document, made from the page, in its place. Whatever follows one in a
// locator refers to that derived document.
bool derives_document(const Selector& cut)
{
    return cut.kind == SelectorKind::SourceRaw || cut.kind == SelectorKind::SourceXml ||
           cut.kind == SelectorKind::Gallery;
}

void toggle_gallery(App& app, Pane& pane)
{
    Locator locator = parse_locator(pane_address(app, pane));
    if (locator.page.empty())
        return;
    const auto derived = std::ranges::find_if(locator.cuts, derives_document);
    // Read before the erase below, which leaves this iterator unusable.
    const bool was_gallery = derived != locator.cuts.end() && derived->kind == SelectorKind::Gallery;
    // Later cuts and the point lead to places inside the derived document and have no meaning
    // without it. Of a block, its gallery and a cut within the gallery, only the block remains.
    locator.cuts.erase(derived, locator.cuts.end());
    locator.point.reset();

    // The pane decides the direction, not the address. A gallery shown without a gallery cut in
    // its address simply goes to what is left of the locator.
    if (!pane_gallery(pane))
        locator.cuts.push_back({.kind = SelectorKind::Gallery});
    else if (was_gallery)
        locator_up(locator);  // The block whose gallery it was becomes the place to return to.
    navigate_pane(app, app.focus, format_locator(locator));
}

void toggle_reader(App& app, Pane& pane)
{
    const bool on = pane_reader(app, pane);
    // Reader mode can be turned off on any page, but turned on only where there is page chrome to
    // hide.
    if (on || pane.facts.chrome_region_count > 0)
        set_reader(app, pane, !on);
    else
        flash_status(app, "Reader mode: this page has no page chrome to hide");
}

void toggle_paged(App& app, Pane& pane)
{
    // A sheet has modes of its own: scrolling turns to single pages, and any other mode turns to
    // scrolling. Other pages use the paged setting.
    if (pane.sheet.is_sheet)
        sheet_command(app, pane,
                      pane.sheet.settings.mode == SheetMode::Scroll ? "mode:single" : "mode:scroll");
    else
        set_paged(app, pane, !pane_paged(app, pane));
}

void fold_list(App& app, std::string_view word)
{
    const NodeId item = current_list_target(app);
    if (item == kNoNode)
        return;
    if (word == "toggle")
        toggle_fold(app, app.focus, item);
    else
        set_list_folds(app, app.focus, item, word == "fold-all");
}

void fold_stretches(App& app, std::string_view word)
{
    // Only "toggle" needs a stretch to act on. The other words apply to the whole view, so they
    // work with no stretch at hand, unlike the words for lists above.
    if (word != "toggle")
        set_stretch_folds(app, app.focus, word == "summaries");
    else if (const NodeId stretch = current_stretch_target(app); stretch != kNoNode)
        toggle_fold(app, app.focus, stretch);
}

}  // namespace

bool run_view_mode_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    Pane& pane = focused_pane(app);
    switch (command) {
    case RenderedDocument: show_page_form(app, std::nullopt); break;
    case RawSource: show_page_form(app, SelectorKind::SourceRaw); break;
    case XmlSource: show_page_form(app, SelectorKind::SourceXml); break;
    case ImageGallery: toggle_gallery(app, pane); break;
    case ReaderMode: toggle_reader(app, pane); break;
    case PagedReading: toggle_paged(app, pane); break;
    case SheetCommand:
        // Ignored on a page that is not a sheet, though the command still counts as handled.
        if (pane.sheet.is_sheet)
            sheet_command(app, pane, argument);
        break;
    case CollectionCommand: collection_command(app, argument); break;
    case ToggleFold: fold_list(app, argument); break;
    case AllFullTexts: fold_stretches(app, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
