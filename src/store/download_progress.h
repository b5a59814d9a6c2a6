#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {

enum class DownloadState : std::uint8_t {
    Pending,      ///< The fetch runs and has not become a download.
    NotDownload,  ///< The fetch ended without saving a file.
    Running,
    Finished,
    Failed,
    Cancelled,
};

/// Whether the Downloads window lists a record in this state.
constexpr bool download_shown(DownloadState state)
{
    return state != DownloadState::Pending && state != DownloadState::NotDownload;
}

constexpr bool download_ended(DownloadState state)
{
    return download_shown(state) && state != DownloadState::Running;
}

/// One fetch that may end as a saved file, shared between its worker and the main thread. The worker writes
/// a plain field once, before the state or the completion that tells the main thread to read it.
struct DownloadProgress {
    std::atomic<DownloadState> state = DownloadState::Pending;
    std::atomic<std::uint64_t> received = 0;
    std::atomic<std::int64_t> total = -1;  ///< The expected size; unknown unless it is positive.
    std::atomic<bool> cancel = false;      ///< The main thread asks the transfer to stop.
    std::atomic<bool> noticed = false;     ///< The main thread has seen it as a download.
    std::atomic<bool> saved = false;       ///< It is in the download history.
    std::string address;
    std::string name;             ///< The file name that the response proposes; set before `Running`.
    std::string media_type;       ///< Set before `Running`.
    std::string path;             ///< Of the saved file; set before `Finished`.
    std::string file_name;        ///< The name it was saved under; set before `Finished`.
    std::string error;            ///< Set before `Failed`.
    std::string folder;           ///< Empty for the Downloads folder.
    bool offer_download = false;  ///< The page turned out to be a file that the person should be offered.
    bool play_media = false;      ///< The page turned out to be media for the player.
};

/// The records, oldest first. The list itself belongs to the main thread.
using DownloadList = std::vector<std::shared_ptr<DownloadProgress>>;

/// Makes a record that is still `Pending` a `NotDownload`. For either thread, when the fetch has ended.
void settle_pending_download(DownloadProgress& download);

/// Marks the shown records as noticed, and answers whether one was new: the Downloads window then opens.
bool notice_downloads(const DownloadList& downloads);

/// Drops what was no download, writes the history when one has newly finished, and then drops the oldest
/// ended records while there are more than 200.
void tidy_downloads(DownloadList& downloads);

}  // namespace quorvel
