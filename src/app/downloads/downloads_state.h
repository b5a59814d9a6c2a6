#pragma once

#include <memory>
#include <string>

#include "store/download_progress.h"

namespace quorvel::app {

struct DownloadsState {
    /// The person is being asked whether to download this address.
    bool download_prompt = false;
    std::string download_prompt_address;

    std::shared_ptr<DownloadProgress> download_menu_target;  ///< The one whose menu is open.
};

}  // namespace quorvel::app
