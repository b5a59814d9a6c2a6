/*
 * Keeps the download list in order and settles what is new in it. Atomic exchanges on the flags
 * let each record count as new only once.
 */
#include "store/download_progress.h"

#include <cstddef>

#include "store/download_history_file.h"

namespace quorvel {

namespace {

constexpr std::size_t kMaxDownloads = 200;

/// Marks the finished records as saved, and answers whether one was not yet.
bool claim_finished(const DownloadList& downloads)
{
    bool any_new = false;
    // Runs through the whole list without stopping at the first find, since every finished record
    // must be marked.
    for (const auto& download : downloads)
        if (download->state == DownloadState::Finished && !download->saved.exchange(true))
            any_new = true;
    return any_new;
}

void drop_oldest_ended(DownloadList& downloads)
{
    // Downloads still running are passed over, so 203 entries of which two have ended shrink only
    // to 201.
    for (auto oldest = downloads.begin(); downloads.size() > kMaxDownloads && oldest != downloads.end();)
        oldest = download_ended((*oldest)->state) ? downloads.erase(oldest) : oldest + 1;
}

}  // namespace

void settle_pending_download(DownloadProgress& download)
{
    DownloadState expected = DownloadState::Pending;
    // Changes the state only if it is still pending, so one set meanwhile by another thread stays.
    download.state.compare_exchange_strong(expected, DownloadState::NotDownload);
}

bool notice_downloads(const DownloadList& downloads)
{
    bool any_new = false;
    for (const auto& download : downloads)
        if (download_shown(download->state) && !download->noticed.exchange(true))
            any_new = true;
    return any_new;
}

void tidy_downloads(DownloadList& downloads)
{
    std::erase_if(downloads,
                  [](const auto& download) { return download->state == DownloadState::NotDownload; });
    if (claim_finished(downloads))
        save_download_history(downloads);
    drop_oldest_ended(downloads);
}

}  // namespace quorvel
