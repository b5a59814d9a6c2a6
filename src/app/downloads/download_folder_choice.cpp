#include "app/downloads/download_folder_choice.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <SDL3/SDL_dialog.h>

#include "app/downloads/start_download.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"

namespace quorvel::app {

namespace {

/// One answer of the folder dialog; the folder is empty when it was cancelled or failed.
struct FolderPick {
    std::string address;
    std::string folder;
};

// The dialog answers on a thread of the platform's choosing, which only queues the answer here. Never
// destroyed, since a dialog may answer while the program ends.
std::mutex& g_folder_picks_mutex = *new std::mutex;
std::vector<FolderPick>& g_folder_picks = *new std::vector<FolderPick>;

void SDLCALL folder_dialog_callback(void* user_data, const char* const* chosen, int /*filter*/)
{
    if (!user_data)
        return;
    const std::unique_ptr<std::string> address(static_cast<std::string*>(user_data));
    std::string folder = chosen && chosen[0] ? chosen[0] : "";
    const std::scoped_lock lock(g_folder_picks_mutex);
    g_folder_picks.push_back({std::move(*address), std::move(folder)});
}

}  // namespace

bool download_folder_dialog_available()
{
    return true;
}

void pick_download_folder(App& app, const std::string& address)
{
    SDL_ShowOpenFolderDialog(folder_dialog_callback, new std::string(address), app.window, nullptr, false);
}

void poll_download_folder_picks(App& app)
{
    std::vector<FolderPick> picks;
    {
        const std::scoped_lock lock(g_folder_picks_mutex);
        if (g_folder_picks.empty())
            return;
        picks.swap(g_folder_picks);
    }
    for (FolderPick& pick : picks) {
        if (pick.folder.empty())
            flash_status(app, "Download cancelled");
        else
            begin_download(app, pick.address, std::move(pick.folder));
    }
}

}  // namespace quorvel::app
