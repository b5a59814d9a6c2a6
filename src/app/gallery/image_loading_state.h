#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/shell/ids.h"
#include "foundation/transfer_meter.h"

namespace quorvel::app {

struct ImageFetchResult {
    std::string address;  ///< The source as it was queued.
    bool ok = false;
    std::string error;  ///< Empty on success.
};

/// What the main thread and the image workers share. The mutex guards every other field.
struct ImageFetchShared {
    std::mutex mutex;
    std::deque<std::string> queue;  ///< Sources waiting for a worker, front first.
    std::vector<ImageFetchResult> results;
    std::vector<std::string> were_pages;  ///< Sources that turned out to be pages.
    int running = 0;                      ///< Workers started and not yet ended.
    std::unordered_map<std::string, std::shared_ptr<TransferMeter>>
        meters;  ///< Of the sources being worked on.
};

struct ImageLoadingState {
    std::shared_ptr<ImageFetchShared> image_fetch = std::make_shared<ImageFetchShared>();
    std::vector<std::string> images_wanted;  ///< Pending pictures drawn on screen since the last poll.
    bool image_refresh_pending = false;      ///< Pictures arrived and the views wait to be laid out again.
    Ticks image_refresh_ms = 0;              ///< When they last were.
};

}  // namespace quorvel::app
