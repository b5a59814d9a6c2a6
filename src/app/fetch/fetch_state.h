#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/document.h"
#include "hypertext/locator.h"
#include "store/page_observation.h"
#include "store/subscriptions_file.h"

namespace quorvel {
struct DownloadProgress;
}

namespace quorvel::app {

struct FetchShared;

enum class FetchPurpose : std::uint8_t {
    Navigate,       ///< To be shown in the view that the job is aimed at.
    Preview,        ///< For the split preview or the Context panel.
    BackgroundTab,  ///< For a tab that no view needs yet.
    Subscription,   ///< To be compared with the last poll.
    Download,       ///< To be saved to a file.
};

/// A fetch under way. Dropping it does not stop its worker, which keeps its own share of `shared`.
struct FetchJob {
    std::uint64_t id = 0;
    FetchPurpose purpose = FetchPurpose::Navigate;
    int view = kNoView;
    std::string address;
    Locator locator;  ///< To apply once the page is shown.
    bool record_history = false;
    BufferId buffer = kNoBuffer;
    bool retargeted = false;  ///< A navigation that has become a background tab.
    Ticks started_ticks = 0;
    std::shared_ptr<FetchShared> shared;
};

/// A fetched page, kept for a few minutes so that opening it again needs no fetch.
struct CachedPage {
    std::string address;  ///< As it was asked for.
    std::string final_address;
    std::string content_file;
    Document document;
    std::optional<std::string> body;
    Ticks stored_at = 0;
    PageObservation observation;
};

struct FetchState {
    std::vector<FetchJob> fetches;  ///< In the order of their start.
    std::uint64_t next_fetch_id = 1;
    /// Tabs opened in the background whose fetch has not started.
    std::vector<BufferId> deferred_tab_buffers;
    /// The snapshot that the next page fetch shows instead of the live page; empty for none.
    std::string pending_snapshot_id;
    /// The next fetch carries a secret answer in its address's query, which only its own thread may see.
    bool next_fetch_secret = false;
    std::vector<CachedPage> page_cache;                        ///< Oldest first.
    std::vector<std::shared_ptr<DownloadProgress>> downloads;  ///< Oldest first.
    std::string
        next_download_folder;  ///< For the one download being started; empty for the Downloads folder.
    std::vector<Subscription> subscriptions;
    /// Seconds since 1970 before which no check that is merely due starts.
    std::int64_t next_subscription_start = 0;
};

}  // namespace quorvel::app
