#pragma once

#include "store/download_progress.h"

namespace quorvel {

/// Rewrites `downloads.conf` with the newest 100 finished downloads; true also when saving is off.
bool save_download_history(const DownloadList& downloads);

/// The downloads of earlier runs whose files still exist, oldest first. None when saving is off.
DownloadList load_download_history();

}  // namespace quorvel
