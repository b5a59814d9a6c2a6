#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/document.h"
#include "foundation/transfer_meter.h"
#include "services/smallnet/gemini_peer.h"
#include "services/smallnet/gemini_trust.h"
#include "store/download_progress.h"
#include "store/page_observation.h"

namespace quorvel::app {

/// How a Gemini server answered about client certificates.
struct CertRequest {
    int status = 0;  ///< 0 when it asked nothing; else its status, such as 60, 61 or 62.
    std::string scope;
    std::string sent_label;  ///< Of the certificate that went with the request.
};

/// The record that one fetch shares with its worker thread.
///
/// The worker, and a transport on its thread, write the fields; the main thread reads them only once it has
/// seen `done`, which the worker sets last. Only `cancel` goes the other way.
struct FetchShared {
    std::atomic<bool> done = false;
    std::atomic<bool> cancel = false;  ///< Set by the main thread when nobody wants the result any more.
    bool is_download = false;
    bool is_subscription = false;
    std::string change_token;  ///< When not empty, the one item key of a subscription check.
    bool interactive = false;  ///< A person waits for the result; read only by a transport.
    std::string snapshot_id;   ///< The stored copy to serve instead of the live page.
    bool build_document = false;
    bool no_store = false;             ///< The page is neither cached nor snapshotted.
    std::int64_t snapshot_time = 0;    ///< Of the stored copy that was served; 0 for a live page.
    bool snapshot_missing = false;     ///< A stored copy was asked for, and the live page served instead.
    std::optional<Document> document;  ///< Absent when the fetch failed.
    std::optional<std::string> body;
    std::shared_ptr<DownloadProgress> progress;  ///< For navigations, background tabs and downloads.
    TransferMeter meter;
    std::string error;  ///< Empty on success.
    int status = 0;     ///< Of the response; 0 when it had none.
    std::string bot_check;
    std::string open_access_copy;
    std::string final_address;
    std::string content_file;  ///< The local file that a transport saved the page's content in.
    PageObservation observation;
    std::string_view client;  ///< The label of what served the page; always a literal.
    int input_kind = 0;       ///< Not 0 when the server asks for input instead of sending a page.
    std::string input_prompt;
    std::optional<GeminiCertificateChange> gemini_change;  ///< Set when the certificate was refused.
    std::optional<GeminiPeer> gemini_peer;
    CertRequest cert_request;
    /// The query that answered for a secret. `finish_fetch` takes it out of the record, and empties it.
    std::string secret_query;
};

/// The kind of input request whose answer is a secret.
inline constexpr int kSensitiveInput = 11;

}  // namespace quorvel::app
