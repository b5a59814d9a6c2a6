/*
 * Handles the commands that flip the preferences and credentials flags, store or remove service
 * credentials, and set the interface scale. A credentials form arrives as one string; the save
 * helpers parse it and report a form they cannot read and a failed save alike as false, which
 * becomes the status message. Any other command returns false, so the caller can tell it was not
 * handled here.
 */
#include <string_view>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/search/catalog_credentials.h"
#include "services/social/reddit_credentials.h"

namespace quorvel::app {
namespace {

bool save_catalog_form(std::string_view text)
{
    const auto credentials = parse_catalog_credentials_command(text);
    return credentials && save_catalog_credentials(*credentials);
}

// The form is the client id, a line feed and the client secret: "abc\nxyz" gives abc and xyz.
// Without a line feed nothing is saved.
bool save_reddit_form(std::string_view text)
{
    const auto lines = split_once(text, '\n');
    return lines && save_reddit_credentials({.client_id = std::string(lines->before),
                                             .client_secret = std::string(lines->after)});
}

}  // namespace

bool run_preference_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case Preferences: flip(app.show_preferences); break;
    case Credentials: flip(app.show_credentials); break;
    case SaveCatalogCredentials:
        flash_status(app, save_catalog_form(argument) ? "Catalog credentials saved locally"
                                                      : "Could not save catalog credentials");
        break;
    case RemoveCatalogCredentials:
        // Removal is a save of default credentials, so it can fail just as a save can.
        flash_status(app, save_catalog_credentials({}) ? "Saved catalog credentials removed"
                                                       : "Could not remove catalog credentials");
        break;
    case SaveRedditCredentials:
        flash_status(app, save_reddit_form(argument) ? "Reddit credentials saved for future requests"
                                                     : "Could not save Reddit credentials");
        break;
    case RemoveRedditCredentials:
        flash_status(app, save_reddit_credentials({}) ? "Saved Reddit credentials removed"
                                                      : "Could not remove Reddit credentials");
        break;
    case SetUiScale:
        // Text that is no number leaves the scale alone, though the command still counts as
        // handled.
        if (const auto scale = parse_float(argument)) {
            app.view_settings.ui_scale = *scale;
            app.ui_scale_pending = true;
        }
        break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
