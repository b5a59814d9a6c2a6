/*
 * Passes the app's download list to the store for saving, and appends the records that the store
 * loads to it.
 */
#include "app/downloads/download_history.h"

#include <ranges>

#include "app/shell/app.h"
#include "store/download_history_file.h"

namespace quorvel::app {

void save_download_history(const App& app)
{
    quorvel::save_download_history(app.downloads);
}

void load_download_history(App& app)
{
    std::ranges::move(quorvel::load_download_history(), std::back_inserter(app.downloads));
}

}  // namespace quorvel::app
