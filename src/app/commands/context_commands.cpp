/*
 * Carries out the commands of the context menu and of the download question, and passes several
 * panel actions on to their own modules. What a menu was opened on is kept in
 * `app.context_target`, so the block and PDF commands read it from there and check that it still
 * holds. The download question keeps its address in the App until one of the three answers takes
 * it.
 */
#include <cstddef>
#include <filesystem>
#include <utility>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/downloads/download_folder_choice.h"
#include "app/downloads/downloads_window.h"
#include "app/downloads/start_download.h"
#include "app/history/history_panel_view.h"
#include "app/hypertext/author_marks.h"
#include "app/hypertext/view_address.h"
#include "app/media/marks_and_sections.h"
#include "app/navigation/open_in_tab.h"
#include "app/prompts/file_dialog.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_page_tracking.h"
#include "app/views/view_slots.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel::app {
namespace {

void copy_image(App& app, const std::string& address)
{
    const std::string error = app.images.copy_to_clipboard(address);
    // The copy answers with an error text that is empty on success, so the first nonempty of the
    // two is the right message.
    flash_status(app, first_nonempty({error, "Copied image"}));
}

void copy_block_address(App& app, const std::string& argument)
{
    const ContextTarget& target = app.context_target;
    const auto index = parse_digits<std::size_t>(argument);
    // The argument is a position in the list of blocks noted for the menu: "2" needs at least
    // three entries. The slot has to be checked before it indexes `app.panes`.
    if (!index || *index >= target.cut_blocks.size() || !is_view_slot(target.cut_view))
        return;
    Pane& pane = app.panes[target.cut_view];
    // The view may have turned to another buffer since the blocks were noted, and then their ids
    // would mean nothing in it.
    if (pane.buffer == target.cut_buffer)
        copy_address(app, block_address(app, pane, target.cut_blocks[*index]));
}

void ask_where_to_save_pdf(App& app)
{
    const ContextTarget& target = app.context_target;
    if (target.pdf_path.empty())
        return;
    // Only the last part of the title is kept, so a title with slashes cannot lead out of the
    // downloads folder: "reports/plan.pdf" suggests "plan.pdf". A title without the ending, such
    // as "Annual report", suggests "document.pdf".
    std::string name = std::filesystem::path(target.pdf_title).filename().string();
    if (!ends_with_ci(name, ".pdf"))
        name = "document.pdf";
    open_file_dialog(app, PromptKind::SavePdfAs, (std::filesystem::path(downloads_dir()) / name).string(),
                     target.pdf_path);
}

/// Ends the question whether to download, and answers the address that it was about.
std::string take_pending_download(DownloadsState& downloads)
{
    downloads.download_prompt = false;
    // Emptying the address while reading it means that a second answer to the same question finds
    // nothing to download.
    return std::exchange(downloads.download_prompt_address, {});
}

void confirm_download(App& app, bool ask_for_folder)
{
    const std::string address = take_pending_download(app);
    if (address.empty())
        return;
    if (ask_for_folder)
        pick_download_folder(app, address);
    else
        begin_download(app, address);
}

}  // namespace

bool run_context_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    // An empty argument does nothing here and in the next three cases, yet the command still
    // counts as handled, so no other family is asked.
    case CopyImage:
        if (!argument.empty())
            copy_image(app, argument);
        break;
    case OpenImageInTab:
        if (!argument.empty())
            open_image_in_tab(app, app.focus, argument);
        break;
    case CopyAddress:
        if (!argument.empty())
            copy_address(app, argument);
        break;
    case DownloadLink:
        if (!argument.empty())
            start_download(app, argument);
        break;
    case CopyBlockAddress: copy_block_address(app, argument); break;
    case SavePDF: ask_where_to_save_pdf(app); break;
    case BeginDownload: confirm_download(app, false); break;
    // Where no folder dialog is available this becomes an ordinary download instead of failing.
    case PickDownloadFolder: confirm_download(app, download_folder_dialog_available()); break;
    case CancelDownload:
        // The address is taken only to clear it.
        take_pending_download(app);
        flash_status(app, "Download cancelled");
        break;
    case HighlightByAuthor: context_author_action(app, argument); break;
    case DownloadAction: download_action(app, argument); break;
    case HistoryAction: history_action(app, argument); break;
    case SpeechAction: speech_action(app, argument); break;
    case MediaAction: media_action(app, argument); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
