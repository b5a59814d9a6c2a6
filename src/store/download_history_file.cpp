/*
 * Keeps finished downloads in a text file, one per line: quoted path, quoted address and size in
 * bytes. Saving walks the list from its end, so the newest comes first in the file and the line
 * limit cuts off the oldest. Loading reads in that order and then turns the list round.
 */
#include "store/download_history_file.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/quoted_text.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "store/line_fields.h"

namespace quorvel {

namespace {

constexpr std::size_t kMaxLines = 100;

std::string history_path()
{
    return user_path(DirKind::State, "downloads.conf");
}

// A line break inside a path or address would clash with the one record per line, so such a
// download is left out.
bool belongs_in_history(const DownloadProgress& download)
{
    return download.state == DownloadState::Finished && !download.path.empty() &&
           !contains(download.path, '\n') && !contains(download.address, '\n');
}

/// Null for a malformed line and for a file that is gone.
std::shared_ptr<DownloadProgress> parse_download(std::string_view line)
{
    auto download = std::make_shared<DownloadProgress>();
    std::uint64_t size = 0;
    if (!read_fields(line, download->path, download->address, size) || !file_exists(download->path))
        return nullptr;
    download->state = DownloadState::Finished;
    download->received = size;
    // A plain conversion would turn a size of 2^63 or more negative.
    download->total = saturate<std::int64_t>(size);
    // With both flags set, `notice_downloads` does not report a restored entry as new, and
    // `tidy_downloads` does not rewrite the file because of it.
    download->noticed = true;
    download->saved = true;
    download->name = after_last(download->path, '/');
    download->file_name = download->name;
    return download;
}

}  // namespace

bool save_download_history(const DownloadList& downloads)
{
    if (no_save())
        return true;
    std::string text;
    std::size_t lines = 0;
    // The limit counts lines written, so downloads that are skipped use none of it up.
    for (auto newest = downloads.rbegin(); newest != downloads.rend() && lines < kMaxLines; ++newest) {
        const DownloadProgress& download = **newest;
        if (!belongs_in_history(download))
            continue;
        text += fmt::format("{} {} {}\n", backslash_quoted(download.path), backslash_quoted(download.address),
                            download.received.load());
        ++lines;
    }
    const std::string path = history_path();
    return !path.empty() && write_file_atomic(path, text);
}

DownloadList load_download_history()
{
    if (no_save())
        return {};
    const FileContents file = read_file(history_path());
    DownloadList downloads;
    for (std::string_view rest = file.bytes; !rest.empty() && downloads.size() < kMaxLines;)
        if (auto download = parse_download(take_line(rest)))
            downloads.push_back(std::move(download));
    std::ranges::reverse(downloads);
    return downloads;
}

}  // namespace quorvel
