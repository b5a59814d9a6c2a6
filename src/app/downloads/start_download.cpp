/*
 * Decides which addresses can be downloaded and leads from the question to the fetch.
 * `start_download` only notes the address and raises the prompt, while `begin_download` starts the
 * fetch and tests the address again, so it can also be called without the prompt.
 */
#include "app/downloads/start_download.h"

#include <optional>
#include <utility>

#include "app/fetch/fetch_jobs.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "foundation/text.h"
#include "services/hosts/forge_refs.h"
#include "services/smallnet/smallnet_address.h"

namespace quorvel::app {

namespace {

/// "https://" and "http://" with their letters in any case and their marks exact.
bool is_web_scheme(std::string_view address)
{
    return starts_with_ci(address, "https://") || starts_with_ci(address, "http://");
}

void say_not_downloadable(App& app, const std::string& address)
{
    flash_status(app, "This address cannot be downloaded: " + address);
}

}  // namespace

bool downloadable_address(const std::string& address)
{
    if (const std::optional<ForgeRef> forge = parse_forge_ref(address))
        return forge->kind == ForgeRef::Kind::Raw;
    return is_web_scheme(address) || is_gopher_url(address);
}

void start_download(App& app, const std::string& address)
{
    if (!downloadable_address(address))
        return say_not_downloadable(app, address);
    app.download_prompt = true;
    app.download_prompt_address = address;
}

void begin_download(App& app, const std::string& address, std::string folder)
{
    if (!downloadable_address(address))
        return say_not_downloadable(app, address);
    // The folder travels through the app's state, so it is set just before the fetch and cleared
    // right after, lest a later one pick it up.
    app.next_download_folder = std::move(folder);
    start_fetch(app, FetchPurpose::Download, kNoView, address, false, kNoBuffer, false);
    app.next_download_folder.clear();
    flash_status(app, "Downloading " + address);
}

}  // namespace quorvel::app
