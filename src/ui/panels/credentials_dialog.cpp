/*
 * Draws the form for the keys to outside services while the UI state says to show it, and keeps
 * what is typed in a CredentialsDialog between frames. On opening, the saved keys are read into
 * the fields; after that the fields belong to the user, and a later read refreshes just their
 * saved marks. Saving and removing go out as commands on the frame, and a flag makes the next
 * drawn frame read the file again. Hiding the dialog throws its contents away.
 */
#include "ui/panels/credentials_dialog.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include <fmt/format.h>

#include "foundation/user_dirs.h"
#include "services/common/hosts.h"
#include "ui/core/panel_windows.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

using enum CatalogKey;

// Reads the file once on opening and once after a save or removal, not in every frame. The text is
// filled in on the first read alone, so the reread after a save does not overwrite what the user
// has typed since.
void read_file_if_due(CredentialsDialog& dialog)
{
    if (dialog.loaded && !dialog.file_changed)
        return;
    const CatalogCredentials saved = load_catalog_credentials();
    for (std::size_t key = 0; key < kCatalogKeyCount; ++key) {
        dialog.fields[key].saved = !saved.values[key].empty();
        if (!dialog.loaded)
            dialog.fields[key].value.set(saved.values[key]);
    }
    dialog.loaded = true;
    dialog.file_changed = false;
}

bool is_valid(const CredentialField& field)
{
    return valid_catalog_credential(field.value.text());
}

void credential_field(const Frame& frame, CredentialsDialog& dialog, CatalogKey key, const std::string& label)
{
    // The key's number is its index here and in the values of CatalogCredentials, so both arrays
    // have to keep the same order.
    CredentialField& field = dialog.fields[static_cast<std::size_t>(key)];
    // The label "Show" comes back for each key, and "Access token" for two of them, so the key's
    // number is what keeps their ImGui ids apart.
    const IdScope id(static_cast<int>(key));
    // The fields share one width and the Show boxes one column, whatever the length of the label.
    constexpr float kFieldShare = 0.6F;
    const float show_w = ImGui::GetFrameHeight() + ImGui::GetStyle().ItemInnerSpacing.x + text_width("Show");
    // At a scale of 1, 500 free pixels give a field of 300, and anything under 200 gives the
    // minimum of 120.
    const float field_w = std::max(frame.px(120), ImGui::GetContentRegionAvail().x * kFieldShare);
    text_input(label.c_str(), field.value, field_w, nullptr, field.shown ? 0 : ImGuiInputTextFlags_Password);
    // SameLine wants an x from the window's left edge, so the item's screen position is made
    // relative first. The box sits against the right edge unless a long label reaches that far:
    // with the content ending at 594 and 60 needed it starts at 534, but at 568 after a label that
    // ends at 560 with 8 of spacing.
    ImGui::SameLine(
        std::max(ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x,
                 ImGui::GetWindowContentRegionMax().x - show_w));
    ImGui::Checkbox("Show", &field.shown);
    // A key that has both an override and a saved value shows just the override.
    if (catalog_credential_from_environment(key))
        dim_text(fmt::format("  Environment override: {}", catalog_key_info(key).env_var));
    else
        dim_text(field.saved ? "  Saved locally" : "  Not configured");
    if (!is_valid(field))
        dim_text("  Invalid value (ASCII token, max 511 bytes, no spaces)");
}

void web_button(const std::string& label, const std::string& url)
{
    if (button(label.c_str()))
        open_in_browser(url);
}

void service_sections(const Frame& frame, CredentialsDialog& dialog)
{
    const auto field = [&](CatalogKey key, const std::string& label) {
        credential_field(frame, dialog, key, label);
    };

    ImGui::SeparatorText("IGDB / Twitch (games)");
    field(IgdbClientId, "Client ID");
    field(IgdbAccessToken, "Access token");
    dim_text("The Twitch app access token expires and must be renewed.");
    web_button("IGDB API docs", "https://api-docs.igdb.com/");

    ImGui::SeparatorText("RAWG (games)");
    field(RawgApiKey, "API key");
    web_button("RAWG API docs", "https://rawg.io/apidocs");

    ImGui::SeparatorText("TMDB (movies and TV)");
    field(TmdbReadToken, "API read token");
    field(TmdbApiKey, "API key v3");
    dim_text("Read token is preferred; API key v3 is a fallback.");
    web_button("TMDB API settings", "https://www.themoviedb.org/settings/api");

    ImGui::SeparatorText("Discogs (music)");
    field(DiscogsToken, "Personal token");
    web_button("Discogs developer settings", "https://www.discogs.com/settings/developers");

    ImGui::SeparatorText("Similar websites (Related Sites panel)");
    dim_text(fmt::format("{} needs no key; free accounts with these services add more results.",
                         hosts::kSimilarSites));
    field(WebxtrendToken, "webXtrend token");
    web_button("webXtrend API", "https://webxtrend.com/");
    field(SimilarsNetKey, fmt::format("{} key", hosts::kSimilarsNet));
    web_button(fmt::format("{} API", hosts::kSimilarsNet), fmt::format("https://{}/", hosts::kSimilarsNet));

    ImGui::SeparatorText("Matrix (room messages, spaces)");
    dim_text("Optional: directories, room summaries and profiles need no account. The token is sent to this "
             "homeserver only; quorvel never joins or posts.");
    field(MatrixHomeserver, "Homeserver");
    field(MatrixAccessToken, "Access token");
    dim_text("The homeserver is a server name or an https client address. Element shows the token under "
             "Settings → Help & About → Access token.");
}

void file_buttons(Frame& frame, CredentialsDialog& dialog)
{
    // One invalid field blocks saving for all of them, since the command carries the whole set.
    if (button("Save catalog keys", !no_save() && std::ranges::all_of(dialog.fields, is_valid))) {
        CatalogCredentials typed;
        for (std::size_t key = 0; key < kCatalogKeyCount; ++key)
            typed.values[key] = dialog.fields[key].value.text();
        frame.choose(UiCommand::SaveCatalogCredentials, catalog_credentials_command(typed));
        // The next drawn frame rereads the file, so the saved marks tell what it really holds and
        // not which button was pressed.
        dialog.file_changed = true;
    }
    if (next_button("Remove all catalog keys", !no_save())) {
        // The fields have to be emptied here, because the coming reread leaves their text alone.
        for (CredentialField& field : dialog.fields)
            field.value.clear();
        frame.choose(UiCommand::RemoveCatalogCredentials);
        dialog.file_changed = true;
    }
}

}  // namespace

void credentials_dialog(Frame& frame, CredentialsDialog& dialog)
{
    if (!frame.state.show_credentials) {
        // The check keeps hidden frames from resetting the struct again and again. Unsaved typing
        // is lost here, and the next opening finds loaded false and reads the file anew.
        if (dialog.loaded)
            dialog = {};
        return;
    }
    centre_next_dialog(frame, {610, 620}, ImGuiCond_FirstUseEver);
    bool open = true;
    if (const WindowScope window = begin_panel_dialog(frame, "Credentials", open, theme::Tint::Slate)) {
        // Has to run before the sections, which show the values and saved marks it fills in.
        read_file_if_due(dialog);
        wrapped_text(
            "Keys are stored only on this device, separate from history, bookmarks and documents. "
            "Environment variables override saved values. Leave a field empty and Save to remove that key.");
        if (no_save())
            dim_text("--no-save: credential changes are disabled.");
        service_sections(frame, dialog);
        ImGui::Spacing();
        file_buttons(frame, dialog);
        ImGui::Separator();
        dim_text("Stored in catalog-credentials.conf and reddit.conf in the private config directory.");
        if (button("Close##credentials"))
            open = false;
    }
    // The window's close box and the Close button both end here. The local flag hides nothing by
    // itself: the dialog is drawn until show_credentials turns false.
    if (!open)
        frame.choose(UiCommand::Credentials);
}

}  // namespace quorvel::chrome
