/*
 * Stands in for a network client: the constructor installs a function that answers fetches from a
 * table of pages which the test fills. The test thread and the fetch threads share one `State`,
 * guarded by its mutex. A fetch is counted, waits while the transport is held, then looks up its
 * page and fills in the `FetchShared` as a file, an input request, a document or an error.
 */
#include "fake_transport.h"

#include <utility>

#include "markup/markup.h"
#include "store/download_file_writer.h"

namespace quorvel::test {

using app::FetchShared;
using app::use_fetch_transport;

struct FakeTransport::State {
    struct Page {
        std::string bytes;
        int status = 0;
        bool file = false;
        std::string title;
        int input_kind = 0;
    };

    mutable std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::map<std::string, Page> pages;
    std::map<std::string, int> requests;

    // Runs with the mutex held by `fetch`. The outcome's fields are filled in before the state
    // turns to Finished or Failed.
    void save_file(const std::string& address, const std::string& bytes, FetchShared& shared) const
    {
        DownloadProgress& progress = *shared.progress;
        // The part after the last slash: ".../files/report.pdf" gives "report.pdf". Without a
        // slash, `rfind` gives npos, which wraps to 0 when one is added, so the whole address is
        // the name.
        progress.name = address.substr(address.rfind('/') + 1);
        progress.total = static_cast<std::int64_t>(bytes.size());
        progress.state = DownloadState::Running;
        DownloadFile file;
        std::string error;
        if (file.begin(progress.name, &error, progress.folder) && file.append(bytes, &error) &&
            file.finish(&error)) {
            progress.received = bytes.size();
            progress.path = file.path();
            progress.file_name = file.name();
            progress.state = DownloadState::Finished;
        } else {
            progress.error = error;
            progress.state = DownloadState::Failed;
        }
    }

    void fetch(const std::string& address, FetchShared& shared)
    {
        std::unique_lock lock(mutex);
        // Counted before the wait, so a held fetch already shows in `requests`.
        ++requests[address];
        // The wait gives up the mutex, so a test can add pages while fetches are held; the lookup
        // comes afterwards and finds them.
        released.wait(lock, [this] { return !held; });
        const auto found = pages.find(address);
        if (found == pages.end()) {
            shared.status = 404;
            shared.error = "HTTP 404";
            return;
        }
        const Page& page = found->second;
        if (page.file)
            return save_file(address, page.bytes, shared);
        if (page.input_kind != 0) {
            shared.input_kind = page.input_kind;
            shared.input_prompt = page.bytes;
            return;
        }
        shared.document = parse_markup(page.bytes);
        if (!page.title.empty())
            shared.document->meta.title = page.title;
        shared.body = page.bytes;
        // A page with a status other than 0 sets both a document and an error, as when a server
        // sends its own page with a 404.
        shared.status = page.status;
        if (page.status != 0)
            shared.error = "HTTP " + std::to_string(page.status);
    }
};

FakeTransport::FakeTransport() : state_(std::make_shared<State>())
{
    // The function owns a share of the state, so a worker that is still fetching when this object
    // goes away keeps a valid mutex and table.
    use_fetch_transport(
        [state = state_](const std::string& address, FetchShared& shared) { state->fetch(address, shared); });
}

FakeTransport::~FakeTransport()
{
    // Held fetches are let go first, or their workers would wait forever.
    release();
    use_fetch_transport({});
}

void FakeTransport::serve(const std::string& address, std::string markup, int status)
{
    const std::scoped_lock lock(state_->mutex);
    // Replaces the whole entry, title included, so `retitle` has to come after `serve`.
    state_->pages[address] = {std::move(markup), status, false};
}

void FakeTransport::retitle(const std::string& address, std::string title)
{
    const std::scoped_lock lock(state_->mutex);
    state_->pages[address].title = std::move(title);
}

void FakeTransport::ask(const std::string& address, int kind, std::string prompt)
{
    const std::scoped_lock lock(state_->mutex);
    state_->pages[address] = {.bytes = std::move(prompt), .input_kind = kind};
}

void FakeTransport::serve_file(const std::string& address, std::string bytes)
{
    const std::scoped_lock lock(state_->mutex);
    state_->pages[address] = {std::move(bytes), 0, true};
}

void FakeTransport::hold()
{
    const std::scoped_lock lock(state_->mutex);
    state_->held = true;
}

void FakeTransport::release()
{
    {
        const std::scoped_lock lock(state_->mutex);
        state_->held = false;
    }
    state_->released.notify_all();
}

int FakeTransport::requests(const std::string& address) const
{
    const std::scoped_lock lock(state_->mutex);
    const auto found = state_->requests.find(address);
    return found == state_->requests.end() ? 0 : found->second;
}

}  // namespace quorvel::test
