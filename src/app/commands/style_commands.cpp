/*
 * Applies, writes and deletes user styles, and keeps the pins that tie a domain or service to a
 * style. Once a sheet has been written or deleted, reload_styles follows; once the pins have been
 * edited, commit_pins stores them and brings the view in line. Arguments of two parts are split at
 * a line feed.
 */
#include <string_view>

#include "app/commands/command_families.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/view_style.h"
#include "foundation/text.h"
#include "style/style_pins.h"
#include "style/user_styles.h"

namespace quorvel::app {
namespace {

/// Writes a sheet from an argument of its name, a line feed and what `write` needs besides.
bool write_style(App& app, bool (*write)(std::string_view, std::string_view, std::string*),
                 std::string_view argument, std::string_view done)
{
    // False covers two cases: an argument without a line feed, which passes silently, and a failed
    // write, whose error is shown.
    const auto lines = split_once(argument, '\n');
    if (!lines)
        return false;
    if (std::string error; !write(lines->before, lines->after, &error)) {
        flash_status(app, "Style: " + error);
        return false;
    }
    reload_styles(app);
    flash_status(app, concat({done, lines->before}));
    return true;
}

/// The pins hold for this run even when they cannot be stored.
void commit_pins(App& app)
{
    if (!save_style_pins(app.style_pins))
        flash_status(app, "Cannot save style assignments");
    sync_pinned_style(app);
}

// Neither the chosen style nor a layer may go on naming a deleted sheet. The style falls back to
// the one a fresh ViewSettings has, while a layer becomes empty.
void stop_choosing_style(ViewSettings& settings, const std::string& name)
{
    if (settings.style == name)
        settings.style = ViewSettings{}.style;
    for (std::string* layer : {&settings.style_colors, &settings.style_fonts})
        if (*layer == name)
            layer->clear();
    save_view_settings(settings);
}

void delete_style(App& app, const std::string& name)
{
    if (std::string error; !delete_user_style(name, &error)) {
        flash_status(app, "Style: " + error);
        return;
    }
    // Reached only when the sheet is gone, so a failed deletion leaves settings and pins intact.
    // The references go before the reload, which then finds none to the deleted style. Several
    // pins may name it, as the style is the value and not the key.
    stop_choosing_style(app.view_settings, name);
    std::erase_if(app.style_pins, [&](const auto& pin) { return pin.second == name; });
    commit_pins(app);
    reload_styles(app);
    flash_status(app, "Deleted style " + name);
}

void pin_style(App& app, std::string_view argument)
{
    const auto lines = split_once(argument, '\n');
    if (!lines || !valid_style_name(lines->after))
        return;
    // The key is lowered before it is checked and stored: "Service:News\ndark" pins service:news
    // to dark. A second pin for the same key replaces the first.
    const std::string key = ascii_lower(lines->before);
    if (!valid_style_pin_key(key)) {
        flash_status(app, "Style pin: use domain:host or service:name");
        return;
    }
    app.style_pins[key] = lines->after;
    commit_pins(app);
}

}  // namespace

bool run_style_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case ApplyStyle:
        // An empty name is ignored here but passed on for the two layers, where it is also what
        // deleting a style leaves.
        if (!argument.empty())
            apply_style(app, argument);
        break;
    case ApplyStyleLayer1: apply_style_layer(app, StyleGroup::Colors, argument); break;
    case ApplyStyleLayer2: apply_style_layer(app, StyleGroup::Fonts, argument); break;
    case ReloadStyleSheets: reload_styles(app); break;
    case CreateStyle: write_style(app, create_user_style, argument, "Created style "); break;
    case SaveStyle:
        // Only a successful save counts: the sheet may have new contents under an unchanged name.
        if (write_style(app, save_user_style, argument, "Saved style "))
            ++app.style_generation;
        break;
    case DeleteStyle: delete_style(app, argument); break;
    case PinStyleTarget: pin_style(app, argument); break;
    case RemoveStylePin:
        // The argument has to be the key as stored, in lower case. A key that is not pinned erases
        // nothing.
        app.style_pins.erase(argument);
        commit_pins(app);
        break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
